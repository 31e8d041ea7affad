// The standard dialog components answer through the dialogs seam.
#include "platform/os/Dialogos.h"
#include "platform/ui/Dialogs.h"

#include "support/TestSupport.h"
#include "tests/platform/os/FakesOs.h"

#include <gtest/gtest.h>

TEST(Dialogs, FiltersBecomeTheSystemDialogsForm)
{
    struct Caso {
        QString filtro;
        QStringList esperado;
    };
    // A filter is a row of description|pattern pairs. A pattern already in brackets at the end of
    // its description is not added twice, semicolons become spaces, and *.* becomes * since Qt
    // would otherwise want a dot in the name.
    const Caso casos[] = {
        {"Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*",
         {"Archivos de Texto (*.TXT)", "Todos los Archivos (*)"}},
        {"Imágenes|*.BMP;*.JPG", {"Imágenes (*.BMP *.JPG)"}},
        {"Hojas (*.XLS;*.XLSX)|*.XLS;*.XLSX", {"Hojas (*.XLS *.XLSX)"}},
        // a description without a pattern, or an empty filter, adds nothing
        {"Texto|*.TXT|Suelto", {"Texto (*.TXT)"}},
        {"", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TOpenDialog::NameFilters(c.filtro), c.esperado) << c.filtro.toStdString();
}

TEST(Dialogs, OpenAndSaveAskWithTheirSettingsAndKeepTheNameWhenCancelled)
{
    TDialogosFalsos dialogos;
    TOpenDialog abrir;
    abrir.SetFilter("Texto|*.TXT");
    abrir.SetTitle("Abrir Archivo");
    abrir.SetInitialDir("/tmp");
    abrir.SetFileName("previo.txt");
    // With nothing queued in elecciones the fake answers as a cancelled dialog, yet it still
    // records what was asked.
    EXPECT_FALSE(abrir.Execute());
    EXPECT_EQ(abrir.FileName(), "previo.txt");
    ASSERT_EQ(dialogos.dialogosArchivo.size(), 1);
    // A reference into the fake's list: it is read before the next Execute, which adds an entry
    // and may move the others.
    const TDialogoArchivo& pedido = dialogos.dialogosArchivo[0];
    EXPECT_EQ(pedido.Titulo, "Abrir Archivo");
    EXPECT_EQ(pedido.Carpeta, "/tmp");
    EXPECT_EQ(pedido.NombreInicial, "previo.txt");
    EXPECT_EQ(pedido.Filtros, QStringList{"Texto (*.TXT)"});
    EXPECT_FALSE(pedido.Guardar);
    EXPECT_EQ(pedido.Modo, TDialogoArchivo::TModo::Defecto);

    // A save dialog reached as an open dialog still saves.
    TSaveDialog guardar;
    TOpenDialog& comoAbrir = guardar;
    dialogos.elecciones << "/tmp/nuevo.txt";
    EXPECT_TRUE(comoAbrir.Execute());
    EXPECT_EQ(guardar.FileName(), "/tmp/nuevo.txt");
    EXPECT_TRUE(dialogos.dialogosArchivo[1].Guardar);
    EXPECT_EQ(dialogos.dialogosArchivo[1].Modo, TDialogoArchivo::TModo::Archivos);
}

TEST(Dialogs, ColourFontAndPrinterDialogs)
{
    TDialogosFalsos dialogos;
    TColorDialog color;
    color.SetColor(TColor(0x0000FF)); // red, as blue-green-red
    EXPECT_FALSE(color.Execute());
    EXPECT_EQ(dialogos.coloresMostrados.value(0), QColor(255, 0, 0));
    EXPECT_EQ(color.Color(), TColor(0x0000FF));
    // The bytes swap ends: blue 128 is 0x80 and goes to the top byte, giving 0x800000, as red 255
    // sat in the lowest one.
    dialogos.color = QColor(0, 0, 128);
    EXPECT_TRUE(color.Execute());
    EXPECT_EQ(color.Color(), TColor(0x800000));

    // No font chosen: the font stays. A seam without a font chooser answers
    // as a user who cancels.
    TFontDialog fuente;
    const QFont antes(QStringLiteral("DejaVu Sans"), 9);
    fuente.SetFont(antes);
    EXPECT_FALSE(fuente.Execute());
    EXPECT_EQ(fuente.Font(), antes);
    QFont sinElegir = antes;
    // The qualified name skips any override in the fake and runs the base class's own answer,
    // which must leave the font passed in untouched.
    EXPECT_FALSE(dialogos.TDialogos::ElegirFuente(sinElegir));
    EXPECT_EQ(sinElegir, antes);

    TPrintDialog imprimir;
    TPrinterSetupDialog configurar;
    EXPECT_FALSE(imprimir.Execute());
    dialogos.aceptarImpresora = true;
    EXPECT_TRUE(configurar.Execute());
    // The fake keeps one flag per request, false for the print dialog and true for the setup one,
    // and the cancelled request is listed too.
    EXPECT_EQ(dialogos.impresoras, (QList<bool>{false, true}));
}
