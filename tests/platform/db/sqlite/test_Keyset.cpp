// Keyset conditions of block queries become row-value comparisons, which
// SQLite answers with an index seek instead of a scan.
#include "SqliteTestSupport.h"
#include "platform/db/sqlite/SqlCollation.h"
#include "platform/db/sqlite/TSqlDialect.h"

#include <sqlite3.h>

namespace {

// Checks the translator by the SQL text it gives and by the plan SQLite makes of that text on a
// real table. NoCatalog answers with a fixed column list, so statements can be translated without
// a database. The plan test runs the translated text on a catalog the engine created, so the
// columns of its T and those of NoCatalog must agree. The last test looks at reverseRows, the mark
// of a derived table whose order the outer query merely turns round.
class NoCatalog : public DialectCatalog {
public:
    QString SchemaOfCatalog(const QString& catalog) override { return catalog; }
    std::optional<std::vector<DialectColumn>> TableColumns(const QString&, const QString&) override
    {
        // The same columns for whatever table is asked for. Their types steer the expected texts:
        // F makes a literal be read as a date, and C compared with a number gets a conversion.
        return std::vector<DialectColumn>{{"A", "INTEGER", ""}, {"B", "SMALLINT", ""}, {"C", "VARCHAR(10)", ""}, {"F", "DATETIME", ""}};
    }
    QString DatabaseCollation(const QString&) override { return DefaultCollationName(); }
};

QString Translate(const QString& sql)
{
    NoCatalog catalog;
    const auto raw = SplitBatch(sql);
    // Takes the first statement of the batch and the first SQL made from it; anything after those
    // is dropped, so pass a single statement.
    return TranslateStatement(raw.at(0), catalog).sqls.at(0);
}

} // namespace

TEST(Keyset, ConditionsOfTheBlockBuilderBecomeRowValues)
{
    struct Case {
        const char* where;
        const char* translated;
    };
    // A row value compares left to right: ("A", "B") > (7, 3) holds for (7, 4) and (8, 0) but not
    // for (7, 3). Both branches must therefore name the same value of A. With A = 7 in one and A >
    // 8 in the other, the row (8, 0) is outside the condition, yet a row value would let it in.
    const Case cases[] = {
        {"((A = 7 AND B > 3) OR ((A > 7)))", "((\"A\", \"B\") > (7, 3))"},
        {"((A = '7' AND B > '3') OR ((A > '7')))", "((\"A\", \"B\") > ('7', '3'))"},
        {"((A = '7' AND B < '3') OR ((A < '7')))", "((\"A\", \"B\") < ('7', '3'))"},
        {"((A = 7 AND B>= 3) OR ((A>7)))", "((\"A\", \"B\") >= (7, 3))"},
        {"((A = 1 AND B = 2 AND C > 'x') OR ((A = 1 AND B > 2) OR ((A > 1))))",
         "((\"A\", \"B\", \"C\") > (1, 2, 'x'))"},
        // with a date field the literal is read as a date first
        {"((A = 1 AND F > '01/02/2024') OR ((A > 1)))", "((\"A\", \"F\") > (1, '2024-01-02 00:00:00.000'))"},
        // shapes that are not a keyset stay as they are
        {"((A = 7 AND B > 3) OR ((A > 8)))", "((\"A\" = 7 AND \"B\" > 3) OR ((\"A\" > 8)))"},
        // a text compared with a number converts to it, as on the server
        {"((A = 7 AND B > 3) OR ((C > 7)))",
         "((\"A\" = 7 AND \"B\" > 3) OR ((tsql_convert('INT', \"C\", NULL, 0, 'varchar(10)') > 7)))"},
        {"((1=2))", "((1 = 2))"},
        {"((A>= 7))", "((\"A\" >= 7))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const QString sql = Translate(QStringLiteral("SELECT TOP 50 A FROM T WHERE %1 ORDER BY A, B").arg(c.where));
        EXPECT_EQ(sql, QStringLiteral("SELECT \"A\" FROM \"T\" WHERE %1 ORDER BY \"A\", \"B\" LIMIT 50")
                           .arg(QString::fromUtf8(c.translated)));
    }
}

TEST_F(SqliteFolder, BlockQueriesSeekOnTheKey)
{
    CreateDatabase("EMPRESA1");
    auto s = Connect("EMPRESA1");
    s->Execute("CREATE TABLE dbo.T (A INTEGER DEFAULT 0, B SMALLINT DEFAULT 0, C VARCHAR(10) DEFAULT '' NULL, "
               "F DATETIME DEFAULT '12/30/1899 00:00:00' NULL, CONSTRAINT T_Clave1 PRIMARY KEY (A, B))");
    s->Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QDir(Folder()).filePath("EMPRESA1.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                              nullptr),
              SQLITE_OK);
    // A connection opened by hand knows SQLite's own collations but not the engine's, and a
    // statement that needs an unknown one does not prepare.
    RegisterCollations(db);
    auto plan = [&](const QString& sql) {
        QString out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        // Column 3 of EXPLAIN QUERY PLAN is the readable detail, one step of the plan per row.
        while (sqlite3_step(st) == SQLITE_ROW)
            out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + u'\n';
        sqlite3_finalize(st);
        return out;
    };
    const char* const queries[] = {
        "SELECT TOP 1000 A,B,C FROM T WHERE ((A = '7' AND B > '3') OR ((A > '7'))) ORDER BY A ASC, B ASC",
        "SELECT A,B,C FROM (SELECT TOP 1000 A,B,C      FROM T      WHERE ((A = '7' AND B < '3') OR ((A < '7')))      "
        "ORDER BY A DESC, B DESC) AS C ORDER BY A ASC, B ASC",
        "SELECT TOP 50 A,B,C FROM T WHERE ((A = '7' AND B>= '3') OR ((A>'7'))) ORDER BY A ASC, B ASC",
        "SELECT A,B,C FROM T WHERE (A = '7' AND B = '3')",
        "SELECT TOP 50 A,B,C FROM T ORDER BY A ASC, B ASC",
    };
    for (const char* q : queries) {
        SCOPED_TRACE(q);
        const QString sql = QString::fromUtf8(q);
        const QString p = plan(Translate(sql));
        // the first block walks the key in order and stops after 50 rows; every other block seeks
        if (sql.contains("WHERE")) {
            // SEARCH means that SQLite goes straight to a place in an index or key, SCAN that it
            // walks the whole table.
            EXPECT_TRUE(p.contains("SEARCH T USING") && !p.contains("SCAN T")) << p.toStdString();
        }
        // rows come in key order, or in reverse key order for a prior block: none is sorted again
        EXPECT_EQ(p.count("TEMP B-TREE"), 0) << p.toStdString();
    }
    sqlite3_close(db);
}

TEST(Keyset, OnlyADerivedTableThatReversesItsRowsIsReadBackwards)
{
    struct Case {
        const char* sql;
        bool reversed;
    };
    // A direction left out counts as ascending, so A DESC, B is reversed by A, B DESC. Turning
    // just one of two keys, dropping a key, or adding a WHERE or TOP outside does not qualify.
    // With A from 1 to 9, TOP 5 descending gives 9 to 5, and reading those backwards gives the 5
    // to 9 that the outer ORDER BY asks for.
    const Case cases[] = {
        {"SELECT A,B,C FROM (SELECT TOP 1000 A,B,C      FROM T      WHERE ((A = '7' AND B < '3') OR ((A < '7')))      "
         "ORDER BY A DESC, B DESC) AS C ORDER BY A ASC, B ASC",
         true},
        {"SELECT A,B FROM (SELECT TOP 5 A,B FROM T ORDER BY A DESC, B ASC) AS C ORDER BY A ASC, B DESC", true},
        {"SELECT A,B FROM (SELECT TOP 5 A,B FROM T ORDER BY A DESC, B) X ORDER BY A, B DESC", true},
        {"SELECT * FROM (SELECT TOP 5 * FROM T ORDER BY [A] DESC) AS C ORDER BY a", true},
        {"SELECT A FROM (SELECT TOP 50 A FROM T ORDER BY 1 DESC) AS C ORDER BY 1 ASC", true},
        {"SELECT A FROM (SELECT TOP 100 PERCENT A FROM T ORDER BY A DESC) AS C ORDER BY A ASC", true},
        // the outer query does something else than reversing
        {"SELECT A,B FROM (SELECT TOP 5 A,B FROM T ORDER BY A DESC, B DESC) AS C ORDER BY A ASC, B DESC", false},
        {"SELECT A,B FROM (SELECT TOP 5 A,B FROM T ORDER BY A DESC, B DESC) AS C ORDER BY A ASC", false},
        {"SELECT A,B FROM (SELECT TOP 5 A,B FROM T ORDER BY A DESC) AS C ORDER BY B ASC", false},
        {"SELECT A FROM (SELECT TOP 5 A,B FROM T ORDER BY A DESC) AS C ORDER BY A ASC", false},
        {"SELECT A FROM (SELECT TOP 5 A FROM T ORDER BY B DESC) AS C ORDER BY B ASC", false},
        {"SELECT A,B FROM (SELECT TOP 5 A,B FROM T ORDER BY A DESC) AS C WHERE B > 1 ORDER BY A ASC", false},
        {"SELECT TOP 2 A FROM (SELECT TOP 5 A FROM T ORDER BY A DESC) AS C ORDER BY A ASC", false},
        {"SELECT A + 1 FROM (SELECT TOP 5 A + 1 FROM T ORDER BY A DESC) AS C ORDER BY A ASC", false},
        {"SELECT A FROM (SELECT A FROM T) AS C ORDER BY A ASC", false},
        {"SELECT A FROM (SELECT TOP 5 A FROM T ORDER BY A DESC) AS C ORDER BY A COLLATE Latin1_General_CS_AS", false},
    };
    NoCatalog catalog;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto raw = SplitBatch(QString::fromUtf8(c.sql));
        const Statement st = TranslateStatement(raw.at(0), catalog);
        EXPECT_EQ(st.reverseRows, c.reversed);
        // a reversed one runs without its outer query
        EXPECT_EQ(st.sqls.at(0).contains("(SELECT"), !c.reversed) << st.sqls.at(0).toStdString();
    }
}
