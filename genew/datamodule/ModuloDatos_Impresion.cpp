// Texts put on paper as a text device would: a fixed-pitch font, blanks
// for the margin.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/os/Impresoras.h"

#include <QFontDatabase>
#include <QRegularExpression>

namespace {

// Beyond this a margin would only print empty pages.
constexpr int MargenMaximo = 100;

} // namespace

QStringList TModuloDatos::LineasImprimirTexto(const QString& Texto, const QString& Titulo, const QString& Opciones)
{
    const int margen = qBound(0, LeerValorTexto(QStringLiteral("Margen"), Opciones).trimmed().toInt(), MargenMaximo);
    const QString blancos(margen, u' ');
    QStringList lineas;
    for (int i = 0; i < margen; ++i)
        lineas << QString();
    lineas << (blancos + Titulo + blancos).toUpper() << QString();
    static const QRegularExpression finLinea(QStringLiteral("\r\n|\r|\n"));
    QStringList texto = Texto.split(finLinea);
    // The break that ends the last line opens no line of its own.
    if (!texto.isEmpty() && texto.constLast().isEmpty())
        texto.removeLast();
    for (const QString& linea : texto)
        lineas << blancos + linea + blancos;
    return lineas;
}

void TModuloDatos::ImprimirTexto(const QString& Texto, const QString& Titulo, const QString& Opciones)
{
    const QFont fuente = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!ImprimirLineasTexto(LineasImprimirTexto(Texto, Titulo, Opciones), fuente, Titulo))
        MensajeAviso(QStringLiteral("¡Error Imprimiendo el texto!"));
}
