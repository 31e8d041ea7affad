/*
 * Prints a PDF by rendering each page to an image and painting that on the shared printer. Every
 * page gets its own job from PrepararTrabajoImpresion and its own painter, whose origin is moved
 * to the sheet's corner before the image is stretched over the sheet. A load error throws before
 * any job is readied.
 */
#include "platform/os/ImpresionPDF.h"

#include "platform/os/Impresoras.h"
#include "platform/rtl/Exceptions.h"

#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>
#include <QPrinter>

#include <algorithm>

namespace {

QString TextoError(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("el archivo no existe");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("no es un documento PDF válido");
    case QPdfDocument::Error::IncorrectPassword:
        return QStringLiteral("el documento está protegido por contraseña");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("el documento usa una protección no admitida");
    default:
        return QStringLiteral("no se puede leer");
    }
}

// Pages are rendered at no more than this resolution: a sheet at the
// printer's full resolution would be hundreds of megabytes.
constexpr double kResolucionMaxima = 300.0;

} // namespace

int ImprimirArchivoPDF(const QString& Archivo, const QString& Titulo)
{
    QPdfDocument documento;
    const QPdfDocument::Error error = documento.load(Archivo);
    if (error != QPdfDocument::Error::None)
        throw Exception(QStringLiteral("No se puede abrir el archivo PDF %1: %2").arg(Archivo, TextoError(error)));
    QPdfDocumentRenderOptions opciones;
    opciones.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    const int paginas = documento.pageCount();
    for (int p = 0; p < paginas; ++p) {
        QPrinter& impresora = PrepararTrabajoImpresion(Titulo);
        QPainter lienzo;
        if (!lienzo.begin(&impresora))
            continue;
        // From the sheet's corner, not the printable area's.
        const QRect hoja = impresora.paperRect(QPrinter::DevicePixel).toRect();
        const QRect area = impresora.pageRect(QPrinter::DevicePixel).toRect();
        // The painter starts at the printable area's corner: with the sheet at (0,0) and the area
        // at (50,50), the origin moves by (-50,-50).
        lienzo.translate(hoja.topLeft() - area.topLeft());
        const QSizeF puntos = documento.pagePointSize(p);
        const bool apaisada = puntos.width() > puntos.height();
        // The target on the sheet, in the page's own orientation.
        const QSize destino = apaisada ? QSize(hoja.height(), hoja.width()) : hoja.size();
        // PDF sizes are in points, 72 to the inch. A 1200 dpi printer is capped at 300, so a 595 x
        // 842 page renders at 2479 x 3508 pixels.
        const double escala = std::min(double(impresora.resolution()), kResolucionMaxima) / 72.0;
        const QSize pixeles = (puntos * escala).toSize();
        const QImage imagen = documento.render(p, pixeles, opciones);
        if (apaisada) {
            // Turning clockwise about the origin alone would put the page left of the sheet. With
            // the shift first, a point (x, y) lands at (width - y, x), inside it.
            lienzo.translate(hoja.width(), 0);
            lienzo.rotate(90);
        }
        if (!imagen.isNull())
            lienzo.drawImage(QRect(QPoint(0, 0), destino), imagen);
        lienzo.end();
    }
    return paginas;
}
