// The dataset's filter text on any text, over a small table of clients:
// parsed, then evaluated on every row.
#include "FuzzApoyo.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/DateTime.h"
#include "support/ColumnasPrueba.h"

namespace {

std::shared_ptr<TRecordset> Clientes()
{
    auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{
        Col("Codigo", ftInteger), Col("Nombre", ftString, 40), Col("Importe", ftFloat), Col("Fecha", ftDateTime),
        Col("Activo", ftBoolean)});
    rs->AppendRow({Variant(1), Variant(QStringLiteral("Ana")), Variant(10.5),
                   Variant::FromDateTime(EncodeDate(2024, 1, 2)), Variant(true)});
    rs->AppendRow({Variant(2), Variant(QString::fromUtf8("Ñandú S.L.")), Variant(-3.25),
                   Variant::FromDateTime(EncodeDate(1899, 12, 30)), Variant(false)});
    // A row of nulls in every column, so filters also meet missing values, beside the ordinary row
    // and the one with accents, a negative amount and a false.
    rs->AppendRow({Variant(), Variant(), Variant(), Variant(), Variant()});
    return rs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once and kept for the run. Inputs only move its cursor, and the loop begins with
    // First(), so a refusal halfway through the rows does not affect the next input.
    static TDataSet* ds = [] {
        auto* d = new TDataSet();
        d->SetRecordset(Clientes());
        d->Open();
        return d;
    }();
    const QString texto = fuzz::Texto(data, size);
    if (fuzz::MuyAnidado(texto))
        return 0;
    fuzz::Rechazo([&] {
        auto filtro = TFilterExpression::Parse(texto, ds);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // Both ways of comparing are tried on each row: without options, then ignoring case
            // with partial matches off.
            filtro->Evaluate(0);
            filtro->Evaluate(foCaseInsensitive | foNoPartialCompare);
        }
    });
    return 0;
}
