// The run-time listing report: columns with group headers, sums and totals
// read back from its PDF and its texts; per-row instructions; the page and
// column geometry; cards; the field limit.
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/tools/GENELPRO.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/NumConv.h"

#include "support/ColumnasPrueba.h"

#include <QDir>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sales of three customers in two zones; the first row carries instructions.
struct TVentas {
    TDataSet datos;
    // With ConInstrucciones false the memo column and its value are both left out. The two
    // conditions in this constructor must agree, because each appended row has to match the column
    // list.
    explicit TVentas(bool ConInstrucciones = true)
    {
        // The order matters to the tests that count fields by position: Zona is 2 and Importe 3,
        // and FormatoColumnas gives its widths in this same order.
        std::vector<TColumnDef> columnas{Col("Codigo", ftInteger),       Col("Nombre", ftString, 30),
                                         Col("Zona", ftString, 10),      Col("Importe", ftFloat),
                                         Col("Cantidad", ftInteger),     Col("HoraEntrada", ftDateTime),
                                         Col("FechaBaja", ftDateTime)};
        if (ConInstrucciones)
            columnas.push_back(Col("InstruccionesListado", ftMemo));
        auto rs = std::make_shared<TRecordset>(columnas);
        // Hora and Baja are day numbers whose fraction is the time: 0.5 is 12:00:00 and 0.75 is
        // 18:00:00. Day 0 falls in 1899, so a zero date printed by mistake would show that year.
        auto fila = [&](int Codigo, const char* Nombre, const char* Zona, double Importe, int Cantidad, double Hora,
                        double Baja, const char* Instrucciones) {
            std::vector<Variant> v{Variant(Codigo),   Variant(Nombre),
                                   Variant(Zona),     Variant(Importe),
                                   Variant(Cantidad), Variant::FromDateTime(Hora),
                                   Variant::FromDateTime(Baja)};
            if (ConInstrucciones)
                v.push_back(Variant(Instrucciones));
            rs->AppendRow(v);
        };
        // Two instructions, one a line: bold for the row and an alignment for Importe. The amounts
        // of Norte add up to 10.5 + 4.25 = 14.75, and with Sur's 100 the report's total is 114.75.
        fila(1, "Ana", "Norte", 10.5, 2, 0.5, 0, "Negrita\r\nImporte=JR");
        fila(2, "Luis", "Norte", 4.25, 3, 0.75, 45000, "");
        fila(3, "Eva", "Sur", 100, 1, 0.25, 0, "");
        datos.SetRecordset(rs);
        datos.Open();
    }
};

// Runs a fresh report form over the sales for each test. The amount format and the cancel flag are
// globals shared with other tests, so TearDown puts the first back and clears the second.
class ListadoEjecucion : public ::testing::Test {
protected:
    void SetUp() override
    {
        formatoAnterior = FormatoImporte;
        FormatoImporte = "#,##0.00";
        form = std::make_unique<TfGENELPRO>();
        form->QuickReport->DataSet = &ventas.datos;
        form->QuickReport->ReportTitle = "Ventas por zona";
    }
    void TearDown() override
    {
        form.reset();
        FormatoImporte = formatoAnterior;
        CancelarListado = false;
    }
    // Every text of every page, one line a string, texts joined by "|".
    QStringList Lineas()
    {
        // Asking for the texts lays the report out again with the form's current settings, so a
        // test can change a property and call this once more. The "|" lets a check pin down a
        // whole cell, as in "|5|".
        QStringList lineas;
        for (const auto& pagina : form->QuickReport->TextosPaginas())
            for (const QStringList& linea : pagina)
                lineas << linea.join("|");
        return lineas;
    }
    static QString Texto(const QString& Pdf)
    {
        // Runs the external pdftotext, where "-" sends the text to standard output and -layout
        // keeps the columns side by side. If the program can't run the result is empty, and the
        // checks for expected texts fail.
        QProcess p;
        p.start("pdftotext", {"-layout", Pdf, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Declared before the form because the report keeps a pointer to this dataset; members are
    // destroyed in reverse order, so the data outlives its reader.
    TVentas ventas;
    std::unique_ptr<TfGENELPRO> form;
    QString formatoAnterior;
};

TEST_F(ListadoEjecucion, ColumnasGruposYTotalesEnElPdf)
{
    form->GroupExpression = "Zona";
    form->CamposNoVisibles = "Zona";
    form->ColumnasConTotales = "Todas";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ventas.pdf");
    ASSERT_TRUE(TModuloDatos::ExportarQR(form->QuickReport, pdf));
    const QString texto = Texto(pdf);
    for (const char* titulo : {"Codigo", "Nombre", "Importe", "Cantidad", "H.Entrada", "F.Baja"})
        EXPECT_TRUE(texto.contains(titulo)) << titulo << "\n" << texto.toStdString();
    // The grouping field is left out of the columns and shows in the group header.
    EXPECT_TRUE(texto.contains(QRegularExpression("Zona:\\s+Norte"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QRegularExpression("Zona:\\s+Sur")));
    // Sums per group and the total, under the float column only.
    EXPECT_TRUE(texto.contains("14.75") || texto.contains("14,75")) << texto.toStdString();
    // The total is 10.5 + 4.25 + 100. Either decimal mark is accepted, since the mark depends on
    // the locale.
    EXPECT_TRUE(texto.contains("114.75") || texto.contains("114,75"));
    EXPECT_TRUE(texto.contains(QRegularExpression("Página\\s+1"))) << texto.toStdString();
    // The exact blanks are checked in the report's own texts, because the spacing in pdftotext's
    // output comes from its layout and not from the string printed.
    EXPECT_TRUE(Lineas().join("\n").contains("Página  1")); // two blanks, as printed
    // Times as times; a zero date blank; the instructions never printed.
    EXPECT_TRUE(texto.contains("12:00:00"));
    EXPECT_TRUE(texto.contains("18:00:00"));
    EXPECT_FALSE(texto.contains("1899"));
    EXPECT_FALSE(texto.contains("Negrita"));
    EXPECT_FALSE(texto.contains("Instrucciones"));
    EXPECT_TRUE(texto.contains("Ventas por zona"));
}

TEST_F(ListadoEjecucion, SumasSoloDondeTocan)
{
    struct Caso {
        const char* columnas;
        bool soloTotales;
        QStringList presentes, ausentes;
    };
    // The expected sums go through FormatFloat with the same mask as FormatoImporte, so the
    // separators agree with the report's in any locale.
    const QString norte = FormatFloat("#,##0.00", 14.75), total = FormatFloat("#,##0.00", 114.75);
    // Were the integer column summed, Cantidad would give 2 + 3 = 5 for Norte and 6 in all; those
    // are the two absent texts of the first case. With only totals listed the customers' names
    // must go while the sums stay.
    const Caso casos[] = {
        // A listed integer column still gets none; the float one does.
        {"Cantidad,Importe", false, {norte, total, "Ana"}, {"|6", "|5|"}},
        {"Todas", true, {norte, total}, {"Ana", "Luis", "Eva"}},
        {"", false, {"Ana"}, {norte, total}},
    };
    // One form serves all the cases, so every pass sets the four properties again and nothing is
    // left over from the case before.
    for (const Caso& c : casos) {
        form->GroupExpression = "Zona";
        form->CamposNoVisibles = "Zona";
        form->ColumnasConTotales = c.columnas;
        form->ListarSoloTotales = c.soloTotales;
        const QString todo = Lineas().join("\n");
        for (const QString& p : c.presentes)
            EXPECT_TRUE(todo.contains(p)) << c.columnas << " " << p.toStdString() << "\n" << todo.toStdString();
        for (const QString& a : c.ausentes)
            EXPECT_FALSE(todo.contains(a)) << c.columnas << " " << a.toStdString() << "\n" << todo.toStdString();
    }
}

TEST_F(ListadoEjecucion, SinGrupoNoHayCabecerasYUnCampoAgrupadoVisibleNoSeRepite)
{
    form->ColumnasConTotales = "Todas";
    EXPECT_FALSE(Lineas().join("\n").contains("Zona:"));
    // Zona is now the group but has not been hidden, so its value already stands in each row and
    // no header is expected.
    form->GroupExpression = "Zona";
    EXPECT_FALSE(Lineas().join("\n").contains("Zona:")); // printed as a column already
}

TEST_F(ListadoEjecucion, InstruccionesDeLaFila)
{
    bool imprimir = true;
    // The events are called by hand, in the order a print run needs: this one prepares the labels
    // and the field tags that the band and label events below rely on.
    form->QuickReportBeforePrint(form->QuickReport, imprimir);
    ASSERT_TRUE(form->TieneInstruccionesListado);
    // After the preparation a printed field's Tag is the index of its label in LBDetalle, which is
    // how the test finds the label of a given field.
    const int importe = int(form->QuickReport->DataSet->FindField("Importe")->Tag());
    const int nombre = int(form->QuickReport->DataSet->FindField("Nombre")->Tag());
    struct Caso {
        int fila;
        bool negrita;
        Qt::Alignment alineacionNombre;
    };
    // Row 2 has no instructions and comes after the bold row 1 on the same labels, so it shows
    // that the format of one row does not carry over to the next.
    for (const Caso c : {Caso{1, true, Qt::AlignLeft}, Caso{2, false, Qt::AlignLeft}}) {
        ventas.datos.First();
        for (int i = 1; i < c.fila; ++i)
            ventas.datos.Next();
        // The band's event comes before those of its labels: it deals with the current record, and
        // each label's event then applies the format to that label.
        form->BandaDetalleBeforePrint(form->BandaDetalle, imprimir);
        QString valor = form->LBDetalle[importe]->Caption;
        form->LBDetallePrint(form->LBDetalle[importe], valor);
        QString otro = form->LBDetalle[nombre]->Caption;
        form->LBDetallePrint(form->LBDetalle[nombre], otro);
        EXPECT_EQ(form->LBDetalle[nombre]->Font.Bold, c.negrita) << c.fila;
        EXPECT_EQ(form->LBDetalle[nombre]->Alignment, c.alineacionNombre);
        // Floats are right-aligned anyway; "JR" keeps it so on the first row.
        EXPECT_EQ(form->LBDetalle[importe]->Alignment, Qt::AlignRight);
    }
    // 999 is the tag of a field that is not printed. The instructions column gets it without being
    // named in CamposNoVisibles.
    EXPECT_EQ(form->QuickReport->DataSet->FindField("InstruccionesListado")->Tag(), 999);
}

TEST_F(ListadoEjecucion, CamposNoVisiblesPorNombreCompleto)
{
    // Names match whole, whatever their case and with blanks allowed after the comma.
    // "NombreZona,Importes" hides nothing, although it contains the names of real fields.
    const struct {
        const char* lista;
        QStringList ocultos;
    } casos[] = {
        {"Zonas", {}}, // "Zona" is only part of another name
        {"Zona", {"Zona"}},
        {"zona", {"Zona"}},
        {"Codigo, Zona", {"Codigo", "Zona"}},
        {"NombreZona,Importes", {}},
        {"", {}},
    };
    for (const auto& c : casos) {
        form->CamposNoVisibles = c.lista;
        bool imprimir = true;
        // The tags are worked out anew on each call, so a field hidden by one case has to be
        // visible again in the next; the empty list at the end checks just that.
        form->QuickReportBeforePrint(form->QuickReport, imprimir);
        QStringList ocultos;
        for (const char* campo : {"Codigo", "Nombre", "Zona", "Importe", "Cantidad"})
            if (ventas.datos.FindField(campo)->Tag() == 999)
                ocultos << campo;
        EXPECT_EQ(ocultos, c.ocultos) << c.lista;
    }
}

TEST_F(ListadoEjecucion, AnchoUtilYColumnas)
{
    struct Caso {
        const char* papel;
        TQRPrinterOrientation orientacion;
        int ancho;
    };
    // An empty paper size gives the same 750 as portrait A4. Landscape A4 and portrait A3 share
    // 1047 because the long side of A4 is the short side of A3. The lower-case "a3" must be
    // recognised too.
    const Caso casos[] = {{"", TQRPrinterOrientation::poPortrait, 750},
                          {"A4", TQRPrinterOrientation::poLandscape, 1047},
                          {"A3", TQRPrinterOrientation::poPortrait, 1047},
                          {"a3", TQRPrinterOrientation::poLandscape, 1511}};
    for (const Caso& c : casos) {
        form->TamanioPagina = c.papel;
        form->QuickReport->Page.Orientation = c.orientacion;
        EXPECT_EQ(form->AnchoUtil(), c.ancho) << c.papel;
    }
    // Widths by field position, every field counted, only the printed ones sharing the width.
    form->TamanioPagina = "A4";
    form->QuickReport->Page.Orientation = TQRPrinterOrientation::poPortrait;
    form->CamposNoVisibles = "Zona";
    // One share per field position, hidden fields included: the 9 belongs to Zona and is skipped
    // with it. Leaving it out of the list would shift the later shares by one field.
    form->FormatoColumnas = "1|2|9|1|1|0|x";
    bool imprimir = true;
    form->QuickReportBeforePrint(form->QuickReport, imprimir);
    // Printed: Codigo 1, Nombre 2, Importe 1, Cantidad 1, HoraEntrada 0, FechaBaja (not a number) 0 -> 5.
    const QList<int> esperados{150, 300, 150, 150, 0, 0};
    // The usable width is 750 and the printed shares add up to 5, so one share is 150 and Nombre,
    // with 2, gets 300.
    for (int col = 0; col < esperados.size(); ++col)
        EXPECT_EQ(form->AnchoColumna(col), esperados[col]) << col;
    EXPECT_EQ(form->LBDetalle[1]->Left, 150);
    // A label is 2 narrower than its column, here 300 - 2. A column of width 0 gives a label of 0
    // and not of -2, as the next check shows.
    EXPECT_EQ(form->LBDetalle[1]->Width, 298);
    EXPECT_EQ(form->LBDetalle[4]->Width, 0);
    EXPECT_EQ(form->IndiceCampoPorOrden(2), 3); // Importe, after the hidden Zona
    // Six fields are printed, numbered 0 to 5, so order 6 has no field and the answer is -1.
    EXPECT_EQ(form->IndiceCampoPorOrden(6), -1);
}

TEST_F(ListadoEjecucion, TitulosDeColumna)
{
    // Every capitalised word but the last shrinks to its initial and a point, so
    // CodigoClienteFactura becomes C.C.Factura. A single word and a name with blanks stay as they
    // are.
    const std::pair<const char*, const char*> casos[] = {
        {"Codigo", "Codigo"}, {"HoraEntrada", "H.Entrada"}, {"CodigoClienteFactura", "C.C.Factura"},
        {"Nombre largo", "Nombre largo"}};
    for (const auto& [campo, titulo] : casos)
        EXPECT_EQ(TfGENELPRO::TituloColumna(campo), titulo) << campo;
}

TEST_F(ListadoEjecucion, Fichas)
{
    form->EsFormatoFicha = true;
    form->CamposNoVisibles = "Zona,HoraEntrada"; // 5 printed fields
    bool imprimir = true;
    form->NumeroColumnasFicha = 2;
    form->QuickReportBeforePrint(form->QuickReport, imprimir);
    ASSERT_EQ(form->LBCabecera.size(), 5);
    // 3 fields in the first card column, 2 in the second at W / 2.
    const QList<int> izquierdas{4, 4, 4, 379, 379}, tops{17, 34, 51, 17, 34};
    // The fields fill the first card column from top to bottom before the second. Rows are 17
    // apart, and the second column starts at 750 / 2 + 4 = 379 in whole numbers.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form->LBCabecera[i]->Left, izquierdas[i]) << i;
        EXPECT_EQ(form->LBCabecera[i]->Top, tops[i]) << i;
    }
    // The band reaches 32 below the top of the lowest row, which is the third one of the longer
    // column, at 51.
    EXPECT_EQ(form->BandaDetalle->Height, 51 + 32);
    EXPECT_TRUE(form->BordeBandaDetalle->Enabled);
    // More card columns than fields: one field a column, the rest of the page empty.
    form->CamposNoVisibles = "Zona,HoraEntrada,Nombre,Importe,Cantidad,FechaBaja";
    form->NumeroColumnasFicha = 3;
    form->QuickReportBeforePrint(form->QuickReport, imprimir);
    ASSERT_EQ(form->LBCabecera.size(), 1);
    EXPECT_EQ(form->LBCabecera[0]->Left, 4);
    // A card column is 750 / 3 = 250 wide and the heading takes a third of it less 4: 250 / 3 = 83
    // in whole numbers, so 79.
    EXPECT_EQ(form->LBCabecera[0]->Width, 750 / 3 / 3 - 4);
    // Printing the cards shows every record's values.
    const QString todo = Lineas().join("\n");
    for (const char* v : {"Codigo|1", "Codigo|2", "Codigo|3"})
        EXPECT_TRUE(todo.contains(v)) << v << "\n" << todo.toStdString();
}

TEST_F(ListadoEjecucion, MasDe201CamposSeRechazan)
{
    struct Caso {
        int campos;
        bool instrucciones;
        bool imprime;
    };
    // The limit counts the fields to list: 202 columns pass when one of them is
    // InstruccionesListado, which leaves 201.
    const Caso casos[] = {{201, false, true}, {202, false, false}, {202, true, true}};
    for (const Caso& c : casos) {
        std::vector<TColumnDef> columnas;
        std::vector<Variant> fila;
        for (int i = 0; i < c.campos; ++i) {
            const bool ultima = c.instrucciones && i == c.campos - 1;
            columnas.push_back(Col(ultima ? QString("InstruccionesListado") : QString("C%1").arg(i), ftInteger));
            fila.push_back(Variant(i));
        }
        auto rs = std::make_shared<TRecordset>(columnas);
        rs->AppendRow(fila);
        TDataSet datos;
        datos.SetRecordset(rs);
        datos.Open();
        TfGENELPRO listado;
        listado.QuickReport->DataSet = &datos;
        QTemporaryDir dir;
        QString error;
        // Over the limit the export returns false and explains itself in the error text, which
        // must name both the actual count and the limit.
        EXPECT_EQ(listado.QuickReport->ExportToPDF(dir.filePath("x.pdf"), &error), c.imprime) << c.campos;
        if (!c.imprime) {
            EXPECT_TRUE(error.contains("202 campos") && error.contains("201")) << error.toStdString();
        }
    }
}

// The page pictures of the preview carry the header's centred title.
TEST_F(ListadoEjecucion, TituloEnLaImagenDeLaPagina)
{
    TQuickRep::TPaginas paginas;
    // Stops the test on failure, because the first page is dereferenced below.
    ASSERT_TRUE(form->QuickReport->GenerarPaginas(paginas, nullptr, nullptr));
    QImage imagen(form->QuickReport->TamanoPagina(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so without the fill the count of dark ones would mean
    // nothing.
    imagen.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved and read.
        QPainter p(&imagen);
        p.drawPicture(0, 0, *paginas[0]);
    }
    imagen.save(QDir::temp().filePath("listado_pagina1.png"));
    int oscuros = 0;
    // Counts the dark pixels in the strip where the centred title falls, 24 rows by 200 columns.
    // The low threshold allows for differences between fonts.
    for (int y = 76; y < 100; ++y)
        for (int x = 300; x < 500; ++x)
            oscuros += qGray(imagen.pixel(x, y)) < 128;
    EXPECT_GT(oscuros, 20);
}

} // namespace
