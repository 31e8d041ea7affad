// The SQL texts of the table's block queries, byte for byte, built without a
// server: the index is given by hand and the current record is one row.
#include "test_KVOTableSoporte.h"

#include "platform/db/TRecordset.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives the column type for a type name of the index. The names are compared exactly, and any
// other name, "varchar" or an empty one included, becomes a string.
TFieldType TipoColumna(const QString& tipo)
{
    if (tipo == QLatin1String("int"))
        return ftInteger;
    if (tipo == QLatin1String("decimal"))
        return ftFloat;
    if (tipo == QLatin1String("datetime"))
        return ftDateTime;
    return ftString;
}

// The table open on one row holding the key values given.
void AbrirFila(TTablaPrueba& t, const QStringList& campos, const QStringList& tipos, const std::vector<Variant>& fila)
{
    std::vector<TColumnDef> columnas;
    for (int i = 0; i < campos.size(); ++i) {
        TColumnDef c;
        c.Name = campos[i];
        // value(i) gives an empty string past the end of the list, so a column without a type is a
        // string column. The cases without an index depend on this.
        c.DataType = TipoColumna(tipos.value(i));
        columnas.push_back(c);
    }
    auto rs = std::make_shared<TRecordset>(columnas);
    // With no values the table still opens, but without a current record.
    if (!fila.empty())
        rs->AppendRow(fila);
    t.SetRecordset(rs);
    // The base Open is called by name so that no override of the table runs: the rows handed over
    // are used as they are and no server is needed.
    t.TDataSet::Open();
}

// One call of ConstruirSQL with the state of the table before it and the exact text expected. The
// cases are filled by position, so a new field belongs at the end with a default value, or the
// values of the existing cases would shift.
struct CasoSQL {
    const char* nombre;
    QString tabla;
    QStringList campos;
    QStringList tipos;
    std::vector<Variant> fila; // the current record; none: a closed table
    QString modo;
    // Values looked for by the find modes. They may be fewer than the key fields, and then only
    // the leading fields are compared.
    QStringList valores;
    // Block size asked for by the caller; when empty, the mode and the state of the table decide
    // it.
    QString tamano;
    QString esperado;
    QString descendentes = QString();
    QString rango = QString();
    QString filtro = QString();
    // With a data source, findkey reads an ordered block starting at the key, so that there are
    // rows to show after it; without one it reads just the row equal to the key.
    bool conFuente = false;
};

const QStringList kCL = {QStringLiteral("Codigo"), QStringLiteral("Linea")};
const QStringList kII = {QStringLiteral("int"), QStringLiteral("int")};
// The current record of most cases, and so the source of the '7' and '3' in the conditions of next
// and prior.
const std::vector<Variant> k73 = {Variant(7), Variant(3)};
const QString kTabla = QStringLiteral("LINEA");

// A compound key is compared field by field. After (7, 3), next takes the rows with Codigo 7 and a
// greater Linea, or with a greater Codigo: (7, 4) and (8, 1) match, (6, 9) does not. last and
// prior need the rows nearest the end or the current record, so an inner query takes TOP in
// reverse order and the outer one restores the order of the table. Runs of blanks inside the texts
// are part of what is compared.
std::vector<CasoSQL> Casos()
{
    // Tail of the cases with both fields ascending and a single query. Those with an inner query
    // carry two opposite orders and are written out in full.
    const QString asc = QStringLiteral(" ORDER BY Codigo ASC, Linea ASC");
    // On a descending field the comparison turns around as well as the order: with Linea
    // descending, next asks for Linea < '3'. Field names must match exactly, so "linea;Lin" leaves
    // Linea ascending. Integers and strings go in quotes, a quote inside a value is doubled, and a
    // decimal goes bare with six places, 12.5 as 12.500000. Without index fields the order is by
    // column 1, and next uses 1=2, which no row meets.
    return {
        {"una clave, tabla cerrada", QStringLiteral("CLIENTE"), {QStringLiteral("Codigo")}, {QStringLiteral("int")}, {},
         QStringLiteral("first"), {}, {}, QStringLiteral("SELECT TOP 50 * FROM CLIENTE ORDER BY Codigo ASC")},
        {"first", kTabla, kCL, kII, k73, QStringLiteral("first"), {}, {},
         QStringLiteral("SELECT TOP 50 Codigo,Linea FROM LINEA") + asc},
        {"range con rango", kTabla, kCL, kII, k73, QStringLiteral("range"), {}, {},
         QStringLiteral("SELECT TOP 50 Codigo,Linea FROM LINEA WHERE ((Codigo = '7'))") + asc, {},
         QStringLiteral("(Codigo = '7')")},
        {"last", kTabla, kCL, kII, k73, QStringLiteral("last"), {}, {},
         QStringLiteral("SELECT Codigo,Linea FROM (SELECT TOP 50 Codigo,Linea      FROM LINEA      ORDER BY Codigo "
                        "DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC")},
        {"last con filtro", kTabla, kCL, kII, k73, QStringLiteral("last"), {}, {},
         QStringLiteral("SELECT Codigo,Linea FROM (SELECT TOP 50 Codigo,Linea      FROM LINEA WHERE (Linea > 1)      "
                        "ORDER BY Codigo DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC"),
         {}, {}, QStringLiteral("Linea > 1")},
        {"next", kTabla, kCL, kII, k73, QStringLiteral("next"), {}, {},
         QStringLiteral("SELECT TOP 1000 Codigo,Linea FROM LINEA WHERE ((Codigo = '7' AND Linea > '3') OR ((Codigo > "
                        "'7')))") + asc},
        {"next con rango", kTabla, kCL, kII, k73, QStringLiteral("next"), {}, {},
         QStringLiteral("SELECT TOP 1000 Codigo,Linea FROM LINEA WHERE ((Codigo = '7' AND Linea > '3') OR ((Codigo > "
                        "'7')))         AND ((Codigo = '7'))") + asc,
         {}, QStringLiteral("(Codigo = '7')")},
        {"prior", kTabla, kCL, kII, k73, QStringLiteral("prior"), {}, {},
         QStringLiteral("SELECT Codigo,Linea FROM (SELECT TOP 1000 Codigo,Linea      FROM LINEA      WHERE ((Codigo "
                        "= '7' AND Linea < '3') OR ((Codigo < '7')))      ORDER BY Codigo DESC, Linea DESC) AS C "
                        "ORDER BY Codigo ASC, Linea ASC")},
        {"prior con filtro", kTabla, kCL, kII, k73, QStringLiteral("prior"), {}, {},
         QStringLiteral("SELECT Codigo,Linea FROM (SELECT TOP 1000 Codigo,Linea      FROM LINEA      WHERE ((Codigo "
                        "= '7' AND Linea < '3') OR ((Codigo < '7')))           AND (Linea > 1)      ORDER BY Codigo "
                        "DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC"),
         {}, {}, QStringLiteral("Linea > 1")},
        {"probe con tamaño 1", kTabla, kCL, kII, k73, QStringLiteral("next"), {}, QStringLiteral("1"),
         QStringLiteral("SELECT TOP 1 Codigo,Linea FROM LINEA WHERE ((Codigo = '7' AND Linea > '3') OR ((Codigo > "
                        "'7')))") + asc},
        {"findkey sin fuente: igualdad", kTabla, kCL, kII, k73, QStringLiteral("findkey"),
         {QStringLiteral("7"), QStringLiteral("3")}, {},
         QStringLiteral("SELECT Codigo,Linea FROM LINEA WHERE (Codigo = '7' AND Linea = '3')")},
        {"findkey sin fuente con rango", kTabla, kCL, kII, k73, QStringLiteral("findkey"),
         {QStringLiteral("7"), QStringLiteral("3")}, {},
         QStringLiteral("SELECT Codigo,Linea FROM LINEA WHERE (Codigo = '7' AND Linea = '3')         AND ((Codigo = "
                        "'7'))"),
         {}, QStringLiteral("(Codigo = '7')")},
        {"findkey con fuente: bloque desde la clave", kTabla, kCL, kII, k73, QStringLiteral("findkey"),
         {QStringLiteral("7"), QStringLiteral("3")}, {},
         QStringLiteral("SELECT TOP 50 Codigo,Linea FROM LINEA WHERE ((Codigo = '7' AND Linea>= '3') OR "
                        "((Codigo>'7')))") + asc,
         {}, {}, {}, true},
        {"findkey con fuente, un valor", kTabla, kCL, kII, k73, QStringLiteral("findkey"), {QStringLiteral("7")}, {},
         QStringLiteral("SELECT TOP 50 Codigo,Linea FROM LINEA WHERE ((Codigo>= '7'))") + asc, {}, {}, {}, true},
        {"findnearest", kTabla, kCL, kII, k73, QStringLiteral("findnearest"), {QStringLiteral("7"), QStringLiteral("3")},
         QStringLiteral("1"),
         QStringLiteral("SELECT TOP 1 Codigo,Linea FROM LINEA WHERE ((Codigo = '7' AND Linea>= '3') OR "
                        "((Codigo>'7')))") + asc},
        {"findnearest con filtro", kTabla, kCL, kII, k73, QStringLiteral("findnearest"), {QStringLiteral("7")}, {},
         QStringLiteral("SELECT TOP 1000 Codigo,Linea FROM LINEA WHERE ((Codigo>= '7'))         AND (Linea > 1)") + asc,
         {}, {}, QStringLiteral("Linea > 1")},
        {"modo desconocido", kTabla, kCL, kII, k73, QStringLiteral("todos"), {}, {}, QString()},
        {"tres campos, next", QStringLiteral("FACTURA"),
         {QStringLiteral("Empresa"), QStringLiteral("Serie"), QStringLiteral("Numero")},
         {QStringLiteral("int"), QStringLiteral("varchar"), QStringLiteral("int")},
         {Variant(1), Variant("A"), Variant(5)}, QStringLiteral("next"), {}, {},
         QStringLiteral("SELECT TOP 1000 Empresa,Serie,Numero FROM FACTURA WHERE ((Empresa = '1' AND Serie = 'A' AND "
                        "Numero > '5') OR ((Empresa = '1' AND Serie > 'A') OR ((Empresa > '1')))) ORDER BY Empresa "
                        "ASC, Serie ASC, Numero ASC")},
        {"tres campos, dos valores buscados", QStringLiteral("FACTURA"),
         {QStringLiteral("Empresa"), QStringLiteral("Serie"), QStringLiteral("Numero")},
         {QStringLiteral("int"), QStringLiteral("varchar"), QStringLiteral("int")},
         {Variant(1), Variant("A"), Variant(5)}, QStringLiteral("findnearest"), {QStringLiteral("1"), QStringLiteral("A")},
         QStringLiteral("1"),
         QStringLiteral("SELECT TOP 1 Empresa,Serie,Numero FROM FACTURA WHERE ((Empresa = '1' AND Serie>= 'A') OR "
                        "((Empresa>'1'))) ORDER BY Empresa ASC, Serie ASC, Numero ASC")},
        {"comilla en la clave", QStringLiteral("SERIE"), {QStringLiteral("Serie")}, {QStringLiteral("varchar")},
         {Variant("O'B")}, QStringLiteral("next"), {}, {},
         QStringLiteral("SELECT TOP 1000 Serie FROM SERIE WHERE ((Serie > 'O''B')) ORDER BY Serie ASC")},
        {"fecha y decimal", QStringLiteral("PRECIO"), {QStringLiteral("Fecha"), QStringLiteral("Importe")},
         {QStringLiteral("datetime"), QStringLiteral("decimal")},
         {Variant::FromDateTime(EncodeDate(2024, 3, 15)), Variant(12.5)}, QStringLiteral("prior"), {}, {},
         QStringLiteral("SELECT Fecha,Importe FROM (SELECT TOP 1000 Fecha,Importe      FROM PRECIO      WHERE ((Fecha = "
                        "'03/15/2024' AND Importe < 12.500000) OR ((Fecha < '03/15/2024')))      ORDER BY Fecha DESC, "
                        "Importe DESC) AS C ORDER BY Fecha ASC, Importe ASC")},
        {"descendente, first", kTabla, kCL, kII, k73, QStringLiteral("first"), {}, {},
         QStringLiteral("SELECT TOP 50 Codigo,Linea FROM LINEA ORDER BY Codigo ASC, Linea DESC"),
         QStringLiteral("Linea")},
        {"descendente, last", kTabla, kCL, kII, k73, QStringLiteral("last"), {}, {},
         QStringLiteral("SELECT Codigo,Linea FROM (SELECT TOP 50 Codigo,Linea      FROM LINEA      ORDER BY Codigo "
                        "DESC, Linea ASC) AS C ORDER BY Codigo ASC, Linea DESC"),
         QStringLiteral("Linea")},
        {"descendente, next sigue el orden", kTabla, kCL, kII, k73, QStringLiteral("next"), {}, {},
         QStringLiteral("SELECT TOP 1000 Codigo,Linea FROM LINEA WHERE ((Codigo = '7' AND Linea < '3') OR ((Codigo > "
                        "'7'))) ORDER BY Codigo ASC, Linea DESC"),
         QStringLiteral("Linea")},
        {"descendente, prior sigue el orden", kTabla, kCL, kII, k73, QStringLiteral("prior"), {}, {},
         QStringLiteral("SELECT Codigo,Linea FROM (SELECT TOP 1000 Codigo,Linea      FROM LINEA      WHERE ((Codigo "
                        "= '7' AND Linea > '3') OR ((Codigo < '7')))      ORDER BY Codigo DESC, Linea ASC) AS C ORDER "
                        "BY Codigo ASC, Linea DESC"),
         QStringLiteral("Linea")},
        {"descendente por nombre exacto", kTabla, kCL, kII, k73, QStringLiteral("first"), {}, {},
         QStringLiteral("SELECT TOP 50 Codigo,Linea FROM LINEA ORDER BY Codigo ASC, Linea ASC"),
         QStringLiteral("linea;Lin")},
        {"sin índice, tabla cerrada", QStringLiteral("SINCLAVE"), {}, {}, {}, QStringLiteral("first"), {}, {},
         QStringLiteral("SELECT TOP 50 * FROM SINCLAVE ORDER BY 1 ASC")},
        {"sin índice, next no selecciona nada", QStringLiteral("SINCLAVE"), {}, {}, {Variant(1)}, QStringLiteral("next"),
         {}, {}, QStringLiteral("SELECT TOP 1000 A FROM SINCLAVE WHERE ((1=2)) ORDER BY 1 ASC")},
        {"sin índice, last", QStringLiteral("SINCLAVE"), {}, {}, {Variant(1)}, QStringLiteral("last"), {}, {},
         QStringLiteral("SELECT A FROM (SELECT TOP 50 A      FROM SINCLAVE      ORDER BY 1 DESC) AS C ORDER BY 1 ASC")},
    };
}

} // namespace

TEST(KVOTableSQL, ConstruirSQLDaElTextoExactoDeCadaModo)
{
    FormatSettings() = TFormatSettings::Spanish();
    // Global, and read when a date is written: 15 March 2024 becomes '03/15/2024'. It is cleared
    // at the end so that later tests do not inherit it.
    FormatoFechaSQLActivo = QStringLiteral("mm/dd/yyyy");
    MensajesSimples mensajes;
    for (const CasoSQL& caso : Casos()) {
        SCOPED_TRACE(caso.nombre);
        // A new table for each case, so that no range, filter or descending field passes to the
        // next one.
        TTablaPrueba t;
        t.SetTableName(caso.tabla);
        t.Indice(caso.campos, caso.tipos);
        t.SetDescendingFields(caso.descendentes);
        t.Rango() = caso.rango;
        if (!caso.filtro.isEmpty()) {
            // A filter enters the text only while Filtered is true, so both are set.
            t.SetFilter(caso.filtro);
            t.SetFiltered(true);
        }
        TDataSource fuente;
        // A plain data source with no grid is enough to change what findkey builds.
        if (caso.conFuente)
            t.MyDataSource = &fuente;
        // A table without an index still needs a column for its open row; this is the A seen in
        // the expected texts of those cases.
        QStringList columnas = caso.campos.isEmpty() ? QStringList{QStringLiteral("A")} : caso.campos;
        // Without a row the table stays closed and has no columns to name, which is why those
        // cases expect SELECT *.
        if (!caso.fila.empty())
            AbrirFila(t, columnas, caso.tipos, caso.fila);
        // The whole text is compared, blanks included, because tables send it as it is built. An
        // unknown mode gives an empty text.
        EXPECT_EQ(t.ConstruirSQL(caso.modo, caso.valores, caso.tamano), caso.esperado);
    }
    // No case may show a message, not even the one with an unknown mode.
    EXPECT_TRUE(mensajes.mensajes.isEmpty());
    FormatoFechaSQLActivo.clear();
}

TEST(KVOTableSQL, FindKeyDeUnaTablaQueSirveListasLeeTodasLasFilasSinTop)
{
    TNonVisualComponent formulario;
    // The form owns both the table and the lookup field, which are linked only through that owner
    // and LookupDataSet.
    auto* t = new TTablaPrueba(&formulario);
    t->SetTableName(kTabla);
    t->Indice(kCL, kII);
    auto* lookup = new TStringField(&formulario);
    lookup->SetFieldKind(fkLookup);
    // From here on the table serves the list of a lookup field, and such a list needs every row
    // and not just those near one key.
    lookup->LookupDataSet = t;
    AbrirFila(*t, kCL, kII, k73);
    // The value 7 leaves no trace in the text: there is no WHERE and no TOP, only the order of the
    // index.
    EXPECT_EQ(t->ConstruirSQL(QStringLiteral("findkey"), {QStringLiteral("7")}),
              QStringLiteral("SELECT Codigo,Linea FROM LINEA ORDER BY Codigo ASC, Linea ASC"));
    // The block size is recorded as the whole table even though the text carries no TOP.
    EXPECT_EQ(t->Bloque(), QStringLiteral("100 PERCENT"));
    t->SetFilter(QStringLiteral("Linea > 1"));
    t->SetFiltered(true);
    // The filter still limits the list; only the key looked for is left out. The three blanks
    // before WHERE are part of the text.
    EXPECT_EQ(t->ConstruirSQL(QStringLiteral("findkey"), {QStringLiteral("7")}),
              QStringLiteral("SELECT Codigo,Linea FROM LINEA   WHERE (Linea > 1) ORDER BY Codigo ASC, Linea ASC"));
}

TEST(KVOTableSQL, CalculaRangoFiltroUneRangoYFiltrosSoloMientrasFiltered)
{
    struct Caso {
        const char* nombre;
        // The four sources of conditions. Each one is given without outer parentheses, and an
        // empty one must leave neither "()" nor a loose AND.
        QString rango, filtro, where, usuario;
        bool filtrado;
        QString esperado;
    };
    const QString R = QStringLiteral("Codigo = '7'");
    const QString F = QStringLiteral("Linea > 1");
    const QString W = QStringLiteral("Estado = 2");
    const QString U = QStringLiteral("Nombre LIKE 'A%'");
    // The range stands apart from Filtered: with it false the other three disappear and the range
    // remains. The blanks around AND depend on the neighbours: the user's filter follows the WHERE
    // filter as ")AND(", but follows the range or the plain filter as ") AND (". The texts are
    // compared exactly, so changing a separator breaks these cases.
    const std::vector<Caso> casos = {
        {"nada", {}, {}, {}, {}, true, QString()},
        {"solo rango", R, {}, {}, {}, true, QStringLiteral("(Codigo = '7')")},
        {"sin Filtered solo el rango", R, F, W, U, false, QStringLiteral("(Codigo = '7')")},
        {"los cuatro", R, F, W, U, true,
         QStringLiteral("(Codigo = '7') AND (Linea > 1) AND (Estado = 2)AND(Nombre LIKE 'A%')")},
        {"where y usuario", {}, {}, W, U, true, QStringLiteral("(Estado = 2)AND(Nombre LIKE 'A%')")},
        {"filtro y usuario", {}, F, {}, U, true, QStringLiteral("(Linea > 1) AND (Nombre LIKE 'A%')")},
        {"rango y usuario", R, {}, {}, U, true, QStringLiteral("(Codigo = '7') AND (Nombre LIKE 'A%')")},
        {"solo where", {}, {}, W, {}, true, QStringLiteral("(Estado = 2)")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The table is neither opened nor given an index, since the conditions are joined from
        // these four texts and Filtered alone.
        TTablaPrueba t;
        t.Rango() = c.rango;
        t.SetFiltroWHERE(c.where);
        t.SetFilter(c.filtro);
        t.SetFiltroUsuario(c.usuario);
        t.SetFiltered(c.filtrado);
        EXPECT_EQ(t.CalculaRangoFiltro(), c.esperado);
    }
}

namespace {

// A component that says how it uses a table and which one. It is created under the form that owns
// the table, so the table can find it there and learn that it must hold every row. The data set is
// only pointed to and may be null, which means that it uses some other table or none.
class TInformePrueba : public TNonVisualComponent, public TKVOUsuarioTabla {
public:
    TInformePrueba(TComponent* owner, TUso uso, TDataSet* dataSet) : TNonVisualComponent(owner), m_uso(uso), m_ds(dataSet) {}
    TUso UsoTabla() const override { return m_uso; }
    TDataSet* DataSetUsado() const override { return m_ds; }

private:
    TUso m_uso;
    TDataSet* m_ds;
};

} // namespace

// The size is checked through Bloque() after building a text. The plain cases give 50 or 1000
// according to the mode, and each other case adds one condition to a new table, so a failure names
// the rule that broke.
TEST(KVOTableSQL, ElTamanoDelBloqueSigueSusReglasEnOrden)
{
    struct Caso {
        const char* nombre;
        // Runs on the table while it is still closed. It receives the form, the source and the
        // grid so that a case can connect just what its rule needs.
        std::function<void(TTablaPrueba&, TNonVisualComponent&, TFuentePrueba&, TGridPrueba&)> preparar;
        QString modo;
        QString tamano;
        QString esperado;
    };
    const auto nada = [](TTablaPrueba&, TNonVisualComponent&, TFuentePrueba&, TGridPrueba&) {};
    // With nothing special, first and last take 50 and next, prior and findnearest take 1000.
    // NumRegistrosBloqueInicial replaces the 50, and a size from the caller replaces the one of
    // the mode, but Mostrar0Percent wins over the caller. A record filter, a calculated filter, a
    // list, a report, a visible grid with multiple selection or a non-unique index needs the whole
    // table. A master source asks for all rows only in range mode, where the detail rows of one
    // master are read; its first still takes 50.
    const std::vector<Caso> casos = {
        {"first", nada, QStringLiteral("first"), {}, QStringLiteral("50")},
        {"last, range y findkey", nada, QStringLiteral("last"), {}, QStringLiteral("50")},
        {"next", nada, QStringLiteral("next"), {}, QStringLiteral("1000")},
        {"prior", nada, QStringLiteral("prior"), {}, QStringLiteral("1000")},
        {"findnearest", nada, QStringLiteral("findnearest"), {}, QStringLiteral("1000")},
        {"tamaño inicial cambiado",
         [](TTablaPrueba& t, auto&, auto&, auto&) { t.NumRegistrosBloqueInicial = QStringLiteral("20"); },
         QStringLiteral("range"), {}, QStringLiteral("20")},
        {"tamaño del llamador", nada, QStringLiteral("first"), QStringLiteral("1"), QStringLiteral("1")},
        {"Mostrar0Percent gana al tamaño del llamador",
         [](TTablaPrueba& t, auto&, auto&, auto&) { t.Mostrar0Percent = true; }, QStringLiteral("next"),
         QStringLiteral("1"), QStringLiteral("0 PERCENT")},
        {"OnFilterRecord", [](TTablaPrueba& t, auto&, auto&, auto&) { t.SetOnFilterRecord([](TDataSet*, bool&) {}); },
         QStringLiteral("next"), {}, QStringLiteral("100 PERCENT")},
        {"FiltroCalculado",
         [](TTablaPrueba& t, auto&, auto&, auto&) { t.SetFiltroCalculado(QStringLiteral("Codigo > 1")); },
         QStringLiteral("first"), {}, QStringLiteral("100 PERCENT")},
        {"campo lookup",
         [](TTablaPrueba& t, TNonVisualComponent& f, auto&, auto&) {
             // The field is left to the form as its owner; the table has to find it among the
             // components there.
             auto* c = new TStringField(&f);
             c->SetFieldKind(fkLookup);
             c->LookupDataSet = &t;
         },
         QStringLiteral("first"), {}, QStringLiteral("100 PERCENT")},
        {"combo de lookup",
         [](TTablaPrueba& t, TNonVisualComponent& f, auto&, auto&) {
             // The same rule as for a lookup field, reached here through the declared use and not
             // through a field.
             new TInformePrueba(&f, TKVOUsuarioTabla::ListaLookup, &t);
         },
         QStringLiteral("first"), {}, QStringLiteral("100 PERCENT")},
        {"informe",
         [](TTablaPrueba& t, TNonVisualComponent& f, auto&, auto&) {
             new TInformePrueba(&f, TKVOUsuarioTabla::Informe, &t);
         },
         QStringLiteral("next"), {}, QStringLiteral("100 PERCENT")},
        {"informe de otra tabla",
         [](TTablaPrueba&, TNonVisualComponent& f, auto&, auto&) {
             // A report in the same form that does not use this table must not enlarge its blocks,
             // so next keeps its 1000.
             new TInformePrueba(&f, TKVOUsuarioTabla::Informe, nullptr);
         },
         QStringLiteral("next"), {}, QStringLiteral("1000")},
        {"grid con multiselección",
         [](TTablaPrueba& t, auto&, TFuentePrueba& s, TGridPrueba& g) {
             // Rows can be selected anywhere in the table, so all of them have to be held.
             g.multi = true;
             s.grid = &g;
             t.MyDataSource = &s;
         },
         QStringLiteral("first"), {}, QStringLiteral("100 PERCENT")},
        {"grid con multiselección oculto",
         [](TTablaPrueba& t, auto&, TFuentePrueba& s, TGridPrueba& g) {
             g.multi = true;
             // A hidden grid does not count, even with multiple selection on, and the size goes
             // back to 50.
             g.visible = false;
             s.grid = &g;
             t.MyDataSource = &s;
         },
         QStringLiteral("first"), {}, QStringLiteral("50")},
        {"Mostrar100Percent", [](TTablaPrueba& t, auto&, auto&, auto&) { t.Mostrar100Percent = true; },
         QStringLiteral("first"), {}, QStringLiteral("100 PERCENT")},
        {"rango de un detalle",
         [](TTablaPrueba& t, auto&, TFuentePrueba& s, auto&) { t.SetMasterSource(&s); }, QStringLiteral("range"), {},
         QStringLiteral("100 PERCENT")},
        {"first de un detalle", [](TTablaPrueba& t, auto&, TFuentePrueba& s, auto&) { t.SetMasterSource(&s); },
         QStringLiteral("first"), {}, QStringLiteral("50")},
        {"índice no único", [](TTablaPrueba& t, auto&, auto&, auto&) { t.Unico() = false; }, QStringLiteral("first"),
         {}, QStringLiteral("100 PERCENT")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TNonVisualComponent formulario;
        TFuentePrueba fuente;
        TGridPrueba grid;
        auto* t = new TTablaPrueba(&formulario);
        t->SetTableName(kTabla);
        // Indice marks the index as unique, so it has to come before preparar, which in one case
        // sets it to non-unique.
        t->Indice(kCL, kII);
        // The conditions are in place before the table opens, as they would be when a form sets up
        // its tables first.
        c.preparar(*t, formulario, fuente, grid);
        AbrirFila(*t, kCL, kII, k73);
        // The text is ignored: the call is made because building it is what sets the block size
        // read below. The value 7 matters only to the find modes.
        t->ConstruirSQL(c.modo, {QStringLiteral("7")}, c.tamano);
        EXPECT_EQ(t->Bloque(), c.esperado);
        // The source and the grid are destroyed before the form that owns the table, since locals
        // go in reverse order. The pointer is cleared so that the table does not outlive what it
        // points to.
        t->MyDataSource = nullptr;
    }
}

TEST(KVOTableSQL, CondicionesDeClaveComparanSoloLosCamposDados)
{
    // The conditions need only the index fields and the values passed in, so there is no open
    // table and no current record here.
    TTablaPrueba t;
    t.Indice(kCL, kII);
    // Only the first of the two index fields is compared, so each row with Codigo 7 is inside the
    // limit whatever its Linea.
    EXPECT_EQ(t.CondicionDesde(1, {QStringLiteral("7")}, QStringLiteral("Desde")), QStringLiteral("((Codigo>= '7'))"));
    // Equality is allowed only on the last field given; the shorter alternative is strict. Up to
    // (7, 3), the rows (7, 3), (7, 2) and (6, 9) are in and (7, 4) is out.
    EXPECT_EQ(t.CondicionDesde(2, {QStringLiteral("7"), QStringLiteral("3")}, QStringLiteral("Hasta")),
              QStringLiteral("((Codigo = '7' AND Linea<= '3') OR ((Codigo<'7')))"));
    // With no field to compare the condition is false for every row. An empty one would let the
    // whole table through.
    EXPECT_EQ(t.CondicionDesde(0, {}, QStringLiteral("Desde")), QStringLiteral("((1=2))"));
    EXPECT_EQ(t.CondicionSiguienteAnterior(0, {}, QStringLiteral(">")), QStringLiteral("((1=2))"));
    // Strict, unlike the limits above: with one field given, the rows with Codigo 7 are left out
    // altogether.
    EXPECT_EQ(t.CondicionSiguienteAnterior(1, {QStringLiteral("7")}, QStringLiteral("<")),
              QStringLiteral("((Codigo < '7'))"));
}
