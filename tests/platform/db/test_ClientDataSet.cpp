// The client data set: a copy of the provider's rows that outlives the
// source, and indexes made at run time that order it either way, keep the
// current record and go back to the order the rows came in.
#include "DataSetFixture.h"

#include "platform/db/TClientDataSet.h"

namespace {

QStringList Columna(TDataSet& ds, const QString& Campo)
{
    QStringList valores;
    const TBookmark marca = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next())
        valores << ds.FieldByName(Campo)->AsString();
    ds.GotoBookmark(marca);
    return valores;
}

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
    origen.Close();
    origen.SetRecordset(nullptr);
    EXPECT_EQ(Columna(cds, "Codigo"), QStringList({"1", "2", "3", "4"})) << "the rows stay once the source closes";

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
    cds.Locate("Codigo", Variant(2));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campos);
        cds.AddIndex("Por", c.campos, c.opciones);
        cds.SetIndexName("Por");
        EXPECT_EQ(cds.IndexFieldNames(), c.campos);
        EXPECT_EQ(Columna(cds, "Codigo"), c.codigos);
        EXPECT_EQ(cds.FieldByName("Codigo")->AsInteger(), 2) << "the current record stays";
    }
    cds.SetIndexName(QString());
    EXPECT_EQ(Columna(cds, "Codigo"), QStringList({"1", "2", "3", "4"}));
    EXPECT_THROW(cds.SetIndexName("Otro"), std::exception);
    cds.AddIndex("Mal", "NoExiste");
    EXPECT_THROW(cds.SetIndexName("Mal"), std::exception);

    // Closing drops the copy; without an open source there is nothing to open.
    cds.Close();
    EXPECT_THROW(cds.Open(), std::exception);
    EXPECT_FALSE(cds.Active());
}

} // namespace
