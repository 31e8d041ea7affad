// The report preview: the first page while the rest are made, page and zoom
// limits, closing and printing refused while busy, the initial zoom, the
// cancel question, the exports read back and the AI hand-over's file.
#include "genew/datamodule/UsuariosPrueba.h"

#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENELPRO.h"
#include "genew/tools/GENEPREV.h"
#include "platform/db/TDataSet.h"
#include "platform/report/TQRPreview.h"
#include "platform/component/TApplication.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TSpeedButton.h"

#include "platform/os/FakesOs.h"
#include "support/ColumnasPrueba.h"

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<TRecordset> Clientes(int Filas)
{
    auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Codigo", ftInteger), Col("Nombre", ftString, 30)});
    for (int i = 1; i <= Filas; ++i)
        rs->AppendRow({Variant(i), Variant(QStringLiteral("Cliente %1").arg(i))});
    return rs;
}

// Kept outside the fixture because Responder is a plain function and has no object through which
// to reach them.
QStringList avisos;
QStringList respuestas;
// Stands in for the message boxes: it notes each one as type, text and, for a question of type
// "C", the default answer. It then replies with the next prepared answer, or with an empty one
// when none is left.
void Responder(const QString& Tipo, const QString& Texto, const QString& Defecto, QString& Respuesta)
{
    avisos << Tipo + "|" + Texto + (Tipo == "C" ? "|" + Defecto : QString());
    Respuesta = respuestas.isEmpty() ? QString() : respuestas.takeFirst();
}

class Previsualizacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message service is global, so the previous one is kept for TearDown. The notes and
        // answers are emptied as well, since they outlive each test.
        anterior = ServicioMensaje;
        ServicioMensaje = &Responder;
        avisos.clear();
        respuestas.clear();
        CancelarListado = false;
    }
    void TearDown() override
    {
        // The windows closed in the test go while their report is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ServicioMensaje = anterior;
        CancelarListado = false;
    }
    // Has to run before a preview is opened, because it gives the report its dataset and the title
    // that some tests look for.
    void Datos(int Filas)
    {
        datos.SetRecordset(Clientes(Filas));
        datos.Open();
        listado.QuickReport->DataSet = &datos;
        listado.QuickReport->ReportTitle = "Clientes";
    }
    // A preview of the listing, its pages made.
    TfGENEPREV* Abrir()
    {
        // Made with new because the window frees itself after closing; each test that opens one
        // ends by closing it, and TearDown handles the pending deletion.
        auto* previa = new TfGENEPREV;
        previa->SetQuickReport(listado.QuickReport);
        previa->show();
        previa->Generar();
        return previa;
    }
    // Looks at every second pixel in both directions and stops at the first dark one, so text on
    // the page makes it false. An empty image counts as white.
    static bool Blanca(const QImage& Imagen)
    {
        for (int y = 0; y < Imagen.height(); y += 2)
            for (int x = 0; x < Imagen.width(); x += 2)
                if (qGray(Imagen.pixel(x, y)) < 128)
                    return false;
        return true;
    }

    TServicioMensaje anterior = nullptr;
    // Declared before the listing, which is therefore destroyed first and never points to a
    // dataset that has gone.
    TDataSet datos;
    TfGENELPRO listado;
};

TEST_F(Previsualizacion, LaPrimeraPaginaSeVeMientrasSeHacenLasDemas)
{
    // Enough rows for more than 100 pages, so the report is still being made when the first page
    // arrives.
    Datos(10000);
    // The handler only takes notes here and the checks come after Preview returns, when the window
    // no longer exists to be asked.
    struct {
        bool generando = false;
        int ultima = 0;
        bool pintada = false;
        bool visibleTrasCerrar = false;
        QStringList avisos;
    } primera;
    int paginasFinal = 0;
    listado.QuickReport->OnPreview = [&](TComponent* s) {
        // The form's own handler runs first, since it is what creates the window that fGENEPREV
        // points to.
        listado.QuickReportPreview(s);
        TfGENEPREV* previa = fGENEPREV;
        // The window's own handler is kept and called first, so its page count is up to date when
        // the test reads it. It is captured by value because this lambda's locals are gone by the
        // time pages arrive.
        auto propio = previa->QRPreview1->OnPageAvailable.handler();
        previa->QRPreview1->OnPageAvailable = [&, previa, propio](TComponent* v, int n) {
            propio(v, n);
            if (n != 1)
                return;
            primera.generando = previa->QRPreview1->Generando();
            primera.ultima = previa->UltimaPagina;
            // Lets the pending events run, painting among them, before the view is grabbed in the
            // middle of the generation.
            QApplication::processEvents();
            const QImage pantalla = previa->QRPreview1->viewport()->grab().toImage();
            pantalla.save(QDir::temp().filePath("previsualizacion_primera_pagina.png"));
            primera.pintada = !Blanca(pantalla.copy(0, 0, pantalla.width(), qMin(pantalla.height(), 300)));
            // Busy: neither closing nor printing.
            previa->close();
            // The close just asked for has to be refused while pages are being made, so the window
            // must still be visible.
            primera.visibleTrasCerrar = previa->isVisible();
            previa->pbImprimirClick(previa->pbImprimir);
            primera.avisos = avisos;
        };
        // Closes the window once every page is made.
        auto* vigia = new QTimer(previa);
        // The timer is a child of the window and goes with it, so it can't fire on a window
        // already destroyed.
        QObject::connect(vigia, &QTimer::timeout, previa, [&, previa] {
            // Generando is also false before the work starts. The second condition keeps the
            // window open until at least one page exists.
            if (previa->QRPreview1->Generando() || previa->UltimaPagina == 0)
                return;
            paginasFinal = previa->UltimaPagina;
            previa->close();
        });
        vigia->start(20);
    };
    listado.QuickReport->Preview(); // returns once the window has closed
    EXPECT_TRUE(primera.generando);
    EXPECT_EQ(primera.ultima, 1);
    EXPECT_TRUE(primera.pintada);
    EXPECT_TRUE(primera.visibleTrasCerrar);
    // The order follows the two attempts: first the close, then the print. Each one is refused
    // with its own message.
    EXPECT_EQ(primera.avisos,
              QStringList({"A|¡Debe esperar a que finalice el informe para cerrar la previsualización!",
                           "A|¡Debe esperar a que finalice el informe en curso!"}));
    EXPECT_GT(paginasFinal, 100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fGENEPREV, nullptr); // freed on closing
}

TEST_F(Previsualizacion, PaginasRuedaYZoomEntreSusLimites)
{
    Datos(700);
    TfGENEPREV* previa = Abrir();
    const int ultima = previa->UltimaPagina;
    ASSERT_GT(ultima, 5);
    struct Caso {
        int escrita, mostrada;
    };
    // Numbers past the end fall back to the last page, and 0 and -4 to the first. The spin box has
    // to show the corrected number too, not the one typed.
    for (const Caso c : {Caso{3, 3}, Caso{ultima + 8, ultima}, Caso{0, 1}, Caso{-4, 1}}) {
        previa->SpinEditPagina->setValue(c.escrita);
        EXPECT_EQ(previa->QRPreview1->PageNumber(), c.mostrada) << c.escrita;
        EXPECT_EQ(previa->SpinEditPagina->value(), c.mostrada) << c.escrita;
    }
    auto rueda = [&](int Giro, Qt::KeyboardModifiers Teclas) {
        // The turn goes in the angle delta, where 120 is one notch of a common wheel. The event is
        // sent straight to the viewport, as a real one would arrive.
        QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, Giro), Qt::NoButton, Teclas,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(previa->QRPreview1->viewport(), &e);
    };
    // Up goes back a page, never before the first; down forward, never past the last.
    rueda(120, Qt::NoModifier);
    EXPECT_EQ(previa->QRPreview1->PageNumber(), 1);
    rueda(-120, Qt::NoModifier);
    EXPECT_EQ(previa->QRPreview1->PageNumber(), 2);
    previa->SpinEditPagina->setValue(ultima);
    rueda(-120, Qt::NoModifier);
    EXPECT_EQ(previa->QRPreview1->PageNumber(), ultima);
    // With Ctrl the zoom, in steps of 10 between 10 and 300.
    previa->SpinEditZoom->setValue(290);
    // The zoom starts at 290, so the first notch reaches 300 and the second must change nothing.
    // Below, 20 goes to 10 and stays there in the same way.
    rueda(120, Qt::ControlModifier);
    rueda(120, Qt::ControlModifier);
    EXPECT_EQ(previa->QRPreview1->Zoom(), 300);
    previa->SpinEditZoom->setValue(20);
    rueda(-120, Qt::ControlModifier);
    rueda(-120, Qt::ControlModifier);
    EXPECT_EQ(previa->QRPreview1->Zoom(), 10);
    EXPECT_EQ(previa->QRPreview1->PageNumber(), ultima); // the zoom leaves the page alone
    previa->pbPrimero_Pagina->click();
    EXPECT_EQ(previa->QRPreview1->PageNumber(), 1);
    previa->pbUltimo_Pagina->click();
    EXPECT_EQ(previa->QRPreview1->PageNumber(), ultima);
    previa->pb_ZoomTo100->click();
    EXPECT_EQ(previa->QRPreview1->Zoom(), 100);
    previa->grab().save(QDir::temp().filePath("previsualizacion.png"));
    previa->close();
}

TEST_F(Previsualizacion, TituloEnLaVistaConCualquierPaleta)
{
    Datos(10);
    TfGENEPREV* previa = Abrir();
    const auto textos = listado.QuickReport->TextosPaginas();
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_EQ(textos[0].value(0).join("|"), "Clientes");
    // The centred title shows in the view whatever the window's colours.
    QPalette oscura = previa->palette();
    // A painter on a widget starts with the palette's text colour. With white, a title drawn
    // without a pen of its own would vanish on the white page.
    oscura.setColor(QPalette::WindowText, Qt::white);
    previa->QRPreview1->widget()->setPalette(oscura);
    // At 100 the view has the page's own scale, so the strip searched below covers the title.
    previa->SpinEditZoom->setValue(100);
    QApplication::processEvents();
    const QImage vista = previa->QRPreview1->widget()->grab().toImage();
    int oscuros = 0;
    // The view may be smaller than the strip, so both loops also stop at its edges.
    for (int y = 76; y < 100 && y < vista.height(); ++y)
        for (int x = 300; x < 500 && x < vista.width(); ++x)
            oscuros += qGray(vista.pixel(x, y)) < 128;
    EXPECT_GT(oscuros, 20);
    previa->close();
}

// The preview covers the main window's corner, and goes back there when moved.
TEST_F(Previsualizacion, EnLaEsquinaDeLaVentanaPrincipal)
{
    Datos(3);
    TForm principal;
    principal.setGeometry(120, 90, 1000, 700);
    principal.show();
    // The main form is kept and put back at the end, because principal is a local and the
    // application must not be left pointing to it.
    TComponent* anterior = Application()->MainForm();
    Application()->SetMainForm(&principal);
    auto* previa = new TfGENEPREV;
    previa->SetQuickReport(listado.QuickReport);
    previa->show();
    EXPECT_EQ(previa->pos(), principal.geometry().topLeft());
    previa->move(400, 300);
    // The window may return to its place through events, so they are run before the position is
    // checked again.
    QApplication::processEvents();
    EXPECT_EQ(previa->pos(), principal.geometry().topLeft());
    previa->close();
    Application()->SetMainForm(anterior);
}

TEST_F(Previsualizacion, ZoomInicial)
{
    Datos(10);
    TfGENEPREV* previa = Abrir();
    previa->resize(900, 700);
    // Both fitted zooms depend on the size of the window, so they are measured on this one after
    // the resize instead of being written as fixed numbers.
    previa->QRPreview1->ZoomToWidth();
    const int ancho = previa->QRPreview1->Zoom();
    previa->QRPreview1->ZoomToFit();
    const int pagina = previa->QRPreview1->Zoom();
    // If the two came out equal, the cases below could not tell fitting the width from fitting the
    // page.
    ASSERT_NE(ancho, pagina);
    const std::pair<const char*, int> casos[] = {{"Normal", 100}, {"75", 75}, {"x", 100}, {"", 100},
                                                 {"Ancho Ajustado", ancho}, {"Pagina Completa", pagina}};
    for (const auto& [formato, zoom] : casos) {
        // Starts each case from 50, a zoom that none of them expects, so a call that changes
        // nothing can't pass on the result of the one before.
        previa->QRPreview1->SetZoom(50);
        previa->ZoomInicial(formato);
        EXPECT_EQ(previa->QRPreview1->Zoom(), zoom) << formato;
        EXPECT_EQ(previa->SpinEditZoom->value(), zoom) << formato;
    }
    previa->close();
}

TEST_F(Previsualizacion, CancelarSegunLosDatos)
{
    Datos(10);
    TKVOTable ordinaria, trabajo;
    // The table name decides here: CLIENTE is never cancelled or even asked about, while
    // TEMPORAL_123 is treated like the plain in-memory dataset.
    ordinaria.SetTableName("CLIENTE");
    trabajo.SetTableName("TEMPORAL_123");
    struct Caso {
        TDataSet* datos;
        bool noCancelable;
        const char* respuesta;
        QStringList avisos;
        bool cancelado;
    };
    // The question is whether to go on with the listing, so "NO" cancels it and "SI" keeps it.
    // "NO" is also the default offered.
    const QString pregunta =
        "C|El listado será cancelado a continuación. ¿Desea continuar con el listado?|NO";
    const Caso casos[] = {
        {&ordinaria, false, "NO", {}, false},
        {&trabajo, false, "NO", {pregunta}, true},
        {&datos, false, "NO", {pregunta}, true},
        {&datos, false, "SI", {pregunta}, false},
        {&datos, true, "NO", {"A|¡No es posible cancelar el listado en este momento!"}, false},
    };
    TfGENEPREV previa;
    previa.SetQuickReport(listado.QuickReport);
    for (const Caso& c : casos) {
        avisos.clear();
        // Assigned, not added, so an answer left unused by a case that asks nothing does not reach
        // the next one.
        respuestas = {c.respuesta};
        CancelarListado = false;
        listado.QuickReport->DataSet = c.datos;
        previa.ListadoNoCancelable = c.noCancelable;
        previa.CancelarelListado1Click();
        EXPECT_EQ(avisos, c.avisos) << c.respuesta;
        EXPECT_EQ(CancelarListado, c.cancelado) << c.respuesta;
    }
    // The two tables are locals and go before the listing, so the report is given back the
    // fixture's dataset.
    listado.QuickReport->DataSet = &datos;
}

// The listing stops at the record after the one during which the user cancelled.
TEST_F(Previsualizacion, CancelarDetieneElListado)
{
    Datos(5000);
    auto* previa = new TfGENEPREV;
    previa->SetQuickReport(listado.QuickReport);
    previa->show();
    respuestas = {"NO"};
    // As in the first test, the window's own handler still does its work before the test adds its
    // step.
    auto propio = previa->QRPreview1->OnPageAvailable.handler();
    previa->QRPreview1->OnPageAvailable = [&, propio](TComponent* v, int n) {
        propio(v, n);
        // Cancels from inside the generation, when page 2 arrives. The page in progress may still
        // be finished, so up to 3 pages are accepted out of the many that 5000 rows would fill.
        if (n == 2)
            previa->CancelarelListado1Click();
    };
    previa->Generar();
    EXPECT_TRUE(CancelarListado);
    EXPECT_LE(previa->UltimaPagina, 3);
    previa->close();
}

TEST_F(Previsualizacion, PreguntarALaIA)
{
    Datos(10);
    // Static because the service is a static function of a local class, which can use only the
    // static variables of the enclosing test.
    static QString recibido, origen;
    static bool existia;
    static bool lanzar;
    struct TServicio {
        static void Preguntar(const QString& Archivo, const QString& Origen, QString&)
        {
            recibido = Archivo;
            origen = Origen;
            QFile f(Archivo);
            // The file has to be there and readable during the call, and its first five bytes show
            // that it is a PDF.
            existia = f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
            if (lanzar)
                throw std::runtime_error("sin conexión");
        }
    };
    const auto anteriorIA = OnPreguntarIA;
    OnPreguntarIA = &TServicio::Preguntar;
    TfGENEPREV previa;
    previa.SetQuickReport(listado.QuickReport);
    QStringList archivos;
    // The first pass succeeds and the second throws from the service. The file must be gone after
    // both.
    for (bool l : {false, true}) {
        lanzar = l;
        recibido.clear();
        existia = false;
        previa.pbIAGClick();
        EXPECT_EQ(origen, "Origen:TfGENEPREV");
        EXPECT_TRUE(existia) << l;
        EXPECT_FALSE(QFile::exists(recibido)) << l;
        // The file does not lie under a fixed name directly in the temporary folder. The next
        // check requires its own folder to give other users neither reading nor writing.
        EXPECT_FALSE(recibido.startsWith(QDir::tempPath() + "/fGENEPREV_IA")) << recibido.toStdString();
        EXPECT_FALSE(QFileInfo(QFileInfo(recibido).path()).permissions().testAnyFlags(QFile::ReadOther |
                                                                                       QFile::WriteOther));
        archivos << recibido;
    }
    // Two hand-overs get two different paths, so one can't overwrite the file of another.
    EXPECT_NE(archivos[0], archivos[1]);
    // The exception of the second pass must not escape from the click; its text reaches the user
    // in a message.
    EXPECT_TRUE(avisos.last().contains("sin conexión"));
    OnPreguntarIA = anteriorIA;
}

// The exports go through the data module's save dialog.
class ExportacionPrevisualizacion : public Previsualizacion {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The order counts: the frame first, then the user environment built on it, then the data
        // module with its save dialog. The base SetUp comes last, so its message service replaces
        // any that these steps install.
        marco = std::make_unique<TfGENEINIC>(Application());
        usuarios = std::make_unique<EntornoUsuarios>(*marco, dir.path());
        usuarios->CrearModulo();
        Previsualizacion::SetUp();
    }
    void TearDown() override
    {
        // Undone in reverse: the base handles the closed windows and restores the message service
        // while the data module and the frame still exist.
        Previsualizacion::TearDown();
        usuarios.reset();
        marco.reset();
    }
    QTemporaryDir dir;
    std::unique_ptr<TfGENEINIC> marco;
    std::unique_ptr<EntornoUsuarios> usuarios;
};

TEST_F(ExportacionPrevisualizacion, InformeEnCuatroFormatos)
{
    Datos(30);
    TDialogosFalsos dialogos;
    TfGENEPREV previa;
    previa.SetQuickReport(listado.QuickReport);
    // A recognisable filter, so the check after each export can tell that the dialog got back the
    // one it had.
    ModuloDatos->SaveDialog1->SetFilter("Anterior|*.X");
    struct Caso {
        QString tecleado, grabado;
        const char* contiene;
    };
    const QString d = dir.path() + "/";
    // The extension typed chooses the format, in either case of letters, and without one .TXT is
    // added. The workbook has no text to look for, since its contents are compressed.
    const Caso casos[] = {
        {d + "INFORME", d + "INFORME.TXT", "Cliente 17"},
        {d + "uno.csv", d + "uno.csv", "17;Cliente 17"},
        {d + "INFORME.HTM", d + "INFORME.HTM", "<td>Cliente 17</td>"},
        {d + "INFORME.XLS", d + "INFORME.XLS", nullptr},
    };
    for (const Caso& c : casos) {
        dialogos.elecciones = {c.tecleado};
        previa.pbExportarClick();
        EXPECT_TRUE(QFile::exists(c.grabado)) << c.grabado.toStdString();
        // An extension already typed must be kept as it is, without a second one after it:
        // uno.csv, not uno.csv.TXT.
        EXPECT_FALSE(QFile::exists(c.grabado + ".TXT"));
        EXPECT_EQ(ModuloDatos->SaveDialog1->Filter(), "Anterior|*.X"); // restored
        QFile f(c.grabado);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray contenido = f.readAll();
        if (c.contiene) {
            EXPECT_TRUE(contenido.contains(c.contiene)) << c.grabado.toStdString();
        } else {
            // The workbook is a zip archive, which begins with these two letters.
            EXPECT_TRUE(contenido.startsWith("PK")); // a workbook
            QProcess p;
            // With -p unzip writes the file to standard output, so the customer's name is looked
            // for in the sheet's own XML.
            p.start("unzip", {"-p", c.grabado, "xl/worksheets/sheet1.xml"});
            p.waitForFinished(30000);
            EXPECT_TRUE(p.readAllStandardOutput().contains("Cliente 17"));
        }
    }
    EXPECT_EQ(dialogos.dialogosArchivo.value(0).NombreInicial, "INFORME");
    // A folder that does not exist: the warning, nothing else.
    avisos.clear();
    // The path can't be written because its folder is missing. The whole list of messages is
    // compared, so a second message would fail the check too.
    dialogos.elecciones = {d + "no/existe/INFORME.CSV"};
    previa.pbExportarClick();
    EXPECT_EQ(avisos, QStringList({"A|¡No ha sido posible grabar el informe!"}));
}

} // namespace
