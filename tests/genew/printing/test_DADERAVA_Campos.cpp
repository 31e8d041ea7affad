// The data elements of the print engine on the embedded engine: fields and
// their formats, connected tables, document references, wrapped memos,
// expressions, concatenations and running sums.
#include "genew/datamodule/RegistrosPrueba.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "genew/printing/DADERAVA.h"
#include "platform/db/TField.h"
#include "platform/os/FakesOs.h"
#include "platform/os/ImpresorasFalsas.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/ModalDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace {

// At namespace scope because AnotarAviso is a free function and has no fixture to write to.
QStringList avisos;

// Stands in for the message service: it logs type and text and answers with the default, so no
// test waits for a person.
void AnotarAviso(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    avisos << Tipo + u':' + Texto;
    Respuesta = ValorDefecto;
}

// One engine on a temporary table with a single row, a company database with three small tables,
// and a page held in memory. The tests run layout lines through Escritos and compare the texts
// that reach the page.
class Campos : public EntornoModulo {
protected:
    // Held by pointer so that TearDown can destroy the engine while its databases still exist, and
    // so that a derived fixture can replace it.
    std::unique_ptr<TfDADERAVA> f;
    TServicioMensaje servicio = nullptr;
    QString temporalesAnterior;
    QString formatoAnterior, ocultosAnterior;

    void SetUp() override
    {
        EntornoModulo::SetUp();
        FormatSettings() = TFormatSettings::Spanish();
        // The program-wide values that SetUp changes are kept first, for TearDown to put back.
        temporalesAnterior = AliasBaseDatosTemporales;
        // The engine's temporary tables now go to GENERAL, which is why the tests fill them by SQL
        // through that name.
        AliasBaseDatosTemporales = "GENERAL";
        CamposUsuario();
        EntornoModulo::Ejecutable(QStringLiteral("/opt/quorix/bin/VENTAS"));
        ASSERT_TRUE(marco->CreacionTablaSQLOk("IMPRESO", "?EMPRESA1", ""));
        modulo = std::make_unique<TModuloDatos>(Application());
        servicio = ServicioMensaje;
        ServicioMensaje = &AnotarAviso;
        avisos.clear();
        formatoAnterior = FormatoImporte;
        // The format for amounts whose line gives none: Descuento, 15, prints as 15,00.
        FormatoImporte = "#,##0.00";
        ocultosAnterior = ListaCamposNoVisiblesUsuario;
        FormularioLlamador.clear();
        // The running sums are global and outlive an engine, so one test's names and totals would
        // show up in the next.
        for (int i = 0; i < TSumaYSigue::Capacidad; ++i) {
            SumaYSigue.Campo[i].clear();
            SumaYSigue.Valor[i] = 0;
        }
        Ejecutar("EMPRESA1", "CREATE TABLE CLIENTE (Codigo INT NOT NULL PRIMARY KEY, Nombre VARCHAR(40) NULL)");
        Ejecutar("EMPRESA1", "INSERT INTO CLIENTE VALUES (1, 'Uno')");
        Ejecutar("EMPRESA1", "INSERT INTO CLIENTE VALUES (2, 'Dos')");
        // A key of two fields, so a reference such as OF:1234/2 has to be split into Numero 1234
        // and Seccion 2 to find its row.
        Ejecutar("EMPRESA1", "CREATE TABLE ORDENFAB (Numero INT NOT NULL, Seccion INT NOT NULL, Taller VARCHAR(20) NULL, "
                             "CONSTRAINT ORDENFAB_Clave PRIMARY KEY (Numero, Seccion))");
        Ejecutar("EMPRESA1", "INSERT INTO ORDENFAB VALUES (1234, 1, 'Corte')");
        Ejecutar("EMPRESA1", "INSERT INTO ORDENFAB VALUES (1234, 2, 'Pintura')");
        Ejecutar("EMPRESA1", "CREATE TABLE DOCUTRON (Tipo VARCHAR(5) NOT NULL, Clave VARCHAR(20) NOT NULL, Archivo "
                             "VARCHAR(20) NULL, CONSTRAINT DOCUTRON_Clave PRIMARY KEY (Tipo, Clave))");
        // The key value contains a bar, the very character that separates the parts of a stored
        // connection.
        Ejecutar("EMPRESA1", "INSERT INTO DOCUTRON VALUES ('FAC', 'A|7', 'fa7.pdf')");

        f = std::make_unique<TfDADERAVA>(Application());
        // The /C/ lines define the fields and the /I/ line the index. Ano and CodPostal are there
        // to be found under the spellings Año and Cod-Postal.
        ASSERT_TRUE(marco->CreacionTablaOK(
            f->Temporal,
            "Tabla Temporal\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n/C/2/Importe/ftFloat/0/\r\n"
            "/C/3/Descuento/ftFloat/0/\r\n/C/4/Unidades/ftFloat/0/\r\n/C/5/Cantidad/ftInteger/0/\r\n"
            "/C/6/Fecha/ftDateTime/0/\r\n/C/7/HoraEntrada/ftDateTime/0/\r\n/C/8/Referencia/ftString/30/\r\n"
            "/C/9/Ano/ftInteger/0/\r\n/C/10/CodPostal/ftString/10/\r\n/C/11/Secreto/ftString/10/\r\n"
            "/C/12/Nombre/ftString/20/\r\n/C/13/Apellido/ftString/20/\r\n/C/14/CodigoCliente/ftInteger/0/\r\n"
            "/C/15/OtroCliente/ftInteger/0/\r\n/C/16/Serie/ftString/5/\r\n/C/17/Numero/ftInteger/0/\r\n"
            "/C/18/Orden/ftString/20/\r\n/C/19/Observaciones/ftMemo/0/\r\n/I/1/<Primary>/CodigoTemporal",
            -1));
        // The values reach the edge cases: 0 in Unidades for the zero section and as a divisor, -3
        // for the negative section, and 12/30/1899, day zero of the date type, for a date that
        // prints empty.
        Ejecutar("GENERAL", "INSERT INTO " + f->Temporal->TableName() +
                                " (CodigoTemporal, Importe, Descuento, Unidades, Cantidad, Fecha, HoraEntrada, Referencia, "
                                "Ano, CodPostal, Secreto, Nombre, Apellido, CodigoCliente, OtroCliente, Serie, Numero, "
                                "Orden, Observaciones) VALUES (1, 1234.5, 15, 0, -3, '12/30/1899 00:00:00', "
                                "'12/30/1899 14:05:09', 'A;B;C', 2026, '20001', 'oculto', 'Ana', 'Ruiz', 1, 2, 'A', 7, "
                                "'OF:1234/2', 'Uno dos')");
        // The row went in by SQL, behind the open dataset; reopening makes it the current record.
        f->Temporal->Close();
        f->Temporal->Open();
        f->PaginaWidth = 210;
        f->PaginaHeight = 297;
        // 840 × 1188 pixels for 210 × 297 mm makes exactly 4 pixels per mm, which the ink
        // measurements further down rely on.
        f->PantallaVisualWidth = 840;
        f->PantallaVisualHeight = 1188;
        f->Dispositivo = "Pantalla";
        f->ImpresoraIncondicional = "PDF:" + QDir::temp().filePath("no_se_escribe.pdf");
        // A load normally picks this character from the layout. Tests that run single lines never
        // load one, so it is set here, to 0xFF since no character is in use.
        f->DelimitadorStdAlt = TfDADERAVA::CaracterLibre(QString());
    }
    void TearDown() override
    {
        // The engine goes first, while the environment and the settings it works with are still in
        // place.
        f.reset();
        FormatoImporte = formatoAnterior;
        ListaCamposNoVisiblesUsuario = ocultosAnterior;
        FormularioLlamador.clear();
        ServicioMensaje = servicio;
        AliasBaseDatosTemporales = temporalesAnterior;
        EntornoModulo::TearDown();
    }

    // The texts the lines write on a fresh page; none when nothing is drawn.
    QStringList Escritos(const QStringList& Lineas)
    {
        f->BitMap.assign(1, QImage(840, 1188, QImage::Format_RGB32));
        // A new QImage holds undefined pixels, and the ink search of the justification test takes
        // anything not white for text.
        f->BitMap[0].fill(Qt::white);
        f->ContadorPaginas = 1;
        // Without this the texts of the previous call would still be on page 0.
        f->PdfVectorWriter->Clear();
        f->PdfVectorWriter->BeginPage(210, 297);
        for (const QString& Linea : Lineas)
            f->EjecutarInstruccion(Linea);
        QStringList textos;
        // A text operation ends with its string, then Tj and ET. The string starts 5 characters
        // after the start of " Td (", and the 7 chopped off are ") Tj ET".
        for (const QByteArray& l : f->PdfVectorWriter->Page(0)->Content)
            if (l.endsWith(" Tj ET"))
                textos << QString::fromLatin1(l.mid(l.indexOf(" Td (") + 5).chopped(7));
        return textos;
    }
    // Escapes as the writer does and takes off the enclosing brackets, so that a value like (3)
    // uds compares equal to what the page holds.
    static QString Pdf(const QString& Texto)
    {
        return QString::fromLatin1(TPdfVectorialWriter::EscapePdfString(Texto)).chopped(1).mid(1);
    }
};

// An empty value differs from no value: the zero date writes an empty text, while a missing field
// writes nothing at all.
TEST_F(Campos, FieldValues)
{
    struct Caso {
        const char* nombre;
        QString linea;
        std::optional<QString> esperado; // none: nothing drawn
    };
    // The format sections are for positive, negative and zero values: -3 under "0 uds;(0)
    // uds;nada" takes the second one and gives (3) uds. A number after a comma in the field name
    // picks one part of a text split at semicolons.
    const Caso casos[] = {
        {"float, two decimals, Spanish separators", "Camp=10;10;0;Importe;;#,##0.00", "1.234,50"},
        {"float in the program's amount format", "Camp=10;10;0;Descuento", "15,00"},
        {"float with three sections", "Camp=10;10;0;Unidades;;0.0;-0.0;cero", "cero"},
        {"integer with sections", "Camp=10;10;0;Cantidad;;0 uds;(0) uds;nada", "(3) uds"},
        {"integer as it is", "Camp=10;10;0;Cantidad", "-3"},
        {"a zero date is empty", "Camp=10;10;0;Fecha", ""},
        {"a time field", "Camp=10;10;0;HoraEntrada", "14:05:09"},
        {"part 2 of a text", "Camp=10;10;0;Referencia,2", "B"},
        {"part 0 is the whole", "Camp=10;10;0;Referencia,0", "A;B;C"},
        {"ñ in the name", "Camp=10;10;0;Año", "2026"},
        {"- in the name", "Camp=10;10;0;Cod-Postal", "20001"},
        {"a missing field", "Camp=10;10;0;NoExiste", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Escritos({c.linea}), c.esperado ? QStringList{Pdf(*c.esperado)} : QStringList{});
    }

    // a language code translates the value
    Ejecutar("GENERAL", "CREATE TABLE TXIDIOMA (Idioma VARCHAR(50) NOT NULL, ClaveTexto VARCHAR(250) NOT NULL, Texto "
                        "VARCHAR(250) NULL, CONSTRAINT TXIDIOMA_Clave PRIMARY KEY (Idioma, ClaveTexto))");
    // The value itself is the key of the translation, so only Ruiz has one and Ana prints
    // unchanged.
    Ejecutar("GENERAL", "INSERT INTO TXIDIOMA VALUES ('English', 'Ruiz', 'Ruiz Ltd')");
    // Lookups are cached for the whole program; an earlier result could hide the new row. The
    // second clearing keeps this translation out of later tests.
    CacheTraducciones.Clear();
    // The language is the ninth parameter, after the three places that format sections can take.
    EXPECT_EQ(Escritos({"Camp=10;10;0;Apellido;;;;;English"}), QStringList{"Ruiz Ltd"});
    EXPECT_EQ(Escritos({"Camp=10;10;0;Nombre;;;;;English"}), QStringList{"Ana"}) << "no translation: as it is";
    CacheTraducciones.Clear();

    // The hidden field writes an empty text, so the line still counts as drawn.
    ListaCamposNoVisiblesUsuario = "Secreto";
    EXPECT_EQ(Escritos({"Camp=10;10;0;Secreto"}), QStringList{""}) << "a field the user may not see";
    // With this caller the field's shortened name is printed instead of a value, and the table
    // need not have the field.
    FormularioLlamador = "fGENEIMPR";
    EXPECT_EQ(Escritos({"Camp=10;10;0;CodigoClienteFactura"}), QStringList{"C.C.Factura"}) << "simulation";
}

TEST_F(Campos, ExpressionsConcatenationsAndSums)
{
    // Registered by hand here, as a load would do for the footers; a Suma line looks its field up
    // by this name.
    SumaYSigue.Campo[0] = "Importe";
    SumaYSigue.Valor[0] = 12.5;
    struct Caso {
        const char* nombre;
        QString linea;
        std::optional<QString> esperado;
    };
    // Operators apply strictly from left to right, so 1 + 10 * 2 is 11 * 2 = 22, and they are
    // recognised only between blanks. An operand that is no field or number counts as 0, whereas
    // one unknown field makes a whole concatenation print nothing. Without a format of its own,
    // the result takes that of the last field.
    const Caso casos[] = {
        {"fields in the format of the last one", "Expr=10;10;0;Importe - Descuento", "1.219,50"},
        {"no blanks: one operand, no such field", "Expr=10;10;0;Importe-Descuento;;0", "0"},
        {"a divisor of 0 gives 0", "Expr=10;10;0;Importe / Unidades;;0", "0"},
        {"left to right", "Expr=10;10;0;10 * 2 + 1;;0", "21"},
        {"no precedence", "Expr=10;10;0;1 + 10 * 2;;0", "22"},
        {"x multiplies", "Expr=10;10;0;3 x 4;;0", "12"},
        {"a negative literal loses its sign", "Expr=10;10;0;-5;;0", "5"},
        {"a decimal point under Spanish settings", "Expr=10;10;0;1.5;;0.0", "0,0"},
        {"a decimal comma", "Expr=10;10;0;1,5 * 2;;0.0", "3,0"},
        {"field, blank, field", "Conc=10;10;0;Nombre+\" \"+Apellido", "Ana Ruiz"},
        {"an escaped plus", "Conc=10;10;0;\"A\\+B\"", "A+B"},
        {"a line break", "Conc=10;10;0;Nombre+\"CHR(13)CHR(10)\"+Apellido", "Ana\r\nRuiz"},
        {"an unknown field", "Conc=10;10;0;Nombre+NoExiste", std::nullopt},
        {"a registered sum", "Suma=10;10;0;Importe;;#,##0.00", "12,50"},
        {"a sum never registered", "Suma=10;10;0;Descuento;;0", std::nullopt},
        {"an empty name is none", "Suma=10;10;0;;;0", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Escritos({c.linea}), c.esperado ? QStringList{Pdf(*c.esperado)} : QStringList{});
    }
    // ISum sets the registered sum back to 0, and the Suma after it in the same run already prints
    // that.
    EXPECT_EQ(Escritos({"ISum=Importe", "Suma=10;10;0;Importe;;#,##0.00"}), QStringList{"0,00"});
    SumaYSigue.Valor[0] = 4;
    // Inside the lines section both instructions are skipped: nothing is drawn and the 4 survives
    // the ISum.
    f->EstaProcesandoLineas = true;
    EXPECT_EQ(Escritos({"ISum=Importe", "Suma=10;10;0;Importe;;0"}), QStringList{}) << "not in the lines";
    EXPECT_EQ(SumaYSigue.Valor[0], 4);
}

TEST_F(Campos, ConnectedTables)
{
    // A name after the dot gives the same table a second connection with a key of its own. The key
    // for DOCUTRON has two parts, FAC and A|7; loading marks the written bar with the free
    // character, so the key is not split into three.
    f->CargarInstrucciones("[SISTEMA]\r\nConexion=CLIENTE>CodigoCliente\r\nConexion=CLIENTE.Envio>OtroCliente\r\n"
                           "Conexion=CLIENTE.Fijo>\"2\"\r\nConexion=ORDENFAB>Orden\r\n"
                           "Conexion=DOCUTRON>\"FAC\";Serie+\"|\"+Numero\r\nConexion=NOEXISTE>CodigoCliente\r\n"
                           "Conexion=CLIENTE--x>CodigoCliente");
    struct Caso {
        const char* nombre;
        QString linea;
        std::optional<QString> esperado;
    };
    // The row's CodigoCliente is 1 and its OtroCliente 2, which tells the connections apart: Uno
    // by the plain one, Dos by Envio. After Fijo has read customer 2, CLIENTE.Codigo + 1 must
    // still start from customer 1.
    const Caso casos[] = {
        {"the plain connection", "Camp=10;10;0;CLIENTE.Nombre", "Uno"},
        {"with a qualifier", "Camp=10;10;0;CLIENTE.Envio.Nombre", "Dos"},
        {"a literal key", "Camp=10;10;0;CLIENTE.Fijo.Nombre", "Dos"},
        {"a production reference on a two-field index", "Camp=10;10;0;ORDENFAB.Taller", "Pintura"},
        {"a document key of several fields", "Camp=10;10;0;DOCUTRON.Archivo", "fa7.pdf"},
        {"a value holding |", "Camp=10;10;0;DOCUTRON.Clave", "A|7"},
        {"no such table", "Camp=10;10;0;NOEXISTE.Nombre", std::nullopt},
        {"not a table name", "Camp=10;10;0;CLIENTE--x.Nombre", std::nullopt},
        {"an expression over a connection", "Expr=10;10;0;CLIENTE.Codigo + 1;;0", "2"},
        {"a concatenation over a connection", "Conc=10;10;0;Nombre+\"-\"+CLIENTE.Envio.Nombre", "Ana-Dos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Escritos({c.linea}), c.esperado ? QStringList{Pdf(*c.esperado)} : QStringList{});
    }
    // One open table each for CLIENTE, ORDENFAB and DOCUTRON: the connections to CLIENTE share
    // theirs, and the two names that cannot be opened leave no entry. Closing the form empties the
    // pool.
    EXPECT_EQ(f->PoolTablasConexion.size(), 3u);
    f->FormClose();
    EXPECT_TRUE(f->PoolTablasConexion.empty());
}

// A reference is a comma-separated list of prefix:number/rest, and a part name picks one piece. OF
// takes the number of its own entry, even when it comes second, and SEC what follows its slash.
// Doc also accepts a reference without a prefix. A part that is absent or unknown gives an empty
// string.
TEST_F(Campos, PartsOfAReference)
{
    struct Caso {
        const char* parte;
        const char* referencia;
        const char* esperado;
    };
    const Caso casos[] = {
        {"Doc", "OF:1234/2", "1234"}, {"doc", "PP:77/3", "77"},       {"Doc", "77/3", "77"},
        {"Lin", "PP:77/3", "3"},      {"LIN", "PP:77/3", "3"},        {"LPP", "PP:77/3,OF:1/2", "3"},
        {"PP", "PP:77/3,OF:1/2", "77"}, {"OF", "PP:77/3,OF:1/2", "1"}, {"OF", "OF:1234/2", "1234"},
        {"SEC", "OF:1234/2", "2"},    {"SEC", "PP:1/2", ""},          {"OE", "OE:5/6", "5"},
        {"LEX", "OE:5/6", "6"},       {"RE", "RE:9", "9"},            {"II", "II:4/1", "4"},
        {"OT", "UC:8/2", "8"},        {"OT", "UI:8/2", "8"},          {"OT", "OT:8", "8"},
        {"PC", "PC:3/1", "3"},        {"AL", "AL:12", "12"},          {"UC", "UC:8/2", "2"},
        {"UE", "UE:8/2/1", "2/1"},    {"UI", "UC:8/2", ""},           {"XX", "OF:1/2", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ExtraerParteReferencia(c.parte, c.referencia), c.esperado) << c.parte << " " << c.referencia;
}

TEST_F(Campos, AnalysisGroupKeys)
{
    // A key is the exact name followed by two digits that are not both zero.
    const struct {
        const char* nombre;
        bool es;
    } claves[] = {{"GrupoAnalisis01", true}, {"GrupoAnalisis12", true}, {"GrupoAnalisis00", false},
                  {"GrupoAnalisisAB", false}, {"Grupoanalisis01", false}, {"GrupoAnalisis", false}};
    for (const auto& c : claves)
        EXPECT_EQ(TfDADERAVA::EsGrupoAnalisis(c.nombre), c.es) << c.nombre;

    // a group whose key field the table lacks prints empty; none on a sub-line
    f->CargarInstrucciones("[SISTEMA]\r\nGrupoAnalisis01=CLIENTES,Zona,NoExiste");
    EXPECT_EQ(f->ListaGruposAnalisis, QStringList{"GrupoAnalisis01;CLIENTES,Zona,NoExiste"});
    // An empty text and not an empty list: the group is known, so its line draws even though the
    // key field cannot be found.
    EXPECT_EQ(Escritos({"Camp=10;10;0;GrupoAnalisis01"}), QStringList{""});
}

} // namespace

namespace {

// Adds the table of lines. LineaMemo is 0 for a line itself and 1 and up for the sub-lines the
// engine inserts when its memo takes more than one row.
class Memos : public Campos {
protected:
    void SetUp() override
    {
        Campos::SetUp();
        // LineaMemo closes the primary key, so the sub-lines sort directly behind their own line
        // and before the next one.
        ASSERT_TRUE(marco->CreacionTablaOK(f->LTemporal,
                                           "Tabla Temporal 1\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                           "/C/2/Linea/ftSmallint/0/*\r\n/C/3/LineaMemo/ftSmallint/0/*\r\n"
                                           "/C/4/Texto/ftMemo/0/\r\n/I/1/<Primary>/CodigoTemporal;Linea;LineaMemo",
                                           -1));
    }
    // Adds the single line of the test and leaves the dataset on it. Texto goes into a quoted SQL
    // string as it is, so it may not contain an apostrophe.
    void Linea(const QString& Texto)
    {
        Ejecutar("GENERAL", "INSERT INTO " + f->LTemporal->TableName() + " VALUES (1, 1, 0, '" + Texto + "')");
        f->LTemporal->Close();
        // Set while the table is closed; Next must walk from the line to its sub-lines in this
        // order.
        f->LTemporal->SetIndexFieldNames("CodigoTemporal;Linea;LineaMemo");
        f->LTemporal->Open();
        f->LTemporal->First();
    }
    QStringList Sublineas() const
    {
        // Asks the database directly, so the engine's own dataset keeps its current record.
        return Filas("GENERAL", "SELECT LineaMemo, Texto FROM " + f->LTemporal->TableName() + " ORDER BY LineaMemo");
    }
};

TEST_F(Memos, ParagraphsBecomeSubLines)
{
    Linea("Primero\r\nSegundo\r\nTercero");
    f->EstaProcesandoLineas = true;
    // Printing the field writes only its first paragraph and stores the others as rows 1 and 2.
    // Row 0 keeps the complete text, and the last row carries the mark that ends the memo.
    EXPECT_EQ(Escritos({"Camp=10;10;100;Texto;;I"}), QStringList{"Primero "});
    EXPECT_EQ(Sublineas(), QStringList({"0|Primero\r\nSegundo\r\nTercero", "1|Segundo ", "2|Tercero <ULTIMALINEA>"}));
    // The engine has inserted two rows and must return, or the walk below would start past the
    // first sub-line.
    EXPECT_EQ(f->LTemporal->FieldByName("LineaMemo")->AsInteger(), 0) << "back on the line itself";

    // the sub-lines print their field only, on their own rows
    f->LTemporal->Next();
    // The fixed text is left out on a sub-line; otherwise it would repeat beside every row of a
    // long description.
    EXPECT_EQ(Escritos({"Text=1;1;0;Fijo", "Camp=10;10;100;Texto;;I"}), QStringList{"Segundo "});
    f->LTemporal->Next();
    // The end mark is stored in the row but not printed.
    EXPECT_EQ(Escritos({"Camp=10;10;100;Texto;;J"}), QStringList{"Tercero "});
}

TEST_F(Memos, HeaderMemoPrintsUpToItsMaximum)
{
    // CHAR(13) + CHAR(10) builds the line breaks inside the SQL statement.
    Ejecutar("GENERAL", "UPDATE " + f->Temporal->TableName() + " SET Observaciones = 'Primero' + CHAR(13) + CHAR(10) + "
                                                                "'Segundo' + CHAR(13) + CHAR(10) + 'Tercero'");
    f->Temporal->Close();
    f->Temporal->Open();
    // Outside the lines section the memo is drawn straight down the page, with no rows stored. The
    // fifth parameter is the maximum, so the third paragraph is dropped.
    EXPECT_EQ(Escritos({"Camp=10;10;100;Observaciones;2;I"}), QStringList({"Primero ", "Segundo "}));
    QList<double> ys;
    for (const QByteArray& l : f->PdfVectorWriter->Page(0)->Content)
        if (l.endsWith(" Tj ET"))
            ys << l.split(' ').at(l.split(' ').indexOf("Td") - 1).toDouble();
    // Guards the two index accesses below, which would fail with fewer rows.
    ASSERT_EQ(ys.size(), 2);
    // PDF heights grow upwards, so the first row has the larger Y; 25.4 / 72 turns points into
    // millimetres. The exact step depends on the font, hence the range.
    const double paso = (ys[0] - ys[1]) * 25.4 / 72;
    EXPECT_GE(paso, 2.5);
    EXPECT_LE(paso, 6);
    EXPECT_EQ(Escritos({"Camp=10;10;100;Observaciones;0;I"}), QStringList{}) << "no maximum, no lines";
}

TEST_F(Memos, WrappedLinesKeepTheirMarks)
{
    Linea("<N>uno dos tres cuatro cinco seis siete ocho nueve diez");
    f->EstaProcesandoLineas = true;
    const QStringList primera = Escritos({"Camp=10;10;25;Texto;;J"});
    ASSERT_EQ(primera.size(), 1);
    const QStringList filas = Sublineas();
    ASSERT_GE(filas.size(), 3);
    // Starts at 1 because row 0 is the unwrapped original. Each sub-line is printed on its own, so
    // it has to repeat the opening mark to keep it in effect.
    for (int i = 1; i < filas.size(); ++i)
        EXPECT_TRUE(filas[i].section('|', 1).startsWith("<N>")) << filas[i].toStdString();
    EXPECT_TRUE(filas.last().endsWith("<ULTIMALINEA>"));
}

} // namespace

namespace {

// A whole invoice run: header fields, a connected customer, lines with
// wrapped descriptions, the carried sums and the totals.
class Factura : public Campos {
protected:
    // Answers the modal windows of a run with steps queued in advance, so the preview can be
    // tested without a user.
    TScriptedModalDialogs modales;

    void SetUp() override
    {
        Campos::SetUp();
        // Selects the layout to print: Impreso stores its row under this same code.
        CodigoImpresoActual = "FAC";
        // Replaces the engine that Campos built, and with it the page size and delimiter set
        // there; a whole run takes its format and layout from the IMPRESO row.
        f = std::make_unique<TfDADERAVA>(Application());
        ASSERT_TRUE(marco->CreacionTablaOK(f->Temporal,
                                           "Tabla Temporal\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                           "/C/2/Numero/ftInteger/0/\r\n/C/3/CodigoCliente/ftInteger/0/\r\n"
                                           "/I/1/<Primary>/CodigoTemporal",
                                           -1));
        ASSERT_TRUE(marco->CreacionTablaOK(f->LTemporal,
                                           "Tabla Temporal 1\r\n/C/1/CodigoTemporal/ftInteger/0/*\r\n"
                                           "/C/2/Linea/ftSmallint/0/*\r\n/C/3/LineaMemo/ftSmallint/0/*\r\n"
                                           "/C/4/Descripcion/ftMemo/0/\r\n/C/5/Importe/ftFloat/0/\r\n"
                                           "/I/1/<Primary>/CodigoTemporal;Linea;LineaMemo",
                                           -1));
        // Customer 2 is Dos, the name the header has to show through the connection.
        Ejecutar("GENERAL", "INSERT INTO " + f->Temporal->TableName() + " VALUES (1, 2026001, 2)");
    }
    void TearDown() override
    {
        CodigoImpresoActual.clear();
        PrevisualizarImpreso = false;
        Campos::TearDown();
    }
    // Stores the layout as the program finds it, one text with CRLF between lines. It goes into a
    // quoted SQL string, so the lines may not contain an apostrophe.
    void Impreso(const QStringList& Lineas)
    {
        Ejecutar("EMPRESA1", "INSERT INTO IMPRESO (Codigo, Descripcion, Modo, Formato, Instrucciones) VALUES ('FAC', "
                             "'Factura', 'Grafico', 'A4', '" + Lineas.join("\r\n") + "')");
    }
    // Numbers the lines from 1 and gives each an amount of 10, so a carried sum divided by 10
    // tells how many lines have been printed.
    void Lineas(const QStringList& Descripciones)
    {
        for (int n = 0; n < Descripciones.size(); ++n)
            Ejecutar("GENERAL", QStringLiteral("INSERT INTO %1 VALUES (1, %2, 0, '%3', 10)")
                                    .arg(f->LTemporal->TableName())
                                    .arg(n + 1)
                                    .arg(Descripciones[n]));
        f->Temporal->Close();
        f->Temporal->Open();
        f->LTemporal->Close();
        f->LTemporal->SetIndexFieldNames("CodigoTemporal;Linea;LineaMemo");
        // Ties the lines to the header record, so that a document walks only its own lines.
        f->LTemporal->SetMasterFields("CodigoTemporal");
        f->LTemporal->Open();
    }
    // The text of each page of a PDF file, its lines simplified.
    static QStringList Paginas(const QString& Archivo, const QStringList& Opciones = {})
    {
        // Needs the pdftotext program on the machine. If it does not start, there is no output and
        // the result is an empty list, which the page counts then reject.
        QProcess p;
        p.start("pdftotext", Opciones + QStringList{Archivo, "-"});
        p.waitForFinished(30000);
        QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
        // A form feed ends each page, the last one too, so the split leaves one empty piece
        // behind.
        if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
            paginas.removeLast();
        for (QString& pagina : paginas) {
            QStringList lineas;
            // Blank rows go and runs of blanks shrink to one, so a label and its amount can be
            // searched as "Suma y sigue 70,00" whatever the gap between them.
            for (const QString& linea : pagina.split('\n'))
                if (!linea.trimmed().isEmpty())
                    lineas << linea.simplified();
            pagina = lineas.join('\n');
        }
        return paginas;
    }
};

TEST_F(Factura, ThreePagesWithCarriedSumsAndTotals)
{
    Impreso({"[SISTEMA]", "AlturaLinea=5", "InicioLineas=60", "FinLineas=100", "Conexion=CLIENTE>CodigoCliente",
             "[CABECERA]", "Font=Arial;10", "Text=10;20;0;FACTURA", "Camp=10;30;0;Numero", "Camp=60;30;0;CLIENTE.Nombre",
             "[LINEAS]", "Camp=10;0;80;Descripcion;;I", "Camp=150;0;30;Importe;D;#,##0.00", "[PIESUMAYSIGUE]",
             "Text=100;110;0;Suma y sigue", "Suma=150;110;30;Importe;D;#,##0.00", "[PIE]", "Text=100;110;0;Total factura",
             "Suma=150;110;30;Importe;D;#,##0.00"});
    QStringList descripciones;
    for (int n = 1; n <= 18; ++n)
        descripciones << (n == 3 || n == 10 ? QStringLiteral("Linea %1 larga que ocupa dos renglones en la factura").arg(n)
                                            : QStringLiteral("Linea %1").arg(n));
    Lineas(descripciones);
    QTemporaryDir salida;
    const QString archivo = salida.filePath("factura.pdf");
    // The PDF: prefix sends the run to a file instead of a printer.
    f->ImpresoraIncondicional = "PDF:" + archivo;
    f->ImprimirDocumento();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();

    // An outside check of the file's structure; it needs the qpdf program.
    QProcess check;
    check.start("qpdf", {"--check", archivo});
    check.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(check.readAllStandardOutput()).contains("No syntax or stream encoding errors"));

    // eight rows a page: 7 lines and a wrapped one on each of the first two
    const QStringList paginas = Paginas(archivo, {"-layout"});
    ASSERT_EQ(paginas.size(), 3);
    for (const QString& pagina : paginas) {
        EXPECT_TRUE(pagina.contains("FACTURA\n2026001 Dos")) << pagina.toStdString();
    }
    EXPECT_TRUE(paginas[0].contains("Suma y sigue 70,00")) << paginas[0].toStdString();
    EXPECT_TRUE(paginas[0].contains("Linea 7 10,00"));
    EXPECT_FALSE(paginas[0].contains("Linea 8"));
    EXPECT_TRUE(paginas[1].contains("Suma y sigue 140,00")) << paginas[1].toStdString();
    EXPECT_TRUE(paginas[1].contains("Linea 14 10,00"));
    EXPECT_TRUE(paginas[2].contains("Total factura 180,00")) << paginas[2].toStdString();
    EXPECT_FALSE(paginas[2].contains("Suma y sigue"));
    // a wrapped description goes on below its line
    const QStringList filas = paginas[0].split('\n');
    const int larga = int(filas.indexOf(QRegularExpression("^Linea 3 .*10,00$")));
    ASSERT_GE(larga, 0) << paginas[0].toStdString();
    EXPECT_FALSE(filas.value(larga + 1).startsWith("Linea")) << filas.value(larga + 1).toStdString();
    EXPECT_TRUE(filas.value(larga + 2).startsWith("Linea 4"));

    // the same run on the preview: page 2 kept as a picture
    f->ImpresoraIncondicional.clear();
    f->PantallaVisualAjustado = false;
    PrevisualizarImpreso = true;
    // Queued before the run, because ImprimirDocumento does not return until the preview is
    // closed; the step has to close it itself.
    modales.Add([this](TForm& form) {
        EXPECT_EQ(f->ContadorPaginas, 3);
        f->SpinEditPagina->setValue(2);
        form.resize(900, 1000);
        const QString carpeta = QCoreApplication::applicationDirPath() + "/artefactos";
        QDir().mkpath(carpeta);
        form.grab().save(carpeta + "/previsualizacion_factura_p2.png");
        form.close();
    });
    f->ImprimirDocumento();
    // Proves that the preview did open and that the checks inside the step were carried out.
    EXPECT_EQ(modales.Shown(), 1);
}

// L2 makes three rows, so the seven lines need nine. The first page continues and takes eight of
// them, up to L6, leaving L7 and the footer for the second. Counting L2 as a single row would
// break the page in the wrong place.
TEST_F(Factura, ContinuousModeCountsTheDisplayLines)
{
    // four rows on a last page, eight on one that continues
    Impreso({"[SISTEMA]", "AlturaLinea=5", "InicioLineas=60", "FinLineas=80", "FinLineasContinuo=100", "[CABECERA]",
             "Text=10;20;0;CABECERA", "[LINEAS]", "Camp=10;0;80;Descripcion;;I", "[PIE]", "Text=10;120;0;PIE"});
    Lineas({"L1", "L2a\r\nL2b\r\nL2c", "L3", "L4", "L5", "L6", "L7"});
    QTemporaryDir salida;
    const QString archivo = salida.filePath("continuo.pdf");
    f->ImpresoraIncondicional = "PDF:" + archivo;
    f->ImprimirDocumento();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
    const QStringList paginas = Paginas(archivo);
    ASSERT_EQ(paginas.size(), 2);
    // The footer is absent here: [PIE] belongs to the last page.
    EXPECT_EQ(paginas[0], "CABECERA\nL1\nL2a\nL2b\nL2c\nL3\nL4\nL5\nL6");
    EXPECT_EQ(paginas[1], "CABECERA\nL7\nPIE");
}

// Checks justification by the ink on the bitmap, since the text read back from the PDF does not
// show how far a row reaches.
TEST_F(Memos, JustifiedParagraphEndsLeftAligned)
{
    Ejecutar("GENERAL", "UPDATE " + f->Temporal->TableName() +
                            " SET Observaciones = 'uno dos tres cuatro cinco seis siete ocho nueve diez once doce'");
    f->Temporal->Close();
    f->Temporal->Open();
    QStringList escritos = Escritos({"Camp=10;10;40;Observaciones;9;J"});
    ASSERT_GE(escritos.size(), 2);
    // the ink of each printed row: the justified ones reach the right edge, the last does not
    const QImage& pagina = f->BitMap[0];
    // Right end of each printed row. Scanning downwards, a stretch of pixel lines with ink is one
    // row and a line without ink ends it; fila is -1 between rows.
    QList<int> derechas;
    int fila = -1;
    for (int y = 0; y < pagina.height(); ++y) {
        int derecha = -1;
        // The last pixel that is not white gives the right end; the mask leaves out the alpha
        // byte.
        for (int x = 0; x < pagina.width(); ++x)
            if ((pagina.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                derecha = x;
        if (derecha < 0) {
            fila = -1;
            continue;
        }
        if (fila < 0) {
            derechas << derecha;
            fila = y;
        } else {
            derechas.last() = std::max(derechas.last(), derecha);
        }
    }
    // One stretch of ink for each text written; if two rows touched or one broke apart, the right
    // ends would be matched to the wrong rows.
    ASSERT_EQ(derechas.size(), escritos.size());
    // (a wrapped row keeps its trailing blank, which takes its share of the gap)
    const int fin = 50 * 4;
    for (int i = 0; i + 1 < derechas.size(); ++i)
        EXPECT_GE(derechas[i], fin - 12) << "row " << i;
    EXPECT_LT(derechas.last(), fin - 20);
}

} // namespace
