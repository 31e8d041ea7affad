/*
 * Checks the file and program-launching routines, partly on real files in temporary folders and
 * partly with fakes for the launcher and the message dialogs. Tests that touch the disk build a
 * tree with Escribir, call the routine, then read the result back with Leer or a folder listing;
 * Prefijos and Lineas assemble the text expected from the recursive search. Where a TLanzadorFalso
 * exists, the calls it recorded are examined. Where there is only a TDialogosFalsos, real programs
 * are started and their effects, return values and messages are checked.
 */
#include "genew/common/RutinasArchivos.h"

#include "genew/common/VariablesGlobales.h"
#include "support/TestSupport.h"
#include "tests/platform/os/FakesOs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <gtest/gtest.h>

namespace {

// Missing parent folders are created first, so a test can name "sub/d.txt" directly. The data is
// sure to be in the file once f closes at the end of the function. ASSERT_TRUE returns from this
// helper only, which is why it returns void; the calling test carries on after a failure.
void Escribir(const QString& ruta, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    f.write(datos);
}

// The marker text keeps a file that cannot be opened apart from an empty one, so a comparison with
// expected content also proves that the file exists.
QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

// "/a", "/a/b", ... for the folders of an absolute path.
QStringList Prefijos(const QString& carpeta)
{
    QStringList lineas;
    QString prefijo;
    // Without SkipEmptyParts the empty piece before the leading slash would add a line "/" and
    // turn the next one into "//tmp".
    for (const QString& parte : carpeta.split(u'/', Qt::SkipEmptyParts))
        lineas << (prefijo += u'/' + parte);
    return lineas;
}

// The last line ends in CRLF too, and an empty list gives an empty text.
QString Lineas(const QStringList& lineas)
{
    QString texto;
    for (const QString& l : lineas)
        texto += l + CRLF;
    return texto;
}

} // namespace

TEST(RutinasArchivos, CopiarArchivo)
{
    QTemporaryDir dir;
    const QString origen = dir.filePath("origen.bin");
    Escribir(origen, "nuevo");
    // Marks the source as executable so that the check on the copy shows that permissions travel
    // with the content.
    QFile(origen).setPermissions(QFile::permissions(origen) | QFileDevice::ExeOwner);

    const QString nuevo = dir.filePath("copia.bin");
    EXPECT_TRUE(CopiarArchivo(origen, nuevo));
    EXPECT_EQ(Leer(nuevo), "nuevo");
    EXPECT_TRUE(QFileInfo(nuevo).isExecutable());

    // An existing, longer destination is replaced whole.
    const QString existente = dir.filePath("existente.bin");
    Escribir(existente, "contenido anterior mas largo");
    EXPECT_TRUE(CopiarArchivo(origen, existente));
    EXPECT_EQ(Leer(existente), "nuevo");

    // The first three rows fail because of the source and aim at a file that already has content;
    // the last two fail because of the destination.
    struct Caso {
        const char* nombre;
        QString origen;
        QString destino;
    } fallos[] = {
        {"origen inexistente", dir.filePath("falta.bin"), existente},
        {"origen carpeta", dir.path(), existente},
        {"origen vacio", "", existente},
        {"destino en carpeta inexistente", origen, dir.filePath("no/hay/copia.bin")},
        {"destino carpeta", origen, dir.path()},
    };
    for (const Caso& c : fallos) {
        EXPECT_FALSE(CopiarArchivo(c.origen, c.destino)) << c.nombre;
        // A failed copy must not truncate or remove the destination that was there before, so its
        // content is read again after each row.
        EXPECT_EQ(Leer(existente), "nuevo") << c.nombre;
    }
}

TEST(RutinasArchivos, BorrarArchivos)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    // The names cover the matching rules: B.TXT differs in case, .oculto.txt is hidden, ab.pdf has
    // one character too many for "?.pdf", and sub/d.txt lies below the folder of the mask.
    for (const char* n : {"a.txt", "B.TXT", ".oculto.txt", "c.pdf", "ab.pdf", "sub/d.txt"})
        Escribir(d + n, "x");

    // The rows share one folder that is not refilled, so their order matters: each list holds what
    // is left after that row and those before it. A mask that matches nothing, or whose folder
    // does not exist, still counts as success.
    struct Caso {
        QString mascara;
        bool resultado;
        QStringList quedan; // entries of the folder after the call
    } casos[] = {
        {d + "*.xyz", true, {".oculto.txt", "a.txt", "ab.pdf", "B.TXT", "c.pdf", "sub"}},
        {d + "no-hay/*.*", true, {".oculto.txt", "a.txt", "ab.pdf", "B.TXT", "c.pdf", "sub"}},
        {d + "?.pdf", true, {".oculto.txt", "a.txt", "ab.pdf", "B.TXT", "sub"}},
        {d + "*.txt", true, {"ab.pdf", "sub"}},
        // "*.*" also meets ".", ".." and the subfolder, which are no files.
        {d + "*.*", false, {"sub"}},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(BorrarArchivos(c.mascara), c.resultado) << c.mascara.toStdString();
        // Hidden is needed for .oculto.txt to be listed; without it a hidden file left behind
        // would go unnoticed.
        QStringList quedan = QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Sorting here, ignoring case, makes the order independent of how QDir sorts: "a.txt",
        // "ab.pdf", "B.TXT".
        std::sort(quedan.begin(), quedan.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(quedan, c.quedan) << c.mascara.toStdString();
    }
    // The masks "*.txt" and "*.*" have both run by now, so this shows that deletion does not go
    // down into subfolders.
    EXPECT_TRUE(QFile::exists(d + "sub/d.txt"));
}

TEST(RutinasArchivos, BuscarArchivosRecursivo)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/A";
    Escribir(a + "/x.txt", "x");
    Escribir(a + "/B/y.txt", "y");
    // The search also lists the folders that lead to the starting one. They depend on where the
    // temporary folder was created, so they are computed instead of written out.
    const QStringList raiz = Prefijos(a);

    // The whole tree, each file after its folders, sorted.
    EXPECT_EQ(BuscarArchivosRecursivo(a + "/*.*"), Lineas(raiz + QStringList{a + "/B", a + "/B/y.txt", a + "/x.txt"}));

    // The pattern filters the first level only; deeper levels take everything.
    Escribir(a + "/informe.PDF", "p");
    // A folder whose own name fits the mask is listed with its contents, although dentro.txt does
    // not fit "*.pdf". B does not fit, so neither it nor y.txt appears.
    Escribir(a + "/viejo.pdf/dentro.txt", "d");
    // Neither hidden entry is in the expected list: .oculta does not fit the mask, but .z.pdf does
    // and is still left out.
    Escribir(a + "/.oculta/z.pdf", "z");
    Escribir(a + "/.z.pdf", "z");
    EXPECT_EQ(BuscarArchivosRecursivo(a + "/*.pdf"),
              Lineas(raiz + QStringList{a + "/informe.PDF", a + "/viejo.pdf", a + "/viejo.pdf/dentro.txt"}));

    // Several masks, repeated ones counted once; blank lines ignored.
    EXPECT_EQ(BuscarArchivosRecursivo(a + "/B/*.txt" + CRLF + "\r\n" + a + "/B/*.txt" + CRLF + a + "/*.PDF"),
              Lineas(raiz + QStringList{a + "/B", a + "/B/y.txt", a + "/informe.PDF", a + "/viejo.pdf",
                                        a + "/viejo.pdf/dentro.txt"}));

    // With no mask, or nothing found, the text is empty; the leading folders are not listed on
    // their own.
    EXPECT_EQ(BuscarArchivosRecursivo(""), "");
    EXPECT_EQ(BuscarArchivosRecursivo(a + "/no-hay/*.*"), "");
}

// The link inside B points back to A, so following it would go through A/B/vuelta/B/vuelta without
// end. The expected list contains neither the link nor anything reached through it.
TEST(RutinasArchivos, BuscarArchivosRecursivoConEnlaceCircular)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/A";
    Escribir(a + "/B/y.txt", "y");
    ASSERT_TRUE(QFile::link(a, a + "/B/vuelta"));
    const QString resultado = BuscarArchivosRecursivo(a + "/*.*");
    EXPECT_EQ(resultado, Lineas(Prefijos(a) + QStringList{a + "/B", a + "/B/y.txt"}));
}

TEST(RutinasArchivos, RutaArchivoDATABASETXT)
{
    // The path is a global shared with the other tests of the program, so it is put back at the
    // end. The loop uses EXPECT_EQ, which lets the test reach that line after a mismatch.
    const QString anterior = PathBaseDatosGeneral;
    const std::pair<QString, QString> casos[] = {
        {"", "/DATABASE.TXT"},
        {"/srv/quorix/datos/", "/srv/quorix/datos/DATABASE.TXT"},
        {"/srv/quorix/datos", "/srv/quorix/datos/DATABASE.TXT"},
        {"datos", "datos/DATABASE.TXT"},
    };
    // A slash is added only when the folder does not already end in one; the empty folder
    // therefore gives "/DATABASE.TXT".
    for (const auto& [carpeta, ruta] : casos) {
        PathBaseDatosGeneral = carpeta;
        EXPECT_EQ(RutaArchivoDATABASETXT(), ruta) << carpeta.toStdString();
    }
    PathBaseDatosGeneral = anterior;
}

// The name matches when it is contained in the executable's base name, ignoring case: "ZAVU" is
// found in ZAVUVO. Folders do not count, so "QUORIX" fails although the path has /opt/quorix, and
// an empty name never matches.
TEST(RutinasArchivos, EsPrograma)
{
    struct Caso {
        const char* nombre;
        const char* ejecutable;
        bool esperado;
    } casos[] = {
        {"ZAVUVO.EXE", "/opt/quorix/ZAVUVO", true},
        {"zavuvo.exe", "/opt/quorix/ZAVUVO", true},
        {"ZAVUVO", "/opt/quorix/ZAVUVO", true},
        {"ZAVU", "/opt/quorix/ZAVUVO", true},
        // Names are compared without extension: "kvowin" is not in ZAVUVO.
        {"kvowin", "/opt/quorix/ZAVUVO", false},
        {"QuorixERP.EXE", "/opt/quorix/ZAVUVO", false},
        {"Trevlo.exe", "/opt/quorix/Trevlo", true},
        {"Trevlo.exe", "/opt/quorix/Trevlo.bin", true},
        {"", "/opt/quorix/ZAVUVO", false},
        {"QUORIX", "/opt/quorix/ZAVUVO", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EsProgramaArchivo(c.nombre, c.ejecutable), c.esperado) << c.nombre << " / " << c.ejecutable;

    // This form takes no path and looks at the running program, so these results depend on the
    // test executable being called test_genew_common.
    EXPECT_TRUE(EsPrograma("test_genew_common.exe"));
    EXPECT_TRUE(EsPrograma("GENEW"));
    EXPECT_FALSE(EsPrograma("ZAVUVO.EXE"));
    EXPECT_FALSE(EsPrograma(""));
}

TEST(RutinasArchivos, EjecutarProgramaMensajes)
{
    TLanzadorFalso lanzador;
    TDialogosFalsos dialogos;
    // The quoted part has to arrive as one argument, without its quotes.
    const QString comando = R"(/opt/x/prog "primer argumento" segundo)";
    const QString programa = "/opt/x/prog"; // the arguments may carry the password: never shown
    // Each row pairs the error number of the launch with the text shown to the user. ENOEXEC and
    // EACCES share one text, and E2BIG stands for codes without their own, which are reported by
    // number.
    struct Caso {
        int error;
        QString mensaje;
    } casos[] = {
        {0, ""},
        {ENOMEM, "Memoria o Recursos Insuficientes."},
        {ENOEXEC, "El archivo " + programa + " no es válido o no es una aplicación Win32."},
        {EACCES, "El archivo " + programa + " no es válido o no es una aplicación Win32."},
        {ENOTDIR, "El camino(path) del archivo " + programa + " no ha sido encontrado."},
        {E2BIG, "Error desconocido de tipo " + QString::number(E2BIG) + "."},
    };
    for (const Caso& c : casos) {
        lanzador.error = c.error;
        for (const char* opciones : {"Normal", "Oculto,SinMensaje"}) {
            // Both fakes live through all the rows, so what they recorded must be emptied before
            // each launch.
            dialogos.mensajes.clear();
            lanzador.llamadas.clear();
            EjecutarPrograma(comando, opciones);
            // ASSERT stops the test here when there is no call, because the next lines index the
            // first element.
            ASSERT_EQ(lanzador.llamadas.size(), 1);
            EXPECT_EQ(lanzador.llamadas[0].programa, "/opt/x/prog");
            EXPECT_EQ(lanzador.llamadas[0].argumentos, (QStringList{"primer argumento", "segundo"}));
            EXPECT_FALSE(lanzador.llamadas[0].esperando);
            const QStringList esperado = c.mensaje.isEmpty() || QString(opciones).contains("SinMensaje")
                                             ? QStringList() : QStringList{c.mensaje};
            EXPECT_EQ(dialogos.mensajes, esperado) << c.error << " " << opciones;
        }
    }
}

TEST(RutinasArchivos, EjecutarProgramaLargoMaximo)
{
    TLanzadorFalso lanzador;
    TDialogosFalsos dialogos;
    // "/bin/prog " is 10 characters, and 10 + 244 gives 254, the longest command accepted without
    // waiting.
    const QString cabe = "/bin/prog " + QString(244, u'x');
    ASSERT_EQ(cabe.size(), 254);
    EjecutarPrograma(cabe, "");
    EXPECT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_TRUE(dialogos.mensajes.isEmpty());

    // One character more is refused whole, never cut.
    EjecutarPrograma(cabe + "y", "");
    EXPECT_EQ(lanzador.llamadas.size(), 1);
    ASSERT_EQ(dialogos.mensajes.size(), 1);
    EXPECT_EQ(dialogos.mensajes[0], "El comando del archivo /bin/prog supera los 254 caracteres y no se ha ejecutado.");
    // The count stays at 1: the command is refused again, but SinMensaje silences this message as
    // well.
    EjecutarPrograma(cabe + "y", "SinMensaje");
    EXPECT_EQ(dialogos.mensajes.size(), 1);

    // The waiting routines have a higher limit: 10 + 502 = 512 characters are still launched,
    // while 513 return -1 and leave the number of calls at 2.
    const QString cabeEsperando = "/bin/prog " + QString(502, u'x');
    EXPECT_EQ(EjecutarProgramaYEsperar(cabeEsperando, 1, "WinNT"), 0);
    EXPECT_EQ(lanzador.llamadas.size(), 2);
    EXPECT_TRUE(lanzador.llamadas.last().esperando);
    EXPECT_EQ(EjecutarMSDOSYEsperar(cabeEsperando + "y", 0), -1);
    EXPECT_EQ(lanzador.llamadas.size(), 2);
}

TEST(RutinasArchivos, EjecutarProgramaRechazaLoQueCambiariaSusArgumentos)
{
    // A module's launch line ends with its parameters; the scrambled password goes last.
    const QString clave = "P=105112099098";
    // 260 characters are over the limit of 254 by themselves, whatever program name comes before
    // them.
    const QString largo = QString(260, u'x');
    // The last row leaves its quote open. Reading the program name up to a closing quote would
    // take in the whole line and put the password in the message, so the name must end at the
    // blank.
    struct Caso {
        QString comando;
        QString mensaje;
    } casos[] = {
        // A line break in a value would start another argument.
        {"/bin/prog U=ANA\nP=000 I=ZAVUVO.INI " + clave,
         "El comando del archivo /bin/prog contiene un salto de línea y no se ha ejecutado."},
        {"/bin/prog U=\"ANA\r\nMARTA\" " + clave,
         "El comando del archivo /bin/prog contiene un salto de línea y no se ha ejecutado."},
        // Too long: the program named alone, the password never shown.
        {"/bin/prog I=" + largo + " " + clave, "El comando del archivo /bin/prog supera los 254 caracteres y no se ha ejecutado."},
        {"\"/opt/con blanco/prog\" I=" + largo + " " + clave,
         "El comando del archivo /opt/con blanco/prog supera los 254 caracteres y no se ha ejecutado."},
        {"\"/bin/prog I=" + largo + " " + clave, "El comando del archivo /bin/prog supera los 254 caracteres y no se ha ejecutado."},
    };
    for (const Caso& c : casos) {
        // New fakes for each row start empty, so nothing has to be cleared.
        TLanzadorFalso lanzador;
        TDialogosFalsos dialogos;
        EjecutarPrograma(c.comando, "Normal");
        EXPECT_TRUE(lanzador.llamadas.isEmpty()) << c.comando.toStdString();
        EXPECT_EQ(dialogos.mensajes, QStringList{c.mensaje}) << c.comando.toStdString();
        // Checked apart from the expected text, so that editing a message in the table cannot let
        // the password through unnoticed.
        for (const QString& m : dialogos.mensajes)
            EXPECT_FALSE(m.contains("105112099098")) << m.toStdString();
    }
}

// No launcher fake is created, so the errors come from the system. A missing file in an existing
// folder and a missing folder give different texts, and texto.txt exists but cannot be executed.
TEST(RutinasArchivos, EjecutarProgramaQueNoExiste)
{
    QTemporaryDir dir;
    Escribir(dir.filePath("texto.txt"), "hola");
    TDialogosFalsos dialogos;
    struct Caso {
        QString comando;
        QString mensaje;
    } casos[] = {
        {dir.filePath("falta") + " -x", "El archivo " + dir.filePath("falta") + " no ha sido encontrado."},
        {"\"" + dir.filePath("con blanco") + "\" U=ADMIN P=123456", "El archivo " + dir.filePath("con blanco") + " no ha sido encontrado."},
        {"programa-que-no-existe-en-path", "El archivo programa-que-no-existe-en-path no ha sido encontrado."},
        {dir.filePath("no/hay/falta"), "El camino(path) del archivo " + dir.filePath("no/hay/falta") + " no ha sido encontrado."},
        {dir.filePath("texto.txt"), "El archivo " + dir.filePath("texto.txt") + " no es válido o no es una aplicación Win32."},
        {"", "El archivo  no ha sido encontrado."},
    };
    for (const Caso& c : casos) {
        dialogos.mensajes.clear();
        // SinMensaje is separated by a blank here and by a comma in EjecutarProgramaMensajes; both
        // forms must silence the message. Running it first leaves the list empty for the exact
        // comparison below.
        EjecutarPrograma(c.comando, "Oculto SinMensaje");
        EXPECT_TRUE(dialogos.mensajes.isEmpty()) << c.comando.toStdString();
        EjecutarPrograma(c.comando, "Normal");
        EXPECT_EQ(dialogos.mensajes, QStringList{c.mensaje});

        // One clock covers both waiting calls: they must return -1 soon after the failed launch
        // instead of waiting for a program that never started.
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(EjecutarMSDOSYEsperar(c.comando, 0), -1) << c.comando.toStdString();
        EXPECT_EQ(EjecutarProgramaYEsperar(c.comando, 1, "WinNT"), -1) << c.comando.toStdString();
        EXPECT_LT(reloj.elapsed(), 5000);
    }
}

TEST(RutinasArchivos, EjecutarProgramaDeVerdad)
{
    QTemporaryDir dir;
    TDialogosFalsos dialogos;
    // Blanks, quotes and shell characters in a file name reach the program as they are.
    const QString nombre = dir.filePath(R"(con blancos "comillas" y $(date) ;.txt)");
    // The name goes between quotes, with its own quotes written as \" so that they do not end the
    // argument. With no shell in between, $(date) and the semicolon stay plain text.
    const QString comando = R"(touch ")" + QString(nombre).replace("\"", "\\\"") + "\"";
    EXPECT_EQ(EjecutarMSDOSYEsperar(comando, 0), 0);
    EXPECT_TRUE(QFile::exists(nombre));
    // The folder must hold exactly one file: a name split at its blanks would have made touch
    // create others.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(nombre).fileName()});

    const QString otro = dir.filePath("sin esperar.txt");
    // EjecutarPrograma does not wait, so the file may appear after it returns; the loop looks
    // every 20 ms for up to 10 seconds.
    EjecutarPrograma("touch \"" + otro + "\"", "Minimizado");
    QElapsedTimer reloj;
    reloj.start();
    while (!QFile::exists(otro) && reloj.elapsed() < 10000)
        Esperar(20);
    EXPECT_TRUE(QFile::exists(otro));
    EXPECT_TRUE(dialogos.mensajes.isEmpty());
}

// The timer can fire only if events are processed during the wait, so a plain sleep would fail the
// last check. The wait must also not end before the 100 ms asked for.
TEST(RutinasArchivos, Esperar)
{
    bool disparado = false;
    QTimer::singleShot(10, [&] { disparado = true; });
    QElapsedTimer reloj;
    reloj.start();
    Esperar(100);
    EXPECT_GE(reloj.elapsed(), 100);
    EXPECT_TRUE(disparado);
}
