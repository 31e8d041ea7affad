// The grid's export to a workbook (read back with a real reader, openpyxl)
// and to CSV, its dialogs and messages, the table given back as it was, the
// context-menu entries and the hand-over of a private workbook to the AI.
#include "genew/common/RutinasMensajes.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/ZorExcel.h"
#include "platform/os/CarpetaTemporal.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/TScreen.h"
#include "test_KVOTableSoporte.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The answers of the frame's message service, and what it was asked.
struct Mensajes {
    // Each entry is the message type, a colon and the text, as in "C:El archivo ya existe...".
    // Tests compare the whole list, so an extra message fails them as surely as a missing one. The
    // lists are static because the service is a plain function with no object behind it.
    static inline QStringList vistos;
    static inline QStringList respuestas; // for confirmations, in turn; none left: "NO"
    // Only type "C" gets an answer. For other types Respuesta stays as the caller passed it.
    static void Servicio(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
    {
        vistos << Tipo + u':' + Texto;
        if (Tipo == QLatin1String("C"))
            Respuesta = respuestas.isEmpty() ? QStringLiteral("NO") : respuestas.takeFirst();
    }
};

// Puts the recording service in place for as long as the object lives. As a member of the fixture
// it gives each test empty lists, so no answer queued in one test can reach the next.
class ServicioMensajesPrueba {
public:
    ServicioMensajesPrueba()
    {
        Mensajes::vistos.clear();
        Mensajes::respuestas.clear();
        // The service in force must be kept before it is overwritten, since the destructor puts
        // this same pointer back.
        m_anterior = ServicioMensaje;
        ServicioMensaje = &Mensajes::Servicio;
    }
    ~ServicioMensajesPrueba() { ServicioMensaje = m_anterior; }

private:
    TServicioMensaje m_anterior;
};

// A workbook as openpyxl reads it: each cell "type:value" (null when
// empty), and the widths of the columns. openpyxl leaves the format's
// escape of CR ("_x000D_") in inline texts; it is read back as CR here.
struct Libro {
    // Stays 0, with no rows, when the reading fails, so callers check error before anything else;
    // otherwise a failed reader would look like an empty workbook.
    int hojas = 0;
    std::vector<QStringList> filas;
    QJsonObject anchos;
    QString error;
};

// Runs a small Python program on the file and takes its JSON from standard output. Reading with an
// independent library checks the file itself rather than the writer's own idea of it. Failures
// come back in error and are not asserted here, so each test decides how to report them.
Libro LeerLibro(const QString& archivo)
{
    // The type goes in front of the value so that a number stored as text ("str:12") can be told
    // from a real number ("int:12"). The test for bool must come before the one for int: in Python
    // a bool is also an int, and True would otherwise be reported as a number.
    static const char* programa = R"(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def texto(v):
    if v is None: return None
    if isinstance(v, bool): return "bool:%s" % v
    if isinstance(v, int): return "int:%d" % v
    if isinstance(v, float): return "float:%r" % v
    if isinstance(v, datetime.datetime): return "datetime:" + v.isoformat()
    if isinstance(v, datetime.time): return "time:" + v.isoformat()
    return "str:" + str(v).replace("_x000D_", "\r")  # the format's escape of CR, as spreadsheet programs read it
filas = [[texto(c.value) for c in fila] for fila in ws.iter_rows()]
anchos = {k: d.width for k, d in ws.column_dimensions.items()}
print(json.dumps({"hojas": len(wb.worksheets), "filas": filas, "anchos": anchos}))
)";
    Libro libro;
    QProcess python;
    // The path travels as an argument of its own, with no shell in between, so spaces or quotes in
    // it need no escaping. With -c, Python puts "-c" in sys.argv[0] and the path in sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(programa), archivo});
    // A Python that does not start or takes over a minute fails the first condition; an exception
    // in the program, such as a missing openpyxl or a damaged workbook, gives a non-zero exit
    // code. Both end in error.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        libro.error = QStringLiteral("openpyxl (python3-openpyxl, scripts/setup.sh) no pudo leer el libro: ") +
                      QString::fromUtf8(python.readAllStandardError());
        return libro;
    }
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    libro.hojas = o.value(QStringLiteral("hojas")).toInt();
    for (const QJsonValue& fila : o.value(QStringLiteral("filas")).toArray()) {
        // An empty cell becomes the bare word null. It can't be confused with a cell holding that
        // word, which would read "str:null".
        QStringList celdas;
        for (const QJsonValue& c : fila.toArray())
            celdas << (c.isNull() ? QStringLiteral("null") : c.toString());
        libro.filas.push_back(celdas);
    }
    libro.anchos = o.value(QStringLiteral("anchos")).toObject();
    return libro;
}

// A file that can't be opened gives an empty array, so the checks on its first bytes fail by
// themselves without a separate test for existence.
QByteArray LeerArchivo(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class KVODBGridExportar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Four rows cover the cases the exports must tell apart: line breaks, quotes, the CSV
        // separator, negative and fractional amounts, NULLs, and 12/30/1899, which counts as "no
        // date" in Alta but carries only a time in HoraEntrada.
        e.Ejecutar(QStringLiteral(
            "CREATE TABLE dbo.EXPORTA (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(40) NULL, Importe DECIMAL(28,8) NULL, "
            "Alta DATETIME NULL, HoraEntrada DATETIME NULL, Notas TEXT NULL, Foto IMAGE NULL, "
            "CONSTRAINT EXPORTA_Clave1 PRIMARY KEY (Codigo))"));
        // The SQL literals are month/day/year, while the CSV is expected as day/month/year. Day 15
        // can't be a month, so swapping the two would show.
        e.Ejecutar(QStringLiteral("INSERT INTO EXPORTA (Codigo, Nombre, Importe, Alta, HoraEntrada, Notas) VALUES "
                                  "(1, 'ABC', 10.5, '03/15/2024', '12/30/1899 09:30:00', 'A\r\nB<ULTIMALINEA>')"));
        e.Ejecutar(QStringLiteral("INSERT INTO EXPORTA (Codigo, Nombre, Importe, Alta, HoraEntrada, Notas) VALUES "
                                  "(2, 'Dijo \"hola\"', -3, '12/30/1899', '12/30/1899 17:05:09', 'sin saltos')"));
        e.Ejecutar(QStringLiteral("INSERT INTO EXPORTA (Codigo, Nombre, Importe) VALUES (3, '12;5', 1234567.25)"));
        e.Ejecutar(QStringLiteral("INSERT INTO EXPORTA (Codigo, Nombre) VALUES (4, 'dos\r\nlineas')"));
        t = e.Tabla(QStringLiteral("EXPORTA"));
        fuente = new TKVODataSource(e.formulario);
        grid = new TKVODBGrid(e.formulario, &ventana);
        grid->SetName(QStringLiteral("DBGrid1"));
        // The grid has its name before the form is told that it is loaded, and the data source is
        // connected afterwards. The table stays closed: each test opens it when it needs to, and
        // one of them depends on finding it closed.
        e.formulario->LoadedAll();
        fuente->SetDataSet(t);
        grid->SetDataSource(fuente);
        ventana.resize(700, 400);
        ventana.show();
    }
    // The folder is temporary and belongs to the fixture, so files written by one test are never
    // found by another and disappear with it.
    QString Ruta(const QString& nombre) const { return QDir(carpeta.path()).filePath(nombre); }
    // Columns of the form's own: widths 30, 2000 and 700 pixels, a caption,
    // a hidden one and a picture.
    void ColumnasPropias()
    {
        // Gives back the new column so that a caption or its visibility can be set in the same
        // statement.
        auto columna = [this](const char* campo, int ancho) {
            TColumn* c = grid->Columns()->Add();
            c->SetFieldName(QLatin1String(campo));
            c->SetWidth(ancho);
            return c;
        };
        columna("Codigo", 30);
        columna("Nombre", 2000)->Title().SetCaption(QStringLiteral("Cliente"));
        columna("Importe", 700);
        columna("Alta", 100)->Title().SetCaption(QString()); // empty: the field's label
        columna("HoraEntrada", 80);
        columna("Notas", 120);
        columna("Foto", 80);
        // A second column on Codigo, hidden. If hidden columns were exported, the titles would end
        // in a repeated Codigo.
        columna("Codigo", 80)->SetVisible(false);
    }

    // Members are destroyed in reverse order: the window goes before the tables' environment, and
    // the message service is restored before both. The three pointers at the end are not owned by
    // the fixture, which never deletes them.
    EntornoTablas e;
    QWidget ventana;
    QTemporaryDir carpeta;
    ServicioMensajesPrueba servicio;
    TDialogosFalsos dialogos;
    TLanzadorFalso lanzador;
    TTablaPrueba* t = nullptr;
    TKVODataSource* fuente = nullptr;
    TKVODBGrid* grid = nullptr;
};

TEST_F(KVODBGridExportar, ElLibroTieneTitulosYCeldasConSuTipo)
{
    t->Open();
    ColumnasPropias();
    // Eight columns are defined; the hidden one and the picture don't count, which leaves 6.
    EXPECT_EQ(grid->NumeroColumnasExportables(), 6);
    const QString archivo = Ruta(QStringLiteral("clientes.xlsx"));
    ASSERT_TRUE(grid->ExportarAExcel(archivo, QStringLiteral("SinDialogo")));
    EXPECT_TRUE(Mensajes::vistos.isEmpty());

    const Libro libro = LeerLibro(archivo);
    ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
    EXPECT_EQ(libro.hojas, 1);
    // One row of titles plus the four records.
    ASSERT_EQ(libro.filas.size(), 5u);
    // Cliente comes from the column's caption. Alta has an empty caption and so falls back to the
    // field's label.
    EXPECT_EQ(libro.filas[0], QStringList({"str:Codigo", "str:Cliente", "str:Importe", "str:Alta", "str:HoraEntrada",
                                            "str:Notas"}));
    // The memo was stored as A, CR LF, B and the mark <ULTIMALINEA>. It is exported without the
    // mark and with a single LF, unlike the plain text field of record 4, which keeps its CR LF.
    EXPECT_EQ(libro.filas[1], QStringList({"int:1", "str:ABC", "float:10.5", "datetime:2024-03-15T00:00:00",
                                            "time:09:30:00", "str:A\nB"}));
    // The zero date leaves its cell empty.
    EXPECT_EQ(libro.filas[2], QStringList({"int:2", "str:Dijo \"hola\"", "int:-3", "null", "time:17:05:09",
                                            "str:sin saltos"}));
    // A NULL date leaves its cell empty, but a NULL time is exported as midnight. The CSV test
    // expects the same difference.
    EXPECT_EQ(libro.filas[3], QStringList({"int:3", "str:12;5", "float:1234567.25", "null", "time:00:00:00",
                                            "null"}));
    EXPECT_EQ(libro.filas[4][1], QStringLiteral("str:dos\r\nlineas"));
    // Widths: pixels / 7, between 8 and 255.
    EXPECT_EQ(int(libro.anchos.value(QStringLiteral("A")).toDouble()), 8);
    EXPECT_EQ(int(libro.anchos.value(QStringLiteral("B")).toDouble()), 255);
    EXPECT_EQ(int(libro.anchos.value(QStringLiteral("C")).toDouble()), 100);
}

TEST_F(KVODBGridExportar, ElCSVEntrecomillaSeparadoresComillasYSaltos)
{
    struct Caso {
        const char* valor;
        const char* csv;
    };
    // A semicolon, a quote, a CR or an LF is enough to put the value in quotes, and quotes inside
    // are doubled. An empty value stays empty and does not become a pair of quotes.
    const Caso casos[] = {
        {"ABC", "ABC"},           {"Dijo \"hola\"", "\"Dijo \"\"hola\"\"\""},
        {"12;5", "\"12;5\""},     {"A\nB", "\"A\nB\""},
        {"A\rB", "\"A\rB\""},     {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EntrecomillarCSV(QString::fromUtf8(c.valor)), QString::fromUtf8(c.csv)) << c.valor;
    // The separator goes in front of the second field, not after each one, so a line never ends
    // with a stray semicolon.
    QString linea;
    AgregarCampoCSV(linea, QStringLiteral("a"));
    AgregarCampoCSV(linea, QStringLiteral("b;c"));
    EXPECT_EQ(linea, QStringLiteral("a;\"b;c\""));

    t->Open();
    ColumnasPropias();
    const QString archivo = Ruta(QStringLiteral("clientes.csv"));
    // The option is written in lower case here and in mixed case elsewhere: its case must not
    // matter.
    ASSERT_TRUE(grid->ExportarAExcel(archivo, QStringLiteral("sindialogo")));
    const QByteArray bytes = LeerArchivo(archivo);
    // The file starts with the three bytes of the UTF-8 byte order mark. They are checked as bytes
    // and then skipped, so that the text can be compared from its first title.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString texto = QString::fromUtf8(bytes.mid(3));
    // Decimals use a comma, which needs no quotes because the separator is a semicolon. Record 2
    // has the zero date and shows nothing between its two semicolons. Rows end in CR LF, the last
    // one included, while breaks inside quotes stay as they were in the value.
    EXPECT_EQ(texto, QStringLiteral("Codigo;Cliente;Importe;Alta;HoraEntrada;Notas\r\n"
                                    "1;ABC;10,5;15/03/2024;09:30:00;\"A\nB\"\r\n"
                                    "2;\"Dijo \"\"hola\"\"\";-3;;17:05:09;sin saltos\r\n"
                                    "3;\"12;5\";1234567,25;;00:00:00;\r\n"
                                    "4;\"dos\r\nlineas\";;;00:00:00;\r\n"));
}

TEST_F(KVODBGridExportar, UnPrimerCampoVacioNoCorreLasColumnas)
{
    e.Ejecutar(QStringLiteral("UPDATE EXPORTA SET Nombre = NULL WHERE Codigo = 1"));
    t->Open();
    TColumn* nombre = grid->Columns()->Add();
    nombre->SetFieldName(QStringLiteral("Nombre"));
    grid->Columns()->Add()->SetFieldName(QStringLiteral("Codigo"));
    const QString archivo = Ruta(QStringLiteral("vacio.csv"));
    ASSERT_TRUE(grid->ExportarAExcel(archivo, QStringLiteral("SinDialogo")));
    // With Nombre empty the line is still an empty text when Codigo arrives. Code that decided on
    // the separator by looking at whether the line is empty would write "1" and put the code under
    // the title Nombre.
    const QStringList lineas = QString::fromUtf8(LeerArchivo(archivo).mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lineas.value(1), QStringLiteral(";1"));
    EXPECT_EQ(lineas.value(2), QStringLiteral("\"Dijo \"\"hola\"\"\";2"));
}

TEST_F(KVODBGridExportar, ElDialogoYLaExtensionDecidenElArchivoYSuFormato)
{
    t->Open();
    // «clientes» and no options: the dialog proposes clientes.xlsx.
    dialogos.elecciones << Ruta(QStringLiteral("clientes.xlsx"));
    // The false dialog takes its answers from elecciones, one per call, so the choice has to be
    // queued before the export.
    ASSERT_TRUE(grid->ExportarAExcel(Ruta(QStringLiteral("clientes")), QString()));
    ASSERT_EQ(dialogos.dialogosArchivo.size(), 1);
    EXPECT_EQ(dialogos.dialogosArchivo[0].Titulo, QStringLiteral("Introducir el Nombre del Fichero de exportación"));
    EXPECT_EQ(dialogos.dialogosArchivo[0].NombreInicial, Ruta(QStringLiteral("clientes.xlsx")));
    EXPECT_TRUE(LeerLibro(Ruta(QStringLiteral("clientes.xlsx"))).error.isEmpty());
    // No answer is queued, so the confirmation gets "NO": the export still returns true and only
    // the opening of the file is left out.
    EXPECT_EQ(Mensajes::vistos, QStringList({QStringLiteral("C:El resultado ha sido guardado en ") + Ruta(QStringLiteral("clientes.xlsx")) +
                                             ". Desea abrir el archivo y visualizar su contenido?"}));
    EXPECT_TRUE(lanzador.llamadas.isEmpty());

    // With FormatoCSV the dialog proposes .csv; an empty name is the grid's.
    dialogos.elecciones << Ruta(QStringLiteral("DBGrid1.csv"));
    Mensajes::respuestas << QStringLiteral("SI");
    ASSERT_TRUE(grid->ExportarAExcel(QString(), QStringLiteral("FormatoCSV")));
    EXPECT_EQ(dialogos.dialogosArchivo[1].NombreInicial, QStringLiteral("DBGrid1.csv"));
    // The literal is split in two on purpose. A \x escape takes every hexadecimal digit that
    // follows it, and the C of Codigo is one, so joined together the last byte would be read as
    // \xBFC.
    EXPECT_TRUE(LeerArchivo(Ruta(QStringLiteral("DBGrid1.csv"))).startsWith("\xEF\xBB\xBF" "Codigo;"));
    // Yes: the file opens with the desktop's program for it.
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, QStringLiteral("xdg-open"));
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{Ruta(QStringLiteral("DBGrid1.csv"))});

    // Cancelling writes nothing.
    Mensajes::vistos.clear();
    // Both queued choices are used up by now, so this dialog is answered as cancelled. It still
    // counts among the dialogs shown.
    EXPECT_FALSE(grid->ExportarAExcel(Ruta(QStringLiteral("otro")), QString()));
    EXPECT_FALSE(QFile::exists(Ruta(QStringLiteral("otro.xlsx"))));
    EXPECT_TRUE(Mensajes::vistos.isEmpty());

    // Silent: the extension decides; another extension keeps the option's format.
    ASSERT_TRUE(grid->ExportarAExcel(Ruta(QStringLiteral("lista.CSV")), QStringLiteral("SinDialogo")));
    EXPECT_TRUE(LeerArchivo(Ruta(QStringLiteral("lista.CSV"))).startsWith("\xEF\xBB\xBF"));
    // The extension .txt says nothing about the format, so the option decides and the name is kept
    // as given. The next call has no extension at all and gets .xlsx added.
    ASSERT_TRUE(grid->ExportarAExcel(Ruta(QStringLiteral("informe.txt")), QStringLiteral("SinDialogo,FORMATOCSV")));
    EXPECT_TRUE(LeerArchivo(Ruta(QStringLiteral("informe.txt"))).startsWith("\xEF\xBB\xBF" "Codigo;"));
    ASSERT_TRUE(grid->ExportarAExcel(Ruta(QStringLiteral("libro")), QStringLiteral("SinDialogo")));
    EXPECT_TRUE(LeerLibro(Ruta(QStringLiteral("libro.xlsx"))).error.isEmpty());
    // No file name: nothing.
    EXPECT_FALSE(grid->ExportarAExcel(carpeta.path() + u'/', QStringLiteral("SinDialogo")));
    // Two accepted dialogs and the cancelled one; none of the silent exports added another.
    EXPECT_EQ(dialogos.dialogosArchivo.size(), 3);
    EXPECT_TRUE(Mensajes::vistos.isEmpty());
}

TEST_F(KVODBGridExportar, UnArchivoQueYaExisteSoloSeReemplazaSiSeConfirma)
{
    t->Open();
    const QString archivo = Ruta(QStringLiteral("existe.csv"));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("anterior");
    f.close();
    // One choice for each of the two calls that show the dialog. The silent one at the end needs
    // none.
    dialogos.elecciones << archivo << archivo;
    // With no answer queued the question about replacing gets "NO": the export stops there, the
    // old content stays and the question about opening the file never comes.
    EXPECT_FALSE(grid->ExportarAExcel(archivo, QString()));
    EXPECT_EQ(Mensajes::vistos, QStringList{QStringLiteral("C:El archivo ya existe. Desea reemplazarlo?")});
    EXPECT_EQ(LeerArchivo(archivo), QByteArray("anterior"));
    // Two questions come in this order: "SI" replaces the file and "NO" declines to open it
    // afterwards.
    Mensajes::respuestas << QStringLiteral("SI") << QStringLiteral("NO");
    EXPECT_TRUE(grid->ExportarAExcel(archivo, QString()));
    EXPECT_TRUE(LeerArchivo(archivo).startsWith("\xEF\xBB\xBF"));
    // Silent: replaced without asking.
    Mensajes::vistos.clear();
    EXPECT_TRUE(grid->ExportarAExcel(archivo, QStringLiteral("SinDialogo")));
    EXPECT_TRUE(Mensajes::vistos.isEmpty());
}

TEST_F(KVODBGridExportar, SinTablaAbiertaSinColumnasOSinCarpetaSeAvisaYNoSeEscribe)
{
    const QString archivo = Ruta(QStringLiteral("nada.csv"));
    // The table is still closed. A silent export reports the failure only through its result; the
    // same call with dialogs also gives a warning, of type "A".
    EXPECT_FALSE(grid->ExportarAExcel(archivo, QStringLiteral("SinDialogo")));
    EXPECT_TRUE(Mensajes::vistos.isEmpty());
    EXPECT_FALSE(grid->ExportarAExcel(archivo, QString()));
    EXPECT_EQ(Mensajes::vistos, QStringList{QStringLiteral("A:La tabla o consulta debe estar activada previamente.")});

    t->Open();
    Mensajes::vistos.clear();
    // The visible columns are checked before the dialog appears, so the user is not asked for a
    // name that can't be used. That is why no dialog has been recorded further down.
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        grid->Columns()->Items(i)->SetVisible(false);
    EXPECT_FALSE(grid->ExportarAExcel(archivo, QString()));
    EXPECT_EQ(Mensajes::vistos, QStringList{QStringLiteral("A:No hay columnas visibles para exportar.")});
    EXPECT_TRUE(dialogos.dialogosArchivo.isEmpty());
    EXPECT_FALSE(QFile::exists(archivo));

    for (int i = 0; i < grid->Columns()->Count(); ++i)
        grid->Columns()->Items(i)->SetVisible(true);
    Mensajes::vistos.clear();
    // The folders in the path don't exist, so the failure comes only when the file is created,
    // after the dialog. Just the beginning of the message is compared.
    const QString sinCarpeta = Ruta(QStringLiteral("no/existe/libro.xlsx"));
    dialogos.elecciones << sinCarpeta;
    EXPECT_FALSE(grid->ExportarAExcel(sinCarpeta, QString()));
    ASSERT_EQ(Mensajes::vistos.size(), 1);
    EXPECT_TRUE(Mensajes::vistos[0].startsWith(QStringLiteral("A:No ha sido posible crear el archivo. ")));
    // A failure at this late point must still leave the table's controls enabled, or the grid
    // would stop following its data.
    EXPECT_FALSE(t->ControlsDisabled());

    TKVODBGrid suelta(nullptr, nullptr);
    EXPECT_FALSE(suelta.ExportarAExcel(archivo, QString())); // no data source: no message
    EXPECT_EQ(Mensajes::vistos.size(), 1);
}

TEST_F(KVODBGridExportar, UnaTablaPorBloquesSeExportaEnteraYVuelveAlMismoRegistro)
{
    e.CrearClientes(2600);
    TTablaPrueba* clientes = e.Tabla(QStringLiteral("CLIENTE"));
    fuente->SetDataSet(clientes);
    clientes->Open();
    // Opening leaves the table on record 1, so 60 steps lead to 61. A position away from both ends
    // shows that the export really comes back to it and doesn't just stay at the first or last
    // row.
    for (int i = 0; i < 60; ++i)
        clientes->Next();
    ASSERT_EQ(clientes->Valor(QStringLiteral("Codigo")), QStringLiteral("61"));
    // Makes sure that the case is the intended one: if all rows were already held, the test would
    // pass without proving that the export fetches the rest.
    ASSERT_LT(clientes->RecordCount(), 2600);

    const QString archivo = Ruta(QStringLiteral("todos.csv"));
    ASSERT_TRUE(grid->ExportarAExcel(archivo, QStringLiteral("SinDialogo")));
    const QStringList lineas = QString::fromUtf8(LeerArchivo(archivo).mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lineas.size(), 2602); // titles, 2600 rows and the empty text after the last CR LF
    // Index 0 holds the titles, so index 2600 is the last record.
    EXPECT_TRUE(lineas.value(2600).startsWith(QStringLiteral("2600;T0001;")));
    // The same record, the table back to blocks, the grid alive again.
    EXPECT_EQ(clientes->Valor(QStringLiteral("Codigo")), QStringLiteral("61"));
    EXPECT_FALSE(clientes->Mostrar100Percent);
    EXPECT_LT(clientes->RecordCount(), 2600);
    EXPECT_FALSE(clientes->ControlsDisabled());
    EXPECT_EQ(Screen()->Cursor(), crDefault);

    // The workbook holds every row too.
    const QString libro = Ruta(QStringLiteral("todos.xlsx"));
    ASSERT_TRUE(grid->ExportarAExcel(libro, QStringLiteral("SinDialogo")));
    const Libro leido = LeerLibro(libro);
    ASSERT_TRUE(leido.error.isEmpty()) << leido.error.toStdString();
    // The titles plus 2600 records. Here there is no empty element at the end, as there was when
    // splitting the CSV.
    EXPECT_EQ(leido.filas.size(), 2601u);
    EXPECT_EQ(clientes->Valor(QStringLiteral("Codigo")), QStringLiteral("61"));
}

TEST_F(KVODBGridExportar, UnErrorAlLeerLasFilasPasaAlLlamadorSinDejarArchivoNiControlesParados)
{
    t->Mostrar100Percent = true; // every row held: the fields stay the same
    t->Open();
    // Moves from record 1 to record 3 through the base class's MoveBy, named explicitly.
    t->TDataSet::MoveBy(2);
    // The error comes at the fourth record, when the titles and three rows have already been
    // handled. An error in the first row would not show whether a half-made export is discarded.
    t->FieldByName(QStringLiteral("Nombre"))->OnGetText = [](TField* f, QString& texto, bool) {
        if (f->DataSet()->FieldByName(QStringLiteral("Codigo"))->AsInteger() == 4)
            throw EConvertError(QStringLiteral("texto ilegible"));
        texto = f->AsString();
    };
    // Both formats go through the same checks, and the second round also shows that the first
    // failure left the table and the grid usable.
    for (const char* nombre : {"roto.csv", "roto.xlsx"}) {
        const QString archivo = Ruta(QLatin1String(nombre));
        EXPECT_THROW(grid->ExportarAExcel(archivo, QStringLiteral("SinDialogo")), EConvertError) << nombre;
        EXPECT_FALSE(QFile::exists(archivo)) << nombre;
        EXPECT_FALSE(t->ControlsDisabled());
        EXPECT_EQ(Screen()->Cursor(), crDefault);
        EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("3"));
        // It was true before the export and must stay so: the earlier value is restored, not
        // simply set to false. The test by blocks covers the opposite case.
        EXPECT_TRUE(t->Mostrar100Percent);
    }
}

TEST_F(KVODBGridExportar, LasEntradasDelMenuVanArribaYSoloObedecenAUnaRejilla)
{
    // A grid without a menu gets one, owned by its form.
    TPopupMenu* menu = grid->PopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->Owner(), e.formulario);
    ASSERT_EQ(menu->Items()->Count(), 2);
    EXPECT_EQ(menu->Items()->Items(0)->Caption(), QStringLiteral("Exportar a Excel"));
    EXPECT_EQ(menu->Items()->Items(1)->Caption(), QStringLiteral("Preguntar a la IA"));
    ASSERT_NE(ManejadorPopupGrid, nullptr);

    // A menu of the form's own keeps its entries below a separator.
    auto* propio = new TPopupMenu(e.formulario);
    auto* copiar = new TMenuItem(propio);
    copiar->SetCaption(QStringLiteral("Copiar"));
    propio->Items()->Add(copiar);
    auto* otra = new TKVODBGrid(e.formulario, &ventana);
    otra->SetPopupMenu(propio);
    otra->LoadedAll();
    QStringList captions;
    for (int i = 0; i < propio->Items()->Count(); ++i)
        captions << propio->Items()->Items(i)->Caption();
    EXPECT_EQ(captions, QStringList({"Exportar a Excel", "Preguntar a la IA", "-", "Copiar"}));

    // A right click opens it for this grid; the entry exports that grid.
    t->Open();
    // The event carries the point twice, relative to the viewport and on the screen, and both must
    // mean the same place. sendEvent delivers it at once, so the menu can be checked on the next
    // line.
    QContextMenuEvent clic(QContextMenuEvent::Mouse, QPoint(20, 30), grid->viewport()->mapToGlobal(QPoint(20, 30)));
    QApplication::sendEvent(grid->viewport(), &clic);
    EXPECT_EQ(menu->PopupComponent(), grid);
    ASSERT_NE(menu->Shown(), nullptr);
    // The menu is closed before the entry is pressed: from here on only the component it was
    // opened for tells the entry which grid to export.
    menu->Shown()->close();
    menu->Items()->Items(0)->Click();
    // No choice is queued, so the dialog is cancelled and nothing is written. Its proposed name,
    // taken from the grid's, is enough to know that the right grid answered.
    ASSERT_EQ(dialogos.dialogosArchivo.size(), 1);
    EXPECT_EQ(dialogos.dialogosArchivo[0].NombreInicial, QStringLiteral("DBGrid1.xlsx"));
    // Opened on anything else, nothing happens.
    menu->SetPopupComponent(fuente);
    menu->Items()->Items(0)->Click();
    EXPECT_EQ(dialogos.dialogosArchivo.size(), 1);
}

namespace {

// Stands in for the assistant and notes the state of the file during the call. It has to be done
// here because the workbook is gone by the time PreguntarIAGrid returns.
struct LlamadaIA {
    static inline QStringList archivos;
    static inline QString origen;
    static inline int permisos = 0;
    static inline bool existia = false;
    static inline QString error;
    static inline bool lanzar = false;
    static void Preguntar(const QString& Archivo, const QString& Origen, QString& Respuesta)
    {
        archivos << Archivo;
        origen = Origen;
        EXPECT_TRUE(Respuesta.isEmpty());
        struct stat st {};
        existia = ::stat(QFile::encodeName(Archivo).constData(), &st) == 0;
        // The mask removes the file type bits from st_mode and leaves only the permissions, so
        // that the value can be compared with 0600.
        permisos = existia ? int(st.st_mode & 07777) : 0;
        error = LeerLibro(Archivo).error;
        // Thrown last, so that a failing call is also recorded and its file name can be compared
        // with the earlier one.
        if (lanzar)
            throw EDatabaseError(QStringLiteral("sin asistente"));
    }
};

// The private temporary folder is shared by every test process of the user.
QString NombreRejillaIA()
{
    // The process number in the name keeps this test from seeing, and failing on, workbooks that
    // another test process has in the folder at that moment.
    return QStringLiteral("RejillaIA%1").arg(QCoreApplication::applicationPid());
}

QStringList ArchivosIA()
{
    return QDir(CrearCarpetaTemporalPrivada()).entryList({NombreRejillaIA() + QStringLiteral("_IA_*")}, QDir::Files);
}

} // namespace

TEST_F(KVODBGridExportar, LaIARecibeUnLibroPrivadoQueLuegoSeBorra)
{
    // The name must be set before asking, because the workbook's file name begins with the grid's
    // name and ArchivosIA searches by it.
    grid->SetName(NombreRejillaIA());
    // These fields are static and outlive a test, so they are reset here; the counts below assume
    // that the list starts empty.
    LlamadaIA::archivos.clear();
    LlamadaIA::lanzar = false;
    t->Open();
    // The steps that follow test a program with no assistant, which is only true if nobody has set
    // the handler yet.
    ASSERT_EQ(OnPreguntarIA, nullptr);
    grid->PreguntarIAGrid(); // no assistant: nothing written
    EXPECT_TRUE(ArchivosIA().isEmpty()) << ArchivosIA().join(u',').toStdString();

    OnPreguntarIA = &LlamadaIA::Preguntar;
    grid->PreguntarIAGrid();
    ASSERT_EQ(LlamadaIA::archivos.size(), 1);
    const QString archivo = LlamadaIA::archivos[0];
    EXPECT_TRUE(archivo.startsWith(CrearCarpetaTemporalPrivada() + NombreRejillaIA() + QStringLiteral("_IA_")));
    EXPECT_TRUE(archivo.endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(LlamadaIA::origen, QStringLiteral("Origen:TKVODBGrid"));
    EXPECT_TRUE(LlamadaIA::existia);
    // Readable and writable by its owner and by nobody else, since it holds the table's data.
    EXPECT_EQ(LlamadaIA::permisos, 0600);
    EXPECT_TRUE(LlamadaIA::error.isEmpty()) << LlamadaIA::error.toStdString();
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_TRUE(Mensajes::vistos.isEmpty());

    // Two questions never share a file; a failing assistant leaves none behind.
    LlamadaIA::lanzar = true;
    // The assistant's exception reaches the caller, but only after the workbook has been removed.
    EXPECT_THROW(grid->PreguntarIAGrid(), EDatabaseError);
    ASSERT_EQ(LlamadaIA::archivos.size(), 2);
    EXPECT_NE(LlamadaIA::archivos[1], archivo);
    EXPECT_TRUE(ArchivosIA().isEmpty());

    // A failed export sends nothing and leaves nothing.
    LlamadaIA::lanzar = false;
    // With no visible columns the export fails. The assistant is not called, so the count stays at
    // 2, and the user gets no warning because this export is silent.
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        grid->Columns()->Items(i)->SetVisible(false);
    grid->PreguntarIAGrid();
    EXPECT_EQ(LlamadaIA::archivos.size(), 2);
    EXPECT_TRUE(ArchivosIA().isEmpty());
    EXPECT_TRUE(Mensajes::vistos.isEmpty());
    // The handler is global. Left in place, it would reach later tests and break the check at the
    // start of this one if it ran again in the same process.
    OnPreguntarIA = nullptr;
}

// Uses the workbook writer directly, without a grid. A value that doesn't fit the type of its cell
// is neither lost nor an error: the call returns true and the text is stored as it came, as with
// "12a" for an integer or hour 25 for a time.
TEST(ZorExcel, LasCeldasQueNoSeLeenComoSuTipoQuedanComoTexto)
{
    QTemporaryDir carpeta;
    const QString archivo = QDir(carpeta.path()).filePath(QStringLiteral("celdas.xlsx"));
    TZorExcel x;
    QString error;
    ASSERT_TRUE(x.CrearDocumentoMasivo(archivo, error)) << error.toStdString();
    x.IniciarFilaMasivo(1);
    EXPECT_TRUE(x.AsignarValorCeldaIntegerMasivo(1, 1, QStringLiteral("12a")));
    EXPECT_TRUE(x.AsignarValorCeldaDecimalMasivo(1, 2, QStringLiteral("nan")));
    EXPECT_TRUE(x.AsignarValorCeldaFechaMasivo(1, 3, QStringLiteral("01/01/1800")));
    EXPECT_TRUE(x.AsignarValorCeldaHoraMasivo(1, 4, QStringLiteral("25:00:00")));
    // An empty value is accepted too. The comparison below takes only the first four cells, so it
    // says nothing about how this one is stored.
    EXPECT_TRUE(x.AsignarValorCeldaIntegerMasivo(1, 5, QString()));
    // Jumping from row 1 to row 3 is allowed. Going back to row 2 is refused, and so is a cell of
    // row 2 while row 3 is the current one.
    x.IniciarFilaMasivo(3);
    EXPECT_FALSE(x.IniciarFilaMasivo(2)); // rows only go forward
    EXPECT_FALSE(x.AsignarValorCeldaStringMasivo(2, 1, QStringLiteral("x")));
    ASSERT_TRUE(x.CerrarDocumentoMasivo(error)) << error.toStdString();
    const Libro libro = LeerLibro(archivo);
    ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
    // At least one row: row 3 was begun without any cells, and the test doesn't depend on whether
    // the reader counts it.
    ASSERT_GE(libro.filas.size(), 1u);
    EXPECT_EQ(libro.filas[0].mid(0, 4), QStringList({"str:12a", "str:nan", "str:01/01/1800", "str:25:00:00"}));

    // A workbook left unfinished writes nothing.
    const QString otro = QDir(carpeta.path()).filePath(QStringLiteral("sin_cerrar.xlsx"));
    {
        TZorExcel y;
        // The inner block destroys the writer without closing the document, and the check after it
        // finds no file under the final name. CerrarDocumentoMasivo is therefore a required step
        // for a workbook to be kept.
        ASSERT_TRUE(y.CrearDocumentoMasivo(otro, error));
        y.IniciarFilaMasivo(1);
        y.AsignarValorCeldaStringMasivo(1, 1, QStringLiteral("x"));
    }
    EXPECT_FALSE(QFile::exists(otro));
}
