/*
 * Checks how TfGENEINIC turns an exception's text into a Spanish message and a class, and what
 * follows from that class: a box, an incident, the end of the program or nothing. The translation
 * is checked alone, as a table of texts. The other tests share a fixture that records the boxes,
 * the simple messages and the requests to end, so an error can be handled without stopping the
 * test run. Handling works on global state (capture level, silence grade, message list, cursor),
 * so that state is set before a case and put back afterwards. The last test reads a SQLite
 * database again to see which rows survive an error.
 */
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEMENS.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TQuorixApplication.h"
#include "platform/ui/TScreen.h"

#include "support/MensajesSimples.h"
#include "support/TestSupport.h"

#include <QEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

// Written in the "caption|text" form of mostrados. No incident can be stored in these tests, so
// this box is the sign that storing one was attempted.
const QString NoGrabada = QStringLiteral("Advertencia|¡Imposible grabar la incidencia de la aplicación!");

// A child object whose event handler fails, as a control's would.
class Lanzador : public QObject {
public:
    // The parent owns the object, so the tests can create one with new and leave it to the form.
    Lanzador(QObject* parent, std::function<void()> fallo) : QObject(parent), m_fallo(std::move(fallo)) {}
    // Any event type runs the failure, so the kind of event sent does not matter. When m_fallo
    // throws, the return is not reached and the exception leaves through sendEvent.
    bool event(QEvent*) override
    {
        m_fallo();
        return true;
    }

private:
    std::function<void()> m_fallo;
};

// Fixture that stands in for the user and for the end of the program. It replaces global hooks, so
// TearDown has to undo what SetUp and the cases changed.
class Excepciones : public ::testing::Test {
protected:
    MensajesSimples simples;
    TfGENEINIC marco;
    int finesPedidos = 0;
    // Boxes already shown when the end was first asked for; -1 means it was not asked for, which
    // differs from 0, asked for before any box.
    int cajasAlPrimerFin = -1;
    // The hook in force before the test. The test's own hook captures this fixture and must not
    // outlive it.
    TTerminateHook hookAnterior;
    QStringList mostrados; // "caption|text" of each box shown
    std::unique_ptr<TScriptedModalDialogs> dialogos;

    void SetUp() override
    {
        // Counts the request instead of ending the process. The handler may ask more than once, so
        // only the first request, when the counter is still 0, stores the number of boxes.
        hookAnterior = SetTerminateHook([this] {
            if (finesPedidos++ == 0)
                cajasAlPrimerFin = mostrados.size();
        });
        Reiniciar();
        // At this level an error leaves an incident and a warning does not, as the cases of the
        // class table show.
        NivelCapturaIncidencias = "Minimo";
    }
    void TearDown() override
    {
        dialogos.reset();
        SetTerminateHook(hookAnterior);
        // The message list and the strings below are globals; a mode left on here would silence
        // the boxes of the next test.
        marco.InicializarListaMensajes("OFF");
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
        NivelCapturaIncidencias.clear();
        Screen()->SetCursor(crDefault);
    }

    // Fresh answers: every box shown is recorded and closed.
    void Reiniciar()
    {
        // Destroys the old script before the new one is built. The assignment alone would build
        // the new object first and destroy the old one after it.
        dialogos.reset();
        dialogos = std::make_unique<TScriptedModalDialogs>();
        // Five answers are more than a case needs: the longest expected list has two boxes. Unused
        // answers are dropped by the next reset.
        for (int i = 0; i < 5; ++i)
            dialogos->Add([this](TForm& f) {
                // The cast to a reference throws if a form of another type is shown, so an
                // unexpected dialog cannot pass as a message box.
                auto& caja = dynamic_cast<TfGENEMENS&>(f);
                mostrados << caja.Caption() + "|" + caja.TextoMensaje->Caption();
                caja.close();
            });
        mostrados.clear();
        simples.mensajes.clear();
        finesPedidos = 0;
        cajasAlPrimerFin = -1;
    }
};

} // namespace

// Needs no fixture: the translation is a static call whose result holds all that is checked.
TEST(TraduccionExcepciones, EveryRuleGivesItsSpanishTextAndClass)
{
    struct Caso {
        QString texto;
        QString mensaje;
        QString clase;
        // False unless a row says otherwise; two rows set it, both for index problems.
        bool reconstruir = false;
    };
    const QString A = "Advertencia", E = "Error", I = "IGNORAR";
    const QList<Caso> casos = {
        // Warnings.
        {"Unable to insert a line",
         "¡La cantidad de información es excesiva! Seleccione menos datos o segrégelos en varios bloques diferentes.", A},
        {"Record already locked by this session", "¡El registro esta bloqueado en esta sesion!", A},
        {"Dataset not in edit or insert mode", "¡Debe estar en modo edición!", A},
        {"Cannot perform this operation on an empty dataset",
         "¡Es imposible realizar esta operación! La Tabla está vacía.", A},
        {"Type mismatch in expression", "¡La sentencia tiene un error de sintaxis!", A},
        {"No SQL statement available", "¡No hay ninguna sentencia SQL disponible!", A},
        {"Cannot modify a read-only dataset", "¡Ud. no tiene autorización para realizar modificaciones!", A},
        {"Table is read only.", "¡Ud. no tiene autorización para realizar modificaciones!", A},
        {"Violation of PRIMARY KEY constraint 'CLIENTES_Clave1'", "¡Ya existe el registro!", A},
        {"violation of primary key constraint", "¡Ya existe el registro!", A},
        {"Key violation.", "¡Ya existe el registro!", A},
        {"record/key deleted.",
         "¡Este registro ya no está disponible en la vista actual! Para ver la nueva situación vuelva a seleccionar o "
         "filtrar los datos que desee.",
         A},
        {"Record locked by another user. Table: X", "¡El registro esta siendo bloqueado por otro usuario!", A},
        {"Connection already has an active transaction", "¡Hay una transaccion activa en la Base de Datos!", A},
        {"A deadlock was detected",
         "¡El registro ha sido modificado por otro usuario! Debe cancelar la edición, salir e intentarlo de nuevo.", A},
        {"'31/02/2024' is not a valid date", "¡La fecha (u hora) introducida no es válida! Repita por favor.", A},
        {"'25:00' is not a valid time", "¡La hora introducida no es válida! Repita por favor.", A},
        {"'x' is not a valid value", "¡El dato introducido no es válido! Repita por favor.", A},
        {"'12a' is not a valid integer value", "¡El dato introducido no es válido! Repita por favor.", A},
        {"'1,2,3' is not a valid floating point value", "¡El dato introducido no es válido! Repita por favor.", A},
        {"CLIENTE: No index currently active",
         "¡La tabla no está disponible. Cierre la ventana e inténtelo de nuevo.", A},
        {"Field 'Codigo' must have a value", "¡Debe introducir un valor en el campo 'Codigo' !", A},
        {"Invalid use of keyword. Token: FROM. Line Number: 3",
         "¡La sentencia utilizada es incorrecta! Palabra: FROM en la línea número: 3", A},
        {"Token not found. Token: WHERE. Line Number: 1",
         "¡La sentencia utilizada es incorrecta! Palabra: WHERE en la línea número: 1", A},
        // Errors.
        {"Cannot lock network file.", "¡Es imposible iniciar la aplicación en este momento! Inténtelo de nuevo.", E},
        {"Cannot perform this operation on a closed dataset",
         "¡Es imposible realizar esta operación! La Tabla está cerrada.", E},
        {"Table does not exist. File: CLIENTE", "¡La tabla no existe¡ Compruebe la Base de Datos por favor.", E},
        {"Path not found. File: X", "¡La dirección (path) de la Base de Datos es incorrecta!", E},
        {"Field 'Fecha' is not of the expected type", "TRADUCIR: Field 'Fecha' is not of the expected type", E},
        {"At beginning of table", "Al principio de la tabla.", E},
        {"Some internal limit (see context) has been exceeded",
         "¡Se ha producido un error de límite interno! Cierre alguna aplicación e inténtelo de nuevo.", E},
        {"Access violation at address 0040",
         "¡Se ha producido un error indeterminado en el sistema! En estas condiciones es recomendable reiniciar la "
         "computadora.",
         E},
        {"Index is out of date. Table: X", "TRADUCIR: Index is out of date. Table: X", E, true},
        // The whole text: rule 16 gave the class, rule 29 the text.
        {"No index currently active", "No hay un índice activo en la tabla", A, true},
        // A warning's text replaced by an error rule stays a warning.
        {"Key violation. Path not found", "¡La dirección (path) de la Base de Datos es incorrecta!", A},
        // Ignored, whatever class an earlier group gave.
        {"Cannot focus a disabled or invisible window", I, I},
        {"Error creating cursor handle", I, I},
        {"Table does not exist. Table is busy.", I, I},
        {"Cursor unknown", I, I},
        {"'0.0' is not a valid floating point value", I, I},
        // Unknown texts, and near misses of exact or case-sensitive rules, as they stand.
        {"Something odd happened", "Something odd happened", A},
        {"Unable to insert a line.", "Unable to insert a line.", A},
        {"key violation", "key violation", A},
        {"Field 'Codigo' must be set", "Field 'Codigo' must be set", A},
        {"Cannot focus a disabled or invisible window.", "Cannot focus a disabled or invisible window.", A},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        // Groups of rules apply in turn, so a later match can override an earlier one: "Table does
        // not exist" alone is an error, but followed by "Table is busy." it ends as IGNORAR.
        const TTraduccionExcepcion t = TfGENEINIC::TraducirExcepcion(c.texto);
        EXPECT_EQ(t.Mensaje, c.mensaje);
        EXPECT_EQ(t.Clase, c.clase);
        EXPECT_EQ(t.Reconstruir, c.reconstruir);
    }
}

// Runs each case through the whole handler and checks every visible effect, including the places
// where nothing should appear.
TEST_F(Excepciones, ShownByClassWithIncidentsByLevelAndTheEndAfterAnError)
{
    struct Caso {
        const char* descripcion;
        QString texto, nivel, modo; // modo: "", "Silenciosa" or "Lista"
        QStringList cajas;
        bool termina;
        // Cursor expected after the call, compared with Screen()->Cursor().
        int cursor; // the screen cursor was the hourglass
        QString lista = QString();
    };
    const QString errorTabla = "Error|¡La tabla no existe¡ Compruebe la Base de Datos por favor.";
    // The cursor tells the three outcomes apart: the hourglass is still there after a warning, the
    // default one after an ignored text, and -13 after an error.
    const int R = crHourGlass, D = crDefault, N = -13;
    // The level decides on the incident apart from the box: with "Maximo" even an ignored text
    // tries to store one, with "Minimo" only the error does, with "Ninguno" none. The engine's
    // prefix "General SQL error." does not hinder the match.
    const QList<Caso> casos = {
        {"aviso", "Violation of PRIMARY KEY constraint 'CLIENTES_Clave1'", "Minimo", "",
         {"Advertencia|¡Ya existe el registro!"}, false, R},
        {"aviso con Maximo", "Violation of PRIMARY KEY constraint 'CLIENTES_Clave1'", "Maximo", "",
         {"Advertencia|¡Ya existe el registro!", NoGrabada}, false, R},
        {"desconocido con Maximo", "Something odd happened", "Maximo", "",
         {"Advertencia|Something odd happened", NoGrabada}, false, R},
        {"ignorado", "'0.0' is not a valid floating point value", "Minimo", "", {}, false, D},
        {"ignorado con Maximo", "Cursor unknown", "Maximo", "", {NoGrabada}, false, D},
        {"error", "General SQL error. Table does not exist. File: CLIENTE", "Minimo", "", {errorTabla, NoGrabada},
         true, N},
        {"error sin incidencias", "Table does not exist", "Ninguno", "", {errorTabla}, true, N},
        {"aviso sin incidencias", "Something odd happened", "Ninguno", "", {"Advertencia|Something odd happened"},
         false, R},
        {"error en silencio", "Table does not exist", "Ninguno", "Silenciosa", {}, true, N},
        {"error en modo lista", "Table does not exist", "Ninguno", "Lista", {}, true, N,
         "¡La tabla no existe¡ Compruebe la Base de Datos por favor." + CRLF},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descripcion);
        // Boxes and counters add up over calls, so without this a case would also see those of the
        // cases before it.
        Reiniciar();
        NivelCapturaIncidencias = c.nivel;
        // Only the silent mode travels in this global; "Lista" is switched on through
        // InicializarListaMensajes below.
        GradoSilencioProceso = c.modo == "Silenciosa" ? c.modo : QString();
        MensajeProceso.clear();
        marco.InicializarListaMensajes(c.modo == "Lista" ? "ON" : "OFF");
        // Set for each case, because the one before may have left another cursor and the
        // expectation R would then fail.
        Screen()->SetCursor(crHourGlass);

        marco.GestionExcepciones(nullptr, EDatabaseError(c.texto));

        EXPECT_EQ(mostrados, c.cajas);
        // Only whether the end was asked for is checked, not how many times.
        EXPECT_EQ(finesPedidos > 0, c.termina);
        EXPECT_EQ(Screen()->Cursor(), c.cursor);
        // Messages by class go through the TfGENEMENS box; the simple message is kept for the memo
        // overflow.
        EXPECT_TRUE(simples.mensajes.isEmpty());
        // The two quiet modes keep the text in different places: list mode in ListaMensajes with a
        // line break after it, silent mode in MensajeProceso with the break before it.
        EXPECT_EQ(ListaMensajes, c.lista);
        EXPECT_EQ(MensajeProceso, c.modo == "Silenciosa"
                                      ? CRLF + "¡La tabla no existe¡ Compruebe la Base de Datos por favor."
                                      : QString());
        // The end is asked after the error's box, never before it.
        if (c.termina) {
            // The "error" case shows two boxes but expects 1 here: the end is asked for between
            // the error's box and the one about the incident.
            EXPECT_EQ(cajasAlPrimerFin, c.cajas.isEmpty() ? 0 : 1);
        }
    }
}

TEST_F(Excepciones, MemoOverflowOnlyShowsItsMessageAndClosesTheGridsForm)
{
    // The level at which even an ignored text tries to store an incident, so an empty mostrados
    // below proves that this path skips incidents altogether.
    NivelCapturaIncidencias = "Maximo";
    TForm formulario;
    formulario.SetName("fClientes");
    auto* rejilla = new TKVODBGrid(&formulario, &formulario);
    auto* otro = new TForm(&formulario); // any other component
    formulario.show();

    const EDatabaseError desbordamiento("Invalid BLOB handle in record buffer");
    // The other component goes first: once the grid has closed the form, its visibility would
    // prove nothing about this call.
    marco.GestionExcepciones(otro, desbordamiento);
    EXPECT_TRUE(formulario.isVisible());
    marco.GestionExcepciones(rejilla, desbordamiento);
    EXPECT_FALSE(formulario.isVisible());

    const QString aviso = "¡El número de campos Memo que se intenta manejar es excesivo!. Acote la consulta.";
    // Both calls give the message, whether or not the form is closed.
    EXPECT_EQ(simples.mensajes, QStringList({aviso, aviso}));
    EXPECT_TRUE(mostrados.isEmpty()); // no class, no incident
    EXPECT_EQ(finesPedidos, 0);
}

TEST_F(Excepciones, AnExceptionEscapingAnEventHandlerReachesTheInstalledHandler)
{
    TForm formulario;
    formulario.SetName("fClientes");
    QObject* recibido = nullptr;
    QStringList textos;
    // The handler captures locals by reference, so it must be replaced before the test returns.
    const TExceptionHandler anterior = SetApplicationExceptionHandler([&](QObject* Sender, const Exception& E) {
        recibido = Sender;
        textos << E.Message();
        marco.GestionExcepciones(Sender, E);
    });
    // What the application's notify does with an event whose handler fails.
    auto entregar = [](QObject* receptor) {
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack.
        QEvent evento(QEvent::User);
        try {
            QCoreApplication::sendEvent(receptor, &evento);
        } catch (...) {
            // Only the receiver is passed, so the exception has to be the one in flight: the call
            // must stay inside the catch block.
            ApplicationHandleException(receptor);
        }
    };

    // A plain child object: the sender is the component it belongs to.
    entregar(new Lanzador(&formulario, [] { throw EDatabaseError("Key violation."); }));
    EXPECT_EQ(recibido, &formulario);
    EXPECT_EQ(mostrados, QStringList({"Advertencia|¡Ya existe el registro!"}));

    // Abort is silent; other exceptions arrive with their text.
    entregar(new Lanzador(&formulario, [] { Abort(); }));
    entregar(new Lanzador(&formulario, [] { throw std::runtime_error("disk full"); }));
    // Two texts for three failures: Abort added none, and the standard exception was handed over
    // as an Exception.
    EXPECT_EQ(textos, QStringList({"Key violation.", "disk full"}));

    // A failure inside the handler, or no handler at all, never reaches the loop.
    SetApplicationExceptionHandler([](QObject*, const Exception&) { throw std::runtime_error("otra"); });
    EXPECT_NO_THROW(entregar(new Lanzador(&formulario, [] { throw EDatabaseError("x"); })));
    // An empty function takes the handler away.
    SetApplicationExceptionHandler({});
    EXPECT_NO_THROW(entregar(new Lanzador(&formulario, [] { throw EDatabaseError("x"); })));
    SetApplicationExceptionHandler(anterior);
}

// An error ends the program with the database as last committed: the open
// tables closed (an edit not posted is dropped), the pending transaction
// rolled back, rows posted outside it kept.
TEST_F(Excepciones, AnErrorClosesTablesAndRollsBackThePendingTransactionKeepingWhatWasCommitted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RegisterSqliteProvider();
    auto texto = [&dir](const QString& catalogo) {
        // Only the catalog varies; the shared folder lets a later connection find the same
        // database.
        return "Provider=SQLite;Persist Security Info=False;User ID=sa;Password=;Initial Catalog=" + catalogo +
               ";Data Source=" + dir.path() + ";Application Name=";
    };
    {
        TADOConnection master;
        master.SetConnectionString(texto("master"));
        master.Open();
        master.Execute("CREATE DATABASE EMPRESA1");
    }
    // The frame's connection, and a form's table on it.
    auto* conexion = new TADOConnection(&marco);
    // Owner and name make it the frame's connection; no call hands it to marco.
    conexion->SetName("Database");
    conexion->SetConnectionString(texto("EMPRESA1"));
    conexion->Open();
    conexion->Execute("CREATE TABLE dbo.CLIENTE (Codigo INTEGER, Nombre VARCHAR(40) NULL, "
                      "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
    auto formulario = std::make_unique<TForm>(Application());
    auto* tabla = new TADOQuery(formulario.get());
    tabla->SetConnection(conexion);
    tabla->SQL().SetText("SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo");
    tabla->Open();
    // Without Post the new row stays in the table's edit buffer.
    auto alta = [tabla](int codigo, bool grabar) {
        tabla->Append();
        tabla->FieldByName("Codigo")->SetAsInteger(codigo);
        tabla->FieldByName("Nombre")->SetAsString("Cliente " + QString::number(codigo));
        if (grabar)
            tabla->Post();
    };
    alta(1, true); // committed at once
    // Two levels are opened, so InTransaction is false afterwards only if both are undone.
    conexion->BeginTrans();
    conexion->BeginTrans();
    alta(2, true); // posted inside the transaction
    alta(3, false); // being typed

    // Of the three rows, 1 was committed before the transaction, 2 is rolled back and 3 was never
    // posted, so one row is left.
    marco.GestionExcepciones(tabla, EDatabaseError("Table does not exist. File: FACTURA"));

    EXPECT_GT(finesPedidos, 0);
    EXPECT_FALSE(tabla->Active());
    EXPECT_FALSE(conexion->InTransaction());
    EXPECT_TRUE(conexion->Connected()); // still there for the incident
    // The form goes first, because its table still refers to the connection.
    formulario.reset();
    delete conexion;

    // A new connection sees what the database holds, not what the old objects remembered.
    TADOConnection despues;
    despues.SetConnectionString(texto("EMPRESA1"));
    despues.Open();
    TADOQuery filas;
    filas.SetConnection(&despues);
    filas.SQL().SetText("SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo");
    filas.Open();
    // Stops here on a wrong count, since the next line reads the current row.
    ASSERT_EQ(filas.RecordCount(), 1);
    EXPECT_EQ(filas.FieldByName("Nombre")->AsString(), "Cliente 1");
}

