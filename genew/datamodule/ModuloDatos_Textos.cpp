#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/frame/GENEINIC.h"

#include <QMetaObject>
#include <QStringList>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// One column of TEXTO for a code, from the company database; a failed
// query (already told) reads as nothing.
QString ColumnaTEXTO(const QString& Columna, const QString& Codigo)
{
    const QString respuesta = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM TEXTO WHERE Codigo = ") + EntrecomillarSQL(Codigo),
        QStringLiteral("Database"), QString());
    return respuesta.startsWith(QLatin1String("Error.")) ? QString() : respuesta;
}

// The stored text of an existing code: a template filled in, else as stored.
QString TextoSegunTipo(const QString& Codigo, const QString& Texto)
{
    if (ColumnaTEXTO(QStringLiteral("Tipo"), Codigo) == QLatin1String("Plantilla"))
        return RellenarTextoDeTEXTO(Codigo);
    return Texto;
}

// The frame's dialog, reached by name so this unit does not need its form.
QString MantenimientoRegistroDelMarco(const QString& Parametros, const QString& Datos)
{
    QString respuesta;
    if (!fGENEINIC ||
        !QMetaObject::invokeMethod(fGENEINIC, "MantenimientoRegistro", Qt::DirectConnection,
                                   Q_RETURN_ARG(QString, respuesta), Q_ARG(QString, Parametros), Q_ARG(QString, Datos))) {
        MensajeAviso(QStringLiteral("¡La edición de registros no está disponible en este programa!"));
        return QString();
    }
    return respuesta;
}

} // namespace

QString TModuloDatos::ExtraerAviso(const QString& Tipo, const QString& TextoAviso)
{
    if (TextoAviso.trimmed().isEmpty())
        return QString();
    QStringList lineas = TStringList::TextLines(TextoAviso);
    const qsizetype cabecera = lineas.indexOf(Tipo);
    if (cabecera >= 0)
        lineas.remove(0, cabecera + 1);
    for (qsizetype i = 0; i < lineas.size(); ++i)
        if (lineas[i].contains(QLatin1String("Aviso de")) || lineas[i].contains(QLatin1String("Observaciones de"))) {
            lineas.resize(i);
            break;
        }
    return lineas.join(CRLF).trimmed();
}

void TModuloDatos::MostrarAviso(const QString& Tipo, const QString& TextoAviso)
{
    const QString seccion = ExtraerAviso(Tipo, TextoAviso);
    if (seccion.isEmpty())
        return;
    QString titulo = Tipo;
    if (titulo.endsWith(u':'))
        titulo.chop(1);
    // The detail viewer is a record tool, reached by class name.
    if (!::MostrarDetalle(seccion, titulo, QString()))
        MensajeInformacion(titulo + CRLF + CRLF + seccion);
}

void TModuloDatos::MensajeProgreso(const QString& Funcion, const QString& Titulo, const QString& Mensaje,
                                   const QString& Valor)
{
    const QString titulo = GetMsgIdioma(Titulo, QString(), QString());
    QString mensaje;
    const QString puntos = QStringLiteral("...");
    const qsizetype primeros = Mensaje.indexOf(puntos);
    if (primeros >= 0) {
        // What follows the "..." is data (a name, a count): it stays as it is.
        const QString resto = Mensaje.mid(primeros + puntos.size());
        const qsizetype segundos = resto.indexOf(puntos);
        mensaje = GetMsgIdioma(Mensaje.left(primeros), QString(), QString()) + puntos +
            (segundos < 0 ? resto : resto.left(segundos));
    } else {
        mensaje = GetMsgIdioma(Mensaje, QString(), QString());
    }
    if (fGENEINIC)
        fGENEINIC->MensajeProgreso(Funcion, titulo, mensaje, Valor);
}

QString TModuloDatos::GetTextoFromTEXTO(const QString& Codigo)
{
    if (!Codigo.isEmpty()) {
        const QString texto = ColumnaTEXTO(QStringLiteral("Texto"), Codigo);
        if (!texto.isEmpty())
            return TextoSegunTipo(Codigo, texto);
    }
    Variant valores;
    if (!BuscarDatosPorDefecto(QStringLiteral("TEXTO"), 0, QString(), Codigo, QString(), valores))
        return QString();
    const QString elegido = valores.IsArray() && valores.ArrayCount() > 0 ? valores[0].AsString()
                                                                                : valores.AsString();
    if (elegido.isEmpty())
        return QString();
    return TextoSegunTipo(elegido, ColumnaTEXTO(QStringLiteral("Texto"), elegido));
}

QString RellenarTextoDeTEXTO(const QString& Codigo)
{
    const QStringList plantilla = TStringList::TextLines(ColumnaTEXTO(QStringLiteral("Texto"), Codigo));
    const QString titulo = ColumnaTEXTO(QStringLiteral("Descripcion"), Codigo);
    QString definiciones;
    for (const QString& linea : plantilla) {
        // A blank line is no item to fill in.
        if (linea.trimmed().isEmpty())
            continue;
        const qsizetype dosPuntos = linea.indexOf(u':');
        definiciones += (dosPuntos < 0 ? linea : linea.left(dosPuntos)) + QStringLiteral(",ftString,100;");
    }
    const QString parametros = QStringLiteral("Titulo=") + titulo + CRLF + QStringLiteral("DefinicionCampos=") +
        definiciones + CRLF + QStringLiteral("Opciones=RespetarNombresCampos") + CRLF;
    const auto dialogo = TModuloDatos::ServicioMantenimientoRegistro ? TModuloDatos::ServicioMantenimientoRegistro
                                                                      : &MantenimientoRegistroDelMarco;
    QStringList lineas = TStringList::TextLines(dialogo(parametros, QString()));
    for (QString& linea : lineas) {
        if (linea == QLatin1String("="))
            linea.clear();
        else if (const qsizetype igual = linea.indexOf(u'='); igual >= 0)
            linea.replace(igual, 1, QStringLiteral(": "));
    }
    return lineas.join(CRLF);
}
