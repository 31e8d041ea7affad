/*
 * Covers the frame's file loading and open dialog, and the free routines that run programs and
 * write command files. Most tests declare a fake dialog or launcher first; having it in scope is
 * enough for the code under test to use it, and afterwards it holds the calls and messages to
 * compare. Two tests go further, one answering a real Qt dialog and the other starting real
 * processes. Files are made in a temporary folder that goes away with each test.
 */
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/TStringList.h"
#include "support/TestSupport.h"
#include "tests/platform/os/FakesOs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT here leaves only this helper, so the calling test goes on. The file closes when
// the function returns, so the bytes are written before the code under test reads them.
void Escribir(const QString& ruta, const QByteArray& datos)
{
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(datos);
}

// An unreadable file also gives an empty array, so compare the result with non-empty content.
QByteArray Leer(const QString& ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

// ---- LoadFromFile ----

TEST(LoadFromFile, CargaUnaListaYNoTocaLaListaSiFaltaElArchivo)
{
    QTemporaryDir dir;
    Escribir(dir.filePath("mapa.txt"), "uno=1\r\ndos=2\r\n");
    TStringList lista;
    lista.Add("previo");

    EXPECT_FALSE(TfGENEINIC::LoadFromFile(&lista, dir.filePath("falta.txt")));
    EXPECT_FALSE(TfGENEINIC::LoadFromFile(&lista, ""));
    EXPECT_FALSE(TfGENEINIC::LoadFromFile(&lista, dir.path())); // a folder is not a file
    // The cast chooses the list overload; there is also one for pixmaps, and a bare nullptr would
    // not tell them apart.
    EXPECT_FALSE(TfGENEINIC::LoadFromFile(static_cast<TStringList*>(nullptr), dir.filePath("mapa.txt")));
    // Text() ends each line with a line break, the last one too, hence "previo" plus CRLF. All
    // four refusals above left the list alone.
    EXPECT_EQ(lista.Text(), "previo" + CRLF);

    EXPECT_TRUE(TfGENEINIC::LoadFromFile(&lista, dir.filePath("mapa.txt")));
    EXPECT_EQ(lista.Text(), "uno=1" + CRLF + "dos=2" + CRLF);
}

TEST(LoadFromFile, UnArchivoIlegibleVaciaLaLista)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("cerrado.txt");
    Escribir(ruta, "x\r\n");
    // The owner may write but not read, so the file exists and only opening it fails.
    ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::WriteOwner));
    if (QFile(ruta).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "root reads any file";
    TStringList lista;
    lista.Add("previo");
    EXPECT_FALSE(TfGENEINIC::LoadFromFile(&lista, ruta));
    // Unlike a missing file, which leaves the list as it was, a file that exists but cannot be
    // read costs the list its old line.
    EXPECT_EQ(lista.Count(), 0);
}

TEST(LoadFromFile, UnaImagenDanadaDaFalsoSinMensajeYConservaLaAnterior)
{
    TDialogosFalsos dialogos;
    QTemporaryDir dir;
    QImage roja(4, 3, QImage::Format_RGB32);
    roja.fill(Qt::red);
    ASSERT_TRUE(roja.save(dir.filePath("logo.png")));
    // The bytes start with "BM", the bitmap signature, so name and beginning both look right and
    // the failure comes from the content.
    Escribir(dir.filePath("danada.bmp"), "BM esto no es una imagen");

    QPixmap imagen;
    EXPECT_TRUE(TfGENEINIC::LoadFromFile(&imagen, dir.filePath("logo.png")));
    EXPECT_EQ(imagen.size(), QSize(4, 3));
    EXPECT_FALSE(TfGENEINIC::LoadFromFile(&imagen, dir.filePath("danada.bmp")));
    EXPECT_FALSE(TfGENEINIC::LoadFromFile(&imagen, dir.filePath("falta.png")));
    // Still the size of the first image: neither the damaged file nor the missing one replaced it.
    EXPECT_EQ(imagen.size(), QSize(4, 3));
    EXPECT_TRUE(dialogos.mensajes.isEmpty());
}

// ---- DlgAbrirArchivo ----

TEST(DlgAbrirArchivo, PideElDialogoSegunLasOpciones)
{
    TDialogosFalsos dialogos;
    // Answers are taken in order, one for each dialog; the empty one stands for a cancelled
    // dialog.
    dialogos.elecciones << "/datos/copias" << "" << "/datos/a.txt" << "/datos/b.txt";

    QString carpeta = "/datos";
    EXPECT_TRUE(TfGENEINIC::DlgAbrirArchivo("Seleccione la carpeta", carpeta, "Carpetas,Ocultos"));
    EXPECT_EQ(carpeta, "/datos/copias");
    // Cancelled: the folder stays.
    EXPECT_FALSE(TfGENEINIC::DlgAbrirArchivo("Otra", carpeta, "Carpetas"));
    EXPECT_EQ(carpeta, "/datos/copias");
    QString archivo;
    EXPECT_TRUE(TfGENEINIC::DlgAbrirArchivo("Examinar", archivo, "Archivos"));
    // Without options the dialog is still shown, but in the Defecto mode checked below.
    EXPECT_TRUE(TfGENEINIC::DlgAbrirArchivo("Examinar", archivo, ""));

    ASSERT_EQ(dialogos.dialogosArchivo.size(), 4);
    const TDialogoArchivo& primero = dialogos.dialogosArchivo[0];
    EXPECT_EQ(primero.Titulo, "Seleccione la carpeta");
    EXPECT_EQ(primero.TextoAceptar, "Seleccionar");
    EXPECT_EQ(primero.Carpeta, "/datos");
    // The value passed in serves twice, as the starting folder and as the initial name.
    EXPECT_EQ(primero.NombreInicial, "/datos");
    EXPECT_EQ(primero.Modo, TDialogoArchivo::TModo::Carpetas);
    EXPECT_TRUE(primero.MostrarOcultos);
    EXPECT_FALSE(dialogos.dialogosArchivo[1].MostrarOcultos);
    EXPECT_EQ(dialogos.dialogosArchivo[2].Modo, TDialogoArchivo::TModo::Archivos);
    EXPECT_EQ(dialogos.dialogosArchivo[3].Modo, TDialogoArchivo::TModo::Defecto);
}

// The real dialog, answered as a user would once it is on screen.
TEST(DlgAbrirArchivo, ElDialogoRealEligeCarpetasYMuestraOcultas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(".oculta"));
    const QString oculta = QDir(dir.path()).filePath(".oculta");
    QFileDialog::FileMode modo = QFileDialog::AnyFile;
    bool soloCarpetas = false;
    bool ocultos = false;
    QString aceptar;
    QString titulo;
    // A zero timer fires only when an event loop runs, here the one inside the modal dialog. It
    // must therefore be set before the call, which blocks until the dialog closes; the captured
    // locals outlive it.
    QTimer::singleShot(0, [&] {
        auto* ventana = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(ventana, nullptr);
        modo = ventana->fileMode();
        soloCarpetas = ventana->testOption(QFileDialog::ShowDirsOnly);
        ocultos = ventana->filter().testFlag(QDir::Hidden);
        aceptar = ventana->labelText(QFileDialog::Accept);
        titulo = ventana->windowTitle();
        ventana->selectFile(oculta);
        // accept() is protected in QFileDialog, so it is invoked by name as a slot.
        QMetaObject::invokeMethod(ventana, "accept");
    });
    QString carpeta = dir.path();
    EXPECT_TRUE(TfGENEINIC::DlgAbrirArchivo("Seleccione la carpeta destino", carpeta, "Carpetas,Ocultos"));
    EXPECT_EQ(modo, QFileDialog::Directory);
    EXPECT_TRUE(soloCarpetas);
    EXPECT_TRUE(ocultos);
    EXPECT_EQ(aceptar, "Seleccionar");
    EXPECT_EQ(titulo, "Seleccione la carpeta destino");
    // Compared in canonical form because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(carpeta).canonicalPath(), QDir(oculta).canonicalPath());

    QTimer::singleShot(0, [] {
        if (auto* ventana = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            ventana->reject();
    });
    QString anterior = dir.path();
    EXPECT_FALSE(TfGENEINIC::DlgAbrirArchivo("Examinar", anterior, "Archivos"));
    EXPECT_EQ(anterior, dir.path());
}

// ---- Programs and command files ----

TEST(EjecutarProcesoYEsperar, LanzaConListaDeArgumentosYEspera)
{
    TLanzadorFalso lanzador;
    TDialogosFalsos dialogos;
    // The second argument is a whole command line. Its first word repeats the program and is
    // dropped, and the quotes keep "/tmp/con blancos.INI" as one argument.
    EjecutarProcesoYEsperar("/opt/quorix/KVOLEXTDX", "KVOLEXTDX AbrirDocumentoWord \"/tmp/con blancos.INI\"");
    // With no program given, the first word of the command line becomes the program.
    EjecutarProcesoYEsperar("", "/usr/bin/herramienta -x \"a b\" ; rm -rf /");
    ASSERT_EQ(lanzador.llamadas.size(), 2);
    EXPECT_EQ(lanzador.llamadas[0].programa, "/opt/quorix/KVOLEXTDX");
    EXPECT_EQ(lanzador.llamadas[0].argumentos, (QStringList{"AbrirDocumentoWord", "/tmp/con blancos.INI"}));
    EXPECT_TRUE(lanzador.llamadas[0].esperando);
    // Shell syntax is only more arguments.
    EXPECT_EQ(lanzador.llamadas[1].programa, "/usr/bin/herramienta");
    EXPECT_EQ(lanzador.llamadas[1].argumentos, (QStringList{"-x", "a b", ";", "rm", "-rf", "/"}));
    EXPECT_TRUE(dialogos.mensajes.isEmpty());

    // ENOENT is 2, the number that ends the expected message.
    lanzador.error = ENOENT;
    EjecutarProcesoYEsperar("noexiste", "noexiste");
    EXPECT_EQ(dialogos.mensajes, QStringList{"Error de Creación del Proceso: 2"});
}

TEST(EjecutarProcesoYEsperar, UnArchivoDeOrdenesEjecutaSusLineasSinInterprete)
{
    QTemporaryDir dir;
    const QString bat = dir.filePath("TRABAJO.BAT");
    const QString bien = dir.filePath("hecho.txt");
    const QString mal = dir.filePath("mal.txt");
    const QString touch = QStandardPaths::findExecutable("touch");
    ASSERT_FALSE(touch.isEmpty());
    TDialogosFalsos dialogos;
    // The echo, rem, :: and blank lines must start nothing, and the @ before touch is not part of
    // the program's name. No fake launcher is declared here, so both touch lines really run.
    Escribir(bat, ("@echo off\r\nrem una nota\r\n:: otra\r\n\r\n@" + touch + " \"" + bien + "\"\r\n" + touch + " "
                   + dir.filePath("x") + " > " + mal + "\r\n")
                      .toUtf8());

    // The programs start in the current folder, where touch would leave ">".
    const QString actual = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EjecutarProcesoYEsperar(bat, bat);
    // Restored before the checks, so that a failure does not leave later tests in the temporary
    // folder.
    QDir::setCurrent(actual);
    EXPECT_TRUE(QFile::exists(bien));
    // No shell: the redirection was two more files for touch to create.
    EXPECT_TRUE(QFile::exists(dir.filePath("x")));
    EXPECT_TRUE(QFile::exists(dir.filePath(">")));
    EXPECT_TRUE(dialogos.mensajes.isEmpty());

    // A line that cannot be started stops the file and is reported.
    Escribir(bat, ("no-existe-este-programa\r\n" + touch + " " + dir.filePath("despues") + "\r\n").toUtf8());
    // The command file is recognised from the command line alone, with the program left empty.
    EjecutarProcesoYEsperar("", bat);
    EXPECT_EQ(dialogos.mensajes, QStringList{"Error de Creación del Proceso: 2"});
    EXPECT_FALSE(QFile::exists(dir.filePath("despues")));
}

TEST(CrearArchivoBat, EscribeLasLineasEnWindows1252YEsperaUnSegundo)
{
    TDialogosFalsos dialogos;
    QTemporaryDir dir;
    const QString bat = dir.filePath("X.BAT");
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_TRUE(CrearArchivoBat(bat, "KVOLEXTDX Año\r\nsegunda"));
    // The wait is part of the result: the call takes at least 1000 ms, and the failing one below
    // does too.
    EXPECT_GE(reloj.elapsed(), 1000);
    // In Windows-1252 ñ is the single byte F1, where UTF-8 would use two. The last line gains a
    // line break it did not have.
    EXPECT_EQ(Leer(bat), QByteArray("KVOLEXTDX A\xF1o\r\nsegunda\r\n"));

    reloj.restart();
    // The folder does not exist, so the file cannot be created. Only the start of the message is
    // compared, since the reason after it comes from the system.
    EXPECT_FALSE(CrearArchivoBat(dir.filePath("no/existe/X.BAT"), "x"));
    EXPECT_GE(reloj.elapsed(), 1000);
    ASSERT_EQ(dialogos.mensajes.size(), 1);
    EXPECT_TRUE(dialogos.mensajes[0].startsWith("Error de Creación del Archivo (.bat). Motivo: "));
}

} // namespace
