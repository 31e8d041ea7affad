// Data sets written to delimited text files and workbooks and read back:
// real files in the test's folder, workbooks read back with openpyxl.
#include "RegistrosPrueba.h"

#include "genew/kvo/KVODataSource.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FormatSettings.h"

#include "support/LibroPrueba.h"
#include "tests/platform/os/FakesOs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// What the detail viewer was asked to show: title and text.
QStringList detalles;

// Stands in for the detail viewer: SetUp registers it under the class name TfGENEDETA, and it
// stores what it is asked to show instead of opening a window. The QObject base gives it the
// meta-object that makes MostrarDetalle callable by name; that base gets no parent, so the owner
// is passed on through TComponent alone.
class TfGENEDETAExportacion : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TfGENEDETAExportacion(TComponent* owner) : QObject(nullptr), TComponent(this, owner) {}
    // The text comes first among the parameters but is stored second, so after one call
    // detalles[0] is the title and detalles[1] the text. Each call adds two entries, so a size of
    // 2 means the viewer was shown once.
    Q_INVOKABLE void MostrarDetalle(const QString& Texto, const QString& Titulo, const QString&)
    {
        detalles << Titulo << Texto;
    }
};

// A file that cannot be opened reads as empty bytes, the same as an empty file. Where the
// difference matters, a test has to ask QFile::exists.
QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Must stay void, because ASSERT_TRUE returns from the function it stands in. The file is opened
// without text mode, so CR LF reaches the disk as given, and the QFile destructor closes it before
// the caller starts an import.
void Escribir(const QString& ruta, const QString& texto)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToWindows1252(texto));
}

// The lines of a file written in Windows-1252 with CR LF.
QStringList LineasArchivo(const QString& ruta)
{
    // A closing CR LF leaves an empty last piece, which is dropped so that the list size equals
    // the number of lines. An empty or missing file gives one empty piece and so ends as an empty
    // list.
    QStringList r = FromWindows1252(Leer(ruta)).split("\r\n");
    if (!r.isEmpty() && r.last().isEmpty())
        r.removeLast();
    return r;
}

// Invoices of two index fields (Serie, Numero) and their lines.
class Exportacion : public EntornoRegistros {
protected:
    void CrearTablas() override
    {
        // Serie and Numero are both the first columns and the key. The header marker is expected
        // right after them, so moving them or changing the key changes the expected lines.
        Sql("CREATE TABLE FACTURA (Serie VARCHAR(2) NOT NULL, Numero INT NOT NULL, Cliente VARCHAR(40) NULL, "
            "Fecha DATETIME NULL, HoraEntrega DATETIME NULL, Importe FLOAT NULL, Notas VARCHAR(200) NULL, "
            "CONSTRAINT FACTURA_Clave1 PRIMARY KEY (Serie, Numero))");
        Sql("CREATE TABLE LINEA (Serie VARCHAR(2) NOT NULL, Numero INT NOT NULL, Linea INT NOT NULL, "
            "Articulo VARCHAR(20) NULL, Cantidad FLOAT NULL, CONSTRAINT LINEA_Clave1 PRIMARY KEY (Serie, Numero, Linea))");
        // A/1 carries the awkward values: accented letters, a decimal, a line break in Notas, and
        // a delivery time stored on 12/30/1899, day zero of the date type. Literals are month
        // first, while the exported text is day first.
        Sql("INSERT INTO FACTURA VALUES ('A', 1, 'Peña y Cía', '03/15/2024', '12/30/1899 09:30:00', 10.5, "
            "'Primera\r\nsegunda')");
        // B/2 has day zero itself as Fecha, a negative amount and empty Notas. The text file
        // writes that date as 30/12/1899, but the workbook leaves its cell empty.
        Sql("INSERT INTO FACTURA VALUES ('B', 2, 'Sol', '12/30/1899', '12/30/1899 17:05:09', -3, '')");
        Sql("INSERT INTO LINEA VALUES ('A', 1, 1, 'Tornillo', 100)");
        Sql("INSERT INTO LINEA VALUES ('A', 1, 2, 'Tuerca', 2.5)");
        Sql("INSERT INTO LINEA VALUES ('B', 2, 1, 'Clavo', 7)");
    }
    void SetUp() override
    {
        EntornoRegistros::SetUp();
        // FormatSettings() gives access to settings shared by the whole process, so the separator
        // is kept here and put back in TearDown. WorkbookOfHeadersAndLines changes it.
        separadorAnterior = FormatSettings().DecimalSeparator;
        // The list is a global that outlives each test, and the tests read it by index, so it has
        // to start empty.
        detalles.clear();
        RegisterClass("TfGENEDETA", [](TComponent* owner) -> TComponent* { return new TfGENEDETAExportacion(owner); });
    }
    // Undoes SetUp in reverse: the viewer class and the separator go back first, the base
    // environment last.
    void TearDown() override
    {
        UnRegisterClass("TfGENEDETA");
        FormatSettings().DecimalSeparator = separadorAnterior;
        EntornoRegistros::TearDown();
    }

    QString Ruta(const QString& nombre) const { return dir.filePath(nombre); }
    // Puts a whole result on one line: columns stay parted by "|" and rows by "#", as in A|1#B|2.
    // A line break inside a value would become "#" as well, so Notas is read with Sql directly.
    QString Filas(const QString& sentencia) { return Sql(sentencia).replace("\r\n", "#"); }
    // The lines following their invoice through the data module's source.
    TKVOTable* LineasDe(TKVOTable* facturas)
    {
        // The source is owned by marco and is not deleted here. Once linked, lineas shows the
        // lines of the invoice facturas stands on: Tornillo and Tuerca at A/1, Clavo at B/2. An
        // export that walks the invoices therefore meets each group of lines in turn.
        auto* fuente = new TKVODataSource(&marco);
        fuente->SetDataSet(facturas);
        fuente->LoadedAll(); // the master/detail hooks
        TKVOTable* lineas = Tabla("LINEA");
        lineas->SetMasterFields("Serie;Numero");
        lineas->SetMasterSource(fuente);
        return lineas;
    }

    QChar separadorAnterior;
};

// The two seeded invoices as Filas prints Serie, Numero, Cliente and Fecha; the rows read back
// must match it exactly.
const QString FacturasGuardadas = "A|1|Peña y Cía|15/03/2024#B|2|Sol|30/12/1899";

// Writes the same data twice, with and without the definition lines, then imports each file into
// emptied tables. Both exports must come before the loop, because its first pass deletes the
// seeded rows.
TEST_F(Exportacion, HeaderAndLinesRoundTripThroughAFileWithItsDefinition)
{
    TKVOTable* facturas = Tabla("FACTURA");
    TKVOTable* lineas = LineasDe(facturas);
    const QString archivo = Ruta("FACTURAS.TXT");
    Modulo().ExportarRegistros(facturas, lineas, archivo, "SinDialogo,ConFormatoCampos");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();

    // Windows-1252 bytes; the marker after the two index fields, in the
    // definition as in each header line; the line break through "·".
    const QByteArray bytes = Leer(archivo);
    // The literals are cut after each hex escape because an "a" following it would be read as
    // another hex digit. F1 is ñ and ED is í in Windows-1252; in UTF-8 each would take two bytes.
    EXPECT_TRUE(bytes.contains("Pe\xF1" "a y C\xED" "a|")) << bytes.toStdString();
    // Each value is followed by a separator, the last one included, so the empty Notas of B/2
    // shows as "-3||". In the third place a header has the marker 0 and a line its own Linea,
    // which starts at 1 in this data.
    EXPECT_EQ(LineasArchivo(archivo),
              QStringList({"CamposCabecera=Serie|Numero|0|Cliente|Fecha|HoraEntrega|Importe|Notas|",
                           "CamposLinea=Serie|Numero|Linea|Articulo|Cantidad|",
                           "A|1|0|Peña y Cía|15/03/2024|09:30:00|10,5|Primera·segunda|", "A|1|1|Tornillo|100|",
                           "A|1|2|Tuerca|2,5|", "B|2|0|Sol|30/12/1899|17:05:09|-3||", "B|2|1|Clavo|7|"}));

    // Read back with and without the definition lines: every value in its
    // own field, the last one included.
    const QString sinDefinicion = Ruta("SINDEF.TXT");
    Modulo().ExportarRegistros(facturas, lineas, sinDefinicion, "SinDialogo");
    // Two headers and three lines, without the two definition lines. It is an ASSERT so that a
    // wrong file stops the test before the tables are emptied.
    ASSERT_EQ(LineasArchivo(sinDefinicion).size(), 5);
    for (const QString& origen : {archivo, sinDefinicion}) {
        SCOPED_TRACE(origen.toStdString());
        // Emptying both tables in each pass means the rows found afterwards can come only from the
        // file; rows left in place would also clash with the imported keys.
        Sql("DELETE FROM FACTURA");
        Sql("DELETE FROM LINEA");
        TKVOTable* cabecera = Tabla("FACTURA");
        TKVOTable* detalle = Tabla("LINEA");
        mensajesUsuarios.clear();
        Modulo().ImportarRegistros(cabecera, detalle, origen, "SinDialogo");
        EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
        EXPECT_EQ(Filas("SELECT Serie, Numero, Cliente, Fecha FROM FACTURA ORDER BY Serie"), FacturasGuardadas);
        // Style 108 of CONVERT gives just hh:mm:ss, so the time is compared without the day it is
        // stored on.
        EXPECT_EQ(Filas("SELECT CONVERT(VARCHAR(8), HoraEntrega, 108), Importe FROM FACTURA ORDER BY Serie"),
                  "09:30:00|10,5#17:05:09|-3");
        // The "·" in the file has to come back as the CR LF it replaced.
        EXPECT_EQ(Sql("SELECT Notas FROM FACTURA WHERE Serie = 'A'"), "Primera\r\nsegunda");
        EXPECT_EQ(Filas("SELECT Serie, Numero, Linea, Articulo, Cantidad FROM LINEA ORDER BY Serie, Linea"),
                  "A|1|1|Tornillo|100#A|1|2|Tuerca|2,5#B|2|1|Clavo|7");
    }
}

// A header that is no table has no index fields: the marker goes first,
// in the definition too, so the file reads back into the same query.
TEST_F(Exportacion, AQueryHeaderPutsTheMarkerFirst)
{
    TKVOQuery consulta(&marco);
    consulta.SetDatabaseName("EMPRESA1");
    consulta.SQL().SetText("SELECT Serie, Numero, Cliente FROM FACTURA ORDER BY Serie");
    consulta.Open();
    TKVOTable* lineas = Tabla("LINEA");
    // The range runs from Z to Z on Serie, and the data has only A and B, so no line matches. The
    // lines table is still passed, which is why its definition line appears in the file.
    lineas->SetRange({"Z"}, {"Z"}); // no lines
    const QString archivo = Ruta("CONSULTA.TXT");
    Modulo().ExportarRegistros(&consulta, lineas, archivo, "SinDialogo,ConFormatoCampos");
    // Serie and Numero are among the columns, yet the marker stands before them. The CamposLinea
    // line carries no marker, as with a table header.
    EXPECT_EQ(LineasArchivo(archivo), QStringList({"CamposCabecera=0|Serie|Numero|Cliente|",
                                            "CamposLinea=Serie|Numero|Linea|Articulo|Cantidad|", "0|A|1|Peña y Cía|",
                                            "0|B|2|Sol|"}));
}

TEST_F(Exportacion, SeparatorsFromTheOptions)
{
    struct Caso {
        const char* opciones;
        QString primeraLinea;
    };
    // Without options the separators are "|" and "·". PuntoyComa is a name that stands for ";",
    // while "#" is used as written. The CR LF replacement may be several characters long, and an
    // option the export does not know, such as Otra, leaves the result as it was. The second case
    // has no "SinDialogo", so it goes through the dialog, but SinFormatoCampos spares it the
    // definition question.
    const Caso casos[] = {
        {"SinDialogo", "A|1|Peña y Cía|15/03/2024|09:30:00|10,5|Primera·segunda|"},
        {"ConDelimitadorStd,SinFormatoCampos", "A|1|Peña y Cía|15/03/2024|09:30:00|10,5|Primera·segunda|"},
        {"SinDialogo,SeparadorASCII=PuntoyComa,SeparadorCRLF=<br>,Otra",
         "A;1;Peña y Cía;15/03/2024;09:30:00;10,5;Primera<br>segunda;"},
        {"SinDialogo,SeparadorASCII=#", "A#1#Peña y Cía#15/03/2024#09:30:00#10,5#Primera·segunda#"},
        // CR LF standing for itself: the break is removed from the line.
        {"SinDialogo,SeparadorCRLF=CRLF", "A|1|Peña y Cía|15/03/2024|09:30:00|10,5|Primerasegunda|"},
    };
    TKVOTable* facturas = Tabla("FACTURA");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opciones);
        // Without "SinDialogo" the save dialog answers the name.
        TDialogosFalsos dialogos;
        // The answer is queued in every case although the cases with "SinDialogo" have no use for
        // it. The fake dialogs are created anew in each pass, so an unused answer does not reach
        // the next case.
        dialogos.elecciones << Ruta("SEP.TXT");
        // With no lines table the records need no marker, so the third value is already Cliente.
        Modulo().ExportarRegistros(facturas, nullptr, Ruta("SEP.TXT"), c.opciones);
        // value(0) gives an empty string when the file has no line, so a failed export shows as a
        // mismatch and not as an index out of range.
        EXPECT_EQ(LineasArchivo(Ruta("SEP.TXT")).value(0), c.primeraLinea);
    }
}

// No quoting exists: a separator inside a value splits it on the way back.
TEST_F(Exportacion, ASeparatorInsideAValueSplitsItOnImport)
{
    Sql("CREATE TABLE NOTA (Codigo INT NOT NULL, Texto1 VARCHAR(20) NULL, Texto2 VARCHAR(20) NULL, "
        "Texto3 VARCHAR(20) NULL, CONSTRAINT NOTA_Clave1 PRIMARY KEY (Codigo))");
    // Four fields are written as five values. On import they are assigned by position: Codigo 1,
    // Texto1 Uno, Texto2 Dos, Texto3 Tres. Cuatro has no field left and is dropped without a
    // message.
    Sql("INSERT INTO NOTA VALUES (1, 'Uno|Dos', 'Tres', 'Cuatro')");
    const QString archivo = Ruta("PARTIDO.TXT");
    Modulo().ExportarRegistros(Tabla("NOTA"), nullptr, archivo, "SinDialogo");
    EXPECT_EQ(LineasArchivo(archivo), QStringList{"1|Uno|Dos|Tres|Cuatro|"});
    Sql("DELETE FROM NOTA");
    Modulo().ImportarRegistros(Tabla("NOTA"), nullptr, archivo, "SinDialogo");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
    EXPECT_EQ(Filas("SELECT Codigo, Texto1, Texto2, Texto3 FROM NOTA"), "1|Uno|Dos|Tres");
}

TEST_F(Exportacion, AListedLineFieldThatIsNoFieldIsSkipped)
{
    Sql("DELETE FROM FACTURA");
    Sql("DELETE FROM LINEA");
    const QString archivo = Ruta("LISTA.TXT");
    // The value "nada" stands in the place of Desconocido and is passed over with it, so Martillo
    // still reaches Articulo. The blanks and the tab around Luna check that text is trimmed on
    // import.
    Escribir(archivo, "CamposCabecera=Serie|Numero|0|Cliente|\r\n"
                      "CamposLinea=Serie|Numero|Linea|Desconocido|Articulo|\r\n"
                      "C|3|0|  Luna \t|\r\n"
                      "C|3|1|nada|Martillo|\r\n");
    Modulo().ImportarRegistros(Tabla("FACTURA"), Tabla("LINEA"), archivo, "SinDialogo");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
    EXPECT_EQ(Filas("SELECT Serie, Numero, Cliente FROM FACTURA"), "C|3|Luna");
    EXPECT_EQ(Filas("SELECT Serie, Numero, Linea, Articulo FROM LINEA"), "C|3|1|Martillo");
}

// Every failing record is listed up to 1,001 entries; from 1,000 on the
// list ends with a warning. The first failure asks whether to go on.
TEST_F(Exportacion, ErrorsAreListedAndOffered)
{
    // lineas is the number of failing records written, entradas the numbered entries expected, and
    // demasiados whether the closing warning follows them.
    struct Caso {
        int lineas;
        int entradas;
        bool demasiados;
    };
    for (const Caso c : {Caso{3, 3, false}, Caso{999, 999, false}, Caso{1000, 1000, true}, Caso{1100, 1001, true}}) {
        SCOPED_TRACE(c.lineas);
        QString texto;
        for (int i = 0; i < c.lineas; ++i)
            texto += "A|1|Repetida|\r\n"; // the key is taken
        const QString archivo = Ruta("ERRORES.TXT");
        Escribir(archivo, texto);
        // Messages and details are shared lists read by index below, so each case starts with them
        // empty.
        mensajesUsuarios.clear();
        detalles.clear();
        // The first "SI" goes on after the first failure, the second asks to see the details.
        // Later failures do not ask, so there are two messages even with 1100 records.
        respuestasUsuarios = QStringList{"SI", "SI"};
        Modulo().ImportarRegistros(Tabla("FACTURA"), nullptr, archivo, "SinDialogo");
        ASSERT_EQ(mensajesUsuarios.size(), 2);
        // Only the beginning is compared, because the reason after "Motivo: " depends on the
        // database engine. Here the letter before the bar is C for questions; notices elsewhere in
        // these tests have A.
        EXPECT_TRUE(mensajesUsuarios[0].startsWith("C|¡Imposible grabar el registro A/1!. ¿Desea continuar?.\r\n(Motivo: "))
            << mensajesUsuarios[0].toStdString();
        EXPECT_EQ(mensajesUsuarios[1], "C|Se han producido incidencias en el proceso. ¿Desea ver los detalles?");
        ASSERT_EQ(detalles.size(), 2);
        EXPECT_EQ(detalles[0], "Incidencias producidas en la importación");
        // Skipping empty parts keeps a closing CR LF from counting as an entry.
        const QStringList lista = detalles[1].split("\r\n", Qt::SkipEmptyParts);
        ASSERT_EQ(lista.size(), c.entradas + (c.demasiados ? 1 : 0));
        EXPECT_TRUE(lista[0].startsWith("1 - Error grabando el registro A/1. Motivo: ")) << lista[0].toStdString();
        // Entries are numbered from 1 and the list from 0, so for 1100 records index 1000 must
        // begin with "1001 - ".
        EXPECT_TRUE(lista[c.entradas - 1].startsWith(QString::number(c.entradas) + " - "));
        EXPECT_EQ(lista.last() == "¡Hay demasiados errores!", c.demasiados);
        // The error list lives only for the length of an import; the pointer must be null again
        // before the next case.
        EXPECT_EQ(Modulo().ListaErrores, nullptr);
    }
}

// "NO" to the question stops the import: the rows posted before stay.
TEST_F(Exportacion, StoppingAtAFailureKeepsWhatWasPosted)
{
    const QString archivo = Ruta("PARADA.TXT");
    // The middle record repeats the key A/1 and fails. Antes was posted before it and stays;
    // Despues comes after it and is not reached.
    Escribir(archivo, "C|1|Antes|\r\nA|1|Falla|\r\nC|2|Despues|\r\n");
    // The first "NO" stops the import, the second declines the details. The offer still comes
    // after a stopped import, hence two messages and nothing shown.
    respuestasUsuarios = QStringList{"NO", "NO"};
    Modulo().ImportarRegistros(Tabla("FACTURA"), nullptr, archivo, "SinDialogo");
    EXPECT_EQ(Filas("SELECT Cliente FROM FACTURA WHERE Serie = 'C'"), "Antes");
    EXPECT_EQ(mensajesUsuarios.size(), 2);
    EXPECT_TRUE(detalles.isEmpty());
}

// The steps build on each other: ELEGIDO.TXT, written in the second, is the source of the later
// import, so their order has to stay.
TEST_F(Exportacion, DialogsQuestionsAndFileErrors)
{
    TKVOTable* facturas = Tabla("FACTURA");
    TDialogosFalsos dialogos;
    // Cancelled save dialog: nothing written.
    Modulo().ExportarRegistros(facturas, nullptr, Ruta("NADA.TXT"), "");
    // With no choice queued, the fake dialog counts as cancelled.
    ASSERT_EQ(dialogos.dialogosArchivo.size(), 1);
    EXPECT_EQ(dialogos.dialogosArchivo[0].Titulo, "Introducir el Nombre del Fichero de Texto");
    EXPECT_FALSE(QFile::exists(Ruta("NADA.TXT")));

    // The definition question, answered "SI".
    dialogos.elecciones << Ruta("ELEGIDO.TXT");
    respuestasUsuarios << "SI";
    // The name passed in is only a proposal once a dialog is used: the file goes to ELEGIDO.TXT.
    // ConDelimitadorStd settles the separators but not the definition, so that one question
    // remains.
    Modulo().ExportarRegistros(facturas, nullptr, Ruta("NADA.TXT"), "ConDelimitadorStd");
    EXPECT_EQ(mensajesUsuarios.value(0), "C|¿Desea incluir la definición del formato de los campos?");
    EXPECT_TRUE(LineasArchivo(Ruta("ELEGIDO.TXT")).value(0).startsWith("CamposCabecera=Serie|"));

    mensajesUsuarios.clear();
    // The folder does not exist, so the file cannot be created. The text after "Motivo: " comes
    // from the system and is left out of the comparison.
    Modulo().ExportarRegistros(facturas, nullptr, Ruta("no/existe/X.TXT"), "SinDialogo");
    ASSERT_EQ(mensajesUsuarios.size(), 1);
    EXPECT_TRUE(mensajesUsuarios[0].startsWith("A|¡Imposible crear el fichero ASCII!. Motivo: "));

    mensajesUsuarios.clear();
    Modulo().ImportarRegistros(facturas, nullptr, Ruta("no-existe.TXT"), "SinDialogo");
    EXPECT_EQ(mensajesUsuarios, QStringList({"A|¡ El fichero ASCII origen no está preparado !"}));

    // The import asks first; its answer is the file chosen.
    mensajesUsuarios.clear();
    respuestasUsuarios << "SI";
    dialogos.elecciones << Ruta("ELEGIDO.TXT");
    // The keys must be free before the import, or A/1 and B/2 would be refused as duplicates.
    Sql("DELETE FROM FACTURA");
    EXPECT_EQ(Modulo().ImportarRegistros(facturas, nullptr, Ruta("X.TXT"), "ConDelimitadorStd"), Ruta("ELEGIDO.TXT"));
    EXPECT_EQ(mensajesUsuarios.value(0), "C|¿Realmente desea importar registros desde un fichero de texto (ASCII)?");
    EXPECT_EQ(Filas("SELECT Serie FROM FACTURA ORDER BY Serie"), "A#B");

    // This table is never given a name or opened. The four calls together must leave exactly three
    // notices; the whole list is compared, so any other message would fail the test.
    TKVOTable cerrada(&marco);
    mensajesUsuarios.clear();
    Modulo().ExportarRegistros(&cerrada, nullptr, Ruta("X.TXT"), "SinDialogo");
    Modulo().ImportarRegistros(&cerrada, nullptr, Ruta("X.TXT"), "SinDialogo");
    Modulo().ExportarRegistrosAExcel(&cerrada, nullptr, Ruta("X"), "");
    Modulo().ExportarRegistrosAExcel(&cerrada, nullptr, Ruta("X"), "SinDialogo");
    EXPECT_EQ(mensajesUsuarios, QStringList(3, "A|¡La tabla o consulta debe estar activada previamente!"));
}

// The table holds its rows in blocks: every row is written, not the first block.
TEST_F(Exportacion, ATableLargerThanItsBlockExportsEveryRow)
{
    // Adds 128 rows to the two seeded ones, 130 in all. Serie C sorts after A and B, so C/130 is
    // the last row.
    for (int i = 3; i <= 130; ++i)
        Sql(QString("INSERT INTO FACTURA (Serie, Numero, Cliente) VALUES ('C', %1, 'Cliente %1')").arg(i));
    TKVOTable* facturas = Tabla("FACTURA");
    // A precondition of the test: if the table held all 130 rows at once, the checks below would
    // say nothing about reading block by block.
    ASSERT_LT(facturas->RecordCount(), 130);
    Modulo().ExportarRegistros(facturas, nullptr, Ruta("TODAS.TXT"), "SinDialogo");
    const QStringList lineas = LineasArchivo(Ruta("TODAS.TXT"));
    ASSERT_EQ(lineas.size(), 130);
    EXPECT_TRUE(lineas.last().startsWith("C|130|Cliente 130|"));

    // Exports from the same table object again, so this run has to start at the first row whatever
    // position the text export left. The name has no extension and ".xlsx" is added.
    Modulo().ExportarRegistrosAExcel(facturas, nullptr, Ruta("TODAS"), "SinDialogo,Silenciosa");
    const Libro libro = LeerLibro(Ruta("TODAS.xlsx"));
    ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
    // 130 records and the row of titles.
    ASSERT_EQ(libro.filas.size(), 131u);
    EXPECT_EQ(libro.filas.back().value(2), "str:Cliente 130");
}

TEST_F(Exportacion, WorkbookOfOneDataSet)
{
    Sql("CREATE TABLE TXIDIOMA (Idioma VARCHAR(50) NOT NULL, ClaveTexto VARCHAR(250) NOT NULL, Texto VARCHAR(250) NULL, "
        "CONSTRAINT TXIDIOMA_Clave1 PRIMARY KEY (Idioma, ClaveTexto))",
        "DatabaseGeneral");
    // Language and translation cache are global. The cache is cleared here so that the new texts
    // are looked up, and again after the export so that English titles do not reach later tests.
    IdiomaAplicacion = "English";
    CacheTraducciones.Clear();
    for (const auto& [clave, texto] : {std::pair{"Hora Entrega", "Delivery Time"}, std::pair{"Cliente", "Customer"}})
        Sql(QString("INSERT INTO TXIDIOMA (Idioma, ClaveTexto, Texto) VALUES ('English', '%1', '%2')").arg(clave, texto),
            "DatabaseGeneral");
    TKVOTable* facturas = Tabla("FACTURA");
    // A field tagged 999 is left out of the workbook, so six of the seven columns remain.
    facturas->FieldByName("Notas")->SetTag(999);
    TLanzadorFalso lanzador;
    TDialogosFalsos dialogos;
    dialogos.elecciones << Ruta("libro");
    respuestasUsuarios << "SI" << "SI"; // titles; open the result
    Modulo().ExportarRegistrosAExcel(facturas, nullptr, "FACTURAS", "Silenciosa");
    IdiomaAplicacion.clear();
    CacheTraducciones.Clear();

    ASSERT_EQ(dialogos.dialogosArchivo.size(), 1);
    EXPECT_EQ(dialogos.dialogosArchivo[0].NombreInicial, "FACTURAS.xlsx");
    const QString archivo = Ruta("libro.xlsx");
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    // The name chosen was "libro"; the file opened already has the extension, as does the initial
    // name offered by the dialog.
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{archivo});
    EXPECT_EQ(mensajesUsuarios.value(1), "C|El resultado ha sido guardado en " + archivo +
                                             ". ¿Desea abrir el archivo y visualizar su contenido?");

    const Libro libro = LeerLibro(archivo);
    ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
    ASSERT_EQ(libro.filas.size(), 3u);
    // HoraEntrega is looked up as "Hora Entrega", with the words parted. Titles without a
    // translation keep their own text.
    EXPECT_EQ(libro.filas[0], QStringList({"str:Serie", "str:Numero", "str:Customer", "str:Fecha",
                                            "str:Delivery Time", "str:Importe"}));
    // LeerLibro gives each cell as type and value, so this checks that dates, times and numbers
    // are stored as such and not as text. A whole amount such as -3 reads back as int.
    EXPECT_EQ(libro.filas[1], QStringList({"str:A", "int:1", "str:Peña y Cía", "datetime:2024-03-15T00:00:00",
                                            "time:09:30:00", "float:10.5"}));
    // The zero date leaves its cell empty.
    EXPECT_EQ(libro.filas[2], QStringList({"str:B", "int:2", "str:Sol", "null", "time:17:05:09", "int:-3"}));
    // Text its size, numbers 10 or 15, dates 10; the field left out has none.
    QStringList anchos;
    // int drops any fraction of a width. Column G has no entry, and value() then gives an empty
    // value that converts to 0.
    for (const char* columna : {"A", "B", "C", "D", "E", "F", "G"})
        anchos << QString::number(int(libro.anchos.value(columna).toDouble()));
    EXPECT_EQ(anchos, QStringList({"2", "10", "40", "10", "10", "15", "0"}));

    // Refusing the titles, and an existing file kept on "NO".
    mensajesUsuarios.clear();
    // The two answers belong to the first of the exports below: no titles, so two rows, and no
    // opening. The choices are taken in order, and the second one leads to the existing workbook.
    respuestasUsuarios = QStringList{"NO", "NO"};
    dialogos.elecciones << Ruta("sin-titulos.xlsx") << archivo;
    Modulo().ExportarRegistrosAExcel(facturas, nullptr, "X", "Silenciosa");
    EXPECT_EQ(LeerLibro(Ruta("sin-titulos.xlsx")).filas.size(), 2u);
    const QByteArray antes = Leer(archivo);
    respuestasUsuarios = QStringList{"NO"};
    Modulo().ExportarRegistrosAExcel(facturas, nullptr, "X", "Silenciosa");
    // The question about replacing is the last message, so a refusal ends the export without
    // offering to open anything. The bytes must be unchanged, and the launcher still counts just
    // the first export.
    EXPECT_EQ(mensajesUsuarios.last(), "C|El archivo ya existe. ¿Desea remplazarlo?");
    EXPECT_EQ(Leer(archivo), antes);
    EXPECT_EQ(lanzador.llamadas.size(), 1);
}

// With lines: a header title row before every header row, a lines title
// row before each group of lines; no widths.
TEST_F(Exportacion, WorkbookOfHeadersAndLines)
{
    // With a decimal comma in force the amounts must still arrive as numbers, float:10.5, and not
    // as text. TearDown puts the separator back.
    FormatSettings().DecimalSeparator = u',';
    TKVOTable* facturas = Tabla("FACTURA");
    facturas->FieldByName("Notas")->SetTag(999);
    facturas->FieldByName("Fecha")->SetTag(999);
    facturas->FieldByName("HoraEntrega")->SetTag(999);
    TKVOTable* lineas = LineasDe(facturas);
    // The name already ends in ".xlsx" and is used as it stands, without a second extension.
    Modulo().ExportarRegistrosAExcel(facturas, lineas, Ruta("lineas.xlsx"), "SinDialogo");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
    const Libro libro = LeerLibro(Ruta("lineas.xlsx"));
    ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
    const QStringList cabecera{"str:Serie", "str:Numero", "str:Cliente", "str:Importe"};
    const QStringList titulosLinea{"str:Serie", "str:Numero", "str:Linea", "str:Articulo", "str:Cantidad"};
    const std::vector<QStringList> esperadas = {
        cabecera,     {"str:A", "int:1", "str:Peña y Cía", "float:10.5"},
        titulosLinea, {"str:A", "int:1", "int:1", "str:Tornillo", "int:100"},
        {"str:A", "int:1", "int:2", "str:Tuerca", "float:2.5"},
        cabecera,     {"str:B", "int:2", "str:Sol", "int:-3"},
        titulosLinea, {"str:B", "int:2", "int:1", "str:Clavo", "int:7"},
    };
    ASSERT_EQ(libro.filas.size(), esperadas.size());
    // Rows read from a sheet are as wide as its widest row, here the five columns of the lines, so
    // a header row of four is compared on its own columns only.
    for (size_t i = 0; i < esperadas.size(); ++i)
        EXPECT_EQ(libro.filas[i].mid(0, esperadas[i].size()), esperadas[i]) << i;
    EXPECT_TRUE(libro.anchos.isEmpty()) << "no widths with lines";
}

} // namespace

#include "test_ModuloDatos_Exportacion.moc"
