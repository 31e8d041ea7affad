/*
 * Ties a control's name to a table's name through Name=Value lines in a text file of the working
 * folder. Reading and writing both load the whole file into a fresh list, so nothing is kept
 * between calls. A write changes one entry and saves the list again; a failure reaches the user as
 * a notice, while the caller gets an empty string either way.
 */
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/rtl/Exceptions.h"

#include <QFileInfo>

namespace {

QString ArchivoBusquedas()
{
    QString carpeta = DirectorioTrabajo;
    if (!carpeta.isEmpty() && !carpeta.endsWith(u'/'))
        carpeta += u'/';
    return carpeta + QStringLiteral("BUSQUEDA.TXT");
}

// A missing file counts as empty; false (with Motivo) when it cannot be read.
bool CargarBusquedas(TStringList& Lista, QString& Motivo)
{
    const QString archivo = ArchivoBusquedas();
    if (!QFileInfo::exists(archivo))
        return true;
    try {
        Lista.LoadFromFile(archivo);
        return true;
    } catch (const Exception& e) {
        Lista.Clear();
        Motivo = e.Message();
        return false;
    }
}

void AvisoGrabacion(const QString& Motivo)
{
    MensajeAviso(QStringLiteral("No ha sido posible grabar los datos en la tabla de búsquedas. Motivo: ") + Motivo);
}

} // namespace

QString TModuloDatos::GetTablaBusqueda(const QString& NombreControl)
{
    TStringList lista;
    QString motivo;
    // The result is ignored on purpose of the lookup: an unreadable file leaves the list empty, so
    // no name is found and no notice appears.
    CargarBusquedas(lista, motivo);
    return lista.Values(NombreControl);
}

QString TModuloDatos::SetTablaBusqueda(const QString& NombreControl, const QString& NombreTabla)
{
    TStringList lista;
    QString motivo;
    // An unreadable file is not written over: its other lines would be lost.
    if (!CargarBusquedas(lista, motivo)) {
        AvisoGrabacion(motivo);
        return QString();
    }
    lista.SetValues(NombreControl, NombreTabla);
    try {
        lista.SaveToFile(ArchivoBusquedas(), TTextEncoding::Windows1252);
    } catch (const Exception& e) {
        AvisoGrabacion(e.Message());
    }
    return QString();
}
