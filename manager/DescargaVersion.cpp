/*
 * Turns a choice of captions into downloaded, verified and extracted packages. DesdeConfiguracion
 * fills the object from the settings and Lineas offers one line per package; Ejecutar takes such
 * lines back and finds each package by the file name between the parentheses. All downloads finish
 * before the first extraction, and the manager's executable is replaced last, from the files just
 * extracted. Failures travel as exceptions, so the caller must be ready to catch them.
 */
#include "manager/DescargaVersion.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/ArchivoZip.h"
#include "platform/os/ReemplazoArchivo.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString Seccion = QStringLiteral("Descargas");
const QString Titulo = QStringLiteral("Descarga de archivos de Quorix ERP");

using TDestino = TPaqueteDescarga::TDestino;

// What is fixed for each package: its caption, the settings key that holds its file name, the name
// used by default, where it is extracted and whether it comes from the customer's folder.
struct TDefinicionPaquete {
    const char* titulo;
    const char* clave;
    const char* defecto;
    TDestino destino;
    bool especial;
};

// Lineas offers the packages in this order. The captions carry accents and are read as UTF-8 in
// DesdeConfiguracion, while keys and default names are plain ASCII.
const TDefinicionPaquete Definiciones[] = {
    {"Archivos de Ayuda", "PaqueteAyuda", "AYUDA.ZIP", TDestino::Programa, false},
    {"Archivos Script de BBDD", "PaqueteScriptsBBDD", "SCRIPTS.ZIP", TDestino::Estructura, false},
    {"Programas Auxiliares", "PaqueteAuxiliares", "AUXILIAR.ZIP", TDestino::Programa, false},
    {"Conversor IVA", "PaqueteConversorIVA", "CONVIVA.ZIP", TDestino::Programa, false},
    {"Gestor de Aplicaciones", "PaqueteGestor", "GESTOR.ZIP", TDestino::Descargas, false},
    {"Finanzas", "PaqueteFinanzas", "FINANZAS.ZIP", TDestino::Programa, false},
    {"Comercial", "PaqueteComercial", "COMERCIAL.ZIP", TDestino::Programa, false},
    {"Almacén", "PaqueteAlmacen", "ALMACEN.ZIP", TDestino::Programa, false},
    {"Compras", "PaqueteCompras", "COMPRAS.ZIP", TDestino::Programa, false},
    {"Calidad", "PaqueteCalidad", "CALIDAD.ZIP", TDestino::Programa, false},
    {"Producción", "PaqueteProduccion", "PRODUCCION.ZIP", TDestino::Programa, false},
    {"Obras", "PaqueteObras", "OBRAS.ZIP", TDestino::Programa, false},
    {"Personal", "PaquetePersonal", "PERSONAL.ZIP", TDestino::Programa, false},
    {"Aplicaciones Especiales", "PaqueteEspeciales", "ESPECIAL.ZIP", TDestino::Programa, true},
};

// Trimmed, so a value made only of blanks counts as empty in the checks of Ejecutar.
QString Leer(const char* Clave, const QString& Defecto = QString())
{
    return TModuloDatos::LeerValorArchivoINI(QString(), Seccion, QString::fromLatin1(Clave), Defecto).trimmed();
}

// A relative path of the settings is taken from the installation folder.
QString RutaInstalacion(const QString& Ruta)
{
    // An empty path stays empty; absoluteFilePath would turn it into the folder itself, and the
    // check for a missing public key would no longer notice. An absolute path comes back
    // unchanged.
    return Ruta.isEmpty() ? Ruta : QDir(DirectorioTrabajo).absoluteFilePath(Ruta);
}

// Callers append file names directly, so the slash must be there. An empty folder stays empty,
// since a lone "/" would mean the root.
QString ConBarra(QString Carpeta)
{
    if (!Carpeta.isEmpty() && !Carpeta.endsWith(u'/'))
        Carpeta += u'/';
    return Carpeta;
}

// For one segment at a time, because a slash would be encoded too: "A B.ZIP" becomes "A%20B.ZIP".
QString Codificar(const QString& Segmento) { return QString::fromLatin1(QUrl::toPercentEncoding(Segmento)); }

void Progreso(const QString& Funcion, const QString& Mensaje)
{
    TModuloDatos::MensajeProgreso(Funcion, Titulo, Mensaje, QString());
}

// The progress window goes off however the run ends.
struct TProgresoActivo {
    TProgresoActivo() { Progreso(QStringLiteral("ON"), QStringLiteral("Conectando...")); }
    ~TProgresoActivo() { Progreso(QStringLiteral("OFF"), QString()); }
};

} // namespace

TDescargaVersion TDescargaVersion::DesdeConfiguracion()
{
    TDescargaVersion d;
    d.origen.servidor = Leer("Servidor");
    d.origen.usuario = Leer("Usuario");
    const QString clave = Leer("Clave");
    // The password is stored encrypted; an empty one is passed on without decrypting.
    d.origen.clave = clave.isEmpty() ? clave : DesencriptarTextoKVO(clave);
    d.origen.archivoCA = RutaInstalacion(Leer("ArchivoCA"));
    d.clavePublica = RutaInstalacion(Leer("ClavePublica"));
    d.ejecutableGestor = Leer("EjecutableGestor", QStringLiteral("ZAVUVO"));
    d.carpetaPrograma = ConBarra(DirectorioEjecutable);
    d.carpetaEstructura = ConBarra(PathBaseDatosGeneral);
    d.carpetaCliente = CarpetaFTPClienteWebKVO.trimmed();
    d.ejecutableActual = TModuloDatos::EjecutablePrograma();
    for (const TDefinicionPaquete& p : Definiciones)
        d.paquetes.append({QString::fromUtf8(p.titulo), Leer(p.clave, QString::fromLatin1(p.defecto)), p.destino,
                           p.especial});
    return d;
}

QString TDescargaVersion::CarpetaDescargas() const { return carpetaPrograma + QStringLiteral("DOWNLOAD/"); }

QStringList TDescargaVersion::Lineas() const
{
    QStringList lineas;
    // Ejecutar parses this format, so a change here must be matched there.
    for (const TPaqueteDescarga& p : paquetes)
        lineas << p.titulo + QStringLiteral(" (") + p.archivo + u')';
    return lineas;
}

const TPaqueteDescarga* TDescargaVersion::Paquete(const QString& Archivo) const
{
    // Case is ignored, and the first package wins if two settings name the same file. The pointer
    // leads into paquetes and holds only while that list is not changed.
    for (const TPaqueteDescarga& p : paquetes)
        if (p.archivo.compare(Archivo, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

QString TDescargaVersion::RutaRemota(const TPaqueteDescarga& Paquete) const
{
    // With the customer folder "C 01" the path is "/clientes/C%2001/ESPECIAL.ZIP". Folder and file
    // are encoded apart so that the slashes between them survive.
    if (Paquete.especial)
        return QStringLiteral("/clientes/") + Codificar(carpetaCliente) + u'/' + Codificar(Paquete.archivo);
    return QStringLiteral("/estandar/") + Codificar(Paquete.archivo);
}

QString TDescargaVersion::CarpetaDestino(const TPaqueteDescarga& Paquete) const
{
    // The manager's package is extracted beside the archives themselves, not over the program;
    // Ejecutar picks the new executable up from there.
    switch (Paquete.destino) {
    case TDestino::Estructura: return carpetaEstructura;
    case TDestino::Descargas: return CarpetaDescargas();
    case TDestino::Programa: break;
    }
    return carpetaPrograma;
}

bool TDescargaVersion::Ejecutar(const QStringList& Elegidas)
{
    // The packages chosen, in order; a line not offered is no package.
    QList<const TPaqueteDescarga*> elegidos;
    bool reemplazarGestor = false;
    for (const QString& linea : Elegidas) {
        // The last pair of parentheses counts, so a caption may hold its own. In "Finanzas
        // (FINANZAS.ZIP)" they stand at 9 and 22, and the 12 characters from 10 on are the file
        // name.
        const qsizetype abre = linea.lastIndexOf(u'(');
        const qsizetype cierra = linea.lastIndexOf(u')');
        if (abre < 0 || cierra < abre)
            continue;
        const TPaqueteDescarga* p = Paquete(linea.mid(abre + 1, cierra - abre - 1).trimmed());
        // The customer's own package needs the customer's folder.
        if (!p || elegidos.contains(p) || (p->especial && carpetaCliente.isEmpty()))
            continue;
        elegidos << p;
        // The destination Descargas is what marks the manager's package, so another package given
        // that destination would also start the replacement.
        reemplazarGestor = reemplazarGestor || p->destino == TDestino::Descargas;
    }
    // Comes before the settings are checked: with nothing valid chosen, an unconfigured
    // installation gets a plain false and no exception.
    if (elegidos.isEmpty())
        return false;
    // Checked before anything is fetched, since no package could be verified without the key.
    if (clavePublica.isEmpty())
        throw Exception(QStringLiteral("No hay clave pública configurada para comprobar los paquetes descargados "
                                       "(clave \"ClavePublica\" de la sección \"Descargas\"): no se descarga nada."));
    if (origen.servidor.isEmpty())
        throw Exception(QStringLiteral("No se ha configurado el servidor de descargas (clave \"Servidor\" de la "
                                       "sección \"Descargas\")."));
    QDir().mkpath(CarpetaDescargas());

    {
        // Its block ends before the return, so the progress window is gone both when an exception
        // leaves and when the caller gets the result.
        TProgresoActivo progreso;
        QString error;
        // A separate loop from the extraction: if the third download fails, none of the first two
        // has touched the program's folders yet.
        for (const TPaqueteDescarga* p : elegidos) {
            Progreso(QString(), QStringLiteral("Descargando...") + p->archivo);
            // The remote path is percent-encoded, while the local file keeps the name as
            // configured. A refused package leaves its reason in error.
            if (!DescargarPaqueteFirmado(origen, RutaRemota(*p), CarpetaDescargas() + p->archivo, clavePublica,
                                         error))
                throw Exception(error);
        }
        for (const TPaqueteDescarga* p : elegidos) {
            const QString archivo = CarpetaDescargas() + p->archivo;
            // An empty package, or one that is no archive, has nothing to extract.
            if (EntradasZip(archivo) <= 0)
                continue;
            Progreso(QString(), QStringLiteral("Descomprimiendo...") + p->archivo);
            if (!ExtraerZip(archivo, CarpetaDestino(*p), error))
                throw Exception(error);
        }
        // Must follow the extraction, which puts the new executable into the download folder.
        if (reemplazarGestor) {
            QFile nuevo(CarpetaDescargas() + ejecutableGestor);
            // The setting must be a bare file name, so that the file opened lies directly in the
            // download folder. The open comes last in the condition and is tried only with an
            // acceptable name.
            if (ejecutableGestor.isEmpty() || ejecutableGestor.contains(u'/') || ejecutableGestor.contains(u'\\') ||
                !nuevo.open(QIODevice::ReadOnly))
                throw Exception(QStringLiteral("El paquete del gestor no contiene el programa %1.").arg(ejecutableGestor));
            if (!ReemplazarArchivo(nuevo, ejecutableActual, error))
                throw Exception(error);
            // Written only once the replacement has succeeded, so a failed one leaves no database
            // update pending.
            TModuloDatos::GrabarValorArchivoINI(QString(), QStringLiteral("Actualización de la Base de Datos"),
                                                QStringLiteral("ActualizacionBDPendiente"), QStringLiteral("SI"));
        }
    }
    return reemplazarGestor;
}
