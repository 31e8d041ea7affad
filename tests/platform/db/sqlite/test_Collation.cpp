// Text comparison by the catalog's collation and by COLLATE clauses, each
// statement beside the server's answer to it; and the rebuild of indexes
// made under older comparison rules when a catalog opens.
#include "SqliteTestSupport.h"
#include "platform/db/sqlite/SqlCollation.h"

#include <sqlite3.h>

namespace {

// GENERAL takes the installation's collation (SQL_Latin1_General_Cp1_CI_AI),
// ESPANOL a Spanish accent-sensitive one.
class Collation : public SqliteFolder {
protected:
    // Both catalogs get the same tables and rows, so a difference between their answers comes from
    // the collation. ESPANOL is created by a statement sent from master because it needs its own
    // COLLATE clause.
    void SetUp() override
    {
        SqliteFolder::SetUp();
        CreateDatabase("GENERAL");
        // The name is written in small letters on purpose for the tests: the catalog views are
        // later expected to report it as Modern_Spanish_CI_AS.
        Connect("master")->Execute("CREATE DATABASE ESPANOL COLLATE modern_spanish_ci_as");
        general = Connect("GENERAL");
        espanol = Connect("ESPANOL");
        // The raw pointers only borrow the sessions for the loop; the unique_ptr members keep
        // ownership.
        for (SqliteSession* db : {general.get(), espanol.get()}) {
            db->Execute("CREATE TABLE dbo.NOMBRES (Id INTEGER DEFAULT 0, Nombre VARCHAR(20) DEFAULT '' NULL, "
                        "CONSTRAINT NOMBRES_Clave1 PRIMARY KEY (Id))");
            // Rows 2 and 4 differ in case, and 6 and 7 in case and a leading blank. After LTRIM
            // the seven names therefore make five distinct ones under either collation.
            db->Execute("INSERT INTO NOMBRES (Id, Nombre) VALUES (1, 'Ñandú'), (2, 'Nube'), (3, 'Nuñez'), "
                        "(4, 'nube'), (5, '  José Pérez'), (6, 'Ana'), (7, ' ana')");
            // A text column as primary key makes the collation decide which keys count as
            // duplicates.
            db->Execute("CREATE TABLE dbo.PAIS (Codigo VARCHAR(10) DEFAULT '', CONSTRAINT PAIS_Clave1 "
                        "PRIMARY KEY (Codigo))");
        }
    }
    // One statement with the catalog it runs in and its expected rows in RowsText form, where ""
    // means no rows. The SQL and the rows are read as UTF-8, the catalog name as Latin-1.
    struct Case {
        const char* catalog;
        const char* sql;
        const char* rows; // the server's answer
    };
    // Runs the cases in order on the sessions that SetUp opened. A catalog name other than
    // "GENERAL" selects espanol, so a misspelt one would run there. The trace adds the catalog and
    // the statement to a failure, since all cases share one EXPECT line.
    template <size_t N>
    void Run(const Case (&cases)[N])
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(c.catalog), QString::fromUtf8(c.sql)).toStdString());
            SqliteSession& db = QLatin1String(c.catalog) == QLatin1String("GENERAL") ? *general : *espanol;
            EXPECT_EQ(RowsText(db.Execute(QString::fromUtf8(c.sql))), QString::fromUtf8(c.rows));
        }
    }

    std::unique_ptr<SqliteSession> general, espanol;
};

} // namespace

// The same statement often runs in both catalogs. Under GENERAL 'Nuñez' equals 'NUNEZ', and 'b' >
// 'Ñ' is false because "Ñ" counts as "n". Under ESPANOL "ñ" is a letter between "n" and "o", and
// "é" differs from "e".
TEST_F(Collation, LiteralsAndExpressionsTakeTheDatabaseCollation)
{
    // For the first sort GENERAL compares nandu, nube, nube, nunez, and Id settles the tie between
    // the two nubes. ESPANOL moves Ñandú to the end, after every "N". Grouping by LTRIM(Nombre)
    // gives Nube and Ana two rows each and the other three names one, hence 1, 1, 1, 2, 2.
    const Case cases[] = {
        // "ñ" is an accented "n" outside the Spanish collations
        {"GENERAL", "SELECT IIF('Nuñez' = 'NUNEZ', 1, 0)", "1"},
        {"ESPANOL", "SELECT IIF('Nuñez' = 'NUNEZ', 1, 0)", "0"},
        {"GENERAL", "SELECT IIF('a' = 'A', 1, 0), IIF('é' = 'E', 1, 0)", "1|1"},
        {"ESPANOL", "SELECT IIF('a' = 'A', 1, 0), IIF('é' = 'E', 1, 0)", "1|0"},
        {"GENERAL", "SELECT IIF('b' > 'Ñ', 1, 0)", "0"},
        {"ESPANOL", "SELECT IIF('o' > 'Ñ', 1, 0)", "1"},
        // a function of a column compares as a literal does
        {"GENERAL", "SELECT Id FROM NOMBRES WHERE LTRIM(Nombre) = 'JOSE PEREZ'", "5"},
        {"ESPANOL", "SELECT Id FROM NOMBRES WHERE LTRIM(Nombre) = 'JOSE PEREZ'", ""},
        {"ESPANOL", "SELECT Id FROM NOMBRES WHERE LTRIM(Nombre) = 'JOSÉ PÉREZ'", "5"},
        {"GENERAL", "SELECT Id FROM NOMBRES WHERE UPPER(Nombre) IN ('nube') ORDER BY Id", "2\n4"},
        {"GENERAL", "SELECT Id FROM NOMBRES WHERE LTRIM(Nombre) BETWEEN 'a' AND 'ANA' ORDER BY Id", "6\n7"},
        {"GENERAL", "SELECT Id FROM NOMBRES WHERE IIF(Id > 6, LTRIM(Nombre), '') = 'ANA'", "7"},
        // ORDER BY, GROUP BY, DISTINCT and UNION
        {"GENERAL", "SELECT Nombre FROM NOMBRES WHERE Id < 5 ORDER BY Nombre, Id", "Ñandú\nNube\nnube\nNuñez"},
        {"ESPANOL", "SELECT Nombre FROM NOMBRES WHERE Id < 5 ORDER BY Nombre, Id", "Nube\nnube\nNuñez\nÑandú"},
        {"GENERAL", "SELECT LTRIM(Nombre) AS N FROM NOMBRES WHERE Id > 4 ORDER BY N DESC, Id", "José Pérez\nAna\nana"},
        {"GENERAL", "SELECT LTRIM(Nombre) FROM NOMBRES WHERE Id > 4 ORDER BY 1, Id", "Ana\nana\nJosé Pérez"},
        {"GENERAL", "SELECT Id FROM NOMBRES WHERE Id > 4 ORDER BY LTRIM(Nombre), Id", "6\n7\n5"},
        {"GENERAL", "SELECT COUNT(*) FROM NOMBRES GROUP BY LTRIM(Nombre) ORDER BY 1", "1\n1\n1\n2\n2"},
        {"GENERAL", "SELECT COUNT(*) FROM (SELECT DISTINCT LTRIM(Nombre) AS N FROM NOMBRES) AS D", "5"},
        {"ESPANOL", "SELECT COUNT(*) FROM (SELECT DISTINCT LTRIM(Nombre) AS N FROM NOMBRES) AS D", "5"},
        {"GENERAL", "SELECT COUNT(*) FROM (SELECT 'a' AS L UNION SELECT 'A') AS U", "1"},
        {"GENERAL", "SELECT COUNT(*) FROM (SELECT 'Nuñez' AS N UNION SELECT 'nunez') AS U", "1"},
        {"ESPANOL", "SELECT COUNT(*) FROM (SELECT 'Nuñez' AS N UNION SELECT 'nunez') AS U", "2"},
    };
    Run(cases);
}

TEST_F(Collation, TextKeysRefuseWhatTheCollationCallsEqual)
{
    general->Execute("INSERT INTO PAIS (Codigo) VALUES ('Nuñez')");
    // Refused because under this collation neither the case nor the tilde tells the two keys
    // apart.
    EXPECT_NE(ErrorOf([&] { general->Execute("INSERT INTO PAIS (Codigo) VALUES ('NUNEZ')"); }).indexOf("PRIMARY KEY"),
              -1);
    espanol->Execute("INSERT INTO PAIS (Codigo) VALUES ('Nuñez')");
    // Accepted here, since "N" and "Ñ" are different letters in the Spanish collation.
    espanol->Execute("INSERT INTO PAIS (Codigo) VALUES ('NUNEZ')");
    // This differs from the stored 'Nuñez' in case alone, which the collation ignores, so the key
    // is a duplicate.
    EXPECT_NE(ErrorOf([&] { espanol->Execute("INSERT INTO PAIS (Codigo) VALUES ('nuñez')"); }).indexOf("PRIMARY KEY"),
              -1);
    // NUNEZ comes first though it was inserted second, as "n" sorts before "ñ"; the refused key
    // has left no row.
    EXPECT_EQ(RowsText(espanol->Execute("SELECT Codigo FROM PAIS ORDER BY Codigo")), "NUNEZ\nNuñez");
}

// A COLLATE clause on one side of a comparison, or on an ORDER BY term, overrides the collation of
// the column and of the catalog for that place alone. The WHERE conditions without a clause still
// use the column's own.
TEST_F(Collation, CollateClausesDecideOverColumnsAndLiterals)
{
    general->Execute("CREATE TABLE dbo.PALABRAS (Id INTEGER DEFAULT 0, Texto VARCHAR(20) DEFAULT '' NULL, "
                     "CONSTRAINT PALABRAS_Clave1 PRIMARY KEY (Id))");
    // Rows 1 to 4 differ in letters and in case, rows 5 to 7 in length and accents, so a sort
    // shows which difference weighs more.
    general->Execute("INSERT INTO PALABRAS (Id, Texto) VALUES (1, 'AB'), (2, 'ab'), (3, 'Aa'), (4, 'aa'), "
                     "(5, 'resumes'), (6, 'résumé'), (7, 'resume')");
    // An accent counts only when the letters tie: 'résumé' follows 'resume' but precedes
    // 'resumes', which has one more letter. Likewise 'Aa' precedes 'ab', because the second letter
    // outweighs the capital. The last case gives 0, as no row holds 'AA' in capitals.
    const Case cases[] = {
        {"GENERAL", "SELECT IIF('a' = 'A' COLLATE Latin1_General_CS_AS, 1, 0)", "0"},
        {"GENERAL", "SELECT Id FROM PALABRAS WHERE Texto = 'aa' COLLATE Latin1_General_CS_AS", "4"},
        // letters first over the whole text, then accents, then case
        {"GENERAL", "SELECT Texto FROM PALABRAS WHERE Texto < 'b' ORDER BY Texto COLLATE Latin1_General_CS_AS",
         "aa\nAa\nab\nAB"},
        {"GENERAL", "SELECT Texto FROM PALABRAS WHERE Texto > 'b' ORDER BY Texto COLLATE Latin1_General_CI_AS",
         "resume\nrésumé\nresumes"},
        {"GENERAL", "SELECT Texto FROM PALABRAS WHERE Texto > 'b' ORDER BY Texto COLLATE Modern_Spanish_CI_AS",
         "resume\nrésumé\nresumes"},
        {"GENERAL", "SELECT COUNT(*) FROM PALABRAS WHERE Texto = 'AA' COLLATE sql_latin1_general_cp1_cs_as", "0"},
    };
    Run(cases);
    // An unknown collation fails the statement, and the message repeats the name as it was
    // written.
    EXPECT_EQ(ErrorOf([&] { general->Execute("SELECT 1 FROM PALABRAS WHERE Texto = 'a' COLLATE Klingon_CI_AI"); }),
              "La intercalación 'Klingon_CI_AI' no es válida.");
}

// LIKE compares character by character under the collation in force, so 'NAN%' finds 'Ñandú' in
// GENERAL and not in ESPANOL. In a set, "[^a]" takes one character other than "a", and "[[]" is
// the way to match a literal "[". A number is compared as its text, so 123 fits '1%'.
TEST_F(Collation, LikeReplaceAndCharindexFollowTheirOperands)
{
    // REPLACE changes the matched characters and leaves the rest as stored: in GENERAL 'e' also
    // matches "é", giving 'Piriz Núñiz', while ESPANOL keeps the "é". CHARINDEX counts from 1 and
    // gives 0 for no match. With a start position it still counts from the beginning of the text,
    // so looking for 'a' in 'abcabc' from 2 gives 4.
    const Case cases[] = {
        // LIKE: trailing blanks of the value do not count, those of the pattern do
        {"GENERAL", "SELECT IIF('abc  ' LIKE 'abc', 1, 0), IIF('abc' LIKE 'abc ', 1, 0)",
         "1|0"},
        {"GENERAL", "SELECT IIF('abc  ' LIKE '%c', 1, 0), IIF('abc ' LIKE 'abc_', 1, 0)",
         "1|1"},
        {"GENERAL", "SELECT Id FROM NOMBRES WHERE Nombre LIKE 'NAN%'", "1"},
        {"ESPANOL", "SELECT Id FROM NOMBRES WHERE Nombre LIKE 'NAN%'", ""},
        {"ESPANOL", "SELECT Id FROM NOMBRES WHERE Nombre LIKE 'ÑAN%'", "1"},
        {"GENERAL", "SELECT Id FROM NOMBRES WHERE Nombre LIKE 'nu%' COLLATE Latin1_General_CS_AS ORDER BY Id", "4"},
        {"GENERAL", "SELECT Id FROM NOMBRES WHERE Nombre NOT LIKE 'n%' AND Id < 5 ORDER BY Id", ""},
        {"GENERAL", "SELECT Id FROM NOMBRES WHERE LTRIM(Nombre) LIKE 'jose%'", "5"},
        {"GENERAL", "SELECT IIF('10%' LIKE '10!%' ESCAPE '!', 1, 0), "
                    "IIF('100' LIKE '10!%' ESCAPE '!', 1, 0)",
         "1|0"},
        // sets and ranges; an unclosed "[" matches nothing, not even itself
        {"GENERAL", "SELECT IIF('a[' LIKE 'a[', 1, 0), IIF('a' LIKE 'a[', 1, 0), IIF('a[x' LIKE 'a[%', 1, 0)",
         "0|0|0"},
        {"GENERAL", "SELECT IIF('perez' LIKE 'p[^a]rez', 1, 0), IIF('paraz' LIKE 'p[^a]r_z', 1, 0), "
                    "IIF('oso' LIKE '[o-p]%', 1, 0), IIF('rosa' LIKE '[o-p]%', 1, 0), IIF('a[' LIKE 'a[[]', 1, 0)",
         "1|0|1|0|1"},
        {"GENERAL", "SELECT IIF(123 LIKE '1%', 1, 0), IIF(23 LIKE '1%', 1, 0)", "1|0"},
        // REPLACE and CHARINDEX compare as the collation of their text says
        {"GENERAL", "SELECT REPLACE('ABC', 'b', 'X'), REPLACE('ABC' COLLATE Latin1_General_CS_AS, 'b', 'X'), "
                    "REPLACE('AbC' COLLATE Latin1_General_CS_AS, 'b', 'X')",
         "AXC|ABC|AXC"},
        {"GENERAL", "SELECT REPLACE('Pérez Núñez', 'e', 'i')", "Piriz Núñiz"},
        {"ESPANOL", "SELECT REPLACE('Pérez Núñez', 'e', 'i')", "Périz Núñiz"},
        {"GENERAL", "SELECT REPLACE(Nombre, 'N', '-') FROM NOMBRES WHERE Id = 1", "-a-dú"},
        {"GENERAL", "SELECT CHARINDEX('b', 'ABC'), CHARINDEX('b', 'ABC' COLLATE Latin1_General_CS_AS), "
                    "CHARINDEX('n', 'Ñandú'), CHARINDEX('a', 'abcabc', 2)",
         "2|0|1|4"},
        {"ESPANOL", "SELECT CHARINDEX('n', 'Ñandú'), CHARINDEX('u', 'Ñandú')", "3|0"},
    };
    Run(cases);
}

TEST_F(Collation, CatalogsNameCollationsAsTheServerSpellsThem)
{
    const Case cases[] = {
        {"GENERAL", "SELECT name, collation_name FROM sys.databases WHERE name IN ('GENERAL', 'ESPANOL') ORDER BY name",
         "ESPANOL|Modern_Spanish_CI_AS\nGENERAL|SQL_Latin1_General_CP1_CI_AI"},
        {"GENERAL", "SELECT COLLATION_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'PAIS'",
         "SQL_Latin1_General_CP1_CI_AI"},
        {"ESPANOL", "SELECT collation FROM syscolumns WHERE name = 'Nombre'", "Modern_Spanish_CI_AS"},
    };
    Run(cases);
    // The column's own clause must win over the collation of GENERAL in the catalog, and be
    // reported in the server's spelling rather than in the small letters used here.
    general->Execute("CREATE TABLE dbo.OTRA (Texto VARCHAR(10) COLLATE latin1_general_cs_as NULL)");
    EXPECT_EQ(RowsText(general->Execute("SELECT collation FROM syscolumns WHERE name = 'Texto'")),
              "Latin1_General_CS_AS");
    auto master = Connect("master");
    EXPECT_EQ(ErrorOf([&] { master->Execute("CREATE DATABASE MALA COLLATE Spanish_Whatever"); }),
              "La intercalación 'Spanish_Whatever' no es válida.");
    // The refused CREATE DATABASE must leave no file behind.
    EXPECT_FALSE(CatalogFileExists("MALA"));
}

// A catalog whose key index was built when "ñ" sorted after "n" under every
// collation: the open rebuilds it, or refuses keys that are now equal.
class OlderCatalog : public SqliteFolder {
protected:
    // The file, with the comparison of the older rules under the collation's name.
    sqlite3* OpenRaw(const QString& name)
    {
        // The caller owns the returned handle and must close it.
        sqlite3* db = nullptr;
        sqlite3_open(QDir(Folder()).filePath(name + ".db").toUtf8().constData(), &db);
        // SQLite keeps collations per connection, not in the file, so this has to be registered on
        // each open before a statement uses the PAIS key.
        sqlite3_create_collation(db, "SQL_Latin1_General_Cp1_CI_AI", SQLITE_UTF8, nullptr,
                                 [](void*, int na, const void* a, int nb, const void* b) {
                                     // The lengths are in bytes and the texts need not end in a
                                     // zero, so both lengths are passed on. CollationSpanish sorts
                                     // "ñ" after "n" even though the registered name is that of
                                     // the other collation.
                                     return CollationCompare(static_cast<const char*>(a), na,
                                                             static_cast<const char*>(b), nb, CollationSpanish);
                                 });
        return db;
    }
    // Writes a catalog file directly through SQLite, so the session's own checks take no part. The
    // keys go into the SQL between single quotes and must not contain one.
    void Build(const QString& name, const QStringList& keys)
    {
        sqlite3* db = OpenRaw(name);
        // The settings table records the collation but no 'version_intercalacion' row; the open is
        // expected to add it. WITHOUT ROWID stores PAIS itself in key order, so the older order is
        // fixed in the file.
        QString sql = "CREATE TABLE \"_quorix_basedatos\" (clave TEXT PRIMARY KEY, valor TEXT);"
                      "INSERT INTO \"_quorix_basedatos\" VALUES ('intercalacion', 'SQL_Latin1_General_Cp1_CI_AI');"
                      "CREATE TABLE \"PAIS\" (\"Codigo\" VARCHAR(10) COLLATE \"SQL_Latin1_General_Cp1_CI_AI\" NOT NULL,"
                      " PRIMARY KEY (\"Codigo\")) WITHOUT ROWID;";
        for (const QString& k : keys)
            sql += QStringLiteral("INSERT INTO \"PAIS\" VALUES ('%1');").arg(k);
        // Runs the statements one after another. 'Nuñez' and 'NUNEZ' can both go in because the
        // comparison registered by OpenRaw holds them apart.
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Counts through a raw handle, because a session would refuse the very file being checked. It
    // gives an empty string when no row can be read, which cannot be taken for a count.
    QString RawCount(const QString& name)
    {
        sqlite3* db = OpenRaw(name);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM \"PAIS\"", -1, &st, nullptr);
        const QString n = sqlite3_step(st) == SQLITE_ROW ? QString::number(sqlite3_column_int(st, 0)) : QString();
        // The statement must be finalized before the close, since sqlite3_close refuses a
        // connection that still has one open.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }
};

TEST_F(OlderCatalog, KeyIndexesAreRebuiltWhenItOpens)
{
    // The file holds these as Nz, Ña, O. Under the present rules "Ña" compares as "na" and belongs
    // before "Nz", so the stored order is wrong until it is rebuilt.
    Build("VIEJA", {"Nz", "Ña", "O"});
    auto db = Connect("VIEJA");
    EXPECT_EQ(RowsText(db->Execute("SELECT Codigo FROM PAIS ORDER BY Codigo")), "Ña\nNz\nO");
    // a seek below "Nb" finds the "Ña" that the old order kept after "Nz"
    EXPECT_EQ(RowsText(db->Execute("SELECT TOP 1 Codigo FROM PAIS WHERE Codigo < 'Nb' ORDER BY Codigo DESC")), "Ña");
    // The open must also record the version it rebuilt for; valor is a text column, so the
    // constant is compared as text.
    EXPECT_EQ(RowsText(db->Execute("SELECT valor FROM _quorix_basedatos WHERE clave = 'version_intercalacion'")),
              QString::number(kCollationVersion));
}

TEST_F(OlderCatalog, KeysNowEqualStopTheOpenAndStayAsTheyWere)
{
    // The first two keys were distinct when stored and are equal now, so a rebuilt unique index
    // could not hold both.
    Build("VIEJA", {"Nuñez", "NUNEZ", "Oso"});
    const QString error = ErrorOf([&] { Connect("VIEJA"); });
    EXPECT_TRUE(error.startsWith("No se puede abrir la base de datos 'VIEJA'")) << error.toStdString();
    EXPECT_NE(error.indexOf("'PAIS'"), -1) << error.toStdString();
    // The message has to name both clashing keys as well as the table, so that the rows can be
    // found.
    EXPECT_NE(error.indexOf("'Nuñez'"), -1) << error.toStdString();
    EXPECT_NE(error.indexOf("'NUNEZ'"), -1) << error.toStdString();
    // Three rows show that the refused open removed neither of the equal keys.
    EXPECT_EQ(RawCount("VIEJA"), "3");
    // and so does reading it from another catalog
    CreateDatabase("NUEVA");
    // Opening NUEVA itself succeeds; the failure comes when a statement first reaches into VIEJA,
    // and it must leave that file unchanged too.
    auto db = Connect("NUEVA");
    EXPECT_NE(ErrorOf([&] { db->Execute("SELECT * FROM VIEJA.dbo.PAIS"); }).indexOf("'Nuñez'"), -1);
    EXPECT_EQ(RawCount("VIEJA"), "3");
}

// With no flags case and accents are ignored, so both spellings of the Greek word are equal; a
// flag makes its difference count. "ñu" against "nz" shows the Spanish rule: with it "ñ" after "n"
// decides at once, giving 1, and without it the first letters tie and "u" before "z" gives -1.
TEST(CollationCompare, CharactersOfEveryAlphabetFoldAsTheirOwnCase)
{
    // Each line's two texts lie on different pages of the weights, some
    // compared before any other text of their page.
    const struct {
        const char* a;
        const char* b;
        uint32_t flags;
        // Expected sign of the comparison of a with b: -1, 0 or 1.
        int sign;
    } cases[] = {
        {"ÿ", "Ÿ", 0, 0},                              // U+00FF and U+0178
        {"Ωμέγα", "ωΜΈΓΑ", 0, 0},                       // Greek, case and accent ignored
        {"Ωμέγα", "ΩΜΕΓΑ", CollationAccentSensitive, 1}, // accented after plain
        {"Жук", "жук", CollationCaseSensitive, 1},       // capital after small
        {"Жук", "жУК", 0, 0},
        {"日本", "日本", 0, 0},
        {"a😀", "a😁", 0, -1},                           // beyond the 16-bit range
        {"ñu", "nz", CollationSpanish, 1},
        {"ñu", "nz", 0, -1},
    };
    for (const auto& c : cases) {
        // The same pair goes through the QString overload here and the UTF-8 one below, which must
        // agree.
        const int r = CollationCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.flags);
        // Reduces the result to its sign, so that 5 counts as 1 and -3 as -1; the size of the
        // result is not part of what is tested.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        // Byte arrays give the length in bytes, which the UTF-8 overload needs: "ñu" has 3 bytes
        // but 2 characters.
        const QByteArray a(c.a), b(c.b);
        const int u = CollationCompare(a.constData(), int(a.size()), b.constData(), int(b.size()), c.flags);
        EXPECT_EQ((u > 0) - (u < 0), c.sign) << c.a << " / " << c.b << " (UTF-8)";
    }
}
