// Records read, tested, changed, deleted and summed by position or field
// values on document lines of the embedded engine, and the renumbering that
// frees a line.
#include "RegistrosPrueba.h"

#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/rtl/DateTime.h"

#include <memory>

namespace {

// Ordered by the primary key so that snapshots can be compared by index: entries 0 to 2 are the
// lines of document 1 and entry 3 is the line of document 2.
const char* const SeleccionLineas = "SELECT Documento, Linea, Texto, Notas, Importe, Fecha FROM LINEAS "
                                    "ORDER BY Documento, Linea";

// Fixture with two tables of compound keys: LINEAS, keyed by document and line number, and AGENDA,
// keyed by day and start time. The tests pass "lineas" to the services as the caller's own table,
// and use the variants that take a table name to see that they work apart from it.
class RegistrosPorPosicion : public EntornoModulo {
protected:
    // Plain pointer to the table owned by propia, valid from the end of SetUp until TearDown
    // releases it.
    TKVOTable* lineas = nullptr;
    std::unique_ptr<TKVOTable> propia;

    // The base class goes first because the statements, the module and the table all need its
    // environment. The messages are cleared last, so that a test checking them sees just those of
    // its own calls.
    void SetUp() override
    {
        EntornoModulo::SetUp();
        CodigoUsuarioActual = QStringLiteral("ANA");
        CamposUsuario();
        // Before the module: it keeps the catalogue answers it reads.
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.LINEAS (Documento INT NOT NULL, Linea INT NOT NULL, "
                             "Texto VARCHAR(40) NULL, Notas TEXT NULL, Importe DECIMAL(12,2) NULL, Fecha DATETIME NULL, "
                             "CONSTRAINT LINEAS_Clave1 PRIMARY KEY (Documento, Linea))");
        // The second index, on Texto. The tests ask for it both as "Clave2" and by this full name.
        Ejecutar("EMPRESA1", "CREATE INDEX LINEAS_Clave2 ON dbo.LINEAS (Texto)");
        Ejecutar("EMPRESA1", "INSERT INTO LINEAS VALUES (1, 1, 'Uno', 'a' + CHAR(13) + CHAR(10) + 'b', 10.5, "
                             "'03/05/2024'), (1, 2, 'Dos', '', 20, '03/07/2024'), "
                             "(1, 3, 'Tres', 'x|y' + CHAR(13) + CHAR(10) + 'z', 30.25, '03/06/2024'), "
                             "(2, 1, 'Otro', '', 5, NULL)");
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.AGENDA (Dia DATETIME NOT NULL, HoraInicio DATETIME NOT NULL, "
                             "Texto VARCHAR(40) NULL, CONSTRAINT AGENDA_Clave1 PRIMARY KEY (Dia, HoraInicio))");
        // The hours are stored on 30 December 1899, day zero of a TDateTime, so the column holds a
        // time with no date part. Two rows share 5 March and the third is on the 6th, which lets a
        // test ask for the record before the first one of a day.
        Ejecutar("EMPRESA1", "INSERT INTO AGENDA VALUES ('03/05/2024', '12/30/1899 09:15:00', 'Primera'), "
                             "('03/05/2024', '12/30/1899 10:30:00', 'Cita'), ('03/06/2024', '12/30/1899 08:00:00', 'Otra')");
        modulo.reset(new TModuloDatos(Application()));
        propia = std::make_unique<TKVOTable>(marco);
        propia->SetDatabaseName("EMPRESA1");
        propia->SetTableName("LINEAS");
        propia->Open();
        lineas = propia.get();
        ListaMensajes.clear();
    }
    // propia was opened through marco, which this class does not own, so it is released before the
    // base class cleans up.
    void TearDown() override
    {
        propia.reset();
        EntornoModulo::TearDown();
    }

    // A snapshot of the whole table, one text per row, to be compared before and after a change.
    QStringList Todo() const { return Filas("EMPRESA1", SeleccionLineas); }
    // The key of the record the caller's table stands on, written like the positions the services
    // take, for example "1;3".
    QString Actual() const
    {
        return lineas->FieldByName("Documento")->AsString() + u';' + lineas->FieldByName("Linea")->AsString();
    }
    // Turns an array answer into texts, where a NULL field becomes an empty one. The loops over
    // cases test for Null first, since a Null answer means that there is no record.
    static QStringList Textos(const Variant& v)
    {
        QStringList lista;
        for (const Variant& e : v.Items())
            lista << e.AsString();
        return lista;
    }
};

// The services are called while the arrays of cases are being built, in the order written; the
// loops just compare the answers.
TEST_F(RegistrosPorPosicion, ReadingServicesAnswerTextsOrNull)
{
    // One query names no table and the other names LINEAS with a filter on document 1.
    // ExisteRegistro still finds 2;1 through the second, so it looks in the table the query names
    // and not among the query's own rows.
    TKVOQuery sinTabla(marco), conTabla(marco);
    sinTabla.SQL().SetText("SELECT 1 AS Uno");
    conTabla.SQL().SetText("SELECT * FROM LINEAS WHERE Documento = 1");
    struct Caso {
        const char* que;
        Variant resultado;
        QStringList esperado; // empty: Null
    };
    const Caso casos[] = {
        {"a line by its key", TModuloDatos::MirarRegistro(lineas, "1;3;", "Texto;Linea"), {"Tres", "3"}},
        {"every field", TModuloDatos::MirarRegistro(lineas, "2;1;", ""), {"2", "1", "Otro", "", "5", ""}},
        {"a name that is no field", TModuloDatos::MirarRegistro(lineas, "2;1;", "Texto;NoExiste"), {"Otro", ""}},
        {"the line before 3", TModuloDatos::MirarRegistro(lineas, "1;Ant:3;", "Linea;Texto"), {"2", "Dos"}},
        {"before a document's first line", TModuloDatos::MirarRegistro(lineas, "2;Ant:1;", "Linea"), {}},
        {"before the table's first line", TModuloDatos::MirarRegistro(lineas, "1;Ant:1;", "Linea"), {}},
        {"a missing line", TModuloDatos::MirarRegistro(lineas, "1;9;", "Linea"), {}},
        {"before a missing line", TModuloDatos::MirarRegistro(lineas, "1;Ant:9;", "Linea"), {}},
        {"a memo's line breaks", TModuloDatos::ConsultarRegistro(lineas, "Documento;Linea;", "1;1;", "Notas;Texto;"),
         {"a·b", "Uno", ""}},
        {"by other fields", TModuloDatos::ConsultarRegistroSinTabla("LINEAS", "Texto", "Otro", "Documento;Linea"),
         {"2", "1", ""}},
        {"no row qualifies", TModuloDatos::ConsultarRegistro(lineas, "Documento;", "7;", "Texto;Linea"), {}},
        {"a quote in a value", TModuloDatos::ConsultarRegistro(lineas, "Texto", "O'Otro", "Texto;Linea"), {}},
        {"a field list that is no SQL", TModuloDatos::ConsultarRegistro(lineas, "Linea", "1", "Texto FROM X--"), {}},
        {"a table by name", TModuloDatos::MirarRegistroSinTabla("LINEAS", "1;2", "Texto"), {"Dos"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // No record must be a Null answer, which is different from an array whose items are empty,
        // as the one for an unknown field name is.
        if (c.esperado.isEmpty())
            EXPECT_TRUE(c.resultado.IsNull());
        else
            EXPECT_EQ(Textos(c.resultado), c.esperado);
    }

    struct Existe {
        const char* que;
        bool resultado, esperado;
    };
    // The second index is accepted by its short name or its full one. An index, table or field
    // that does not exist answers false, the same as a value that no row has.
    const Existe pruebas[] = {
        {"a table's row", TModuloDatos::ExisteRegistro(lineas, "1;2;"), true},
        {"a table's missing row", TModuloDatos::ExisteRegistro(lineas, "1;9;"), false},
        {"a query's table", TModuloDatos::ExisteRegistro(&conTabla, "2;1"), true},
        {"a query naming no table", TModuloDatos::ExisteRegistro(&sinTabla, "1;1"), false},
        {"no component", TModuloDatos::ExisteRegistro(nullptr, "1;1"), false},
        {"by a second index", TModuloDatos::ExisteRegistroSinTablaIndiceAlt("LINEAS", "Tres", "Clave2"), true},
        {"by its full name", TModuloDatos::ExisteRegistroSinTablaIndiceAlt("LINEAS", "Tres", "LINEAS_Clave2"), true},
        {"a value of no row", TModuloDatos::ExisteRegistroSinTablaIndiceAlt("LINEAS", "Cuatro", "Clave2"), false},
        {"an index that does not exist", TModuloDatos::ExisteRegistroSinTablaIndiceAlt("LINEAS", "Tres", "Clave9"),
         false},
        {"a table that does not exist", TModuloDatos::ExisteRegistroSinTablaIndiceAlt("NADA", "1", "Clave2"), false},
        {"located by name", TModuloDatos::LocalizarRegistroSinTabla("LINEAS", "1;Tres", "Documento;Texto"), true},
        {"not located", TModuloDatos::LocalizarRegistroSinTabla("LINEAS", "2;Tres", "Documento;Texto"), false},
        {"a field that does not exist", TModuloDatos::LocalizarRegistroSinTabla("LINEAS", "1", "NoExiste"), false},
    };
    for (const Existe& p : pruebas)
        EXPECT_EQ(p.resultado, p.esperado) << p.que;
    // The names that do not exist must not raise a message either: the caller learns of them just
    // by the Null or false answer.
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
}

// The time in a key may be given as "10:30" or as the full text of TimeToStr, and both reach the
// same row. The match is exact, so "10:31" finds nothing, and "Ant:10:30" shows that a time keeps
// its own colon after the prefix. Before 08:00 on the 6th comes a row of the 5th, which is another
// leading value and so Null.
TEST_F(RegistrosPorPosicion, TimeKeysAreReadAndWrittenInTheTimeFormat)
{
    TKVOTable agenda(marco);
    agenda.SetDatabaseName("EMPRESA1");
    agenda.SetTableName("AGENDA");
    agenda.Open();
    // The key texts are made with DateToStr and TimeToStr, so they follow the application's
    // formats instead of a fixed one.
    const QString dia = DateToStr(EncodeDate(2024, 3, 5));
    const QString nueve = TimeToStr(EncodeTime(9, 15, 0, 0)), diez = TimeToStr(EncodeTime(10, 30, 0, 0));
    struct Caso {
        QString posicion;
        QStringList esperado; // empty: Null
    };
    const Caso casos[] = {
        {dia + ";10:30", {diez, "Cita"}},
        {dia + ";" + diez + ";", {diez, "Cita"}},
        {dia + ";Ant:10:30", {nueve, "Primera"}},
        // the record before is of another day
        {DateToStr(EncodeDate(2024, 3, 6)) + ";Ant:08:00", {}},
        {dia + ";10:31", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.posicion.toStdString());
        const Variant v = TModuloDatos::MirarRegistro(&agenda, c.posicion, "HoraInicio;Texto");
        if (c.esperado.isEmpty())
            EXPECT_TRUE(v.IsNull());
        else
            EXPECT_EQ(Textos(v), c.esperado);
    }
    // The edit changes a key field, so the row leaves 09:15 and has to be read back at 09:45. It
    // comes after the reading cases because they expect "Primera" at its first time.
    EXPECT_TRUE(TModuloDatos::EditarRegistro(&agenda, dia + ";09:15", "Texto;HoraInicio", "Movida;09:45"));
    EXPECT_EQ(Textos(TModuloDatos::MirarRegistro(&agenda, dia + ";09:45", "Texto")), QStringList({"Movida"}));
}

TEST_F(RegistrosPorPosicion, LocatingMovesTheCallersTableAndItsTwinDoesNot)
{
    // Starting on 1;1 makes it visible whether the call by table name, which finds 1;3, moves this
    // table.
    lineas->First();
    EXPECT_TRUE(TModuloDatos::LocalizarRegistroSinTabla("LINEAS", "1;3", "Documento;Linea"));
    EXPECT_EQ(Actual(), "1;1");
    EXPECT_TRUE(TModuloDatos::LocalizarRegistro(lineas, "1;3", "Documento;Linea"));
    EXPECT_EQ(Actual(), "1;3");
    // one field takes the whole text
    EXPECT_TRUE(TModuloDatos::LocalizarRegistro(lineas, "Otro", "Texto"));
    EXPECT_EQ(Actual(), "2;1");
    // With one field the value is not split, so the final ";" is part of the text looked for and
    // no row has "Otro;". In a position such as "1;2;" the same final separator changes nothing.
    EXPECT_FALSE(TModuloDatos::LocalizarRegistro(lineas, "Otro;", "Texto"));
    // reading by position leaves the caller's table where it was
    EXPECT_FALSE(TModuloDatos::MirarRegistro(lineas, "1;2", "Texto").IsNull());
    EXPECT_EQ(Actual(), "2;1");
}

// A true answer does not mean that a record was changed: a position that is missing, short or
// empty also gives true. Of the cases without changes, just the unknown field gives false.
TEST_F(RegistrosPorPosicion, EditingAndDeletingChangeOnlyTheRecordAtThePosition)
{
    const QStringList antes = Todo();
    struct Caso {
        const char* que;
        bool resultado, esperado;
    };
    // All these calls have run once the array is built, so one comparison with the first snapshot
    // covers them together. In "Texto;Nada" the first field exists, and it must stay unwritten
    // when the second is refused.
    const Caso sinCambios[] = {
        {"edit of a missing position", TModuloDatos::EditarRegistro(lineas, "1;9;", "Texto", "X"), true},
        {"edit with a position too short", TModuloDatos::EditarRegistro(lineas, "7", "Texto", "X"), true},
        {"edit of an empty position", TModuloDatos::EditarRegistro(lineas, "", "Texto", "X"), true},
        {"edit without fields", TModuloDatos::EditarRegistro(lineas, "1;1;", "", "X"), true},
        {"edit of a field that does not exist", TModuloDatos::EditarRegistro(lineas, "1;1;", "Texto;Nada", "X;Y"),
         false},
        {"delete of a missing position", TModuloDatos::EliminarRegistro(lineas, "1;9;"), true},
        {"delete of an empty position", TModuloDatos::EliminarRegistro(lineas, ""), true},
        {"twin's delete of a missing position", TModuloDatos::EliminarRegistroSinTabla("LINEAS", "3;1"), true},
    };
    for (const Caso& c : sinCambios)
        EXPECT_EQ(c.resultado, c.esperado) << c.que;
    EXPECT_EQ(Todo(), antes);

    // the caller's table on the line edited shows the new text
    lineas->FindKey({Variant("1"), Variant("2")});
    // Fields and values are paired by place: Texto takes "Dos'bis", whose quote is kept as data,
    // and Notas takes "n". The table already stands on 1;2 and is not moved or reopened here
    // before its field is read.
    EXPECT_TRUE(TModuloDatos::EditarRegistro(lineas, "1;2;", "Texto;Notas", "Dos'bis;n"));
    EXPECT_EQ(lineas->FieldByName("Texto")->AsString(), "Dos'bis");
    EXPECT_TRUE(TModuloDatos::EditarRegistroSinTabla("dbo.LINEAS", "2;1", "Texto", "Otra"));
    EXPECT_TRUE(TModuloDatos::EliminarRegistroSinTabla("LINEAS", "1;1"));
    EXPECT_TRUE(TModuloDatos::EliminarRegistro(lineas, "1;3;"));
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Documento, Linea, Texto, Notas FROM LINEAS ORDER BY Documento, Linea"),
              QStringList({"1|2|Dos'bis|n", "2|1|Otra|"}));
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
}

// Zero is the answer for no matching rows and also for a column that cannot be summed, so the
// number alone does not tell the two apart.
TEST_F(RegistrosPorPosicion, SumsByFieldValuesLeaveTheCallersQueryOpen)
{
    // a caller reading the module's shared query keeps it
    modulo->Query1->SetDatabaseName("EMPRESA1");
    modulo->Query1->SQL().SetText("SELECT Linea FROM LINEAS ORDER BY Documento, Linea");
    modulo->Query1->Open();
    // The second row has Linea 2. Had a sum reopened the query, it would be back on the first row,
    // with Linea 1.
    modulo->Query1->Next();
    struct Caso {
        const char* que;
        double suma, esperada;
    };
    // Without field names SumaColumnaTabla takes those of the table's index, so "1" means document
    // 1 and gives 60.75. With "Linea" and "1" it adds the first line of both documents, 10.5 + 5 =
    // 15.5.
    const Caso casos[] = {
        {"one document", TModuloDatos::SumaColumnaTablaSinTabla("LINEAS", "Documento;", "1;", "Importe"), 60.75},
        {"two fields", TModuloDatos::SumaColumnaTablaSinTabla("LINEAS", "Documento;Texto", "1;Dos", "Importe"), 20},
        {"an empty value is no condition", TModuloDatos::SumaColumnaTablaSinTabla("LINEAS", "Documento;Texto", ";Dos",
                                                                                  "Importe"),
         20},
        {"no rows", TModuloDatos::SumaColumnaTablaSinTabla("LINEAS", "Documento", "7", "Importe"), 0},
        {"every row", TModuloDatos::SumaColumnaTablaSinTabla("LINEAS", "", "", "Importe"), 65.75},
        {"a column that does not exist", TModuloDatos::SumaColumnaTablaSinTabla("LINEAS", "", "", "Nada"), 0},
        {"a column that is no name", TModuloDatos::SumaColumnaTablaSinTabla("LINEAS", "", "", "1);DROP TABLE X--"),
         0},
        {"the table's index fields", TModuloDatos::SumaColumnaTabla(lineas, "", "1", "Importe"), 60.75},
        {"a table's fields", TModuloDatos::SumaColumnaTabla(lineas, "Linea", "1", "Importe"), 15.5},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(c.suma, c.esperada) << c.que;
    // Checked with ASSERT because the next line reads a field, which needs the query open.
    ASSERT_TRUE(modulo->Query1->Active());
    EXPECT_EQ(modulo->Query1->Fields(0)->AsString(), "2");
    modulo->Query1->Close();
}

TEST_F(RegistrosPorPosicion, InsertingALineMovesTheLinesFromItOn)
{
    const QStringList antes = Todo();
    ASSERT_EQ(antes.size(), 4);
    lineas->FindKey({Variant("1"), Variant("2")});
    ASSERT_EQ(Actual(), "1;2");
    EXPECT_TRUE(TModuloDatos::InsertaLineaTablaOK(lineas, lineas->GetBookmark()));
    // every field of the old lines 2 and 3 under their new numbers, memo
    // line breaks and "|" included; the other document untouched
    QStringList esperado = antes;
    // The first four characters of a row are its key, "1|2|", so replacing them leaves the other
    // columns as they were. The new numbers keep the order, so the rows stay at the same indexes.
    esperado[1].replace(0, 4, "1|3|");
    esperado[2].replace(0, 4, "1|4|");
    EXPECT_EQ(Todo(), esperado);
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();

    // a line that is gone: the warning, and nothing moves
    const QStringList despues = Todo();
    TKVOTable otra(marco);
    otra.SetDatabaseName("EMPRESA1");
    otra.SetTableName("LINEAS");
    otra.Open();
    otra.FindKey({Variant("1"), Variant("4")});
    const QByteArray marca = otra.GetBookmark();
    Ejecutar("EMPRESA1", "DELETE FROM LINEAS WHERE Documento = 1 AND Linea = 4");
    EXPECT_FALSE(TModuloDatos::InsertaLineaTablaOK(lineas, marca));
    EXPECT_EQ(Mensajes(), QStringList({"¡ Se ha producido un error insertando la línea !"}));
    EXPECT_EQ(Todo(), despues.mid(0, 2) + despues.mid(3));
    EXPECT_FALSE(TModuloDatos::InsertaLineaTablaOK(nullptr, marca));
}

} // namespace
