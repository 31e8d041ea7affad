// The document run: which layout lines run on which page, position and
// copy, the running sums, label sheets, continuous mode, the stops, the
// messages, and the real output on the fake printers and in PDF files.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "genew/printing/DADERAVA.h"
#include "platform/db/TField.h"
#include "platform/os/FakesOs.h"
#include "platform/os/ImpresorasFalsas.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/ModalDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QPageLayout>
#include <QPrinter>
#include <QScrollArea>
#include <memory>

namespace {

// Messages through the wrappers, and the answers to confirmations in turn.
QStringList mensajes;
// Answers are taken from the front, one per confirmation. Once the list is empty, a confirmation
// gets its own default, as it would with nobody to answer it.
QStringList respuestas;

// Stands in for the message service. Each message is kept as its type, a colon and its text, such
// as "A:¡No hay datos para procesar!". Only type "C", a confirmation, writes Respuesta; for the
// other types the caller's variable stays as it was.
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    mensajes << Tipo + u':' + Texto;
    if (Tipo == QLatin1String("C"))
        Respuesta = respuestas.isEmpty() ? ValorDefecto : respuestas.takeFirst();
}

// The engine with its drawing lines recorded: "page.position c<copy>:
// what", where what is a Text's text, "L" + a line's number, "S" + the
// sum of a Suma line, or a Rect's y coordinates.
class MotorRegistrado : public TfDADERAVA {
public:
    using TfDADERAVA::TfDADERAVA;
    // Entries pile up over successive runs of the same form, so a test that runs twice must clear
    // the list in between.
    QStringList registro;
    // Posts Escape to the form while this document's header runs.
    int escapeEnDocumento = 0;

    // The engine draws first and the entry is made afterwards, so the sums and counters read here
    // are those the real instruction left behind. Linea arrives as the engine passes it, which is
    // why coordinates moved by continuous mode show up in the record.
    void EjecutarInstruccion(const QString& Linea) override
    {
        // This must stay ahead of the recording: a Suma entry reads SumaYSigue and a Camp entry
        // reads the current row of LTemporal.
        TfDADERAVA::EjecutarInstruccion(Linea);
        const QString clave = Linea.section(u'=', 0, 0);
        const QStringList p = Linea.section(u'=', 1).split(u';');
        QString que;
        if (clave == "Text") {
            que = p.value(2);
            // Only working tables with a Numero column get this extra text. It goes to the PDF and
            // not to the record, so a page of document 10 reads "DOC10" in the file while its
            // entry is still "DOC".
            if (Temporal->FindField("Numero"))
                TextoPDF(que + Temporal->FieldByName("Numero")->AsString(), 10, 10);
            // The event is posted, not sent, so it waits in the queue until the run processes
            // events and the current document can finish. The default of 0 matches no document,
            // because the tests number them from 1.
            if (que == "CAB" && Temporal->FieldByName("CodigoTemporal")->AsInteger() == escapeEnDocumento)
                QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        } else if (clave == "Camp") {
            que = "L" + LTemporal->FieldByName("Linea")->AsString();
        } else if (clave == "Suma") {
            // The value is followed by the y coordinate: "S52@110" is a sum of 52 printed at
            // height 110.
            que = "S" + QString::number(SumaYSigue.Valor[0]) + "@" + p.value(1);
        } else if (clave == "Rect" || clave == "Line") {
            // Parameters 1 and 3 are the two y coordinates and 5 is the pen colour.
            // "Rect=0;40;200;100;1;Negro;1;Blanco" gives "Rect40-100" with no suffix, since its
            // Blanco is parameter 7; only a box drawn with a white pen is marked " blanco".
            que = clave + p.value(1) + "-" + p.value(3) + (p.value(5) == "Blanco" ? " blanco" : "");
        } else {
            // Any other instruction leaves no entry, so the expected lists need to name only the
            // five kinds handled above.
            return;
        }
        // The page number keeps counting through copies and documents of a run, while the position
        // tells labels on one sheet apart and is 1 on an ordinary page.
        registro << QStringLiteral("%1.%2 c%3: %4").arg(ContadorPaginas).arg(ContadorImpresosPorHoja).arg(NumeroCopia).arg(que);
    }
};

QString Texto(const QStringList& lineas)
{
    // A layout is stored as one text with CR LF between its lines.
    return lineas.join("\r\n");
}

// A header, a line, the three footers; 10 lines a page.
const QStringList kFactura = {"[SISTEMA]", "AlturaLinea=5", "InicioLineas=50", "FinLineas=100",
                              "[CABECERA]", "Text=1;1;CAB", "[LINEAS]", "Camp=1;0;Linea",
                              "[PIESUMAYSIGUE]", "Suma=1;110;0;Importe", "[PIE]", "Text=1;110;PIE",
                              "[PIEPAGINA]", "Text=1;280;PP"};

// Prepares what a run reads from global state: the message service, the silence level, the current
// layout code and the preview and cancel flags. A test stores layouts with Impreso, builds the
// form with Crear, calls ImprimirDocumento and then compares the record, the messages and the jobs
// on the fake printers. Because those globals outlive a test, TearDown puts them back.
class Ejecucion : public EntornoEstructura {
protected:
    TDialogosFalsos dialogos;
    TImpresorasFalsas impresoras;
    TScriptedModalDialogs modales;
    TServicioMensaje servicioAnterior = nullptr;
    std::unique_ptr<MotorRegistrado> f;
    QString silencioAnterior;

    // A failed ASSERT in here keeps the test body from running, so the tests can count on the
    // IMPRESO table being there.
    void SetUp() override
    {
        EntornoEstructura::SetUp();
        FormatSettings() = TFormatSettings::Spanish();
        PathBaseDatosGeneral = CarpetaInstalacion();
        AliasBaseDatosTemporales = "GENERAL";
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT "
                            "DEFAULT 0, NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' "
                            "NULL, LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY "
                            "(NombreTabla, OrdenCampo))");
        ASSERT_TRUE(marco->CreacionTablaSQLOk("IMPRESO", "?EMPRESA1", ""));
        // "Laser" comes first, and it is the printer the tests expect whenever the default one is
        // used.
        impresoras.nombres = {"Laser", "Etiquetas"};
        dialogos.aceptarImpresora = true;
        servicioAnterior = ServicioMensaje;
        // The previous service is saved just before, because the pointer is global and later tests
        // would otherwise go on writing to this record.
        ServicioMensaje = &AnotarMensaje;
        silencioAnterior = GradoSilencioProceso;
        mensajes.clear();
        respuestas.clear();
        // Tests store their main layout as FAC, so they need to set the code only when they want
        // another layout.
        CodigoImpresoActual = "FAC";
        PrevisualizarImpreso = false;
        OmitirDialogoImpresora = false;
        CancelarListado = false;
    }
    void TearDown() override
    {
        // The form goes first, while the databases holding its working tables and the globals it
        // uses are still in place; the base class takes its environment down last.
        f.reset();
        ServicioMensaje = servicioAnterior;
        GradoSilencioProceso = silencioAnterior;
        CodigoImpresoActual.clear();
        PrevisualizarImpreso = false;
        CancelarListado = false;
        EntornoEstructura::TearDown();
    }

    // Stores one layout in the company database. The values are pasted between quotes in the SQL,
    // so none of them may contain a single quote. The six go through a single arg call, which does
    // not look for place marks again inside the text it has inserted.
    void Impreso(const QString& codigo, const QStringList& lineas, const QString& formato = "A4",
                 const QString& modo = "Grafico", const QString& impresora = "", const QString& descripcion = "Factura")
    {
        Ejecutar("EMPRESA1", QStringLiteral("INSERT INTO IMPRESO (Codigo, Descripcion, Modo, Formato, "
                                            "ImpresoraPorDefecto, Instrucciones) VALUES ('%1', '%2', '%3', '%4', '%5', '%6')")
                                 .arg(codigo, descripcion, modo, formato, impresora, Texto(lineas)));
    }

    // The form and its working tables; Documentos[i] lines for document i + 1.
    void Crear(const QList<int>& lineas, const QStringList& extras = {})
    {
        // The assignment builds the new form before it destroys the old one. Tests that call this
        // more than once therefore reset f first, so that two forms never exist together.
        f = std::make_unique<MotorRegistrado>(Application());
        // The /C/ entries define the fields and /I/ the index; the fields marked * are the ones in
        // the primary key. An ASSERT inside a helper leaves only the helper, so after a failure
        // here the calling test still goes on.
        ASSERT_TRUE(marco->CreacionTablaOK(f->Temporal,
                                           "Tabla Temporal\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                           "/C/2/NumeroCopias/ftInteger/0/\r\n/C/3/CodigoImpreso/ftString/20/\r\n"
                                           "/I/1/<Primary>/CodigoTemporal",
                                           -1));
        ASSERT_TRUE(marco->CreacionTablaOK(f->LTemporal,
                                           "Tabla Temporal 1\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                           "/C/2/Linea/ftSmallint/0/*\r\n/C/3/LineaMemo/ftSmallint/0/*\r\n"
                                           "/C/4/Importe/ftFloat/0/\r\n/C/5/Instrucciones/ftString/60/\r\n"
                                           "/I/1/<Primary>/CodigoTemporal;Linea;LineaMemo",
                                           -1));
        // The real table names are known only once the tables exist, so the SQL below and the $T
        // and $L marks in the extras take them from the datasets.
        const QString t = f->Temporal->TableName(), l = f->LTemporal->TableName();
        for (int d = 0; d < lineas.size(); ++d) {
            Ejecutar("GENERAL", QStringLiteral("INSERT INTO %1 (CodigoTemporal, NumeroCopias, CodigoImpreso) VALUES "
                                               "(%2, 0, '')")
                                    .arg(t)
                                    .arg(d + 1));
            for (int n = 1; n <= lineas[d]; ++n)
                Ejecutar("GENERAL", QStringLiteral("INSERT INTO %1 (CodigoTemporal, Linea, LineaMemo, Importe, "
                                                   "Instrucciones) VALUES (%2, %3, 0, %3, '')")
                                        .arg(l)
                                        .arg(d + 1)
                                        .arg(n));
        }
        // The extras run after the inserts, so an UPDATE finds its rows, and before the tables are
        // reopened, so the datasets read the changed values.
        for (const QString& sql : extras)
            Ejecutar("GENERAL", QString(sql).replace("$T", t).replace("$L", l));
        // The rows were written with separate SQL statements, not through these datasets, so they
        // are closed and opened again to read them.
        f->Temporal->Close();
        f->Temporal->Open();
        f->LTemporal->Close();
        // The index begins with the field that links a line to its document, which the next call
        // names as the master field. Lines therefore come grouped by document and in line order.
        f->LTemporal->SetIndexFieldNames("CodigoTemporal;Linea;LineaMemo");
        f->LTemporal->SetMasterFields("CodigoTemporal");
        f->LTemporal->Open();
    }

    // The filter is a plain substring. ": L" picks the detail lines, because the other entries
    // have CAB, PIE, PP, S or Rect after the colon.
    QStringList Registro(const QString& filtro = "") const
    {
        QStringList r;
        for (const QString& linea : f->registro)
            if (filtro.isEmpty() || linea.contains(filtro))
                r << linea;
        return r;
    }

    // Returns standard output followed by standard error, so a search finds a tool's message on
    // either one. A program that cannot start gives an empty text, which fails the comparisons
    // made on it.
    static QString Ejecutable(const QString& programa, const QStringList& argumentos)
    {
        QProcess p;
        p.start(programa, argumentos);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    }
    // "Pages" and "Page size" of pdfinfo.
    static QString InfoPdf(const QString& archivo)
    {
        // Runs of blanks are collapsed, so a result reads "Pages: 4 | Page size: 595 x 842 pts
        // (A4)". Tests that care only about the page count compare its first eight characters.
        QStringList r;
        for (const QString& linea : Ejecutable("pdfinfo", {archivo}).split('\n'))
            if (linea.startsWith("Pages:") || linea.startsWith("Page size:"))
                r << linea.simplified();
        return r.join(" | ");
    }
};

// From 50 to 100 in steps of 5 there is room for 10 lines, so 25 lines take pages of 10, 10 and 5.
// Pages that continue get the carried sum, the last one gets [PIE] instead, and the page footer
// appears on all three.
TEST_F(Ejecucion, LinesOverflowWithCarriedSums)
{
    Impreso("FAC", kFactura);
    Crear({25}, {"UPDATE $L SET Instrucciones = 'Inst=NoSumaYSigue' WHERE Linea = 3"});
    f->ImprimirDocumento();
    const QStringList esperado = {
        "1.1 c1: CAB", "1.1 c1: S52@110", "1.1 c1: PP",     // lines 1-10 but the 3rd
        "2.1 c1: CAB", "2.1 c1: S207@110", "2.1 c1: PP",    // lines 1-20 but the 3rd
        "3.1 c1: CAB", "3.1 c1: PIE", "3.1 c1: PP"};
    QStringList sinLineas;
    for (const QString& r : Registro())
        if (!r.contains(": L"))
            sinLineas << r;
    EXPECT_EQ(sinLineas, esperado);
    EXPECT_EQ(Registro(": L").size(), 25);
    // Index 10 is the eleventh detail line, the first one on page 2.
    EXPECT_EQ(Registro(": L").value(10), "2.1 c1: L11");
    EXPECT_EQ(Registro(": L").value(24), "3.1 c1: L25");
    EXPECT_EQ(f->ContadorPaginas, 3);
    // The three pages belong to a single print job.
    EXPECT_EQ(impresoras.trabajos.size(), 1);
}

TEST_F(Ejecucion, CopiesOnThePrinterOneOnTheScreen)
{
    Impreso("FAC", {"[CABECERA]", "Text=1;1;CAB"}, "A4", "Grafico", "Laser");
    // Document 1 asks for three copies. Document 2 keeps the 0 that Crear wrote and is still
    // printed once, so the printer gets 3 + 1 = 4 pages.
    Crear({0, 0}, {"UPDATE $T SET NumeroCopias = 3 WHERE CodigoTemporal = 1"});
    f->ImprimirDocumento();
    EXPECT_EQ(Registro(), QStringList({"1.1 c1: CAB", "2.1 c2: CAB", "3.1 c3: CAB", "4.1 c1: CAB"}));
    ASSERT_EQ(impresoras.trabajos.size(), 1);
    // Qt's printer writes whole points
    EXPECT_EQ(InfoPdf(impresoras.trabajos[0].archivo), "Pages: 4 | Page size: 595 x 842 pts (A4)");
    EXPECT_TRUE(dialogos.impresoras.isEmpty()); // a named printer asks nothing

    // The same form runs again, this time for the screen. Page numbers begin at 1 once more, and
    // the three copies of document 1 shrink to one.
    f->registro.clear();
    PrevisualizarImpreso = true;
    f->ImprimirDocumento();
    EXPECT_EQ(Registro(), QStringList({"1.1 c1: CAB", "2.1 c1: CAB"}));
    EXPECT_EQ(modales.Shown(), 1);
    EXPECT_TRUE(f->BitMap.empty()); // freed after the preview
}

TEST_F(Ejecucion, LabelSheetsFromAGivenPosition)
{
    // three labels down a sheet, the first one at position 2
    Impreso("FAC", {"[SISTEMA]", "FormatoEtiqueta=1;3;0;90;2", "AlturaLinea=5", "InicioLineas=10", "FinLineas=20",
                    "[CABECERA]", "Text=1;1;CAB", "[LINEAS]", "Camp=1;0;Linea"},
            "A4", "Grafico", "Etiquetas");
    // Position 1 of the first sheet is skipped. Documents 1 and 2 take positions 2 and 3, and
    // documents 3 and 4 open the second sheet at positions 1 and 2.
    Crear({0, 0, 0, 0});
    f->ImprimirDocumento();
    EXPECT_EQ(Registro(), QStringList({"1.2 c1: CAB", "1.3 c1: CAB", "2.1 c1: CAB", "2.2 c1: CAB"}));
    ASSERT_EQ(impresoras.trabajos.size(), 1);
    EXPECT_EQ(InfoPdf(impresoras.trabajos[0].archivo).left(8), "Pages: 2");

    // lines overflowing in mid-sheet go on at the next position, on both devices
    struct Caso {
        bool pantalla;
        QStringList esperado;
    };
    // From 10 to 20 in steps of 5 a label holds two lines, so the third line of document 1 moves
    // to the next label under a repeated header. On the printer that fills positions 2 and 3 and
    // sends document 2 to a new sheet. The preview ignores the starting position and fits the
    // three labels on one sheet.
    const Caso casos[] = {
        {false, {"1.2 c1: CAB", "1.2 c1: L1", "1.2 c1: L2", "1.3 c1: CAB", "1.3 c1: L3", "2.1 c1: CAB"}},
        {true, {"1.1 c1: CAB", "1.1 c1: L1", "1.1 c1: L2", "1.2 c1: CAB", "1.2 c1: L3", "1.3 c1: CAB"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pantalla ? "screen" : "printer");
        f.reset();
        Crear({3, 0});
        PrevisualizarImpreso = c.pantalla;
        f->ImprimirDocumento();
        EXPECT_EQ(Registro(), c.esperado);
    }
    // One job comes from the first run and one from the printer case; the preview adds none. Index
    // 1 below is therefore the printer case.
    EXPECT_EQ(impresoras.trabajos.size(), 2);
    EXPECT_EQ(InfoPdf(impresoras.trabajos[1].archivo).left(8), "Pages: 2");
}

TEST_F(Ejecucion, ContinuousModeAndTheMovedFooter)
{
    // 10 lines on a last page, 20 on one that continues; the footer and the
    // header's box follow the longer area
    Impreso("FAC", {"[SISTEMA]", "AlturaLinea=5", "InicioLineas=50", "FinLineas=100", "FinLineasContinuo=150",
                    "[CABECERA]", "Text=1;1;CAB", "Rect=0;40;200;100;1;Negro;1;Blanco", "[LINEAS]",
                    "Camp=1;0;Linea", "[PIESUMAYSIGUE]", "Suma=1;100;0;Importe", "[PIE]", "Text=1;110;PIE"},
            "A4", "Grafico", "Laser");
    struct Caso {
        int lineas;
        QStringList esperado;
    };
    // The sums show how many lines page 1 took: 120 is 1 to 15 and 210 is 1 to 20. When a page
    // continues, the carried sum moves from 100 to 151, and the header's box is redrawn in white
    // at its old size before it is drawn again down to 150.
    const Caso casos[] = {
        {10, {"1.1 c1: CAB", "1.1 c1: Rect40-100", "1.1 c1: PIE"}},
        // 15 lines fit a page that continues, not the last one: [PIE] takes a page of its own
        {15,
         {"1.1 c1: CAB", "1.1 c1: Rect40-100", "1.1 c1: S120@151", "1.1 c1: Rect40-100 blanco", "1.1 c1: Rect40-150",
          "2.1 c1: CAB", "2.1 c1: Rect40-100", "2.1 c1: PIE"}},
        {25,
         {"1.1 c1: CAB", "1.1 c1: Rect40-100", "1.1 c1: S210@151", "1.1 c1: Rect40-100 blanco", "1.1 c1: Rect40-150",
          "2.1 c1: CAB", "2.1 c1: Rect40-100", "2.1 c1: PIE"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lineas);
        f.reset();
        // Two equal documents show that the moved footer and the longer box do not last: the
        // second must start from the layout's own coordinates again.
        Crear({c.lineas, c.lineas});
        f->ImprimirDocumento();
        QStringList primero;
        for (const QString& r : Registro())
            if (!r.contains(": L"))
                primero << r;
        // the second document repeats the first one's places
        const int mitad = primero.size() / 2;
        EXPECT_EQ(primero.mid(0, mitad), c.esperado);
        QStringList segundo = primero.mid(mitad);
        // Dropping everything up to the first blank removes the page and position. Page numbers go
        // on from the first document, so only the rest of each entry can be equal.
        for (QString& r : segundo)
            r = r.section(' ', 1);
        QStringList esperadoSinPagina = c.esperado;
        for (QString& r : esperadoSinPagina)
            r = r.section(' ', 1);
        EXPECT_EQ(segundo, esperadoSinPagina);
    }
}

TEST_F(Ejecucion, StopsAfterTheCurrentDocument)
{
    Impreso("FAC", {"[CABECERA]", "Text=1;1;CAB"});
    PrevisualizarImpreso = true;

    // Escape queued while the second document runs
    Crear({0, 0, 0, 0});
    // The key is queued while document 2 is being drawn. That document is completed and documents
    // 3 and 4 are never started, which leaves two entries.
    f->escapeEnDocumento = 2;
    f->ImprimirDocumento();
    EXPECT_EQ(f->registro.size(), 2);
    EXPECT_TRUE(CancelarListado);
    // The flag is still set after the stopped run, so it is cleared before the next scenario.
    CancelarListado = false;

    // "NO" to the 25-page question, asked once per form
    f.reset();
    Crear(QList<int>(30, 0));
    // Each document here is one page. The page that passes the limit of 25 is finished before the
    // answer takes effect, so a "NO" leaves 26 entries out of 30.
    respuestas = {"NO"};
    f->ImprimirDocumento();
    EXPECT_EQ(f->registro.size(), 26);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].startsWith("C:¡El número de páginas del informe es mayor que 25!. Superar"));

    // silent: answered by its default, the cut is reported
    f.reset();
    Crear(QList<int>(30, 0));
    mensajes.clear();
    // Emptied so that the text checked below can come only from this run.
    MensajeProceso.clear();
    // In this mode nothing goes through the message service. The default answer stops the run just
    // as "NO" did, and the notice is left in MensajeProceso.
    GradoSilencioProceso = "Silenciosa";
    f->ImprimirDocumento();
    EXPECT_EQ(f->registro.size(), 26);
    EXPECT_TRUE(mensajes.isEmpty());
    EXPECT_TRUE(MensajeProceso.contains("El informe se ha detenido en la página 26.")) << MensajeProceso.toStdString();
}

TEST_F(Ejecucion, ThePageStoreStopsAtItsCapacity)
{
    Impreso("FAC", {"[CABECERA]", "Text=1;1;CAB"});
    // Two documents more than the store can hold, at one page each, so the run has to stop with
    // data still to come.
    const int documentos = TfDADERAVA::MaximoPaginas + 2;
    Crear({});
    // Rows go in by blocks, because SQL Server accepts at most 1000 rows in one VALUES list. The
    // last block holds just the two rows beyond the capacity.
    for (int desde = 1; desde <= documentos; desde += 1000) {
        QStringList filas;
        for (int d = desde; d < desde + 1000 && d <= documentos; ++d)
            filas << QStringLiteral("(%1, 0, '')").arg(d);
        Ejecutar("GENERAL", "INSERT INTO " + f->Temporal->TableName() + " (CodigoTemporal, NumeroCopias, CodigoImpreso) "
                            "VALUES " + filas.join(", "));
    }
    // The run keeps thousands of page images in memory at the same time, so they have to be small.
    f->ScrollBox1->resize(21, 30); // tiny pages
    PrevisualizarImpreso = true;
    // Answers the 25-page question so that the run can go on to the capacity. That question is the
    // first of the two messages expected, and the capacity notice is the second.
    respuestas = {"SI"};
    f->ImprimirDocumento();
    EXPECT_EQ(f->ContadorPaginas, TfDADERAVA::MaximoPaginas);
    EXPECT_EQ(f->registro.size(), TfDADERAVA::MaximoPaginas);
    ASSERT_EQ(mensajes.size(), 2);
    EXPECT_EQ(mensajes[1], "A:¡El informe supera el máximo de 10000 páginas! Se muestran las primeras 10000.");
    EXPECT_EQ(modales.Shown(), 1);
}

TEST_F(Ejecucion, DevicesPrintersAndMessages)
{
    Impreso("FAC", {"[CABECERA]", "Text=1;1;CAB"}, "A4", "Grafico", "Predeterminada");
    Impreso("ASC", {"[CABECERA]", "Text=1;1;CAB"}, "A4", "ASCII");
    Impreso("OTRA", {"[CABECERA]", "Text=1;1;OTRA"}, "A5", "Grafico", "NoInstalada");
    Impreso("LISTA", {"[SISTEMA]", "DocumentosAdjuntos=Plano.pdf", "[CABECERA]", "Text=1;1;CAB"});
    // actual becomes CodigoImpresoActual, codigoDocumento is written to the document's
    // CodigoImpreso, and destino becomes ImpresoraIncondicional. aceptar is the answer of the
    // printer dialog, and filas tells whether there is any document to print.
    struct Caso {
        const char* nombre;
        QString actual, codigoDocumento, destino;
        bool aceptar, filas;
        int trabajos;
        QString impresora, mensaje;
        QStringList registro;
    };
    // The refused cases expect no job, exactly one message and an empty record: the run must end
    // before it draws anything. The cancelled dialog ends it just as early, but without a message.
    const Caso casos[] = {
        {"the default printer asks the dialog", "FAC", "", "", true, true, 1, "Laser", "", {"1.1 c1: CAB"}},
        {"a cancelled dialog ends the run", "FAC", "", "", false, true, 0, "", "", {}},
        {"Por Defecto is the current layout", "FAC", "Por Defecto", "Etiquetas", true, true, 1, "Etiquetas", "",
         {"1.1 c1: CAB"}},
        {"the document's own layout; a printer not installed is the default", "FAC", "OTRA", "", true, true, 1,
         "Laser", "", {"1.1 c1: OTRA"}},
        {"no layout", "", "", "", true, true, 0, "", "A:¡El formato del Impreso no está definido!", {}},
        {"a missing layout", "NADA", "", "", true, true, 0, "", "A:¡No existe el formato del Impreso!", {}},
        {"no data", "FAC", "", "", true, false, 0, "", "A:¡No hay datos para procesar!", {}},
        {"a mode not available", "ASC", "", "", true, true, 0, "",
         "A:¡El modo de impresión \"ASCII\" todavía no está disponible!", {}},
        {"a document list not available", "LISTA", "", "", true, true, 0, "",
         "A:¡La lista de Documentos Adjuntos del Impreso todavía no está disponible!", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        impresoras.trabajos.clear();
        mensajes.clear();
        f.reset();
        // One document without lines, or an empty table for the case with no data.
        Crear(c.filas ? QList<int>{0} : QList<int>{});
        if (!c.codigoDocumento.isEmpty())
            Ejecutar("GENERAL", "UPDATE " + f->Temporal->TableName() + " SET CodigoImpreso = '" + c.codigoDocumento + "'");
        CodigoImpresoActual = c.actual;
        f->ImpresoraIncondicional = c.destino;
        dialogos.aceptarImpresora = c.aceptar;
        f->ImprimirDocumento();
        EXPECT_EQ(Registro(), c.registro);
        // This one is fatal because the next check reads the first job.
        ASSERT_EQ(impresoras.trabajos.size(), c.trabajos);
        if (c.trabajos) {
            EXPECT_EQ(impresoras.trabajos[0].impresora, c.impresora);
        }
        EXPECT_EQ(mensajes, c.mensaje.isEmpty() ? QStringList() : QStringList{c.mensaje});
    }

    // a print control is refused until this program has it
    const QString control = TModuloDatos::ParamGeneralesControlImpresionGeneral;
    // The setting is static and shared by the whole process. It is put back straight after the
    // run, before the results are checked, so that later tests do not find their printing refused.
    TModuloDatos::ParamGeneralesControlImpresionGeneral = "Aviso";
    mensajes.clear();
    impresoras.trabajos.clear();
    f.reset();
    Crear({0});
    // The last case of the table left another layout code here.
    CodigoImpresoActual = "FAC";
    f->ImprimirDocumento();
    TModuloDatos::ParamGeneralesControlImpresionGeneral = control;
    EXPECT_EQ(mensajes, QStringList{"A:¡El Control de Impresión \"Aviso\" todavía no está disponible!"});
    EXPECT_TRUE(impresoras.trabajos.isEmpty());
}

TEST_F(Ejecucion, PaperOfThePrintJob)
{
    struct Caso {
        const char* formato;
        QString info;
        QString titulo;
    };
    // Qt's printer writes whole points
    const Caso casos[] = {
        {"A5", "Pages: 1 | Page size: 420 x 595 pts (A5)", "Factura"},
        {"A4-Apaisado", "Pages: 1 | Page size: 842 x 595 pts (A4)", "Factura"},
        {"100x150", "Pages: 1 | Page size: 283 x 425 pts", "Listado de Impreso FAC"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato);
        // Each case stores its layout again under the same code, so the previous row has to go
        // first.
        Ejecutar("EMPRESA1", "DELETE FROM IMPRESO");
        Impreso("FAC", {"[CABECERA]", "Text=1;1;CAB"}, c.formato, "Grafico", "Laser",
                c.titulo == "Factura" ? "Factura" : "");
        impresoras.trabajos.clear();
        f.reset();
        Crear({0});
        f->ImprimirDocumento();
        ASSERT_EQ(impresoras.trabajos.size(), 1);
        EXPECT_EQ(InfoPdf(impresoras.trabajos[0].archivo), c.info);
        EXPECT_EQ(impresoras.trabajos[0].titulo, c.titulo);
        // the printer's own page comes back for the next job
        EXPECT_EQ(Impresora().pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(Impresora().pageLayout().orientation(), QPageLayout::Portrait);
    }
}

TEST_F(Ejecucion, PdfDestinationWritesTheFileWithoutPreview)
{
    Impreso("FAC", kFactura);
    QTemporaryDir salida;
    // With 10 lines a page, 25 lines take three pages and 3 lines take one, which makes the four
    // pages expected.
    Crear({25, 3});
    PrevisualizarImpreso = true;
    const QString destino = salida.filePath("factura.pdf");
    // The "PDF:" prefix turns the destination into a file path. It wins over the preview flag set
    // above: no dialog is shown and no printer job is made.
    f->ImpresoraIncondicional = "PDF:" + destino;
    f->ImprimirDocumento();
    EXPECT_EQ(modales.Shown(), 0);
    // This file keeps fractions of a point, unlike the jobs of Qt's printer, which have whole
    // ones.
    EXPECT_EQ(InfoPdf(destino), "Pages: 4 | Page size: 595.276 x 841.89 pts (A4)");
    EXPECT_EQ(f->ResolucionPDF, 150);
    ASSERT_EQ(f->BitMap.size(), 4u); // kept for the preview that asked
    // A4 at 150 dots per inch: 210 / 25.4 * 150 is 1240 and 297 / 25.4 * 150 is 1754.
    EXPECT_EQ(f->BitMap[0].size(), QSize(1240, 1754));
    EXPECT_FALSE(QFileInfo::exists(GetDirectorioTemporal() + "KVOPDFCreatorTempDoc.pdf"));
    EXPECT_TRUE(impresoras.trabajos.isEmpty());
}

TEST_F(Ejecucion, SeveralPdfFilesMergeInOrder)
{
    QTemporaryDir carpeta;
    f = std::make_unique<MotorRegistrado>(Application());
    for (int i = 0; i < 3; ++i) {
        TPdfVectorialWriter w;
        // Part i has i + 1 pages, so the merged file must have 1 + 2 + 3 = 6. The different
        // lengths would reveal a part that was lost or taken twice.
        for (int p = 0; p <= i; ++p) {
            w.BeginPage(210, 297);
            w.DrawText(10, 10, QStringLiteral("Archivo%1").arg(i));
        }
        const QString ruta = carpeta.filePath(QStringLiteral("parte%1.pdf").arg(i));
        w.SaveToFile(ruta);
        f->ListaArchivosPDF << ruta;
    }
    const QString destino = carpeta.filePath("todo.pdf");
    f->ImpresoraIncondicional = "PDF:" + destino;
    f->UnirArchivosPDF();
    EXPECT_EQ(InfoPdf(destino).left(8), "Pages: 6");
    EXPECT_TRUE(Ejecutable("qpdf", {"--check", destino}).contains("No syntax or stream encoding errors"));
    const QString texto = Ejecutable("pdftotext", {destino, "-"});
    // The first Archivo0 must come before the first Archivo1, and the last Archivo1 before the
    // first Archivo2, so the parts follow the order of the list.
    EXPECT_LT(texto.indexOf("Archivo0"), texto.indexOf("Archivo1"));
    EXPECT_LT(texto.lastIndexOf("Archivo1"), texto.indexOf("Archivo2"));
    // Merging uses up the parts: they are deleted once the joined file is written.
    for (const QString& ruta : f->ListaArchivosPDF)
        EXPECT_FALSE(QFileInfo::exists(ruta)) << ruta.toStdString();
}

// The document tool: each call's parameter file and the text of the
// document it names, read while the file still exists.
class HerramientaFalsa : public TLanzadorFalso {
public:
    QStringList impresiones;
    // Argument 0 is the command and argument 1 the path of the parameter file, whose values run
    // from the "=" to the end of their line. An entry reads "command|printer|text", and the call
    // then goes on to the base fake, which supplies the result.
    int IniciarYEsperar(const QString& programa, const QStringList& argumentos) override
    {
        QFile ini(argumentos.value(1));
        QString texto = ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
        const QString documento = texto.section("PathDocumento=", 1).section("\r\n", 0, 0);
        const QString impresora = texto.section("NombreImpresora=", 1).section("\r\n", 0, 0);
        QProcess p;
        p.start("pdftotext", {documento, "-"});
        p.waitForFinished(30000);
        impresiones << argumentos.value(0) + "|" + impresora + "|" + QString::fromUtf8(p.readAllStandardOutput()).simplified();
        return TLanzadorFalso::IniciarYEsperar(programa, argumentos);
    }
};

// Documents with stored files attached. The temporary folder is redirected to one of the fixture's
// own, so a test can check that a run leaves no working file behind.
class Adjuntos : public Ejecucion {
protected:
    QTemporaryDir temporal, archivos;
    QString temporalAnterior;
    HerramientaFalsa herramienta;

    void SetUp() override
    {
        Ejecucion::SetUp();
        temporalAnterior = DirectorioTemporalWindows;
        DirectorioTemporalWindows = temporal.path();
        ASSERT_TRUE(marco->CreacionTablaSQLOk("BLOBTAB", "?EMPRESA1", ""));
        // The connection gives the name the files are stored under, then the columns whose values
        // form the key. Serie "A" and Numero 10 look for the files under "A|10".
        Impreso("FAC", {"DocumentosAdjuntos=Auto", "ConexionDocumentosAdjuntos=FACTURAS>Serie;Numero",
                        "[CABECERA]", "Text=1;1;DOC"},
                "A4", "Grafico", "Laser");
        // documents 1, 2, 3 numbered 30, 10, 20: printed as 2, 3, 1
        Crear({0, 0, 0}, {"UPDATE $T SET Serie = 'A', Numero = 40 - 10 * CodigoTemporal WHERE CodigoTemporal > 1",
                          "UPDATE $T SET Serie = 'A', Numero = 30 WHERE CodigoTemporal = 1"});
        Guardar("A|10", "1", "ADJ10uno");
        // Two files under one key, with ids 1 and 2, show that a document can have several and
        // that they come out in id order.
        Guardar("A|10", "2", "ADJ10dos");
        Guardar("A|20", "1", "ADJ20uno");
        Guardar("B|30", "1", "NOESDEESTE"); // another series
        Guardar("A|30", "1", "ADJ30uno");
    }
    void TearDown() override
    {
        DirectorioTemporalWindows = temporalAnterior;
        Ejecucion::TearDown();
    }

    // Hides the base class's Crear instead of overriding it, so calls from this fixture must pass
    // both arguments. The table has Serie and Numero but neither NumeroCopias nor CodigoImpreso,
    // so each document runs once with the current layout. No line table is created, and only $T is
    // replaced in the extras.
    void Crear(const QList<int>& lineas, const QStringList& extras)
    {
        f = std::make_unique<MotorRegistrado>(Application());
        ASSERT_TRUE(marco->CreacionTablaOK(f->Temporal,
                                           "Tabla Temporal\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                           "/C/2/Serie/ftString/5/\r\n/C/3/Numero/ftInteger/0/\r\n"
                                           "/I/1/<Primary>/CodigoTemporal",
                                           -1));
        for (int d = 1; d <= lineas.size(); ++d)
            Ejecutar("GENERAL", QStringLiteral("INSERT INTO %1 (CodigoTemporal) VALUES (%2)").arg(f->Temporal->TableName()).arg(d));
        for (const QString& sql : extras)
            Ejecutar("GENERAL", QString(sql).replace("$T", f->Temporal->TableName()));
        f->Temporal->Close();
        f->Temporal->Open();
    }

    // A stored PDF whose only text is Marca.
    void Guardar(const QString& clave, const QString& id, const QString& marca)
    {
        TPdfVectorialWriter w;
        w.BeginPage(210, 297);
        w.DrawText(10, 10, marca);
        const QString ruta = archivos.filePath(marca + ".pdf");
        w.SaveToFile(ruta);
        // The mark also serves as file name, so each stored file has a path of its own in the
        // folder.
        ASSERT_TRUE(TModuloDatos::SetArchivoEnBLOBTAB("FACTURAS", clave, id, "PDF", ruta, marca, ""));
    }
};

TEST_F(Adjuntos, EachDocumentThenItsFilesInOnePdf)
{
    const QString destino = archivos.filePath("salida.pdf");
    f->ImpresoraIncondicional = "PDF:" + destino;
    f->ImprimirDocumento();
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join("\n").toStdString();
    EXPECT_TRUE(Ejecutable("qpdf", {"--check", destino}).contains("No syntax or stream encoding errors"));
    EXPECT_EQ(InfoPdf(destino), "Pages: 7 | Page size: 595.276 x 841.89 pts (A4)");
    // pdftotext ends each page with a form feed, so splitting on it gives one text per page.
    const QStringList texto = Ejecutable("pdftotext", {destino, "-"}).split(QChar('\f'), Qt::SkipEmptyParts);
    QStringList paginas;
    for (const QString& t : texto)
        if (!t.trimmed().isEmpty())
            paginas << t.trimmed();
    // Three documents and four attached files of one page each make the seven pages. The file
    // stored under "B|30" must not appear, although its number matches a document.
    EXPECT_EQ(paginas, QStringList({"DOC10", "ADJ10uno", "ADJ10dos", "DOC20", "ADJ20uno", "DOC30", "ADJ30uno"}));
    EXPECT_TRUE(QDir(temporal.path()).entryList(QDir::Files).isEmpty())
        << QDir(temporal.path()).entryList(QDir::Files).join(", ").toStdString();
    // The working table is still open and on a row after the run, so the caller can go on using
    // it.
    EXPECT_FALSE(f->Temporal->FieldByName("CodigoTemporal")->IsNull());
}

TEST_F(Adjuntos, EachStoredFileGoesToThePrinterThatTookItsDocument)
{
    f->ImprimirDocumento();
    // Each document is a job of its own here, so the page count starts at 1 three times. That lets
    // the stored files be sent between one document and the next.
    EXPECT_EQ(Registro(), QStringList({"1.1 c1: DOC", "1.1 c1: DOC", "1.1 c1: DOC"}));
    ASSERT_EQ(impresoras.trabajos.size(), 3);
    EXPECT_EQ(herramienta.impresiones,
              QStringList({"ImprimirDocumentoPDF|Laser|ADJ10uno", "ImprimirDocumentoPDF|Laser|ADJ10dos",
                           "ImprimirDocumentoPDF|Laser|ADJ20uno", "ImprimirDocumentoPDF|Laser|ADJ30uno"}));
    EXPECT_TRUE(QDir(temporal.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Adjuntos, ConnectionNamesMustBeColumnsOfTheData)
{
    // CHAR(13) + CHAR(10) puts the line breaks of the layout inside the SQL text. The connection
    // is split at each semicolon: Serie is a column of the data, but the next piece, "Numero) FROM
    // X", is not.
    Ejecutar("EMPRESA1", "UPDATE IMPRESO SET Instrucciones = 'DocumentosAdjuntos=Auto' + CHAR(13) + CHAR(10) + "
                         "'ConexionDocumentosAdjuntos=FACTURAS>Serie;Numero) FROM X; --' + CHAR(13) + CHAR(10) + "
                         "'[CABECERA]' + CHAR(13) + CHAR(10) + 'Text=1;1;DOC'");
    f.reset();
    Crear({0}, {});
    f->ImprimirDocumento();
    // The message quotes the first name that matches no column. The check comes before any
    // drawing, so both the record and the job list stay empty.
    EXPECT_EQ(mensajes, QStringList({"A:¡El campo \"Numero) FROM X\" de ConexionDocumentosAdjuntos no existe en "
                                     "los datos del Impreso!"}));
    EXPECT_TRUE(f->registro.isEmpty());
    EXPECT_TRUE(impresoras.trabajos.isEmpty());
}

} // namespace
