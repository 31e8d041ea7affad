/*
 * Edits the e-mail formats of one company as a one-record form on top of the standard maintenance
 * form, which supplies Table1, DataSource1 and the saving. The constructor builds the controls in
 * code, then asks for the company, and only with a company chosen does it finish the form and open
 * the data. After that the overrides add default values, the blank-code check and the list upkeep
 * after a save. The buttons work on the current record: the test mail saves it first, import
 * leaves its text in an unsaved edit, and export only reads.
 */
#include "manager/GENEEFMT.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// Both states mean that the record has changes that are not yet stored; the callers use this to
// decide whether to save, to call Edit or to refuse.
bool EsEdicion(TDataSetState Estado) { return Estado == dsEdit || Estado == dsInsert; }

// Splits text with either kind of line ending, trims each line and drops the blank ones:
// "Español\r\n\r\n Inglés " gives "Español" and "Inglés".
QStringList LineasNoVacias(const QString& Texto)
{
    QStringList l;
    for (const QString& s : QString(Texto).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n'))
        if (!s.trimmed().isEmpty())
            l << s.trimmed();
    return l;
}

} // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. It is only a starting set, as the combo filled from it accepts typed values.
const QStringList& TfGENEEFMT::TiposDocumento()
{
    static const QStringList tipos = {
        "Albaran", "Cesta Agente Aceptada", "Cesta Agente Rechazada", "Cesta Cliente Aceptada",
        "Cesta Cliente Rechazada", "Factura", "Nomina", "Oferta Cliente", "Oferta Proveedor", "Pedido Cliente",
        "Pedido Proveedor", "Solicitud Oferta"};
    return tipos;
}

TfGENEEFMT::TfGENEEFMT(TComponent* owner) : TfMantenimientoEstandar(owner, TVariante::Ficha)
{
    // The newest form takes over the global pointer, which is why the destructor clears it only
    // when it still points to itself.
    fGENEEFMT = this;
    SetName(QStringLiteral("fGENEEFMT"));
    SetCaption(QStringLiteral("Configuración de Formatos de Correo Electrónico"));
    Table1->SetTableName(QStringLiteral("EMAILFMT"));

    // These helpers read P2 when they are called, not when they are defined, so none of them may
    // be used before P2 is created below.
    const auto etiqueta = [this](const QString& Texto) {
        auto* l = new TLabel(this, P2);
        l->SetCaption(Texto);
        return l;
    };
    const auto edit = [this](const QString& Nombre, const QString& Campo) {
        auto* e = new TDBEdit(this, P2);
        e->SetName(Nombre);
        e->SetDataSource(DataSource1);
        e->SetDataField(Campo);
        return e;
    };
    const auto combo = [this](const QString& Nombre, const QString& Campo, const QStringList& Elementos,
                              bool Libre) {
        auto* c = new TDBComboBox(this, P2);
        c->SetName(Nombre);
        c->addItems(Elementos);
        c->setEditable(Libre);
        c->SetDataSource(DataSource1);
        c->SetDataField(Campo);
        return c;
    };

    P2 = new TPanel(this, this);
    P2->SetName(QStringLiteral("P2"));
    auto* rejilla = new QGridLayout(P2);
    EditCodigo = edit(QStringLiteral("EditCodigo"), QStringLiteral("Codigo"));
    EditTipoDocumento = combo(QStringLiteral("EditTipoDocumento"), QStringLiteral("TipoDocumento"), TiposDocumento(), true);
    // The list is closed to typing because the test mail compares the stored value with "Masivo"
    // letter for letter.
    EditModo = combo(QStringLiteral("EditModo"), QStringLiteral("Modo"), {"Normal", "Masivo"}, false);
    EditFormato = combo(QStringLiteral("EditFormato"), QStringLiteral("Formato"), {"Texto", "HTML"}, false);
    // Starts empty: the languages are read from the company's database, which isn't known until
    // the company has been chosen. FormCreatePropio fills the list.
    EditIdioma = combo(QStringLiteral("EditIdioma"), QStringLiteral("Idioma"), {}, false);
    EditAsunto = edit(QStringLiteral("EditAsunto"), QStringLiteral("Asunto"));
    EditPrefijoDocumento = edit(QStringLiteral("EditPrefijoDocumento"), QStringLiteral("PrefijoDocumento"));
    EditCuerpo = new TDBMemo(this, P2);
    EditCuerpo->SetName(QStringLiteral("EditCuerpo"));
    EditCuerpo->SetDataSource(DataSource1);
    EditCuerpo->SetDataField(QStringLiteral("Cuerpo"));
    EditCuerpo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The order here is the order on screen, as each pair takes the next grid row. The body must
    // stay last, because the last row is the one that gets the spare height.
    const std::pair<const char*, QWidget*> filas[] = {
        {"Código", EditCodigo},   {"Tipo Documento", EditTipoDocumento},         {"Modo", EditModo},
        {"Formato", EditFormato}, {"Idioma", EditIdioma},                        {"Asunto", EditAsunto},
        {"Prefijo Documento", EditPrefijoDocumento}, {"Cuerpo", EditCuerpo}};
    int fila = 0;
    for (const auto& [texto, control] : filas) {
        rejilla->addWidget(etiqueta(QString::fromUtf8(texto)), fila, 0, Qt::AlignTop);
        rejilla->addWidget(control, fila, 1);
        ++fila;
    }
    // After the loop fila is one past the last row, 8 for the eight pairs, so row 7 with the body
    // is the one that stretches.
    rejilla->setRowStretch(fila - 1, 1);
    rejilla->setColumnStretch(1, 1);

    P1Botones = new TPanel(this, this);
    P1Botones->SetName(QStringLiteral("P1"));
    auto* botones = new QHBoxLayout(P1Botones);
    // Each button calls its method through a member pointer and passes itself as the sender. With
    // the form as the connection's context, the link ends when the form is destroyed.
    const auto boton = [this, botones](const QString& Nombre, const QString& Texto, const QString& Pista,
                                       void (TfGENEEFMT::*Metodo)(TComponent*)) {
        auto* b = new TSpeedButton(this, P1Botones);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        b->setToolTip(Pista);
        connect(b, &QToolButton::clicked, this, [this, b, Metodo] { (this->*Metodo)(b); });
        botones->addWidget(b);
        return b;
    };
    pbPrevisualizar_Simular = boton(QStringLiteral("pbPrevisualizar_Simular"), QStringLiteral("Simular"),
                                    QStringLiteral("Salvar y Simular la previsualización del informe"),
                                    &TfGENEEFMT::pbPrevisualizar_SimularClick);
    pbImportar = boton(QStringLiteral("pbImportar"), QStringLiteral("Importar"),
                       QStringLiteral("Importar las instrucciones desde un fichero de texto (ASCII)"),
                       &TfGENEEFMT::pbImportarClick);
    pbExportar = boton(QStringLiteral("pbExportar"), QStringLiteral("Exportar"),
                       QStringLiteral("Exportar las instrucciones a un fichero de texto (ASCII)"),
                       &TfGENEEFMT::pbExportarClick);
    // The hint is the users form's, as the suite has it.
    pbDuplicar = boton(QStringLiteral("pbDuplicar"), QStringLiteral("Duplicar"),
                       QStringLiteral("Duplicar el usuario actual en otro nuevo"), &TfGENEEFMT::pbDuplicarClick);
    botones->addStretch(1);

    // The cast is unchecked and relies on the base form having a vertical box layout. Indexes 1
    // and 2 put the button bar and the fields right after the first item, in that order, and the
    // fields take the spare height.
    auto* capas = static_cast<QVBoxLayout*>(layout());
    capas->insertWidget(1, P1Botones);
    capas->insertWidget(2, P2, 1);
    resize(640, 520);
    SetEditClave(EditCodigo);

    // The company comes first: the tables open on its database.
    m_empresaElegida = ElegirEmpresaEnTitulo();
    // Leaves the form half built, with no tables opened, so whoever creates it must test
    // EmpresaElegida before using it.
    if (!m_empresaElegida)
        return;
    // Runs once the controls exist and from this constructor, not the base one, since virtual
    // calls made during the base constructor would not reach the overrides of this class.
    CrearFormulario();
    CampoClave = QStringLiteral("Codigo");
}

TfGENEEFMT::~TfGENEEFMT()
{
    if (fGENEEFMT == this)
        fGENEEFMT = nullptr;
}

void TfGENEEFMT::FormCreatePropio()
{
    // A user without the modification right can still open the form, but it is switched to
    // read-only.
    if (ModuloDatos && !ModuloDatos->EsProcesoAutorizado(CodigoUsuarioActual, ProcesoModificacion()) && fGENEINIC)
        fGENEINIC->ReasignaSoloLectura(this);
    EditIdioma->clear();
    // PARAGENE keeps the languages as one text with a language per line. A failed silent query
    // returns a text starting with "Error", which must not end up as entries in the list, so the
    // list then stays empty.
    const QString idiomas = TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT Idiomas FROM PARAGENE"),
                                                               QStringLiteral("Database"), QStringLiteral("Silenciosa"));
    if (!idiomas.startsWith(QLatin1String("Error")))
        EditIdioma->addItems(LineasNoVacias(idiomas));
    DocumentacionElectronica1->SetEnabled(false);
    CopiarRegistrosaOtrasEmpresas1->SetVisible(!TModuloDatos::EsProgramaGestor());
    CopiarRegistrosaOtrasEmpresas1->OnClick = nullptr;
}

// "Otro" is not among the starting document types. It gets into the combo's list through
// Table1AfterPost, the first time such a record is saved.
void TfGENEEFMT::ValoresDefecto()
{
    Table1->FieldByName(QStringLiteral("TipoDocumento"))->SetAsString(QStringLiteral("Otro"));
    Table1->FieldByName(QStringLiteral("Modo"))->SetAsString(QStringLiteral("Normal"));
    Table1->FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("Texto"));
}

// A code made only of spaces counts as blank. The check shows its own warning, so callers just
// stop on false.
bool TfGENEEFMT::CodigoNoVacio(const QString& Codigo) const
{
    if (!Codigo.trimmed().isEmpty())
        return true;
    MensajeAviso(QStringLiteral("¡No es posible crear registros con el código en blanco!"));
    return false;
}

// Covers the ways of leaving the code that the key filter doesn't see, such as a mouse click on
// another field.
bool TfGENEEFMT::ValidarRegistro() { return CodigoNoVacio(Table1->FieldByName(QStringLiteral("Codigo"))->AsString()); }

bool TfGENEEFMT::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the key edit by the keyboard while editing checks the code too.
    if (watched == EditCodigo && event->type() == QEvent::KeyPress && Table1->Active() && EsEdicion(Table1->State())) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        const bool saliendo = k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter ||
                              k == Qt::Key_Up || k == Qt::Key_Down;
        // Checks the text in the edit itself, which is what the user has just typed, and not the
        // field of the record.
        if (saliendo && !CodigoNoVacio(EditCodigo->text())) {
            EditCodigo->setFocus();
            // Returning true swallows the key, so the focus doesn't move on and the base class
            // never sees it.
            return true;
        }
    }
    return TfMantenimientoEstandar::eventFilter(watched, event);
}

void TfGENEEFMT::Table1AfterPost(TDataSet* DataSet)
{
    TfMantenimientoEstandar::Table1AfterPost(DataSet);
    // A typed type is offered again until the form closes.
    const QString tipo = Table1->FieldByName(QStringLiteral("TipoDocumento"))->AsString();
    // The whole text is compared with case, so "factura" is added as a new entry beside "Factura",
    // while saving "Factura" again adds nothing.
    if (!tipo.isEmpty() && EditTipoDocumento->findText(tipo, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        EditTipoDocumento->addItem(tipo);
}

QString TfGENEEFMT::TemaAyuda() const
{
    // The caption begins with the company's abbreviation.
    const QString caption = Caption();
    const int separador = caption.indexOf(QLatin1String(": "));
    // Only the first ": " separates: "ABC: Formatos" has it at position 3, and the topic starts at
    // position 5. A caption without one is used whole.
    return separador < 0 ? caption : caption.mid(separador + 2);
}

void TfGENEEFMT::keyPressEvent(QKeyEvent* event)
{
    // F9 and F1 count only without modifiers, and are not passed on to the base form; other keys
    // and combinations are.
    if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
        pbPrevisualizar_SimularClick();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        AbrirAyudaAplicacion(TemaAyuda());
        return;
    }
    TfMantenimientoEstandar::keyPressEvent(event);
}

void TfGENEEFMT::pbPrevisualizar_SimularClick(TComponent*)
{
    if (!Table1->Active() || !ModuloDatos || !fGENEINIC)
        return;
    // Pending changes are saved first, so the mail shows what is stored; if saving fails or is
    // refused, nothing is sent. The test for an empty table comes afterwards, when a new record
    // has already been stored.
    if (EsEdicion(Table1->State()) && !GrabarDatos())
        return;
    if (Table1->IsEmpty())
        return;
    const bool masivo = Table1->FieldByName(QStringLiteral("Modo"))->AsString() == QLatin1String("Masivo");
    // The mail account settings depend on the sending mode: "Masivo" asks for the settings of that
    // name, and any other mode passes an empty name.
    const QString configuracion =
        ModuloDatos->GetCfgCorreoElectronico(CodigoUsuarioActual, masivo ? QStringLiteral("Masivo") : QString());
    QString direccion;
    MensajePregunta(QStringLiteral("Introduzca la dirección de Correo Electrónico:"), direccion);
    // The address starts empty, so a question left unanswered sends nothing.
    if (direccion.trimmed().isEmpty())
        return;
    fGENEINIC->EnviarEMail(configuracion, direccion.trimmed(), Table1->FieldByName(QStringLiteral("Asunto"))->AsString(),
                           Table1->FieldByName(QStringLiteral("Cuerpo"))->AsString(), QString(), QString(), QString());
}

void TfGENEEFMT::pbImportarClick(TComponent*)
{
    if (!ModuloDatos || !Table1->Active() || Table1->IsEmpty())
        return;
    // The dialog belongs to the data module and isn't this form's own, so its title is set before
    // each use.
    TOpenDialog* dialogo = ModuloDatos->OpenDialog1;
    dialogo->SetTitle(QStringLiteral("Importar desde un Archivo de Texto"));
    if (!dialogo->Execute())
        return;
    QFile archivo(dialogo->FileName());
    if (!archivo.open(QIODevice::ReadOnly)) {
        MensajeAviso(QStringLiteral("¡No es posible leer el archivo ") + dialogo->FileName() + QStringLiteral("!"));
        return;
    }
    // A byte-order mark says how the text is written; without one it is the suite's Windows-1252.
    const QString texto = DecodeText(archivo.readAll());
    // The file has been read by now, so an unreadable one never puts the record into edit state.
    // Edit can itself fail with an exception, in which case the body is left as it was.
    try {
        if (!EsEdicion(Table1->State()))
            Table1->Edit();
    } catch (const Exception& e) {
        MensajeAviso(e.Message());
        return;
    }
    // The text replaces the whole body but isn't posted: the user still has to save the record, or
    // can cancel to get the old body back.
    Table1->FieldByName(QStringLiteral("Cuerpo"))->SetAsString(texto);
}

void TfGENEEFMT::pbExportarClick(TComponent*)
{
    if (!ModuloDatos || !Table1->Active() || Table1->IsEmpty())
        return;
    TSaveDialog* dialogo = ModuloDatos->SaveDialog1;
    dialogo->SetTitle(QStringLiteral("Exportar a un Archivo de Texto"));
    if (!dialogo->Execute())
        return;
    QFile archivo(dialogo->FileName());
    // UTF-8 with its mark, so any character of the body comes back on import.
    const QByteArray bytes =
        QByteArray("\xEF\xBB\xBF") + Table1->FieldByName(QStringLiteral("Cuerpo"))->AsString().toUtf8();
    // A short write counts as a failure just like a file that can't be opened. For a body of "ñ"
    // five bytes are expected, three for the mark and two for the letter. An existing file is
    // emptied first.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || archivo.write(bytes) != bytes.size())
        MensajeAviso(QStringLiteral("¡No es posible escribir el archivo ") + dialogo->FileName() + QStringLiteral("!"));
}

void TfGENEEFMT::pbDuplicarClick(TComponent*)
{
    // Duplication works from a stored record, so it does nothing while there are unsaved changes.
    if (!Table1->Active() || EsEdicion(Table1->State()) || Table1->IsEmpty() || !ModuloDatos)
        return;
    const QString resultado = ModuloDatos->DuplicarCabecerasLineas(Table1, nullptr);
    // A cancelled duplication ends quietly, a result containing "Error" gives a warning, and any
    // other result refreshes the table so the new record shows.
    if (resultado == QLatin1String("Cancelada"))
        return;
    if (resultado.contains(QLatin1String("Error"))) {
        MensajeAviso(QStringLiteral("¡Se ha producido un error al duplicar el registro!"));
        return;
    }
    Table1->Refresh();
}
