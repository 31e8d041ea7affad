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
    t.SetRecordset(rs);
    t.TDataSet::Open();
}

QString CodigosVistos(TTablaPrueba& t)
{
    QStringList codigos;
    for (t.TDataSet::First(); !t.TDataSet::Eof(); t.TDataSet::Next())
        codigos << t.Valor(QStringLiteral("Codigo"));
    return codigos.join(u',');
}

} // namespace

TEST(KVOTableFiltroCalculado, CadaExpresionDejaLasFilasQueDebe)
{
    FormatSettings() = TFormatSettings::Spanish();
    struct Caso {
        QString expresion;
        QString filas;
    };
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
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.expresion.toStdString());
        TTablaPrueba t;
        t.SetFiltroCalculado(c.expresion);
        t.SetFiltered(true);
        AbrirFilas(t);
        EXPECT_EQ(CodigosVistos(t), c.filas);
    }
}

TEST(KVOTableFiltroCalculado, UnCampoQueNoExisteYUnaFechaMalEscritaSonErrores)
{
    TTablaPrueba t;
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
    EXPECT_EQ(CodigosVistos(t), QStringLiteral("1,2,3"));
    EXPECT_EQ(llamadas, 0);
    t.TDataSet::Close();
    t.SetFiltered(true);
    AbrirFilas(t);
    EXPECT_EQ(CodigosVistos(t), QString());
    EXPECT_EQ(llamadas, 3);
    // The handler replaced by another keeps the table's own filter in place.
    t.SetFiltroCalculado(QStringLiteral("Importe > 60"));
    t.SetOnFilterRecord([](TDataSet* ds, bool& aceptar) { aceptar = ds->FieldByName(QStringLiteral("Codigo"))->AsInteger() != 2; });
    EXPECT_EQ(CodigosVistos(t), QStringLiteral("1,3"));
    t.TDataSet::Close();
    AbrirFilas(t);
    EXPECT_EQ(CodigosVistos(t), QStringLiteral("1,3"));
}

TEST(KVOTableCondicionSQL, UnaCondicionEsUnaSolaExpresionBooleana)
{
    struct Caso {
        QString condicion;
        bool valida;
    };
    const std::vector<Caso> casos = {
        {QStringLiteral("Nombre = 'A; B'"), true},
        {QStringLiteral("Nombre = 'O''Neil -- no es comentario'"), true},
        {QStringLiteral("[Fecha Alta] >= '01/01/2024' AND (Codigo IN (1, 2))"), true},
        {QStringLiteral("Codigo IN (SELECT Codigo FROM OTRA)"), true},
        {QStringLiteral("Actualizado = 1 AND Borrado = 0"), true},
        {QStringLiteral("Nombre = 'x'; DROP TABLE CLIENTE"), false},
        {QStringLiteral("Nombre = 'x' -- resto"), false},
        {QStringLiteral("Nombre = 'x' /* resto */"), false},
        {QStringLiteral("1=1) OR (1=1"), false},
        {QStringLiteral("(Codigo = 1"), false},
        {QStringLiteral("Nombre = 'x"), false},
        {QStringLiteral("1=1 OR EXISTS (SELECT 1 FROM CLIENTE) UNION SELECT * INTO COPIA FROM CLIENTE"), false},
        {QStringLiteral("Codigo = 1 OR 1 = (DELETE FROM CLIENTE)"), false},
        {QStringLiteral("exec('x')"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.condicion.toStdString());
        if (c.valida) {
            EXPECT_NO_THROW(ComprobarCondicionSQL(c.condicion, QStringLiteral("FiltroUsuario")));
        } else {
            try {
                ComprobarCondicionSQL(c.condicion, QStringLiteral("FiltroUsuario"));
                ADD_FAILURE() << "aceptada";
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La condición de FiltroUsuario no es válida: ")))
                    << e.Message().toStdString();
            }
        }
    }
}

// ---------------------------------------------------------------- on the engine

class KVOTableFiltros : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("151"));
    t->SetFiltroWHERE(QStringLiteral("Codigo < 160"));
    EXPECT_EQ(t->RecordCount(), 9);
    t->SetFilter(QStringLiteral("Codigo > 155"));
    EXPECT_EQ(t->SQL().Text(), QStringLiteral("SELECT TOP 50 * FROM CLIENTE WHERE (Codigo > 155) AND (Codigo < "
                                              "160)AND(Codigo > 150) ORDER BY Codigo ASC\r\n"));
    EXPECT_EQ(t->RecordCount(), 4);
    t->SetFilter(QString()); // clears the user's filter too
    EXPECT_EQ(t->FiltroUsuario(), QString());
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("1"));
    EXPECT_EQ(t->RecordCount(), 50);
    t->SetFiltered(false);
    EXPECT_EQ(t->RecordCount(), 50);
}

TEST_F(KVOTableFiltros, UnFiltroDelUsuarioNoPuedeAnadirOtraSentencia)
{
    t->SetFiltered(true);
    t->SetFiltroUsuario(QStringLiteral("Codigo > 190"));
    t->Open();
    EXPECT_THROW(t->SetFiltroUsuario(QStringLiteral("Codigo > 1; DROP TABLE CLIENTE")), EDatabaseError);
    EXPECT_THROW(t->SetFilter(QStringLiteral("1=1) OR (1=1")), EDatabaseError);
    EXPECT_EQ(t->FiltroUsuario(), QStringLiteral("Codigo > 190"));
    EXPECT_EQ(t->RecordCount(), 10);
    // A quote and a ";" inside a literal stay there.
    t->SetFiltroUsuario(QStringLiteral("Nombre = 'O''Neil; DROP TABLE CLIENTE'"));
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_EQ(ConsultaATexto(QStringLiteral("SELECT COUNT(*) FROM CLIENTE"), e.database, QString()),
              QStringLiteral("200"));
}

TEST_F(KVOTableFiltros, UnFiltroCalculadoHaceQueLaTablaTengaTodasSusFilas)
{
    t->SetFiltroCalculado(QStringLiteral("Importe > 190"));
    t->SetFiltered(true);
    t->Open();
    EXPECT_EQ(t->Bloque(), QStringLiteral("100 PERCENT"));
    EXPECT_EQ(t->RecordCount(), 11);
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("190"));
    t->Last();
    EXPECT_EQ(t->Valor(QStringLiteral("Codigo")), QStringLiteral("200"));
}
