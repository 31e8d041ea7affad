// The record clipboard: the current record copied as one text and pasted
// into another record field by field.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

QString TModuloDatos::CopiarRegistroAlBuffer(TDataSet* DataSet)
{
    BufferRegistroCopiado.clear();
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return BufferRegistroCopiado;
    QString texto;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        texto += TextoCampoRegistro(DataSet->Fields(i)).replace(u'|', u' ') + u'|';
    }
    BufferRegistroCopiado = texto;
    return BufferRegistroCopiado;
}

void TModuloDatos::PegarRegistroDelBuffer(TDataSet* DataSet, const QString& Opciones)
{
    if (!DataSet || !DataSet->Active())
        return;
    const TDataSetState estado = DataSet->State();
    if (estado != dsEdit && estado != dsInsert && estado != dsSetKey) {
        try {
            DataSet->Edit();
        } catch (const std::exception&) {
            return;
        }
    }
    QStringList indice;
    if (Opciones.contains(QLatin1String("SinIndices")))
        if (auto* tabla = qobject_cast<TKVOTable*>(DataSet))
            indice = NombreCamposIndice(tabla, tabla->IndexName()).split(u';', Qt::SkipEmptyParts);
    const QStringList elementos = BufferRegistroCopiado.split(u'|');
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* campo = DataSet->Fields(i);
        if (indice.contains(campo->FieldName(), Qt::CaseInsensitive))
            continue;
        try {
            AsignarTextoCampoRegistro(campo, elementos.value(i));
        } catch (const std::exception&) {
            // A field that refuses the value keeps its own.
        }
    }
}
