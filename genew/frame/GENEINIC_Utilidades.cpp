#include "genew/frame/GENEINIC.h"

#include <QDir>
#include <QFile>

QString TfGENEINIC::GetMACAddress(const QString& Opciones)
{
    // Interfaces in name order; the loopback and all-zero addresses are skipped.
    QString mac;
    const QDir interfaces(QStringLiteral("/sys/class/net"));
    for (const QString& nombre : interfaces.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (nombre == QLatin1String("lo"))
            continue;
        QFile archivo(interfaces.filePath(nombre + QStringLiteral("/address")));
        if (!archivo.open(QIODevice::ReadOnly))
            continue;
        const QString direccion = QString::fromLatin1(archivo.readAll()).trimmed().toUpper().replace(u':', u'-');
        if (direccion.size() == 17 && direccion != QLatin1String("00-00-00-00-00-00")) {
            mac = direccion;
            break;
        }
    }
    if (Opciones.contains(QLatin1String("SinSeparadores"))) {
        mac.remove(u'-');
        if (mac.isEmpty())
            mac = QStringLiteral("000000000000");
    }
    return mac;
}
