// CREATE TABLE and CREATE INDEX from structure lines, the scripts of the
// update wizard, the read-back from the catalogs and the installation's
// own structure file.
#include "test_GENEINIC_Estructura.h"

#include "genew/common/RutinasSQL.h"
#include "genew/kvo/KVOTable.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Turns structure lines into SQL and checks the result, first as plain text and then on the
// embedded engine. A column line reads table/C/number/name/type/length/mark and an index line
// table/I/number/name/columns. A bad line is handled differently at each level:
// GetSQLColumnDefinition gives empty text, SentenciasCreacionTabla throws EEstructuraTabla, and
// GetScriptTabla records a message and gives nothing. The fixture tests run the statements and
// read columns and indexes back from the catalogs, finally for each table of the installation's
// file.
const QString CRLF = QStringLiteral("\r\n");

TEST(GetSQLColumnDefinition, EveryFieldTypeGivesItsColumn)
{
    // The date default comes from this global, so the test pins it and restores it at the end,
    // having no fixture to do so. The checks in between are EXPECTs, which let the function reach
    // the restoring line after a failure.
    const QString fechaCero = FechaCeroSQL;
    FechaCeroSQL = QStringLiteral("12/30/1899 00:00:00");
    struct Caso {
        const char* linea;
        // Empty means that the line yields no column. Names show the rule: "ñ" is replaced, giving
        // A_o, and "-" is removed, giving NumSerie, but never both, so "Año-Fiscal" keeps its "-"
        // and is refused.
        const char* definicion;
    };
    // The length counts only for some types: ftBlob gives IMAGE with 0 but VARBINARY(500) with
    // 500, ftMemo ignores its 10, and strings need 1 to 8000, so 0 and 9000 give nothing. Only the
    // exact names Cambio and FactorConversion get 12 decimals; "cambio" gets 8. IMAGE and
    // VARBINARY have no default and end in a blank, which is why full statements show two blanks
    // before NULL.
    const Caso casos[] = {
        {"T/C/1/A/ftInteger/0/*", "A INTEGER DEFAULT 0"},
        {"T/C/2/B/ftString/10/", "B VARCHAR(10) DEFAULT ''"},
        {"T/C/2/B/ftAnsiString/10/", "B VARCHAR(10) DEFAULT ''"},
        {"T/C/3/W/ftWideString/20/", "W NVARCHAR(20) DEFAULT ''"},
        {"T/C/4/S/ftSmallint/0/", "S SMALLINT DEFAULT 0"},
        {"T/C/4/S/ftSmallInt/0/", "S SMALLINT DEFAULT 0"},
        {"T/C/5/Importe/ftFloat/0/", "Importe DECIMAL(28,8) DEFAULT 0"},
        {"T/C/5/Importe/ftBCD/0/", "Importe DECIMAL(28,8) DEFAULT 0"},
        {"T/C/5/Cambio/ftFloat/0/", "Cambio DECIMAL(28,12) DEFAULT 0"},
        {"T/C/5/FactorConversion/ftFloat/0/", "FactorConversion DECIMAL(28,12) DEFAULT 0"},
        {"T/C/5/cambio/ftFloat/0/", "cambio DECIMAL(28,8) DEFAULT 0"},
        {"T/C/6/Fecha/ftDateTime/0/", "Fecha DATETIME DEFAULT '12/30/1899 00:00:00'"},
        {"T/C/7/Id/ftAutoInc/0/*", "Id INTEGER IDENTITY(1,1)"},
        {"T/C/8/Objeto/ftBlob/0/", "Objeto IMAGE "},
        {"T/C/8/Objeto/ftBlob/500/", "Objeto VARBINARY(500) "},
        {"T/C/9/Notas/ftMemo/10/", "Notas TEXT DEFAULT ''"},
        {"T/C/9/Foto/ftGraphic/0/", "Foto IMAGE "},
        // no SQL column for these
        {"T/C/9/Activo/ftBoolean/0/", ""},
        {"T/C/9/Dia/ftDate/0/", ""},
        {"T/C/9/X/ftTexto/0/", ""},
        {"T/I/2/Clave2/A;B", ""},
        // safe names: "ñ" becomes "_", otherwise "-" goes
        {"T/C/1/Año/ftInteger/0/", "A_o INTEGER DEFAULT 0"},
        {"T/C/1/Num-Serie/ftInteger/0/", "NumSerie INTEGER DEFAULT 0"},
        // nothing unsafe reaches a statement
        {"T/C/1/Año-Fiscal/ftInteger/0/", ""},
        {"T/C/1/Mi Campo/ftInteger/0/", ""},
        {"T/C/1/X') DROP TABLE Y --/ftInteger/0/", ""},
        {"T/C/1/1Campo/ftInteger/0/", ""},
        {"T/C/2/B/ftString/10) DROP TABLE Y --/", ""},
        {"T/C/2/B/ftString//", ""},
        {"T/C/2/B/ftString/0/", ""},
        {"T/C/2/B/ftString/9000/", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        // The literals are UTF-8 bytes and some hold "ñ", so they are decoded explicitly before
        // the call.
        EXPECT_EQ(TfGENEINIC::GetSQLColumnDefinition(QString::fromUtf8(c.linea)), QString::fromUtf8(c.definicion));
    }
    FechaCeroSQL = fechaCero;
}

TEST(GetSQLColumnDefinition, DateColumnsDefaultToTheConfiguredZeroDate)
{
    const QString fechaCero = FechaCeroSQL;
    FechaCeroSQL = QStringLiteral("30/12/1899 00:00:00");
    // The configured text goes into the default as it is, here with the day first; nothing
    // reorders or reformats it.
    EXPECT_EQ(TfGENEINIC::GetSQLColumnDefinition("T/C/1/Fecha/ftDateTime/0/"),
              "Fecha DATETIME DEFAULT '30/12/1899 00:00:00'");
    FechaCeroSQL = fechaCero;
}

TEST(SentenciasCreacionTabla, TheStatementsOfATableBlock)
{
    // The "*" marks a key column: A is written without NULL and appears in the constraint, while B
    // and C, unmarked, get NULL after their default.
    const QStringList campos = {"T/C/1/A/ftInteger/0/*", "T/C/2/B/ftString/10/", "T/C/3/C/ftFloat/0/"};
    // The <Primary> line produces no CREATE INDEX, as the key is a constraint of the table; the
    // other two lines give one statement each. "B;C" becomes (B,C), and Clave-3 loses its hyphen
    // in T_Clave3.
    const QStringList indices = {"T/I/1/<Primary>/A", "T/I/2/Clave2/B;C", "T/I/3/Clave-3/C"};

    const TSentenciasCreacionTabla conClave = SentenciasCreacionTabla("T", campos, indices, false);
    EXPECT_EQ(conClave.CrearTabla, "CREATE TABLE dbo.T (A INTEGER DEFAULT 0, B VARCHAR(10) DEFAULT '' NULL, "
                                   "C DECIMAL(28,8) DEFAULT 0 NULL, CONSTRAINT T_Clave1 PRIMARY KEY (A))");
    EXPECT_EQ(conClave.CrearIndices, QStringList({"CREATE INDEX T_Clave2 ON T (B,C) ", "CREATE INDEX T_Clave3 ON T (C) "}));

    // The last field counts only when it is "*": the "NO" of column C leaves it nullable like the
    // others. With no mark and no index line the table gets no key constraint.
    const QStringList sinMarca = {"T/C/1/A/ftInteger/0/", "T/C/2/B/ftString/10/", "T/C/3/C/ftFloat/0/NO"};
    EXPECT_EQ(SentenciasCreacionTabla("T", sinMarca, {}, false).CrearTabla,
              "CREATE TABLE dbo.T (A INTEGER DEFAULT 0 NULL, B VARCHAR(10) DEFAULT '' NULL, C DECIMAL(28,8) DEFAULT 0 NULL)");

    // two key columns, and a working table under SQL Server authentication
    const QStringList temporal = {"/C/1/CodigoTemporal/ftInteger/0/*", "/C/2/Linea/ftSmallint/0/*", "/C/3/Valor1/ftString/40/"};
    // The lines have an empty table part, so the name comes from the first argument alone. The
    // last argument, true here, leaves out the "dbo." prefix.
    EXPECT_EQ(SentenciasCreacionTabla("TEMP000001_fPRUEBA", temporal, {"/I/1/<Primary>/CodigoTemporal;Linea"}, true).CrearTabla,
              "CREATE TABLE TEMP000001_fPRUEBA (CodigoTemporal INTEGER DEFAULT 0, Linea SMALLINT DEFAULT 0, "
              "Valor1 VARCHAR(40) DEFAULT '' NULL, CONSTRAINT TEMP000001_fPRUEBA_Clave1 PRIMARY KEY (CodigoTemporal, Linea))");

    // no column lines: no statement at all
    const TSentenciasCreacionTabla ninguna = SentenciasCreacionTabla("T", {}, indices, false);
    // Index lines were passed too, but without columns there is no table to index, so they are
    // dropped along with it and no error is raised.
    EXPECT_TRUE(ninguna.CrearTabla.isEmpty());
    EXPECT_TRUE(ninguna.CrearIndices.isEmpty());
}

TEST(SentenciasCreacionTabla, AMalformedLineIsReportedByItselfAndNothingIsBuilt)
{
    struct Caso {
        const char* linea;
        const char* motivo;
    };
    // The reason quotes just the part at fault, so for "A;B'--" it names the second index column
    // and not the whole list. An unknown type and a known one without a SQL column, such as
    // ftBoolean, have different reasons, though GetSQLColumnDefinition answers both with empty
    // text.
    const Caso casos[] = {
        {"T/C/2/Nombre", "falta el tipo de campo"},
        {"T/C/2//ftString/10/", "falta el nombre de la columna"},
        {"T/C/2/Nombre/ftTexto/10/", "tipo de campo desconocido «ftTexto»"},
        {"T/C/2/Activo/ftBoolean/0/", "el tipo «ftBoolean» no tiene columna SQL"},
        {"T/C/2/Mi Nombre/ftString/10/", "nombre de columna no válido «Mi Nombre»"},
        {"T/C/2/Nombre'/ftString/10/", "nombre de columna no válido «Nombre'»"},
        {"T/C/2/Nombre/ftString/diez/", "longitud no válida «diez» (de 1 a 8000)"},
        {"T/C/2/Nombre/ftString//", "longitud no válida «» (de 1 a 8000)"},
        {"T/I/2/Clave 2/A", "nombre de índice no válido «Clave 2»"},
        {"T/I/2/Clave2/", "faltan las columnas del índice"},
        {"T/I/2/Clave2/A;B'--", "columna de índice no válida «B'--»"},
        {"T/I/2//A", "falta el nombre del índice"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        const QString linea = QString::fromUtf8(c.linea);
        // Valid lines surround the bad one, so the error must single it out. The bad line is added
        // to the columns or to the indexes by its "/C/", and the message ends with that line
        // unchanged.
        const QStringList campos = {"T/C/1/A/ftInteger/0/*", "T/C/9/Z/ftString/5/"};
        QStringList lineasCampos = campos, lineasIndices = {"T/I/1/<Primary>/A"};
        (linea.contains("/C/") ? lineasCampos : lineasIndices) << linea;
        try {
            SentenciasCreacionTabla("T", lineasCampos, lineasIndices, false);
            // Reached only if the call did not throw; without it a line wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EEstructuraTabla& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Línea de estructura no válida (%1): %2").arg(QString::fromUtf8(c.motivo), linea));
        }
    }
    // The table name is checked as well, although it is an argument and not part of a line.
    EXPECT_THROW(SentenciasCreacionTabla("MI TABLA", {"T/C/1/A/ftInteger/0/*"}, {}, false), EEstructuraTabla);
    // index columns may carry their order
    EXPECT_NO_THROW(SentenciasCreacionTabla("T", {"T/C/1/A/ftInteger/0/*"}, {"T/I/2/Clave2/A DESC"}, false));
}

TEST(GetScriptTabla, CreateStatementsOfTheWizard)
{
    TStringList t(QStringList{"T/C/1/A/ftInteger/0/*", "T/C/2/B/ftString/10/", "T/I/1/<Primary>/A", "T/I/2/Clave2/B;A"});
    const QString tabla = "CREATE TABLE dbo.T (A INTEGER DEFAULT 0, B VARCHAR(10) DEFAULT '' NULL, CONSTRAINT T_Clave1 PRIMARY KEY (A))";
    // This form has two blanks after the index name, where SentenciasCreacionTabla puts one; the
    // comparison is exact, so the two expectations cannot be shared.
    const QString indice = "CREATE INDEX T_Clave2  ON T (B,A) ";
    EXPECT_EQ(TfGENEINIC::GetScriptTabla(t, ""), tabla + indice);
    EXPECT_EQ(TfGENEINIC::GetScriptTabla(t, "Tabla"), tabla);
    EXPECT_EQ(TfGENEINIC::GetScriptTabla(t, "Indices"), indice);
    // The separator depends on the options: naming both parts joins them with "; ", while the
    // empty option above puts them together with nothing between.
    EXPECT_EQ(TfGENEINIC::GetScriptTabla(t, "Tablas,Indices"), tabla + "; " + indice);

    TStringList soloIndices(QStringList{"T/I/1/<Primary>/A", "T/I/2/Clave2/B"});
    // Index lines alone give no script. Neither does the column line below: its table part is
    // empty, and unlike SentenciasCreacionTabla this method has no argument for the name.
    EXPECT_EQ(TfGENEINIC::GetScriptTabla(soloIndices, ""), "");
    EXPECT_EQ(TfGENEINIC::GetScriptTabla(TStringList(QStringList{"/C/1/A/ftInteger/0/*"}), ""), "");

    // Takes the lines as one text and puts TEMP_ before the table name throughout: in the table,
    // the constraint and the index, so none of them uses the names of the real table.
    EXPECT_EQ(TfGENEINIC::GetScriptTablaTemporal("T/C/1/A/ftInteger/0/*\r\nT/I/2/Clave2/A\r\n", ""),
              "CREATE TABLE dbo.TEMP_T (A INTEGER DEFAULT 0, CONSTRAINT TEMP_T_Clave1 PRIMARY KEY (A))"
              "CREATE INDEX TEMP_T_Clave2  ON TEMP_T (A) ");
}

// Adds nothing to the base fixture, so the structure path is not set for these tests; the one that
// reads the installation's file sets it itself.
class CreacionTablas : public EntornoEstructura {};

TEST_F(CreacionTablas, GetScriptTablaWarnsOfAMalformedLineAndGivesNothing)
{
    // The length field is taken whole: "10 NOT NULL" is refused, not read as 10. The first line is
    // valid, yet no partial script is returned, and the caller sees a recorded message instead of
    // an exception.
    TStringList t(QStringList{"T/C/1/A/ftInteger/0/*", "T/C/2/B/ftString/10 NOT NULL/"});
    EXPECT_EQ(TfGENEINIC::GetScriptTabla(t, ""), "");
    EXPECT_EQ(Mensajes(), QStringList({"Línea de estructura no válida (longitud no válida «10 NOT NULL» (de 1 a 8000)): "
                                       "T/C/2/B/ftString/10 NOT NULL/"}));
}

TEST_F(CreacionTablas, AStructureCreatedOnTheEngineReadsBackThroughTheCatalogs)
{
    // Skipping empty parts drops the piece after the last line break. The second field then sorts
    // the lines, and whatever is not "C" counts as an index line.
    const QStringList campos = LeerTexto(CarpetaFixturesEstructura() + "FIXTURA.TXT").split(CRLF, Qt::SkipEmptyParts);
    QStringList lineasCampos, lineasIndices;
    for (const QString& linea : campos)
        (linea.section(u'/', 1, 1) == "C" ? lineasCampos : lineasIndices) << linea;
    const TSentenciasCreacionTabla s = SentenciasCreacionTabla("FIXTURA", lineasCampos, lineasIndices, false);
    EXPECT_EQ(s.CrearTabla,
              "CREATE TABLE dbo.FIXTURA (Codigo INTEGER DEFAULT 0, Linea SMALLINT DEFAULT 0, "
              "Nombre VARCHAR(40) DEFAULT '' NULL, Nombre2 NVARCHAR(30) DEFAULT '' NULL, "
              "Importe DECIMAL(28,8) DEFAULT 0 NULL, Cambio DECIMAL(28,12) DEFAULT 0 NULL, "
              "Fecha DATETIME DEFAULT '12/30/1899 00:00:00' NULL, Notas TEXT DEFAULT '' NULL, "
              "Foto IMAGE  NULL, Firma VARBINARY(500)  NULL, "
              "CONSTRAINT FIXTURA_Clave1 PRIMARY KEY (Codigo, Linea))");
    // The table has to exist before its indexes, so its statement runs first; each one goes
    // through a connection of its own.
    Ejecutar("EMPRESA1", s.CrearTabla);
    for (const QString& indice : s.CrearIndices)
        Ejecutar("EMPRESA1", indice);

    // A null catalog value reads as empty text, so "Codigo|int||10|0" has no length but precision
    // 10 and scale 0. For TEXT and IMAGE the length is the type's limit, 2147483647, whatever the
    // structure line said.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE "
                                "FROM information_schema.columns WHERE TABLE_NAME = 'FIXTURA' ORDER BY ORDINAL_POSITION"),
              QStringList({"Codigo|int||10|0", "Linea|smallint||5|0", "Nombre|varchar|40||", "Nombre2|nvarchar|30||",
                           "Importe|decimal||28|8", "Cambio|decimal||28|12", "Fecha|datetime|||", "Notas|text|2147483647||",
                           "Foto|image|2147483647||", "Firma|varbinary|500||"}));

    // The way back is not an exact inverse. Importe and Cambio both return as ftFloat although
    // their scales are 8 and 12, since the scale follows from the column name. Foto and Firma come
    // back under the server's type names, image and varbinary. The key is given twice, as "*" on
    // its columns and as the <Primary> line.
    EXPECT_EQ(Lineas(TfGENEINIC::GetScriptCfgTablaFromDB("FIXTURA", "")),
              QStringList({"FIXTURA/C/1/Codigo/ftInteger/0/*", "FIXTURA/C/2/Linea/ftSmallint/0/*",
                           "FIXTURA/C/3/Nombre/ftString/40/", "FIXTURA/C/4/Nombre2/ftWideString/30/",
                           "FIXTURA/C/5/Importe/ftFloat/0/", "FIXTURA/C/6/Cambio/ftFloat/0/",
                           "FIXTURA/C/7/Fecha/ftDateTime/0/", "FIXTURA/C/8/Notas/ftMemo/10/",
                           "FIXTURA/C/9/Foto/image/16/", "FIXTURA/C/10/Firma/varbinary/500/",
                           "FIXTURA/I/1/<Primary>/Codigo;Linea", "FIXTURA/I/2/Clave2/Nombre;Fecha"}));
}

// Every table of the installation's structure file is created in a fresh
// general or model database, and the table lists name every one of them.
TEST_F(CreacionTablas, EveryTableOfTheInstallationIsCreatedAndListed)
{
    PathBaseDatosGeneral = CarpetaInstalacion();
    const QString texto = TfGENEINIC::GetArchivoCfgDefecto();
    // Without this an empty text would leave both the block names and the table list empty, and
    // comparing them would prove nothing.
    ASSERT_FALSE(texto.trimmed().isEmpty());

    // Collects the table names straight from the first field of the lines, independently of the
    // method under test. They are compared as sets because the order of the list is not part of
    // the check.
    QSet<QString> bloques;
    for (const QString& linea : Lineas(texto))
        if (!linea.isEmpty())
            bloques.insert(linea.section(u'/', 0, 0));
    const QStringList tablas = Lineas(TfGENEINIC::GetTablasFromArchivoCfg(""));
    EXPECT_EQ(QSet<QString>(tablas.begin(), tablas.end()), bloques);

    const QStringList generales = Lineas(TfGENEINIC::GetTablasFromArchivoCfg("IncluirSoloTablasBDGeneral"));
    EXPECT_EQ(QSet<QString>(generales.begin(), generales.end()),
              QSet<QString>({"EMPRESA", "USUARIO", "CONFAPLI", "CAMPOUSR", "INCAPLIC", "NOMBTTEM", "IDIOMA", "TXIDIOMA",
                             "MENSAJE", "UDADCALC", "VPART", "MSESSION"}));
    // The two options must split the full list with nothing lost or counted twice, so the
    // remaining count is the total less the general tables.
    EXPECT_EQ(Lineas(TfGENEINIC::GetTablasFromArchivoCfg("ExcluirTablasBDGeneral")).size(), tablas.size() - generales.size());

    // CAMPOUSR first: every other creation reads the user fields from it
    QStringList orden = tablas;
    // Removed before it is put in front, because a second creation of the same table would return
    // false and fail the check in the loop.
    orden.removeOne("CAMPOUSR");
    orden.prepend("CAMPOUSR");
    for (const QString& tabla : orden) {
        SCOPED_TRACE(tabla.toStdString());
        const QStringList campos = Lineas(TfGENEINIC::GetScriptCfgTabla(tabla, texto, "Campos"));
        const QStringList indices = Lineas(TfGENEINIC::GetScriptCfgTabla(tabla, texto, "Indices"));
        // The trailing "." in the pattern demands at least one character after <Primary>/, so a
        // key line without columns does not count.
        ASSERT_FALSE(indices.filter(QRegularExpression("^" + tabla + "/I/1/<Primary>/.")).isEmpty());
        const QString catalogo = generales.contains(tabla) ? "GENERAL" : "EMPRESA1";
        TKVOTable componente(marco);
        componente.SetDatabaseName(catalogo);
        componente.SetTableName(tabla);
        try {
            EXPECT_TRUE(marco->CreacionTablaOK(&componente));
        } catch (const Exception& e) {
            // Catching the exception lets the loop report the table with its recorded reason and
            // go on with the others; left uncaught it would end the test at the first failure. The
            // catalog checks are skipped, as there is no table to look at.
            ADD_FAILURE() << e.Message().toStdString() << " " << ListaMensajes.toStdString();
            continue;
        }
        EXPECT_EQ(Filas(catalogo, "EXEC sp_helpindex '" + tabla + "'").filter(tabla + "_Clave1").size(), 1);
        // CAMPOUSR exists but is empty, so no user field is added and the columns must equal the
        // structure's column lines one for one.
        EXPECT_EQ(Filas(catalogo, "SELECT COUNT(*) FROM information_schema.columns WHERE TABLE_NAME = '" + tabla + "'"),
                  QStringList({QString::number(campos.size())}));
    }
    // Creating EMPRESA added company 1 even though its database was refused; that refusal is the
    // only message expected from the whole run.
    EXPECT_EQ(Filas("GENERAL", "SELECT Codigo FROM EMPRESA"), QStringList({"1"}));
    // company 1's database is the one the fixture opened, so creating it is refused
    EXPECT_EQ(Mensajes(), QStringList({"¡Imposible crear la base de datos EMPRESA1!. Motivo:La base de datos "
                                       "'EMPRESA1' ya existe. Elija otro nombre de base de datos."}));
}

} // namespace
