// Document runs with text elements on the embedded engine: a run to PDF read
// back with the PDF tools, the preview window and its handlers, and the
// texts that depend on the company's parameters or on the lines table.
#include "genew/datamodule/RegistrosPrueba.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "genew/printing/DADERAVA.h"
#include "platform/db/TField.h"
#include "platform/os/FakesOs.h"
#include "platform/os/ImpresorasFalsas.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TSpeedButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QWheelEvent>
#include <memory>

namespace {

// Kept outside the fixture because the message service is given a plain function, which has no
// object to write to. SetUp empties it for every test.
QStringList mensajes;

void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    mensajes << Tipo + u':' + Texto;
    // Every question is answered with its default value, so no run waits for a person.
    Respuesta = ValorDefecto;
}

// Returns the normal output followed by the errors, so a check can look for a text in either. The
// exit code is not looked at, and a program that cannot start gives an empty string.
QString Programa(const QString& Nombre, const QStringList& Argumentos)
{
    QProcess P;
    P.start(Nombre, Argumentos);
    P.waitForFinished(30000);
    return QString::fromUtf8(P.readAllStandardOutput()) + QString::fromUtf8(P.readAllStandardError());
}

// Where test runs leave pictures to look at (not part of the sources).
QString CarpetaArtefactos()
{
    const QString Carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/artefactos");
    QDir().mkpath(Carpeta);
    return Carpeta;
}

// Fixture for whole runs: a company with layouts and general parameters, a form with temporary
// tables of documents and lines, fake printers and dialogs, and scripted steps in place of the
// user at the preview.
class Vista : public EntornoModulo {
protected:
    TDialogosFalsos dialogos;
    TImpresorasFalsas impresoras;
    TScriptedModalDialogs modales;
    std::unique_ptr<TfDADERAVA> f;
    TServicioMensaje servicio = nullptr;
    QString temporalesAnterior;
    // Read by the calculated fields of ParamGenerales, so a new value has no effect until
    // Parametros reopens that dataset.
    QString ticketBAI = "NO", sdh = "NO";

    void SetUp() override
    {
        EntornoModulo::SetUp();
        FormatSettings() = TFormatSettings::Spanish();
        temporalesAnterior = AliasBaseDatosTemporales;
        // Crear fills the temporary tables with SQL on GENERAL, so the engine must create them in
        // that same database.
        AliasBaseDatosTemporales = "GENERAL";
        CamposUsuario();
        EntornoModulo::Ejecutable(QStringLiteral("/opt/quorix/bin/VENTAS"));
        ASSERT_TRUE(marco->CreacionTablaSQLOk("IMPRESO", "?EMPRESA1", ""));
        // the general parameters the engine reads; the fiscal regimes as the test sets them
        ASSERT_TRUE(marco->CreacionTablaSQLOk("PARAGENE", "?EMPRESA1", ""));
        Ejecutar("EMPRESA1", "INSERT INTO PARAGENE (IdRegistro, FmtVisualizacionPrevia, PrevisualizacionSinRegla) "
                             "VALUES (1, 'Normal', 'NO')");
        modulo = std::make_unique<TModuloDatos>(Application());
        // The dataset is closed while it is pointed at the company's own table, and opened only
        // once the handler below is in place.
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->SetDatabaseName("EMPRESA1");
        modulo->ParamGenerales->SetTableName(TModuloDatos::NombreTablaReal("PARAGENE"));
        // The two fiscal regimes are supplied as calculated values. The handler reads the
        // fixture's strings each time it runs, so a test can switch a regime without touching the
        // table.
        modulo->ParamGenerales->OnCalcFields = [this](TDataSet* Datos) {
            Datos->FieldByName("TieneTicketBAI")->SetAsString(ticketBAI);
            Datos->FieldByName("TieneSDH")->SetAsString(sdh);
        };
        modulo->ParamGenerales->Open();
        ASSERT_TRUE(modulo->ParamGenerales->Active());
        servicio = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        mensajes.clear();
        // The same name that Impreso stores as the default printer of each layout.
        impresoras.nombres = {"Laser"};
        dialogos.aceptarImpresora = true;
        CodigoImpresoActual = "FAC";
        PrevisualizarImpreso = true;
        MarcaAguaImpreso.clear();
        CancelarListado = false;
    }
    void TearDown() override
    {
        // The form goes first, while the module, the database and the message service it may use
        // are still there.
        f.reset();
        ServicioMensaje = servicio;
        CodigoImpresoActual.clear();
        PrevisualizarImpreso = false;
        MarcaAguaImpreso.clear();
        AliasBaseDatosTemporales = temporalesAnterior;
        EntornoModulo::TearDown();
    }

    // Writes the parameters and reopens the dataset, so that it reads the new row and works out
    // its calculated fields again. The assignment is pasted into the SQL as it stands.
    void Parametros(const QString& Asignacion)
    {
        Ejecutar("EMPRESA1", "UPDATE PARAGENE SET " + Asignacion);
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }
    void Impreso(const QString& Codigo, const QStringList& Lineas, const QString& Descripcion = "Factura",
                 const QString& Modo = "Grafico")
    {
        // The instructions are stored as one text with a line for each. The values are pasted
        // between quotes, so none of them may hold an apostrophe.
        Ejecutar("EMPRESA1", QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, Modo, Formato, "
                                            "ImpresoraPorDefecto, Instrucciones) VALUES ('%1', '%2', '%3', 'A4', "
                                            "'Laser', '%4')")
                                 .arg(Codigo, Descripcion, Modo, Lineas.join("\r\n")));
    }
    // The form with one document per layout code given (empty: the current one).
    void Crear(const QStringList& Codigos)
    {
        // When a form already exists, the new one is built before the old one is destroyed. The
        // destructor clears the watermark and other job settings, so a test that needs those sets
        // them after this call.
        f = std::make_unique<TfDADERAVA>(Application());
        ASSERT_TRUE(marco->CreacionTablaOK(f->Temporal,
                                           "Tabla Temporal\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                           "/C/2/CodigoImpreso/ftString/20/\r\n/I/1/<Primary>/CodigoTemporal",
                                           -1));
        // The lines have a three-part key. LineaMemo tells the line itself, 0, from the further
        // sub-lines of a memo, 1 and up.
        ASSERT_TRUE(marco->CreacionTablaOK(f->LTemporal,
                                           "Tabla Temporal 1\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                           "/C/2/Linea/ftSmallint/0/*\r\n/C/3/LineaMemo/ftSmallint/0/*\r\n"
                                           "/I/1/<Primary>/CodigoTemporal;Linea;LineaMemo",
                                           -1));
        // Documents are numbered from 1 in the order of the list, which is also the order in which
        // they are printed.
        for (int d = 0; d < Codigos.size(); ++d)
            Ejecutar("GENERAL", QStringLiteral("INSERT INTO %1 (CodigoTemporal, CodigoImpreso) VALUES (%2, '%3')")
                                    .arg(f->Temporal->TableName())
                                    .arg(d + 1)
                                    .arg(Codigos[d]));
        // The rows were inserted by SQL and not through this dataset, so it is reopened to read
        // them.
        f->Temporal->Close();
        f->Temporal->Open();
        f->LTemporal->Close();
        // The link to the master works through the index, so the index has to begin with
        // CodigoTemporal. It limits the lines to those of the current document.
        f->LTemporal->SetIndexFieldNames("CodigoTemporal;Linea;LineaMemo");
        f->LTemporal->SetMasterFields("CodigoTemporal");
        f->LTemporal->Open();
    }
    // Sends one turn of the wheel to the scroll area. The event is delivered before the call
    // returns, so the result can be checked on the next line.
    static void Rueda(TfDADERAVA& Form, int Giro, Qt::KeyboardModifiers Teclas)
    {
        QWidget* Area = Form.ScrollBox1->viewport();
        QWheelEvent Evento(QPointF(10, 10), Area->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, Giro), Qt::NoButton,
                           Teclas, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Area, &Evento);
    }
};

TEST_F(Vista, RunToPdfPlacesTheTextsWithTheirFonts)
{
    // The margins are added to every position: a text at 20;30 is expected at 25 and 37 mm, and
    // the page number at 150;280 at 155 and 287.
    Impreso("FAC", {"[SISTEMA]", "Margenes=5;7", "[CABECERA]", "Font=Arial;12;Negro;Negrita", "Text=20;30;0;Cabecera",
                    "Font=Times New Roman;10", "Text=20;50;0;Cuerpo", "Font=Courier New;10;Rojo;Italica",
                    "Text=100;60;0;Fijo", "Font=Arial;9", "Vari=150;280;0;NumeroPagina"});
    // Two documents that both use the current layout, so the file has two equal pages.
    Crear({"", ""});
    QTemporaryDir salida;
    const QString archivo = salida.filePath("factura.pdf");
    // Sends the run straight to this file; with the preview off as well, no window is shown.
    f->ImpresoraIncondicional = "PDF:" + archivo;
    PrevisualizarImpreso = false;
    f->ImprimirDocumento();
    ASSERT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    EXPECT_TRUE(Programa("qpdf", {"--check", archivo}).contains("No syntax or stream encoding errors"));

    // each word at its place in millimetres, margins added, on both pages
    const QString html = Programa("pdftotext", {"-bbox", archivo, "-"});
    static const QRegularExpression palabra(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
    struct Lugar {
        QString texto;
        // The tolerance in height belongs to each text because the tools place the top of Courier
        // lower than that of the other fonts.
        double x, y, margenY;
    };
    // The writer puts every baseline 0.82 of the size below the top; Courier's
    // own ascent is lower, so the tools see its top 0.7 mm further down.
    const Lugar lugares[] = {
        {"Cabecera", 25, 37, 0.5}, {"Cuerpo", 25, 57, 0.5}, {"Fijo", 105, 67, 0.8}, {"1", 155, 287, 0.5}};
    for (const Lugar& l : lugares) {
        SCOPED_TRACE(l.texto.toStdString());
        int vistas = 0;
        for (auto i = palabra.globalMatch(html); i.hasNext();) {
            const auto m = i.next();
            if (m.captured(3) != l.texto)
                continue;
            ++vistas;
            EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, l.x, 0.5);
            EXPECT_NEAR(m.captured(2).toDouble() * 25.4 / 72, l.y, l.margenY);
        }
        // Once for each document. It holds for the "1" too, so the page number starts again with
        // every document.
        EXPECT_EQ(vistas, 2);
    }
    const QString fuentes = Programa("pdffonts", {archivo});
    // Arial is written as Helvetica and Courier New as Courier. The blank after "Helvetica "
    // matters: without it the bold font would satisfy the check for the plain one.
    for (const char* base : {"Helvetica-Bold", "Helvetica ", "Courier-Oblique"})
        EXPECT_TRUE(fuentes.contains(base)) << base << "\n" << fuentes.toStdString();

    // the same run on the preview, kept as a picture
    f.reset();
    Crear({"", ""});
    // This step runs inside ImprimirDocumento, while the preview is up, so it has to be queued
    // before that call.
    modales.Add([](TForm& form) {
        form.resize(900, 700);
        form.grab().save(CarpetaArtefactos() + "/previsualizacion_textos.png");
        form.close();
    });
    PrevisualizarImpreso = true;
    f->ImprimirDocumento();
    // Counts both runs of the test, so it also shows that the run to PDF opened no window.
    EXPECT_EQ(modales.Shown(), 1);
}

TEST_F(Vista, PreviewNavigationZoomAndPrinting)
{
    // five one-page documents, each with a layout of its own
    QStringList codigos;
    // Each document has its own layout and number, so the printed text tells exactly which
    // documents went to the printer and in what order.
    for (int d = 1; d <= 5; ++d) {
        const QString codigo = QStringLiteral("D%1").arg(d);
        Impreso(codigo, {"[CABECERA]", QStringLiteral("Text=10;10;0;Documento %1").arg(d)});
        codigos << codigo;
    }
    // The current layout, which no document asks for. Its "Nada" would turn up in the printed text
    // if a document fell back to it.
    Impreso("FAC", {"[CABECERA]", "Text=10;10;0;Nada"});
    Crear(codigos);
    // The checks have to run in here, because the page bitmaps and the ruler are gone once
    // ImprimirDocumento returns.
    modales.Add([&](TForm&) {
        TfDADERAVA& v = *f;
        EXPECT_EQ(v.Caption(), "Previsualización de Factura");
        EXPECT_TRUE(v.SpinEditPagina->isEnabled());
        EXPECT_EQ(v.SpinEditPagina->value(), 1);
        EXPECT_EQ(v.SpinEditZoom->value(), 100);
        EXPECT_EQ(v.Image1->size(), QSize(v.PantallaVisualWidth, v.PantallaVisualHeight));
        EXPECT_FALSE(v.pbPDF_Exportar->isEnabled());
        EXPECT_FALSE(v.pbExcel_Exportar->isEnabled());
        EXPECT_FALSE(v.pbAyuda->isEnabled());
        EXPECT_EQ(v.pbAyuda->toolTip(), "Acceso a la ayuda");

        // the page box keeps within the pages
        v.SpinEditPagina->setValue(0);
        EXPECT_EQ(v.SpinEditPagina->value(), 1);
        v.SpinEditPagina->setValue(99);
        EXPECT_EQ(v.SpinEditPagina->value(), 5);
        v.pbPrimero_PaginaClick();
        EXPECT_EQ(v.SpinEditPagina->value(), 1);

        // the wheel: Ctrl zooms within 10..300, anything else turns pages
        struct Giro {
            // The state before the turn and the turn itself, where 120 is one notch up; the last
            // two fields are the state expected after it.
            int zoom, pagina, giro;
            Qt::KeyboardModifiers teclas;
            int zoomDespues, paginaDespues;
        };
        // One notch changes the zoom by 10, so 300 goes down to 290 but not above 300. Only Ctrl
        // by itself zooms: with Shift added it turns the page, and at the first and last page a
        // turn does nothing.
        const Giro giros[] = {
            {300, 2, 120, Qt::ControlModifier, 300, 2},  {300, 2, -120, Qt::ControlModifier, 290, 2},
            {10, 2, -120, Qt::ControlModifier, 10, 2},   {100, 2, 120, Qt::ShiftModifier, 100, 3},
            {100, 2, -120, Qt::NoModifier, 100, 1},      {100, 1, -120, Qt::NoModifier, 100, 1},
            {100, 5, 120, Qt::NoModifier, 100, 5},       {100, 3, 120, Qt::ControlModifier | Qt::ShiftModifier, 100, 4},
        };
        for (const Giro& g : giros) {
            SCOPED_TRACE(QStringLiteral("zoom %1 page %2 turn %3").arg(g.zoom).arg(g.pagina).arg(g.giro).toStdString());
            // Zoom and page are set afresh for each case, so no case depends on the one before.
            v.SpinEditZoom->setValue(g.zoom);
            v.SpinEditPagina->setValue(g.pagina);
            Rueda(v, g.giro, g.teclas);
            EXPECT_EQ(v.SpinEditZoom->value(), g.zoomDespues);
            EXPECT_EQ(v.SpinEditPagina->value(), g.paginaDespues);
        }
        v.SpinEditZoom->setValue(50);
        // The picture is scaled with the zoom: at 50 it is half as wide as the page bitmap.
        EXPECT_EQ(v.Image1->width(), qRound(v.PantallaVisualWidth * 0.5));
        v.pb_ZoomTo100Click();
        EXPECT_EQ(v.SpinEditZoom->value(), 100);

        // the ruler every 10 mm shows through the white of the page; twice is once
        ASSERT_TRUE(v.Fondo);
        v.MostrarPagina(3);
        // A copy of the page with its ruler. Qt separates the two when one is drawn on, so it
        // still shows the first drawing after the second call below.
        const QImage pagina = v.BitMap[2];
        // Three pixels below the ruler's row at 150 mm. On the row itself the point at 105 mm
        // would be silver too, and the columns could not be told from the gaps.
        const int y = v.PixelesPantallaY(150) + 3;
        EXPECT_EQ(QColor(pagina.pixel(v.PixelesPantallaX(100), y)), ColorToQColor(clSilver));
        EXPECT_EQ(QColor(pagina.pixel(v.PixelesPantallaX(105), y)), QColor(Qt::white));
        // The other direction: 155 mm lies between two columns, so the silver found here can only
        // come from the row at 100 mm.
        EXPECT_EQ(QColor(pagina.pixel(v.PixelesPantallaX(155), v.PixelesPantallaY(100))), ColorToQColor(clSilver));
        v.MostrarPagina(3);
        EXPECT_EQ(v.BitMap[2], pagina);

        // only the document of page 3 goes to the printer
        v.SpinEditPagina->setValue(3);
        v.pbImprimir2_PaginaClick();
        ASSERT_EQ(impresoras.trabajos.size(), 1);
        EXPECT_EQ(Programa("pdftotext", {impresoras.trabajos[0].archivo, "-"}).simplified(), "Documento 3");
        // The flag limits the job to one document. If it stayed on, the whole job printed next
        // would hold document 3 alone.
        EXPECT_FALSE(v.ImprimirDocumentoDePaginaActual);
        EXPECT_EQ(v.Dispositivo, "Pantalla");

        // the whole job; the preview keeps its pages
        v.pbImprimirClick();
        ASSERT_EQ(impresoras.trabajos.size(), 2);
        EXPECT_EQ(Programa("pdftotext", {impresoras.trabajos[1].archivo, "-"}).simplified(),
                  "Documento 1 Documento 2 Documento 3 Documento 4 Documento 5");
        // Printing goes through the same engine, yet the page count of the preview must stay as it
        // was, or its page box could no longer reach page 5.
        EXPECT_EQ(v.ContadorPaginas, 5);
        v.pbUltimo_PaginaClick();
        EXPECT_EQ(v.SpinEditPagina->value(), 5);

        v.pbSalir->click();
        EXPECT_FALSE(v.isVisible());
    });
    f->ImprimirDocumento();
    EXPECT_EQ(modales.Shown(), 1);
    // After the window closes, the run frees the page bitmaps and the ruler.
    EXPECT_TRUE(f->BitMap.empty());
    EXPECT_FALSE(f->Fondo);
}

TEST_F(Vista, PreviewSettingsAndRuler)
{
    struct Caso {
        const char* nombre;
        QString formato, sinRegla, modo, descripcion;
        int zoom; // -1: fitted to the whole page
        int reglaY; // a ruler row below the top (0: no ruler)
    };
    const Caso casos[] = {
        {"normal", "Normal", "NO", "Grafico", "Factura", 100, 10},
        {"fit to width opens at 100", "Ancho Ajustado", "NO", "Grafico", "", 100, 10},
        {"a number", "150", "NO", "Grafico", "Factura", 150, 10},
        {"not a number", "Grande", "NO", "Grafico", "Factura", 100, 10},
        {"whole page", "Pagina Completa", "NO", "Grafico", "Factura", -1, 10},
        {"no ruler", "Normal", "SI", "Grafico", "Factura", 100, 0},
        {"Texto mode: a row every 6", "Normal", "NO", "Texto", "Factura", 100, 6},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Every round inserts the code FAC again with its own mode and description, so the earlier
        // row is removed first.
        Ejecutar("EMPRESA1", "DELETE FROM IMPRESO");
        Impreso("FAC", {"[CABECERA]", "Text=150;150;0;X"}, c.descripcion, c.modo);
        // The preview reads these when it opens, so they are in place before the run starts.
        Parametros(QStringLiteral("FmtVisualizacionPrevia = '%1', PrevisualizacionSinRegla = '%2'").arg(c.formato, c.sinRegla));
        Crear({""});
        modales.Add([&](TForm&) {
            TfDADERAVA& v = *f;
            EXPECT_EQ(v.Caption(), c.descripcion.isEmpty() ? "Previsualización de Impresos" : "Previsualización de Factura");
            const QWidget* area = v.ScrollBox1->viewport();
            // To show the whole page, the smaller of the two ratios decides. A viewport of 400 by
            // 600 on a page of 800 by 1000 gives 50 and 60, so the zoom is 50.
            const int zoom = c.zoom >= 0 ? c.zoom
                                         : std::min(area->width() * 100 / v.PantallaVisualWidth,
                                                    area->height() * 100 / v.PantallaVisualHeight);
            EXPECT_EQ(v.SpinEditZoom->value(), std::clamp(zoom, 10, 300));
            EXPECT_EQ(bool(v.Fondo), c.reglaY != 0);
            const QImage& pagina = v.BitMap[0];
            // At 5 mm no column of the ruler crosses, so a silver pixel can only belong to a row.
            const int x = v.PixelesPantallaX(5);
            // The rows tell the two spacings apart: every 10 mm marks 10 and 20, every 6 mm marks
            // 6 and 12.
            for (int fila : {6, 10, 12, 20}) {
                const bool linea = c.reglaY != 0 && fila % c.reglaY == 0;
                EXPECT_EQ(QColor(pagina.pixel(x, v.PixelesPantallaY(fila))), linea ? ColorToQColor(clSilver) : QColor(Qt::white))
                    << "row " << fila;
            }
        });
        f->ImprimirDocumento();
    }
    EXPECT_EQ(modales.Shown(), 7);

    // a run that makes no pages shows no preview and no page box
    Ejecutar("EMPRESA1", "DELETE FROM IMPRESO");
    // This layout has only a system section and nothing that draws, so the run ends without a
    // page.
    Impreso("FAC", {"[SISTEMA]", "AlturaLinea=5"});
    Crear({""});
    f->ImprimirDocumento();
    // Still the seven previews of the cases above.
    EXPECT_EQ(modales.Shown(), 7);
    EXPECT_FALSE(f->SpinEditPagina->isEnabled());
}

TEST_F(Vista, TextsThatDependOnTheCompanyAndTheLines)
{
    Crear({""});
    // The elements are run one at a time below, without ImprimirDocumento, so the page and screen
    // sizes are set by hand.
    f->PaginaWidth = 210;
    f->PaginaHeight = 297;
    f->PantallaVisualWidth = 840;
    f->PantallaVisualHeight = 1188;
    f->Dispositivo = "Pantalla";
    // The prefix makes the elements write to the PDF page in memory, which is where the texts are
    // read from.
    f->ImpresoraIncondicional = "PDF:" + QDir::temp().filePath("no_se_escribe.pdf");
    // Runs one element on a new page and returns the texts it wrote. An empty list means no text
    // line at all, and a list with one empty string means a line with nothing in it.
    auto Escrito = [&](const QString& linea) {
        f->BitMap.assign(1, QImage(840, 1188, QImage::Format_RGB32));
        f->BitMap[0].fill(Qt::white);
        f->ContadorPaginas = 1;
        f->PdfVectorWriter->Clear();
        f->PdfVectorWriter->BeginPage(210, 297);
        f->EjecutarInstruccion(linea);
        QStringList textos;
        // For "... Td (Linea) Tj ET" the cut starts after the bracket, five characters from the
        // blank before Td, and the last seven, ") Tj ET", are dropped, which leaves "Linea".
        for (const QByteArray& l : f->PdfVectorWriter->Page(0)->Content)
            if (l.endsWith(" Tj ET"))
                textos << QString::fromLatin1(l.mid(l.indexOf(" Td (") + 5).chopped(7));
        return textos;
    };

    struct Caso {
        const char* nombre;
        QString ticketBAI, sdh, marca, texto;
        bool enLineas;
        QString esperado;
    };
    // The title is dropped only when it stands alone, the watermark is PROVISIONAL in any case of
    // letters, one of the two regimes applies, and no lines are being processed. Each later case
    // breaks one of these conditions.
    const Caso casos[] = {
        {"the title alone goes", "SI", "NO", "provisional", " FACTURA ", false, "  "},
        {"spaced letters", "NO", "SI", "Provisional", "F a c t u r a", false, ""},
        {"with other words it stays", "SI", "NO", "PROVISIONAL", "FACTURA SIMPLIFICADA", false, "FACTURA SIMPLIFICADA"},
        {"not provisional", "SI", "NO", "COPIA", "FACTURA", false, "FACTURA"},
        {"no fiscal regime", "NO", "NO", "PROVISIONAL", "Factura", false, "Factura"},
        {"not in the lines", "SI", "NO", "PROVISIONAL", "Factura", true, "Factura"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ticketBAI = c.ticketBAI;
        sdh = c.sdh;
        // Changes nothing in the row; the call is made for its reopening, which brings the two
        // regimes set above into the calculated fields.
        Parametros("IdRegistro = 1");
        MarcaAguaImpreso = c.marca;
        f->EstaProcesandoLineas = c.enLineas;
        // A dropped title still writes its line: the blanks around " FACTURA " remain, and the
        // spaced letters leave an empty string.
        EXPECT_EQ(Escrito("Text=10;10;0;" + c.texto), QStringList{c.esperado});
    }
    MarcaAguaImpreso.clear();

    // a memo's sub-line carries only its field
    Ejecutar("GENERAL", "INSERT INTO " + f->LTemporal->TableName() + " VALUES (1, 1, 0)");
    Ejecutar("GENERAL", "INSERT INTO " + f->LTemporal->TableName() + " VALUES (1, 1, 1)");
    f->LTemporal->Close();
    f->LTemporal->Open();
    f->EstaProcesandoLineas = true;
    f->LTemporal->First();
    EXPECT_EQ(Escrito("Text=10;10;0;Linea"), QStringList{"Linea"});
    f->LTemporal->Next();
    // Makes sure that the cursor is on the sub-line, since the empty results below would otherwise
    // prove little.
    ASSERT_EQ(f->LTemporal->FieldByName("LineaMemo")->AsInteger(), 1);
    // The same element that was written on the line itself now leaves no text line at all, and a
    // variable is treated alike.
    EXPECT_EQ(Escrito("Text=10;10;0;Linea"), QStringList{});
    EXPECT_EQ(Escrito("Vari=10;10;0;NumeroPagina"), QStringList{});
    // DibujarTexto is called directly, so the kind of element it works for has to be set here. Its
    // parameters are separated by "|", not by ";".
    f->Instruccion = "Camp";
    f->DibujarTexto("10|10|0|Campo");
    QStringList campo;
    // The page is still the one from the last Escrito, which wrote nothing, so the field must be
    // its only text.
    for (const QByteArray& l : f->PdfVectorWriter->Page(0)->Content)
        if (l.endsWith(" Tj ET"))
            campo << QString::fromLatin1(l);
    EXPECT_EQ(campo.size(), 1);
    // value(0) gives an empty string when the list is empty, so a missing line fails the check and
    // does not stop the program.
    EXPECT_TRUE(campo.value(0).endsWith("(Campo) Tj ET"));
}

} // namespace
