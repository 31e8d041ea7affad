#pragma once
// The user's certificate store: a private folder of certificate files (PEM
// or DER) looked up by thumbprint, and serial numbers as text in the two
// byte orders found in certificate lists.
#include <QSslCertificate>
#include <QString>

// The store's folder, ending in "/": by default "quorix/certificados/MY/"
// of the user's data folder (~/.local/share). Tests point it elsewhere.
QString CarpetaAlmacenCertificados();
// Empty: the default again.
void SetCarpetaAlmacenCertificados(const QString& Carpeta);

// A thumbprint as upper-case hexadecimal without separators: blanks, ":"
// and the invisible marks a copied thumbprint carries are dropped.
QString NormalizarHuellaDigital(const QString& Huella);
// The certificate's SHA-1 thumbprint, upper-case hexadecimal.
QString HuellaDigitalCertificado(const QSslCertificate& Certificado);

// The first certificate of the store (files in name order) whose thumbprint
// is Huella. False, with the reason in Error, when there is no store, no
// thumbprint or no such certificate.
bool BuscarCertificadoPorHuella(const QString& Huella, QSslCertificate& Certificado, QString& Error);

// The serial number as upper-case hexadecimal, two characters per byte:
// most significant byte first, as the certificate encodes it...
QString SerieCertificado(const QSslCertificate& Certificado);
// ...and least significant byte first, as the Windows store keeps it.
QString SerieCertificadoAlReves(const QSslCertificate& Certificado);
