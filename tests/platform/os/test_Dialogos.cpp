/*
 * Runs modal dialogs and inspects them from inside their own event loop. A dialog test queues a
 * zero-delay timer and then makes the blocking call; the timer's lambda finds the active modal
 * widget, copies what it shows into locals of the test and closes it, which lets the call return.
 * The checks on those locals come after that. A table test covers which filter texts count as
 * programs.
 */
#include "platform/os/Dialogos.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(Dialogos, MensajeRealEsUnaCajaSimple)
{
    QString texto;
    QString titulo;
    // Starts at a value no correct box gives, so a lambda that stops early or never runs fails the
    // check below.
    int botones = -1;
    // Answers the box as a user would, once it is on screen.
    QTimer::singleShot(0, [&] {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(caja, nullptr);
        texto = caja->text();
        titulo = caja->windowTitle();
        botones = static_cast<int>(caja->standardButtons());
        caja->button(QMessageBox::Ok)->click();
    });
    QApplication::setApplicationDisplayName("Quorix");
    Dialogos().MostrarMensaje("El archivo x no ha sido encontrado.");
    EXPECT_EQ(texto, "El archivo x no ha sido encontrado.");
    EXPECT_EQ(titulo, "Quorix");
    EXPECT_EQ(botones, static_cast<int>(QMessageBox::Ok));
}

TEST(Dialogos, OnlyAFilterOfExeAloneStandsForPrograms)
{
    // Case and a stray blank are ignored, but a second pattern such as *.BAT beside *.EXE makes
    // the filter an ordinary one.
    const std::pair<const char*, bool> casos[] = {
        {"Archivos Ejecutables (*.EXE)", true}, {"Programas (*.exe)", true},   {"(*.Exe )", true},
        {"Todos los Archivos (*)", false},      {"Lotes (*.EXE *.BAT)", false}, {"Textos (*.txt)", false},
    };
    for (const auto& [filtro, programas] : casos)
        EXPECT_EQ(EsFiltroProgramas(filtro), programas) << filtro;
}

// The system dialog with the programs filter chosen lists the folder's
// executable files, with or without an extension, and no other file.
TEST(Dialogos, TheProgramsFilterListsOnlyExecutableFiles)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const auto crear = [&](const QString& nombre, bool ejecutable) {
        QFile f(carpeta.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        QFile::Permissions permisos = QFile::ReadOwner | QFile::WriteOwner;
        if (ejecutable)
            permisos |= QFile::ExeOwner;
        f.setPermissions(permisos);
    };
    crear("gda", true);
    crear("arranque.sh", true);
    crear("notas.txt", false);
    // Has the extension but no execute permission: it must stay out of the list, as permission
    // decides and not the name.
    crear("VIEJO.EXE", false);

    // Processes events while it waits, since a plain sleep would keep the model from receiving the
    // folder's entries.
    const auto esperar = [](int ms) {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    QStringList listados;
    QTimer::singleShot(0, [&] {
        auto* ventana = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(ventana, nullptr);
        auto* vista = ventana->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(vista, nullptr);
        QAbstractItemModel* modelo = vista->model();
        // The folder is read in the background.
        for (int i = 0; i < 200 && modelo->rowCount(vista->rootIndex()) < 2; ++i)
            esperar(10);
        // The loop above stops at two rows; this extra time lets a wrongly listed third file show
        // up before the rows are read.
        esperar(50);
        for (int r = 0; r < modelo->rowCount(vista->rootIndex()); ++r)
            listados << modelo->index(r, 0, vista->rootIndex()).data().toString();
        // Ends the blocking call below, which reports the cancelled dialog as false.
        ventana->reject();
    });
    TDialogoArchivo dialogo;
    dialogo.Carpeta = carpeta.path();
    dialogo.Filtros = {"Archivos Ejecutables (*.EXE)", "Todos los Archivos (*)"};
    QString elegido;
    EXPECT_FALSE(Dialogos().ElegirArchivo(dialogo, elegido));
    listados.sort();
    EXPECT_EQ(listados, QStringList({"arranque.sh", "gda"}));
}
