/*
 * Shows one text field of a data set in a modal memo window and hands the text back without its
 * trailing blank lines. The free functions at the end reach a single shared viewer through Visor,
 * and its Mostrar binds the memo, waits for the window to close, reads the text and unbinds again.
 * That order matters: hiding the window trims the memo while it is still bound, and unbinding
 * leaves the viewer ready for another caller.
 */
#include "genew/tools/GENEVMEM.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TDBMemo.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The text without the blank lines it ends with.
QString SinLineasVaciasFinales(const QString& Texto)
{
    // Both kinds of line end are reduced to one before splitting. "a", an empty line and a line of
    // spaces come back as "a"; a text of blank lines only becomes empty.
    QStringList lineas = QString(Texto).replace(CRLF, QStringLiteral("\n")).split(u'\n');
    while (!lineas.isEmpty() && lineas.last().trimmed().isEmpty())
        lineas.removeLast();
    return lineas.join(CRLF);
}

// The texts of an array's elements, or of a single value.
QStringList Textos(const Variant& Valor)
{
    // A single value becomes a list of one, so callers can join either form alike.
    if (!Valor.IsArray())
        return {Valor.AsString()};
    QStringList textos;
    for (int i = 0; i < Valor.ArrayCount(); ++i)
        textos << Valor[i].AsString();
    return textos;
}

QString Traducido(const QString& Texto) { return TModuloDatos::GetMsgIdioma(Texto, QString(), QString()); }

// The viewer the program created at start, or one that lives from now on.
TfGENEVMEM* Visor()
{
    // The constructor stores itself in fGENEVMEM, so the result of new is not needed; the
    // application owns the form.
    if (!fGENEVMEM)
        new TfGENEVMEM(Application());
    return fGENEVMEM;
}

} // namespace

TfGENEVMEM::TfGENEVMEM(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEVMEM"));
    SetCaption(QStringLiteral("Visor de Campos de Texto"));
    setWindowFlags(Qt::Dialog);

    DataSource1 = new TDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DBMemo = new TDBMemo(this, this);
    DBMemo->SetName(QStringLiteral("DBMemo"));
    // Tab is typed into the text instead of moving the focus.
    DBMemo->setTabChangesFocus(false);
    DBMemo->viewport()->installEventFilter(this);
    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->addWidget(DBMemo);

    resize(500, 400);
    // The first one is the long-lived one.
    if (!fGENEVMEM)
        fGENEVMEM = this;
    if (fGENEINIC)
        fGENEINIC->AbrirTablasForm(this);
}

TfGENEVMEM::~TfGENEVMEM()
{
    // Another viewer may be the shared one, and its pointer must survive this destruction.
    if (fGENEVMEM == this)
        fGENEVMEM = nullptr;
}

// Blocks until the window closes and returns the text. It throws when there is no data set or the
// field is unknown, before anything is bound.
QString TfGENEVMEM::Mostrar(TDataSet* DataSet, const QString& Titulo, const QString& Campo, bool SoloLectura,
                            bool CursorAlFinal)
{
    if (!DataSet)
        throw EDatabaseError(QStringLiteral("No hay datos para el campo ") + Campo);
    // An unknown field is told before the window opens.
    DataSet->FieldByName(Campo);

    QString titulo = Titulo;
    // With an application language set, the caller's title gives way to a translated one built
    // from the field name.
    if (!IdiomaAplicacion.isEmpty())
        titulo = Traducido(SoloLectura ? QStringLiteral("Visor de Campo de Texto")
                                       : QStringLiteral("Visualizar/Asignar Campo de Texto")) +
            QStringLiteral(" (") + Traducido(AbreviarTexto(Campo, 1)) + u')';
    SetCaption(titulo);

    QString texto;
    try {
        DataSource1->SetDataSet(DataSet);
        DBMemo->SetDataSource(DataSource1);
        DBMemo->SetDataField(Campo);
        DBMemo->SetReadOnly(SoloLectura);
        // The cursor can be placed only after the field is bound, since binding brings in the
        // text.
        DBMemo->moveCursor(CursorAlFinal ? QTextCursor::End : QTextCursor::Start);
        // Lets hideEvent trim the memo from here on; Desvincular turns it off again.
        m_abierto = true;
        ShowModal();
        // Read before Desvincular, which detaches the memo from its field.
        texto = SinLineasVaciasFinales(DBMemo->Text());
    } catch (...) {
        // The viewer is shared, so a failure must not leave it tied to this caller's data set.
        Desvincular();
        throw;
    }
    Desvincular();
    return texto;
}

// Ready for the next call, whoever's data set it shows.
void TfGENEVMEM::Desvincular()
{
    m_abierto = false;
    DBMemo->SetDataField(QString());
    DBMemo->SetDataSource(nullptr);
    DataSource1->SetDataSet(nullptr);
    DBMemo->SetReadOnly(false);
    // A lookup setting serves one showing only and must be given again before the next.
    DatosBusquedas.clear();
}

void TfGENEVMEM::QuitarLineasVaciasFinales()
{
    // A read-only memo never changes its record.
    if (!m_abierto || DBMemo->ReadOnly())
        return;
    const QString texto = DBMemo->Text();
    const QString recortado = SinLineasVaciasFinales(texto);
    // The memo is rewritten only when there is something to cut, so merely closing the window does
    // not touch it.
    if (recortado != texto)
        DBMemo->setPlainText(QString(recortado).replace(CRLF, QStringLiteral("\n")));
}

// Appends a looked-up value to the text. DatosBusquedas reads "table;index;fields", and without
// it, or in a read-only memo, a double click does nothing here.
void TfGENEVMEM::DBMemoDblClick()
{
    if (DBMemo->ReadOnly() || DatosBusquedas.isEmpty())
        return;
    try {
        const QString tabla = ExtraerElemento(0, DatosBusquedas, QStringLiteral(";"));
        // An index that is missing or not a number becomes 0.
        const int indice = ExtraerElemento(1, DatosBusquedas, QStringLiteral(";")).trimmed().toInt();
        // Takes everything from the third element on, so "T;1;Nombre;Ciudad" keeps both fields as
        // "Nombre;Ciudad".
        const QString campos = DatosBusquedas.section(u';', 2);
        Variant valores;
        if (tabla.isEmpty() || !BuscarDatos(tabla, indice, QString(), valores))
            return;
        const QStringList claves = Textos(valores);
        QString texto;
        if (campos.trimmed().isEmpty()) {
            // With no fields named, the first key itself is inserted.
            texto = claves.value(0);
        } else {
            // The keys, joined by ";", find the record again to read its fields; values "Norte"
            // and "Sur" are inserted as "Norte Sur".
            const Variant fila = TModuloDatos::MirarRegistroSinTabla(tabla, claves.join(u';'), campos);
            if (fila.IsNull())
                return;
            texto = Textos(fila).join(u' ');
        }
        // Goes to the end wherever the cursor was, and the line break gives the next pick its own
        // line.
        DBMemo->moveCursor(QTextCursor::End);
        DBMemo->insertPlainText(texto + u'\n');
    } catch (const std::exception&) {
        // A lookup that fails leaves the text as it was.
    }
}

void TfGENEVMEM::showEvent(QShowEvent* event)
{
    TfGENEINIC::SetInternacionalizacion(this, QString());
    TForm::showEvent(event);
    DBMemo->setFocus();
}

void TfGENEVMEM::hideEvent(QHideEvent* event)
{
    // Runs while ShowModal is still waiting, so the field is bound and Mostrar later reads the
    // trimmed text.
    QuitarLineasVaciasFinales();
    TForm::hideEvent(event);
}

void TfGENEVMEM::keyPressEvent(QKeyEvent* event)
{
    // Escape does not discard: Mostrar returns the memo's text however the window was closed.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        close();
        return;
    }
    TForm::keyPressEvent(event);
}

bool TfGENEVMEM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBMemo->viewport() && event->type() == QEvent::MouseButtonDblClick)
        DBMemoDblClick();
    // The event still goes on, so the memo's own double-click selection works as usual.
    return TForm::eventFilter(watched, event);
}

void EditarCampoTexto(TDataSet* DataSet, const QString& Titulo, const QString& Campo, QString& Texto,
                      const QString& Opciones)
{
    // Texto is output only; what it held before is not used.
    Texto = Visor()->Mostrar(DataSet, Titulo, Campo, false, Opciones.contains(QLatin1String("CursorAlFinal")));
}

void VerCampoTexto(TDataSet* DataSet, const QString& Titulo, const QString& Campo)
{
    Visor()->Mostrar(DataSet, Titulo, Campo, true, false);
}

void AbrirCeldaMemo(TDBGrid* Grid, TDataSet* DataSet, const QString& Programa)
{
    TField* campo = Grid ? Grid->SelectedField() : nullptr;
    // Anything but a memo field on an open, non-empty data set is ignored silently.
    if (!campo || !DataSet || !IsMemoType(campo->DataType()) || !DataSet->Active() || DataSet->IsEmpty())
        return;
    const QString titulo = Programa + QStringLiteral("; Campo ") + campo->FieldName();
    try {
        if (Grid->ReadOnly()) {
            VerCampoTexto(DataSet, titulo, campo->FieldName());
        } else {
            // The record must be in edit mode before the memo can change it. The trimmed text is
            // then assigned to the field, but the record is not posted here.
            DataSet->Edit();
            QString texto;
            EditarCampoTexto(DataSet, titulo, campo->FieldName(), texto, QString());
            campo->SetAsString(texto);
        }
    } catch (const std::exception&) {
        // The cell stays as it was.
    }
}
