/*
 * Writes held rows back to the database: a query reads rows, a test edits, appends or deletes one,
 * then compares the SQL text, the parameter values and the table's contents. OpenQuery empties the
 * statement log once the SELECT has run, so LastStatement and LastValues show what the write sent.
 * After a refused Post, a test that goes on with the dataset calls Cancel first, because the edit
 * is still pending. The expected numbers rest on the starting data: four rows in CLIENTE with
 * Codigo 1 to 4, and three in LINEA.
 */
#include "FakeSession.h"
#include "platform/db/TADOQuery.h"

class ADOWriteBack : public FakeDatabase {
protected:
    void SetUp() override
    {
        FakeDatabase::SetUp();
        connection.SetConnectionString(connectionString);
        query.SetConnection(&connection);
    }

    // The log is cleared after Open, so a test that finds it empty knows that no write was sent. A
    // test that moves on to a second statement closes the query before calling this again.
    void OpenQuery(const QString& sql)
    {
        query.SQL().SetText(sql);
        query.Open();
        Log().Clear();
    }

    // An empty log gives a null string, so a missing statement shows up as a failed comparison
    // instead of a call to last() on an empty list.
    QString LastStatement() const { return Log().Statements.isEmpty() ? QString() : Log().Statements.last(); }
    std::vector<Variant> LastValues() const { return Log().Values.empty() ? std::vector<Variant>() : Log().Values.back(); }
    TField* F(const char* name) { return query.FieldByName(QString::fromLatin1(name)); }

    // Declared before the query so that it is destroyed after it: the query was handed this
    // object's address.
    TADOConnection connection;
    TADOQuery query;
};

// Only the fields that were assigned are named in the INSERT. Alta is left out and ends up NULL,
// and Codigo is left to the database, which gives 5 after the existing 1 to 4; the posted row
// shows that number without being read again by the test.
TEST_F(ADOWriteBack, AnInsertSendsTheValuesSetAndReadsTheIdentityBack)
{
    OpenQuery(QStringLiteral("SELECT * FROM CLIENTE ORDER BY Codigo"));
    query.Append();
    F("Nombre")->SetAsString(QStringLiteral("O'Neil"));
    F("Importe")->SetAsFloat(3.25);
    query.Post();
    // The apostrophe travels as a parameter, so it appears undoubled in the values and not at all
    // in the SQL.
    EXPECT_EQ(LastStatement(), QStringLiteral("INSERT INTO [CLIENTE] ([Nombre], [Importe]) VALUES (?, ?)"));
    EXPECT_EQ(LastValues(), std::vector<Variant>({Variant(QStringLiteral("O'Neil")), Variant(3.25)}));
    EXPECT_EQ(F("Codigo")->AsInteger(), 5);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Nombre || '|' || Importe || '|' || IFNULL(Alta, 'NULL') FROM CLIENTE "
                                    "WHERE Codigo = 5")),
              QStringLiteral("O'Neil|3.25|NULL"));
    EXPECT_EQ(query.RecordCount(), 5);
}

// The WHERE clause holds the key (Pedido, Linea) and the changed columns, all with the values
// first read. That finds the row even when its key is being changed, and makes the update miss if
// one of those columns has changed meanwhile.
TEST_F(ADOWriteBack, AnEditUpdatesTheChangedColumnsWhereTheKeyHasItsOriginalValues)
{
    OpenQuery(QStringLiteral("SELECT * FROM LINEA ORDER BY Pedido, Linea"));
    query.Edit();
    F("Linea")->SetAsInteger(5); // the key itself may change
    F("Articulo")->SetAsString(QStringLiteral("Z"));
    F("Cantidad")->Clear();
    query.Post();
    EXPECT_EQ(LastStatement(),
              QStringLiteral("UPDATE [LINEA] SET [Linea] = ?, [Articulo] = ?, [Cantidad] = NULL "
                             "WHERE [Pedido] = ? AND [Linea] = ? AND [Articulo] = ? AND [Cantidad] = ?"));
    // Two new values, then four original ones. The cleared Cantidad is written as a literal NULL
    // and takes no parameter in SET, but its old value 2 is still compared in WHERE.
    EXPECT_EQ(LastValues(), std::vector<Variant>({Variant(5), Variant(QStringLiteral("Z")), Variant(1), Variant(1),
                                                  Variant(QStringLiteral("A")), Variant(2)}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Articulo || '|' || IFNULL(Cantidad, 'NULL') FROM LINEA "
                                    "WHERE Pedido = 1 AND Linea = 5")),
              QStringLiteral("Z|NULL"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM LINEA WHERE Pedido = 1 AND Linea = 1")), QStringLiteral("0"));

    // An edit that changes nothing sends nothing.
    Log().Clear();
    // The row now holds "Z" from the first Post, so assigning "Z" again leaves no column to put in
    // a SET list.
    query.Edit();
    F("Articulo")->SetAsString(QStringLiteral("Z"));
    query.Post();
    EXPECT_TRUE(Log().Statements.isEmpty());
}

TEST_F(ADOWriteBack, ARowChangedByAnotherUserIsReportedNotOverwritten)
{
    OpenQuery(QStringLiteral("SELECT * FROM CLIENTE ORDER BY Codigo"));
    // The query still holds the name it read, "Ana". Its UPDATE compares Nombre with that, matches
    // no row, and the other user's "Ana M." survives.
    Scalar(QStringLiteral("UPDATE CLIENTE SET Nombre = 'Ana M.' WHERE Codigo = 1")); // another user
    query.Edit();
    F("Nombre")->SetAsString(QStringLiteral("Ana B."));
    EXPECT_EQ(ErrorOf([&] { query.Post(); }),
              QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was "
                             "last read."));
    query.Cancel();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = 1")), QStringLiteral("Ana M."));

    // A change to another column of the same row does not stand in the way.
    query.Edit();
    // This UPDATE compares the key and Importe. The held Nombre is out of date by now, but it is
    // not part of the edit and so is not compared.
    F("Importe")->SetAsFloat(11);
    query.Post();
    // Importe is compared inside the SQL, giving 1 or 0, so the result does not depend on how a
    // floating-point number is turned into text.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Nombre || '|' || (Importe = 11) FROM CLIENTE WHERE Codigo = 1")),
              QStringLiteral("Ana M.|1"));
}

// A delete compares the key alone, unlike an update. The key columns follow the order of the
// SELECT list, here Linea before Pedido, so the second row (Pedido 1, Linea 2) sends the values 2,
// 1.
TEST_F(ADOWriteBack, ADeleteIsADeleteByKey)
{
    OpenQuery(QStringLiteral("SELECT Articulo, Linea, Pedido FROM LINEA ORDER BY Pedido, Linea"));
    query.Next();
    query.Delete();
    EXPECT_EQ(LastStatement(), QStringLiteral("DELETE FROM [LINEA] WHERE [Linea] = ? AND [Pedido] = ?"));
    EXPECT_EQ(LastValues(), std::vector<Variant>({Variant(2), Variant(1)}));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(Articulo) FROM LINEA")), QStringLiteral("A,C"));
    EXPECT_EQ(query.RecordCount(), 2);
}

TEST_F(ADOWriteBack, NoRowAffectedIsAnErrorAndTheRowsHeldStay)
{
    OpenQuery(QStringLiteral("SELECT * FROM CLIENTE ORDER BY Codigo"));
    // A second connection removes the row, so the query's own rows and position know nothing of
    // it.
    TADOConnection other;
    other.SetConnectionString(connectionString);
    other.Open();
    other.Execute(QStringLiteral("DELETE FROM CLIENTE WHERE Codigo = 1"));

    const QString notFound =
        QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read.");
    query.Edit();
    F("Nombre")->SetAsString(QStringLiteral("Ana María"));
    EXPECT_EQ(ErrorOf([&] { query.Post(); }), notFound);
    // The failed Post leaves the edit open with the user's text in it; Cancel is what brings back
    // "Ana".
    EXPECT_EQ(query.State(), dsEdit);
    query.Cancel();
    EXPECT_EQ(F("Nombre")->AsString(), QStringLiteral("Ana"));

    // The delete affects no row, so the dataset must not drop its own either: it keeps four rows
    // and stays on Codigo 1.
    EXPECT_EQ(ErrorOf([&] { query.Delete(); }), notFound);
    EXPECT_EQ(query.RecordCount(), 4);
    EXPECT_EQ(F("Codigo")->AsInteger(), 1);
}

TEST_F(ADOWriteBack, ARowOfABlockReadThroughADerivedTableIsWrittenBack)
{
    // The last block's shape, loaded by an auxiliary query and cloned into
    // the dataset that shows it; the auxiliary query is closed afterwards.
    const QString block = QStringLiteral("SELECT Codigo, Nombre, Importe FROM (SELECT Codigo, Nombre, Importe"
                                         "      FROM CLIENTE ORDER BY Codigo DESC LIMIT 2) AS C ORDER BY Codigo");
    TADOQuery aux;
    aux.SetConnection(&connection);
    aux.SQL().SetText(block);
    aux.Open();
    TADOQuery table;
    table.SetConnection(&connection);
    // The clone must keep the rows and what is needed to write them, including the statement for
    // Requery, because its source is closed on the next line.
    table.Clone(&aux);
    aux.Close();
    Log().Clear();

    ASSERT_EQ(table.RecordCount(), 2);
    // The block holds Codigo 3 and 4, so this is row 4. The UPDATE names CLIENTE, the table
    // beneath the derived table, and not the alias C.
    table.Last();
    table.Edit();
    table.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Darío"));
    table.Post();
    EXPECT_EQ(Log().Statements.last(),
              QStringLiteral("UPDATE [CLIENTE] SET [Nombre] = ? WHERE [Codigo] = ? AND [Nombre] = ?"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = 4")), QStringLiteral("Darío"));

    table.Append();
    table.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Elena"));
    table.Post();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Codigo"))->AsInteger(), 5);

    // Row 3, Carmen, goes. Rows 1, 2, 4 and 5 remain in the table.
    table.First();
    table.Delete();
    EXPECT_EQ(Log().Statements.last(), QStringLiteral("DELETE FROM [CLIENTE] WHERE [Codigo] = ?"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(Nombre) FROM CLIENTE")), QStringLiteral("Ana,Bruno,Darío,Elena"));

    // Requery runs the block's statement again: the last two rows now.
    table.Requery();
    // The statement went through the SQL line list, which ends the line with a break when it gives
    // the text back.
    EXPECT_EQ(Log().Statements.last(), block + QStringLiteral("\r\n"));
    ASSERT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Darío"));
    table.Next();
    EXPECT_EQ(table.FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Elena"));
}

// Three refusals with different causes: a row without key columns cannot be found again for an
// update or delete, a computed column leaves no table to insert into, and a column of the joined
// table is refused on assignment, before any Post.
TEST_F(ADOWriteBack, RowsWithoutKeyOrBaseTableAreNotWritten)
{
    OpenQuery(QStringLiteral("SELECT Texto FROM NOTAS"));
    query.Edit();
    F("Texto")->SetAsString(QStringLiteral("z"));
    EXPECT_EQ(ErrorOf([&] { query.Post(); }),
              QStringLiteral("Insufficient key column information for updating or refreshing."));
    query.Cancel();
    EXPECT_EQ(ErrorOf([&] { query.Delete(); }),
              QStringLiteral("Insufficient key column information for updating or refreshing."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(Texto) FROM NOTAS")), QStringLiteral("x,y"));

    query.Close();
    OpenQuery(QStringLiteral("SELECT COUNT(*) AS Total FROM CLIENTE"));
    query.Append();
    EXPECT_EQ(ErrorOf([&] { query.Post(); }),
              QStringLiteral("Insufficient base table information for updating or refreshing."));
    query.Cancel();

    // Columns of a second table of a join are read-only; the first table's
    // are written.
    query.Close();
    OpenQuery(QStringLiteral("SELECT C.Codigo, C.Nombre, L.Articulo FROM CLIENTE C JOIN LINEA L "
                             "ON L.Pedido = C.Codigo ORDER BY L.Pedido, L.Linea"));
    query.Edit();
    EXPECT_EQ(ErrorOf([&] { F("Articulo")->SetAsString(QStringLiteral("Q")); }),
              QStringLiteral("Field 'Articulo' cannot be modified"));
    F("Nombre")->SetAsString(QStringLiteral("Ana B."));
    query.Post();
    EXPECT_EQ(LastStatement(), QStringLiteral("UPDATE [CLIENTE] SET [Nombre] = ? WHERE [Codigo] = ? AND [Nombre] = ?"));
}

TEST_F(ADOWriteBack, WritesBelongToTheConnectionsTransaction)
{
    OpenQuery(QStringLiteral("SELECT * FROM CLIENTE ORDER BY Codigo"));
    // The edit and the delete go through this connection, so one rollback undoes both and the four
    // original names are back.
    connection.BeginTrans();
    query.Edit();
    F("Nombre")->SetAsString(QStringLiteral("Anabel"));
    query.Post();
    query.Next();
    query.Delete();
    connection.RollbackTrans();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(Nombre) FROM CLIENTE")),
              QStringLiteral("Ana,Bruno,Carmen,Dario"));

    // Rows outliving their connection refuse to be written.
    query.Open();
    TADOQuery clone;
    // The clone is given no connection of its own, so closing the connection closes the query but
    // leaves the clone open. Editing touches only held rows and still works; Post is where the
    // closed connection is noticed.
    clone.Clone(&query);
    connection.Close();
    EXPECT_FALSE(query.Active());
    ASSERT_TRUE(clone.Active());
    clone.Edit();
    clone.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(ErrorOf([&] { clone.Post(); }), QStringLiteral("Operation is not allowed when the object is closed."));
}
