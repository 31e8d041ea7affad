// Texts printed page by page under their title, with the margin of the
// options, on the printer chosen last.
#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "tests/genew/datamodule/MensajesPrueba.h"
#include "tests/platform/os/ImpresorasFalsas.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ImprimirTexto, TitleMarginAndLines)
{
    struct Caso {
        QString texto, titulo, opciones;
        QStringList lineas;
    };
    // The margin counts as empty lines above the title and as spaces on both sides of the title
    // and of each text line. "Margen=3" gives three empty lines, the title in capitals between
    // three spaces, an unpadded empty line, then the text. CR, LF and CR LF each end a line and a
    // final line end adds none. An empty title or line is padded too, two spaces at "Margen=1". A
    // negative or non-numeric margin counts as zero.
    const QList<Caso> casos = {
        {"uno\r\ndos", "Título", "Margen=3", {"", "", "", "   TÍTULO   ", "", "   uno   ", "   dos   "}},
        {"uno\r\ndos\r\n", "Lista", "", {"LISTA", "", "uno", "dos"}},
        {"a\nb\rc\r\n\r\nd", "", "Otra=1\r\nMargen=1", {"", "  ", "", " a ", " b ", " c ", "  ", " d "}},
        {"", "Vacío", "Margen=abc", {"VACÍO", ""}},
        {"x", "T", "Margen=-2", {"T", "", "x"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.texto + "|" + c.opciones).toStdString());
        EXPECT_EQ(TModuloDatos::LineasImprimirTexto(c.texto, c.titulo, c.opciones), c.lineas);
    }
    // A margin beyond reason is held at a hundred.
    const QStringList enorme = TModuloDatos::LineasImprimirTexto("x", "T", "Margen=100000000");
    // A hundred empty lines, the title, the empty line under it and "x" make 103.
    EXPECT_EQ(enorme.size(), 100 + 3);
    EXPECT_EQ(enorme.last(), QString(100, ' ') + "x" + QString(100, ' '));
}

TEST(ImprimirTexto, OneJobOnTheChosenPrinterAndAWarningWhenItFails)
{
    TServicioMensaje anterior = ServicioMensaje;
    ServicioMensaje = &AnotarMensaje;
    avisos.clear();
    {
        TImpresorasFalsas falsas;
        ASSERT_TRUE(SeleccionarImpresora("Almacén"));
        // Three hundred lines overflow one page, so the checks below prove that several pages
        // still make a single job.
        QString largo;
        for (int i = 0; i < 300; ++i)
            largo += QStringLiteral("Línea %1\r\n").arg(i);
        TModuloDatos::ImprimirTexto(largo, "Listado de prueba", "Margen=2");
        ASSERT_EQ(falsas.trabajos.size(), 1);
        EXPECT_EQ(falsas.trabajos[0].impresora, "Almacén");
        const QByteArray pdf = TImpresorasFalsas::Contenido(falsas.trabajos[0]);
        EXPECT_TRUE(TImpresorasFalsas::EsPdf(pdf));
        EXPECT_TRUE(TImpresorasFalsas::TieneTitulo(pdf, "Listado de prueba"));
        EXPECT_GT(TImpresorasFalsas::Paginas(pdf), 1);
        EXPECT_TRUE(avisos.isEmpty());

        // The failure comes back as a warning of kind "A"; no exception leaves ImprimirTexto.
        falsas.fallar = true;
        TModuloDatos::ImprimirTexto("texto", "Título", "");
        EXPECT_EQ(avisos, QStringList({"A|¡Error Imprimiendo el texto!"}));
    }
    ServicioMensaje = anterior;
}
