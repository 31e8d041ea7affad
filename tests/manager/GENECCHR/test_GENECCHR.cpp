// The character-set converter on the embedded engine: which rows, columns,
// tables and databases change, its statements for a server, the stop at the
// first failure and the equivalence files.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "manager/GENECCHR.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

QStringList respuestas;
QStringList mensajes;

// Takes the place of ServicioMensaje for the test. Each message is logged as type, colon and text,
// such as "C: ..." for a question or "E: ..." for an error. A message of any type uses up the next
// scripted answer, or gets its own default once none are left.
void Responder(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    mensajes << Tipo + ": " + Texto;
    Respuesta = respuestas.isEmpty() ? ValorDefecto : respuestas.takeFirst();
}

class Conversor : public EntornoEstructura {
protected:
    void SetUp() override
    {
        EntornoEstructura::SetUp();
        CrearBaseDatos("EMPRESA2");
        CrearBaseDatos("OTRA");
        // Each database gets both tables, although CLIENTE belongs to the companies and USUARIO to
        // the general database, so a test can see that a table in the wrong kind of database is
        // left alone.
        for (const char* bd : {"GENERAL", "EMPRESA1", "EMPRESA2"}) {
            Ejecutar(bd, "CREATE TABLE CLIENTE (Codigo INT NOT NULL PRIMARY KEY, NombreFiscal VARCHAR(40), "
                         "Descripcion VARCHAR(40), Alta INT)");
            // Each row serves one pair of the equivalence list below: row 1 the two-character
            // text, row 2 the capital A, row 3 the x. The lone 'a' in row 3 would turn into 'z' if
            // the list were read beyond its empty pair.
            Ejecutar(bd, "INSERT INTO CLIENTE VALUES (1, 'EspaÃ±a', 'EspaÃ±a', 0) "
                         "INSERT INTO CLIENTE VALUES (2, 'Ana', 'Ana', 0) INSERT INTO CLIENTE VALUES (3, 'Taxi', 'a', 0)");
            Ejecutar(bd, "CREATE TABLE USUARIO (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Nombre VARCHAR(40))");
            Ejecutar(bd, "INSERT INTO USUARIO VALUES ('U1', 'MuÃ±oz')");
        }
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Responder;
        respuestas.clear();
        mensajes.clear();
        form = new TfGENECCHR(Application());
        // The order matters: {"x", ""} deletes text, the empty pair ends the list, and {"a", "z"}
        // after it must have no effect.
        Equivalencias({{"Ã±", "ñ"}, {"A", "B"}, {"x", ""}, {"", ""}, {"a", "z"}});
    }
    void TearDown() override
    {
        delete form;
        ServicioMensaje = servicioAnterior;
        EntornoEstructura::TearDown();
    }
    // Fills the grid from row 1: column 0 holds the text to look for, column 1 its replacement.
    // The grid is cleared first, since a shorter list would otherwise leave rows of the previous
    // one behind.
    void Equivalencias(const QList<QPair<QString, QString>>& filas)
    {
        form->Inicializarlatabla1Click(form);
        for (int i = 0; i < filas.size(); ++i) {
            form->TablaEquivalencias->SetCells(0, i + 1, filas[i].first);
            form->TablaEquivalencias->SetCells(1, i + 1, filas[i].second);
        }
    }
    void Tablas(const QString& memo)
    {
        form->SoloLasTablasIndicadas->setChecked(true);
        form->TablasAProcesar->setPlainText(memo);
    }
    QStringList Clientes(const char* bd) const
    {
        return Filas(bd, "SELECT NombreFiscal + '|' + Descripcion FROM CLIENTE ORDER BY Codigo");
    }

    TfGENECCHR* form = nullptr;
    TServicioMensaje servicioAnterior = nullptr;
};

const QStringList kSinCambios = {"EspaÃ±a|EspaÃ±a", "Ana|Ana", "Taxi|a"};
// Taxi loses its x and becomes Tai. Ana becomes Bna and not BnB because the match is
// case-sensitive: a lowercase a is not an A.
const QStringList kConvertidos = {"España|España", "Bna|Bna", "Tai|a"};

TEST_F(Conversor, ConvertsTheChosenTablesOfTheApplicationsDatabases)
{
    // The application's databases, all chosen; OTRA is none of them.
    QStringList bases;
    for (int i = 0; i < form->BasesDeDatos->count(); ++i) {
        bases << form->BasesDeDatos->item(i)->text();
        EXPECT_TRUE(form->BasesDeDatos->item(i)->isSelected());
    }
    bases.sort();
    EXPECT_EQ(bases, QStringList({"EMPRESA1", "EMPRESA2", "GENERAL"}));
    Tablas("CLIENTE, USUARIO");
    respuestas = {"SI"};
    form->pbProcesar_IniciarConversionClick(form);
    EXPECT_EQ(mensajes, QStringList({"C: El proceso de conversión comenzará ahora. ¿Está seguro de que desea continuar?"}));
    struct Caso {
        const char* bd;
        QStringList clientes;
        QStringList usuarios;
    } casos[] = {
        // a company table in the general database and a general table in a company stay as they were
        {"GENERAL", kSinCambios, {"Muñoz"}},
        {"EMPRESA1", kConvertidos, {"MuÃ±oz"}},
        {"EMPRESA2", kConvertidos, {"MuÃ±oz"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bd);
        EXPECT_EQ(Clientes(c.bd), c.clientes);
        EXPECT_EQ(Filas(c.bd, "SELECT Nombre FROM USUARIO"), c.usuarios);
    }
    EXPECT_TRUE(form->StatusBar1->SimpleText().isEmpty());

    // A screenshot beside the test programs, for review.
    const QString capturas = QCoreApplication::applicationDirPath() + "/../test-artifacts/manager";
    QDir().mkpath(capturas);
    form->show();
    EXPECT_TRUE(form->grab().save(capturas + "/ConversorJuegosCaracteres.png"));
}

TEST_F(Conversor, OnlyTheNamedColumnsAndNothingOnNo)
{
    Tablas("CLIENTE");
    form->SoloConElNombre->setChecked(true);
    // NombreFiscal is converted by the entry Nombre, so the entry need not be the full column
    // name; Descripcion does not match and keeps its text.
    form->CamposAProcesar->setPlainText("Nombre");
    respuestas = {"NO"};
    form->pbProcesar_IniciarConversionClick(form);
    EXPECT_EQ(Clientes("EMPRESA1"), kSinCambios);
    respuestas = {"SI"};
    form->pbProcesar_IniciarConversionClick(form);
    EXPECT_EQ(Clientes("EMPRESA1"), QStringList({"España|EspaÃ±a", "Bna|Ana", "Tai|a"}));
}

TEST_F(Conversor, TableNamesThatAreNoTablesRunNothing)
{
    Ejecutar("EMPRESA1", "CREATE TABLE X (N INT)");
    // None of these is the exact name of a table: a second statement, a comment mark, an unknown
    // name and even the bracketed form of a real one. CLIENTE must stay unconverted in each case.
    for (const char* memo : {"CLIENTE; DROP TABLE X", "CLIENTE--", "NOEXISTE", "[CLIENTE]"}) {
        SCOPED_TRACE(memo);
        Tablas(memo);
        respuestas = {"SI"};
        mensajes.clear();
        form->pbProcesar_IniciarConversionClick(form);
        EXPECT_EQ(mensajes.size(), 1) << mensajes.join("\n").toStdString();
        EXPECT_EQ(Clientes("EMPRESA1"), kSinCambios);
        // X has no rows, so a count of 0 shows that the table is still there and the DROP never
        // ran.
        EXPECT_EQ(Filas("EMPRESA1", "SELECT COUNT(*) FROM X"), QStringList({"0"}));
    }
}

TEST_F(Conversor, TheFirstFailingStatementStopsTheRun)
{
    // "A" to "B" gives FALLA a duplicate key.
    Ejecutar("EMPRESA1", "CREATE TABLE FALLA (Texto VARCHAR(3) NOT NULL PRIMARY KEY) INSERT INTO FALLA VALUES ('A') "
                         "INSERT INTO FALLA VALUES ('B')");
    Tablas("CLIENTE, FALLA");
    respuestas = {"SI"};
    form->pbProcesar_IniciarConversionClick(form);
    ASSERT_EQ(mensajes.size(), 2);
    EXPECT_TRUE(mensajes[1].startsWith("E: ")) << mensajes[1].toStdString();
    EXPECT_EQ(Clientes("EMPRESA1"), kConvertidos); // before the failure: applied
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Texto FROM FALLA ORDER BY Texto"), QStringList({"A", "B"}));
    EXPECT_EQ(Clientes("EMPRESA2"), kSinCambios); // after it: never reached
    EXPECT_TRUE(form->StatusBar1->SimpleText().isEmpty());
}

// The converter's REPLACE and LIKE on the embedded engine, under the
// database's default collation and under the working one.
TEST_F(Conversor, ReplaceAndLikeFollowTheCollationInForce)
{
    const QString cs = TfGENECCHR::IntercalacionTrabajo();
    // Cases come with and without the working collation. Under the default one 'a' also matches
    // 'A', so AbcABC gives xbcxBC; under the working one 'a' finds nothing in it and the text
    // stays. Accents behave alike: 'o' finds the ó of Canción only under the default.
    const struct {
        QString expresion;
        const char* resultado;
    } casos[] = {
        {"REPLACE('AbcABC', 'a', 'x')", "xbcxBC"},
        {"REPLACE('AbcABC', 'a' " + cs + ", 'x')", "AbcABC"},
        {"REPLACE('AbcABC', 'A' " + cs + ", 'x')", "xbcxBC"},
        {"REPLACE('Canción', 'o', '0')", "Canci0n"},
        {"REPLACE('Canción', 'o' " + cs + ", '0')", "Canción"},
        {"REPLACE('Canción', 'ó' " + cs + ", '0')", "Canci0n"},
        {"REPLACE('EspaÃ±a', 'Ã±' " + cs + ", 'ñ')", "España"},
        {"CASE WHEN 'ÁRBOL' LIKE '%arbol%' THEN 'si' ELSE 'no' END", "si"},
        {"CASE WHEN 'ÁRBOL' LIKE '%arbol%' " + cs + " THEN 'si' ELSE 'no' END", "no"},
        {"CASE WHEN 'ÁRBOL' LIKE '%ÁR%' " + cs + " THEN 'si' ELSE 'no' END", "si"},
        {"CASE WHEN 'Ana' LIKE '%A%' " + cs + " THEN 'si' ELSE 'no' END", "si"},
        {"CASE WHEN 'ana' LIKE '%A%' " + cs + " THEN 'si' ELSE 'no' END", "no"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Filas("EMPRESA1", "SELECT " + c.expresion), QStringList({QString::fromUtf8(c.resultado)}))
            << c.expresion.toStdString();
}

TEST(ConversorSentencias, TheStatementsForAServer)
{
    const QString anterior = NombreIntercalacionMSSQL;
    // The server's version text picks the type. SQL Server 2000 has no VARCHAR(MAX) and gets
    // VARCHAR(8000). The second text has two spaces before 2000 and gets VARCHAR(MAX), so the
    // spacing counts in the comparison.
    const struct {
        const char* version;
        const char* tipo;
    } casos[] = {{"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5", "VARCHAR(MAX)"},
                 {"Microsoft SQL Server  2000 - 8.00.2039", "VARCHAR(MAX)"},
                 {"Microsoft SQL Server 2000 - 8.00.2039 (Intel X86)", "VARCHAR(8000)"}};
    NombreIntercalacionMSSQL = "SQL_Latin1_General_Cp1_CI_AI";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.version);
        // Two kinds of quoting meet here: inside brackets a ] is doubled and a quote stays single,
        // while inside a literal the quote is doubled. CI_AI in the configured collation becomes
        // CS_AS, and the whole text is compared, spacing included.
        EXPECT_EQ(TfGENECCHR::SentenciaConversion("EMP'1", "CLIENTE", "Nom]bre", "O'a", "", c.version),
                  QString("USE [EMP'1] UPDATE [CLIENTE]  SET [Nom]]bre] =        REPLACE(CAST ([Nom]]bre] AS ") + c.tipo +
                      "), 'O''a' COLLATE SQL_Latin1_General_Cp1_CS_AS, '')   WHERE [Nom]]bre] LIKE '%O''a%' COLLATE "
                      "SQL_Latin1_General_Cp1_CS_AS");
    }
    // The case and accent flags change in the middle of the name; the KS after them has to
    // survive.
    NombreIntercalacionMSSQL = "Modern_Spanish_CI_AI_KS";
    EXPECT_EQ(TfGENECCHR::IntercalacionTrabajo(), "COLLATE Modern_Spanish_CS_AS_KS");
    NombreIntercalacionMSSQL = anterior;
}

TEST_F(Conversor, EquivalenceFilesRoundTrip)
{
    const QString archivo = carpeta.filePath("Tabla_Equivalencias.txt");
    // The pair with an empty replacement checks that a line with nothing to put in is read back as
    // a pair, not as the end of the list.
    Equivalencias({{"Ã±", "ñ"}, {"Ã©", "é"}, {"x", ""}});
    const auto antes = form->Equivalencias();
    {
        // Through the grid's menu and its file dialogs.
        TDialogosFalsos dialogos;
        dialogos.elecciones = {archivo, archivo};
        form->ExportarATablaClick(form);
        // Without this clearing, the comparison at the end would pass even if the import did
        // nothing.
        form->Inicializarlatabla1Click(form);
        EXPECT_TRUE(form->Equivalencias().isEmpty());
        form->ImportarDesdeTablaClick(form);
        ASSERT_EQ(dialogos.dialogosArchivo.size(), 2);
        EXPECT_EQ(dialogos.dialogosArchivo[0].NombreInicial, "Tabla_Equivalencias.txt");
        EXPECT_TRUE(dialogos.dialogosArchivo[0].Guardar);
    }
    EXPECT_EQ(form->Equivalencias(), antes);

    // The first empty line ends it, and 255 lines at most.
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The empty third line stops the reading, so a;b and c;d are taken and e;f is not; the import
    // also replaces the three pairs already in the grid.
    f.write("a;b\nc;d\n\ne;f\n");
    f.close();
    form->ImportarEquivalencias(archivo);
    EXPECT_EQ(form->Equivalencias().size(), 2);
    QByteArray largo;
    // Builds 300 lines, t0 to t299. Reading stops after 255, so the last pair comes from t254.
    for (int i = 0; i < 300; ++i)
        largo += "t" + QByteArray::number(i) + ";u\n";
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(largo);
    f.close();
    form->ImportarEquivalencias(archivo);
    EXPECT_EQ(form->Equivalencias().size(), 255);
    EXPECT_EQ(form->Equivalencias().last().first, "t254");
}

} // namespace
