/*
 * Checks how a query builds its fields from a result, binds parameters, reports failures and
 * guards its settings while open, all on the fake engine. The fixture attaches the query to a
 * connection that is still closed, so the first Open or ExecSQL that gets as far as the engine
 * opens both. The tests then compare the state of the query with Log(), which keeps the
 * statements, values and time-outs that reached the session, and with the tables as Scalar reads
 * them.
 */
#include "FakeSession.h"
#include "platform/db/TADOQuery.h"
#include "platform/rtl/DateTime.h"

class ADOQuery : public FakeDatabase {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that what it prepares is in place before the connection
        // string is used.
        FakeDatabase::SetUp();
        connection.SetConnectionString(connectionString);
        query.SetConnection(&connection);
    }

    // Declared before the query, so it is destroyed after it and the query's pointer stays valid
    // to the end.
    TADOConnection connection;
    TADOQuery query;
};

TEST_F(ADOQuery, FieldsFollowTheColumnsOfTheResult)
{
    struct Expected {
        const char* name;
        TFieldType type;
        int size;
        bool readOnly;
        bool required;
    };
    for (bool bcd : {true, false}) {
        // The fields are built when the query opens, so the BCD setting is changed while it is
        // closed.
        query.Close();
        query.SetEnableBCD(bcd);
        // The list mixes table columns with an expression, a column with an empty name and a
        // repeated name. The empty one is named after its position, COLUMN6, and the second Nombre
        // becomes Nombre_1, so that FieldByName can tell them apart.
        query.SQL().SetText(QStringLiteral("SELECT Codigo, Nombre, Importe, Alta, Importe * 2, 1 AS \"\", "
                                           "Nombre FROM CLIENTE ORDER BY Codigo"));
        query.Open();
        // Built inside the loop because the type and size of Importe depend on the BCD setting.
        // The expression over Importe stays a float in both passes and, like the constant, is
        // read-only, as no table column stands behind it.
        const Expected expected[] = {
            {"Codigo", ftAutoInc, 0, true, false},
            {"Nombre", ftString, 40, false, true},
            {"Importe", bcd ? ftBCD : ftFloat, bcd ? 2 : 0, false, false}, // a BCD field's Size is its scale
            {"Alta", ftDateTime, 0, false, false},
            {"Importe * 2", ftFloat, 0, true, false},
            {"COLUMN6", ftLargeint, 0, true, false},
            {"Nombre_1", ftString, 40, false, true},
        };
        ASSERT_EQ(query.FieldCount(), 7);
        for (int i = 0; i < 7; ++i) {
            const Expected& e = expected[i];
            TField* f = query.Fields(i);
            EXPECT_EQ(f->FieldName(), QString::fromLatin1(e.name));
            EXPECT_EQ(FieldTypeName(f->DataType()), FieldTypeName(e.type)) << e.name;
            EXPECT_EQ(f->Size(), e.size) << e.name;
            EXPECT_EQ(f->ReadOnly(), e.readOnly) << e.name;
            EXPECT_EQ(f->Required(), e.required) << e.name;
        }
        if (bcd) {
            // The cast is valid only in this pass; in the other one the field is a float field.
            // Precision counts the digits in total, 12 here, of which the 2 given by Size are
            // decimals.
            EXPECT_EQ(static_cast<TBCDField*>(query.FieldByName(QStringLiteral("Importe")))->Precision(), 12);
        }
        EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("Importe"))->AsFloat(), 10.5);
        // Dates the driver hands over as ISO text become date-time values.
        EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("Alta"))->AsDateTime(), EncodeDate(2024, 1, 2));
        query.Next();
        // A date-time counts days, with the time as a fraction: 10:30 adds 0.4375 to the whole
        // number of the date.
        EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("Alta"))->AsDateTime(),
                         EncodeDate(2024, 2, 3) + EncodeTime(10, 30, 0, 0));
        query.Next();
        // A null amount must stay null and not turn into 0.
        EXPECT_TRUE(query.FieldByName(QStringLiteral("Importe"))->IsNull());
    }
}

TEST_F(ADOQuery, OpenAndExecSQLReportWhatTheyCannotDo)
{
    // Has neither a connection nor a string of its own, and that is reported before its SQL is
    // looked at.
    TADOQuery lone;
    lone.SQL().SetText(QStringLiteral("SELECT * FROM CLIENTE"));
    EXPECT_EQ(ErrorOf([&] { lone.Open(); }), QStringLiteral("Missing Connection or ConnectionString"));
    EXPECT_EQ(ErrorOf([&] { lone.ExecSQL(); }), QStringLiteral("Missing Connection or ConnectionString"));

    EXPECT_EQ(ErrorOf([&] { query.Open(); }), QStringLiteral("Command text was not set for the command object."));
    EXPECT_FALSE(query.Active());

    // A statement without rows runs, and Open then says so.
    query.SQL().SetText(QStringLiteral("UPDATE CLIENTE SET Importe = 1 WHERE Codigo = 3"));
    // Whether there are rows is known only after the statement has run, so the update takes effect
    // although Open throws, as the 1 read back below proves.
    EXPECT_EQ(ErrorOf([&] { query.Open(); }), QStringLiteral("CommandText does not return a result set"));
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Importe FROM CLIENTE WHERE Codigo = 3")), QStringLiteral("1"));

    query.SQL().SetText(QStringLiteral("UPDATE CLIENTE SET Importe = 0 WHERE Codigo <= 2"));
    // The count comes back as the result and stays readable in RowsAffected: Codigo 1 and 2 make
    // it 2.
    EXPECT_EQ(query.ExecSQL(), 2);
    EXPECT_EQ(query.RowsAffected(), 2);

    // The engine's own text reaches the caller.
    query.SQL().SetText(QStringLiteral("SELECT * FROM NO_EXISTE"));
    EXPECT_EQ(ErrorOf([&] { query.Open(); }), QStringLiteral("no such table: NO_EXISTE"));
    EXPECT_FALSE(query.Active());

    // Every statement carries the query's time-out.
    Log().Timeouts.clear();
    query.SQL().SetText(QStringLiteral("SELECT * FROM CLIENTE"));
    query.Open();
    query.Close();
    query.SetCommandTimeout(0);
    query.Open();
    // 30 is the time-out of a query that was given none. 0 is passed on as it is and not replaced
    // by that default.
    EXPECT_EQ(Log().Timeouts, std::vector<int>({30, 0}));

    // An engine that cannot run a statement read-only runs none of those.
    Log().Statements.clear();
    query.Close();
    query.SetOnlyReads(true);
    // The SELECT is refused like the DELETE: the query does not judge the text but depends on the
    // engine to enforce read-only running. The empty log shows that neither was sent.
    for (const char* sql : {"SELECT * FROM CLIENTE", "DELETE FROM CLIENTE"}) {
        query.SQL().SetText(QString::fromLatin1(sql));
        EXPECT_EQ(ErrorOf([&] { query.ExecSQL(); }),
                  QStringLiteral("Este motor de base de datos no puede ejecutar una sentencia de solo lectura."));
    }
    EXPECT_TRUE(Log().Statements.isEmpty());
}

TEST_F(ADOQuery, ParametersAreBoundByNameOrPosition)
{
    // A colon inside brackets, a quoted literal or a comment is not a parameter mark. The other
    // three become question marks, and as names ignore case, :codigo and :CODIGO both take the
    // parameter Codigo, so two parameters yield three values.
    query.SQL().SetText(QStringLiteral("SELECT Nombre AS [x:codigo] FROM CLIENTE WHERE Codigo >= :codigo\r\n"
                                       "  AND Nombre <> ':codigo' AND Nombre LIKE :$Patron OR Codigo = :CODIGO -- :nada"));
    // The value is given as text on purpose: the declared type decides how it is bound, so "3"
    // reaches the engine as an integer.
    query.Parameters().CreateParameter(QStringLiteral("Codigo"), ftInteger, pdInput, 4, Variant(QStringLiteral("3")));
    query.Parameters().CreateParameter(QStringLiteral("$Patron"), ftString, pdInput, 255, Variant(QStringLiteral("%a%")));
    query.Open();
    EXPECT_EQ(Log().Statements.last(),
              QStringLiteral("SELECT Nombre AS [x:codigo] FROM CLIENTE WHERE Codigo >= ?\r\n"
                             "  AND Nombre <> ':codigo' AND Nombre LIKE ? OR Codigo = ? -- :nada\r\n"));
    ASSERT_EQ(Log().Values.back().size(), 3u);
    EXPECT_EQ(Log().Values.back()[0].VarType(), TVarType::Integer); // typed by the parameter
    EXPECT_EQ(Log().Values.back()[1], Variant(QStringLiteral("%a%")));
    // AND binds tighter than OR, so the rows are those from Codigo 3 on with an "a" in the name,
    // plus Codigo 3 itself.
    EXPECT_EQ(query.RecordCount(), 2); // Carmen, Dario

    // Positional marks take the parameters in order; dates go as dates.
    query.SQL().SetText(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Alta >= ? AND Nombre <> ? ORDER BY Codigo"));
    // Without this, the two old parameters would come first and take both question marks.
    query.Parameters().Clear();
    query.Parameters().CreateParameter(QStringLiteral("Desde"), ftDateTime, pdInput, 8,
                                       Variant::FromDateTime(EncodeDate(2024, 2, 1)));
    // An empty name is enough here, because a question mark is matched by position.
    query.Parameters().CreateParameter(QString(), ftString, pdInput, 20, Variant(QStringLiteral("Dario")));
    query.Open();
    EXPECT_EQ(Log().Values.back()[0].VarType(), TVarType::DateTime);
    EXPECT_EQ(query.RecordCount(), 1);
    // Bruno's date, 3 February, lies after the bound of 1 February, while the row dated 2 January
    // falls before it and Dario is shut out by name.
    EXPECT_EQ(query.Fields(0)->AsString(), QStringLiteral("Bruno"));

    EXPECT_EQ(ErrorOf([&] { query.Parameters().ParamByName(QStringLiteral("Hasta")); }),
              QStringLiteral("Parameter 'Hasta' not found"));
    // The lookup ignores case, as the matching of marks in the text does.
    EXPECT_EQ(query.Parameters().ParamByName(QStringLiteral("DESDE"))->Size, 8);

    // A mark without parameter is left to the engine, which refuses it.
    query.SQL().SetText(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = :otro"));
    // The list still holds two parameters, but neither is called otro, and they are not used by
    // position for a named mark.
    EXPECT_FALSE(ErrorOf([&] { query.Open(); }).isEmpty());
    EXPECT_TRUE(Log().Statements.last().endsWith(QStringLiteral(":otro\r\n")));
}

TEST_F(ADOQuery, AnOpenQueryKeepsItsConnectionAndLockType)
{
    query.SQL().SetText(QStringLiteral("SELECT * FROM CLIENTE"));
    query.Open();
    TADOConnection other;
    const QString open = QStringLiteral("Cannot perform this operation on an open dataset");
    EXPECT_EQ(ErrorOf([&] { query.SetConnection(&other); }), open);
    // A refused change leaves the old value in place; the checks below ask the same of the string
    // and the lock type.
    EXPECT_EQ(query.Connection(), &connection);
    EXPECT_EQ(ErrorOf([&] { query.SetConnectionString(connectionString); }), open);
    EXPECT_EQ(query.ConnectionString(), QString());
    EXPECT_EQ(ErrorOf([&] { query.SetLockType(ltReadOnly); }), open);
    EXPECT_EQ(query.LockType(), ltOptimistic);
    // Setting what is already there is no change.
    EXPECT_EQ(ErrorOf([&] {
                  // The guard compares before it refuses, so code that assigns its settings again
                  // does not fail on an open query.
                  query.SetConnection(&connection);
                  query.SetConnectionString(QString());
                  query.SetLockType(ltOptimistic);
              }),
              QString());
    EXPECT_TRUE(query.Active());

    // A new SQL text closes the query.
    query.SQL().SetText(QStringLiteral("SELECT Nombre FROM CLIENTE"));
    EXPECT_FALSE(query.Active());
}

TEST_F(ADOQuery, AConnectionStringOfItsOwnStaysOpenWithTheQuery)
{
    // Not attached to the fixture's connection, which stays closed in this test, so the "open" and
    // "close" entries counted below belong to this query.
    TADOQuery q;
    q.SetConnectionString(connectionString);
    q.SQL().Add(QStringLiteral("SELECT Nombre FROM CLIENTE"));
    q.SQL().Add(QStringLiteral("ORDER BY Nombre DESC"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), QStringLiteral("Dario"));
    q.Close();
    q.Open();
    // Closing the query keeps its private connection, so the second Open reuses it and the count
    // stays at 1.
    EXPECT_EQ(Log().Calls.count(QStringLiteral("open")), 1);
    q.Close();
    q.SetConnectionString(QStringLiteral("Provider=FakeSql;Data Source=%1").arg(dir.filePath(QStringLiteral("none.db"))));
    // The new string closes the old connection at once, without waiting for the next Open.
    EXPECT_EQ(Log().Calls.count(QStringLiteral("close")), 1);
    EXPECT_FALSE(ErrorOf([&] { q.Open(); }).isEmpty());
    EXPECT_FALSE(q.Active());
}

TEST_F(ADOQuery, ReadOnlyRowsStayReadOnlyInTheirClones)
{
    // Set before opening, since an open query refuses a change of lock type.
    query.SetLockType(ltReadOnly);
    query.SQL().SetText(QStringLiteral("SELECT * FROM CLIENTE"));
    query.Open();
    const QString readOnly = QStringLiteral("Cannot modify a read-only dataset");
    EXPECT_EQ(ErrorOf([&] { query.Edit(); }), readOnly);
    TADOQuery clone;
    // The clone was given no lock type or connection, so its refusals below come from what it took
    // over from the source.
    clone.Clone(&query);
    EXPECT_EQ(clone.RecordCount(), 4);
    EXPECT_EQ(ErrorOf([&] { clone.Edit(); }), readOnly);
    EXPECT_EQ(ErrorOf([&] { clone.Append(); }), readOnly);
    EXPECT_EQ(ErrorOf([&] { clone.Delete(); }), readOnly);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTE")), QStringLiteral("4"));
}
