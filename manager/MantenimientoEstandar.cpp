/*
 * Shared behaviour of the record maintenance forms: one table with its data source, a button
 * panel, a record menu and, in the Rejilla variant, a grid edited in place. The constructor builds
 * the controls and hooks the events; CrearFormulario then runs FormCreate, which calls the derived
 * form's own setup. Buttons, menu items and filtered keys act on Table1, and its state changes
 * come back through DataSource1 to EstadoBotones. Saving checks the key and posts;
 * Table1BeforePost asks ValidarRegistro, and a refusal travels as EAbort back to the caller, which
 * keeps the row in edit.
 */
#include "manager/MantenimientoEstandar.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENECOPI.h"
#include "genew/tools/GENEFILT.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

const QString ClaveNoModificable = QStringLiteral("¡ No se puede modificar la clave del registro !");

// Changing a saved row and filling a new one both count as editing.
bool EsEdicion(TDataSetState Estado) { return Estado == dsEdit || Estado == dsInsert; }

} // namespace

// A value that is not a number gives context 0.
int ContextoAyuda(const QString& Caption)
{
    return StrToIntDef(ListaZAVUVOMAP.Values(Caption).trimmed(), 0);
}

// The viewer receives just the help file; the context is not passed to it but returned to the
// caller, even when the viewer could not be started.
int AbrirAyudaAplicacion(const QString& Caption)
{
    const int contexto = ContextoAyuda(Caption);
    const QString archivo = GetArchivoAyuda();
    if (LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {archivo}) != 0)
        MensajeAviso(QStringLiteral("¡ No ha sido posible abrir la ayuda de la aplicación !"));
    return contexto;
}

// FormCreate is not called from here because virtual calls made in a constructor do not reach the
// derived class. The creator of the form must call CrearFormulario once the object is complete.
TfMantenimientoEstandar::TfMantenimientoEstandar(TComponent* owner, TVariante Variante)
    : TForm(owner), m_variante(Variante)
{
    setWindowFlags(Qt::Dialog);

    Table1 = new TKVOTable(this);
    Table1->SetName(QStringLiteral("Table1"));
    DataSource1 = new TKVODataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Table1);

    // The control panel and its ten buttons.
    PanelControl = new TPanel(this, this);
    PanelControl->SetName(QStringLiteral("PanelControl"));
    PanelControl->setFocusPolicy(Qt::StrongFocus);
    PanelNavegador = new TPanel(this, PanelControl);
    PanelNavegador->SetName(QStringLiteral("PanelNavegador"));
    auto* filaBotones = new QHBoxLayout(PanelNavegador);
    filaBotones->setContentsMargins(2, 2, 2, 2);
    const auto boton = [&](const QString& Nombre, const QString& Texto, const QString& Hint,
                           void (TfMantenimientoEstandar::*Metodo)(TComponent*)) {
        auto* b = new TButton(this, PanelNavegador);
        b->SetName(Nombre);
        b->SetCaption(Texto);
        b->setToolTip(Hint);
        filaBotones->addWidget(b);
        // The button passes itself as sender, so the handler receives the control that was
        // pressed.
        connect(b, &QPushButton::clicked, this, [this, b, Metodo] { (this->*Metodo)(b); });
        return b;
    };
    pbPrimero = boton(QStringLiteral("pbPrimero"), QStringLiteral("|<"), QStringLiteral("Ir al primer registro"),
                      &TfMantenimientoEstandar::pbPrimeroClick);
    pbAnterior = boton(QStringLiteral("pbAnterior"), QStringLiteral("<"), QStringLiteral("Ir al registro anterior"),
                       &TfMantenimientoEstandar::pbAnteriorClick);
    pbSiguiente = boton(QStringLiteral("pbSiguiente"), QStringLiteral(">"),
                        QStringLiteral("Ir al registro siguiente"), &TfMantenimientoEstandar::pbSiguienteClick);
    pbUltimo = boton(QStringLiteral("pbUltimo"), QStringLiteral(">|"), QStringLiteral("Ir al ultimo registro"),
                     &TfMantenimientoEstandar::pbUltimoClick);
    pbEliminar = boton(QStringLiteral("pbEliminar"), QStringLiteral("Eliminar"),
                       QStringLiteral("Eliminar el registro actual"), &TfMantenimientoEstandar::Eliminar1Click);
    pbAgregar = boton(QStringLiteral("pbAgregar"), QStringLiteral("Agregar"), QStringLiteral("Agregar registros"),
                      &TfMantenimientoEstandar::AgregarClick);
    pbSalir = boton(QStringLiteral("pbSalir"), QStringLiteral("Salir"), QStringLiteral("Salir"),
                    &TfMantenimientoEstandar::Salir1Click);
    pbCancelar = boton(QStringLiteral("pbCancelar"), QStringLiteral("Cancelar"),
                       QStringLiteral("Cancelar la edicion sin grabar"), &TfMantenimientoEstandar::pbCancelarClick);
    pbConforme = boton(QStringLiteral("pbConforme"), QStringLiteral("Conforme"),
                       QStringLiteral("Aceptar y grabar los datos actuales"),
                       &TfMantenimientoEstandar::pbConformeClick);
    pbRefrescar = boton(QStringLiteral("pbRefrescar"), QStringLiteral("Refrescar"),
                        QStringLiteral("Refrescar todas las tablas"), &TfMantenimientoEstandar::pbRefrescarClick);
    auto* filaControl = new QHBoxLayout(PanelControl);
    filaControl->setContentsMargins(0, 0, 0, 0);
    filaControl->addWidget(PanelNavegador);
    filaControl->addStretch(1);

    // The record menu.
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName(QStringLiteral("MainMenu1"));
    Ficha1 = new TMenuItem(this);
    Ficha1->SetName(QStringLiteral("Ficha1"));
    Ficha1->SetCaption(QStringLiteral("&Ficha"));
    MainMenu1->Items()->Add(Ficha1);
    // Numbers the separators, which come in without a name and are called N1 to N5 in menu order.
    int separadores = 0;
    const auto item = [&](const QString& Nombre, const QString& Texto, const QString& Atajo, const QString& Hint,
                          void (TfMantenimientoEstandar::*Metodo)(TComponent*)) {
        auto* i = new TMenuItem(this);
        i->SetName(Nombre.isEmpty() ? QStringLiteral("N") + QString::number(++separadores) : Nombre);
        i->SetCaption(Texto);
        if (!Atajo.isEmpty())
            i->SetShortCut(TextToShortCut(Atajo));
        i->SetHint(Hint);
        // Separators pass a null method and get no click handler.
        if (Metodo)
            i->OnClick = [this, Metodo](TComponent* s) { (this->*Metodo)(s); };
        Ficha1->Add(i);
        return i;
    };
    const auto separador = [&] { item(QString(), QStringLiteral("-"), QString(), QString(), nullptr); };
    IralPaneldeControl1 = item(QStringLiteral("IralPaneldeControl1"), QStringLiteral("&Ir al Panel de Control"),
                               QStringLiteral("F3"), QString(), &TfMantenimientoEstandar::IralPaneldeControl1Click);
    separador();
    Agregar = item(QStringLiteral("Agregar"), QStringLiteral("&Agregar"), QStringLiteral("F5"),
                   QStringLiteral("Agregar mas registros"), &TfMantenimientoEstandar::AgregarClick);
    Eliminar1 = item(QStringLiteral("Eliminar1"), QStringLiteral("&Eliminar"), QStringLiteral("F6"),
                     QStringLiteral("Eliminar el registro actual"), &TfMantenimientoEstandar::Eliminar1Click);
    EliminacionMultiple1 = item(QStringLiteral("EliminacionMultiple1"), QStringLiteral("Eliminación &Múltiple..."),
                                QString(), QStringLiteral("Eliminacion de registros seleccionable"),
                                &TfMantenimientoEstandar::EliminacionMultiple1Click);
    separador();
    Buscar = item(QStringLiteral("Buscar"), QStringLiteral("&Buscar Registro..."), QStringLiteral("F11"), QString(),
                  &TfMantenimientoEstandar::Buscar1Click);
    FiltrarRegistros1 = item(QStringLiteral("FiltrarRegistros1"), QStringLiteral("&Filtrar Registros..."),
                             QStringLiteral("F12"), QString(), &TfMantenimientoEstandar::FiltrarRegistros1Click);
    CopiarRegistrosaOtrasEmpresas1 =
        item(QStringLiteral("CopiarRegistrosaOtrasEmpresas1"), QStringLiteral("Copiar &Registros a Otras Empresas..."),
             QString(), QString(), &TfMantenimientoEstandar::CopiarRegistrosaOtrasEmpresas1Click);
    separador();
    CancelarEdicion1 = item(QStringLiteral("CancelarEdicion1"), QStringLiteral("&Cancelar Edición"),
                            QStringLiteral("Esc"), QString(), &TfMantenimientoEstandar::pbCancelarClick);
    ListadoProgramable1 = item(QStringLiteral("ListadoProgramable1"), QStringLiteral("Listado &Programable..."),
                               QString(), QString(), &TfMantenimientoEstandar::ListadoProgramable1Click);
    separador();
    DocumentacionElectronica1 =
        item(QStringLiteral("DocumentacionElectronica1"), QStringLiteral("&Documentación Electrónica..."), QString(),
             QString(), &TfMantenimientoEstandar::DocumentacionElectronica1Click);
    separador();
    Cerrar1 = item(QStringLiteral("Cerrar1"), QStringLiteral("C&errar"), QString(),
                   QStringLiteral("Abandonar esta pantalla"), &TfMantenimientoEstandar::Cerrar1Click);

    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(PanelControl);
    // P1 and DBGrid1 exist in this variant alone, so code shared by the variants must test DBGrid1
    // before using it. The event filter set at the end is what brings the grid's keys to
    // eventFilter.
    if (m_variante == TVariante::Rejilla) {
        P1 = new TPanel(this, this);
        P1->SetName(QStringLiteral("P1"));
        auto* capaRejilla = new QVBoxLayout(P1);
        capaRejilla->setContentsMargins(0, 0, 0, 0);
        DBGrid1 = new TKVODBGrid(this, P1);
        DBGrid1->SetName(QStringLiteral("DBGrid1"));
        DBGrid1->SetDataSource(DataSource1);
        capaRejilla->addWidget(DBGrid1);
        capas->addWidget(P1, 1);
        DBGrid1->installEventFilter(this);
    }
    SetFormMenu(this, MainMenu1);

    // Hooked up last: EstadoBotones uses every button and several menu items without testing for
    // null, so a state change must not reach it before they exist.
    DataSource1->OnStateChange = [this](TComponent* s) { DataSource1StateChange(s); };
    Table1->BeforeInsert = [this](TDataSet* d) { Table1BeforeInsert(d); };
    Table1->OnNewRecord = [this](TDataSet* d) { Table1NewRecord(d); };
    Table1->BeforePost = [this](TDataSet* d) { Table1BeforePost(d); };
    Table1->AfterPost = [this](TDataSet* d) { Table1AfterPost(d); };
    Table1->AfterScroll = [this](TDataSet* d) { Table1AfterScroll(d); };
    OnShow = [this](TComponent* s) { FormShow(s); };
    OnActivate = [this](TComponent* s) { FormActivate(s); };
}

TfMantenimientoEstandar::~TfMantenimientoEstandar()
{
    // No handler may run on a form half taken down.
    DataSource1->OnStateChange = nullptr;
    // The handlers capture a bare this. Clearing them needs both objects alive, so a derived
    // destructor must not delete Table1 or DataSource1.
    Table1->BeforeInsert = nullptr;
    Table1->OnNewRecord = nullptr;
    Table1->BeforePost = nullptr;
    Table1->AfterPost = nullptr;
    Table1->AfterScroll = nullptr;
    if (DBGrid1)
        DBGrid1->removeEventFilter(this);
}

// Second step of creation, for when the derived constructor has finished, since FormCreate calls
// overrides of the derived form.
void TfMantenimientoEstandar::CrearFormulario()
{
    TModuloDatos::EjecutarCreacion(this, [this] { FormCreate(); });
}

// Registers the edit holding the key in forms without a grid. The filter lets eventFilter check
// the key when the user leaves with Tab, Enter or the vertical arrows. Null is accepted and turns
// off the checks that depend on EditClave.
void TfMantenimientoEstandar::SetEditClave(TDBEdit* Edit)
{
    EditClave = Edit;
    if (EditClave)
        EditClave->installEventFilter(this);
}

void TfMantenimientoEstandar::FormCreate()
{
    if (fGENEINIC) {
        fGENEINIC->SetFormDimensionStd(this, QString());
        fGENEINIC->AbrirTablasForm(this);
    }
    // Comes after AbrirTablasForm, so the derived setup can work with what that call opened. It
    // comes before EstadoBotones, so a key edit registered there gets its read-only state and
    // colour at once.
    FormCreatePropio();
    DataSource1->SetAutoEdit(true);
    EstadoBotones();
    pbSalir->setFocus();
}

void TfMantenimientoEstandar::FormShow(TComponent*)
{
    TfGENEINIC::SetInternacionalizacion(this, QString());
    EstadoBotones();
}

void TfMantenimientoEstandar::FormActivate(TComponent*) { update(); }

// False for a closed table, so callers need not test Active first.
bool TfMantenimientoEstandar::Editando() const { return Table1->Active() && EsEdicion(Table1->State()); }

// The number of index fields, which EditarCelda takes as the number of leading grid columns that
// form the key.
int TfMantenimientoEstandar::ColumnasClave() const
{
    return Table1->Active() ? Table1->IndexFieldCount() : 0;
}

// ---------------------------------------------------------------- state

void TfMantenimientoEstandar::DataSource1StateChange(TComponent*) { EstadoBotones(); }

// Sets every control that depends on the table state in one place: Conforme and Cancelar work
// during an edit, while adding, deleting, searching, filtering, copying and the menu's close work
// outside it. The navigation buttons are not touched and stay enabled.
void TfMantenimientoEstandar::EstadoBotones()
{
    const bool editando = Editando();
    for (QWidget* b : {static_cast<QWidget*>(pbRefrescar), static_cast<QWidget*>(pbEliminar),
                       static_cast<QWidget*>(pbAgregar)})
        b->setEnabled(!editando);
    pbConforme->setEnabled(editando);
    pbCancelar->setEnabled(editando);
    Eliminar1->SetEnabled(!editando);
    CancelarEdicion1->SetEnabled(editando);
    for (TMenuItem* i : {Agregar, EliminacionMultiple1, Buscar, Cerrar1, FiltrarRegistros1,
                         CopiarRegistrosaOtrasEmpresas1})
        i->SetEnabled(!editando);
    if (EditClave) {
        // The key can be typed only while a new row is being inserted. In every other state the
        // edit is read-only and takes the button colour to show it.
        const bool insertando = Table1->Active() && Table1->State() == dsInsert;
        EditClave->SetReadOnly(!insertando);
        QPalette paleta = EditClave->palette();
        paleta.setColor(QPalette::Base, insertando ? palette().color(QPalette::Base)
                                                   : palette().color(QPalette::Button));
        EditClave->setPalette(paleta);
    }
    // A new grid row starts at column 0, however the insert was begun.
    if (m_variante == TVariante::Rejilla && Table1->Active() && Table1->State() == dsInsert && DBGrid1) {
        DBGrid1->SetSelectedIndex(0);
        DBGrid1->setFocus();
    }
}

// ---------------------------------------------------------------- navigation

void TfMantenimientoEstandar::pbPrimeroClick(TComponent*)
{
    if (Table1->Active())
        Table1->First();
}

void TfMantenimientoEstandar::pbUltimoClick(TComponent*)
{
    if (Table1->Active())
        Table1->Last();
}

void TfMantenimientoEstandar::pbAnteriorClick(TComponent*)
{
    // Moving has no Editando test, unlike adding or deleting, so it can be asked for while a row
    // is being edited.
    if (!Table1->Active())
        return;
    Table1->Prior();
    if (Table1->Bof())
        MensajeInformacion(QStringLiteral("Está Vd. en el primer registro"));
}

void TfMantenimientoEstandar::pbSiguienteClick(TComponent*)
{
    if (!Table1->Active())
        return;
    Table1->Next();
    if (Table1->Eof())
        MensajeInformacion(QStringLiteral("Está Vd. en el último registro"));
}

// ---------------------------------------------------------------- records

void TfMantenimientoEstandar::Eliminar1Click(TComponent*)
{
    // The menu and button are disabled during an edit, but this test also covers calls that do not
    // come through them.
    if (!Table1->Active() || Editando() || TModuloDatos::EsTablaVacia(Table1))
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de querer eliminar el registro ?"), QStringLiteral("NO"),
                        respuesta);
    // "NO" is passed as the default answer, and anything other than an exact "SI" keeps the
    // record.
    if (respuesta != QLatin1String("SI"))
        return;
    try {
        Table1->Delete();
        // Reached only when Delete did not throw, so a refused deletion does not count as a
        // change.
        HayModificaciones = true;
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("¡ Este registro no puede eliminarse !"));
    }
}

// Deletion for Ctrl+Del in the grid. It follows the same rules as Eliminar1Click, with messages
// that speak of a line.
void TfMantenimientoEstandar::EliminarLineaRejilla()
{
    if (!Table1->Active() || Editando() || TModuloDatos::EsTablaVacia(Table1))
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de querer eliminar la linea ?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    try {
        Table1->Delete();
        HayModificaciones = true;
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("¡No ha sido posible eliminar la línea!"));
    }
}

void TfMantenimientoEstandar::AgregarClick(TComponent*)
{
    if (!Table1->Active() || Editando())
        return;
    if (m_variante == TVariante::Rejilla) {
        DBGrid1->setFocus();
        DBGrid1->SetSelectedIndex(0);
        Table1->Append();
    } else {
        // Append comes before the focus because the key edit is writable only in the insert state.
        Table1->Append();
        if (EditClave)
            EditClave->setFocus();
    }
}

void TfMantenimientoEstandar::SiguienteNuevo()
{
    // The next new row starts as "&Agregar" does.
    if (Table1->Active() && !Editando())
        AgregarClick(nullptr);
}

// Saves the current row and answers true only when it was posted. A refusal by ClaveEnRango or by
// ValidarRegistro leaves the row in edit with its values; any other failure cancels it. After a
// new row is saved, the next one is started.
bool TfMantenimientoEstandar::GrabarDatos()
{
    if (!Editando())
        return false;
    if (!ClaveEnRango())
        return false;
    // Read before Post, since the insert state is over once the row is saved.
    const bool insertando = Table1->State() == dsInsert;
    try {
        Table1->Post();
    } catch (const EAbort&) {
        return false; // the form's check has told why
    } catch (const std::exception&) {
        // The typed values are dropped here, before the message. This differs from the EAbort
        // case, where the user can go on correcting them.
        Table1->Cancel();
        if (insertando)
            MensajeAviso(QStringLiteral("¡ Este registro ya existe !"));
        else if (m_variante == TVariante::Rejilla)
            MensajeAviso(QStringLiteral("¡ No se puede grabar el registro porque está bloqueado por otro usuario o "
                                        "porque el dato introducido no es válido !"));
        else
            MensajeAviso(QStringLiteral("¡Imposible modificar el registro!. Es posible que esté siendo modificado "
                                        "por otro usuario."));
        return false;
    }
    if (insertando)
        SiguienteNuevo();
    return true;
}

void TfMantenimientoEstandar::pbConformeClick(TComponent*)
{
    if (!Editando())
        return;
    // A changed row takes the common path. A new one goes on below, because its key also has to be
    // checked for duplicates.
    if (Table1->State() == dsEdit) {
        GrabarDatos();
        return;
    }
    // Also moves the text of an open cell editor into its field, so that Post saves what is on the
    // screen.
    if (!ClaveEnRango())
        return;
    // Leaving the key edit for this button checks the key as leaving it otherwise does.
    if (EditClave && !SalirEditClave()) {
        // The pressed button has taken the focus, so it goes back to the key that must be
        // corrected.
        EditClave->setFocus();
        return;
    }
    try {
        Table1->Post();
    } catch (const EAbort&) {
        // ValidarRegistro refused the row, which stays in insert state for the user to complete.
        return;
    } catch (const std::exception&) {
        Table1->Cancel();
        MensajeAviso(QStringLiteral("¡ El registro no ha sido grabado !"));
        return;
    }
    SiguienteNuevo();
}

void TfMantenimientoEstandar::pbCancelarClick(TComponent*)
{
    // Closes the cell editor without writing its text to the field, and does so first, so that no
    // editor stays open over a cancelled row.
    CerrarEditorCelda();
    if (Editando())
        Table1->Cancel();
}

void TfMantenimientoEstandar::Salir1Click(TComponent*) { close(); }

void TfMantenimientoEstandar::Cerrar1Click(TComponent*) { close(); }

void TfMantenimientoEstandar::pbRefrescarClick(TComponent*)
{
    if (fGENEINIC)
        fGENEINIC->RefrescarTablasForm(this, QStringLiteral("Apertura/Cierre"));
}

void TfMantenimientoEstandar::IralPaneldeControl1Click(TComponent*)
{
    PanelControl->setFocus();
}

void TfMantenimientoEstandar::EliminacionMultiple1Click(TComponent*)
{
    if (ModuloDatos && Table1->Active())
        ModuloDatos->EliminacionMultipleRegistros(Table1);
}

void TfMantenimientoEstandar::Buscar1Click(TComponent*)
{
    if (!Table1->Active() || Editando())
        return;
    Variant valores;
    BuscarRegistroTabla(Table1, 0, QString(), valores);
}

// Takes the selected rows, or all of them, out of a list and returns their texts in the original
// order. With A, B, C and D and with B and D selected, it removes D and then B, returns B, D and
// leaves Primera at 1. Primera is not written when nothing is removed, so the caller must give it
// a starting value.
QStringList TfMantenimientoEstandar::QuitarLineas(TListBox* Origen, bool Todas, int& Primera)
{
    QStringList movidas;
    // Goes from the bottom up so that a removal does not shift the rows still to be looked at.
    for (int i = Origen->count() - 1; i >= 0; --i)
        if (Todas || Origen->item(i)->isSelected()) {
            movidas.prepend(Origen->item(i)->text());
            // takeItem hands the item over to the caller, which must delete it.
            delete Origen->takeItem(i);
            Primera = i;
        }
    return movidas;
}

// Follows QuitarLineas and uses its Primera. After B and D have left A, B, C, D, row 1 is C and
// becomes current, ready for the next move. When the removed rows were at the end, the index is
// cut back to the last remaining row.
void TfMantenimientoEstandar::SituarTrasMover(TListBox* Origen, TListBox* Destino, bool Todas, int Primera)
{
    Origen->clearSelection();
    if (Todas)
        Destino->setCurrentRow(0);
    else if (Origen->count() > 0)
        Origen->setCurrentRow(std::min(Primera, Origen->count() - 1));
}

// Lets the user choose a company and puts its abbreviation before the caption. Every false return
// leaves the caption as it was. A second successful call would add another prefix, so call it once
// per form.
bool TfMantenimientoEstandar::ElegirEmpresaEnTitulo()
{
    if (!fGENEINIC)
        return false;
    fGENEINIC->CambioEmpresa();
    if (CodigoEmpresaActual == 0)
        return false;
    const QString abreviatura = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT Codigo, Abreviatura FROM EMPRESA WHERE Codigo = ") + QString::number(CodigoEmpresaActual),
        QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
    const int barra = abreviatura.indexOf(u'|');
    // The expected answer is code, bar, abbreviation. Without a bar, or with nothing before it,
    // there is no company to show, and a failure arrives as text beginning with Error.
    if (barra <= 0 || abreviatura.startsWith(QLatin1String("Error")))
        return false;
    // With the answer "7|NORTE" followed by a line break and the caption "Clientes", the new
    // caption is "NORTE: Clientes".
    SetCaption(abreviatura.mid(barra + 1).section(QStringLiteral("\r\n"), 0, 0) + QStringLiteral(": ") + Caption());
    return true;
}

void TfMantenimientoEstandar::FiltrarRegistros1Click(TComponent*)
{
    if (!Table1->Active() || Editando())
        return;
    // Declared here so that a dialog handed over in it lives until the filter call has returned.
    std::unique_ptr<TfGENEFILT> propio;
    TfGENEFILT* filtro = DialogoFiltro(propio);
    filtro->FiltrarRegistros(Table1);
}

void TfMantenimientoEstandar::CopiarRegistrosaOtrasEmpresas1Click(TComponent*)
{
    // Hiding the menu item also switches the operation off, even for a direct call.
    if (!Table1->Active() || Editando() || !CopiarRegistrosaOtrasEmpresas1->Visible())
        return;
    std::unique_ptr<TfGENECOPI> propio;
    // An existing copy form is reused; otherwise a temporary one is made, which propio deletes on
    // return.
    TfGENECOPI* copia = fGENECOPI;
    if (!copia) {
        propio = std::make_unique<TfGENECOPI>(Application());
        copia = propio.get();
    }
    copia->CopiarRegistrosAOtrasEmpresas(Table1);
}

void TfMantenimientoEstandar::ListadoProgramable1Click(TComponent*)
{
    if (ListadoProgramable1->Enabled() && ModuloDatos)
        ModuloDatos->ListadoProgramableTabla(Table1);
}

void TfMantenimientoEstandar::DocumentacionElectronica1Click(TComponent*)
{
    if (!DocumentacionElectronica1->Enabled() || !Table1->Active() || TModuloDatos::EsTablaVacia(Table1))
        return;
    QStringList valores = TModuloDatos::PosicionActual(Table1).split(u';');
    // The position may end in a separator, which leaves one empty part. Dropping it turns "5;12;"
    // into "5|12" rather than "5|12|".
    if (!valores.isEmpty() && valores.last().isEmpty())
        valores.removeLast();
    TModuloDatos::DocumentacionElectronica(TModuloDatos::NombreTablaOriginal(Table1->TableName()),
                                           valores.join(u'|'));
}

void TfMantenimientoEstandar::BuscarDatosDBEdit(TComponent*) {}

// ---------------------------------------------------------------- table events

void TfMantenimientoEstandar::Table1BeforeInsert(TDataSet*)
{
    // Noted before the insert, while the source row is still the current one; in Table1NewRecord
    // the current row is already the blank one. An empty table gives an empty position, which
    // turns duplication off.
    PosicionRegistroDuplicacion = TModuloDatos::EsTablaVacia(Table1) ? QString() : TModuloDatos::PosicionActual(Table1);
}

void TfMantenimientoEstandar::Table1NewRecord(TDataSet*)
{
    // The menu item's caption is itself the switch for duplication, so this text must match the
    // one that is put there.
    if (Agregar->Caption() == QLatin1String("&Agregar con Duplicación") && !PosicionRegistroDuplicacion.isEmpty())
        TModuloDatos::AgregarConDuplicacion(Table1, PosicionRegistroDuplicacion);
    // Runs after the copy, so the form's defaults can replace duplicated values.
    ValoresDefecto();
}

void TfMantenimientoEstandar::Table1BeforePost(TDataSet*)
{
    // Kept because the state has changed by the time Table1AfterPost runs, when a form may need to
    // tell a new row from a changed one.
    EstadoAnterior = Table1->State();
    if (!ValidarRegistro())
        Abort();
}

// An override that does not call this must set HayModificaciones itself, or the notice on closing
// is lost.
void TfMantenimientoEstandar::Table1AfterPost(TDataSet*) { HayModificaciones = true; }

void TfMantenimientoEstandar::Table1AfterScroll(TDataSet*)
{
    if (m_variante == TVariante::Ficha && fGENEINIC)
        fGENEINIC->TablaAfterScroll(Table1);
}

// ---------------------------------------------------------------- key checks

bool TfMantenimientoEstandar::ValidarRangoClave(const TField* Campo)
{
    // A text key has no range.
    if (!Campo || (Campo->DataType() != ftSmallint && Campo->DataType() != ftInteger))
        return true;
    // A null key counts as 0 and so fails the lower limit, which makes an empty numeric key
    // invalid.
    const qint64 valor = Campo->IsNull() ? 0 : Campo->AsInteger();
    // The limit is four digits, not the range of the type: 10000 is refused although a smallint
    // could hold it.
    if (Campo->DataType() == ftSmallint && (valor < 1 || valor > 9999)) {
        MensajeAviso(QStringLiteral("¡ El valor debe estar entre 1 y 9999 !"));
        return false;
    }
    if (Campo->DataType() == ftInteger && (valor < 1 || valor > 999999999)) {
        MensajeAviso(QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !"));
        return false;
    }
    return true;
}

// Tells whether the key being typed is already in the table. A grid form joins its first two
// columns, such as "5;12", and so relies on the key being shown there; a grid of one column gives
// just "5". Other forms use the text of the key edit.
bool TfMantenimientoEstandar::ClaveNuevaExiste()
{
    QString posicion;
    if (m_variante == TVariante::Rejilla) {
        QStringList textos;
        for (int i = 0; i < std::min(2, DBGrid1->Columns()->Count()); ++i) {
            const TField* campo = DBGrid1->Columns()->Items(i)->Field();
            // A column without a field still adds an empty part, so the second value keeps its
            // place.
            textos << (campo ? campo->AsString() : QString());
        }
        posicion = textos.join(u';');
    } else if (EditClave) {
        posicion = EditClave->text();
    }
    return TModuloDatos::ExisteRegistro(Table1, posicion);
}

bool TfMantenimientoEstandar::ValidarColumna(int Columna)
{
    const TColumn* columna = DBGrid1->Columns()->Items(Columna);
    const TField* campo = columna ? columna->Field() : nullptr;
    // Only the column showing CampoClave is checked, whatever the case of its name. Other columns,
    // and forms that set no CampoClave, pass.
    if (!campo || CampoClave.isEmpty() || campo->FieldName().compare(CampoClave, Qt::CaseInsensitive) != 0)
        return true;
    if (!ValidarRangoClave(campo))
        return false;
    // Limited to new rows, since a saved row would find itself.
    if (Table1->State() == dsInsert && ClaveNuevaExiste()) {
        MensajeAviso(QStringLiteral("¡ Ya existe el registro !"));
        return false;
    }
    return true;
}

bool TfMantenimientoEstandar::ClaveEnRango()
{
    // What was typed counts; a grid's key may have been typed without leaving its column.
    if (m_editor && !AceptarEditorCelda())
        return false;
    // Forms without a grid pass here; their key is checked in SalirEditClave. An unknown field
    // name also passes, because ValidarRangoClave accepts null.
    return !DBGrid1 || CampoClave.isEmpty() || ValidarRangoClave(Table1->FindField(CampoClave));
}

// Answers whether the current grid column may be left. Outside an edit there is nothing to check.
bool TfMantenimientoEstandar::SalirColumna()
{
    if (!DBGrid1 || !Editando())
        return true;
    // The typed text must reach the field first, because ValidarColumna reads the field and not
    // the editor.
    if (m_editor && !AceptarEditorCelda())
        return false;
    // On the way to Cancelar the row is about to be dropped, so a wrong key must not hold the user
    // back.
    if (focusWidget() == pbCancelar)
        return true;
    return ValidarColumna(DBGrid1->SelectedIndex());
}

// The key edit's counterpart of SalirColumna. It checks new rows only, as the edit is read-only in
// other states.
bool TfMantenimientoEstandar::SalirEditClave()
{
    if (!EditClave || !Table1->Active() || Table1->State() != dsInsert)
        return true;
    // Writes the typed text to the field now; the range check below would otherwise see the old
    // value.
    EditClave->UpdateRecord();
    if (!ValidarRangoClave(EditClave->Field()))
        return false;
    if (ClaveNuevaExiste()) {
        MensajeAviso(QStringLiteral("¡ Ya existe el registro !"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- cell editing

bool TfMantenimientoEstandar::EditarCelda(const QString& Texto)
{
    if (!DBGrid1 || !Table1->Active() || DBGrid1->ReadOnly())
        return false;
    const int columna = DBGrid1->SelectedIndex();
    const TColumn* col = DBGrid1->Columns()->Items(columna);
    TField* campo = col ? col->Field() : nullptr;
    if (!campo || col->ReadOnly() || campo->ReadOnly())
        return false;
    // A saved row keeps its key.
    const bool insertando = Table1->State() == dsInsert || TModuloDatos::EsTablaVacia(Table1);
    // With two index fields, columns 0 and 1 of a saved row are refused with a message and column
    // 2 can be edited. An empty table counts as inserting, so its first row can receive a key.
    if (columna < ColumnasClave() && !insertando) {
        MensajeAviso(ClaveNoModificable);
        return false;
    }
    if (!Editando()) {
        // With automatic editing off, typing does not start a change.
        if (!DataSource1->AutoEdit())
            return false;
        Table1->Edit();
    }
    if (!m_editor) {
        // A child of the viewport, so RectanguloCeldaActual must answer in the viewport's
        // coordinates.
        m_editor = new QLineEdit(DBGrid1->viewport());
        m_editor->setObjectName(QStringLiteral("EditorCelda"));
        m_editor->installEventFilter(this);
        m_editor->setGeometry(RectanguloCeldaActual());
        // Starts with the typed text and not with the field's value, so the first key replaces the
        // content of the cell. Further text goes in at the cursor through the other branch.
        m_editor->setText(Texto);
        m_editor->show();
        m_editor->setFocus();
    } else {
        m_editor->insert(Texto);
    }
    return true;
}

// The grid's current cell, titles in row 0: where a cell editor goes.
QRect TfMantenimientoEstandar::RectanguloCeldaActual() const
{
    const int columna = DBGrid1->SelectedIndex();
    // Counts the title row: record 2 under a title is row 3, so y adds the heights of rows 0 to 2,
    // which is 60 with rows of 20.
    const int fila = DBGrid1->DataLink().ActiveRecord() + DBGrid1->TitleOffset();
    int y = 0;
    for (int r = 0; r < fila; ++r)
        y += DBGrid1->RowHeights(r);
    int x = DBGrid1->IndicatorOffset() ? TDBGrid::IndicatorWidth : 0;
    // Hidden columns take no room and must not move the editor to the right.
    for (int c = 0; c < columna; ++c)
        if (DBGrid1->Columns()->Items(c)->Visible())
            x += DBGrid1->Columns()->Items(c)->Width();
    const TColumn* col = DBGrid1->Columns()->Items(columna);
    // At least 40 pixels wide, so that a narrow column can still be typed in.
    return QRect(x, y, std::max(40, col ? col->Width() : 0), DBGrid1->RowHeights(fila));
}

// Writes the editor's text to the selected field and closes the editor; without an editor there is
// nothing to do and the answer is true. On false the editor stays open with the focus, and the
// caller must not move on.
bool TfMantenimientoEstandar::AceptarEditorCelda()
{
    if (!m_editor)
        return true;
    TField* campo = DBGrid1->SelectedField();
    const QString texto = m_editor->text();
    try {
        // When the row is no longer being edited, the text is discarded and the editor just
        // closes.
        if (campo && Editando()) {
            // An empty text means null for numbers, dates and the like, but an empty string for a
            // text field.
            if (texto.isEmpty() && campo->DataType() != ftString)
                campo->Clear();
            else
                campo->SetAsString(texto);
        }
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("¡ El valor \"") + texto + QStringLiteral("\" no es válido !"));
        m_editor->setFocus();
        return false;
    }
    CerrarEditorCelda();
    return true;
}

// Removes the editor without saving its text; AceptarEditorCelda must have run before if the text
// matters.
void TfMantenimientoEstandar::CerrarEditorCelda()
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    // Cleared before hiding, because hiding moves the focus and any handler run by that must
    // already find no editor.
    m_editor = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    // Deletion is deferred because this can run from inside the editor's own key event.
    editor->deleteLater();
    if (DBGrid1 && isVisible())
        DBGrid1->setFocus();
    if (DBGrid1)
        DBGrid1->viewport()->update();
}

// Handles keys for the cell editor, the grid and the key edit before those controls see them.
// Returning true consumes the key; whatever is not handled goes on to TForm.
bool TfMantenimientoEstandar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        const int k = tecla->key();
        // Drops the keypad flag and other modifiers, so that the comparison with Ctrl alone holds
        // for the numeric pad too.
        const Qt::KeyboardModifiers mods =
            tecla->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Left and Right change column on the grid only; in an editor they must keep moving the
        // cursor through the text.
        const bool moverColumna = k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return ||
            k == Qt::Key_Enter || ((k == Qt::Key_Left || k == Qt::Key_Right) && watched == DBGrid1);
        const bool moverFila = k == Qt::Key_Up || k == Qt::Key_Down;

        if (m_editor && watched == m_editor) {
            if (k == Qt::Key_Escape) {
                // Escape discards the cell's text but leaves the row in edit; cancelling the row
                // is a separate step.
                CerrarEditorCelda();
                return true;
            }
            if ((moverColumna || moverFila) && SalirColumna())
                MoverEnRejilla(k, mods);
            // The key is consumed even when SalirColumna refused, so a wrong value keeps the user
            // in the cell.
            return moverColumna || moverFila;
        }
        if (watched == DBGrid1) {
            if (k == Qt::Key_Delete && mods == Qt::ControlModifier) {
                // Consumed in every case; while editing nothing happens.
                if (!Editando())
                    EliminarLineaRejilla();
                return true;
            }
            if (moverColumna || moverFila) {
                // Up and Down skip the column check here, because they leave the whole row and
                // posting it runs ValidarRegistro.
                if (!Editando() || moverFila || SalirColumna())
                    MoverEnRejilla(k, mods);
                return true;
            }
            const QString texto = tecla->text();
            // Any printable character without Ctrl or Alt opens the cell editor. It is consumed
            // even when EditarCelda refuses, as on a read-only column.
            if (!texto.isEmpty() && texto.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
                EditarCelda(texto);
                return true;
            }
        }
        // The key is stopped only when the check fails; otherwise it goes on and moves the focus
        // as usual.
        if (watched == EditClave && (moverColumna || moverFila) && !SalirEditClave()) {
            EditClave->setFocus();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TfMantenimientoEstandar::MoverEnRejilla(int Key, Qt::KeyboardModifiers Shift)
{
    // Enter moves on as Tab does. A row left while editing is posted: a
    // refused post has told why and keeps the row.
    int tecla = (Key == Qt::Key_Return || Key == Qt::Key_Enter) ? int(Qt::Key_Tab) : Key;
    try {
        DBGrid1->WMKeyDown(tecla, Shift);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // Failures are shown here because an exception must not leave a Qt event handler.
        MensajeAviso(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- keys and closing

bool TfMantenimientoEstandar::TeclaPropia(int& Key, TShiftState Shift)
{
    const TShiftState mods = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Setting Key to 0 marks it as handled, which FormKeyDown and keyPressEvent rely on. With
    // Shift, Ctrl or Alt held, F1 and F3 are not taken here.
    if (Key == Qt::Key_F1 && mods == Qt::NoModifier) {
        AbrirAyudaAplicacion(Caption());
        Key = 0;
    } else if (Key == Qt::Key_F3 && mods == Qt::NoModifier) {
        // The record menu's own key: the frame's F3 looks for a button these forms lack.
        IralPaneldeControl1Click(IralPaneldeControl1);
        Key = 0;
    }
    return Key == 0;
}

void TfMantenimientoEstandar::FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift)
{
    if (TeclaPropia(Key, Shift))
        return;
    if (fGENEINIC)
        fGENEINIC->FormKeyDownStandard(Sender, Key, Shift);
}

void TfMantenimientoEstandar::FormKeyPress(TComponent* Sender, QChar& Key)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyPressStandard(Sender, Key);
}

// Takes one of two routes, so that the standard keys are not run twice. When the keyboard filter
// is a direct child of the form, only the form's own F1 and F3 remain to be handled; without it,
// FormKeyDown and FormKeyPress do the whole job.
void TfMantenimientoEstandar::keyPressEvent(QKeyEvent* event)
{
    int tecla = event->key();
    if (findChild<QObject*>(QStringLiteral("FiltroTecladoEstandar"), Qt::FindDirectChildrenOnly)) {
        // The frame's filter has run the standard keys before any control.
        if (TeclaPropia(tecla, ShiftStateOf(event))) {
            event->accept();
            return;
        }
    } else {
        FormKeyDown(this, tecla, ShiftStateOf(event));
        // A handler can zero the key or replace it with another; either way the original must go
        // no further.
        if (tecla == 0 || tecla != event->key()) {
            event->accept();
            return;
        }
        QChar caracter = event->text().isEmpty() ? QChar() : event->text().at(0);
        if (!caracter.isNull()) {
            FormKeyPress(this, caracter);
            // FormKeyPress marks a character as handled by making it null.
            if (caracter.isNull()) {
                event->accept();
                return;
            }
        }
    }
    // The frame has taken the standard keys; Escape is not the form's cancel button here.
    if (event->key() == Qt::Key_Escape || (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12)) {
        event->accept();
        return;
    }
    TForm::keyPressEvent(event);
}

// The base class decides first, so a refused close leaves the edit untouched. After an accepted
// one, an unsaved row is cancelled, not posted.
void TfMantenimientoEstandar::closeEvent(QCloseEvent* event)
{
    TForm::closeEvent(event);
    if (!event->isAccepted() || m_cerrando)
        return;
    // Guards against a second close arriving while the cancel or the notice below is still
    // running.
    m_cerrando = true;
    CerrarEditorCelda();
    if (Editando())
        Table1->Cancel();
    const QString aviso = AvisoCierre();
    // The notice appears only if something was posted or deleted and the form supplies a text for
    // it.
    if (HayModificaciones && !aviso.isEmpty())
        MensajeAviso(aviso);
    m_cerrando = false;
}
