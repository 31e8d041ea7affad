// The printer layer: installed printers, the default one, one chosen by
// name, and each job on the printer it was sent to.
#include "platform/os/Impresoras.h"
#include "tests/platform/os/ImpresorasFalsas.h"

#include "support/TestSupport.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

TEST(Impresoras, InstalledAndDefaultComeFromTheProvider)
{
    // While this object is alive, the free functions below answer with its printers instead of
    // those of the machine.
    TImpresorasFalsas falsas;
    EXPECT_EQ(ImpresorasInstaladas(), QStringList({"Oficina", "Almacén"}));
    EXPECT_EQ(ImpresoraPredeterminada(), "Oficina");
    EXPECT_EQ(ImpresoraSeleccionada(), "Oficina");
}

TEST(Impresoras, EachJobGoesToTheChosenPrinterOrTheDefaultOne)
{
    // The expected result of choosing is in elegida; the row with an empty name makes no choice,
    // so its elegida is not looked at.
    struct Caso {
        QString elegir; // empty: none chosen
        bool elegida;
        QString impresora;
    };
    const QList<Caso> casos = {
        {"", false, "Oficina"},
        {"Almacén", true, "Almacén"},
        {"almacén", false, "Oficina"}, // names are exact
        {"Garaje", false, "Oficina"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.elegir.toStdString());
        // Made anew for each row, so the choice of the row before is gone: "almacén" must print on
        // Oficina although the previous row chose Almacén. It also keeps the job count at one.
        TImpresorasFalsas falsas;
        if (!c.elegir.isEmpty()) {
            EXPECT_EQ(SeleccionarImpresora(c.elegir), c.elegida);
        }
        ASSERT_TRUE(ImprimirLineasTexto({"Primera", "Segunda"}, QFont(), "Trabajo de prueba"));
        // Stops here if no job arrived, as the lines below index the first one.
        ASSERT_EQ(falsas.trabajos.size(), 1);
        EXPECT_EQ(falsas.trabajos[0].impresora, c.impresora);
        const QByteArray pdf = TImpresorasFalsas::Contenido(falsas.trabajos[0]);
        EXPECT_TRUE(TImpresorasFalsas::EsPdf(pdf));
        EXPECT_TRUE(TImpresorasFalsas::TieneTitulo(pdf, "Trabajo de prueba"));
    }
}

TEST(Impresoras, EveryJobHasItsOwnFileAndLongTextsTheirPages)
{
    TImpresorasFalsas falsas;
    QStringList largas;
    // Enough lines to need more than two pages, which the page count at the end relies on.
    for (int i = 0; i < 400; ++i)
        largas << QStringLiteral("Línea %1").arg(i);
    ASSERT_TRUE(ImprimirLineasTexto({"Corta"}, QFont(), "Uno"));
    ASSERT_TRUE(SeleccionarImpresora("Almacén"));
    ASSERT_TRUE(ImprimirLineasTexto(largas, QFont(), "Dos"));
    // A job painted by its caller.
    {
        // The painter lives in its own block because its destructor ends the painting; the job's
        // file is complete only after that, and it is read further down.
        QPainter lienzo(&PrepararTrabajoImpresion("Tres"));
        lienzo.drawRect(10, 10, 100, 100);
    }
    ASSERT_EQ(falsas.trabajos.size(), 3);
    QStringList archivos;
    for (const auto& t : falsas.trabajos)
        archivos << t.archivo;
    // Two jobs sharing a file would leave fewer than three names here.
    archivos.removeDuplicates();
    EXPECT_EQ(archivos.size(), 3);
    EXPECT_EQ(falsas.trabajos[0].impresora, "Oficina");
    EXPECT_EQ(falsas.trabajos[1].impresora, "Almacén");
    // No printer was chosen for this job: the choice made before the second one still holds.
    EXPECT_EQ(falsas.trabajos[2].impresora, "Almacén");
    const QByteArray uno = TImpresorasFalsas::Contenido(falsas.trabajos[0]);
    const QByteArray dos = TImpresorasFalsas::Contenido(falsas.trabajos[1]);
    const QByteArray tres = TImpresorasFalsas::Contenido(falsas.trabajos[2]);
    EXPECT_TRUE(TImpresorasFalsas::EsPdf(uno));
    EXPECT_TRUE(TImpresorasFalsas::EsPdf(dos));
    EXPECT_TRUE(TImpresorasFalsas::EsPdf(tres));
    EXPECT_EQ(TImpresorasFalsas::Paginas(uno), 1);
    EXPECT_GT(TImpresorasFalsas::Paginas(dos), 2);
    EXPECT_EQ(TImpresorasFalsas::Paginas(tres), 1);
}

TEST(Impresoras, TheSystemsPrintersRefuseAnUnknownName)
{
    // No fakes here, so the printers are whatever the machine has, and the test compares the
    // answers only with each other.
    const QString antes = ImpresoraSeleccionada();
    EXPECT_FALSE(SeleccionarImpresora(""));
    EXPECT_FALSE(SeleccionarImpresora("Ninguna impresora se llama así"));
    EXPECT_EQ(ImpresoraSeleccionada(), antes);
    // Also holds on a machine without printers: the default is then empty, the list does not
    // contain it, and both sides are false. With a default printer both are true.
    EXPECT_EQ(ImpresorasInstaladas().contains(ImpresoraPredeterminada()), !ImpresoraPredeterminada().isEmpty());
}
