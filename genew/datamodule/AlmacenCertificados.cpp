/*
 * Finds a certificate by comparing SHA-1 thumbprints over the files of one folder, and writes
 * serial numbers as text. A search asks CarpetaAlmacenCertificados for the folder, normalises the
 * wanted thumbprint and loads file after file until one matches. Nothing is cached, so a change in
 * the folder counts at the next search. The folder override is shared by the whole process.
 */
#include "genew/datamodule/AlmacenCertificados.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Empty stands for the default folder; any other value ends in "/", as
// SetCarpetaAlmacenCertificados sees to.
QString carpetaAlmacen;

QString ConBarra(QString Carpeta)
{
    if (!Carpeta.endsWith(u'/'))
        Carpeta += u'/';
    return Carpeta;
}

QList<QSslCertificate> CertificadosArchivo(const QString& Ruta)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    // The 4 MiB limit bounds the memory a stray file can take. The PEM marker may stand anywhere
    // in that part, since text can precede it.
    const QByteArray datos = archivo.read(4 * 1024 * 1024);
    if (datos.contains("-----BEGIN"))
        return QSslCertificate::fromData(datos, QSsl::Pem);
    return QSslCertificate::fromData(datos, QSsl::Der);
}

} // namespace

QString CarpetaAlmacenCertificados()
{
    if (!carpetaAlmacen.isEmpty())
        return carpetaAlmacen;
    return ConBarra(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
           + QStringLiteral("quorix/certificados/MY/");
}

void SetCarpetaAlmacenCertificados(const QString& Carpeta)
{
    carpetaAlmacen = Carpeta.isEmpty() ? QString() : ConBarra(Carpeta);
}

QString NormalizarHuellaDigital(const QString& Huella)
{
    QString resultado;
    for (const QChar c : Huella) {
        if (c == u':' || c.isSpace() || c.category() == QChar::Other_Format)
            continue;
        resultado += c.toUpper();
    }
    return resultado;
}

QString HuellaDigitalCertificado(const QSslCertificate& Certificado)
{
    return QString::fromLatin1(Certificado.digest(QCryptographicHash::Sha1).toHex().toUpper());
}

bool BuscarCertificadoPorHuella(const QString& Huella, QSslCertificate& Certificado, QString& Error)
{
    const QString carpeta = CarpetaAlmacenCertificados();
    if (!QFileInfo(carpeta).isDir()) {
        Error = QStringLiteral("No existe el almacén de certificados del usuario (%1).").arg(carpeta);
        return false;
    }
    // Same form as HuellaDigitalCertificado returns, so plain equality is enough below.
    const QString huella = NormalizarHuellaDigital(Huella);
    if (huella.isEmpty()) {
        Error = QStringLiteral("No se ha indicado la huella digital del certificado.");
        return false;
    }
    const QFileInfoList archivos = QDir(carpeta).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& archivo : archivos) {
        for (const QSslCertificate& certificado : CertificadosArchivo(archivo.absoluteFilePath())) {
            if (HuellaDigitalCertificado(certificado) == huella) {
                Certificado = certificado;
                return true;
            }
        }
    }
    Error = QStringLiteral("No se encuentra en el almacén de certificados del usuario el certificado de huella "
                           "digital %1.")
                .arg(huella);
    return false;
}

QString SerieCertificado(const QSslCertificate& Certificado)
{
    // Qt gives the bytes as "0a:1b:..."; separators go, case goes up.
    QString serie = QString::fromLatin1(Certificado.serialNumber()).toUpper();
    serie.remove(u':');
    // Whole bytes are needed by SerieCertificadoAlReves: "A1B" becomes "0A1B".
    if (serie.size() % 2 != 0)
        serie.prepend(u'0');
    return serie;
}

QString SerieCertificadoAlReves(const QSslCertificate& Certificado)
{
    QString alReves;
    const QString serie = SerieCertificado(Certificado);
    // Pairs are taken from the end: "0A1B2C" gives "2C1B0A". The even length makes the last pair
    // start at 0.
    for (qsizetype i = serie.size() - 2; i >= 0; i -= 2)
        alReves += serie.mid(i, 2);
    return alReves;
}
