// The detail viewer: plain text and pages, its options, the temporary page
// file, saving what cannot be shown, printing, and the data module's
// notices reaching it.
#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/tools/GENEDETA.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/os/Dialogos.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "tests/platform/os/ImpresorasFalsas.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Messages raised during a test, as "type|text", in the order they came.
QStringList mensajesDetalle;
std::deque<QString> respuestasDetalle; // what each confirmation answers

// Stands in for the message service. A confirmation, type "C", takes the next queued answer; other
// types, and a confirmation with an empty queue, get an empty one, which is neither "SI" nor "NO".
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajesDetalle << Tipo + "|" + Texto;
    Respuesta.clear();
    if (Tipo == "C" && !respuestasDetalle.empty()) {
        Respuesta = respuestasDetalle.front();
        respuestasDetalle.pop_front();
    }
}

// The file chosen in a save dialog, and the printer chosen in the print
// dialog (a PDF file; empty: the user cancels).
class DialogosDetalle : public TDialogos {
public:
    // Installs itself on construction and keeps the dialogs it displaced, which the destructor
    // puts back. Its lifetime is therefore the time the system dialogs are replaced.
    DialogosDetalle() : m_anteriores(SetDialogos(this)) {}
    ~DialogosDetalle() override { SetDialogos(m_anteriores); }
    void MostrarMensaje(const QString&) override {}
    bool ElegirArchivo(const TDialogoArchivo& dialogo, QString& elegido) override
    {
        // The proposed name is noted even when the dialog is then cancelled, so an empty list
        // proves that the dialog was never reached.
        propuestos << dialogo.NombreInicial;
        if (archivo.isEmpty())
            return false;
        elegido = archivo;
        return true;
    }
    bool ElegirImpresora(bool) override
    {
        // Cancelled dialogs count too, so this is the number of times a printer was asked for, not
        // the number of jobs.
        ++impresiones;
        if (pdf.isEmpty())
            return false;
        // Sending the output to a PDF file lets the real printing code run without a device and
        // leaves a file to examine.
        Impresora().setOutputFormat(QPrinter::PdfFormat);
        Impresora().setOutputFileName(pdf);
        return true;
    }

    QStringList propuestos;
    QString archivo, pdf;
    int impresiones = 0;

private:
    TDialogos* m_anteriores;
};

// What the viewer showed when it was up.
struct TVista {
    // A copy taken while the viewer is up, because MostrarDetalle returns after it has closed,
    // when both the memo and the page are hidden.
    QString caption, memo, pagina;
    bool memoVisible = false, paginaVisible = false;
    QSize tamano;
    QFont fuente;
};

// Runs the viewer without a user: Mirar queues what to do when the next modal form opens, and
// MostrarDetalle then triggers it. A script must be queued before the call that shows the form.
class Detalle : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TScriptedModalDialogs dialogos;
    DialogosDetalle sistema;
    QTemporaryDir temporal;
    TServicioMensaje servicioAnterior = nullptr;
    QString temporalAnterior, politicaAnterior;

    void SetUp() override
    {
        ASSERT_TRUE(temporal.isValid());
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        mensajesDetalle.clear();
        respuestasDetalle.clear();
        temporalAnterior = DirectorioTemporalWindows;
        politicaAnterior = PolicyRules;
        // The trailing slash is part of the value, as the page's file path begins with this text.
        DirectorioTemporalWindows = temporal.path() + "/";
        PolicyRules.clear();
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        DirectorioTemporalWindows = temporalAnterior;
        PolicyRules = politicaAnterior;
    }

    // Records the viewer, then runs Accion on it (closes it when none).
    void Mirar(TVista* vista, std::function<void(TfGENEDETA&)> Accion = {})
    {
        // Captured by copy because Accion is a parameter that is gone by the time the script runs.
        // The TVista is held by pointer and must outlive the MostrarDetalle call.
        dialogos.Add([=](TForm& f) {
            auto& v = dynamic_cast<TfGENEDETA&>(f);
            *vista = {f.Caption(),
                      v.MemoDetalle->toPlainText(),
                      v.WebBrowserDetalle->toPlainText(),
                      v.MemoDetalle->isVisible(),
                      v.WebBrowserDetalle->isVisible(),
                      f.size(),
                      v.MemoDetalle->font()};
            // An Accion takes over the closing as well, so it has to end the modal state itself.
            if (Accion)
                Accion(v);
            else
                v.pbConforme->click();
        });
    }
};

} // namespace

TEST_F(Detalle, PlainTextWithItsFontAndSize)
{
    struct Caso {
        QString opciones;
        QSize tamano;
        QString familia;
        int puntos; // 0: the application's
    };
    // The default side, scaled as the application scales its forms, used for a width or height
    // that the options do not give.
    const int defecto = TfGENEINIC::ScaleValue(480);
    const int puntosAplicacion = QFont().pointSize();
    // Each value falls back by itself. In the last case "grande" is no size, so the family holds
    // with the application's points; "ancho" is no width, so the default width goes with the given
    // height of 300.
    const QList<Caso> casos = {
        {"", {defecto, defecto}, "", 0},
        {"Fuente=Courier New,11\r\nFormato=600,300", {600, 300}, "Courier New", 11},
        {"Fuente=Courier New,grande\r\nFormato=ancho,300", {defecto, 300}, "Courier New", 0},
    };
    // One viewer serves all three cases, so this also shows that options do not carry over: the
    // third must not keep the 600 width or the 11 points of the second.
    TfGENEDETA visor(Application());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opciones.toStdString());
        TVista vista;
        Mirar(&vista);
        visor.MostrarDetalle("Primera línea\r\nSegunda línea", "Informe de errores", c.opciones);
        EXPECT_EQ(vista.caption, "Informe de errores");
        // The memo reports line ends as a single line feed, whatever the source text used.
        EXPECT_EQ(vista.memo, "Primera línea\nSegunda línea");
        EXPECT_TRUE(vista.memoVisible);
        EXPECT_FALSE(vista.paginaVisible);
        EXPECT_EQ(vista.tamano, c.tamano);
        if (!c.familia.isEmpty()) {
            EXPECT_EQ(vista.fuente.family(), c.familia);
        }
        EXPECT_EQ(vista.fuente.pointSize(), c.puntos ? c.puntos : puntosAplicacion);
        EXPECT_FALSE(visor.isVisible());
    }
    EXPECT_EQ(dialogos.Shown(), 3);
    // Mirar closed the viewer with pbConforme, which yields mrOk; Escape, in the next test, yields
    // mrCancel.
    EXPECT_EQ(visor.ModalResult(), mrOk);
}

TEST_F(Detalle, ABlankTextOpensNothingAndEscapeCloses)
{
    TfGENEDETA visor(Application());
    // Spaces, tabs and line breaks alone count as blank, both for the viewer's method and for the
    // free function.
    visor.MostrarDetalle("  \r\n\t\r\n ", "Nada", "");
    EXPECT_TRUE(MostrarDetalle(" \r\n", "Nada", "")) << "nothing to show is no failure";
    EXPECT_EQ(dialogos.Shown(), 0);

    TVista vista;
    bool cerrado = false;
    Mirar(&vista, [&](TfGENEDETA& v) {
        // The key goes to the memo and not to the form, so it must close the viewer even while the
        // text control has the focus.
        QTest::keyClick(v.MemoDetalle, Qt::Key_Escape);
        // Read inside the script, since the viewer is hidden after MostrarDetalle returns in any
        // case.
        cerrado = !v.isVisible();
    });
    visor.MostrarDetalle("Texto", "Título", "");
    EXPECT_TRUE(cerrado);
    EXPECT_EQ(visor.ModalResult(), mrCancel);
    EXPECT_FALSE(visor.isVisible());
}

TEST_F(Detalle, HtmlIsShownAsAPageFromOneTemporaryFile)
{
    TfGENEDETA visor(Application());
    // The path is the same for every detail, so a new page replaces the last one instead of
    // leaving files behind.
    const QString archivo = TfGENEDETA::ArchivoPaginaDetalle();
    EXPECT_TRUE(archivo.startsWith(temporal.path() + "/"));
    EXPECT_TRUE(archivo.endsWith(".html"));

    TVista primera, segunda;
    Mirar(&primera);
    visor.MostrarDetalle("<html><body><b>Primer</b> informe</body></html>", "Diagnóstico",
                         "Interprete=HTML\r\nFormato=640,480");
    EXPECT_TRUE(primera.paginaVisible);
    EXPECT_FALSE(primera.memoVisible);
    EXPECT_EQ(primera.pagina, "Primer informe");
    EXPECT_EQ(primera.tamano, QSize(640, 480));

    // The second detail overwrites the same file, and the page shows it.
    Mirar(&segunda);
    visor.MostrarDetalle("<p>Segundo</p>", "Diagnóstico", "Interprete=HTML");
    EXPECT_EQ(segunda.pagina, "Segundo");
    QFile f(archivo);
    // The file is still there after the viewer has closed, holding the source as it was passed in.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "<p>Segundo</p>");

    // A plain detail afterwards shows the memo again.
    TVista tercera;
    Mirar(&tercera);
    visor.MostrarDetalle("Texto", "Diagnóstico", "");
    EXPECT_TRUE(tercera.memoVisible);
    EXPECT_FALSE(tercera.paginaVisible);
}

TEST_F(Detalle, IgnoreTEdgeBrowserShowsThePageAsText)
{
    // The policy is one item in a comma-separated list and must be found when it is not the first.
    PolicyRules = "RemoteDesktop_0xc0000006_Error,IgnoreTEdgeBrowser";
    TfGENEDETA visor(Application());
    TVista vista;
    Mirar(&vista);
    visor.MostrarDetalle("<center><b>Errores</b></center><hr><div>Falta el NIF</div><br><br>Revise los datos",
                         "Errores", "Interprete=HTML");
    EXPECT_TRUE(vista.memoVisible);
    EXPECT_FALSE(vista.paginaVisible);
    // The center and div tags vanish without a line break, hr becomes 125 hyphens and the two br
    // tags in a row give one line break. Hence "Errores", the hyphens and "Falta el NIF" share the
    // first line.
    EXPECT_EQ(vista.memo, "Errores" + QString(125, '-') + "Falta el NIF\nRevise los datos");
    // The folder is new for this test, so a file here could come from nowhere but this call.
    EXPECT_FALSE(QFile::exists(TfGENEDETA::ArchivoPaginaDetalle()));
}

TEST_F(Detalle, WhatCannotBeShownMayBeSavedToAFile)
{
    // No temporary folder to write the page in.
    DirectorioTemporalWindows = temporal.path() + "/no/existe/";
    // A plain text would need no file; the failure arises because a page has to be written before
    // it can be shown.
    TfGENEDETA visor(Application());
    const QString pregunta = "C|Esta información excede la capacidad de visualización. ¿Desea guardar esta "
                             "información en un archivo? ";

    // Declining ends the matter: the save dialog is not opened.
    respuestasDetalle = {"NO"};
    visor.MostrarDetalle("<p>Informe</p>", "Informe", "Interprete=HTML");
    EXPECT_EQ(mensajesDetalle, QStringList({pregunta}));
    EXPECT_TRUE(sistema.propuestos.isEmpty());

    respuestasDetalle = {"SI"};
    sistema.archivo = temporal.filePath("guardado.txt");
    visor.MostrarDetalle("<p>Informe</p>", "Informe", "Interprete=HTML");
    // The proposed name is the caption plus ".TXT", while the content saved is the original source
    // with its tags.
    EXPECT_EQ(sistema.propuestos, QStringList({"Informe.TXT"}));
    QFile f(sistema.archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "<p>Informe</p>");
    // The viewer never opened in either call. The save dialog is not counted here, as it goes
    // through the system dialogs.
    EXPECT_EQ(dialogos.Shown(), 0);
    EXPECT_FALSE(visor.isVisible());
}

TEST_F(Detalle, PrintingGoesToTheChosenPrinter)
{
    TfGENEDETA visor(Application());
    QString lineas;
    // Enough lines to run past one page, so the text job has to break pages.
    for (int i = 0; i < 300; ++i)
        lineas += QString("Línea %1 del informe\r\n").arg(i);

    // Cancelled: nothing printed.
    TVista vista;
    // The PDF path is still empty, so the printer dialog reports a cancel. The viewer stays open
    // afterwards and needs its own click to close.
    Mirar(&vista, [](TfGENEDETA& v) {
        v.pbImprimir->click();
        v.pbConforme->click();
    });
    visor.MostrarDetalle(lineas, "Informe", "");
    EXPECT_EQ(sistema.impresiones, 1);

    // Plain text, over several pages.
    sistema.pdf = temporal.filePath("texto.pdf");
    Mirar(&vista, [](TfGENEDETA& v) {
        v.pbImprimir->click();
        v.pbConforme->click();
    });
    visor.MostrarDetalle(lineas, "Informe", "");
    // The size is just a sign that something was drawn; the text inside the PDF is not examined.
    EXPECT_GT(QFile(sistema.pdf).size(), 1000);
    EXPECT_TRUE(mensajesDetalle.isEmpty()) << mensajesDetalle.join("; ").toStdString();

    // A page.
    sistema.pdf = temporal.filePath("pagina.pdf");
    Mirar(&vista, [](TfGENEDETA& v) {
        v.pbImprimir->click();
        v.pbConforme->click();
    });
    visor.MostrarDetalle("<h1>Informe</h1><p>Contenido</p>", "Informe", "Interprete=HTML");
    EXPECT_GT(QFile(sistema.pdf).size(), 500);

    // A printer that cannot start the job.
    sistema.pdf = temporal.filePath("no/existe/texto.pdf");
    Mirar(&vista, [](TfGENEDETA& v) {
        v.pbImprimir->click();
        v.pbConforme->click();
    });
    visor.MostrarDetalle(lineas, "Informe", "");
    // The list holds this one message, which also proves that the cancelled job and the page job
    // raised none.
    EXPECT_EQ(mensajesDetalle, QStringList({"A|¡Error Imprimiendo el texto!"}));
    // Four requests: the cancelled one, the text, the page and the one that failed.
    EXPECT_EQ(sistema.impresiones, 4);
}

TEST_F(Detalle, TextAndPageJobsGoThroughThePrinterLayerUnderTheCaption)
{
    // From here jobs are caught by the fake printers, so their name, title and content can be read
    // back.
    TImpresorasFalsas impresoras;
    ASSERT_TRUE(SeleccionarImpresora("Almacén"));
    sistema.pdf = temporal.filePath("aceptado.pdf");
    TfGENEDETA visor(Application());
    TVista vista;
    // The same source is printed twice, first as plain text and then as a page, because the two
    // must reach the printer layer alike.
    for (const QString opciones : {"", "Interprete=HTML"}) {
        Mirar(&vista, [](TfGENEDETA& v) {
            v.pbImprimir->click();
            v.pbConforme->click();
        });
        visor.MostrarDetalle("<p>Contenido</p>", "Informe", opciones);
    }
    // Asserted first, as the loop below would pass without checking anything if no job had
    // arrived.
    ASSERT_EQ(impresoras.trabajos.size(), 2);
    for (const auto& t : impresoras.trabajos) {
        EXPECT_EQ(t.impresora, "Almacén");
        EXPECT_EQ(t.titulo, "Informe");
        EXPECT_TRUE(TImpresorasFalsas::EsPdf(TImpresorasFalsas::Contenido(t)));
    }
    EXPECT_TRUE(mensajesDetalle.isEmpty()) << mensajesDetalle.join("; ").toStdString();
}

TEST_F(Detalle, NoticesOfTheDataModuleReachTheLongLivedViewer)
{
    // Two notices in one text, each a heading line followed by its body. The body ends where the
    // next heading starts: "Aviso de Ventas:" gives "Revisar el precio" and nothing of Compras.
    const QString texto = "Aviso de Ventas:\r\nRevisar el precio\r\nAviso de Compras:\r\nPedir antes del lunes\r\n";

    // Without a viewer in this program the notice is an information message.
    TModuloDatos::MostrarAviso("Aviso de Compras:", texto);
    // The heading loses its colon, a blank line follows, and the body comes without its final line
    // break.
    EXPECT_EQ(mensajesDetalle, QStringList({"I|Aviso de Compras\r\n\r\nPedir antes del lunes"}));
    EXPECT_FALSE(MostrarDetalle("x", "y", ""));

    // The one created at start is the one shown.
    RegisterClass<TfGENEDETA>();
    // Creating it is enough to make it the program's viewer: fGENEDETA is compared with it below.
    auto* global = new TfGENEDETA(Application());
    TForm* mostrado = nullptr;
    TForm* anidado = nullptr;
    TVista vista;
    // Scripts are used in order. This one raises a second notice before closing, so the next
    // script runs nested inside it.
    dialogos.Add([&](TForm& f) {
        mostrado = &f;
        vista.caption = f.Caption();
        vista.memo = dynamic_cast<TfGENEDETA&>(f).MemoDetalle->toPlainText();
        // A notice while it is up gets a viewer of its own.
        TModuloDatos::MostrarAviso("Aviso de Ventas:", texto);
        f.close();
    });
    dialogos.Add([&](TForm& f) {
        anidado = &f;
        f.close();
    });
    TModuloDatos::MostrarAviso("Aviso de Compras:", texto);
    EXPECT_EQ(mostrado, global);
    EXPECT_EQ(vista.caption, "Aviso de Compras");
    EXPECT_EQ(vista.memo, "Pedir antes del lunes");
    EXPECT_NE(anidado, nullptr);
    EXPECT_NE(anidado, global);
    // The nested viewer did not take the place of the long-lived one.
    EXPECT_EQ(fGENEDETA, global);

    // Freed, the registered class stands in for it.
    delete global;
    // The global pointer is cleared on deletion, so later notices do not reach a freed form.
    EXPECT_EQ(fGENEDETA, nullptr);
    dialogos.Add([&](TForm& f) {
        vista.memo = dynamic_cast<TfGENEDETA&>(f).MemoDetalle->toPlainText();
        f.close();
    });
    TModuloDatos::MostrarAviso("Aviso de Ventas:", texto);
    EXPECT_EQ(vista.memo, "Revisar el precio");
    // The viewer made for that notice was freed after use and did not stay with the application.
    EXPECT_EQ(Application()->FindComponentOfClass("TfGENEDETA"), nullptr);
    // The class registry outlives the test. Left registered, the class would give a viewer where
    // the start of this test expects none.
    UnRegisterClass("TfGENEDETA");
    EXPECT_EQ(dialogos.Shown(), 3);
    // Still the single message from the start, so the later notices all went to a viewer.
    EXPECT_EQ(mensajesDetalle.size(), 1);
}
