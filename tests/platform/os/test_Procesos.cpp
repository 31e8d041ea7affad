/*
 * Checks how a command line is split, how programs are started with or without waiting, and how a
 * failed start becomes a code to show. Tests with real processes run an echo helper that writes
 * its arguments to the file named in an environment variable, and read them back from there.
 * Starting gives 0 or an error number, which CodigoErrorLanzamiento turns into the final code with
 * the help of the program's path. The later tests check that waiting keeps events running and ends
 * when the application quits.
 */
#include "platform/os/Procesos.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <ctime>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

const QString kEco = QStringLiteral(QUORIX_ECO_ARGUMENTOS);

// Arguments the echo helper wrote, or null when it wrote nothing.
std::optional<QStringList> ArgumentosRecibidos(const QString& archivo)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lista;
    const QByteArray datos = f.readAll();
    // Start of the argument being read. Only a zero byte closes an argument, so a half-written
    // tail is left out: the bytes uno\0do give just "uno". Two zero bytes in a row give an empty
    // argument.
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < datos.size(); ++i)
        if (datos[i] == '\0') {
            lista << QString::fromUtf8(datos.mid(inicio, i - inicio));
            inicio = i + 1;
        }
    return lista;
}

// Gives each test its own output file, so a file that exists proves that the helper ran in that
// test.
class ProcesosReales : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        salida = dir.filePath("argumentos");
        // Must be set before any start, as the child inherits the environment at launch.
        qputenv("QUORIX_ECO_SALIDA", QFile::encodeName(salida));
    }
    void TearDown() override { qunsetenv("QUORIX_ECO_SALIDA"); }

    QTemporaryDir dir;
    QString salida;
};

} // namespace

TEST(Procesos, DividirLineaComandos)
{
    struct Caso {
        const char* linea;
        QStringList esperado;
    } casos[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"  prog   a  b ", {"prog", "a", "b"}},
        {"prog\ta\r\nb", {"prog", "a", "b"}},
        {R"("/opt/mi programa/bin" uno)", {"/opt/mi programa/bin", "uno"}},
        // The program keeps its backslashes, even before the closing quote.
        {R"("C:\Archivos\" x)", {R"(C:\Archivos\)", "x"}},
        {R"(prog "a b" c)", {"prog", "a b", "c"}},
        {R"(prog "" x)", {"prog", "", "x"}},
        {R"(prog a"b c"d)", {"prog", "ab cd"}},
        {R"(prog "dijo ""hola""")", {"prog", R"(dijo "hola")"}},
        {R"(prog \"a\")", {"prog", R"("a")"}},
        {R"(prog C:\dir\ a\\b)", {"prog", R"(C:\dir\)", R"(a\\b)"}},
        {R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
        {R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
        {R"(prog "sin cerrar)", {"prog", "sin cerrar"}},
        {R"(prog 'simples no agrupan')", {"prog", "'simples", "no", "agrupan'"}},
        {"prog ; rm -rf / | $(x) `y` && z > w", {"prog", ";", "rm", "-rf", "/", "|", "$(x)", "`y`", "&&", "z", ">", "w"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DividirLineaComandos(QString::fromUtf8(c.linea)), c.esperado) << c.linea;
}

TEST(Procesos, CodigoErrorLanzamiento)
{
    QTemporaryDir dir;
    const QString existente = dir.filePath("falta");
    const QString sinCarpeta = dir.filePath("no/hay/falta");
    // The same ENOENT gives 2 when only the file is missing and 3 when its folder is, which is why
    // the path is passed along; a bare name has no folder to miss and gives 2. Shortages such as
    // ENOMEM give 0, a program that may not or cannot run gives 11, and errors without a code of
    // their own pass through unchanged.
    struct Caso {
        int error;
        QString programa;
        int codigo;
    } casos[] = {
        {ENOMEM, existente, 0},
        {EAGAIN, existente, 0},
        {EMFILE, existente, 0},
        {ENOENT, existente, 2},
        {ENOENT, "programa-sin-carpeta", 2},
        {ENOENT, sinCarpeta, 3},
        {ENOTDIR, existente, 3},
        {ENAMETOOLONG, existente, 3},
        {EACCES, existente, 11},
        {ENOEXEC, existente, 11},
        {E2BIG, existente, E2BIG},
        {-1, existente, -1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CodigoErrorLanzamiento(c.error, c.programa), c.codigo) << c.error << " " << c.programa.toStdString();
}

TEST_F(ProcesosReales, ArgumentosLleganIntactos)
{
    // Each of these would be altered by a shell or by careless quoting: blanks, quotes, a trailing
    // backslash, an empty argument, a command substitution, a separator and a wildcard.
    const QStringList argumentos{"con blancos", "comillas \"dobles\"", "it's", "barra\\final\\", "", "ñandú €",
                                 "$(echo no)", ";", "*"};
    ASSERT_EQ(LanzadorProcesos().IniciarYEsperar(kEco, argumentos), 0);
    EXPECT_EQ(ArgumentosRecibidos(salida), argumentos);

    // A command line read by the splitter reaches the program the same way.
    QFile::remove(salida);
    const QString linea = "\"" + kEco + R"x(" "con blancos" "comillas \"dobles\"" it's barra\final\ "" "ñandú €" "$(echo no)" ; *)x";
    const QStringList partes = DividirLineaComandos(linea);
    ASSERT_EQ(LanzadorProcesos().IniciarYEsperar(partes.value(0), partes.mid(1)), 0);
    EXPECT_EQ(ArgumentosRecibidos(salida), argumentos);
}

TEST_F(ProcesosReales, IniciarNoEspera)
{
    // Returns once the program has started, so the output may not exist yet and is polled for,
    // with one limit of ten seconds for both loops.
    ASSERT_EQ(LanzadorProcesos().Iniciar(kEco, {"uno", "dos tres"}), 0);
    QElapsedTimer reloj;
    reloj.start();
    while (!ArgumentosRecibidos(salida) && reloj.elapsed() < 10000)
        EsperarProcesandoEventos(20);
    // The file may be seen before the helper has closed it.
    while (ArgumentosRecibidos(salida)->size() < 2 && reloj.elapsed() < 10000)
        EsperarProcesandoEventos(20);
    EXPECT_EQ(ArgumentosRecibidos(salida), (QStringList{"uno", "dos tres"}));
}

TEST_F(ProcesosReales, ProgramaQueNoArranca)
{
    // What each failed start reports, as the code the callers show.
    QFile texto(dir.filePath("texto.txt"));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("hola\n");
    texto.close();
    QFile basura(dir.filePath("basura"));
    ASSERT_TRUE(basura.open(QIODevice::WriteOnly));
    // A valid shell command without a header line. If a shell ever ran this file, "ejecutado"
    // would appear in the folder.
    basura.write("touch " + QFile::encodeName(dir.filePath("ejecutado")) + "\n");
    basura.close();
    // With the execute bit set, the start fails because of the contents and not for lack of
    // permission, which is the case of texto.txt.
    basura.setPermissions(basura.permissions() | QFileDevice::ExeOwner);

    // A path that goes through texto.txt as if it were a folder counts as a missing folder, code
    // 3; starting a folder itself gives 11, like a file without permission.
    struct Caso {
        QString programa;
        int codigo;
    } casos[] = {
        {dir.filePath("falta"), 2},
        {"programa-que-no-existe-en-path", 2},
        {"", 2},
        {dir.filePath("no/existe/falta"), 3},
        {dir.filePath("texto.txt/falta"), 3},
        {dir.filePath("texto.txt"), 11},
        {dir.filePath("basura"), 11},
        {dir.path(), 11},
    };
    for (const Caso& c : casos) {
        const int esperando = LanzadorProcesos().IniciarYEsperar(c.programa, {"x"});
        EXPECT_EQ(CodigoErrorLanzamiento(esperando, c.programa), c.codigo) << c.programa.toStdString();
        // Starting without waiting must also report the failure at once, with the same code.
        const int sinEsperar = LanzadorProcesos().Iniciar(c.programa, {"x"});
        EXPECT_EQ(CodigoErrorLanzamiento(sinEsperar, c.programa), c.codigo) << c.programa.toStdString();
    }
    // A file without a program header is never handed to a shell.
    EsperarProcesandoEventos(100);
    EXPECT_FALSE(QFile::exists(dir.filePath("ejecutado")));
}

TEST_F(ProcesosReales, BareNameIsNotTakenFromCurrentFolder)
{
    QFile::copy(kEco, dir.filePath("eco-local"));
    const QString anterior = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back right after the start,
    // before any check.
    QDir::setCurrent(dir.path());
    const int error = LanzadorProcesos().IniciarYEsperar("eco-local", {"x"});
    QDir::setCurrent(anterior);
    // The program does exist in the current folder; it is not found because a bare name is looked
    // up in PATH only.
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(ArgumentosRecibidos(salida));
}

TEST(Procesos, EsperarProgramaMantieneEventos)
{
    int disparos = 0;
    QTimer temporizador;
    QObject::connect(&temporizador, &QTimer::timeout, [&] { ++disparos; });
    temporizador.start(20);
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(LanzadorProcesos().IniciarYEsperar("sleep", {"0.3"}), 0);
    // A little under the 300 ms of the sleep, to allow for timer rounding.
    EXPECT_GE(reloj.elapsed(), 250);
    // At 20 ms a tick about 15 fit in the wait; three are enough to show that events ran, even on
    // a loaded machine.
    EXPECT_GE(disparos, 3);
}

TEST(Procesos, EsperarProgramaTerminaAlSalirLaAplicacion)
{
    // The program outlives the wait; it is ended here once checked, as it
    // shares this program's output and would hold whoever reads it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString archivoPid = dir.filePath("pid");
    // Neither this nor the -1 below passes the checks, so they fail if the lambda never runs.
    int resultado = -2;
    qint64 transcurrido = -1;
    QElapsedTimer reloj;
    // Started from inside the event loop, so the wait is nested in exec and the exit queued for
    // 200 ms reaches it while the program still sleeps.
    QTimer::singleShot(0, [&] {
        reloj.start();
        // The shell writes its own process id to $0, the argument after the script, and exec then
        // turns that same process into sleep, so the id in the file is the sleeper's.
        resultado = LanzadorProcesos().IniciarYEsperar(
            "sh", {"-c", "echo $$ > \"$0\" && exec sleep 3", archivoPid});
        transcurrido = reloj.elapsed();
    });
    QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // A wait cut short by the application's exit gives 0, the same as a program that ended well.
    EXPECT_EQ(resultado, 0);
    EXPECT_GE(transcurrido, 150);
    // Well under the three seconds of the sleep: the wait ended because of the exit.
    EXPECT_LT(transcurrido, 2500);

    QFile f(archivoPid);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = f.readAll().trimmed().toInt();
    // Text that is not a number reads as 0, and kill with 0 would signal this program's whole
    // process group.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0); // still running: the wait did not wait for it
    ::kill(pid, SIGTERM);
}

TEST(Procesos, EsperarProcesandoEventos)
{
    int disparos = 0;
    QTimer::singleShot(10, [&] { ++disparos; });
    QElapsedTimer reloj;
    reloj.start();
    // Processor time, not elapsed time: a loop that polled for 300 ms would use close to 300, a
    // sleeping one almost none.
    const std::clock_t cpu = std::clock();
    EsperarProcesandoEventos(300);
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    EXPECT_GE(reloj.elapsed(), 300);
    EXPECT_EQ(disparos, 1);
    // Sleeps between events instead of polling.
    EXPECT_LT(cpuMs, 150.0);

    // Zero and negative times must return promptly instead of waiting without end.
    for (int ms : {0, -5}) {
        reloj.restart();
        EsperarProcesandoEventos(ms);
        EXPECT_LT(reloj.elapsed(), 100) << ms;
    }
}
