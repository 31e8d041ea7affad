// Page generation of banded reports: the pages of a fixture report in a PDF
// file and on the printer, bands left out by their events, paper and range.
#include "platform/report/InformePrueba.h"
#include "platform/os/ImpresorasFalsas.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(GeneracionInforme, TresPaginasEnPdfConTituloValoresYNumeros)
{
    QTemporaryDir carpeta;
    TInformePrueba f;
    int despues = 0;
    f.informe.AfterPrint = [&](TComponent*) { ++despues; };
    const QString archivo = carpeta.filePath("clientes.pdf");
    QString error;
    ASSERT_TRUE(f.informe.ExportToPDF(archivo, &error)) << error.toStdString();
    EXPECT_EQ(despues, 1);
    EXPECT_EQ(f.informe.PageCount(), 3);
    EXPECT_EQ(TInformePrueba::PaginasPdf(archivo), 3);
    const QStringList paginas = TInformePrueba::TextoPdf(archivo).split(QChar('\f'));
    ASSERT_GE(paginas.size(), 3);
    // The title only on the first page; the header on every one; 24 customers a page.
    EXPECT_TRUE(paginas[0].contains("Listado de clientes"));
    EXPECT_FALSE(paginas[1].contains("Listado de clientes"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Página %1").arg(i + 1))) << i;
        EXPECT_TRUE(paginas[i].contains("Nombre del cliente")) << i;
    }
    EXPECT_TRUE(paginas[0].contains("Cliente 1\n") || paginas[0].contains("Cliente 1 "));
    EXPECT_TRUE(paginas[0].contains("Cliente 23"));
    EXPECT_FALSE(paginas[0].contains("Cliente 26"));
    EXPECT_TRUE(paginas[2].contains("Cliente 60"));
}

TEST(GeneracionInforme, BandasQueSeQuedanFuera)
{
    QTemporaryDir carpeta;
    TInformePrueba f(3);
    // The detail of customer 2 is left out by its event; the header band is disabled.
    f.detalle->BeforePrint = [&](TComponent*, bool& imprimir) {
        imprimir = f.clientes.FieldByName("Codigo")->AsString() != "2";
    };
    f.cabecera->Enabled = false;
    const QString archivo = carpeta.filePath("c.pdf");
    ASSERT_TRUE(f.informe.ExportToPDF(archivo));
    const QString texto = TInformePrueba::TextoPdf(archivo);
    EXPECT_TRUE(texto.contains("Cliente 1"));
    EXPECT_FALSE(texto.contains("Cliente 2"));
    EXPECT_TRUE(texto.contains("Cliente 3"));
    EXPECT_FALSE(texto.contains("Nombre del cliente"));

    // A closed data set prints no detail, but the page is still there.
    f.clientes.Close();
    ASSERT_TRUE(f.informe.ExportToPDF(archivo));
    EXPECT_EQ(TInformePrueba::PaginasPdf(archivo), 1);
    EXPECT_FALSE(TInformePrueba::TextoPdf(archivo).contains("Cliente"));
}

TEST(GeneracionInforme, PapelYOrientacion)
{
    struct Caso {
        TQRPaperSize papel;
        TQRPrinterOrientation orientacion;
        const char* medida; // pdfinfo's "Page size" in points
    };
    const Caso casos[] = {
        {TQRPaperSize::A4, TQRPrinterOrientation::poPortrait, "595 x 842 pts (A4)"},
        {TQRPaperSize::A4, TQRPrinterOrientation::poLandscape, "842 x 595 pts (A4)"},
        {TQRPaperSize::A3, TQRPrinterOrientation::poPortrait, "842 x 1191 pts (A3)"},
    };
    QTemporaryDir carpeta;
    for (const Caso& c : casos) {
        TInformePrueba f(5);
        f.informe.Page.PaperSize = c.papel;
        f.informe.Page.Orientation = c.orientacion;
        const QString archivo = carpeta.filePath("p.pdf");
        ASSERT_TRUE(f.informe.ExportToPDF(archivo));
        const QString info = TInformePrueba::Ejecutar("pdfinfo", {archivo});
        EXPECT_TRUE(info.contains(c.medida)) << c.medida << "\n" << info.toStdString();
    }
}

TEST(GeneracionInforme, ArchivoImposible)
{
    TInformePrueba f(1);
    QString error;
    EXPECT_FALSE(f.informe.ExportToPDF("/proc/no/existe/x.pdf", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(GeneracionInforme, ImpresionConRangoYAjustes)
{
    TImpresorasFalsas impresoras;
    TInformePrueba f;
    f.informe.PrinterSettings.PrinterName = impresoras.nombres.value(1);
    f.informe.PrinterSettings.FirstPage = 2;
    f.informe.PrinterSettings.LastPage = 3;
    QString error;
    ASSERT_TRUE(f.informe.Print(&error)) << error.toStdString();
    ASSERT_EQ(impresoras.trabajos.size(), 1);
    const auto& t = impresoras.trabajos[0];
    EXPECT_EQ(t.impresora, impresoras.nombres.value(1));
    EXPECT_EQ(t.titulo, "Listado de clientes");
    EXPECT_EQ(TInformePrueba::PaginasPdf(t.archivo), 2);
    const QString texto = TInformePrueba::TextoPdf(t.archivo);
    EXPECT_TRUE(texto.contains("Página 2"));
    EXPECT_FALSE(texto.contains("Página 1"));

    // A printer that is not installed prints nothing.
    f.informe.PrinterSettings.PrinterName = "No instalada";
    EXPECT_FALSE(f.informe.Print(&error));
    EXPECT_EQ(impresoras.trabajos.size(), 1);
}

} // namespace

namespace {

TEST(GeneracionInforme, IntervaloFueraDelInformeNoImprimeNada)
{
    TImpresorasFalsas impresoras;
    TInformePrueba f(3); // one page
    f.informe.PrinterSettings.FirstPage = 2;
    QString error;
    EXPECT_FALSE(f.informe.Print(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(impresoras.trabajos.value(0).archivo));
}

} // namespace
