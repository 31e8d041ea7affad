/*
 * Lets the user pick, for the table named in each CONFRESP record, which RESPDOC columns are
 * requested, by moving names between two list boxes. The record's CamposSolicitados text holds one
 * line per requested field, either a bare name or a name, a colon and operator codes, and
 * LlenarListas turns it into both lists when a stored row is shown. Moving lines or assigning
 * operators first puts the row in edit state with PonerEnEdicion, then changes the list, then
 * writes the whole list back with VolcarSolicitados. While a row is being edited the lists
 * therefore lead and the field follows them.
 */
#include "manager/GENECRES.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// An insert counts as editing here, so code that must tell a new row from a stored one tests
// dsInsert itself.
bool EsEdicion(TDataSetState Estado) { return Estado == dsEdit || Estado == dsInsert; }

// CRLF is reduced to LF before splitting, so text with either line ending gives the same lines.
// Blank lines are dropped, but the kept ones are not trimmed.
QStringList Lineas(const QString& Texto)
{
    QStringList l;
    for (const QString& s : QString(Texto).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n'))
        if (!s.trimmed().isEmpty())
            l << s;
    return l;
}

// Takes what stands before the first colon: "AprobadoPor:12,15" gives "AprobadoPor", and a line
// without a colon is returned whole, trimmed.
QString NombreCampo(const QString& Linea) { return Linea.section(u':', 0, 0).trimmed(); }

// Keeps the order of the rows on screen, which becomes the order of the lines stored in the
// record.
QStringList Textos(const TListBox* Lista)
{
    QStringList l;
    for (int i = 0; i < Lista->count(); ++i)
        l << Lista->item(i)->text();
    return l;
}

// Used as initial, minimum and maximum width, so only the height of the form can vary.
constexpr int AnchoDiseno = 760;

} // namespace

TfGENECRES::TfGENECRES(TComponent* owner) : TfMantenimientoEstandar(owner, TVariante::Ficha)
{
    fGENECRES = this;
    SetName(QStringLiteral("fGENECRES"));
    SetCaption(QStringLiteral("Configuración de Responsabilidad Documental"));
    Table1->SetTableName(QStringLiteral("CONFRESP"));
    Table2 = new TKVOTable(this);
    Table2->SetName(QStringLiteral("Table2"));
    Table2->SetTableName(QStringLiteral("RESPDOC"));

    const auto etiqueta = [this](const QString& Texto) {
        auto* l = new TLabel(this, Panel3);
        l->SetCaption(Texto);
        return l;
    };
    const auto boton = [this](const QString& Nombre, const QString& Texto, void (TfGENECRES::*Metodo)(TComponent*)) {
        auto* b = new TButton(this, Panel3);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        // The button passes itself as Sender, and naming the form as context ends the connection
        // when the form is destroyed.
        connect(b, &QPushButton::clicked, this, [this, b, Metodo] { (this->*Metodo)(b); });
        return b;
    };

    Panel3 = new TPanel(this, this);
    Panel3->SetName(QStringLiteral("Panel3"));
    auto* rejilla = new QGridLayout(Panel3);
    rejilla->addWidget(etiqueta(QStringLiteral("Tabla")), 0, 0);
    EditNombreTabla = new TDBComboBox(this, Panel3);
    EditNombreTabla->SetName(QStringLiteral("EditNombreTabla"));
    EditNombreTabla->setEditable(true);
    EditNombreTabla->SetDataSource(DataSource1);
    EditNombreTabla->SetDataField(QStringLiteral("NombreTabla"));
    rejilla->addWidget(EditNombreTabla, 0, 1, 1, 3);
    rejilla->addWidget(etiqueta(QStringLiteral("Campos Solicitados")), 1, 0, 1, 2);
    rejilla->addWidget(etiqueta(QStringLiteral("Campos Disponibles")), 1, 3);
    ListaCamposSolicitados = new TListBox(this, Panel3);
    ListaCamposSolicitados->SetName(QStringLiteral("ListaCamposSolicitados"));
    ListaCamposSolicitados->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListaCamposSolicitados->setContextMenuPolicy(Qt::CustomContextMenu);
    rejilla->addWidget(ListaCamposSolicitados, 2, 0, 1, 2);
    ListaCamposDisponibles = new TListBox(this, Panel3);
    ListaCamposDisponibles->SetName(QStringLiteral("ListaCamposDisponibles"));
    ListaCamposDisponibles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only this list is sorted. The requested list keeps insertion order because that order is
    // saved, while a line added here may land on any row.
    ListaCamposDisponibles->setSortingEnabled(true);
    rejilla->addWidget(ListaCamposDisponibles, 2, 3);
    auto* botones = new QVBoxLayout;
    pbANoAccesibles = boton(QStringLiteral("pbANoAccesibles"), QStringLiteral(">"), &TfGENECRES::pbANoAccesiblesClick);
    pbANoAccesiblesTodo =
        boton(QStringLiteral("pbANoAccesiblesTodo"), QStringLiteral(">>"), &TfGENECRES::pbANoAccesiblesTodoClick);
    pbAAccesibles = boton(QStringLiteral("pbAAccesibles"), QStringLiteral("<"), &TfGENECRES::pbAAccesiblesClick);
    pbAAccesiblesTodo =
        boton(QStringLiteral("pbAAccesiblesTodo"), QStringLiteral("<<"), &TfGENECRES::pbAAccesiblesTodoClick);
    botones->addStretch(1);
    for (TButton* b : {pbANoAccesibles, pbANoAccesiblesTodo, pbAAccesibles, pbAAccesiblesTodo})
        botones->addWidget(b);
    botones->addStretch(1);
    rejilla->addLayout(botones, 2, 2);
    rejilla->setRowStretch(2, 1);
    // Bound to the same field as the requested list but hidden and left out of the grid; the user
    // edits the text through the lists.
    EditCamposSolicitados = new TDBMemo(this, Panel3);
    EditCamposSolicitados->SetName(QStringLiteral("EditCamposSolicitados"));
    EditCamposSolicitados->SetDataSource(DataSource1);
    EditCamposSolicitados->SetDataField(QStringLiteral("CamposSolicitados"));
    EditCamposSolicitados->setVisible(false);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    AsignarOperariosporDefecto1 = new TMenuItem(this);
    AsignarOperariosporDefecto1->SetName(QStringLiteral("AsignarOperariosporDefecto1"));
    AsignarOperariosporDefecto1->SetCaption(QStringLiteral("&Asignar Operarios por Defecto"));
    AsignarOperariosporDefecto1->OnClick = [this](TComponent* s) { AsignarOperariosporDefecto1Click(s); };
    PopupMenu1->Items()->Add(AsignarOperariosporDefecto1);
    connect(ListaCamposSolicitados, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupMenu1->SetPopupComponent(ListaCamposSolicitados);
        // The list is a scroll area, so the position arrives in viewport coordinates and has to be
        // mapped through the viewport, not through the list itself.
        const QPoint g = ListaCamposSolicitados->viewport()->mapToGlobal(p);
        PopupMenu1->Popup(g.x(), g.y());
    });

    // The cast is unchecked: the base form must have installed a QVBoxLayout by now. The panel
    // goes in after its first item and takes the spare height.
    auto* capas = static_cast<QVBoxLayout*>(layout());
    capas->insertWidget(1, Panel3, 1);
    resize(AnchoDiseno, 440);
    setMinimumWidth(AnchoDiseno);
    setMaximumWidth(AnchoDiseno);

    // Saving and refreshing refill the lists as well.
    for (auto [b, Metodo] : {std::pair{pbConforme, &TfGENECRES::pbConformeClick},
                             std::pair{pbRefrescar, &TfGENECRES::pbRefrescarClick}}) {
        // Drops every clicked connection from the button to this form, so the base handler does
        // not run beside the one connected next.
        disconnect(b, &QPushButton::clicked, this, nullptr);
        connect(b, &QPushButton::clicked, this, [this, b, Metodo] { (this->*Metodo)(b); });
    }
    // Assignment replaces any handler set earlier, which is why DataSource1StateChange calls the
    // base version itself.
    DataSource1->OnDataChange = [this](TComponent* s, TField* f) { DataSource1DataChange(s, f); };
    DataSource1->OnStateChange = [this](TComponent* s) { DataSource1StateChange(s); };
    // Nothing to do for several rows at once here.
    EliminacionMultiple1->OnClick = nullptr;

    // Without a company the constructor stops here, before CrearFormulario, and EmpresaElegida()
    // stays false for the caller to test.
    m_empresaElegida = ElegirEmpresaEnTitulo();
    if (!m_empresaElegida)
        return;
    CrearFormulario();
    CampoClave = QStringLiteral("NombreTabla");
}

// The handlers are cleared first because the data source outlives this part of the object: a
// notification sent while the base is being destroyed would otherwise reach members that are
// already gone. The global pointer is reset only if a later form has not taken it over.
TfGENECRES::~TfGENECRES()
{
    DataSource1->OnDataChange = nullptr;
    DataSource1->OnStateChange = nullptr;
    if (fGENECRES == this)
        fGENECRES = nullptr;
}

void TfGENECRES::FormCreatePropio()
{
    ListadoProgramable1->SetEnabled(false);
    ListadoProgramable1->OnClick = nullptr;
    DocumentacionElectronica1->SetEnabled(false);
    DocumentacionElectronica1->OnClick = nullptr;
    QStringList tablas;
    // Duplicates are removed after the translation by NombreTablaOriginal, since two configured
    // names may translate to the same one.
    for (const QString& t : TStringList::TextLines(TfGENEINIC::GetTablasFromArchivoCfg(QStringLiteral("ExcluirTablasBDGeneral"))))
        if (!t.trimmed().isEmpty())
            tablas << TModuloDatos::NombreTablaOriginal(t.trimmed());
    tablas.sort();
    tablas.removeDuplicates();
    EditNombreTabla->clear();
    EditNombreTabla->addItems(tablas);
    // A failed open is reported but does not stop the form: with Table2 inactive, LlenarListas
    // leaves the available list empty and still shows the requested one.
    if (!Table2->Active()) {
        try {
            Table2->Open();
        } catch (const Exception& e) {
            MensajeAviso(QStringLiteral("¡No es posible leer la tabla RESPDOC! Motivo: ") + e.Message());
        }
    }
    if (Table1->Active())
        Table1->Refresh();
    LlenarListas();
    // Called by hand so that the table box and m_estadoListas match the current state even if no
    // state change has been notified yet.
    DataSource1StateChange();
}

// Cuts at the first colon followed by a blank: "ABC: Título" gives "Título". A caption without
// that separator is returned whole.
QString TfGENECRES::TemaAyuda() const
{
    // The caption begins with the company's abbreviation.
    const QString caption = Caption();
    const int separador = caption.indexOf(QLatin1String(": "));
    return separador < 0 ? caption : caption.mid(separador + 2);
}

void TfGENECRES::keyPressEvent(QKeyEvent* event)
{
    // Only F1 without Shift, Ctrl or Alt opens the help; other combinations go on to the base
    // form.
    if (event->key() == Qt::Key_F1 && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        AbrirAyudaAplicacion(TemaAyuda());
        return;
    }
    TfMantenimientoEstandar::keyPressEvent(event);
}

// ---------------------------------------------------------------- state

void TfGENECRES::DataSource1DataChange(TComponent*, TField* Field)
{
    // A change to a single field needs no refill. During an edit or insert the refill is skipped
    // too, because the lists then hold the user's moves and would lose their selection.
    if (!Field && Table1->Active() && !EsEdicion(Table1->State()))
        LlenarListas();
}

void TfGENECRES::DataSource1StateChange(TComponent* Sender)
{
    TfMantenimientoEstandar::DataSource1StateChange(Sender);
    const bool editando = Table1->Active() && EsEdicion(Table1->State());
    const bool insertando = Table1->Active() && Table1->State() == dsInsert;
    // The table box is enabled in both editing states but writable only during an insert, so a
    // stored record keeps its table name.
    EditNombreTabla->setEnabled(editando);
    EditNombreTabla->SetReadOnly(!insertando);
    // A new row requests nothing yet.
    if (insertando && m_estadoListas != dsInsert)
        LlenarListas();
    // Remembers the state of the last call, so the lists are emptied once on entering an insert.
    // Later notifications within the same insert leave the fields already moved alone.
    m_estadoListas = Table1->Active() ? Table1->State() : dsInactive;
}

// Rebuilds both lists from the current row, dropping whatever they held. With the text
// "AprobadoPor:12" the requested list shows that line whole, and AprobadoPor is kept out of the
// available list because only the name before the colon is compared, ignoring case.
void TfGENECRES::LlenarListas()
{
    ListaCamposSolicitados->clear();
    ListaCamposDisponibles->clear();
    // During an insert the row counts as requesting nothing, so every selectable column shows up
    // as available.
    const QStringList solicitados = Table1->Active() && !Table1->IsEmpty() && Table1->State() != dsInsert
                                        ? Lineas(Table1->FieldByName(QStringLiteral("CamposSolicitados"))->AsString())
                                        : QStringList();
    ListaCamposSolicitados->addItems(solicitados);
    QStringList nombres;
    for (const QString& l : solicitados)
        nombres << NombreCampo(l);
    // The first two columns identify the record.
    for (int i = 2; Table2->Active() && i < Table2->FieldCount(); ++i) {
        const QString campo = Table2->Fields(i)->FieldName();
        if (!nombres.contains(campo, Qt::CaseInsensitive))
            ListaCamposDisponibles->addItem(campo);
    }
    EstadoBotonesListas();
}

// The requested list stands on the left, so the buttons pointing right depend on it and those
// pointing left on the available list. Call this after any change to the number of rows.
void TfGENECRES::EstadoBotonesListas()
{
    const bool haySolicitados = ListaCamposSolicitados->count() > 0;
    const bool hayDisponibles = ListaCamposDisponibles->count() > 0;
    pbANoAccesibles->setEnabled(haySolicitados);
    pbANoAccesiblesTodo->setEnabled(haySolicitados);
    pbAAccesibles->setEnabled(hayDisponibles);
    pbAAccesiblesTodo->setEnabled(hayDisponibles);
}

// Returns true only if the row accepts writes afterwards. An empty table gives false instead of
// starting a new row, and an exception from Edit is swallowed because the callers show their own
// message.
bool TfGENECRES::PonerEnEdicion()
{
    if (!Table1->Active())
        return false;
    if (EsEdicion(Table1->State()))
        return true;
    if (Table1->IsEmpty())
        return false;
    try {
        Table1->Edit();
    } catch (const Exception&) {
        return false;
    }
    return EsEdicion(Table1->State());
}

// Needs the row in edit or insert state, which callers obtain from PonerEnEdicion. It rewrites the
// whole field and not just the difference, so an empty list stores empty text; the row still has
// to be posted.
void TfGENECRES::VolcarSolicitados()
{
    Table1->FieldByName(QStringLiteral("CamposSolicitados"))
        ->SetAsString(Textos(ListaCamposSolicitados).join(QLatin1String("\r\n")));
}

// ---------------------------------------------------------------- moves

void TfGENECRES::Mover(TListBox* Origen, TListBox* Destino, bool Todas)
{
    if (Origen->count() == 0)
        return;
    // Edit state is secured before any line leaves the source, so a refusal leaves both lists as
    // they were.
    if (!PonerEnEdicion()) {
        MensajeAviso(QStringLiteral("¡No se puede editar el registro!"));
        return;
    }
    int primera = -1;
    // A line moved out of the requested list loses its operators: "AprobadoPor:12,15" arrives as
    // "AprobadoPor", and moving it back does not restore the codes.
    const QStringList movidas = QuitarLineas(Origen, Todas, primera);
    if (movidas.isEmpty())
        return;
    Destino->clearSelection();
    // Back to the available list a line goes as its bare field name.
    for (const QString& m : movidas)
        Destino->addItem(Destino == ListaCamposDisponibles ? NombreCampo(m) : m);
    SituarTrasMover(Origen, Destino, Todas, primera);
    // Works for both directions, since the requested list is either the source or the target, but
    // only once the two lists are final.
    VolcarSolicitados();
    EstadoBotonesListas();
}

void TfGENECRES::pbANoAccesiblesClick(TComponent*) { Mover(ListaCamposSolicitados, ListaCamposDisponibles, false); }
void TfGENECRES::pbANoAccesiblesTodoClick(TComponent*) { Mover(ListaCamposSolicitados, ListaCamposDisponibles, true); }
void TfGENECRES::pbAAccesiblesClick(TComponent*) { Mover(ListaCamposDisponibles, ListaCamposSolicitados, false); }
void TfGENECRES::pbAAccesiblesTodoClick(TComponent*) { Mover(ListaCamposDisponibles, ListaCamposSolicitados, true); }

// Checks all selected lines before asking or changing anything, so a single line outside the two
// permitted fields cancels the whole operation. The names are compared with case.
void TfGENECRES::AsignarOperariosporDefecto1Click(TComponent*)
{
    QList<int> seleccionadas;
    for (int i = 0; i < ListaCamposSolicitados->count(); ++i)
        if (ListaCamposSolicitados->item(i)->isSelected())
            seleccionadas << i;
    if (seleccionadas.isEmpty())
        return;
    for (int i : seleccionadas) {
        const QString campo = NombreCampo(ListaCamposSolicitados->item(i)->text());
        if (campo != QLatin1String("AprobadoPor") && campo != QLatin1String("RealizadoPor")) {
            MensajeAviso(QStringLiteral("Solo es posible asignar operarios por defecto a los campos AprobadoPor y "
                                        "RealizadoPor"));
            return;
        }
    }
    // The question starts from the codes of the last selected line: "RealizadoPor:3,8" offers
    // "3,8", and a bare name offers an empty answer.
    QString respuesta = ListaCamposSolicitados->item(seleccionadas.last())->text().section(u':', 1).trimmed();
    MensajePregunta(QStringLiteral("Introduzca los códigos de operario separados por comas: "), respuesta);
    // Requested only after the question, so opening the dialog does not by itself put the row in
    // edit state.
    if (!PonerEnEdicion()) {
        MensajeAviso(QStringLiteral("¡El registro está bloqueado por otro usuario!"));
        return;
    }
    respuesta = respuesta.trimmed();
    // Every selected line gets the same answer: "12,15" makes "RealizadoPor:12,15". An empty
    // answer removes the colon and the codes, leaving the bare name.
    for (int i : seleccionadas) {
        const QString campo = NombreCampo(ListaCamposSolicitados->item(i)->text());
        ListaCamposSolicitados->item(i)->setText(respuesta.isEmpty() ? campo : campo + u':' + respuesta);
    }
    VolcarSolicitados();
}

// ---------------------------------------------------------------- buttons

void TfGENECRES::pbConformeClick(TComponent*)
{
    if (!Table1->Active())
        return;
    if (Table1->State() == dsEdit) {
        GrabarDatos();
    } else if (Table1->State() == dsInsert) {
        // A new configuration is saved alone: no other row is started.
        try {
            Table1->Post();
        } catch (const Exception&) {
            MensajeAviso(QStringLiteral("¡ El registro no ha sido grabado !"));
            return;
        }
    }
    // The lists are rebuilt only once the row has left the editing states; if the save did not
    // complete, the user's moves stay on screen.
    if (!EsEdicion(Table1->State()))
        LlenarListas();
}

void TfGENECRES::pbRefrescarClick(TComponent* Sender)
{
    TfMantenimientoEstandar::pbRefrescarClick(Sender);
    // Table2 is read again as well, before the lists are filled, because its columns supply the
    // available fields.
    if (Table2->Active())
        Table2->Refresh();
    LlenarListas();
}
