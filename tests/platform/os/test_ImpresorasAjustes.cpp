// Device settings of the printer: every job is readied with the duplex,
// colour and paper source set last, and they stay for the jobs after it.
#include "platform/os/Impresoras.h"
#include "tests/platform/os/ImpresorasFalsas.h"

#include "support/TestSupport.h"

#include <QFont>
#include <QPainter>
#include <gtest/gtest.h>

TEST(ImpresorasAjustes, EachJobIsReadiedWithTheSettingsSetLast)
{
    const TAjustesDispositivo anteriores = AjustesDispositivoImpresora();
    const QList<TAjustesDispositivo> casos = {
        {},
        {QPrinter::DuplexLongSide, QPrinter::GrayScale, QPrinter::Manual},
        {QPrinter::DuplexShortSide, QPrinter::Color, QPrinter::Envelope},
    };
    TImpresorasFalsas falsas;
    for (const TAjustesDispositivo& c : casos) {
        SCOPED_TRACE(int(c.Duplex));
        SetAjustesDispositivoImpresora(c);
        EXPECT_EQ(AjustesDispositivoImpresora(), c);
        ASSERT_TRUE(ImprimirLineasTexto({"Primera"}, QFont(), "Con ajustes"));
        // Printing leaves them as they were for the next job.
        EXPECT_EQ(AjustesDispositivoImpresora(), c);
        EXPECT_EQ(falsas.trabajos.last().ajustes, c);
        EXPECT_EQ(Impresora().colorMode(), c.Color);
        EXPECT_EQ(Impresora().paperSource(), c.Bandeja);
        EXPECT_TRUE(TImpresorasFalsas::EsPdf(TImpresorasFalsas::Contenido(falsas.trabajos.last())));
    }
    // Another printer chosen keeps them; a job painted by its caller too.
    ASSERT_TRUE(SeleccionarImpresora("Almacén"));
    {
        QPainter lienzo(&PrepararTrabajoImpresion("Pintado"));
        lienzo.drawText(10, 10, "Hola");
    }
    EXPECT_EQ(falsas.trabajos.last().impresora, "Almacén");
    EXPECT_EQ(falsas.trabajos.last().ajustes, casos.last());
    SetAjustesDispositivoImpresora(anteriores);
}
