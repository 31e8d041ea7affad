// The client data set: a copy of the provider's rows that outlives the
// source, and indexes made at run time that order it either way, keep the
// current record and go back to the order the rows came in.
#include "DataSetFixture.h"

#include "platform/db/TClientDataSet.h"

namespace {

// Reads one column in the order the data set shows it now. The bookmark puts the cursor back
// afterwards, so callers can still check which record was current before the walk.
QStringList Columna(TDataSet& ds, const QString& Campo)
{
    QStringList valores;
    const TBookmark marca = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next())
        valores << ds.FieldByName(Campo)->AsString();
    ds.GotoBookmark(marca);
    return valores;
}

// The rows are picked for the index cases: codes 1 and 4 tie on 9.5, code 3 has a null name, and
// "bruno" is the one name in lower case.
std::shared_ptr<TRecordset> Filas()
{
    auto rs = std::make_shared<TRecordset>(
        std::vector<TColumnDef>{Col("Codigo", ftInteger), Col("Nombre", ftString, 20), Col("Importe", ftFloat)});
    rs->AppendRow({Variant(1), Variant(QString("bruno")), Variant(9.5)});
    rs->AppendRow({Variant(2), Variant(QString("Ana")), Variant(10.0)});
    rs->AppendRow({Variant(3), Variant::Null(), Variant(100.0)});
    rs->AppendRow({Variant(4), Variant(QString("Carmen")), Variant(9.5)});
    return rs;
}

TEST(ClientDataSet, CopiaLasFilasDelProveedorYLasOrdenaEnMemoria)
{
    TDataSet origen;
    origen.SetRecordset(Filas());
    origen.Open();
    TDataSetProvider proveedor;
    proveedor.SetDataSet(&origen);
    TClientDataSet cds;
    cds.SetProvider(&proveedor);
    cds.Open();
    // The source is closed and then loses its recordset too, so the rows read next can only come
    // from the client's own copy.
    origen.Close();
    origen.SetRecordset(nullptr);
    EXPECT_EQ(Columna(cds, "Codigo"), QStringList({"1", "2", "3", "4"})) << "the rows stay once the source closes";

    // The cases differ where it matters. Descending "Importe" leaves the tie as 1, 4, while
    // "Importe;Codigo" descends on both fields and gives 4, 1. By case, "Ana" and "Carmen" sort
    // before "bruno" (2, 4, 1); ignoring case, "bruno" falls between them (2, 1, 4).
    struct Caso {
        const char* campos;
        int opciones;
        QStringList codigos;
    };
    // Nulls first; numbers by value (9.5 before 10 and 100); ties keep the
    // order the rows came in.
    const Caso casos[] = {
        {"Importe", 0, {"1", "4", "2", "3"}},
        {"Importe", ixDescending, {"3", "2", "1", "4"}},
        {"Importe;Codigo", ixDescending, {"3", "2", "4", "1"}},
        {"Nombre", 0, {"3", "2", "4", "1"}},
        {"Nombre", ixCaseInsensitive, {"3", "2", "1", "4"}},
        {"Nombre", ixDescending | ixCaseInsensitive, {"4", "1", "2", "3"}},
    };
    // Set once, before the loop: every pass expects code 2 to be still current after the index
    // changes and after the walk.
    cds.Locate("Codigo", Variant(2));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campos);
        // The name is the same on each pass, so a new definition has to replace the former one;
        // the check on the field names would show a stale index.
        cds.AddIndex("Por", c.campos, c.opciones);
        cds.SetIndexName("Por");
        EXPECT_EQ(cds.IndexFieldNames(), c.campos);
        EXPECT_EQ(Columna(cds, "Codigo"), c.codigos);
        EXPECT_EQ(cds.FieldByName("Codigo")->AsInteger(), 2) << "the current record stays";
    }
    // An empty name drops the index and brings back the order of arrival.
    cds.SetIndexName(QString());
    EXPECT_EQ(Columna(cds, "Codigo"), QStringList({"1", "2", "3", "4"}));
    EXPECT_THROW(cds.SetIndexName("Otro"), std::exception);
    // Adding an index on a missing field raises nothing here; the error comes when the index is
    // chosen.
    cds.AddIndex("Mal", "NoExiste");
    EXPECT_THROW(cds.SetIndexName("Mal"), std::exception);

    // Closing drops the copy; without an open source there is nothing to open.
    cds.Close();
    EXPECT_THROW(cds.Open(), std::exception);
    EXPECT_FALSE(cds.Active());
}

} // namespace

namespace {

// Writes to a log and refuses any row whose name is "MAL".
class EscritorAnotado : public TRecordsetResolver {
public:
    QStringList escrito;
    // Gives texts such as "1/bruno". It reads the first two values, so the columns must start with
    // the code and the name.
    static QString Fila(const std::vector<Variant>& v) { return v[0].AsString() + u'/' + v[1].AsString(); }
    static void Rechazar(const std::vector<Variant>& v)
    {
        if (v[1].AsString() == "MAL")
            throw std::runtime_error("rechazada");
    }
    void InsertRow(const TRecordset&, std::vector<Variant>& values) override
    {
        // The check comes before the log line, so a refused row leaves no trace in the log.
        Rechazar(values);
        escrito << "alta " + Fila(values);
    }
    void UpdateRow(const TRecordset&, const std::vector<Variant>& oldValues, std::vector<Variant>& newValues) override
    {
        Rechazar(newValues);
        escrito << "cambio " + Fila(oldValues) + " -> " + Fila(newValues);
    }
    void DeleteRow(const TRecordset&, const std::vector<Variant>& values) override { escrito << "baja " + Fila(values); }
};

} // namespace

TEST(ClientDataSet, LosCambiosLleganAlOrigenAlAplicarlosHastaElPrimerError)
{
    auto origenFilas = Filas();
    auto escritor = std::make_shared<EscritorAnotado>();
    // The writer hangs from the recordset, not from the client: the changes reach it through the
    // provider.
    origenFilas->SetResolver(escritor);
    TDataSet origen;
    origen.SetRecordset(origenFilas);
    origen.Open();
    TDataSetProvider proveedor;
    proveedor.SetDataSet(&origen);
    TClientDataSet cds;
    cds.SetProvider(&proveedor);
    cds.Open();
    origen.Close(); // the writer outlives the source being open

    cds.Locate("Codigo", Variant(1));
    cds.Edit();
    cds.FieldByName("Nombre")->SetAsString("Bruno");
    cds.Post();
    cds.Locate("Codigo", Variant(2));
    cds.Delete();
    cds.Append();
    cds.FieldByName("Codigo")->SetAsInteger(5);
    cds.FieldByName("Nombre")->SetAsString("MAL");
    cds.Post();
    cds.Append();
    cds.FieldByName("Codigo")->SetAsInteger(6);
    cds.FieldByName("Nombre")->SetAsString("Eva");
    cds.Post();
    EXPECT_TRUE(escritor->escrito.isEmpty()) << "nothing is written before applying";
    EXPECT_EQ(cds.ChangeCount(), 4);

    // The changes are applied in the order they were made. The edit and the deletion get through,
    // "MAL" raises, and "Eva" is not tried: of 4 changes, 2 remain.
    EXPECT_THROW(cds.ApplyUpdates(), std::exception);
    EXPECT_EQ(escritor->escrito, QStringList({"cambio 1/bruno -> 1/Bruno", "baja 2/Ana"}));
    EXPECT_EQ(cds.ChangeCount(), 2) << "the refused change and the later one stay";

    // Dropping the pending changes also drops the refused one, so applying again has nothing to
    // write and does not raise.
    cds.CancelUpdates();
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_NO_THROW(cds.ApplyUpdates());
}
