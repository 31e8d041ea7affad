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
    // The handler counts its calls to show that it runs once for the whole report and not once for
    // each of the three pages.
    f.informe.AfterPrint = [&](TComponent*) { ++despues; };
    const QString archivo = carpeta.filePath("clientes.pdf");
    QString error;
    ASSERT_TRUE(f.informe.ExportToPDF(archivo, &error)) << error.toStdString();
    EXPECT_EQ(despues, 1);
    EXPECT_EQ(f.informe.PageCount(), 3);
    EXPECT_EQ(TInformePrueba::PaginasPdf(archivo), 3);
    const QStringList paginas = TInformePrueba::TextoPdf(archivo).split(QChar('\f'));
    // pdftotext ends each page with a form feed, so the split leaves an extra piece after the last
    // page; hence at least three and not exactly three.
    ASSERT_GE(paginas.size(), 3);
    // The title only on the first page; the header on every one; 24 customers a page.
    EXPECT_TRUE(paginas[0].contains("Listado de clientes"));
    EXPECT_FALSE(paginas[1].contains("Listado de clientes"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Página %1").arg(i + 1))) << i;
        EXPECT_TRUE(paginas[i].contains("Nombre del cliente")) << i;
    }
    // "Cliente 1" alone would also be found in "Cliente 10", so the character after the number is
    // part of the search.
    EXPECT_TRUE(paginas[0].contains("Cliente 1\n") || paginas[0].contains("Cliente 1 "));
    // Customers 24 and 25, on either side of the expected page break, are left unchecked, so a
    // shift of one row does not fail the test.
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
        // The event runs with the data set on the record about to be printed, so it can decide
        // from the field's value; false leaves out that one band.
        imprimir = f.clientes.FieldByName("Codigo")->AsString() != "2";
    };
    f.cabecera->Enabled = false;
    const QString archivo = carpeta.filePath("c.pdf");
    ASSERT_TRUE(f.informe.ExportToPDF(archivo));
    const QString texto = TInformePrueba::TextoPdf(archivo);
    EXPECT_TRUE(texto.contains("Cliente 1"));
    // With three customers in all, no "Cliente 20" can produce a false match here.
    EXPECT_FALSE(texto.contains("Cliente 2"));
    EXPECT_TRUE(texto.contains("Cliente 3"));
    EXPECT_FALSE(texto.contains("Nombre del cliente"));

    // A closed data set prints no detail, but the page is still there.
    f.clientes.Close();
    ASSERT_TRUE(f.informe.ExportToPDF(archivo));
    EXPECT_EQ(TInformePrueba::PaginasPdf(archivo), 1);
    // The search is case sensitive, so the title "Listado de clientes", still printed, does not
    // match.
    EXPECT_FALSE(TInformePrueba::TextoPdf(archivo).contains("Cliente"));
}

TEST(GeneracionInforme, PapelYOrientacion)
{
    struct Caso {
        TQRPaperSize papel;
        TQRPrinterOrientation orientacion;
        const char* medida; // pdfinfo's "Page size" in points
    };
    // Points are 1/72 inch: A4 is 210 x 297 mm, and 210 / 25.4 * 72 gives 595 and 297 gives 842.
    // Landscape swaps the two, and A3's long side of 420 mm gives 1191.
    const Caso casos[] = {
        {TQRPaperSize::A4, TQRPrinterOrientation::poPortrait, "595 x 842 pts (A4)"},
        {TQRPaperSize::A4, TQRPrinterOrientation::poLandscape, "842 x 595 pts (A4)"},
        {TQRPaperSize::A3, TQRPrinterOrientation::poPortrait, "842 x 1191 pts (A3)"},
    };
    QTemporaryDir carpeta;
    for (const Caso& c : casos) {
        // A new report for each case keeps the paper and orientation of one from reaching the
        // next.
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
    // No directory can be made under /proc, even by root, so the export fails whoever runs the
    // tests.
    EXPECT_FALSE(f.informe.ExportToPDF("/proc/no/existe/x.pdf", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(GeneracionInforme, ImpresionConRangoYAjustes)
{
    TImpresorasFalsas impresoras;
    TInformePrueba f;
    // Takes the second fake printer, so a job that ignored the setting and went to the first one
    // would be noticed.
    f.informe.PrinterSettings.PrinterName = impresoras.nombres.value(1);
    f.informe.PrinterSettings.FirstPage = 2;
    f.informe.PrinterSettings.LastPage = 3;
    QString error;
    ASSERT_TRUE(f.informe.Print(&error)) << error.toStdString();
    ASSERT_EQ(impresoras.trabajos.size(), 1);
    const auto& t = impresoras.trabajos[0];
    EXPECT_EQ(t.impresora, impresoras.nombres.value(1));
    EXPECT_EQ(t.titulo, "Listado de clientes");
    // Pages 2 to 3 of the three make two printed pages.
    EXPECT_EQ(TInformePrueba::PaginasPdf(t.archivo), 2);
    const QString texto = TInformePrueba::TextoPdf(t.archivo);
    // The pages keep the numbers they have in the whole report; the first sheet printed says 2,
    // not 1.
    EXPECT_TRUE(texto.contains("Página 2"));
    EXPECT_FALSE(texto.contains("Página 1"));

    // A printer that is not installed prints nothing.
    f.informe.PrinterSettings.PrinterName = "No instalada";
    EXPECT_FALSE(f.informe.Print(&error));
    // Still the one job from before: the refused print added none.
    EXPECT_EQ(impresoras.trabajos.size(), 1);
}

} // namespace

namespace {

TEST(GeneracionInforme, IntervaloFueraDelInformeNoImprimeNada)
{
    TImpresorasFalsas impresoras;
    TInformePrueba f(3); // one page
    // The range starts after the last page of the report, which leaves nothing to print and must
    // be reported as an error.
    f.informe.PrinterSettings.FirstPage = 2;
    QString error;
    EXPECT_FALSE(f.informe.Print(&error));
    EXPECT_FALSE(error.isEmpty());
    // value(0) gives an empty job if the list has none, so the check holds with no job at all as
    // well as with a job that left no file.
    EXPECT_FALSE(QFile::exists(impresoras.trabajos.value(0).archivo));
}

} // namespace

namespace {

// Expressions over the fixture's current record and the details already gathered.
TEST(ExpresionesInforme, ValoresYTotales)
{
    TInformePrueba f(4);
    struct Caso {
        const char* expresion;
        const char* mascara;
        const char* esperado; // on customer 3, after gathering customers 1 to 3
    };
    // Numbers are written with a point inside an expression but printed with a decimal comma: 3 *
    // 2 + 0.5 gives "6,5". Totals cover customers 1 to 3, so SUM(Codigo) is 6, and 6 * 1000.25 =
    // 6001.5 becomes "6.001,50" through the mask. An unknown field or a malformed expression
    // prints as empty text.
    const Caso casos[] = {
        {"Codigo", "", "3"},
        {"Codigo * 2 + 0.5", "", "6,5"},
        {"-(Codigo - 10) / 2", "", "3,5"},
        {"'Nº ' + STR(Codigo) + ': ' + UPPER(Nombre)", "", "Nº 3: CLIENTE 3"},
        {"clientes.Nombre", "", "Cliente 3"},
        {"'l''hora'", "", "l'hora"},
        {"IF(Codigo >= 3, 'alto', 'bajo')", "", "alto"},
        {"Codigo <> 3", "", "False"},
        {"SUM(Codigo)", "", "6"},
        {"SUM(Codigo * 1000.25)", "#,##0.00", "6.001,50"},
        {"COUNT", "", "3"},
        {"MAX(Codigo) - MIN(Codigo)", "", "2"},
        {"AVERAGE(Codigo)", "0.0", "2,0"},
        {"NoExiste", "", ""},
        {"SUM(Codigo", "", ""}, // malformed: nothing printed
        {"1 +", "", ""},
        {"", "", ""},
    };
    // The data set needs this name for the qualified field "clientes.Nombre" to be found.
    f.clientes.SetName("clientes");
    for (const Caso& c : casos) {
        TQRExpr e(nullptr, f.detalle);
        e.Expression = QString::fromUtf8(c.expresion);
        e.Mask = QString::fromUtf8(c.mascara);
        f.clientes.First();
        for (int i = 0; i < 3; ++i) {
            e.Acumular();
            // No step after the third record, so plain fields are evaluated on customer 3 while
            // the totals hold 1, 2 and 3.
            if (i < 2)
                f.clientes.Next();
        }
        EXPECT_EQ(e.Value(), QString::fromUtf8(c.esperado)) << c.expresion;
        e.Reset();
        if (e.TieneTotales()) {
            // An empty text also converts to 0.0, so a total may come back as zero or as nothing
            // after Reset.
            EXPECT_EQ(e.Value().toDouble(), 0.0) << c.expresion;
        }
    }
}

// A page total in the footer starts again on every page; a grand total in the
// last detail does not.
TEST(ExpresionesInforme, TotalesPorPaginaEnElPdf)
{
    QTemporaryDir carpeta;
    TInformePrueba f;
    auto* totalPagina = new TQRExpr(nullptr, f.pie);
    totalPagina->Left = 300;
    totalPagina->Expression = "'Suma de página: ' + STR(SUM(Codigo))";
    // Clears the sum once the footer is printed, so the next page starts from zero; the total in
    // the detail band below goes without it and keeps growing.
    totalPagina->ResetAfterPrint = true;
    auto* acumulado = new TQRExpr(nullptr, f.detalle);
    acumulado->Left = 300;
    acumulado->Expression = "'Acumulado ' + STR(SUM(Codigo))";
    const QString archivo = carpeta.filePath("totales.pdf");
    ASSERT_TRUE(f.informe.ExportToPDF(archivo));
    const QStringList paginas = TInformePrueba::TextoPdf(archivo).split(QChar('\f'));
    ASSERT_GE(paginas.size(), 3);
    // The number is required, so the header's "Nombre del cliente" and the accumulated totals are
    // not taken for customers.
    static const QRegularExpression cliente("Cliente (\\d+)");
    for (int i = 0; i < 3; ++i) {
        int suma = 0;
        // Adds up the customers actually found on the page instead of assuming where it breaks.
        // With 24 on the first page that is 1 + ... + 24 = 300.
        for (auto it = cliente.globalMatch(paginas[i]); it.hasNext();)
            suma += it.next().captured(1).toInt();
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Suma de página: %1").arg(suma))) << suma;
    }
    // The sum of 1 to 60 is 60 * 61 / 2 = 1830. A second run that kept the old total would end at
    // 3660.
    EXPECT_TRUE(paginas[2].contains("Acumulado 1830"));
    // A second run starts again from nothing.
    ASSERT_TRUE(f.informe.ExportToPDF(archivo));
    EXPECT_TRUE(TInformePrueba::TextoPdf(archivo).contains("Acumulado 1830"));
}

} // namespace

namespace {

// The positions of the texts in the PDF's text, in the order asked; -1 for one missing.
QList<qsizetype> Posiciones(const QString& Texto, const QStringList& Buscados)
{
    // Each position is that of the first occurrence, so the texts asked for have to be distinct
    // enough to mark one place.
    QList<qsizetype> posiciones;
    for (const QString& b : Buscados)
        posiciones << Texto.indexOf(b);
    return posiciones;
}

// Two groups of customers: header, details and footer sum each; the grand
// total in the summary; a label's print event changes its text.
TEST(GruposInforme, CabecerasPiesYResumenEnOrden)
{
    QTemporaryDir carpeta;
    TInformePrueba f(5);
    // Customers 1 to 3 fall in "Norte" and 4 and 5 in "Sur". The group breaks where this value
    // changes, and the header prints the same expression.
    const QString zona = "IF(Codigo <= 3, 'Norte', 'Sur')";
    auto* grupo = new TQRGroup(nullptr, &f.informe);
    grupo->Expression = zona;
    grupo->Height = 30;
    auto* cabecera = new TQRExpr(nullptr, grupo);
    cabecera->Expression = "'Zona ' + " + zona;
    auto* pie = new TQRBand(nullptr, &f.informe, TQRBandType::rbGroupFooter);
    pie->Height = 30;
    // The footer is a separate band and is tied to its group through this pointer.
    grupo->FooterBand = pie;
    auto* suma = new TQRExpr(nullptr, pie);
    suma->Expression = "'Suma ' + STR(SUM(Codigo))";
    // Without the reset the second footer would show 15, the sum of both groups, instead of 4 + 5
    // = 9. The summary keeps its own total, so it does reach 15.
    suma->ResetAfterPrint = true;
    auto* resumen = new TQRBand(nullptr, &f.informe, TQRBandType::rbSummary);
    resumen->Height = 30;
    auto* total = new TQRExpr(nullptr, resumen);
    total->Expression = "'Total ' + STR(SUM(Codigo)) + ' en ' + STR(COUNT)";
    auto* nota = new TQRLabel(nullptr, resumen);
    nota->Left = 300;
    nota->Caption = "sin cambiar";
    // The text arrives by reference, so the handler changes what is printed; the Caption must not
    // show up in the PDF.
    nota->OnPrint = [](TComponent*, QString& texto) { texto = "cambiada"; };

    // Between groups the data set is back on the last record of the ending group.
    QStringList alPie;
    pie->BeforePrint = [&](TComponent*, bool&) { alPie << f.clientes.FieldByName("Codigo")->AsString(); };
    const QString archivo = carpeta.filePath("grupos.pdf");
    ASSERT_TRUE(f.informe.ExportToPDF(archivo));
    const QString texto = TInformePrueba::TextoPdf(archivo);
    const QList<qsizetype> p = Posiciones(texto, {"Zona Norte", "Cliente 1", "Cliente 3", "Suma 6", "Zona Sur",
                                                  "Cliente 4", "Cliente 5", "Suma 9", "Total 15 en 5", "cambiada"});
    for (qsizetype i = 0; i < p.size(); ++i) {
        EXPECT_GE(p[i], 0) << i << "\n" << texto.toStdString();
        // The last text is left out of the order check because it shares the summary band with the
        // total, side by side on one line.
        if (i > 0 && i < p.size() - 1) {
            EXPECT_GT(p[i], p[i - 1]) << i << "\n" << texto.toStdString();
        }
    }
    EXPECT_FALSE(texto.contains("sin cambiar"));
    // Checked before the second export, which runs the same handler and adds to the list again.
    // The footer of "Norte" has to see customer 3, although customer 4 must have been read to know
    // that the group ended.
    EXPECT_EQ(alPie, QStringList({"3", "5"}));

    // A group header that asks for a page of its own: one page per zone.
    grupo->ForceNewPage = true;
    ASSERT_TRUE(f.informe.ExportToPDF(archivo));
    const QStringList paginas = TInformePrueba::TextoPdf(archivo).split(QChar('\f'));
    // Two pages and not three: the first group starts on the page already open and does not leave
    // a blank one before it.
    EXPECT_EQ(f.informe.PageCount(), 2);
    EXPECT_TRUE(paginas.value(0).contains("Zona Norte") && !paginas.value(0).contains("Zona Sur"));
    EXPECT_TRUE(paginas.value(1).contains("Zona Sur"));
}

// Page header on the first page, footer on the last, an empty data set,
// and a report stopped between records.
TEST(GruposInforme, OpcionesDePaginaVacioYCancelacion)
{
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath("o.pdf");
    {
        // Sixty customers give three pages, so there is a first, a middle and a last one; the
        // middle page has both header and footer.
        TInformePrueba f;
        f.informe.FirstPageHeader = false;
        f.informe.LastPageFooter = false;
        ASSERT_TRUE(f.informe.ExportToPDF(archivo));
        const QStringList paginas = TInformePrueba::TextoPdf(archivo).split(QChar('\f'));
        ASSERT_GE(paginas.size(), 3);
        EXPECT_FALSE(paginas[0].contains("Nombre del cliente"));
        EXPECT_TRUE(paginas[1].contains("Nombre del cliente"));
        EXPECT_TRUE(paginas[1].contains("Página 2"));
        EXPECT_FALSE(paginas[2].contains("Página 3"));
    }
    {
        TInformePrueba f(0);
        QString error;
        ASSERT_TRUE(f.informe.ExportToPDF(archivo, &error)) << error.toStdString(); // printed anyway by default
        f.informe.PrintIfEmpty = false;
        EXPECT_FALSE(f.informe.ExportToPDF(archivo, &error));
        EXPECT_EQ(error, "El informe no tiene registros");
        // The refused export also clears the count, so the pages of the successful run just before
        // are not reported as its own.
        EXPECT_EQ(f.informe.PageCount(), 0);
    }
    {
        TInformePrueba f;
        // Cancelling on customer 10 still prints that customer and stops before 11. The export
        // counts as successful and delivers the single page made so far.
        f.informe.Cancelado = [&] { return f.clientes.FieldByName("Codigo")->AsInteger() == 10; };
        ASSERT_TRUE(f.informe.ExportToPDF(archivo));
        const QString texto = TInformePrueba::TextoPdf(archivo);
        EXPECT_TRUE(texto.contains("Cliente 10"));
        EXPECT_FALSE(texto.contains("Cliente 11"));
        EXPECT_EQ(f.informe.PageCount(), 1);
    }
}

} // namespace

namespace {

QString Leer(const QString& Archivo, const char* Codificacion)
{
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray datos = f.readAll();
    // Any other name is read as Latin-1, where "ñ" is a single byte; decoding that byte as UTF-8
    // would spoil the accented texts.
    return QString(Codificacion) == "utf8" ? QString::fromUtf8(datos) : QString::fromLatin1(datos);
}

// The texts of the pages as text, CSV and HTML files, read back.
TEST(ExportacionInforme, TextoCSVYHTML)
{
    QTemporaryDir carpeta;
    TInformePrueba f(3);
    f.clientes.First();
    // The title carries the characters that need care in each format: ";" separates CSV fields,
    // "<" and ">" open and close HTML tags, and "ñ" depends on the encoding.
    f.informe.ReportTitle = "Clientes; año <2026>";
    const QList<QList<QStringList>> paginas = f.informe.TextosPaginas();
    ASSERT_EQ(paginas.size(), 1);
    // One inner list is one printed line with its texts from left to right, which is how code and
    // name share a row. The page header comes before the title because it is printed above it.
    EXPECT_EQ(paginas[0], (QList<QStringList>{{"Nombre del cliente"}, {"Clientes; año <2026>"}, {"1", "Cliente 1"},
                                               {"2", "Cliente 2"}, {"3", "Cliente 3"}, {"Página 1"}}));

    struct Caso {
        TQuickRep::TQRFiltro filtro;
        const char* archivo;
        const char* codificacion;
        QStringList contiene;
    };
    // Only the CSV title is in quotes, as it contains the separator, and HTML escapes its angle
    // brackets. Text and CSV lines end in CR LF, and the CSV pieces that begin with it also prove
    // that the row starts there.
    const Caso casos[] = {
        {TQuickRep::TQRFiltro::Texto, "INFORME.TXT", "latin1",
         {"Clientes; año <2026>\r\n", "1             Cliente 1\r\n", "Página 1"}},
        {TQuickRep::TQRFiltro::CSV, "INFORME.CSV", "latin1",
         {"\r\n\"Clientes; año <2026>\"\r\n", "\r\n1;Cliente 1\r\n2;Cliente 2\r\n3;Cliente 3\r\nPágina 1\r\n"}},
        {TQuickRep::TQRFiltro::HTML, "INFORME.HTM", "utf8",
         {"<meta charset=\"utf-8\">", "<title>Clientes; año &lt;2026&gt;</title>",
          "<tr><td>1</td><td>Cliente 1</td></tr>", "<tr><td>Página 1</td></tr>"}},
    };
    for (const Caso& c : casos) {
        const QString archivo = carpeta.filePath(c.archivo);
        QString error;
        ASSERT_TRUE(f.informe.ExportToFilter(c.filtro, archivo, &error)) << error.toStdString();
        const QString texto = Leer(archivo, c.codificacion);
        for (const QString& parte : c.contiene)
            EXPECT_TRUE(texto.contains(parte)) << c.archivo << ": " << parte.toStdString() << "\n" << texto.toStdString();
    }
    // Nothing printed on the fake device: the report's pages are unchanged.
    EXPECT_EQ(f.informe.PageCount(), 1);
    QString error;
    // The same kind of unwritable path as for the PDF: the filter must return false and fill in
    // the error.
    EXPECT_FALSE(f.informe.ExportToFilter(TQuickRep::TQRFiltro::CSV, "/proc/no/existe/x.csv", &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
