/*
 * Keeps a language record and, below it, a grid of that language's texts, with both tables edited
 * through one set of buttons. Table2 hangs from Table1 by Idioma, so moving or renaming the
 * language resets which lines the grid holds. Typing in the grid opens a small editor over the
 * cell; its text goes to the field first and the row is posted afterwards. A pending language has
 * to be saved before its lines are edited, and a pending line is dealt with before the language on
 * both accept and cancel. Saves and deletions made here also empty CacheTraducciones.
 */
#include "manager/GENEIDMA.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENECOPI.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TField.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TPanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <memory>

namespace {

// Inserting counts as editing: both states hold values that are not yet posted.
bool EsEdicion(TDataSetState Estado) { return Estado == dsEdit || Estado == dsInsert; }

// What the running program shows comes from the cache; a changed text must be read again.
void VaciarCacheTraducciones() { CacheTraducciones.Clear(); }

} // namespace

TfGENEIDMA::TfGENEIDMA(TComponent* owner) : TfMantenimientoEstandar(owner, TVariante::Ficha)
{
    fGENEIDMA = this;
    SetName(QStringLiteral("fGENEIDMA"));
    SetCaption(QStringLiteral("Configuración de Internacionalización"));
    Table1->SetTableName(QStringLiteral("IDIOMA"));

    P1 = new TPanel(this, this);
    P1->SetName(QStringLiteral("P1"));
    auto* filaIdioma = new QHBoxLayout(P1);
    filaIdioma->addWidget(new QLabel(QStringLiteral("Idioma"), P1));
    EditIdioma = new TDBEdit(this, P1);
    EditIdioma->SetName(QStringLiteral("EditIdioma"));
    EditIdioma->SetDataSource(DataSource1);
    EditIdioma->SetDataField(QStringLiteral("Idioma"));
    filaIdioma->addWidget(EditIdioma, 1);

    Table2 = new TKVOTable(this);
    Table2->SetName(QStringLiteral("Table2"));
    Table2->SetTableName(QStringLiteral("TXIDIOMA"));
    DataSource2 = new TKVODataSource(this);
    DataSource2->SetName(QStringLiteral("DataSource2"));
    DataSource2->SetDataSet(Table2);
    // The grid shows the lines of the current language only.
    Table2->SetMasterSource(DataSource1);
    // The link works by pairing the two lists: Idioma of the current Table1 row is matched against
    // the first index field of Table2. Changing one of these names means changing the other.
    Table2->SetMasterFields(QStringLiteral("Idioma"));
    Table2->SetIndexFieldNames(QStringLiteral("Idioma"));

    P2 = new TPanel(this, this);
    P2->SetName(QStringLiteral("P2"));
    auto* capaRejilla = new QVBoxLayout(P2);
    capaRejilla->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new TKVODBGrid(this, P2);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DataSource2);
    // The order of the columns matters. Column 0 is treated as the key by EditarLinea, which
    // refuses to change it on a saved line, and leaving the last column is what saves the line in
    // eventFilter.
    const std::pair<const char*, const char*> columnas[] = {{"ClaveTexto", "Texto Original"},
                                                            {"Texto", "Texto Traducido"}};
    for (const auto& [campo, titulo] : columnas) {
        TColumn* c = DBGrid1->Columns()->Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
    capaRejilla->addWidget(DBGrid1);
    layout()->addWidget(P1);
    layout()->addWidget(P2);
    static_cast<QBoxLayout*>(layout())->setStretchFactor(P2, 1);
    DBGrid1->installEventFilter(this);
    SetEditClave(EditIdioma);

    // The buttons and items that act on both tables.
    const auto recablear = [this](TButton* Boton, void (TfGENEIDMA::*Metodo)(TComponent*)) {
        // Qt connections add up, so a handler already connected to this form would still run
        // beside the new one. With the old one left in place, a single click on delete would be
        // handled twice.
        disconnect(Boton, &QPushButton::clicked, this, nullptr);
        connect(Boton, &QPushButton::clicked, this, [this, Boton, Metodo] { (this->*Metodo)(Boton); });
    };
    recablear(pbEliminar, &TfGENEIDMA::Eliminar1Click);
    recablear(pbConforme, &TfGENEIDMA::pbConformeClick);
    recablear(pbCancelar, &TfGENEIDMA::pbCancelarClick);
    Eliminar1->OnClick = [this](TComponent* s) { Eliminar1Click(s); };
    CancelarEdicion1->OnClick = [this](TComponent* s) { pbCancelarClick(s); };
    Buscar->OnClick = [this](TComponent* s) { Buscar1Click(s); };
    CopiarRegistrosaOtrasEmpresas1->OnClick = [this](TComponent* s) { CopiarRegistrosaOtrasEmpresas1Click(s); };

    // EstadoBotonesLineas comes second so that a line being edited has the last word over the
    // button states set by DataSource1StateChange.
    DataSource1->OnStateChange = [this](TComponent* s) {
        DataSource1StateChange(s);
        EstadoBotonesLineas();
    };
    DataSource2->OnStateChange = [this](TComponent* s) { DataSource2StateChange(s); };
    // The lines follow the language: a new or moved language sets the range of Table2.
    DataSource1->OnDataChange = [this](TComponent*, TField* Campo) {
        // A null Campo stands for a change of the whole record, such as a move to another row.
        // Changes to fields other than Idioma leave the range of lines alone.
        if (!Campo || Campo->FieldName().compare(QLatin1String("Idioma"), Qt::CaseInsensitive) == 0)
            DataSource1->actualizarTableDetail(Table2);
    };
    // These four run in this order for a new line and pass data along: BeforeInsert stores the row
    // to duplicate for OnNewRecord, and BeforePost stores in m_lineaNueva whether AfterPost should
    // open another line.
    Table2->BeforeInsert = [this](TDataSet* d) { Table2BeforeInsert(d); };
    Table2->OnNewRecord = [this](TDataSet* d) { Table2NewRecord(d); };
    Table2->BeforePost = [this](TDataSet* d) { Table2BeforePost(d); };
    Table2->AfterPost = [this](TDataSet* d) { Table2AfterPost(d); };
    resize(640, 480);

    CrearFormulario();
}

TfGENEIDMA::~TfGENEIDMA()
{
    // These handlers call methods of this form through the captured pointer, so they are detached
    // before the form's own part is gone.
    DataSource1->OnDataChange = nullptr;
    DataSource2->OnStateChange = nullptr;
    Table2->BeforeInsert = nullptr;
    Table2->OnNewRecord = nullptr;
    Table2->BeforePost = nullptr;
    Table2->AfterPost = nullptr;
    DBGrid1->removeEventFilter(this);
    if (m_editorLinea)
        m_editorLinea->removeEventFilter(this);
    // The global is cleared only if it still points here; a form created later has already
    // replaced it with itself.
    if (fGENEIDMA == this)
        fGENEIDMA = nullptr;
}

void TfGENEIDMA::FormCreatePropio()
{
    CampoClave = QStringLiteral("Idioma");
    ListadoProgramable1->SetEnabled(false);
    DocumentacionElectronica1->SetEnabled(false);
    DataSource2->SetAutoEdit(true);
    if (Table2->Active())
        Table2->Refresh();
    AnchoColumnas();
    EstadoBotonesLineas();
}

void TfGENEIDMA::AnchoColumnas()
{
    // Each of the two columns gets half the grid less 34 pixels, and at least 40. A grid 640 wide
    // gives 320 - 34 = 286 per column; at 148 or less the result stays at 40.
    const int ancho = std::max(40, DBGrid1->width() / 2 - 34);
    for (int i = 0; i < DBGrid1->Columns()->Count(); ++i)
        DBGrid1->Columns()->Items(i)->SetWidth(ancho);
}

void TfGENEIDMA::resizeEvent(QResizeEvent* event)
{
    TfMantenimientoEstandar::resizeEvent(event);
    AnchoColumnas();
}

// The Active test comes first, so a closed table counts as having nothing pending.
bool TfGENEIDMA::Editando(const TKVOTable* Tabla) const { return Tabla->Active() && EsEdicion(Tabla->State()); }

void TfGENEIDMA::DataSource2StateChange(TComponent*)
{
    EstadoBotonesLineas();
}

// Works in one direction: it applies the locked state while Table2 has a pending line and
// otherwise leaves the buttons and menu items as they are.
void TfGENEIDMA::EstadoBotonesLineas()
{
    // A line being edited holds the form as a language being edited does.
    if (!Editando(Table2))
        return;
    for (QWidget* b : {static_cast<QWidget*>(pbRefrescar), static_cast<QWidget*>(pbEliminar),
                       static_cast<QWidget*>(pbAgregar)})
        b->setEnabled(false);
    pbConforme->setEnabled(true);
    pbCancelar->setEnabled(true);
    Eliminar1->SetEnabled(false);
    CancelarEdicion1->SetEnabled(true);
    for (TMenuItem* i : {Agregar, EliminacionMultiple1, Buscar, Cerrar1, FiltrarRegistros1,
                         CopiarRegistrosaOtrasEmpresas1})
        i->SetEnabled(false);
}

// ---------------------------------------------------------------- new rows

void TfGENEIDMA::ValoresDefecto()
{
    // A number to type the name over.
    Table1->FieldByName(QStringLiteral("Idioma"))
        ->SetAsString(QString::number(TModuloDatos::ContadorLinea(Table1, 1, -1, -1)));
}

void TfGENEIDMA::Table2BeforeInsert(TDataSet*)
{
    // The position has to be taken here, while the current row is still the one to copy; once the
    // insert starts, the current row is the new one. An empty table leaves an empty string, which
    // Table2NewRecord takes as nothing to duplicate.
    PosicionRegistroDuplicacion = TModuloDatos::EsTablaVacia(Table2) ? QString() : TModuloDatos::PosicionActual(Table2);
    DBGrid1->SetSelectedIndex(0);
}

void TfGENEIDMA::Table2NewRecord(TDataSet*)
{
    // The caption of the menu item serves as the mode switch, so the comparison depends on its
    // exact text, ampersand and accents included. Duplication goes first because the two
    // assignments after it must replace the copied language and key with those of the new line.
    if (Agregar->Caption() == QLatin1String("&Agregar con Duplicación") && !PosicionRegistroDuplicacion.isEmpty())
        TModuloDatos::AgregarConDuplicacion(Table2, PosicionRegistroDuplicacion);
    Table2->FieldByName(QStringLiteral("Idioma"))->SetAsString(Table1->FieldByName(QStringLiteral("Idioma"))->AsString());
    Table2->FieldByName(QStringLiteral("ClaveTexto"))
        ->SetAsString(QString::number(TModuloDatos::ContadorLinea(Table2, 1, -1, -1)));
}

void TfGENEIDMA::Table2BeforePost(TDataSet*)
{
    // After the post the table has left dsInsert, so Table2AfterPost could no longer tell a new
    // line from a changed one.
    m_lineaNueva = Table2->State() == dsInsert;
}

void TfGENEIDMA::Table1AfterPost(TDataSet* DataSet)
{
    TfMantenimientoEstandar::Table1AfterPost(DataSet);
    VaciarCacheTraducciones();
}

void TfGENEIDMA::Table2AfterPost(TDataSet*)
{
    HayModificaciones = true;
    VaciarCacheTraducciones();
    if (!m_lineaNueva)
        return;
    // The next line is ready to be typed.
    m_lineaNueva = false;
    // Append fires Table2BeforeInsert and Table2NewRecord again, so entry goes on line after line
    // until the pending one is cancelled. A changed line never gets here, since m_lineaNueva was
    // false at its post.
    Table2->Append();
    if (isVisible())
        DBGrid1->setFocus();
}

// ---------------------------------------------------------------- saving

bool TfGENEIDMA::GrabarDatos(TKVOTable* Tabla)
{
    // Nothing pending counts as success, so a false result means that a save was tried and did not
    // go through.
    if (!Editando(Tabla))
        return true;
    // Read before posting, because Post and Cancel both change the state and the warning below
    // depends on it.
    const bool insertando = Tabla->State() == dsInsert;
    try {
        Tabla->Post();
        return true;
    } catch (const EAbort&) {
        // EAbort is the silent exception: no warning is shown here and the row is not cancelled,
        // so what was typed stays pending.
        return false;
    } catch (const std::exception&) {
        // The row returns to its stored values, or disappears if it was new, before the warning is
        // shown.
        Tabla->Cancel();
    }
    if (Tabla == Table1)
        MensajeAviso(insertando ? QStringLiteral("¡ El registro no ha sido grabado !")
                                : QStringLiteral("¡Imposible modificar el registro!. Es posible que esté siendo "
                                                 "modificado por otro usuario."));
    else
        MensajeAviso(insertando ? QStringLiteral("¡ La línea no ha sido grabada !")
                                : QStringLiteral("¡ No se puede grabar la línea porque está bloqueada por otro "
                                                 "usuario o porque el dato introducido no es válido !"));
    return false;
}

// Accepts one level per click. The open editor is written to its field first, and a refused value
// stops everything; then a pending line is posted and the method ends there. The language is saved
// only when no line is pending, and a new one must first pass the check of its key.
void TfGENEIDMA::pbConformeClick(TComponent*)
{
    if (m_editorLinea && !AceptarLinea())
        return;
    if (Editando(Table2)) {
        GrabarDatos(Table2);
        return;
    }
    if (!Editando(Table1))
        return;
    if (Table1->State() == dsInsert && !SalirEditClave()) {
        EditIdioma->setFocus();
        return;
    }
    GrabarDatos(Table1);
}

// Closes the editor without writing its text, then cancels the line before the language it belongs
// to.
void TfGENEIDMA::pbCancelarClick(TComponent*)
{
    CerrarLinea();
    if (Editando(Table2))
        Table2->Cancel();
    if (Editando(Table1))
        Table1->Cancel();
}

void TfGENEIDMA::DBGrid1Enter()
{
    // Lines belong to a saved language.
    if (!Editando(Table1))
        return;
    // The key is checked only for a new language. A refusal sends the focus back to EditIdioma
    // with the language still pending, so no line can be typed under it.
    if (Table1->State() == dsInsert && !SalirEditClave()) {
        EditIdioma->setFocus();
        return;
    }
    if (!GrabarDatos(Table1) && isVisible())
        EditIdioma->setFocus();
}

// ---------------------------------------------------------------- deleting

void TfGENEIDMA::DBGrid1KeyDown(int& Key, TShiftState Shift)
{
    // Only Control may be held: Delete alone and Ctrl+Shift+Delete both fall through to normal
    // handling.
    if (Key != Qt::Key_Delete || (Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) !=
                                     Qt::ControlModifier)
        return;
    // Zero tells eventFilter that the key is used up, even when the deletion is then refused or
    // declined.
    Key = 0;
    if (!Table2->Active() || Editando(Table1) || Editando(Table2) || TModuloDatos::EsTablaVacia(Table2))
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Está seguro de querer eliminar la linea ?"), QStringLiteral("NO"),
                        respuesta);
    // The answer must be exactly SI; an empty or different one leaves the line alone.
    if (respuesta != QLatin1String("SI"))
        return;
    try {
        Table2->Delete();
        HayModificaciones = true;
        VaciarCacheTraducciones();
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("¡No ha sido posible eliminar la línea!"));
    }
}

void TfGENEIDMA::Eliminar1Click(TComponent*)
{
    if (!Table1->Active() || Editando(Table1) || Editando(Table2) || TModuloDatos::EsTablaVacia(Table1))
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    if (EliminarIdiomaConLineas()) {
        HayModificaciones = true;
        VaciarCacheTraducciones();
    } else {
        MensajeAviso(QStringLiteral("¡ Se ha producido un error eliminando el registro !"));
    }
}

bool TfGENEIDMA::EliminarIdiomaConLineas()
{
    // The connection both tables work on.
    TADOConnection* db = Table1->Connection();
    // Taken before anything is deleted, so that the language can be found again if the operation
    // fails.
    const QString posicion = TModuloDatos::PosicionActual(Table1);
    bool transaccion = false;
    try {
        // With a transaction already open on the connection, this method joins it and leaves the
        // commit or rollback to whoever began it.
        if (db && !db->InTransaction()) {
            db->BeginTrans();
            transaccion = true;
        }
        Table2->DisableControls();
        try {
            // Deletes the first row until the range is empty: three lines take three passes. It
            // relies on Table2 being limited to the current language. The lines go before their
            // language, while the master row that defines the range still exists.
            while (!TModuloDatos::EsTablaVacia(Table2)) {
                Table2->First();
                Table2->Delete();
            }
        } catch (...) {
            // Each DisableControls needs its own EnableControls, so the failing path restores the
            // grid too before the outer handler rolls back.
            Table2->EnableControls();
            throw;
        }
        Table2->EnableControls();
        // The frame's own before-delete check runs on this delete.
        Table1->Delete();
        if (transaccion)
            db->CommitTrans();
        return true;
    } catch (const std::exception&) {
        if (transaccion) {
            try {
                db->RollbackTrans();
            } catch (const std::exception&) {
            }
        }
    }
    // What the tables hold is read again: every row is back.
    try {
        Table1->Refresh();
        // The language is located before the lines are read again, because the range of Table2
        // depends on the current row of Table1. A failure here is swallowed and the method still
        // returns false.
        TModuloDatos::LocalizarRegistro(Table1, posicion, QStringLiteral("Idioma"));
        Table2->Refresh();
    } catch (const std::exception&) {
    }
    return false;
}

// ---------------------------------------------------------------- search and copy

void TfGENEIDMA::Buscar1Click(TComponent*)
{
    if (!Table1->Active() || Editando(Table1) || Editando(Table2))
        return;
    const QString resultado = TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT Idioma FROM IDIOMA"),
                                                                 QStringLiteral("DatabaseGeneral"),
                                                                 QStringLiteral("Silenciosa"));
    // Failure comes back as text beginning with Error, in the same string that otherwise holds one
    // language per line.
    if (resultado.startsWith(QLatin1String("Error")))
        return;
    QStringList idiomas;
    for (const QString& linea : TStringList::TextLines(resultado))
        if (!linea.trimmed().isEmpty())
            idiomas << linea.trimmed();
    if (idiomas.isEmpty())
        return;
    QString idioma = idiomas.first();
    // With a single language there is nothing to choose, so the list is shown only from two
    // upwards.
    if (idiomas.size() > 1) {
        if (!fGENEINIC)
            return;
        QStringList datos;
        for (const QString& i : idiomas)
            datos << (i == IdiomaAplicacion ? QStringLiteral("*") + i : i);
        idioma = fGENEINIC
                     ->SeleccionOpciones(QStringLiteral("Titulo=Selección de Idioma\r\nFormato=0,0,300,0\r\n"
                                                        "Opciones=Ordenada"),
                                         datos.join(QStringLiteral("\r\n")))
                     .trimmed();
        if (idioma.isEmpty())
            return;
    }
    Variant valores;
    // The language is a value of the filter, never part of its text.
    if (!BuscarDatosFiltrados(QStringLiteral("TXIDIOMA"), 1,
                              QStringLiteral("Idioma=") + EntrecomillarSQL(idioma), QString(), valores) ||
        !valores.IsArray() || valores.ArrayCount() < 2)
        return;
    // The first value is the language and the second the original text, which is why fewer than
    // two values were rejected above.
    const QString elegido = valores[0].AsString();
    const QString clave = valores[1].AsString();
    // The language goes first, since moving Table1 changes the range in which Table2 is searched.
    // The line is then located by both key fields joined with a semicolon: language 1 and text 7
    // are sought as 1;7.
    if (TModuloDatos::LocalizarRegistro(Table1, elegido, QStringLiteral("Idioma")))
        TModuloDatos::LocalizarRegistro(Table2, elegido + QStringLiteral(";") + clave,
                                        QStringLiteral("Idioma;ClaveTexto"));
}

void TfGENEIDMA::CopiarRegistrosaOtrasEmpresas1Click(TComponent*)
{
    if (!Table1->Active() || Editando(Table1) || Editando(Table2) || !CopiarRegistrosaOtrasEmpresas1->Visible())
        return;
    // Declared outside the branch so that a form created here lives until the copy has finished.
    // An existing fGENECOPI is used as it is and not destroyed.
    std::unique_ptr<TfGENECOPI> propio;
    TfGENECOPI* copia = fGENECOPI;
    if (!copia) {
        propio = std::make_unique<TfGENECOPI>(Application());
        copia = propio.get();
    }
    copia->CopiarRegistrosAOtrasEmpresasCabLin(Table1, Table2);
}

// ---------------------------------------------------------------- typing the lines

bool TfGENEIDMA::EditarLinea(const QString& Texto)
{
    if (!Table2->Active() || DBGrid1->ReadOnly() || Editando(Table1) || TModuloDatos::EsTablaVacia(Table1))
        return false;
    const int columna = DBGrid1->SelectedIndex();
    const TColumn* col = DBGrid1->Columns()->Items(columna);
    if (!col || !col->Field())
        return false;
    // A line that is not yet in edit is put there first. An empty grid gets a new line, and its
    // Append runs Table2BeforeInsert, which selects column 0, so typing starts at the key even if
    // the translation was selected.
    if (!Editando(Table2)) {
        if (TModuloDatos::EsTablaVacia(Table2))
            Table2->Append();
        else if (columna == 0) {
            // A saved line keeps its original text: it is the key.
            MensajeAviso(QStringLiteral("¡ No se puede modificar la clave del registro !"));
            return false;
        } else
            Table2->Edit();
    } else if (columna == 0 && Table2->State() == dsEdit) {
        // The refusal is limited to dsEdit: in a line still being inserted the key can be typed
        // and corrected.
        MensajeAviso(QStringLiteral("¡ No se puede modificar la clave del registro !"));
        return false;
    }
    if (m_editorLinea) {
        m_editorLinea->insert(Texto);
        return true;
    }
    m_editorLinea = new QLineEdit(DBGrid1->viewport());
    m_editorLinea->setObjectName(QStringLiteral("EditorLinea"));
    m_editorLinea->installEventFilter(this);
    m_editorLinea->setGeometry(RectanguloCeldaActual());
    // The editor starts with the typed character, not with the stored value: pressing H over a
    // cell replaces its whole content once accepted.
    m_editorLinea->setText(Texto);
    m_editorLinea->show();
    m_editorLinea->setFocus();
    return true;
}

bool TfGENEIDMA::AceptarLinea()
{
    if (!m_editorLinea)
        return true;
    TField* campo = DBGrid1->SelectedField();
    const QString texto = m_editorLinea->text();
    try {
        // If the line is no longer in edit, the text is dropped and the editor simply closes. A
        // field that rejects the value throws, and the editor then stays open with the text in it.
        if (campo && Editando(Table2))
            campo->SetAsString(texto);
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("¡ El valor \"") + texto + QStringLiteral("\" no es válido !"));
        m_editorLinea->setFocus();
        return false;
    }
    CerrarLinea();
    return true;
}

void TfGENEIDMA::CerrarLinea()
{
    if (!m_editorLinea)
        return;
    QLineEdit* editor = m_editorLinea;
    // The member is cleared before hiding, because hiding and moving the focus can bring events
    // back into eventFilter, which must no longer find an editor. Deletion is deferred since this
    // may be running inside a key event of that same editor.
    m_editorLinea = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    if (isVisible())
        DBGrid1->setFocus();
    DBGrid1->viewport()->update();
}

bool TfGENEIDMA::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editorLinea && watched == m_editorLinea && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Escape) {
            // Escape discards the text of this cell only; the line itself stays pending.
            CerrarLinea();
            return true;
        }
        if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Tab)
            return false;
        // Enter and Tab move to the translation; leaving the last column saves the line.
        const int columna = DBGrid1->SelectedIndex();
        if (!AceptarLinea())
            return true;
        // With two columns, Enter on column 0 gives 1 < 2 and selects the translation; on column 1
        // it gives 2 < 2, which is false, and the line is posted. If that line was new,
        // Table2AfterPost opens the next.
        if (columna + 1 < DBGrid1->Columns()->Count())
            DBGrid1->SetSelectedIndex(columna + 1);
        else
            GrabarDatos(Table2);
        return true;
    }
    if (watched == DBGrid1) {
        if (event->type() == QEvent::FocusIn)
            DBGrid1Enter();
        else if (event->type() == QEvent::KeyPress) {
            auto* tecla = static_cast<QKeyEvent*>(event);
            int k = tecla->key();
            DBGrid1KeyDown(k, tecla->modifiers());
            if (k == 0)
                return true;
            const QString texto = tecla->text();
            // Shift is let through for capitals, while Ctrl and Alt combinations remain shortcuts.
            // Enter and Tab carry text that is not printable and so do not open the editor. A
            // printable key is consumed even when EditarLinea refuses it.
            if (!texto.isEmpty() && texto.at(0).isPrint() &&
                !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                EditarLinea(texto);
                return true;
            }
        }
        // The grid's lines are not the base form's rows.
        return TForm::eventFilter(watched, event);
    }
    return TfMantenimientoEstandar::eventFilter(watched, event);
}
