/*
 * Edits the single CONFAPLI record through data-bound boxes and, once it is saved, can start the
 * program again and end this instance. The constructor builds five numbered groups of controls
 * over Table1, then FormCreate opens the table and adds a default row if there is none. Typing,
 * pbExaminarClick and pbRestablecerClick only alter the record in edit; pbGrabarClick posts it and
 * pbCancelarClick drops it. Keys arrive at keyPressEvent, which passes them through FormKeyDown
 * and FormKeyPress unless a keyboard filter has already handled the standard ones.
 */
#include "manager/GENECONF.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "manager/MantenimientoEstandar.h"
#include "platform/db/TField.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// True while an edit or insert is pending, the states in which this form has something to post or
// cancel.
bool EnEdicion(const TKVOTable* Tabla)
{
    return Tabla->Active() && (Tabla->State() == dsEdit || Tabla->State() == dsInsert);
}

} // namespace

// Shared by the first row and by pbRestablecerClick, so both give the same names: 3 yields
// "Aplicación Especial 3".
QString TfGENECONF::NombreDefecto(int n) { return QStringLiteral("Aplicación Especial %1").arg(n); }

TfGENECONF::TfGENECONF(TComponent* owner) : TForm(owner)
{
    fGENECONF = this;
    SetName(QStringLiteral("fGENECONF"));
    SetCaption(QStringLiteral("Configuración de Aplicaciones"));
    setWindowFlags(Qt::Dialog);

    Table1 = new TKVOTable(this);
    Table1->SetName(QStringLiteral("Table1"));
    Table1->SetTableName(QStringLiteral("CONFAPLI"));
    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Table1);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->SetTitle(QStringLiteral("Buscar Aplicación"));
    OpenDialog1->SetFilter(QStringLiteral("Archivos Ejecutables (*.EXE)|*.EXE|Todos los Archivos (*.*)|*.*"));

    PageControl1 = new TPageControl(this, this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PaginaGeneral = new TTabSheet(this, PageControl1);
    PaginaGeneral->SetName(QStringLiteral("PaginaGeneral"));
    PaginaGeneral->SetCaption(QStringLiteral("General"));
    auto* rejilla = new QGridLayout(PaginaGeneral);
    // n is the array index and also the ending of the control and field names, so another
    // application needs two more table fields, larger arrays and the same new limit in the other
    // loops.
    for (int n = 1; n <= 5; ++n) {
        const auto etiqueta = [&](const QString& Nombre, const QString& Texto, int Fila) {
            auto* l = new TLabel(this, PaginaGeneral);
            l->SetName(Nombre);
            l->SetCaption(Texto);
            rejilla->addWidget(l, Fila, 0);
        };
        const auto edit = [&](const QString& Campo, int Fila) {
            auto* e = new TDBEdit(this, PaginaGeneral);
            e->SetName(QStringLiteral("Edit") + Campo);
            e->SetDataSource(DataSource1);
            e->SetDataField(Campo);
            rejilla->addWidget(e, Fila, 1);
            return e;
        };
        // Each application takes two grid rows: n = 3 puts the name on row 4 and the executable,
        // with its button, on row 5.
        const int fila = (n - 1) * 2;
        etiqueta(QStringLiteral("LabelNombreApEspecial%1").arg(n), QStringLiteral("Nombre Aplicación Especial %1").arg(n),
                 fila);
        EditNombreApEspecial[n] = edit(QStringLiteral("NombreApEspecial%1").arg(n), fila);
        etiqueta(QStringLiteral("LabelEjecutableApEspecial%1").arg(n),
                 QStringLiteral("Ejecutable Aplicación Especial %1").arg(n), fila + 1);
        EditEjecutableApEspecial[n] = edit(QStringLiteral("EjecutableApEspecial%1").arg(n), fila + 1);
        auto* b = new TButton(this, PaginaGeneral);
        // pbExaminarClick reads the application number from the end of this name, so the prefix
        // must stay the same in both places.
        b->SetName(QStringLiteral("pbExaminar_%1").arg(n));
        b->SetCaption(QStringLiteral("&Examinar"));
        b->setToolTip(QStringLiteral("Buscar la ubicación del archivo ejecutable"));
        rejilla->addWidget(b, fila + 1, 2);
        connect(b, &QPushButton::clicked, this, [this, b] { pbExaminarClick(b); });
        pbExaminar[n] = b;
    }
    rejilla->setColumnStretch(1, 1);

    PanelControl = new TPanel(this, this);
    PanelControl->SetName(QStringLiteral("PanelControl"));
    auto* botones = new QHBoxLayout(PanelControl);
    // The click lambda copies b and Metodo because it runs after the constructor has returned. The
    // outer lambda may capture by reference, as it is called only here.
    const auto boton = [&](const QString& Nombre, const QString& Texto, const QString& Hint,
                           void (TfGENECONF::*Metodo)(TComponent*)) {
        auto* b = new TButton(this, PanelControl);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        b->setToolTip(Hint);
        botones->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b, Metodo] { (this->*Metodo)(b); });
        return b;
    };
    botones->addStretch(1);
    pbGrabar = boton(QStringLiteral("pbGrabar"), QStringLiteral("&Grabar"), QStringLiteral("Grabar los datos en el registro"),
                     &TfGENECONF::pbGrabarClick);
    pbCancelar = boton(QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"),
                       QStringLiteral("Abandonar sin grabar los datos en el registro"), &TfGENECONF::pbCancelarClick);
    pbRestablecer = boton(QStringLiteral("pbRestablecer"), QStringLiteral("&Restablecer"),
                          QStringLiteral("Restablecer los valores por defecto"), &TfGENECONF::pbRestablecerClick);
    pbAyuda = boton(QStringLiteral("pbAyuda"), QStringLiteral("&Ayuda"), QString(), &TfGENECONF::pbAyudaClick);

    auto* capas = new QVBoxLayout(this);
    capas->addWidget(PageControl1, 1);
    capas->addWidget(PanelControl);
    resize(600, 420);

    OnShow = [this](TComponent* s) { FormShow(s); };
    OnActivate = [this](TComponent* s) { FormActivate(s); };
    // Must follow the building of the controls: FormCreate uses the table, the page control and
    // pbGrabar.
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(); });
}

TfGENECONF::~TfGENECONF()
{
    if (fGENECONF == this)
        fGENECONF = nullptr;
}

void TfGENECONF::FormCreate()
{
    if (fGENEINIC)
        fGENEINIC->AbrirTablasForm(this);
    // The boxes need a row to edit, so an empty table receives one with the default names; the
    // executables are left unset.
    if (Table1->Active() && TModuloDatos::EsTablaVacia(Table1)) {
        Table1->Append();
        // The identifier is set to 1 only when the field exists and has no value yet.
        if (TField* id = Table1->FindField(QStringLiteral("IdRegistro")); id && id->IsNull())
            id->SetAsInteger(1);
        for (int n = 1; n <= 5; ++n)
            Table1->FieldByName(QStringLiteral("NombreApEspecial%1").arg(n))->SetAsString(NombreDefecto(n));
        Table1->Post();
    }
    if (Table1->Active())
        Table1->First();
    if (fGENEINIC)
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Design,NoSizeable"));
    TfGENEINIC::SetActiveTab(PageControl1, PaginaGeneral);
    pbGrabar->setFocus();
}

void TfGENECONF::FormShow(TComponent*) { TfGENEINIC::SetInternacionalizacion(this, QString()); }

void TfGENECONF::FormActivate(TComponent*) { update(); }

// Leaves an edit already under way alone, so values typed earlier are kept. Callers check first
// that the table is open.
void TfGENECONF::PonerEnEdicion()
{
    if (!EnEdicion(Table1))
        Table1->Edit();
}

void TfGENECONF::pbRestablecerClick(TComponent*)
{
    if (!Table1->Active())
        return;
    // Only the names go back to their defaults; the executables keep their values. Nothing is
    // posted, so Cancelar can still undo it.
    PonerEnEdicion();
    for (int n = 1; n <= 5; ++n)
        Table1->FieldByName(QStringLiteral("NombreApEspecial%1").arg(n))->SetAsString(NombreDefecto(n));
}

void TfGENECONF::pbExaminarClick(TComponent* Sender)
{
    // The dialog is the last test, so it opens only when its result can be used, and cancelling it
    // leaves the record untouched.
    if (!Sender || !Table1->Active() || !OpenDialog1->Execute())
        return;
    // "pbExaminar_3" leaves "3", which selects EjecutableApEspecial3. A name that leads to no
    // field ends the method before the record is put in edit.
    const QString numero = Sender->Name().mid(QStringLiteral("pbExaminar_").size());
    TField* campo = Table1->FindField(QStringLiteral("EjecutableApEspecial") + numero);
    if (!campo)
        return;
    PonerEnEdicion();
    campo->SetAsString(OpenDialog1->FileName());
}

void TfGENECONF::pbCancelarClick(TComponent*)
{
    // The pending changes are dropped before closing, so none are left in the table.
    if (EnEdicion(Table1))
        Table1->Cancel();
    close();
}

void TfGENECONF::pbGrabarClick(TComponent*)
{
    // A failed save returns before the restart question and leaves the form open. EAbort is the
    // silent exception, so it shows no message; other errors show theirs.
    if (EnEdicion(Table1)) {
        try {
            Table1->Post();
        } catch (const EAbort&) {
            return;
        } catch (const std::exception& e) {
            MensajeAviso(QString::fromUtf8(e.what()));
            return;
        }
    }
    // The record is already posted at this point: any answer but "SI" keeps the saved values and
    // leaves both the form and the program running.
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("La aplicación será reiniciada. ¿Desea continuar con el proceso?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    // Set before the launch, because a new process normally inherits the current directory.
    if (!DirectorioEjecutable.isEmpty())
        QDir::setCurrent(DirectorioEjecutable);
    // A path with a space would be split at it in the command line, so "C:\Mis Datos\x.exe" is
    // quoted. The parameters are added later, outside the quotes.
    QString programa = TModuloDatos::EjecutablePrograma();
    if (programa.contains(u' '))
        programa = u'"' + programa + u'"';
    // The new instance gets the parameters this one was started with, or none when there is no
    // main form.
    const QString parametros = fGENEINIC ? fGENEINIC->GetParametrosEntrada() : QString();
    EjecutarPrograma(programa + u' ' + parametros, QStringLiteral("Normal"));
    // The restart was confirmed: this instance ends even when the new one failed.
    ApplicationTerminate();
    close();
}

void TfGENECONF::pbAyudaClick(TComponent*) { AbrirAyudaAplicacion(Caption()); }

void TfGENECONF::BuscarDatosDBEdit(TComponent*) {}

void TfGENECONF::FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift)
{
    // Only F1 without Shift, Ctrl or Alt opens the help; other combinations go on to the standard
    // handler. Key = 0 tells keyPressEvent that the key is used up.
    if (Key == Qt::Key_F1 && (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier) {
        pbAyudaClick(pbAyuda);
        Key = 0;
        return;
    }
    if (fGENEINIC)
        fGENEINIC->FormKeyDownStandard(Sender, Key, Shift);
}

// Key is passed by reference so that the standard handler can clear it, which keyPressEvent takes
// as handled.
void TfGENECONF::FormKeyPress(TComponent* Sender, QChar& Key)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyPressStandard(Sender, Key);
}

void TfGENECONF::keyPressEvent(QKeyEvent* event)
{
    int tecla = event->key();
    // With the filter present, calling FormKeyDown here would run the standard keys twice, so only
    // F1 is handled and the rest goes to the base class.
    if (findChild<QObject*>(QStringLiteral("FiltroTecladoEstandar"), Qt::FindDirectChildrenOnly)) {
        // The frame's filter has run the standard keys before any control.
        if (tecla == Qt::Key_F1 && ShiftStateOf(event) == Qt::NoModifier) {
            pbAyudaClick(pbAyuda);
            event->accept();
            return;
        }
        TForm::keyPressEvent(event);
        return;
    }
    // Without the filter the order is key, then character, then base class; a step that clears its
    // value stops the ones after it.
    FormKeyDown(this, tecla, ShiftStateOf(event));
    if (tecla == 0) {
        event->accept();
        return;
    }
    // Keys that produce no text, such as the arrows, give a null character and skip FormKeyPress.
    QChar caracter = event->text().isEmpty() ? QChar() : event->text().at(0);
    if (!caracter.isNull()) {
        FormKeyPress(this, caracter);
        if (caracter.isNull()) {
            event->accept();
            return;
        }
    }
    TForm::keyPressEvent(event);
}
