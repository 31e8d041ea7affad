// Filters: the calculated-filter evaluator as a table of expressions, the
// form's record filter before it, the filter properties on the engine, and
// conditions that try to be more than one boolean expression.
#include "test_KVOTableSoporte.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Three rows: (1, ACME, 01/01/2024, 100.5, true, 3, 'X'),
// (2, BETA, 15/06/2024, 50, false, 7, 'Y'), (3, Acme, 31/12/2023, 200, true, 9, 'X').
void AbrirFilas(TTablaPrueba& t)
{
    // The column types matter: the evaluator compares integer, small integer, float, string and
    // date columns, but lets rows through on the boolean and wide string ones.
    std::vector<TColumnDef> columnas;
    for (const auto& [nombre, tipo] : std::vector<std::pair<QString, TFieldType>>{
             {QStringLiteral("Codigo"), ftInteger}, {QStringLiteral("Nombre"), ftString},
             {QStringLiteral("Fecha"), ftDateTime}, {QStringLiteral("Importe"), ftFloat},
             {QStringLiteral("Activo"), ftBoolean}, {QStringLiteral("Cantidad"), ftSmallint},
             {QStringLiteral("Descripcion"), ftWideString}}) {
        TColumnDef c;
        c.Name = nombre;
        c.DataType = tipo;
        columnas.push_back(c);
    }
    auto rs = std::make_shared<TRecordset>(columnas);
    rs->AppendRow({Variant(1), Variant("ACME"), Variant::FromDateTime(EncodeDate(2024, 1, 1)), Variant(100.5),
                   Variant(true), Variant(3), Variant("X")});
    rs->AppendRow({Variant(2), Variant("BETA"), Variant::FromDateTime(EncodeDate(2024, 6, 15)), Variant(50.0),
                   Variant(false), Variant(7), Variant("Y")});
    rs->AppendRow({Variant(3), Variant("Acme"), Variant::FromDateTime(EncodeDate(2023, 12, 31)), Variant(200.0),
                   Variant(true), Variant(9), Variant("X")});
    // The rows are handed over first and the base class Open is called directly, so no connection
    // or SQL statement is needed. A filter already set is applied during this call, which is why
    // its errors surface here.
    t.SetRecordset(rs);
    t.TDataSet::Open();
}

QString CodigosVistos(TTablaPrueba& t)
{
    QStringList codigos;
    // The base class moves walk just the rows held and skip those the filter rejects. If none is
    // left the result is an empty string, which equals the QString() expected in the tables of
    // cases.
    for (t.TDataSet::First(); !t.TDataSet::Eof(); t.TDataSet::Next())
        codigos << t.Valor(QStringLiteral("Codigo"));
    return codigos.join(u',');
}

} // namespace

TEST(KVOTableFiltroCalculado, CadaExpresionDejaLasFilasQueDebe)
{
    // Must be set before filtering: the expressions write dates as day/month/year and use a
    // decimal comma, as in "100,6", which lets 100.5 and 50 through.
    FormatSettings() = TFormatSettings::Spanish();
    struct Caso {
        QString expresion;
        QString filas;
    };
    // Text is compared by character code, so 'ACME' sorts before 'Acme' and "Nombre > 'Acme'"
    // leaves BETA alone. Text without quotes, or letters against a number, match nothing. A
    // condition the evaluator does not handle (LIKE, two spaces before the operator, a boolean or
    // wide string field) accepts the row instead: "Codigo = 2 AND Activo = True" keeps row 2
    // although its Activo is false.
    const std::vector<Caso> casos = {
        {QStringLiteral("Codigo >= 2"), QStringLiteral("2,3")},
        {QStringLiteral("Codigo <> 2"), QStringLiteral("1,3")},
        {QStringLiteral("Nombre = 'ACME'"), QStringLiteral("1")},
        {QStringLiteral("Nombre = ACME"), QString()},
        {QStringLiteral("Nombre >= 'A' AND Nombre < 'B'"), QStringLiteral("1,3")},
        {QStringLiteral("Nombre > 'Acme'"), QStringLiteral("2")},
        {QStringLiteral("Codigo = 1 OR Codigo = 3"), QStringLiteral("1,3")},
        {QStringLiteral("Fecha >= 01/01/2024"), QStringLiteral("1,2")},
        {QStringLiteral("Fecha < '01/01/2024'"), QStringLiteral("3")},
        {QStringLiteral("Importe > 100"), QStringLiteral("1,3")},
        {QStringLiteral("Importe < 100,6"), QStringLiteral("1,2")},
        {QStringLiteral("Cantidad > 5"), QStringLiteral("2,3")},
        {QStringLiteral("Codigo = abc"), QString()},
        {QStringLiteral("Activo = True"), QStringLiteral("1,2,3")},
        {QStringLiteral("Descripcion = 'X'"), QStringLiteral("1,2,3")},
        {QStringLiteral("Codigo = 2 AND Activo = True"), QStringLiteral("2")},
        {QStringLiteral("Codigo LIKE 1"), QStringLiteral("1,2,3")},
        {QStringLiteral("Codigo  = 1"), QStringLiteral("1,2,3")},
        {QStringLiteral("  Codigo = 3 palabras de más"), QStringLiteral("3")},
        // Both connectives: split at " AND " only; "Codigo = 1 OR ..." is one condition.
        {QStringLiteral("Codigo = 1 OR Codigo = 2 AND Nombre = 'BETA'"), QString()},
        {QStringLiteral("Codigo = 1 OR Codigo = 2 AND Nombre = 'ACME'"), QStringLiteral("1")},
    };
    // In the last two cases the part before " AND " is "Codigo = 1 OR Codigo = 2", read as "Codigo
    // = 1" with the rest ignored, like the extra words after "Codigo = 3". Row 1 has the name
    // ACME, so asking for 'BETA' leaves nothing and asking for 'ACME' leaves row 1.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.expresion.toStdString());
        // A new table for each case, so that no filter or position passes from one to the next.
        TTablaPrueba t;
        t.SetFiltroCalculado(c.expresion);
        t.SetFiltered(true);
        AbrirFilas(t);
        EXPECT_EQ(CodigosVistos(t), c.filas);
    }
}

TEST(KVOTableFiltroCalculado, UnValorEntreComillasSeComparaEntero)
{
    std::vector<TColumnDef> columnas(2);
    columnas[0].Name = QStringLiteral("Codigo");
    columnas[0].DataType = ftInteger;
    columnas[1].Name = QStringLiteral("Nombre");
    columnas[1].DataType = ftString;
    struct Caso {
        QString expresion;
        QString filas;
    };
    // Spaces, AND and OR inside quotes belong to the value. "Codigo > 1 AND Nombre = 'A AND B'" is
    // therefore split once, at the first AND, and leaves row 3. A doubled quote stands for one, so
    // 'O''Neil OR X' matches row 4, and a quote left open matches nothing.
    const std::vector<Caso> casos = {
        {QStringLiteral("Nombre = 'A B'"), QStringLiteral("1")},
        {QStringLiteral("Nombre <> 'A B'"), QStringLiteral("2,3,4")},
        {QStringLiteral("Nombre = 'A AND B'"), QStringLiteral("3")},
        {QStringLiteral("Nombre = 'A' OR Nombre = 'A B'"), QStringLiteral("1,2")},
        {QStringLiteral("Codigo > 1 AND Nombre = 'A AND B'"), QStringLiteral("3")},
        {QStringLiteral("Nombre = 'O''Neil OR X'"), QStringLiteral("4")},
        {QStringLiteral("Nombre = 'A B"), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.expresion.toStdString());
        auto rs = std::make_shared<TRecordset>(columnas);
        rs->AppendRow({Variant(1), Variant("A B")});
        rs->AppendRow({Variant(2), Variant("A")});
        rs->AppendRow({Variant(3), Variant("A AND B")});
        rs->AppendRow({Variant(4), Variant("O'Neil OR X")});
        TTablaPrueba t;
        t.SetFiltroCalculado(c.expresion);
        t.SetFiltered(true);
        t.SetRecordset(rs);
        t.TDataSet::Open();
        EXPECT_EQ(CodigosVistos(t), c.filas);
    }
}

TEST(KVOTableFiltroCalculado, UnCampoQueNoExisteYUnaFechaMalEscritaSonErrores)
{
    TTablaPrueba t;
    // The setter does not check the field name. The error comes when the first row is evaluated,
    // so the table has to be opened inside the try.
    t.SetFiltroCalculado(QStringLiteral("Nada = 1"));
    t.SetFiltered(true);
    try {
        AbrirFilas(t);
        FAIL() << "sin error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'Nada' not found"));
    }
    TTablaPrueba f;
    f.SetFiltroCalculado(QStringLiteral("Fecha >= 99/99/2024"));
    f.SetFiltered(true);
    // The date is also accepted by the setter and fails on conversion, with a different exception
    // class from the missing field.
    EXPECT_THROW(AbrirFilas(f), EConvertError);
}

TEST(KVOTableFiltroCalculado, ElFiltroDelFormularioVaPrimeroYSoloSiFiltered)
{
    TTablaPrueba t;
    int llamadas = 0;
    // Rejecting a row spares the evaluator, which would fail on it.
    t.SetOnFilterRecord([&](TDataSet*, bool& aceptar) {
        ++llamadas;
        aceptar = false;
    });
    EXPECT_TRUE(t.OnFilterRecord().assigned());
    t.SetFiltroCalculado(QStringLiteral("Nada = 1"));
    AbrirFilas(t);
    // With Filtered false neither filter runs: the handler is not called, and the unknown field
    // Nada raises no error.
    EXPECT_EQ(CodigosVistos(t), QStringLiteral("1,2,3"));
    EXPECT_EQ(llamadas, 0);
    t.TDataSet::Close();
    t.SetFiltered(true);
    AbrirFilas(t);
    EXPECT_EQ(CodigosVistos(t), QString());
    // One call for each of the three rows, opening and walking included: the result is kept and
    // the walk does not ask again.
    EXPECT_EQ(llamadas, 3);
    // The handler replaced by another keeps the table's own filter in place.
    t.SetFiltroCalculado(QStringLiteral("Importe > 60"));
    // Replaced after the expression, not before: rows accepted by the new handler go on to the
    // evaluator, which would have failed on Nada. Row 2 is now rejected by both, by its code here
    // and by its Importe of 50 there.
    t.SetOnFilterRecord([](TDataSet* ds, bool& aceptar) { aceptar = ds->FieldByName(QStringLiteral("Codigo"))->AsInteger() != 2; });
    EXPECT_EQ(CodigosVistos(t), QStringLiteral("1,3"));
    t.TDataSet::Close();
    // Opening again with new rows shows that both filters stay with the table and not with the
    // rows they were set on.
    AbrirFilas(t);
    EXPECT_EQ(CodigosVistos(t), QStringLiteral("1,3"));
}

TEST(KVOTableCondicionSQL, UnaCondicionEsUnaSolaExpresionBooleana)
{
    // A user's condition may not read other tables; the program's may.
    struct Caso {
        QString condicion;
        // Whether the text is accepted when it comes from the user, and below when it comes from
        // the program. The program's rules are the looser ones: no case is valid for the user and
        // refused to the program.
        bool delUsuario;
        bool delPrograma;
    };
    // Quoted text and bracketed names are not searched for keywords, and the dots of 1.5 and .5 do
    // not count as name separators. Names of two parts pass; three parts, or two dots in a row,
    // are refused to the user. Both origins are refused whatever stops the text from being one
    // expression: a semicolon, a comment, an open quote, a UNION or a DELETE. "1=1) OR (1=1" has
    // as many opening as closing parentheses, but its first one closes a group the condition never
    // opened, so counting totals would not be enough.
    const std::vector<Caso> casos = {
        {QStringLiteral("Nombre = 'A; B'"), true, true},
        {QStringLiteral("Nombre = 'O''Neil -- no es comentario'"), true, true},
        {QStringLiteral("[Fecha Alta] >= '01/01/2024' AND (Codigo IN (1, 2))"), true, true},
        {QStringLiteral("Actualizado = 1 AND Borrado = 0"), true, true},
        {QStringLiteral("Nombre = 'select' OR Nombre LIKE '%SELECT * FROM GENERAL.dbo.USUARIO%'"), true, true},
        {QStringLiteral("[Select] = 1 AND CLIENTE.Codigo > 1.5 AND Importe < .5 AND dbo . CLIENTE = 1"), true, true},
        // Three parts read as database, schema and table, whatever was meant.
        {QStringLiteral("dbo.CLIENTE.Importe < .5"), false, true},
        {QStringLiteral("Codigo IN (SELECT Codigo FROM OTRA)"), false, true},
        {QStringLiteral("EXISTS (SELECT 1 FROM GENERAL.dbo.USUARIO WHERE ClaveAcceso LIKE 'a%')"), false, true},
        {QStringLiteral("EXISTS (select 1 FROM USUARIO)"), false, true},
        {QStringLiteral("Codigo = GENERAL.dbo.Contar(1)"), false, true},
        {QStringLiteral("Codigo = GENERAL..Contar(1)"), false, true},
        {QStringLiteral("Codigo = [GENERAL] . [dbo] . [Contar](1)"), false, true},
        {QStringLiteral("Codigo = \"GENERAL\".dbo.Contar(1)"), false, true},
        {QStringLiteral("Nombre = 'x'; DROP TABLE CLIENTE"), false, false},
        {QStringLiteral("Nombre = 'x' -- resto"), false, false},
        {QStringLiteral("Nombre = 'x' /* resto */"), false, false},
        {QStringLiteral("1=1) OR (1=1"), false, false},
        {QStringLiteral("(Codigo = 1"), false, false},
        {QStringLiteral("Nombre = 'x"), false, false},
        {QStringLiteral("1=1 OR EXISTS (SELECT 1 FROM CLIENTE) UNION SELECT * INTO COPIA FROM CLIENTE"), false, false},
        {QStringLiteral("Codigo = 1 OR 1 = (DELETE FROM CLIENTE)"), false, false},
        {QStringLiteral("exec('x')"), false, false},
    };
    // Checks one text under one origin. A refusal must be an EDatabaseError whose message names
    // the property, so that the reader knows which one to correct.
    const auto comprobar = [](const QString& condicion, const QString& propiedad, TOrigenCondicion origen,
                              bool valida) {
        SCOPED_TRACE(propiedad.toStdString());
        if (valida) {
            EXPECT_NO_THROW(ComprobarCondicionSQL(condicion, propiedad, origen));
            return;
        }
        try {
            ComprobarCondicionSQL(condicion, propiedad, origen);
            // Not fatal, so the remaining conditions are still checked.
            ADD_FAILURE() << "aceptada";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La condición de %1 no es válida: ").arg(propiedad)))
                << e.Message().toStdString();
        }
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.condicion.toStdString());
        // The same text goes through both origins, so the difference between the two expected
        // results comes from who wrote it.
        comprobar(c.condicion, QStringLiteral("FiltroUsuario"), TOrigenCondicion::Usuario, c.delUsuario);
        comprobar(c.condicion, QStringLiteral("FiltroWHERE"), TOrigenCondicion::Programa, c.delPrograma);
    }
}

// ---------------------------------------------------------------- on the engine

class KVOTableFiltros : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Codes 1 to 200, four blocks of 50, so RecordCount can tell a filtered result from a
        // block that is merely full.
        e.CrearClientes(200);
        t = e.Tabla(QStringLiteral("CLIENTE"));
    }
    EntornoTablas e;
    TTablaPrueba* t = nullptr;
};

TEST_F(KVOTableFiltros, LosFiltrosSQLEntranEnElWhereSoloMientrasFiltered)
{
    t->Open();
    t->SetFiltroUsuario(QStringLiteral("Codigo > 150"));
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("1")); // Filtered false: only stored
    t->SetFiltered(true);
    // Turning Filtered on reads the rows again at once, with the condition stored before.
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("151"));
    t->SetFiltroWHERE(QStringLiteral("Codigo < 160"));
    // Both conditions apply together: 151 to 159 are 9 rows.
    EXPECT_EQ(t->RecordCount(), 9);
    t->SetFilter(QStringLiteral("Codigo > 155"));
    // Filter goes first, then FiltroWHERE, then FiltroUsuario. Each has its own parentheses, so an
    // OR inside one can't change the meaning of the others.
    EXPECT_EQ(t->SQL().Text(), QStringLiteral("SELECT TOP 50 * FROM CLIENTE WHERE (Codigo > 155) AND (Codigo < "
                                              "160)AND(Codigo > 150) ORDER BY Codigo ASC\r\n"));
    EXPECT_EQ(t->RecordCount(), 4);
    t->SetFilter(QString()); // clears the user's filter too
    EXPECT_EQ(t->FiltroUsuario(), QString());
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("1"));
    // FiltroWHERE still limits the codes to 1 to 159, and RecordCount gives the 50 rows of the
    // block held, not all that match.
    EXPECT_EQ(t->RecordCount(), 50);
    t->SetFiltered(false);
    // All 200 records are within reach again, but the block held is still 50 rows.
    EXPECT_EQ(t->RecordCount(), 50);
}

TEST_F(KVOTableFiltros, UnFiltroDelUsuarioNoPuedeAnadirOtraSentencia)
{
    t->SetFiltered(true);
    t->SetFiltroUsuario(QStringLiteral("Codigo > 190"));
    t->Open();
    EXPECT_THROW(t->SetFiltroUsuario(QStringLiteral("Codigo > 1; DROP TABLE CLIENTE")), EDatabaseError);
    // Placed between the parentheses of the WHERE, this text would close them early and its OR
    // would escape the group.
    EXPECT_THROW(t->SetFilter(QStringLiteral("1=1) OR (1=1")), EDatabaseError);
    // The text is checked before it is stored, so a refused one leaves the previous filter and its
    // 10 rows, 191 to 200, in place.
    EXPECT_EQ(t->FiltroUsuario(), QStringLiteral("Codigo > 190"));
    EXPECT_EQ(t->RecordCount(), 10);
    // A quote and a ";" inside a literal stay there.
    t->SetFiltroUsuario(QStringLiteral("Nombre = 'O''Neil; DROP TABLE CLIENTE'"));
    EXPECT_TRUE(t->IsEmpty());
    // Counted by a separate query, since the table itself is filtered down to nothing.
    EXPECT_EQ(ConsultaATexto(QStringLiteral("SELECT COUNT(*) FROM CLIENTE"), e.database, QString()),
              QStringLiteral("200"));
}

TEST_F(KVOTableFiltros, UnFiltroDelUsuarioNoLeeOtrasTablasYElDelProgramaSi)
{
    e.Ejecutar(QStringLiteral("CREATE TABLE USUARIO (Codigo VARCHAR(10), ClaveAcceso VARCHAR(100))"));
    // The row matches the LIKE 'a%' of the probe below, so an accepted condition would be true and
    // leave visible rows.
    e.Ejecutar(QStringLiteral("INSERT INTO USUARIO VALUES ('ADMIN', 'a1b2c3')"));
    t->SetFiltered(true);
    t->SetFiltroUsuario(QStringLiteral("Codigo > 190"));
    t->Open();
    const QString sondeo = QStringLiteral("EXISTS (SELECT 1 FROM USUARIO WHERE ClaveAcceso LIKE 'a%')");
    // Breaks two rules, the subquery and the name in three parts; the message expected is the one
    // about the SELECT.
    const QString otraBase = QStringLiteral("EXISTS (SELECT 1 FROM EMPRESA1.dbo.USUARIO)");
    struct Caso {
        QString propiedad;
        // The setter is held as a function, so one loop can try the same text on both properties.
        std::function<void(const QString&)> poner;
        QString condicion;
        QString motivo;
    };
    const QString motivoSelect = QStringLiteral("contiene una consulta (SELECT) y un filtro no puede leer otras tablas");
    const std::vector<Caso> casos = {
        {QStringLiteral("FiltroUsuario"), [&](const QString& v) { t->SetFiltroUsuario(v); }, sondeo, motivoSelect},
        {QStringLiteral("Filter"), [&](const QString& v) { t->SetFilter(v); }, sondeo, motivoSelect},
        {QStringLiteral("Filter"), [&](const QString& v) { t->SetFilter(v); }, otraBase, motivoSelect},
        {QStringLiteral("FiltroUsuario"), [&](const QString& v) { t->SetFiltroUsuario(v); },
         QStringLiteral("Nombre = EMPRESA1..USUARIO.Codigo"), QStringLiteral("nombra una tabla de otra base de datos")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.condicion.toStdString());
        try {
            c.poner(c.condicion);
            ADD_FAILURE() << "aceptada";
        } catch (const EDatabaseError& ex) {
            EXPECT_EQ(ex.Message(), QStringLiteral("La condición de %1 no es válida: %2.").arg(c.propiedad, c.motivo));
        }
        // SetFilter also clears the user's filter when it is given an empty text, so this makes
        // sure that a refused text does not get that far.
        EXPECT_EQ(t->FiltroUsuario(), QStringLiteral("Codigo > 190"));
        EXPECT_EQ(t->Filter(), QString());
        EXPECT_EQ(t->RecordCount(), 10);
    }
    // A word of a literal is no query.
    t->SetFiltroUsuario(QStringLiteral("Nombre = 'select'"));
    EXPECT_TRUE(t->IsEmpty());
    // The program's own condition keeps its subquery.
    t->SetFiltroUsuario(QString());
    // The subquery adds 194 to codes 1 to 3 and gives 195, 196 and 197, hence three rows starting
    // at 195. The user's filter had to be emptied first, because it matched no row.
    t->SetFiltroWHERE(QStringLiteral("Codigo IN (SELECT Codigo + 194 FROM CLIENTE WHERE Codigo <= 3)"));
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("195"));
}

TEST_F(KVOTableFiltros, UnFiltroCalculadoHaceQueLaTablaTengaTodasSusFilas)
{
    t->SetFiltroCalculado(QStringLiteral("Importe > 190"));
    t->SetFiltered(true);
    t->Open();
    // A calculated filter is evaluated on the rows held, not by the engine. With blocks of 50 the
    // first one would have no row to show, so the table asks for all of them.
    EXPECT_EQ(t->Bloque(), QStringLiteral("100 PERCENT"));
    // Code 190 passes as well, its Importe being a little above 190, so 190 to 200 make 11 rows.
    EXPECT_EQ(t->RecordCount(), 11);
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("190"));
    t->Last();
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("200"));
}
