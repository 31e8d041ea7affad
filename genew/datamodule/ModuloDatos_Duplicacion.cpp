// A new record filled from another record of the same table, found by its
// position (its key values).
#include "genew/datamodule/ModuloDatos.h"

#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"

#include <memory>

namespace {

// The table's record at the position, on a table component of its own;
// null when it is not there or the key is longer than MaximoCampos.
std::unique_ptr<TKVOTable> RegistroEnPosicion(TKVOTable* Tabla, const QString& Posicion, int MaximoCampos,
                                              QStringList& CamposClave)
{
    CamposClave = TModuloDatos::NombreCamposIndice(Tabla->TableName(), QString()).split(u';', Qt::SkipEmptyParts);
    const int n = static_cast<int>(CamposClave.size());
    if (n < 1 || n > MaximoCampos)
        return nullptr;
    auto origen = std::make_unique<TKVOTable>(Tabla->Owner());
    origen->SetDatabaseName(Tabla->DatabaseName());
    origen->SetTableName(Tabla->TableName());
    if (!TModuloDatos::AbrirEIniciarTablaOK(origen.get()))
        return nullptr;
    const QStringList valores = Posicion.split(u';');
    TArrayVariant clave;
    for (int i = 0; i < n; ++i)
        clave.emplace_back(valores.value(i));
    if (!origen->FindKey(clave))
        return nullptr;
    return origen;
}

} // namespace

void TModuloDatos::AgregarConDuplicacion(TKVOTable* Tabla, const QString& PosicionRegistroDuplicacion)
{
    if (!Tabla)
        return;
    try {
        QStringList clave;
        const auto origen = RegistroEnPosicion(Tabla, PosicionRegistroDuplicacion, 6, clave);
        if (!origen)
            return;
        for (int i = 0; i < origen->FieldCount(); ++i) {
            const TField* desde = origen->Fields(i);
            if (clave.contains(desde->FieldName(), Qt::CaseInsensitive))
                continue;
            TField* hacia = Tabla->FindField(desde->FieldName());
            if (!hacia)
                continue;
            try {
                AsignarTextoCampoRegistro(hacia, TextoCampoRegistro(desde));
            } catch (const std::exception&) {
                // A field that refuses the value keeps its own.
            }
        }
    } catch (const std::exception&) {
        // Filling from another record is a help: it never stops the entry.
    }
}

void TModuloDatos::DuplicarValorCampo(TKVOTable* Tabla, const QString& Campo, const QString& PosicionRegistroDuplicacion)
{
    if (!Tabla || Campo.isEmpty())
        return;
    try {
        QStringList clave;
        const auto origen = RegistroEnPosicion(Tabla, PosicionRegistroDuplicacion, 5, clave);
        if (!origen)
            return;
        TField* desde = origen->FindField(Campo);
        TField* hacia = Tabla->FindField(Campo);
        if (desde && hacia)
            hacia->SetValue(desde->Value());
    } catch (const std::exception&) {
    }
}
