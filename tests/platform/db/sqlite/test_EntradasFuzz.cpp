// Inputs the fuzz programs found faults with, kept as cases: each runs to
// its right answer or to a clean error, never to undefined behaviour.
#include "SqliteTestSupport.h"
#include "platform/db/sqlite/SqlTypes.h"

namespace {

class EntradasFuzz : public SqliteFolder {
protected:
    void SetUp() override
    {
        SqliteFolder::SetUp();
        CreateDatabase("EMPRESA1");
        db = Connect("EMPRESA1");
        db->Execute("CREATE TABLE dbo.CLIENTE (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(40) DEFAULT '' NULL, "
                    "Notas VARCHAR(MAX) NULL, CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        db->Execute("INSERT INTO CLIENTE (Codigo, Nombre, Notas) VALUES (1, 'Ana', 'a'), (2, 'Bruno', NULL)");
    }

    std::unique_ptr<SqliteSession> db;
};

struct Case {
    const char* sql;
    const char* rows; // rows of the SELECT that follows it
};

} // namespace

// A MAX text joined to another text: its length must not overflow into a
// one-character type.
TEST_F(EntradasFuzz, TextsOfMaxLengthJoined)
{
    const Case cases[] = {
        {"UPDATE CLIENTE SET Notas = ISNULL(Notas, '') + 'x'", "1|ax\n2|x"},
        {"UPDATE CLIENTE SET Notas = Notas + Notas + 'yz'", "1|axaxyz\n2|xxyz"},
        {"UPDATE CLIENTE SET Notas = Nombre + Notas WHERE Codigo = 1", "1|Anaaxaxyz\n2|xxyz"},
        {"UPDATE CLIENTE SET Notas = Notas + NULL WHERE Codigo = 2", "1|Anaaxaxyz\n2|NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(ErrorOf([&] { db->Execute(c.sql); }), QString());
        EXPECT_EQ(RowsText(db->Execute("SELECT Codigo, Notas FROM CLIENTE ORDER BY Codigo")), c.rows);
    }
    EXPECT_EQ(RowsText(db->Execute("SELECT LEN(Notas + Notas), Notas + '-' + Nombre FROM CLIENTE WHERE Codigo = 1")),
              "18|Anaaxaxyz-Ana");
}

// The type of the same joins: a MAX text stays the longest text, where an
// overflowing sum of lengths made it one character long.
TEST(EntradasFuzzTipos, JoinedTextLengths)
{
    struct TypeCase {
        const char* op;
        const char* a;
        const char* b;
        int size;
    };
    const TypeCase cases[] = {
        {"+", "VARCHAR(MAX)", "VARCHAR(1)", 8000},
        {"+", "NVARCHAR(MAX)", "NVARCHAR(MAX)", 8000},
        {"||", "VARCHAR(MAX)", "VARCHAR(MAX)", 8000},
        {"+", "VARCHAR(10)", "VARCHAR(5)", 15},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + c.op + c.b);
        EXPECT_EQ(ArithmeticType(c.op, TypeOfDecl(c.a), TypeOfDecl(c.b)).size, c.size);
    }
}
