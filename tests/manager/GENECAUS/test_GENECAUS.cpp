// The standard maintenance form, on the user-defined fields grid and on a
// record-panel form of operators: button states, the standard keys, deletion,
// saving, the key's protection, range and uniqueness; then the rules of the
// user-defined fields and what the frame makes of a saved field.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "manager/GENECAUS.h"
#include "manager/MantenimientoEstandar.h"
#include "platform/db/TField.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TPanel.h"

#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>

namespace {

// The messages that reach the common routines, confirmations answered from a script.
struct Respuestas {
    // Each message is stored as type, colon, text, for example "A: ¡ Ya existe el registro !". The
    // cases compare the whole list, so an extra or repeated message fails them as surely as a lost
    // one.
    static inline QStringList textos;
    // Answers are used front first, one per question. A case that leaves this empty is testing
    // what happens with the question's default.
    static inline std::deque<QString> guion;
    // Static, because ServicioMensaje takes a plain function and there is no object to carry
    // state; that is why both lists are static too and have to be cleared between cases.
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            // With no script left, a "C" question gets its own default and a "P" question gets an
            // empty text. For other types Respuesta is left as the caller passed it.
            Respuesta = guion.empty() ? (Tipo == QLatin1String("C") ? ValorDefecto : QString()) : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

// Shared by the whole program run, so SetUp puts it back to 0 before each case.
int busquedas = 0;
// Stands in for the record search: it counts the call, reports nothing found and leaves the
// Variant untouched, so F11 can be tested without a search window.
bool BusquedaPrueba(TKVOTable*, int, const QString&, Variant&)
{
    ++busquedas;
    return false;
}

// The leading "A: " is the message type that Respuestas::Servicio puts in front, not part of the
// text the form sends.
const QString ClaveNoModificable = "A: ¡ No se puede modificar la clave del registro !";
const QString AvisoCierre =
    "A: ¡Atención!. Para hacer efectivos los cambios realizados debe actualizar la Base de Datos.";

// A record-panel maintenance form of operators: the code is the key edit.
class TfFichaOperarios : public TfMantenimientoEstandar {
public:
    TDBEdit* EditCodigo;
    TDBEdit* EditNombre;
    // Both edits are bound to DataSource1 and the key edit is named before CrearFormulario builds
    // the rest. No grid is involved: the case types straight into these edits.
    explicit TfFichaOperarios(TComponent* owner) : TfMantenimientoEstandar(owner, TVariante::Ficha)
    {
        SetName(QStringLiteral("fFichaOperarios"));
        SetCaption(QStringLiteral("Operarios"));
        Table1->SetTableName(QStringLiteral("OPERARIO"));
        EditCodigo = new TDBEdit(this, this);
        EditCodigo->SetName(QStringLiteral("EditCodigo"));
        EditCodigo->SetDataSource(DataSource1);
        EditCodigo->SetDataField(QStringLiteral("Codigo"));
        EditNombre = new TDBEdit(this, this);
        EditNombre->SetName(QStringLiteral("EditNombre"));
        EditNombre->SetDataSource(DataSource1);
        EditNombre->SetDataField(QStringLiteral("Nombre"));
        layout()->addWidget(EditCodigo);
        layout()->addWidget(EditNombre);
        // Makes this edit the guarded one: it is read-only except while inserting, and
        // SalirEditClave checks its range and uniqueness.
        SetEditClave(EditCodigo);
        CrearFormulario();
        CampoClave = QStringLiteral("Codigo");
    }
};

// Fixture with a general database holding CAMPOUSR and three known rows. It swaps the global
// message and search hooks for the recorders above and gives them back in TearDown. The form is
// not opened here; each case calls Abrir when its data is ready.
class Mantenimiento : public EntornoEstructura {
public: // the cases' actions use the helpers
    // Has to outlive the forms, so TearDown releases it only after them.
    std::unique_ptr<TModuloDatos> modulo;
    TServicioMensaje servicioAnterior = nullptr;
    TBuscarRegistroTablaProc busquedaAnterior = nullptr;
    QString nivelAnterior;
    // Null until Abrir runs. Rejilla, Valor, Escribir, Salir and NuevaFila all go through it, so
    // none of them may be used earlier.
    std::unique_ptr<TfGENECAUS> form;

    // The base SetUp comes first because the lines below use what it prepares, such as marco. The
    // old hooks are saved before they are replaced, so TearDown has the right values to restore.
    void SetUp() override
    {
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        modulo.reset(new TModuloDatos(Application()));
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Respuestas::Servicio;
        busquedaAnterior = OnBuscarRegistroTabla;
        OnBuscarRegistroTabla = &BusquedaPrueba;
        busquedas = 0;
        // A failed assertion here ends SetUp and skips the case's body, but TearDown still runs;
        // the hooks have been saved by this point, so restoring them works.
        ASSERT_TRUE(marco->CreacionTablaSQLOk("CAMPOUSR", "?GENERAL", ""));
        // Values follow the grid's column order: table, order, name, type, length, connected
        // table. The highest orders, 20 for CLIENTE and 10 for PAIS, are what later cases build on
        // when they expect 30 and 20 for a new row.
        Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 10, 'Zona', 'Alfanumerico', 5, '')");
        Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 20, 'Ruta', 'Entero', 0, '')");
        Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('PAIS', 10, 'Prefijo', 'Alfanumerico', 4, '')");
        // Drops whatever creating the table may have reported, and any answer left over from the
        // previous case.
        Respuestas::textos.clear();
        Respuestas::guion.clear();
    }
    // Releases in the reverse order of SetUp: the form, then the data module, then the hooks.
    // Anything the form says while being destroyed still goes to the recorder.
    void TearDown() override
    {
        form.reset();
        modulo.reset();
        OnBuscarRegistroTabla = busquedaAnterior;
        ServicioMensaje = servicioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        EntornoEstructura::TearDown();
    }

    // Can be called again within a case: the new form is built first and the previous one is
    // destroyed by the assignment. Messages from opening are dropped, so a case sees only what its
    // own actions cause.
    TfGENECAUS& Abrir()
    {
        form = std::make_unique<TfGENECAUS>(Application());
        form->show();
        Respuestas::textos.clear();
        return *form;
    }
    TKVODBGrid* Rejilla() const { return form->DBGrid1; }
    // Types into a column of the current row; the text replaces the cell.
    void Escribir(int columna, const QString& texto)
    {
        // The typed text stays in the cell until the column is left or the row is saved. Cases
        // that need the column's check call Salir afterwards; one skips it on purpose.
        Rejilla()->SetSelectedIndex(columna);
        QTest::keyClicks(Rejilla(), texto);
    }
    // Leaves the selected column with Tab.
    void Salir() { QTest::keyClick(Rejilla(), Qt::Key_Tab); }
    // Reads the form's current row, including values not yet saved, whereas Campos asks the
    // database.
    QString Valor(const char* campo) const { return form->Table1->FieldByName(campo)->AsString(); }
    // One text per saved row with its values joined by bars, such as
    // "CLIENTE|10|Zona|Alfanumerico|5". The connected table is left out.
    QStringList Campos() const
    {
        return Filas("GENERAL", "SELECT NombreTabla, OrdenCampo, NombreCampo, TipoCampo, LongitudCampo FROM CAMPOUSR "
                                "ORDER BY NombreTabla, OrdenCampo");
    }
    // A new row with its table chosen.
    void NuevaFila(const QString& tabla)
    {
        // Leaving the table column is what proposes the order: CLIENTE, whose highest is 20, gets
        // 30. Calling AgregarClick alone leaves the order at its default of 10.
        form->AgregarClick();
        Escribir(0, tabla);
        Salir();
    }
};

TEST_F(Mantenimiento, TheGridFormHasItsButtonsMenuAndColumns)
{
    TfGENECAUS& f = Abrir();
    EXPECT_EQ(f.Caption(), "Maestro de Campos de Usuario Personalizados");
    EXPECT_EQ(f.Table1->DatabaseName(), "GENERAL");
    EXPECT_TRUE(f.Empresa->Active());
    EXPECT_EQ(f.CampoClave, "OrdenCampo");
    QStringList titulos, campos;
    // The positions matter beyond this case, since Escribir addresses columns by number: 0 table,
    // 1 order, 2 name, 3 type, 4 length.
    for (int i = 0; i < f.DBGrid1->Columns()->Count(); ++i) {
        titulos << f.DBGrid1->Columns()->Items(i)->Title().Caption();
        campos << f.DBGrid1->Columns()->Items(i)->FieldName();
    }
    EXPECT_EQ(titulos, QStringList({"Tabla", "Orden", "Campo", "Tipo", "Longitud", "Tabla Conexión"}));
    EXPECT_EQ(campos, QStringList({"NombreTabla", "OrdenCampo", "NombreCampo", "TipoCampo", "LongitudCampo",
                                   "NombreTablaConexion"}));
    const QStringList tablas = f.DBGrid1->Columns()->Items(0)->PickList();
    EXPECT_TRUE(tablas.contains("CLIENTE"));
    EXPECT_TRUE(tablas.contains("PAIS"));
    EXPECT_FALSE(tablas.contains("USUARIO")) << "general tables are not offered";
    EXPECT_FALSE(tablas.contains("CAMPOUSR"));
    // Sorting a copy and comparing it with the original proves that the list is offered in order,
    // without fixing which tables exist.
    QStringList ordenadas = tablas;
    ordenadas.sort();
    EXPECT_EQ(tablas, ordenadas);
    // The connected table is optional, so its list is the same one with an empty choice in front.
    EXPECT_EQ(f.DBGrid1->Columns()->Items(5)->PickList(), QStringList{QString()} + tablas);
    EXPECT_EQ(f.DBGrid1->Columns()->Items(3)->PickList(),
              QStringList({"Entero", "Numerico", "Alfanumerico", "Fecha", "Texto"}));

    QStringList menu;
    // The frame puts its own user-fields entry on top.
    const int primero = f.Ficha1->IndexOf(f.IralPaneldeControl1);
    // Each entry reads "caption|shortcut"; one without a shortcut ends in the bar, and "-" is a
    // separator. Hidden entries are counted too, which is why the copy to other companies is in
    // the list although it is checked as not visible just below.
    for (int i = primero; i < f.Ficha1->Count(); ++i)
        menu << f.Ficha1->Items(i)->Caption() + u'|' + ShortCutToText(f.Ficha1->Items(i)->ShortCut());
    EXPECT_EQ(menu, QStringList({"&Ir al Panel de Control|F3", "-|", "&Agregar|F5", "&Eliminar|F6",
                                 "Eliminación &Múltiple...|", "-|", "&Buscar Registro...|F11",
                                 "&Filtrar Registros...|F12", "Copiar &Registros a Otras Empresas...|", "-|",
                                 "&Cancelar Edición|Esc", "Listado &Programable...|", "-|",
                                 "&Documentación Electrónica...|", "-|", "C&errar|"}));
    EXPECT_FALSE(f.CopiarRegistrosaOtrasEmpresas1->Visible());
    EXPECT_FALSE(f.DocumentacionElectronica1->Enabled());
    EXPECT_FALSE(f.ListadoProgramable1->Enabled());
    QStringList hints;
    for (TButton* b : {f.pbPrimero, f.pbAnterior, f.pbSiguiente, f.pbUltimo, f.pbEliminar, f.pbAgregar, f.pbSalir,
                       f.pbCancelar, f.pbConforme, f.pbRefrescar})
        hints << b->Name() + u'=' + b->toolTip();
    EXPECT_EQ(hints, QStringList({"pbPrimero=Ir al primer registro", "pbAnterior=Ir al registro anterior",
                                  "pbSiguiente=Ir al registro siguiente", "pbUltimo=Ir al ultimo registro",
                                  "pbEliminar=Eliminar el registro actual", "pbAgregar=Agregar registros",
                                  "pbSalir=Salir", "pbCancelar=Cancelar la edicion sin grabar",
                                  "pbConforme=Aceptar y grabar los datos actuales",
                                  "pbRefrescar=Refrescar todas las tablas"}));
}

// The steps run one after another on the same form, so each starts from the state the previous one
// left, and the last proves that cancelling brings back the browsing state. Reordering them
// changes what is tested.
TEST_F(Mantenimiento, ButtonsAndItemsFollowBrowsingEditingAndInserting)
{
    TfGENECAUS& f = Abrir();
    struct Caso {
        const char* nombre;
        std::function<void()> preparar;
        // True for both editing and inserting: the form treats the two alike, with only accept and
        // cancel available.
        bool editando;
    };
    const Caso casos[] = {
        {"browsing", [] {}, false},
        {"editing", [&] { f.Table1->Edit(); }, true},
        {"inserting", [&] { f.AgregarClick(); }, true},
        {"cancelled", [&] { f.pbCancelarClick(); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.preparar();
        for (QWidget* b : std::initializer_list<QWidget*>{f.pbRefrescar, f.pbEliminar, f.pbAgregar})
            EXPECT_EQ(b->isEnabled(), !c.editando) << b->objectName().toStdString();
        for (QWidget* b : std::initializer_list<QWidget*>{f.pbConforme, f.pbCancelar})
            EXPECT_EQ(b->isEnabled(), c.editando) << b->objectName().toStdString();
        EXPECT_EQ(f.CancelarEdicion1->Enabled(), c.editando);
        for (TMenuItem* i : {f.Eliminar1, f.Agregar, f.EliminacionMultiple1, f.Buscar, f.Cerrar1, f.FiltrarRegistros1})
            EXPECT_EQ(i->Enabled(), !c.editando) << i->Name().toStdString();
    }
}

TEST_F(Mantenimiento, TheStandardKeysReachTheirHandlers)
{
    TfGENECAUS& f = Abrir();
    f.Table1->First();
    TScriptedModalDialogs dialogos;
    // Queued before F12 is pressed, because a modal dialog would otherwise hold the test; it
    // closes the filter at once, and Shown() later proves that it did open.
    dialogos.Add([](TForm& filtro) { filtro.close(); });

    // F5 and Esc are sent to the grid and F6, F11 and F12 to the form, so the keys are shown to
    // work from both places.
    QTest::keyClick(Rejilla(), Qt::Key_F5);
    EXPECT_EQ(f.Table1->State(), dsInsert) << "F5 adds";
    QTest::keyClick(Rejilla(), Qt::Key_Escape);
    EXPECT_EQ(f.Table1->State(), dsBrowse) << "Esc cancels";
    // No answer is scripted, so the question takes its default and the row survives; the record
    // count at the end relies on this.
    QTest::keyClick(&f, Qt::Key_F6);
    EXPECT_EQ(Respuestas::textos, QStringList({"C: ¿ Está seguro de querer eliminar el registro ?"})) << "F6 deletes";
    QTest::keyClick(&f, Qt::Key_F11);
    EXPECT_EQ(busquedas, 1) << "F11 searches";
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(dialogos.Shown(), 1) << "F12 filters";
    // Ctrl+F5 adds nothing: it switches duplication on or off, and the caption shows which.
    // Pressing it twice leaves the form as it was.
    QTest::keyClick(&f, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(f.Agregar->Caption(), "&Agregar con Duplicación");
    QTest::keyClick(&f, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(f.Agregar->Caption(), "&Agregar");
    // Focus is put on the grid first, so that finding it on the control panel afterwards can only
    // come from F3.
    Rejilla()->setFocus();
    QTest::keyClick(Rejilla(), Qt::Key_F3);
    EXPECT_EQ(f.focusWidget(), f.PanelControl) << "F3 goes to the control panel";
    EXPECT_EQ(f.Table1->RecordCount(), 3) << "nothing deleted: the question's default is NO";
}

// Going to the first or last record is silent; only the step beyond it is told. Exactly two
// messages are therefore expected from four clicks.
TEST_F(Mantenimiento, MovingPastEitherEndIsTold)
{
    TfGENECAUS& f = Abrir();
    f.pbPrimeroClick();
    f.pbAnteriorClick();
    f.pbUltimoClick();
    f.pbSiguienteClick();
    EXPECT_EQ(Respuestas::textos,
              QStringList({"I: Está Vd. en el primer registro", "I: Está Vd. en el último registro"}));
}

TEST_F(Mantenimiento, DeletingAsksFirstAndClosingAfterADeleteReminds)
{
    struct Caso {
        const char* respuesta;
        int filas;
    };
    // The empty answer scripts nothing, so the question's default decides; it must act like "NO"
    // and keep all three rows.
    for (const Caso& c : {Caso{"", 3}, Caso{"NO", 3}, Caso{"SI", 2}}) {
        SCOPED_TRACE(c.respuesta);
        TfGENECAUS& f = Abrir();
        if (*c.respuesta)
            Respuestas::guion = {c.respuesta};
        f.pbEliminar->click();
        EXPECT_EQ(Campos().size(), c.filas);
        // Removes the deletion question, leaving only what closing says. The reminder is expected
        // when a row was really deleted, not when the user was merely asked.
        Respuestas::textos.clear();
        f.close();
        EXPECT_EQ(Respuestas::textos.contains(AvisoCierre), c.filas == 2);
        Respuestas::guion.clear();
        // Puts the deleted row back so the table again holds the three rows that a case starts
        // from.
        if (c.filas == 2)
            Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 10, 'Zona', 'Alfanumerico', 5, '')");
    }
}

TEST_F(Mantenimiento, CtrlDeleteAsksForTheLineAndWhileEditingDoesNothing)
{
    TfGENECAUS& f = Abrir();
    f.Table1->First();
    f.Table1->Edit();
    // The event is built by hand because keyClick does not give it back, and the case has to see
    // that it was accepted. That shows the key was taken even though nothing was asked or deleted.
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QCoreApplication::sendEvent(Rejilla(), &tecla);
    EXPECT_TRUE(tecla.isAccepted());
    EXPECT_TRUE(Respuestas::textos.isEmpty());
    EXPECT_EQ(f.Table1->State(), dsEdit);
    f.pbCancelarClick();

    // The same key while browsing. The question speaks of the line, not the record as with F6, so
    // the two paths are told apart by their text.
    Respuestas::guion = {"SI"};
    QTest::keyClick(Rejilla(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Respuestas::textos, QStringList({"C: ¿ Está seguro de querer eliminar la linea ?"}));
    EXPECT_EQ(Campos().size(), 2);
    EXPECT_TRUE(f.HayModificaciones);
}

TEST_F(Mantenimiento, TheKeyOfASavedRowCannotBeTyped)
{
    TfGENECAUS& f = Abrir();
    f.Table1->First();
    // Table and order together form the key. Typing in either must give one message, leave the
    // table browsing and open no cell editor, so no edit has to be cancelled between the two
    // rounds.
    for (int columna : {0, 1}) {
        Respuestas::textos.clear();
        Escribir(columna, "7");
        EXPECT_EQ(Respuestas::textos, QStringList({ClaveNoModificable}));
        EXPECT_EQ(f.Table1->State(), dsBrowse);
        EXPECT_EQ(f.EditorCelda(), nullptr);
    }
    Respuestas::textos.clear();
    // The length is not part of the key, so the same kind of typing silently starts an edit.
    Escribir(4, "8");
    EXPECT_TRUE(Respuestas::textos.isEmpty());
    EXPECT_EQ(f.Table1->State(), dsEdit) << "other columns start editing";
}

TEST_F(Mantenimiento, TheOrderMustLieWithinTheSmallIntegerRangeAndBeNew)
{
    struct Caso {
        const char* orden;
        const char* mensaje; // empty: accepted
    };
    // Both sides of each limit are tried: 0 and 10000 are refused, 1 and 9999 accepted. The order
    // 20 is in range but belongs to CLIENTE's field Ruta.
    const Caso casos[] = {
        {"0", "A: ¡ El valor debe estar entre 1 y 9999 !"},
        {"10000", "A: ¡ El valor debe estar entre 1 y 9999 !"},
        {"1", ""},
        {"9999", ""},
        {"20", "A: ¡ Ya existe el registro !"},
    };
    TfGENECAUS& f = Abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.orden);
        NuevaFila("CLIENTE");
        Escribir(1, c.orden);
        // Cleared just before leaving the column, since that is when the check runs.
        Respuestas::textos.clear();
        Salir();
        EXPECT_EQ(Respuestas::textos, *c.mensaje ? QStringList({c.mensaje}) : QStringList());
        EXPECT_EQ(Rejilla()->SelectedIndex(), *c.mensaje ? 1 : 2) << "a refusal keeps the column";
        // Each new row is dropped, accepted or not, so orders 1 and 9999 do not reach the table
        // and the next case starts from the same rows.
        f.pbCancelarClick();
    }
}

TEST_F(Mantenimiento, AFailedInsertIsCancelledAndTold)
{
    TfGENECAUS& f = Abrir();
    // The fields are set directly, not typed, so the grid's check on leaving the order does not
    // step in and the duplicate is met on saving. Its message also differs from the grid's.
    f.Table1->Append();
    f.Table1->FieldByName("NombreTabla")->SetAsString("CLIENTE");
    f.Table1->FieldByName("OrdenCampo")->SetAsInteger(20);
    f.Table1->FieldByName("NombreCampo")->SetAsString("Otro");
    EXPECT_FALSE(f.GrabarDatos());
    EXPECT_EQ(Respuestas::textos, QStringList({"A: ¡ Este registro ya existe !"}));
    // Back to browsing: the refused row is discarded, not kept for correction as with an order out
    // of range.
    EXPECT_EQ(f.Table1->State(), dsBrowse);
    EXPECT_EQ(Campos().size(), 3);
}

TEST_F(Mantenimiento, UserFieldRules)
{
    struct Caso {
        const char* nombre;
        // Receives the fixture, so the table of cases can use its helpers although the actions
        // capture nothing.
        std::function<void(Mantenimiento&)> accion;
        QStringList mensajes;
        // Two forms: pairs split by semicolons are compared with the form's current row, while
        // "saved=" introduces a whole row that Campos must find in the database. Empty means only
        // the messages are checked.
        QString esperado; // "Campo=valor" read from the row, or a saved row
    };
    const QString nombreInvalido = "A: ¡El nombre de campo no es válido! Debe ser una combinación de dígitos "
                                   "a..z,A..Z,0..9 comenzando por letra y una longitud máxima de 25 caracteres.";
    const Caso casos[] = {
        {"a new row's defaults", [](Mantenimiento& m) { m.form->AgregarClick(); }, {},
         "TipoCampo=Alfanumerico;OrdenCampo=10;LongitudCampo=10"},
        {"a table gives its highest order plus 10", [](Mantenimiento& m) { m.NuevaFila("CLIENTE"); }, {},
         "OrdenCampo=30"},
        {"Fecha takes no length",
         [](Mantenimiento& m) {
             // A new row starts with length 10, so finding 0 proves that choosing Fecha cleared
             // it.
             m.NuevaFila("PAIS");
             m.Escribir(3, "Fecha");
             m.Salir();
         },
         {}, "LongitudCampo=0"},
        {"Texto needs a length",
         [](Mantenimiento& m) {
             m.NuevaFila("PAIS");
             m.Escribir(3, "Texto");
             m.Salir();
             // The refusal is a message only: the 0 stays in the field, as the expected value
             // shows.
             m.Escribir(4, "0");
             m.Salir();
         },
         {"A: ¡Debe introducir un valor distinto de 0!"}, "LongitudCampo=0"},
        {"a name starting with a digit",
         [](Mantenimiento& m) {
             m.NuevaFila("PAIS");
             m.Escribir(2, "1Campo");
             m.Salir();
         },
         {nombreInvalido}, ""},
        {"a 26-character name",
         [](Mantenimiento& m) {
             m.NuevaFila("PAIS");
             // The 26 letters of the alphabet, one more than the 25 allowed; all are valid
             // characters, so only the length can be at fault.
             m.Escribir(2, "Abcdefghijklmnopqrstuvwxyz");
             m.Salir();
         },
         {nombreInvalido}, ""},
        {"an empty name on saving",
         [](Mantenimiento& m) {
             // The name column is not visited at all, so its check on leaving cannot run and
             // saving has to catch the empty name.
             m.NuevaFila("PAIS");
             m.form->pbConformeClick();
         },
         {"A: ¡No se puede definir un campo sin nombre!"}, ""},
        {"a second field of the same name",
         [](Mantenimiento& m) {
             m.NuevaFila("CLIENTE");
             // Zona is already CLIENTE's field 10. Exactly one message is expected from leaving
             // the column and saving together.
             m.Escribir(2, "Zona");
             m.Salir();
             m.form->pbConformeClick();
         },
         {"A: ¡Ya existe un campo con ese nombre para la tabla!"}, ""},
        {"only a length changed saves",
         [](Mantenimiento& m) {
             // The first row is CLIENTE's Zona. Saving it with length 12 must not take its own
             // name or order for a duplicate.
             m.form->Table1->First();
             m.Escribir(4, "12");
             m.form->pbConformeClick();
         },
         {}, "saved=CLIENTE|10|Zona|Alfanumerico|12"},
        {"a new field saves",
         [](Mantenimiento& m) {
             m.NuevaFila("PAIS");
             // A digit and an underscore are accepted after the first letter. The rest comes from
             // the defaults: order 20, since PAIS has 10, type Alfanumerico and length 10.
             m.Escribir(2, "Moneda_2");
             m.Salir();
             m.form->pbConformeClick();
         },
         {}, "saved=PAIS|20|Moneda_2|Alfanumerico|10"},
        {"saving straight from an order of 0",
         [](Mantenimiento& m) {
             m.NuevaFila("PAIS");
             m.Escribir(2, "Nuevo");
             m.Salir();
             // The order is typed last and the column is not left, so saving itself has to run the
             // range check.
             m.Escribir(1, "0");
             m.form->pbConformeClick();
             // Checked here because the shared loop compares only messages and values, then
             // cancels the row.
             EXPECT_EQ(m.form->Table1->State(), dsInsert) << "the row stays to be corrected";
         },
         {"A: ¡ El valor debe estar entre 1 y 9999 !"}, "OrdenCampo=0"},
        {"a table outside the pick list",
         [](Mantenimiento& m) {
             m.form->AgregarClick();
             m.Escribir(0, "NOEXISTE");
             m.Salir();
         },
         {"A: ¡ El valor \"NOEXISTE\" de la columna \"Tabla\" no es correcto !"}, ""},
    };
    // Every case gets its own form, acts, is compared, and then has its changes undone, so the
    // order of the cases does not matter.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Abrir();
        c.accion(*this);
        EXPECT_EQ(Respuestas::textos, c.mensajes);
        if (c.esperado.startsWith("saved=")) {
            // mid(6) cuts off the six characters of "saved=".
            EXPECT_TRUE(Campos().contains(c.esperado.mid(6))) << Campos().join(' ').toStdString();
        } else if (!c.esperado.isEmpty()) {
            // "TipoCampo=Alfanumerico;OrdenCampo=10" becomes two checks, each reading the field
            // named before the equals sign and comparing it with the text after it.
            for (const QString& par : c.esperado.split(';'))
                EXPECT_EQ(Valor(par.section('=', 0, 0).toLatin1().constData()), par.section('=', 1));
        }
        // Catches a new case added with neither messages nor a value, which would otherwise pass
        // by just doing nothing wrong.
        if (c.mensajes.isEmpty() && c.esperado.isEmpty())
            ADD_FAILURE() << "a case checks something";
        Respuestas::textos.clear();
        form->pbCancelarClick();
        form.reset();
        // Removes the fields the cases added by keeping the three names from SetUp; the next
        // statement undoes the length changed to 12.
        Ejecutar("GENERAL", "DELETE FROM CAMPOUSR WHERE NOT (NombreCampo IN ('Zona', 'Ruta', 'Prefijo'))");
        Ejecutar("GENERAL", "UPDATE CAMPOUSR SET LongitudCampo = 5 WHERE NombreCampo = 'Zona'");
    }
}

TEST_F(Mantenimiento, ASavedFieldIsAColumnOfTheCompanyTableCreatedNext)
{
    TfGENECAUS& f = Abrir();
    NuevaFila("PAIS");
    Escribir(2, "Habitantes");
    Salir();
    Escribir(3, "Entero");
    Salir();
    f.pbConformeClick();
    // Stops here if saving complained, since the new column could not be expected without a saved
    // definition.
    ASSERT_TRUE(Respuestas::textos.isEmpty()) << Respuestas::textos.join('\n').toStdString();
    f.close();
    // The definition takes effect when the company table is created, so this must come after
    // saving.
    ASSERT_TRUE(marco->CreacionTablaSQLOk("PAIS", "?EMPRESA1", ""));
    // Prefijo comes from SetUp and Habitantes from this case. Entero becomes int and Alfanumerico
    // varchar; the order is alphabetical by column.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.columns WHERE TABLE_NAME = "
                                "'PAIS' AND COLUMN_NAME IN ('Prefijo', 'Habitantes') ORDER BY COLUMN_NAME"),
              QStringList({"Habitantes|int", "Prefijo|varchar"}));
}

// The record-panel variant on operators.
class Ficha : public Mantenimiento {
protected:
    std::unique_ptr<TfFichaOperarios> ficha;
    // Builds on the base environment but leaves its grid form unopened, so the helpers that use
    // form are not for these cases.
    void SetUp() override
    {
        Mantenimiento::SetUp();
        // TearDown does not drop the table, so one left by an earlier case is removed first.
        Ejecutar("EMPRESA1", "IF OBJECT_ID('OPERARIO') IS NOT NULL DROP TABLE OPERARIO");
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.OPERARIO (Codigo SMALLINT NOT NULL, Nombre VARCHAR(60) NULL, "
                             "CodigoUsuario VARCHAR(50) NULL, CONSTRAINT OPERARIO_Clave1 PRIMARY KEY (Codigo))");
        // Code 7 is the existing key that the uniqueness check runs into, and the only row unless
        // a case adds more.
        Ejecutar("EMPRESA1", "INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES (7, 'Ana', 'ANA')");
        ficha = std::make_unique<TfFichaOperarios>(Application());
        ficha->show();
        Respuestas::textos.clear();
    }
    // The form goes before the base releases the data module.
    void TearDown() override
    {
        ficha.reset();
        Mantenimiento::TearDown();
    }
};

TEST_F(Ficha, TheKeyEditIsWritableOnlyWhileInsertingAndGuardsTheKey)
{
    EXPECT_TRUE(ficha->EditCodigo->ReadOnly());
    ficha->AgregarClick();
    EXPECT_FALSE(ficha->EditCodigo->ReadOnly());
    EXPECT_FALSE(ficha->pbAgregar->isEnabled());
    struct Caso {
        const char* codigo;
        const char* mensaje;
    };
    // 9999 has to come last: it is the accepted code, stays in the edit and is the one saved
    // below.
    for (const Caso& c : {Caso{"0", "A: ¡ El valor debe estar entre 1 y 9999 !"},
                          Caso{"10000", "A: ¡ El valor debe estar entre 1 y 9999 !"},
                          Caso{"7", "A: ¡ Ya existe el registro !"}, Caso{"9999", ""}}) {
        SCOPED_TRACE(c.codigo);
        Respuestas::textos.clear();
        // keyClicks adds to what the edit holds, so the refused code is cleared first.
        ficha->EditCodigo->clear();
        QTest::keyClicks(ficha->EditCodigo, c.codigo);
        EXPECT_EQ(ficha->SalirEditClave(), !*c.mensaje);
        EXPECT_EQ(Respuestas::textos, *c.mensaje ? QStringList({c.mensaje}) : QStringList());
    }
    QTest::keyClicks(ficha->EditNombre, "Luis");
    // Passes the typed name to the field explicitly, as the case does not move on from this edit
    // before saving.
    ficha->EditNombre->UpdateRecord();
    ficha->pbConformeClick();
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Codigo, Nombre FROM OPERARIO ORDER BY Codigo"),
              QStringList({"7|Ana", "9999|Luis"}));
    // Saving a new row opens another one, so cancelling is needed to return to browsing and see
    // the key edit read-only again.
    EXPECT_EQ(ficha->Table1->State(), dsInsert) << "the next new row follows";
    ficha->pbCancelarClick();
    EXPECT_TRUE(ficha->EditCodigo->ReadOnly());
}

TEST_F(Ficha, AddingWithDuplicationRemembersTheRowToCopy)
{
    Ejecutar("EMPRESA1", "INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES (8, 'Luis', 'LUIS')");
    // The second row was inserted by SQL behind the form, which must reload to see it.
    ficha->pbRefrescarClick();
    QTest::keyClick(ficha.get(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(ficha->Agregar->Caption(), "&Agregar con Duplicación");
    // With duplication on, adding notes the key of the row to copy from, its value followed by a
    // semicolon.
    ficha->AgregarClick();
    // A new row is added after the last one, which is the row remembered.
    EXPECT_EQ(ficha->PosicionRegistroDuplicacion, "8;");
    EXPECT_TRUE(ficha->Table1->FieldByName("Codigo")->IsNull()) << "the key is never copied";
    ficha->pbCancelarClick();
}

TEST_F(Ficha, StandardKeysAndDeletionOnTheRecordPanel)
{
    ficha->Table1->First();
    QTest::keyClick(ficha.get(), Qt::Key_F5);
    EXPECT_EQ(ficha->Table1->State(), dsInsert);
    QTest::keyClick(ficha.get(), Qt::Key_Escape);
    EXPECT_EQ(ficha->Table1->State(), dsBrowse);
    QTest::keyClick(ficha.get(), Qt::Key_F3);
    EXPECT_EQ(ficha->focusWidget(), ficha->PanelControl);
    Respuestas::guion = {"SI"};
    // The scripted "SI" confirms this question, and the table's only row goes.
    QTest::keyClick(ficha.get(), Qt::Key_F6);
    EXPECT_TRUE(Filas("EMPRESA1", "SELECT Codigo FROM OPERARIO").isEmpty());
    EXPECT_TRUE(ficha->HayModificaciones);
}

// A maintenance form lists its table with the programmable listing; until
// the program has the designer, its warning.
TEST_F(Ficha, TheProgrammableListingTakesTheTable)
{
    // Enabled here, unlike on the user-defined fields form, where the same entry is expected to be
    // disabled.
    ASSERT_TRUE(ficha->ListadoProgramable1->Enabled());
    ficha->ListadoProgramable1->Click();
    EXPECT_EQ(Respuestas::textos, QStringList({"A: El formulario TfGENECPRO no está disponible en este programa."}));
}

TEST_F(Mantenimiento, F1OpensTheHelpFileAtTheContextOfTheCaption)
{
    // Records the programs that would be launched, so F1 can be checked by its call without
    // opening a viewer.
    TLanzadorFalso lanzador;
    const TStringList anterior = ListaZAVUVOMAP;
    ListaZAVUVOMAP.Clear();
    ListaZAVUVOMAP.Add("Maestro de Campos de Usuario Personalizados=103");
    // A value that is not a number must give context 0, the same as a caption with no entry.
    ListaZAVUVOMAP.Add("Otra Cosa=abc");
    struct Caso {
        const char* caption;
        int contexto;
    };
    for (const Caso& c : {Caso{"Maestro de Campos de Usuario Personalizados", 103}, Caso{"Otra Cosa", 0},
                          Caso{"Sin Entrada", 0}})
        EXPECT_EQ(ContextoAyuda(c.caption), c.contexto) << c.caption;
    TfGENECAUS& f = Abrir();
    QTest::keyClick(&f, Qt::Key_F1);
    // An assertion, not an expectation, because the lines below read the first call and need it to
    // exist.
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    // The help file is the only argument; the context number is checked separately through
    // ContextoAyuda.
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList({GetArchivoAyuda()}));
    ListaZAVUVOMAP = anterior;
}

} // namespace
