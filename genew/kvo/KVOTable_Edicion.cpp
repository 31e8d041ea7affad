// Editing the rows of the block held: Post with Null values replaced and one
// retry on a freshly read record, Delete that stands on the following
// record, Append at the end of the table, and the whole-table operations.
#include "genew/kvo/KVOTable.h"

#include "genew/common/VariablesGlobales.h"

#include <cmath>
#include <exception>
#include <limits>

namespace {

const QString kCien = QStringLiteral("100 PERCENT");

} // namespace

void TKVOTable::SustituirNulos()
{
    for (int i = 0; i < FieldCount(); ++i) {
        try {
            TField* f = Fields(i);
            switch (f->DataType()) {
            case ftString:
            case ftMemo:
                if (f->IsNull())
                    f->SetAsString(QString());
                break;
            case ftInteger:
            case ftSmallint:
                if (f->IsNull())
                    f->SetAsInteger(0);
                break;
            case ftFloat:
                if (f->IsNull() || f->AsFloat() == std::numeric_limits<double>::infinity())
                    f->SetAsFloat(0);
                break;
            case ftDateTime:
                if (f->IsNull())
                    f->SetAsDateTime(0);
                break;
            default: break;
            }
        } catch (const std::exception&) {
        }
    }
}

void TKVOTable::Post()
{
    // A post that fails inside the frame's transaction keeps it from being committed.
    struct TMarcarSiFalla {
        int pendientes = std::uncaught_exceptions();
        ~TMarcarSiFalla()
        {
            if (std::uncaught_exceptions() > pendientes && TransaccionActiva)
                CambiosEnTransaccion = true;
        }
    } marcar;
    SustituirNulos();
    // The values themselves, not their texts: a date read back through the
    // regional format would swap day and month or lose its time.
    std::vector<Variant> copia;
    copia.reserve(static_cast<size_t>(FieldCount()));
    for (int i = 0; i < FieldCount(); ++i)
        copia.push_back(Fields(i)->Value());
    const TArrayVariant clave = ObtenerValoresClave();
    try {
        TDataSet::Post();
    } catch (const std::exception& e) {
        const TDataSetState estado = State();
        if (estado != dsEdit && estado != dsInsert && estado != dsSetKey)
            throw;
        if (estado == dsInsert)
            throw;
        const auto* propia = dynamic_cast<const Exception*>(&e);
        if (propia && propia->Message() == QLatin1String("Operation aborted"))
            throw;
        Close();
        const bool calculados = AutoCalcFields();
        SetAutoCalcFields(false);
        struct TRestaurar {
            TKVOTable* t;
            bool valor;
            ~TRestaurar() { t->SetAutoCalcFields(valor); }
        } restaurar{this, calculados};
        Open();
        if (!FindKey(clave))
            throw;
        TDataSet::Edit();
        for (int i = 0; i < FieldCount() && i < static_cast<int>(copia.size()); ++i)
            if (!Fields(i)->ReadOnly())
                Fields(i)->SetValue(copia[static_cast<size_t>(i)]);
        SetAutoCalcFields(calculados);
        TDataSet::Post();
    }
}

void TKVOTable::Delete()
{
    Eliminando = true;
    TArrayVariant clave;
    try {
        clave = ObtenerValoresClave();
        TDataSet::Delete();
    } catch (...) {
        Eliminando = false;
        throw;
    }
    Eliminando = false;
    if (NumRegistrosBloque != kCien)
        FindNearest(clave);
    if (TDataSet::IsEmpty()) {
        fBOF = true;
        fEOF = true;
    }
}

void TKVOTable::AfterDeleteInterno(TDataSet* DataSet)
{
    Eliminando = false;
    try {
        FOldAfterDelete(DataSet);
    } catch (const std::exception&) {
    }
}

void TKVOTable::Append()
{
    Last();
    TDataSet::Append();
}

void TKVOTable::EmptyTable()
{
    ADOQueryAux->SQL().SetText(QStringLiteral("DELETE FROM ") + fTableName);
    ADOQueryAux->ExecSQL();
    ADOQueryAux->Close();
    if (Abierta()) {
        Close();
        Open();
    }
}

void TKVOTable::DeleteTable()
{
    ADOQueryAux->SQL().SetText(QStringLiteral("DROP TABLE ") + fTableName);
    ADOQueryAux->ExecSQL();
    ADOQueryAux->Close();
    if (Abierta())
        Close();
}
