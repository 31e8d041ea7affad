// Document responsibility: the frame decides when the responsibility form
// opens for a record.
#include "genew/frame/GENEINIC.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Responsabilidad.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"

#include <QStringList>
#include <QVariant>

void TfGENEINIC::VisualizarResponsabilidadDocumental(TComponent* Tabla)
{
    auto* tabla = dynamic_cast<TKVOTable*>(Tabla);
    if (!tabla || !tabla->Active() || !ResponsabilidadDocumentalActivada)
        return;
    const QString nombre = TModuloDatos::NombreTablaOriginal(tabla->TableName());
    // The responsibility rows themselves carry none: posting one must not
    // open the form again.
    if (nombre.compare(QLatin1String("RESPDOC"), Qt::CaseInsensitive) == 0)
        return;
    if (!TModuloDatos::ExisteRegistroSinTabla(QStringLiteral("CONFRESP"), nombre, QString()))
        return;

    // The key is read from the first fields of the table, so the index fields must come first and
    // in index order. Values 2024 and 15 give "2024|15". The minimum keeps the loop inside the
    // existing fields.
    const int campos = qMin(TModuloDatos::NumeroCamposIndice(tabla, QString()), tabla->FieldCount());
    QStringList valores;
    for (int i = 0; i < campos; ++i)
        valores << tabla->Fields(i)->AsString();
    NombreTablaResponsabilidad = tabla->TableName();
    ClaveTablaResponsabilidad = valores.join(u'|');

    // Both variables above must be set before this creation, as the form may read them from its
    // constructor on. The form itself decides through its property whether it is shown; a missing
    // property reads as false, and the form is freed on return.
    std::unique_ptr<TForm> form = CrearFormularioRegistrado(QStringLiteral("TfGENERESP"), true);
    if (form && form->property("MostrarResponsabilidadDocumental").toBool())
        form->ShowModal();
}
