// Reports printed on the fake printers, with and without the print dialog,
// and exported as PDF files under the progress window.
#include "RegistrosPrueba.h"

#include "genew/frame/GENEINIC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TOutline.h"
#include "platform/ui/TScreen.h"
#include "tests/platform/os/FakesOs.h"
#include "tests/platform/os/ImpresorasFalsas.h"
#include "tests/platform/report/InformePrueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPageLayout>

namespace {

// Each message as "kind|text", in the order shown; the tests clear it when they need to count from
// zero.
QStringList avisosInforme;
// The answer is emptied, so a question put through this service gets no reply.
void AnotarAvisoInforme(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisosInforme << Tipo + "|" + Texto;
    Respuesta.clear();
}

// Looks through the open forms for the name given by the class registered in SetUp; both names
// have to agree or the window would never be found.
bool VentanaProgresoAbierta()
{
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (Screen()->Forms(i)->Name() == "fGENEPROGInforme")
            return true;
    return false;
}

// The print dialog as the user leaves it: the printer chosen and the
// settings it shows changed on the program's printer.
class DialogoImpresoraGuion : public TDialogosFalsos {
public:
    bool ElegirImpresora(bool configurar) override
    {
        // The base class decides between accepted and cancelled. A cancelled dialog returns here,
        // before the program's printer is touched.
        if (!TDialogosFalsos::ElegirImpresora(configurar))
            return false;
        QPrinter& p = Impresora();
        p.setCopyCount(copias);
        p.setPageOrientation(QPageLayout::Landscape);
        p.setFromTo(desde, hasta);
        p.setDuplex(QPrinter::DuplexLongSide);
        return true;
    }
    // Values unlike those of a new report, which has one copy, so finding them in the report
    // proves they came from the dialog.
    int copias = 3, desde = 2, hasta = 3;
};

// Reports need company parameters, a progress window and a printer. The fixture supplies a one-row
// PARAGENE, a plain form registered under the window's class name and fake printers that keep each
// job as a PDF file. The dialog accepts unless a test says otherwise.
class Informes : public EntornoModulo {
protected:
    void SetUp() override
    {
        EntornoModulo::SetUp();
        Ejecutable(QStringLiteral("/opt/quorix/bin/VENTAS"));
        CamposUsuario();
        // The table and its row are in place before the module is created. ParametroGeneral relies
        // on there being one row, since its UPDATE has no WHERE.
        ASSERT_TRUE(marco->CreacionTablaSQLOk("PARAGENE", "?EMPRESA1", ""));
        Ejecutar("EMPRESA1", "INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase) VALUES (1, 1)");
        CodigoEmpresaActual = 1;
        modulo.reset(new TModuloDatos(Application()));
        // Set once the module exists and with the list cleared, so the tests see only the warnings
        // of the report at hand.
        ServicioMensaje = &AnotarAvisoInforme;
        avisosInforme.clear();
        // The exporter's progress window is created from this registered class, so the form needs
        // only the name the tests look for and a label called EditProgreso. The registration is
        // global and TearDown removes it.
        RegisterClass("TfGENEPROG", [](TComponent* owner) -> TComponent* {
            auto* ventana = new TForm(owner);
            ventana->SetName("fGENEPROGInforme");
            (new QLabel(ventana))->setObjectName("EditProgreso");
            return ventana;
        });
        dialogos.aceptarImpresora = true;
        // The device settings belong to the program's printer, not to the test, and must be put
        // back afterwards.
        ajustesAnteriores = AjustesDispositivoImpresora();
    }
    void TearDown() override
    {
        UnRegisterClass("TfGENEPROG");
        AjustesImpresora(ajustesAnteriores);
        EntornoModulo::TearDown();
    }
    void ParametroGeneral(const QString& Columna, const QString& Valor)
    {
        Ejecutar("EMPRESA1", "UPDATE PARAGENE SET " + Columna + " = " + EntrecomillarSQL(Valor));
        // The open dataset still holds the old value; closing and opening it makes the module read
        // the row again.
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }
    static void AjustesImpresora(const TAjustesDispositivo& a) { SetAjustesDispositivoImpresora(a); }

    TAjustesDispositivo ajustesAnteriores;
    DialogoImpresoraGuion dialogos;
    TImpresorasFalsas impresoras;
};

TEST_F(Informes, ExportarQRTresPaginasEnCarpetaNueva)
{
    TInformePrueba f;
    // Filled once, from inside the run, because the window is gone again by the time ExportarQR
    // returns.
    QList<bool> durante; // progress window open, restrictions flag still up: at the first detail
    f.detalle->BeforePrint = [&](TComponent*, bool&) {
        if (durante.isEmpty())
            durante << VentanaProgresoAbierta() << PrimeraCabeceraListado;
    };
    // Lowered beforehand, so the true seen at the first detail can only have been set during the
    // export.
    PrimeraCabeceraListado = false;
    // Neither "informes" nor "2026" exists yet: the exporter has to make the whole path.
    const QString archivo = carpeta.filePath("informes/2026/clientes.pdf");
    ASSERT_TRUE(TModuloDatos::ExportarQR(&f.informe, archivo)) << avisosInforme.join("\n").toStdString();
    EXPECT_EQ(durante, QList<bool>({true, true}));
    EXPECT_FALSE(VentanaProgresoAbierta());
    EXPECT_TRUE(avisosInforme.isEmpty());
    EXPECT_EQ(TInformePrueba::PaginasPdf(archivo), 3);
    const QString texto = TInformePrueba::TextoPdf(archivo);
    for (const char* t : {"Listado de clientes", "Cliente 1", "Cliente 60", "Página 1", "Página 3"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;

    // The first page as a picture, kept for whoever looks at the results.
    const QString artefactos = QCoreApplication::applicationDirPath() + "/../test-artifacts/informes";
    QDir().mkpath(artefactos);
    // With -singlefile pdftoppm adds no page number to the name, so the picture is exactly
    // clientes-pagina1.png, as checked below.
    TInformePrueba::Ejecutar("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", archivo,
                                          artefactos + "/clientes-pagina1"});
    EXPECT_TRUE(QFileInfo::exists(artefactos + "/clientes-pagina1.png"));
}

TEST_F(Informes, ExportarQRFallidos)
{
    TInformePrueba f(2);
    // A folder that cannot be made: no progress window, no file.
    EXPECT_FALSE(TModuloDatos::ExportarQR(&f.informe, "/proc/no/puede/ser/x.pdf"));
    // The warning names the folder, not the file, and being the only one shows that the export
    // stopped there.
    EXPECT_EQ(avisosInforme, QStringList({"A|¡No ha sido posible crear la carpeta /proc/no/puede/ser!"}));
    // A file that cannot be written (a folder stands in its place): the reason, and the window closed.
    avisosInforme.clear();
    QDir().mkpath(carpeta.filePath("ocupado.pdf"));
    EXPECT_FALSE(TModuloDatos::ExportarQR(&f.informe, carpeta.filePath("ocupado.pdf")));
    ASSERT_EQ(avisosInforme.size(), 1);
    EXPECT_TRUE(avisosInforme[0].startsWith("A|¡No ha sido posible grabar el informe! Motivo: "));
    // A text longer than the fixed part means that a reason really follows "Motivo: ".
    EXPECT_GT(avisosInforme[0].size(), QString("A|¡No ha sido posible grabar el informe! Motivo: ").size());
    EXPECT_FALSE(VentanaProgresoAbierta());
}

TEST_F(Informes, ImprimirQRPorNombreDeImpresora)
{
    // The fragment used below is three characters starting at the second, so the match has to work
    // inside the name and not just at its start.
    const QString segunda = impresoras.nombres.value(1);
    struct Caso {
        QString fragmento;
        int trabajos;
    };
    // A fragment of the second printer's name prints there; no match prints nothing.
    for (const Caso& c : {Caso{segunda.mid(1, 3), 1}, Caso{"Ninguna así", 0}}) {
        SCOPED_TRACE(c.fragmento.toStdString());
        TInformePrueba f(3);
        // The fake printers live as long as the test; without this the second case would count the
        // job of the first.
        impresoras.trabajos.clear();
        EXPECT_EQ(modulo->ImprimirQR(&f.informe, c.fragmento), c.trabajos == 1);
        ASSERT_EQ(impresoras.trabajos.size(), c.trabajos);
        EXPECT_TRUE(dialogos.impresoras.isEmpty()); // never a dialog
        if (c.trabajos) {
            EXPECT_EQ(impresoras.trabajos[0].impresora, segunda);
            // The choice must reach both the report's own settings and the program's selected
            // printer.
            EXPECT_EQ(f.informe.PrinterSettings.PrinterName, segunda);
            EXPECT_EQ(ImpresoraSeleccionada(), segunda);
            EXPECT_TRUE(TInformePrueba::TextoPdf(impresoras.trabajos[0].archivo).contains("Cliente 3"));
        }
    }
}

TEST_F(Informes, ImprimirQRConYSinDialogo)
{
    // Three settings that can each be followed into the report: DuplexLongSide turns Duplex on,
    // GrayScale turns Color off, and Manual becomes the OutputBin number.
    const TAjustesDispositivo ajustes{QPrinter::DuplexLongSide, QPrinter::GrayScale, QPrinter::Manual};
    AjustesImpresora(ajustes);
    {
        // "NO": straight to the printer, the device's settings with the report.
        ParametroGeneral("SolicitarDialogoImpresora", "NO");
        TInformePrueba f(3);
        EXPECT_TRUE(modulo->ImprimirQR(&f.informe, ""));
        EXPECT_TRUE(dialogos.impresoras.isEmpty());
        ASSERT_EQ(impresoras.trabajos.size(), 1);
        EXPECT_TRUE(f.informe.PrinterSettings.Duplex);
        EXPECT_FALSE(f.informe.PrinterSettings.Color);
        EXPECT_EQ(f.informe.PrinterSettings.OutputBin, int(QPrinter::Manual));
        // The job itself must carry the settings too, not only the report's copy of them.
        EXPECT_EQ(impresoras.trabajos[0].ajustes, ajustes);
    }
    {
        // Otherwise the dialog first; cancelled, nothing prints.
        ParametroGeneral("SolicitarDialogoImpresora", "SI");
        dialogos.aceptarImpresora = false;
        TInformePrueba f(3);
        EXPECT_FALSE(modulo->ImprimirQR(&f.informe, ""));
        // The dialog was shown once and cancelled; the job count stays at the one left by the "NO"
        // block.
        EXPECT_EQ(dialogos.impresoras.size(), 1);
        EXPECT_EQ(impresoras.trabajos.size(), 1);
        // Accepted, the pages the dialog asked for.
        dialogos.aceptarImpresora = true;
        dialogos.impresoraElegida = impresoras.nombres.value(1);
        dialogos.desde = dialogos.hasta = 1;
        EXPECT_TRUE(modulo->ImprimirQR(&f.informe, ""));
        ASSERT_EQ(impresoras.trabajos.size(), 2);
        EXPECT_EQ(impresoras.trabajos[1].impresora, impresoras.nombres.value(1));
        EXPECT_EQ(TInformePrueba::PaginasPdf(impresoras.trabajos[1].archivo), 1); // three customers: one page
    }
}

TEST_F(Informes, DialogoImpresoraQRTomaLoElegido)
{
    TInformePrueba f;
    dialogos.impresoraElegida = impresoras.nombres.value(1);
    // The values go from the dialog to the program's printer and from there into the report. Most
    // land in PrinterSettings, but the orientation belongs to the report's Page.
    ASSERT_TRUE(modulo->DialogoImpresoraQR(&f.informe));
    const TQRPrinterSettings& a = f.informe.PrinterSettings;
    EXPECT_EQ(a.PrinterName, impresoras.nombres.value(1));
    EXPECT_EQ(a.Copies, 3);
    EXPECT_EQ(f.informe.Page.Orientation, TQRPrinterOrientation::poLandscape);
    EXPECT_EQ(a.FirstPage, 2);
    EXPECT_EQ(a.LastPage, 3);
    // The fake printers write PDF files, which keep no duplex: the dialog's cannot be seen here.
    EXPECT_EQ(a.Duplex, Impresora().duplex() != QPrinter::DuplexNone);

    // Cancelled: the report keeps what it had.
    dialogos.aceptarImpresora = false;
    // A fresh report is needed because the first already holds the dialog's values; one copy and
    // an empty printer name are what it starts with.
    TInformePrueba g;
    EXPECT_FALSE(modulo->DialogoImpresoraQR(&g.informe));
    EXPECT_EQ(g.informe.PrinterSettings.Copies, 1);
    EXPECT_EQ(g.informe.PrinterSettings.PrinterName, "");
}

} // namespace

namespace {

// Empresa > (Ventas > Facturas, Pedidos), Compras; "hoja" has children of its own.
void Arbol(TOutline& o)
{
    // AddChild returns the item's index, counted from 1 in reading order, and 0 stands for the
    // root. Empresa is 1 and Ventas 2; later items go in behind them, so the saved indexes stay
    // valid.
    const int empresa = o.AddChild(0, "Empresa");
    const int ventas = o.AddChild(empresa, "Ventas");
    o.AddChild(ventas, "Facturas");
    o.AddChild(ventas, "Pedidos");
    o.AddChild(empresa, "Compras");
    const int hoja = o.AddChild(0, "hoja");
    o.AddChild(hoja, "Dentro");
}

// Gives "level:text" for each item, so one comparison checks order and depth together. Items count
// from 1, hence the loop up to and including ItemCount.
QStringList Textos(const TOutline& o)
{
    QStringList t;
    for (int i = 1; i <= o.ItemCount(); ++i)
        t << QString::number(o.Items(i).Level) + ":" + o.Items(i).Text;
    return t;
}

TEST(Outline, NivelesHojasYLineas)
{
    TOutline o;
    // An empty outline has depth 0; top-level items are level 1.
    EXPECT_EQ(TModuloDatos::MaxNivelOutline(&o), 0);
    Arbol(o);
    EXPECT_EQ(Textos(o), QStringList({"1:Empresa", "2:Ventas", "3:Facturas", "3:Pedidos", "2:Compras", "1:hoja",
                                      "2:Dentro"}));
    EXPECT_EQ(TModuloDatos::MaxNivelOutline(&o), 3);
    // Each level is indented by ten spaces, the first included, so Facturas at level 3 starts
    // after thirty. The title has one indent and is put in capitals.
    const QString d(10, ' ');
    EXPECT_EQ(TModuloDatos::LineasListarOutline(o, "Menú principal"),
              QStringList({d + "LISTADO DE MENÚ PRINCIPAL", "", d + "Empresa", d + d + "Ventas", d + d + d + "Facturas",
                           d + d + d + "Pedidos", d + d + "Compras", d + "hoja", d + d + "Dentro"}));
    // The leaves go, and so does the item with children named "hoja".
    TModuloDatos::EliminaHojasOutline(&o);
    // Ventas stays although losing Facturas and Pedidos leaves it without children: only items
    // that were leaves at the start are removed, not those that become leaves on the way. Dentro
    // goes along with its parent.
    EXPECT_EQ(Textos(o), QStringList({"1:Empresa", "2:Ventas"}));
}

} // namespace

TEST_F(Informes, ListarOutlineEnLaImpresoraTrasElDialogo)
{
    TOutline o;
    Arbol(o);
    dialogos.aceptarImpresora = false;
    // A cancelled dialog gives false with no job and no warning; the single warning counted at the
    // end confirms it.
    EXPECT_FALSE(modulo->ListarOutline(&o, "Menú"));
    EXPECT_TRUE(impresoras.trabajos.isEmpty());
    dialogos.aceptarImpresora = true;
    dialogos.impresoraElegida = impresoras.nombres.value(1);
    EXPECT_TRUE(modulo->ListarOutline(&o, "Menú"));
    ASSERT_EQ(impresoras.trabajos.size(), 1);
    EXPECT_EQ(impresoras.trabajos[0].impresora, impresoras.nombres.value(1));
    const QString texto = TInformePrueba::TextoPdf(impresoras.trabajos[0].archivo);
    EXPECT_TRUE(texto.contains("LISTADO DE MENÚ")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Facturas"));
    // The printer failing: the reason as a warning.
    impresoras.fallar = true;
    // The dialog is still accepted here, so this false comes from the printer and not from the
    // user.
    EXPECT_FALSE(modulo->ListarOutline(&o, "Menú"));
    ASSERT_EQ(avisosInforme.size(), 1);
    EXPECT_TRUE(avisosInforme[0].startsWith("A|Error de impresión. Motivo: "));
}

TEST_F(Informes, ImprimirDocumentoRTF)
{
    const QString archivo = carpeta.filePath("carta.rtf");
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The accented letters and the euro sign are written as RTF hex escapes in code page 1252:
        // \'f1 is "ñ" and \'80 is "€". Read as Latin-1, \'80 would be a control character, so the
        // check on "120 €" proves that the code page is respected.
        f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
                "Estimado se\\'f1or Mu\\'f1oz:\\par Le adjuntamos la factura de 120 \\'80.\\par}");
    }
    dialogos.aceptarImpresora = false;
    EXPECT_FALSE(modulo->ImprimirDocumentoRTF(archivo, ""));
    EXPECT_TRUE(impresoras.trabajos.isEmpty());
    dialogos.aceptarImpresora = true;
    EXPECT_TRUE(modulo->ImprimirDocumentoRTF(archivo, "")) << avisosInforme.join("\n").toStdString();
    ASSERT_EQ(impresoras.trabajos.size(), 1);
    // The job is titled with the file name without its folder.
    EXPECT_EQ(impresoras.trabajos[0].titulo, "carta.rtf");
    const QString texto = TInformePrueba::TextoPdf(impresoras.trabajos[0].archivo);
    EXPECT_TRUE(texto.contains("señor Muñoz")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("120 €")) << texto.toStdString();
    // A file that is not there: a warning, nothing printed.
    EXPECT_FALSE(modulo->ImprimirDocumentoRTF(carpeta.filePath("no.rtf"), ""));
    EXPECT_EQ(impresoras.trabajos.size(), 1);
    // The only warning is that of the absent file; cancelling the dialog earlier gave none.
    EXPECT_EQ(avisosInforme.size(), 1);
}
