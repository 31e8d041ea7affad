// Opening a table: pointed at its database, and created when it is missing.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "platform/rtl/Exceptions.h"

namespace {

QString BaseDatosConexion(const TfGENEINIC& Marco, const QString& Nombre)
{
    const auto* db = ComponentCast<TKVODatabase>(Marco.FindComponent(Nombre));
    return db ? db->DatabaseName() : QString();
}

// The engines' texts for a table that does not exist.
bool EsTablaInexistente(const QString& Texto)
{
    return Texto.contains(QLatin1String("File or directory does not exist")) || EsErrorTablaInexistente(Texto);
}

} // namespace

bool TfGENEINIC::AperturaTablaOK(TKVOTable* Tabla)
{
    if (!Tabla)
        return false;
    if (Tabla->Active())
        return true;
    if (!EsTablaTemporal(Tabla->TableName())) {
        if (EsTablaGeneral(Tabla->TableName()))
            Tabla->SetDatabaseName(BaseDatosConexion(*this, QStringLiteral("DatabaseGeneral")));
        else if (!Tabla->DatabaseName().startsWith(u'?'))
            Tabla->SetDatabaseName(BaseDatosConexion(*this, QStringLiteral("Database")));
        // A "?" name keeps it: the table reaches that database through a
        // connection of its own, and its creation goes the same way.
    }

    QString texto;
    try {
        Tabla->Open();
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        texto = e.Message();
    } catch (const std::exception& e) {
        texto = QString::fromUtf8(e.what());
    }

    const QString descripcion = texto + QStringLiteral("\r\nTabla: ") + Tabla->TableName() + u'(' + Tabla->Name() +
        u')' + QStringLiteral(" DataBase: ") + Tabla->DatabaseName();
    if (EsTablaInexistente(texto)) {
        Tabla->Close();
        if (CreacionTablaOK(Tabla)) {
            Tabla->Open();
            return true;
        }
        TModuloDatos::GeneracionIncidenciaAplicacion(
            descripcion, QStringLiteral("Al crear la tabla entrando en ") + Name() + QStringLiteral(" (AperturaTablaOK)"),
            nullptr);
        return false;
    }
    TModuloDatos::GeneracionIncidenciaAplicacion(
        descripcion, QStringLiteral("Al entrar en ") + Name() + QStringLiteral(" (AperturaTablaOK)"), nullptr);
    RegistrarTablaPendienteDeReconstruir(Tabla, Exception(texto), nullptr);
    ::MensajeError(QStringLiteral("TRADUCIR: ") + texto + QStringLiteral(" Tabla: ") + Tabla->TableName());
    return false;
}
