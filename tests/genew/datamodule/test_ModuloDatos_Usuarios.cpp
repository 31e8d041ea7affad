/*
 * Exercises login, password hashing, per-user configuration and permission checks of ModuloDatos
 * against databases in a temporary folder, comparing return values, stored columns and the dialogs
 * shown. Each fixture test gets its own folder, main form and data module. Answers to prompts are
 * queued in respuestasUsuarios before a call, and each prompt or notice the call raises is read
 * back from mensajesUsuarios, prompts starting with "P|". Login parameters, current user and
 * silence level are globals, so tests set them before a login and put them back afterwards. The
 * concurrency test starts this same executable ten times and collects what each child prints.
 */
#include "genew/common/RutinasArchivos.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"

#include "UsuariosPrueba.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>
#include <sqlite3.h>

namespace {

// First field of a hashed password, written as prefix, iterations, salt and hash separated by '$'.
// A stored text without this prefix is an old plain password.
const QString kPrefijo = "pbkdf2-sha256$";

// ANA (password "secreta"), LUIS (none), PEPE (old plain "vieja"), JEFE
// (administrator with password), JUAN (JEFE as profile), ADMIN (administrator
// without password), CONF (configurator), BLOQ (revoked).
class Usuarios : public ::testing::Test {
protected:
    // The order matters: entorno works on the form held by marco, and the users are in the table
    // before the module is created. Messages are cleared last so that a test sees just those of
    // its own calls.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        marco = std::make_unique<TfGENEINIC>(Application());
        entorno = std::make_unique<EntornoUsuarios>(*marco, dir.path());
        Altas();
        entorno->CrearModulo();
        ASSERT_TRUE(ModuloDatos);
        ASSERT_TRUE(ModuloDatos->Usuario);
        mensajesUsuarios.clear();
    }
    // The environment goes before the form it refers to. The three globals outlive the fixture,
    // and a value left in them would change how the next test behaves.
    void TearDown() override
    {
        entorno.reset();
        marco.reset();
        DesactivarIndicesPorUsuarioEnBusquedas = false;
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
    }
    // Empties the table before inserting, so a table-driven test can call it again for each case
    // and start with no failed attempts, no new passwords and no settings from the case before.
    // BLOQ has a password and a count of 3, the value at which access is revoked, so his refusal
    // can be told apart from a wrong password.
    void Altas()
    {
        entorno->Sql("DELETE FROM USUARIO");
        entorno->Alta("ANA", "Normal", HashRapido("secreta"));
        entorno->Alta("LUIS", "Normal");
        entorno->Alta("PEPE", "Normal", "vieja");
        entorno->Alta("JEFE", "Administrador", HashRapido("jefe"));
        entorno->Alta("JUAN", "Normal", QString(), "JEFE");
        entorno->Alta("ADMIN", "Administrador");
        entorno->Alta("CONF", "Configurador");
        entorno->Alta("BLOQ", "Normal", HashRapido("x"));
        entorno->Fijar("BLOQ", "Configuracion", "ContadorAccesos=3");
    }
    static QString Leer(const QString& usuario, const QString& clave, const QString& defecto = QString())
    {
        return TModuloDatos::LeerConfiguracionUsuario(usuario, clave, defecto);
    }
    // A missing counter reads as "0", so a user who never failed and one whose count was reset
    // look the same to the tests.
    static QString Contador(const QString& usuario) { return Leer(usuario, "ContadorAccesos", "0"); }
    // Triggers, which the T-SQL dialect does not offer, written straight into the general database.
    void Disparador(const char* sql)
    {
        // Uses a connection of its own. A trigger is kept in the database file, so the module's
        // connection is bound by it at its next write.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() + "/GENERAL.db").toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // Declared before the two pointers, so it is destroyed after them and the folder is removed
    // once nothing uses its databases.
    QTemporaryDir dir;
    std::unique_ptr<TfGENEINIC> marco;
    std::unique_ptr<EntornoUsuarios> entorno;
};

} // namespace

// Runs one login per row and checks five effects together: result, code returned, dialogs in
// order, current user and failure count. A wrong password still returns the user's code, while an
// unknown user or a cancelled prompt leaves it empty.
TEST_F(Usuarios, Acceso)
{
    const QString w = GetNombreUsuarioWindows();
    // The part after the last '|' is the default offered: the Windows user name, or the U= value
    // when one was given without P=.
    const QString pideCodigo = "P|Introduzca el Código de Usuario:|";
    const QString pideClave = "P|Introduzca la Clave de Acceso:|Password";
    const QString incorrecta = "A|¡La Clave de Acceso es incorrecta!";
    struct Caso {
        const char* nombre;
        QString u, p;              // command line
        QStringList respuestas;
        bool resultado;
        QString codigo;            // CodUsuario afterwards
        QStringList mensajes;
        QString contadorDe, contador; // ContadorAccesos of that user afterwards
    };
    // An answer list shorter than the prompts stands for a cancelled dialog. With just "ANA"
    // queued, the password prompt is cancelled, which counts as a wrong password and leaves the
    // counter at 1; with nothing queued, the code prompt is cancelled and no notice follows. BLOQ
    // starts at 3, is refused before the password prompt and still ends at 4. Typing "luis"
    // returns the code as stored, "LUIS". With both U= and P= given, nothing is asked, and a wrong
    // P= is not followed by a second chance.
    const QList<Caso> casos = {
        {"sin clave", "", "", {"luis"}, true, "LUIS", {pideCodigo + w}, "LUIS", "0"},
        {"clave correcta", "", "", {"ana", "secreta"}, true, "ANA", {pideCodigo + w, pideClave}, "ANA", "0"},
        {"clave incorrecta", "", "", {"ANA", "Secreta"}, false, "ANA", {pideCodigo + w, pideClave, incorrecta},
         "ANA", "1"},
        {"clave cancelada", "", "", {"ANA"}, false, "ANA", {pideCodigo + w, pideClave, incorrecta}, "ANA", "1"},
        {"código cancelado", "", "", {}, false, "", {pideCodigo + w}, "ANA", "0"},
        {"usuario desconocido", "", "", {"NADIE"}, false, "", {pideCodigo + w, "A|¡El usuario no está definido!"},
         "ANA", "0"},
        {"revocado", "", "", {"BLOQ", "x"}, false, "BLOQ",
         {pideCodigo + w, "A|¡Su derecho de acceso ha sido revocado!. Contacte con el administrador del sistema."},
         "BLOQ", "4"},
        {"U= y P=", "ana", "secreta", {}, true, "ANA", {}, "ANA", "0"},
        {"U= y P= incorrecta", "ANA", "otra", {}, false, "ANA", {incorrecta}, "ANA", "1"},
        {"U= sin P=", "ANA", "", {"ANA", "secreta"}, true, "ANA", {pideCodigo + "ANA", pideClave}, "ANA", "0"},
        {"clave antigua", "", "", {"PEPE", "vieja"}, true, "PEPE", {pideCodigo + w, pideClave}, "PEPE", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case changes the table: failures raise ANA's counter and PEPE's login rewrites his
        // password.
        Altas();
        CodigoUsuarioParametro = c.u;
        ClaveUsuarioParametro = c.p;
        // A known earlier user, so the check below can show that a refused login leaves the
        // current user as it was.
        CodigoUsuarioActual = "previo";
        respuestasUsuarios = c.respuestas;
        mensajesUsuarios.clear();
        QString codigo;
        EXPECT_EQ(ModuloDatos->AccesoAutorizado(codigo), c.resultado);
        EXPECT_EQ(codigo, c.codigo);
        EXPECT_EQ(mensajesUsuarios, c.mensajes);
        EXPECT_EQ(CodigoUsuarioActual, c.resultado ? c.codigo : QString("previo"));
        EXPECT_EQ(Contador(c.contadorDe), c.contador);
    }
    // TearDown does not touch these two, and a value left here would change what later logins ask.
    CodigoUsuarioParametro.clear();
    ClaveUsuarioParametro.clear();

    // The password typed stays in memory; an old plain one is stored hashed after the login.
    Altas();
    respuestasUsuarios = QStringList{"PEPE", "vieja"};
    QString codigo;
    ASSERT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
    EXPECT_EQ(ClaveAccesoUsuarioActual, "vieja");
    const QString almacenada = entorno->Columna("PEPE", "ClaveAcceso");
    EXPECT_TRUE(almacenada.startsWith(kPrefijo)) << almacenada.toStdString();
    // The salt makes the stored text unpredictable, so it is checked by its prefix and by
    // matching, not against a fixed string.
    EXPECT_TRUE(TModuloDatos::ClaveAccesoCoincide("vieja", almacenada));
    // Types the stored hash itself as the password. It would be accepted if a hashed row could
    // still be compared as plain text.
    respuestasUsuarios = QStringList{"PEPE", almacenada};
    EXPECT_FALSE(ModuloDatos->AccesoAutorizado(codigo)) << "the stored text is no password";
}

// Follows the counter through a whole life: reset by a right password, raised by each failure, and
// closing the account at 3 even for somebody who then types the right password.
TEST_F(Usuarios, TresFallosRevocanYUnaClaveCorrectaReinicia)
{
    QString codigo;
    // A right password resets the count; one without password never touches it.
    entorno->Fijar("ANA", "Configuracion", "ContadorAccesos=2");
    // LUIS has no password, so his login never reaches the comparison that resets the counter, and
    // his 2 must survive it.
    entorno->Fijar("LUIS", "Configuracion", "ContadorAccesos=2");
    respuestasUsuarios = QStringList{"ANA", "secreta"};
    EXPECT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
    EXPECT_EQ(Contador("ANA"), "0");
    respuestasUsuarios = QStringList{"LUIS"};
    EXPECT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
    EXPECT_EQ(Contador("LUIS"), "2");

    // ANA starts from the 0 left by her good login. Before the attempts the count is 0, 1 and 2,
    // all below the limit, so each one is still compared and leaves i.
    for (int i = 1; i <= 3; ++i) {
        respuestasUsuarios = QStringList{"ANA", "mal"};
        EXPECT_FALSE(ModuloDatos->AccesoAutorizado(codigo));
        EXPECT_EQ(Contador("ANA"), QString::number(i));
    }
    // Cleared so that the list holds one login alone: the code prompt at index 0 and the
    // revocation notice at index 1. The queued "secreta" is never asked for.
    mensajesUsuarios.clear();
    respuestasUsuarios = QStringList{"ANA", "secreta"};
    EXPECT_FALSE(ModuloDatos->AccesoAutorizado(codigo));
    ASSERT_EQ(mensajesUsuarios.size(), 2) << "no password question once revoked";
    EXPECT_TRUE(mensajesUsuarios[1].startsWith("A|¡Su derecho de acceso ha sido revocado!"));

    // A user without password is revoked as well, and a count that is no number counts 0.
    entorno->Fijar("LUIS", "Configuracion", "ContadorAccesos=3");
    respuestasUsuarios = QStringList{"LUIS"};
    EXPECT_FALSE(ModuloDatos->AccesoAutorizado(codigo));
    // "tres" cannot be read as a number and is taken as 0, so a damaged counter does not lock the
    // user out.
    entorno->Fijar("LUIS", "Configuracion", "ContadorAccesos=tres");
    respuestasUsuarios = QStringList{"LUIS"};
    EXPECT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
}

// The delays the login asked for, instead of waiting them.
QList<int> esperasPedidas;
// Receives milliseconds and returns at once. It has no state of its own, so it writes to the
// global list, which must be emptied before each login to be checked.
void AnotarEspera(int Milisegundos) { esperasPedidas << Milisegundos; }

// The wait starts at 5 seconds after 3 failures and doubles with each one more, up to 300: 3 gives
// 5, 4 gives 10, 5 gives 20. It is announced and served before the password prompt, so a right
// password has to wait too. Failed passwords of this administrator also leave a row in INCAPLIC.
TEST_F(Usuarios, ElAdministradorNoSeRevocaSinoQueEspera)
{
    // Installs the recording function on construction and puts the earlier one back on
    // destruction, so it is restored even if an ASSERT leaves the test early.
    struct EsperaAnotada {
        EsperaAnotada() : anterior(SetFuncionEsperar(&AnotarEspera)) { esperasPedidas.clear(); }
        ~EsperaAnotada() { SetFuncionEsperar(anterior); }
        TFuncionEsperar anterior;
    } espera;
    const QString w = GetNombreUsuarioWindows();
    const QString pideCodigo = "P|Introduzca el Código de Usuario:|" + w;
    const QString pideClave = "P|Introduzca la Clave de Acceso:|Password";
    const QString incorrecta = "A|¡La Clave de Acceso es incorrecta!";
    // Builds the notice in seconds while the recorded waits are in milliseconds: aviso(3, 5) goes
    // with a wait of 5000.
    const auto aviso = [](int fallos, int segundos) {
        return QString("A|Tras %1 intentos fallidos, la Clave de Acceso se pedirá dentro de %2 segundos.")
            .arg(fallos)
            .arg(segundos);
    };
    struct Caso {
        const char* nombre;
        QString usuario;
        int fallos;             // ContadorAccesos before
        QString clave;          // typed
        bool resultado;
        QList<int> esperas;     // asked of the seam
        QStringList mensajes;   // after the code question
        QString contador;       // afterwards
        bool incidencia;        // one more INCAPLIC row naming the user
    };
    // Created once for all the cases, so its rows pile up and each case has to compare with the
    // number it found.
    entorno->Sql("CREATE TABLE INCAPLIC (NumeroIncidencia INT NOT NULL PRIMARY KEY, Fecha DATETIME, Hora DATETIME, "
                 "CodigoUsuario VARCHAR(50), CodigoEmpresa SMALLINT, Descripcion TEXT, Condiciones TEXT, "
                 "NumeroUsuariosActivos SMALLINT, Aplicacion VARCHAR(30), Programa VARCHAR(100), "
                 "SistemaOperativo VARCHAR(20), Observaciones TEXT)");
    // In "tras 4" the counter is 4, so 10000 ms are requested, the notice says 10 seconds, the
    // wrong password makes it 5 and one row is added. In "tope", 40 failures would double to
    // 5·2^37 seconds, but the wait stays at 300. A right password puts the counter at 0 and adds
    // no row. JEFE at 3 is revoked without a prompt or a wait, and ANA's failure adds no row,
    // since both belong to the delay rule's exceptions.
    const QList<Caso> casos = {
        {"segundo fallo", "ADMIN", 1, "mal", false, {}, {pideClave, incorrecta}, "2", true},
        {"tercer fallo", "ADMIN", 2, "mal", false, {}, {pideClave, incorrecta}, "3", true},
        {"tras 3", "ADMIN", 3, "mal", false, {5000}, {aviso(3, 5), pideClave, incorrecta}, "4", true},
        {"tras 4", "ADMIN", 4, "mal", false, {10000}, {aviso(4, 10), pideClave, incorrecta}, "5", true},
        {"tras 5, correcta", "ADMIN", 5, "admin", true, {20000}, {aviso(5, 20), pideClave}, "0", false},
        {"tope", "ADMIN", 40, "admin", true, {300000}, {aviso(40, 300), pideClave}, "0", false},
        {"código en minúsculas", "admin", 3, "admin", true, {5000}, {aviso(3, 5), pideClave}, "0", false},
        // Another administrator by category keeps the rule of everyone.
        {"otro administrador", "JEFE", 3, "jefe", false, {},
         {"A|¡Su derecho de acceso ha sido revocado!. Contacte con el administrador del sistema."}, "4", false},
        {"otro usuario falla", "ANA", 1, "mal", false, {}, {pideClave, incorrecta}, "2", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Altas();
        // One case types "admin" in lower case, while the row and its counter are under the stored
        // code "ADMIN".
        const QString codigoFila = c.usuario.toUpper();
        // Altas leaves ADMIN without a password, and a login in that state would ask for a new one
        // instead of checking the typed one.
        entorno->Fijar("ADMIN", "ClaveAcceso", HashRapido("admin"));
        entorno->Fijar(codigoFila, "Configuracion", "ContadorAccesos=" + QString::number(c.fallos));
        const int incidencias = entorno->Sql("SELECT COUNT(*) FROM INCAPLIC").toInt();
        esperasPedidas.clear();
        respuestasUsuarios = QStringList{c.usuario, c.clave};
        mensajesUsuarios.clear();
        QString codigo;
        EXPECT_EQ(ModuloDatos->AccesoAutorizado(codigo), c.resultado);
        EXPECT_EQ(esperasPedidas, c.esperas);
        // The code prompt comes first in every case, so the table lists just what follows it.
        EXPECT_EQ(mensajesUsuarios, QStringList{pideCodigo} + c.mensajes);
        EXPECT_EQ(Contador(codigoFila), c.contador);
        EXPECT_EQ(entorno->Sql("SELECT COUNT(*) FROM INCAPLIC").toInt(), incidencias + (c.incidencia ? 1 : 0));
        if (c.incidencia) {
            // The newest row has the highest number. It must name the user by the stored code and
            // carry the count after this failure, not the one before.
            const QString descripcion =
                entorno->Sql("SELECT Descripcion FROM INCAPLIC WHERE NumeroIncidencia = (SELECT MAX(NumeroIncidencia) "
                             "FROM INCAPLIC)");
            EXPECT_TRUE(descripcion.contains(codigoFila)) << descripcion.toStdString();
            EXPECT_TRUE(descripcion.contains(c.contador)) << descripcion.toStdString();
        }
    }

    // The administrator is the one the installation's setting names.
    struct INIAnterior {
        // Takes the current path when the object is created, and the destructor puts it back, so
        // the later tests do not read the temporary INI file.
        QString archivo = ArchivoINI;
        ~INIAnterior() { ArchivoINI = archivo; }
    } iniAnterior;
    ArchivoINI = dir.filePath("ZAVUVO.INI");
    QFile ini(ArchivoINI);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The two escaped bytes are "ó" in UTF-8, spelled out so that the section name does not depend
    // on the encoding of this source.
    ini.write("[Configuraci\xc3\xb3n]\r\nCodigoUsuarioAdministrador=JEFE\r\n");
    // Closing flushes the text to disk before the login reads the setting.
    ini.close();
    Altas();
    entorno->Fijar("ADMIN", "ClaveAcceso", HashRapido("admin"));
    entorno->Fijar("ADMIN", "Configuracion", "ContadorAccesos=3");
    entorno->Fijar("JEFE", "Configuracion", "ContadorAccesos=3");
    // With JEFE named in the setting the two exchange roles. Both start at 3 failures: JEFE waits
    // 5 seconds and enters, while ADMIN, although his category and password are right, is revoked
    // like anybody else.
    esperasPedidas.clear();
    QString codigo;
    respuestasUsuarios = QStringList{"JEFE", "jefe"};
    EXPECT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
    respuestasUsuarios = QStringList{"ADMIN", "admin"};
    // Emptied between the two logins, so index 1 is the notice that follows ADMIN's code prompt.
    // value(1) gives an empty text instead of failing if there is none.
    mensajesUsuarios.clear();
    EXPECT_FALSE(ModuloDatos->AccesoAutorizado(codigo));
    EXPECT_TRUE(mensajesUsuarios.value(1).startsWith("A|¡Su derecho de acceso ha sido revocado!"));
    // A single wait, JEFE's: ADMIN was refused without one.
    EXPECT_EQ(esperasPedidas, QList<int>{5000});
}

// One login attempt of another program, on the databases of the folder the
// environment names; it prints the waits it asked for. Skipped when run on its own.
TEST(AccesoEnParalelo, Intento)
{
    const QString carpeta = qEnvironmentVariable("QUORIX_INTENTO_CARPETA");
    // The parent test sets this variable for its children, so an ordinary run of the whole suite
    // finds it empty and skips.
    if (carpeta.isEmpty())
        GTEST_SKIP() << "only as another program of DiezIntentosALaVezCuentanTodos";
    TfGENEINIC marco(Application());
    EntornoUsuarios entorno(marco, carpeta, false);
    entorno.CrearModulo();
    // Without this the child would really sleep, and a wait of 160 or 300 seconds would exceed the
    // 120 the parent allows it.
    const TFuncionEsperar anterior = SetFuncionEsperar(&AnotarEspera);
    esperasPedidas.clear();
    CodigoUsuarioParametro = qEnvironmentVariable("QUORIX_INTENTO_USUARIO");
    // With user and password both given as parameters, the login asks nothing, which a child with
    // no queued answers needs.
    ClaveUsuarioParametro = "no-es-la-clave";
    QString codigo;
    EXPECT_FALSE(ModuloDatos->AccesoAutorizado(codigo));
    SetFuncionEsperar(anterior);
    // One line per wait, in the form the parent looks for in the output.
    for (const int ms : esperasPedidas)
        std::printf("ESPERA=%d\n", ms);
    std::fflush(stdout);
}

// Ten programs trying a wrong password at once: every attempt counts, the
// user is revoked after the third and the administrator waits a little
// longer at each attempt past the third, as one after the other would.
TEST_F(Usuarios, DiezIntentosALaVezCuentanTodos)
{
    // Made before any child starts, because the administrator's failures write to it.
    entorno->Sql("CREATE TABLE INCAPLIC (NumeroIncidencia INT NOT NULL PRIMARY KEY, Fecha DATETIME, Hora DATETIME, "
                 "CodigoUsuario VARCHAR(50), CodigoEmpresa SMALLINT, Descripcion TEXT, Condiciones TEXT, "
                 "NumeroUsuariosActivos SMALLINT, Aplicacion VARCHAR(30), Programa VARCHAR(100), "
                 "SistemaOperativo VARCHAR(20), Observaciones TEXT)");
    // Without a password ADMIN's login would set the parameter as his new one instead of counting
    // a failure.
    entorno->Fijar("ADMIN", "ClaveAcceso", HashRapido("admin"));
    // For ADMIN the ten attempts find 0 to 9 failures. The first three do not wait, and those
    // finding 3 to 9 ask for 5, 10, 20, 40, 80, 160 and 300 seconds, the last cut from 320. Two
    // attempts reading the same count would give a repeated wait and a gap. ANA is never delayed,
    // just revoked.
    const struct {
        const char* usuario;
        const char* clave;
        QList<int> esperas; // all the programs' together, in order
        bool entra;         // with the right password afterwards
    } casos[] = {
        {"ANA", "secreta", {}, false},
        {"ADMIN", "admin", {5000, 10000, 20000, 40000, 80000, 160000, 300000}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.usuario);
        // Held by pointer because a QProcess can be neither copied nor moved into the vector.
        std::vector<std::unique_ptr<QProcess>> programas;
        QProcessEnvironment entornoHijo = QProcessEnvironment::systemEnvironment();
        entornoHijo.insert("QUORIX_INTENTO_CARPETA", dir.path());
        entornoHijo.insert("QUORIX_INTENTO_USUARIO", c.usuario);
        // All ten are started before the first is waited for; waiting inside this loop would run
        // them one after another and test nothing concurrent.
        for (int i = 0; i < 10; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(entornoHijo);
            // Error output joins the normal one, so a failing child's whole text appears in the
            // message of the exit code check.
            p->setProcessChannelMode(QProcess::MergedChannels);
            // Runs this same executable with a filter that selects just the single-attempt test.
            p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AccesoEnParalelo.Intento"});
            programas.push_back(std::move(p));
        }
        QList<int> esperas;
        for (auto& p : programas) {
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString salida = QString::fromUtf8(p->readAll());
            EXPECT_EQ(p->exitCode(), 0) << salida.toStdString();
            // The other lines are the test framework's own. mid(7) drops the seven characters of
            // "ESPERA=" and leaves the milliseconds.
            for (const QString& linea : salida.split('\n'))
                if (linea.startsWith("ESPERA="))
                    esperas << linea.mid(7).toInt();
        }
        // The children are read in the order they were started, which need not be the order in
        // which their attempts were counted, so the waits are sorted before comparing.
        std::sort(esperas.begin(), esperas.end());
        // An attempt that overwrote another's update would leave fewer than 10.
        EXPECT_EQ(Contador(c.usuario), "10");
        EXPECT_EQ(esperas, c.esperas);

        // The right password now meets 10 failures. ANA stays out and the refused attempt makes
        // 11; ADMIN enters and goes back to 0. The recorder stands in again because his wait would
        // be 300 seconds.
        const TFuncionEsperar anterior = SetFuncionEsperar(&AnotarEspera);
        CodigoUsuarioParametro = c.usuario;
        ClaveUsuarioParametro = c.clave;
        QString codigo;
        EXPECT_EQ(ModuloDatos->AccesoAutorizado(codigo), c.entra);
        SetFuncionEsperar(anterior);
        EXPECT_EQ(Contador(c.usuario), c.entra ? "0" : "11");
        CodigoUsuarioParametro.clear();
        ClaveUsuarioParametro.clear();
    }
}

// An administrator without a password may not simply enter: he must set one during the login, by
// typing it twice or through P=. A failed attempt must leave the row without a password, so that
// the next login asks again.
TEST_F(Usuarios, PrimerAccesoDelAdministradorFijaSuClave)
{
    const QString pideNueva =
        "P|El administrador no tiene Clave de Acceso. Introduzca la nueva Clave de Acceso:|Password";
    const QString repite = "P|Repita la nueva Clave de Acceso:|Password";
    const QString pideCodigo = "P|Introduzca el Código de Usuario:|";
    const QString w = GetNombreUsuarioWindows();
    struct Caso {
        const char* nombre;
        QString u, p;
        QStringList respuestas;
        bool resultado;
        QString usuario, clave; // the password stored afterwards in that row (empty: none)
        QStringList mensajes;
    };
    // "nueva" against "nuevo" is a mismatch and stores nothing. With just "ADMIN" queued, the new
    // password comes back empty and is refused without asking for the repetition. JUAN is "Normal"
    // himself and an administrator through JEFE; although JEFE has a password, JUAN's goes in his
    // own row. P= stands for both typings, so that case shows no dialog.
    const QList<Caso> casos = {
        {"tecleada dos veces", "", "", {"ADMIN", "nueva", "nueva"}, true, "ADMIN", "nueva",
         {pideCodigo + w, pideNueva, repite}},
        {"no coinciden", "ADMIN", "", {"ADMIN", "nueva", "nuevo"}, false, "ADMIN", "",
         {pideCodigo + "ADMIN", pideNueva, repite,
          "A|¡Las Claves de Acceso tecleadas no coinciden! No se ha iniciado la sesión."}},
        {"vacía", "", "", {"ADMIN"}, false, "ADMIN", "",
         {pideCodigo + w, pideNueva, "A|¡El administrador debe tener una Clave de Acceso! No se ha iniciado la sesión."}},
        // Administrator by his profile: he too gets a password of his own.
        {"por perfil", "", "", {"JUAN", "suya", "suya"}, true, "JUAN", "suya", {pideCodigo + w, pideNueva, repite}},
        {"U= y P=", "ADMIN", "deparametro", {}, true, "ADMIN", "deparametro", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Altas();
        CodigoUsuarioParametro = c.u;
        ClaveUsuarioParametro = c.p;
        respuestasUsuarios = c.respuestas;
        mensajesUsuarios.clear();
        // A value no case uses, so the check after a successful login proves that this login put
        // the typed password in memory.
        ClaveAccesoUsuarioActual = "x";
        QString codigo;
        EXPECT_EQ(ModuloDatos->AccesoAutorizado(codigo), c.resultado);
        EXPECT_EQ(mensajesUsuarios, c.mensajes);
        const QString almacenada = entorno->Columna(c.usuario, "ClaveAcceso");
        if (c.clave.isEmpty()) {
            EXPECT_EQ(almacenada, "");
        } else {
            EXPECT_TRUE(almacenada.startsWith(kPrefijo));
            EXPECT_TRUE(TModuloDatos::ClaveAccesoCoincide(c.clave, almacenada));
            EXPECT_EQ(ClaveAccesoUsuarioActual, c.clave);
        }
    }
    CodigoUsuarioParametro.clear();
    ClaveUsuarioParametro.clear();

    // Silent, nobody can type it: no session.
    Altas();
    // In silence the refusal goes to MensajeProceso instead of a dialog, and the administrator's
    // row has to stay without a password.
    GradoSilencioProceso = "Silenciosa";
    MensajeProceso.clear();
    CodigoUsuarioParametro = "ADMIN";
    ClaveUsuarioParametro.clear();
    QString silencioso;
    EXPECT_FALSE(ModuloDatos->AccesoAutorizado(silencioso));
    EXPECT_EQ(entorno->Columna("ADMIN", "ClaveAcceso"), "");
    EXPECT_TRUE(MensajeProceso.contains("¡El administrador debe tener una Clave de Acceso!"));
    GradoSilencioProceso.clear();
    MensajeProceso.clear();
    // With P= given, nobody has to type, so the same login succeeds and stores this password for
    // the one below.
    ClaveUsuarioParametro = "deparametro";
    EXPECT_TRUE(ModuloDatos->AccesoAutorizado(silencioso));
    CodigoUsuarioParametro.clear();
    ClaveUsuarioParametro.clear();

    // The next login asks for it as for anyone.
    respuestasUsuarios = QStringList{"ADMIN", "deparametro"};
    QString codigo;
    EXPECT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
}

// In this mode the user is the Windows one and nothing is asked. The first login adds the missing
// row, and later ones find it.
TEST_F(Usuarios, AutenticacionWindows)
{
    const QString w = GetNombreUsuarioWindows();
    AutenticacionWindows = true;
    QString codigo;
    // A user that cannot be added is told, and then is not defined.
    Disparador("CREATE TRIGGER BLOQUEO BEFORE INSERT ON USUARIO BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    // The trigger aborts the INSERT, so the login first reports that it could not add the user and
    // then, still finding no row, that he is not defined.
    EXPECT_FALSE(ModuloDatos->AccesoAutorizado(codigo));
    EXPECT_EQ(mensajesUsuarios,
              QStringList({"A|¡Imposible dar de alta el usuario!", "A|¡El usuario no está definido!"}));
    Disparador("DROP TRIGGER BLOQUEO");
    mensajesUsuarios.clear();

    // With the trigger gone the row is created with the Windows name as both code and name, in
    // category "Normal", without any dialog.
    EXPECT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
    EXPECT_EQ(codigo, w);
    EXPECT_TRUE(mensajesUsuarios.isEmpty());
    EXPECT_EQ(entorno->Columna(w, "Categoria"), "Normal");
    EXPECT_EQ(entorno->Columna(w, "Nombre"), w);
    // A password of the row is not asked in this mode.
    entorno->Fijar(w, "ClaveAcceso", HashRapido("algo"));
    EXPECT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
    EXPECT_TRUE(mensajesUsuarios.isEmpty());
    // Two logins have succeeded by now, and a single row shows that the second one did not add the
    // user again.
    EXPECT_EQ(entorno->Sql("SELECT COUNT(*) FROM USUARIO WHERE Codigo = " + EntrecomillarSQL(w)), "1");
}

// "x" stored with that iteration text, iterations, salt and key length.
static QString Derivado(const QString& Texto, int Iteraciones, const QByteArray& Sal, int Bytes)
{
    // The iteration text and the number really used are separate arguments. Derivado("+1000",
    // 1000, ...) has a right hash under a badly written count, so a refusal can come just from the
    // format check and not from a hash that differs.
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "x", Sal, Iteraciones, Bytes);
    return kPrefijo + Texto + "$" + QString::fromLatin1(Sal.toBase64()) + "$" + QString::fromLatin1(hash.toBase64());
}

// Covers checking against known results, generating new hashes, and rejecting stored texts that
// are damaged or outside the accepted limits.
TEST_F(Usuarios, HashDeClaves)
{
    // The standard's own vector: PBKDF2-HMAC-SHA-256("password", "salt", 1 iteration).
    const QString vector = kPrefijo + "1$" + QString::fromLatin1(QByteArray("salt").toBase64()) + "$" +
        QString::fromLatin1(
            QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b").toBase64());
    EXPECT_TRUE(TModuloDatos::ClaveAccesoCoincide("password", vector));
    EXPECT_FALSE(TModuloDatos::ClaveAccesoCoincide("Password", vector));
    // The same with many iterations: every round must be chained, not only the first.
    const QString vector4096 = kPrefijo + "4096$" + QString::fromLatin1(QByteArray("salt").toBase64()) + "$" +
        QString::fromLatin1(
            QByteArray::fromHex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a").toBase64());
    EXPECT_TRUE(TModuloDatos::ClaveAccesoCoincide("password", vector4096));
    // The search for '$' starts after the prefix and finds the one behind "4096", so the salt and
    // hash are kept and just the count becomes 4095. One round fewer must not match.
    EXPECT_FALSE(TModuloDatos::ClaveAccesoCoincide("password", kPrefijo + "4095" + vector4096.mid(vector4096.indexOf('$', kPrefijo.size()))));

    // No password is stored as an empty text, not as the hash of an empty one.
    EXPECT_EQ(TModuloDatos::GenerarHashClaveAcceso(""), "");
    const QString a = TModuloDatos::GenerarHashClaveAcceso("clave ñ");
    const QString b = TModuloDatos::GenerarHashClaveAcceso("clave ñ");
    EXPECT_NE(a, b) << "a new salt each time";
    EXPECT_LE(a.size(), 255);
    const QStringList partes = a.split('$');
    // An ASSERT, because the lines below index the parts.
    ASSERT_EQ(partes.size(), 4);
    EXPECT_EQ(partes[0], "pbkdf2-sha256");
    EXPECT_GE(partes[1].toInt(), 100000);
    EXPECT_GE(QByteArray::fromBase64(partes[2].toLatin1()).size(), 16);
    // The two texts differ by their salt, and each must still verify with the salt it carries. "ñ"
    // checks that letters outside ASCII are not reduced to plain ones.
    EXPECT_TRUE(TModuloDatos::ClaveAccesoCoincide("clave ñ", a));
    EXPECT_TRUE(TModuloDatos::ClaveAccesoCoincide("clave ñ", b));
    EXPECT_FALSE(TModuloDatos::ClaveAccesoCoincide("clave n", a));
    EXPECT_FALSE(TModuloDatos::ClaveAccesoCoincide("", a));

    const QString sal = QString::fromLatin1(QByteArray("sal-de-la-prueba").toBase64());
    // Section 3, counted from 0, is the hash field.
    const QString hash = HashRapido("x").section('$', 3);
    struct Caso {
        QString tecleada, almacenada;
        bool coincide;
    };
    // The pairs around each limit show where it lies: 100000 iterations pass and 100001 do not, a
    // salt of 64 bytes passes and 65 does not, a key of 32 bytes passes and 33 does not.
    // 99999999999 does not fit in a 32-bit integer. In the first damaged case the typed and stored
    // texts are equal, yet the prefix keeps them from being compared as plain text.
    const QList<Caso> casos = {
        {"", "", true},
        {"x", "", false},
        {"", "vieja", false},
        {"vieja", "vieja", true},
        {"Vieja", "vieja", false},
        {"x", HashRapido("x"), true},
        // Damaged stored forms match nothing, not even themselves.
        {kPrefijo + "1000$" + sal, kPrefijo + "1000$" + sal, false},
        {"x", kPrefijo + "0$" + sal + "$" + hash, false},
        {"x", kPrefijo + "99999999999$" + sal + "$" + hash, false},
        {"x", kPrefijo + "6000000$" + sal + "$" + hash, false}, // more work than any stored form asks
        {"x", kPrefijo + "mil$" + sal + "$" + hash, false},
        {"x", kPrefijo + "1000$no*base64$" + hash, false},
        {"x", kPrefijo + "1000$" + sal + "$", false},
        // Well derived but in no form this program writes: refused before any derivation.
        {"x", Derivado("+1000", 1000, "sal-de-la-prueba", 32), false},
        {"x", Derivado("01000", 1000, "sal-de-la-prueba", 32), false},
        {"x", Derivado(" 1000", 1000, "sal-de-la-prueba", 32), false},
        {"x", Derivado("100001", 100001, "sal-de-la-prueba", 32), false},
        {"x", Derivado("1000", 1000, "sal-de-la-prueba", 33), false},
        {"x", Derivado("1000", 1000, QByteArray(65, 's'), 32), false},
        {"x", Derivado("1000", 1000, QByteArray(64, 's'), 32), true},
        {"x", Derivado("100000", 100000, "sal-de-la-prueba", 32), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.tecleada + " / " + c.almacenada).toStdString());
        EXPECT_EQ(TModuloDatos::ClaveAccesoCoincide(c.tecleada, c.almacenada), c.coincide);
    }
}

// Shows which row a setting lives in when a user has a profile. Search data and the failure
// counter belong to the user's own row; the favourites and the mail server go to the profile's and
// are shared with it.
TEST_F(Usuarios, ConfiguracionEnLaFilaPropiaYEnLaDelPerfil)
{
    // A user without a profile, or one that does not exist, is his own. The apostrophe in "O'Neil"
    // would break a query that did not quote it.
    EXPECT_EQ(TModuloDatos::GetCodigoUsuarioPerfil("JUAN"), "JEFE");
    EXPECT_EQ(TModuloDatos::GetCodigoUsuarioPerfil("ANA"), "ANA");
    EXPECT_EQ(TModuloDatos::GetCodigoUsuarioPerfil("O'Neil"), "O'Neil");

    TModuloDatos::GrabarConfiguracionUsuario("JUAN", "Favoritos", "Clientes\r\nArtículos");
    TModuloDatos::GrabarConfiguracionUsuario("JUAN", "DatosBusqueda", "CLIENTE=Madrid");
    TModuloDatos::GrabarConfiguracionUsuario("JUAN", "ServidorSMTP", "smtp.ejemplo.es");
    // Written in lower case to show that the key is recognised whatever its case: it stays in
    // JUAN's row and is read back below as "ContadorAccesos".
    TModuloDatos::GrabarConfiguracionUsuario("JUAN", "contadoraccesos", "1");
    // In these expected texts '|' marks a line break; reading the same value through Leer gives it
    // back with "\r\n".
    EXPECT_EQ(entorno->Columna("JEFE", "Favoritos"), "Clientes|Artículos");
    EXPECT_EQ(entorno->Columna("JUAN", "Favoritos"), "");
    EXPECT_EQ(entorno->Columna("JUAN", "Configuracion"), "DatosBusqueda=CLIENTE=Madrid|contadoraccesos=1");
    EXPECT_EQ(entorno->Columna("JEFE", "Configuracion"), "ServidorSMTP=smtp.ejemplo.es");
    EXPECT_EQ(Leer("JUAN", "Favoritos"), "Clientes\r\nArtículos");
    EXPECT_EQ(Leer("JUAN", "datosbusqueda"), "CLIENTE=Madrid");
    // JUAN's search data did not reach his profile's row, so JEFE gets the default.
    EXPECT_EQ(Leer("JEFE", "DatosBusqueda", "nada"), "nada");
    EXPECT_EQ(Leer("JUAN", "ServidorSMTP"), "smtp.ejemplo.es");
    EXPECT_EQ(Leer("JUAN", "ContadorAccesos"), "1");

    // An empty value removes the line; a memo column answers its text even when empty.
    TModuloDatos::GrabarConfiguracionUsuario("JUAN", "DatosBusqueda", "");
    EXPECT_EQ(entorno->Columna("JUAN", "Configuracion"), "contadoraccesos=1");
    EXPECT_EQ(Leer("JUAN", "DatosBusqueda", "defecto"), "defecto");
    // Favoritos is a column of the row, so an existing user gets its empty text; the default comes
    // back just when there is no such user.
    EXPECT_EQ(Leer("ANA", "Favoritos", "defecto"), "");
    EXPECT_EQ(Leer("NADIE", "Favoritos", "defecto"), "defecto");
    EXPECT_EQ(Leer("O'Neil", "ServidorSMTP", "defecto"), "defecto");
    // Writing for an unknown user must not create the row.
    TModuloDatos::GrabarConfiguracionUsuario("NADIE", "ServidorSMTP", "x");
    EXPECT_EQ(entorno->Sql("SELECT COUNT(*) FROM USUARIO WHERE Codigo = 'NADIE'"), "0");

    // "·" separates lines too, and a write stores them as lines.
    entorno->Fijar("ANA", "Configuracion", "A=1·B=2·ServidorSMTP=viejo");
    entorno->Fijar("ANA", "ProgramasActivos", "Clientes·Pedidos");
    EXPECT_EQ(Leer("ANA", "B"), "2");
    EXPECT_EQ(Leer("ANA", "ProgramasActivos"), "Clientes\r\nPedidos");
    // Changes one key of a text separated by "·". The whole text is written again as lines, with
    // the other keys kept and the changed one still in its place.
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "ServidorSMTP", "nuevo");
    EXPECT_EQ(Leer("ANA", "ServidorSMTP"), "nuevo");
    EXPECT_EQ(entorno->Columna("ANA", "Configuracion"), "A=1|B=2|ServidorSMTP=nuevo");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
}

// A failed write must tell the user why, keep the old value and leave the module able to write
// again.
TEST_F(Usuarios, GrabacionFallidaSeAvisaYNoCambiaNada)
{
    entorno->Fijar("ANA", "Configuracion", "A=1");
    // Makes the UPDATE fail inside the database, and its text "bloqueado" must reach the user as
    // the reason.
    Disparador("CREATE TRIGGER BLOQUEO BEFORE UPDATE ON USUARIO BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "A", "2");
    ASSERT_EQ(mensajesUsuarios.size(), 1) << mensajesUsuarios.join("\n").toStdString();
    EXPECT_TRUE(mensajesUsuarios[0].startsWith("A|¡Imposible grabar la configuración del usuario!. Motivo: "));
    EXPECT_TRUE(mensajesUsuarios[0].contains("bloqueado")) << mensajesUsuarios[0].toStdString();
    EXPECT_EQ(Leer("ANA", "A"), "1");
    Disparador("DROP TRIGGER BLOQUEO");
    // The same write succeeds once the trigger is gone, so the earlier failure left no table
    // closed or stuck in edit.
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "A", "3");
    EXPECT_EQ(Leer("ANA", "A"), "3") << "the table was opened again";
}

// Both configuration methods are static and can be called before the module exists or after it is
// gone. Then reading answers the default and writing does nothing.
TEST_F(Usuarios, SinModuloSeLeeElValorPorDefecto)
{
    entorno->modulo.reset();
    ASSERT_FALSE(ModuloDatos);
    // A stored value that differs from the default, so the next check shows that the row was not
    // read.
    entorno->Fijar("ANA", "Configuracion", "A=1");
    EXPECT_EQ(TModuloDatos::LeerConfiguracionUsuario("ANA", "A", "defecto"), "defecto");
    TModuloDatos::GrabarConfiguracionUsuario("ANA", "A", "2");
    EXPECT_EQ(entorno->Columna("ANA", "Configuracion"), "A=1");
}

// An administrator is also accepted as configurator, but not the other way round, and JUAN gets
// both through his profile JEFE. An unknown user is refused like one without the category.
TEST_F(Usuarios, Categorias)
{
    const QString faltaAdministrador =
        "A|¡Es necesario ser un usuario con categoría de Administrador para realizar este proceso!";
    const QString faltaConfigurador =
        "A|¡Es necesario ser un usuario con categoría de Configurador para realizar este proceso!";
    struct Caso {
        QString usuario;
        bool administrador, configurador;
    };
    const QList<Caso> casos = {
        {"JEFE", true, true}, {"JUAN", true, true}, {"CONF", false, true},
        {"ANA", false, false}, {"NADIE", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.usuario.toStdString());
        mensajesUsuarios.clear();
        EXPECT_EQ(ModuloDatos->EsUsuarioAdministrador(c.usuario, ""), c.administrador);
        EXPECT_EQ(ModuloDatos->EsUsuarioConfigurador(c.usuario, ""), c.configurador);
        // The notices follow the order of the two calls, so ANA, who lacks both categories, gets
        // the administrator's first.
        QStringList esperados;
        if (!c.administrador)
            esperados << faltaAdministrador;
        if (!c.configurador)
            esperados << faltaConfigurador;
        EXPECT_EQ(mensajesUsuarios, esperados);
        // Both silent words quiet these checks and leave the answers unchanged.
        mensajesUsuarios.clear();
        EXPECT_EQ(ModuloDatos->EsUsuarioAdministrador(c.usuario, "Silenciosa"), c.administrador);
        EXPECT_EQ(ModuloDatos->EsUsuarioConfigurador(c.usuario, "Silencio"), c.configurador);
        EXPECT_TRUE(mensajesUsuarios.isEmpty());
    }
}

TEST_F(Usuarios, ProgramasYGruposDelMapa)
{
    // The map pairs a group with its members, here Ventas with Pedidos and Albaranes, so access to
    // a group's title can be worked out from its programs.
    ListaQuorixERPMAP.Add("Ventas=Pedidos,Albaranes");
    ListaQuorixERPMAP.Add("Clientes=CLIENTES.EXE");
    entorno->Fijar("ANA", "ProgramasNoAccesibles", "Pedidos\r\nclientes");
    entorno->Fijar("ANA", "ProgramasSoloLectura", "Artículos·Albaranes");
    entorno->Fijar("ANA", "ProgramasActivos", "Artículos");
    entorno->Fijar("LUIS", "ProgramasNoAccesibles", "Pedidos\r\nAlbaranes");
    struct Caso {
        QString usuario, titulo, acceso;
    };
    // For ANA, Pedidos is forbidden and Albaranes read-only, so Ventas still has a member to open
    // and stays "Total". LUIS has both forbidden, so the group closes. "clientes" in the list
    // matches "&Clientes" because case and the '&' of the menu shortcut are ignored, and an
    // unknown user has no restrictions.
    const QList<Caso> casos = {
        {"ANA", "&Clientes", "Ninguno"},    {"ANA", "Artí&culos", "Solo Lectura"}, {"ANA", "Proveedores", "Total"},
        {"ANA", "Ventas", "Total"}, // a member still open keeps the group open, read-only or not
        {"LUIS", "Ventas", "Ninguno"},      {"LUIS", "Clientes", "Total"},       {"NADIE", "Clientes", "Total"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.usuario + " " + c.titulo).toStdString());
        mensajesUsuarios.clear();
        EXPECT_EQ(ModuloDatos->TipoAccesoPrograma(c.usuario, c.titulo, ""), c.acceso);
        // Just a refusal is announced, with the '&' taken out of the title; read-only access
        // raises no message.
        const QStringList esperados = c.acceso == "Ninguno"
            ? QStringList{"I|Vd. no tiene acceso al programa " + QString(c.titulo).remove('&')}
            : QStringList();
        EXPECT_EQ(mensajesUsuarios, esperados);
        EXPECT_EQ(ModuloDatos->AccesoProgramaAutorizado(c.usuario, c.titulo, "Silenciosa"), c.acceso != "Ninguno");
        // The silent call added nothing to the message of the first one.
        EXPECT_EQ(mensajesUsuarios, esperados);
    }
    // "Silencio" alone does not quiet the access check.
    mensajesUsuarios.clear();
    ModuloDatos->TipoAccesoPrograma("ANA", "Clientes", "Silencio");
    EXPECT_EQ(mensajesUsuarios.size(), 1);

    EXPECT_TRUE(ModuloDatos->EsProgramaDeActivacionInicial("ANA", "&Artículos"));
    EXPECT_FALSE(ModuloDatos->EsProgramaDeActivacionInicial("ANA", "Clientes"));
    EXPECT_FALSE(ModuloDatos->EsProgramaDeActivacionInicial("NADIE", "Artículos"));
    // A user with a profile takes the profile's lists.
    entorno->Fijar("JEFE", "ProgramasNoAccesibles", "Pedidos");
    EXPECT_EQ(ModuloDatos->TipoAccesoPrograma("JUAN", "Pedidos", "Silenciosa"), "Ninguno");
}

// A user may enter just the companies listed in his own row or his profile's. An empty list, as
// LUIS has, admits to none.
TEST_F(Usuarios, Empresas)
{
    // The "(Memo)" text before the first number must not hide company 1. Having 12 but not 2
    // checks that whole numbers are compared, not parts of the text.
    entorno->Fijar("ANA", "Empresas", "(Memo)1\r\n12");
    entorno->Fijar("JEFE", "Empresas", "3·4");
    struct Caso {
        QString usuario;
        int empresa;
        bool autorizada;
    };
    const QList<Caso> casos = {
        {"ANA", 1, true}, {"ANA", 12, true}, {"ANA", 2, false},  {"JUAN", 4, true},
        {"JUAN", 1, false}, {"LUIS", 1, false}, {"NADIE", 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.usuario + " " + QString::number(c.empresa)).toStdString());
        EXPECT_EQ(ModuloDatos->AccesoEmpresaAutorizado(c.usuario, c.empresa), c.autorizada);
    }
}

// The list of hidden fields is built at login from the user's configuration and then consulted for
// each field name.
TEST_F(Usuarios, CamposNoVisibles)
{
    entorno->Fijar("ANA", "Configuracion", "CamposNoVisibles=,Precio,,-PrecioVenta,");
    respuestasUsuarios = QStringList{"ANA", "secreta"};
    QString codigo;
    ASSERT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
    // ClaveAcceso is put in front and the empty entries are dropped: ",Precio,,-PrecioVenta," adds
    // just "Precio,-PrecioVenta,".
    EXPECT_EQ(ListaCamposNoVisiblesUsuario, "ClaveAcceso,Precio,-PrecioVenta,");
    // An entry hides every field whose name contains it, in any case, so "Precio" hides
    // PrecioCoste and IMPORTEPRECIO. The entry with '-' makes an exception, and precioventa stays
    // visible although it contains "precio".
    const QList<QPair<QString, bool>> casos = {
        {"ClaveAcceso", true}, {"claveacceso", true}, {"PrecioCoste", true}, {"IMPORTEPRECIO", true},
        {"precioventa", false}, {"Nombre", false},
    };
    for (const auto& [campo, oculto] : casos)
        EXPECT_EQ(TModuloDatos::EsCampoNoVisibleUsuarioActual(campo), oculto) << campo.toStdString();

    // The password column is hidden from everybody; an empty list hides nothing;
    // the list ends at its first empty entry.
    respuestasUsuarios = QStringList{"LUIS"};
    ASSERT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
    EXPECT_EQ(ListaCamposNoVisiblesUsuario, "ClaveAcceso,");
    EXPECT_TRUE(TModuloDatos::EsCampoNoVisibleUsuarioActual("ClaveAcceso"));
    EXPECT_FALSE(TModuloDatos::EsCampoNoVisibleUsuarioActual("Precio"));
    ListaCamposNoVisiblesUsuario.clear();
    EXPECT_FALSE(TModuloDatos::EsCampoNoVisibleUsuarioActual("ClaveAcceso"));
    // Set by hand because a login would drop the empty entry. Reading stops at it, so Precio
    // behind it is not seen.
    ListaCamposNoVisiblesUsuario = "Coste,,Precio";
    EXPECT_FALSE(TModuloDatos::EsCampoNoVisibleUsuarioActual("Precio"));
}

// Three restrictions kept as lines of Configuracion, each with its own separator: ';' between
// processes, ',' between tables, and table:number pairs for the search index.
TEST_F(Usuarios, ProcesosTablasEIndices)
{
    entorno->Fijar("ANA", "Configuracion",
                   "ProcesosNoAutorizados=CierreEjercicio;Borrado\r\nTablasNoAccesibles=CLIENTE,PROVEEDOR\r\n"
                   "IndicesBusqueda=dbo.CLIENTE:2,dbo.ARTICULO:x\r\n");
    entorno->Fijar("CONF", "Configuracion", "TablasNoAccesibles=CLIENTE");
    EXPECT_FALSE(ModuloDatos->EsProcesoAutorizado("ANA", "CierreEjercicio"));
    EXPECT_FALSE(ModuloDatos->EsProcesoAutorizado("ANA", "Borrado"));
    EXPECT_TRUE(ModuloDatos->EsProcesoAutorizado("ANA", "Alta"));
    // An empty process name is allowed even for a user who has a list of forbidden ones.
    EXPECT_TRUE(ModuloDatos->EsProcesoAutorizado("ANA", ""));
    EXPECT_TRUE(ModuloDatos->EsProcesoAutorizado("LUIS", "Borrado"));

    EXPECT_FALSE(ModuloDatos->EsTablaAccesible("ANA", "CLIENTE"));
    EXPECT_FALSE(ModuloDatos->EsTablaAccesible("ANA", "Proveedor")) << "SQL names ignore case";
    // CLIENTES contains the forbidden CLIENTE, but whole names are compared.
    EXPECT_TRUE(ModuloDatos->EsTablaAccesible("ANA", "CLIENTES"));
    EXPECT_TRUE(ModuloDatos->EsTablaAccesible("CONF", "CLIENTE")) << "configurators see every table";
    EXPECT_TRUE(mensajesUsuarios.isEmpty());

    // IndiceBusquedaUsuario takes no user, it reads this global.
    CodigoUsuarioActual = "ANA";
    // The "dbo." in front of the table name may be present or missing in the call. A value that is
    // no number, as ARTICULO has, and a table that is not listed both give -1.
    EXPECT_EQ(ModuloDatos->IndiceBusquedaUsuario("CLIENTE"), 2);
    EXPECT_EQ(ModuloDatos->IndiceBusquedaUsuario("dbo.CLIENTE"), 2);
    EXPECT_EQ(ModuloDatos->IndiceBusquedaUsuario("ARTICULO"), -1);
    EXPECT_EQ(ModuloDatos->IndiceBusquedaUsuario("PROVEEDOR"), -1);
    // The switch turns off the user's indexes altogether, so the 2 found above becomes -1.
    DesactivarIndicesPorUsuarioEnBusquedas = true;
    EXPECT_EQ(ModuloDatos->IndiceBusquedaUsuario("CLIENTE"), -1);
}

// A saved query is open to all unless its UsuariosAutorizados line names somebody. Then it admits
// those users, those whose profile is named, and configurators.
TEST_F(Usuarios, ConsultasGuardadas)
{
    entorno->Sql("CREATE TABLE FILTRO (NombreTabla VARCHAR(50), Descripcion VARCHAR(100), Instrucciones TEXT)",
                 "Database");
    // "ana, JEFE" has a lower-case code and a blank after the comma, and both names must still be
    // recognised.
    entorno->Sql("INSERT INTO FILTRO VALUES ('SQL', 'Ventas', 'Tipo=1\r\nUsuariosAutorizados=ana, JEFE\r\n')", "Database");
    entorno->Sql("INSERT INTO FILTRO VALUES ('SQL', 'Libre', 'UsuariosAutorizados=')", "Database");
    entorno->Sql("INSERT INTO FILTRO VALUES ('Otro', 'Solo', 'UsuariosAutorizados=ANA')", "Database");
    entorno->Sql("INSERT INTO FILTRO VALUES ('SQL', 'Solo', 'UsuariosAutorizados=ANA')", "Database");
    // MARTA has the profile LUIS: a list naming her own code admits her, as
    // one naming her profile does
    entorno->Alta("MARTA", "Normal", QString(), "LUIS");
    entorno->Sql("INSERT INTO FILTRO VALUES ('SQL', 'Marta', 'UsuariosAutorizados=marta,')", "Database");
    entorno->Sql("INSERT INTO FILTRO VALUES ('SQL', 'Luis', 'UsuariosAutorizados=ANA,LUIS,')", "Database");
    struct Caso {
        QString descripcion, usuario;
        bool autorizada;
    };
    // JUAN sees Ventas through his profile JEFE, and CONF without being listed. Libre has an empty
    // list, and Nada and O'Hara have no row, so all three are open. A profile works in one
    // direction: MARTA enters where LUIS is named, but LUIS does not enter where just MARTA is.
    const QList<Caso> casos = {
        {"Ventas", "ANA", true},  {"Ventas", "JUAN", true}, {"Ventas", "LUIS", false}, {"Ventas", "CONF", true},
        {"Libre", "LUIS", true},  {"Nada", "LUIS", true},   {"Solo", "LUIS", false},   {"O'Hara", "LUIS", true},
        {"Marta", "MARTA", true}, {"Marta", "LUIS", false}, {"Luis", "MARTA", true},   {"Solo", "MARTA", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.descripcion + " " + c.usuario).toStdString());
        EXPECT_EQ(ModuloDatos->EsConsultaSQLAutorizada(c.descripcion, c.usuario), c.autorizada);
    }
    // A refusal is given by the return value alone, and the apostrophe in O'Hara caused no query
    // error to be shown.
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
}
