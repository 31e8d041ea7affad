// The user's daily tasks as crontab entries, against a fake crontab program
// on PATH that keeps its table in a file and logs its arguments.
#include "platform/os/TareasProgramadas.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The function returns void because ASSERT_TRUE needs it. A failed assertion leaves only this
// helper, and the calling test goes on.
void Escribir(const QString& ruta, const QByteArray& datos, bool ejecutable = false)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
    f.close();
    if (ejecutable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What cron does with a command field before handing it to sh: "\%" is a
// "%", an unescaped "%" ends the command (the rest is standard input).
QString ComandoSegunCron(const QString& Campo)
{
    QString r;
    bool escapado = false;
    for (const QChar c : Campo) {
        if (escapado) {
            // Only "\%" loses its backslash. In "\x" both characters stay, and in "\\%" the second
            // backslash uses up the first, so the "%" ends the command.
            if (c != u'%')
                r += u'\\';
            r += c;
            escapado = false;
        } else if (c == u'\\') {
            escapado = true;
        } else if (c == u'%') {
            break;
        } else {
            r += c;
        }
    }
    // A backslash at the very end has nothing to escape and is put back as it was.
    if (escapado)
        r += u'\\';
    return r;
}

class TareasProgramadas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Kept for TearDown, because the environment belongs to the whole process and would carry
        // over to later tests.
        pathAnterior = qgetenv("PATH");
        bin = dir.filePath("bin");
        QDir().mkpath(bin);
        tabla = dir.filePath("tabla");
        registro = dir.filePath("registro");
        Escribir(bin + "/crontab",
                 "#!/bin/sh\n"
                 "printf '%s\\n' \"$*\" >> \"$CRON_FALSO_REGISTRO\"\n"
                 "case \"$1\" in\n"
                 "  -l) [ -f \"$CRON_FALSO_TABLA\" ] || { echo \"no crontab for $(id -un)\" >&2; exit 1; }\n"
                 "      cat \"$CRON_FALSO_TABLA\" ;;\n"
                 "  -) cat > \"$CRON_FALSO_TABLA\" ;;\n"
                 "  *) echo \"uso\" >&2; exit 2 ;;\n"
                 "esac\n",
                 true);
        qputenv("CRON_FALSO_TABLA", tabla.toUtf8());
        qputenv("CRON_FALSO_REGISTRO", registro.toUtf8());
        // The fake directory goes first so that its crontab is found before a real one, and the
        // old PATH stays behind it because the script needs cat and id.
        qputenv("PATH", bin.toUtf8() + ":" + pathAnterior);
    }
    void TearDown() override
    {
        qputenv("PATH", pathAnterior);
        qunsetenv("CRON_FALSO_TABLA");
        qunsetenv("CRON_FALSO_REGISTRO");
    }
    // The entry lines (no comments) of the table.
    QStringList Entradas() const
    {
        QStringList r;
        for (const QString& l : Leer(tabla).split(u'\n', Qt::SkipEmptyParts))
            if (!l.startsWith(u'#'))
                r << l;
        return r;
    }

    QTemporaryDir dir;
    QByteArray pathAnterior;
    QString bin, tabla, registro;
};

TEST_F(TareasProgramadas, CreatingTwiceLeavesOneEntryPerNameAndKeepsTheUsersOwn)
{
    Escribir(tabla, "MAILTO=ana\n15 3 * * 1 /usr/bin/propio\n");
    CrearTareaProgramadaDiaria("Backup Quorix KVO", 1, 30, "/opt/q/runner", {"a"});
    CrearTareaProgramadaDiaria("Semaforos VNE", 22, 0, "/opt/q/estado", {});
    // The same name again replaces the entry: the old one is removed and the new one goes to the
    // end, which is why "Semaforos VNE" comes first in the expected table.
    CrearTareaProgramadaDiaria("Backup Quorix KVO", 2, 5, "/opt/q/runner", {"b"});
    EXPECT_EQ(Leer(tabla), "MAILTO=ana\n15 3 * * 1 /usr/bin/propio\n"
                           "# Tarea programada: Semaforos VNE\n0 22 * * * '/opt/q/estado'\n"
                           "# Tarea programada: Backup Quorix KVO\n5 2 * * * '/opt/q/runner' 'b'\n");

    EliminarTareaProgramada("Semaforos VNE");
    EliminarTareaProgramada("Semaforos VNE"); // gone already: no error, nothing written
    EXPECT_EQ(Entradas(), QStringList({"MAILTO=ana", "15 3 * * 1 /usr/bin/propio", "5 2 * * * '/opt/q/runner' 'b'"}));
    // Each write is logged as a line "-", while a listing is logged as "-l" and does not match.
    // Three creations and one effective removal make four; the second removal adds none.
    EXPECT_EQ(Leer(registro).count("-\n"), 4) << Leer(registro).toStdString();
}

TEST_F(TareasProgramadas, AUserWithoutATableGetsOne)
{
    // With no table file the fake "-l" exits with 1, and that has to be taken as an empty table
    // and not as an error.
    CrearTareaProgramadaDiaria("Semaforos VNE", 0, 0, "/opt/q/estado", {"I=/x/ZAVUVO.INI"});
    EXPECT_EQ(Entradas(), QStringList({"0 0 * * * '/opt/q/estado' 'I=/x/ZAVUVO.INI'"}));
}

// The entry run as cron runs it: "%" translated, then sh -c.
TEST_F(TareasProgramadas, ArgumentsReachTheProgramIntactThroughCronAndTheShell)
{
    // The folder name gathers what cron or sh would interpret: blanks, a single quote, "%", a
    // backslash before "%", a variable and a command in backquotes.
    const QString carpeta = dir.filePath("Programas d'Ana 100% \\%x $HOME `id`");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString salida = dir.filePath("argumentos");
    const QString runner = carpeta + "/runner";
    Escribir(runner, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ARGUMENTOS_SALIDA\"\n", true);
    qputenv("ARGUMENTOS_SALIDA", salida.toUtf8());
    // The empty argument checks that it is passed on as a word of its own; if it were dropped, the
    // output would be one line short.
    const QStringList argumentos = {carpeta + "/runner.cfg", "I=" + carpeta + "/ZAVUVO.INI", "", "a\\b", "50%"};
    CrearTareaProgramadaDiaria("Backup Quorix KVO", 1, 30, runner, argumentos);

    const QStringList entradas = Entradas();
    ASSERT_EQ(entradas.size(), 1);
    ASSERT_TRUE(entradas[0].startsWith("30 1 * * * "));
    // Cuts off the five schedule fields and the blank after them, 11 characters, leaving the
    // command field that cron would process.
    const QString comando = ComandoSegunCron(entradas[0].mid(QString("30 1 * * * ").size()));
    QProcess sh;
    sh.start("/bin/sh", {"-c", comando});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    EXPECT_EQ(Leer(salida), argumentos.join('\n') + '\n');
    qunsetenv("ARGUMENTOS_SALIDA");
}

TEST_F(TareasProgramadas, FailuresAreReportedAndWriteNothing)
{
    // A line break in the name, the program or an argument would split the entry into several
    // crontab lines, and hour 24 is past the last valid one, 23.
    struct Caso {
        const char* nombre;
        const char* programa;
        QStringList argumentos;
        int hora;
    } casos[] = {
        {"Dos\nlineas", "/opt/q/runner", {}, 1},
        {"Backup Quorix KVO", "/opt/q/run\nner", {}, 1},
        {"Backup Quorix KVO", "/opt/q/runner", {"a\nb"}, 1},
        {"Backup Quorix KVO", "/opt/q/runner", {}, 24},
    };
    Escribir(tabla, "15 3 * * 1 /usr/bin/propio\n");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_THROW(CrearTareaProgramadaDiaria(c.nombre, c.hora, 0, c.programa, c.argumentos), Exception);
    }
    // The user's own line is still the whole table after the four refused creations.
    EXPECT_EQ(Leer(tabla), "15 3 * * 1 /usr/bin/propio\n");

    // No crontab program at all.
    qputenv("PATH", dir.filePath("vacia").toUtf8());
    // PATH now names a directory that was not created, so crontab cannot be found. TearDown puts
    // the old value back even if the test fails here.
    try {
        CrearTareaProgramadaDiaria("Backup Quorix KVO", 1, 0, "/opt/q/runner", {});
        FAIL() << "created without crontab";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "¡Error creando la tarea programada!");
    }
}

TEST(ComandoTareaProgramada, QuotesEveryWordForCronsShell)
{
    // A single quote is written by closing the quotes, adding \' and opening them again. In a\%
    // the quotes are closed and reopened between the backslash and the escaped "%": cron then
    // turns 'a\''\%' into 'a\''%', which sh reads as a\%. Left together, the two backslashes would
    // pair up and the bare "%" would end the command.
    const struct {
        QString programa;
        QStringList argumentos;
        const char* comando;
    } casos[] = {
        {"/a b/c", {}, "'/a b/c'"},
        {"/x", {"it's"}, "'/x' 'it'\\''s'"},
        {"/x", {"100%"}, "'/x' '100\\%'"},
        {"/x", {"a\\%"}, "'/x' 'a\\''\\%'"},
        {"/x", {""}, "'/x' ''"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ComandoTareaProgramada(c.programa, c.argumentos), QString::fromUtf8(c.comando));
}

} // namespace
