#include "platform/os/TareasProgramadas.h"

#include "platform/os/ProcesoSalida.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace {

const QString kErrorCrontab = QStringLiteral("¡Error creando la tarea programada!");
constexpr int kEspera = 30000;

bool TieneSaltoLinea(const QString& Texto)
{
    return Texto.contains(u'\n') || Texto.contains(u'\r');
}

// One word for sh: in single quotes, a quote as '\''. A backslash is
// followed by '' (quotes closed and opened again): cron never reads it as
// escaping the next character.
QString Palabra(const QString& Texto)
{
    QString r = QStringLiteral("'");
    for (const QChar c : Texto) {
        if (c == u'\'')
            r += QStringLiteral("'\\''");
        else if (c == u'\\')
            r += QStringLiteral("\\''");
        else if (c == u'%')
            r += QStringLiteral("\\%");
        else
            r += c;
    }
    return r + u'\'';
}

void FalloCrontab(const TResultadoProceso& r)
{
    if (r.Error != 0)
        throw Exception(kErrorCrontab);
    const QString texto = QString::fromLocal8Bit(r.Errores).trimmed();
    throw Exception(kErrorCrontab + (texto.isEmpty() ? QString() : u' ' + texto));
}

QString LeerTabla()
{
    const TResultadoProceso r = EjecutarConSalida(QStringLiteral("crontab"), {QStringLiteral("-l")}, QString(), kEspera);
    if (r.Error != 0 || !r.Terminado)
        FalloCrontab(r);
    if (r.CodigoSalida != 0) {
        // A user without a table yet: "no crontab for <user>".
        if (QString::fromLocal8Bit(r.Errores).contains(QLatin1String("no crontab"), Qt::CaseInsensitive))
            return QString();
        FalloCrontab(r);
    }
    return QString::fromUtf8(r.Salida);
}

void GrabarTabla(QString Tabla)
{
    if (!Tabla.isEmpty() && !Tabla.endsWith(u'\n'))
        Tabla += u'\n';
    const TResultadoProceso r = EjecutarConEntrada(QStringLiteral("crontab"), {QStringLiteral("-")}, Tabla.toUtf8(), kEspera);
    if (r.Error != 0 || !r.Terminado || r.CodigoSalida != 0)
        FalloCrontab(r);
}

void ComprobarNombre(const QString& Nombre)
{
    if (Nombre.trimmed().isEmpty() || TieneSaltoLinea(Nombre))
        throw Exception(QStringLiteral("El nombre de la tarea programada no es válido."));
}

} // namespace

QString MarcaTareaProgramada(const QString& Nombre)
{
    return QStringLiteral("# Tarea programada: ") + Nombre;
}

QString ComandoTareaProgramada(const QString& Programa, const QStringList& Argumentos)
{
    QStringList palabras{Palabra(Programa)};
    for (const QString& a : Argumentos)
        palabras << Palabra(a);
    return palabras.join(u' ');
}

QString TablaSinTarea(const QString& Tabla, const QString& Nombre)
{
    const QString marca = MarcaTareaProgramada(Nombre);
    QStringList lineas = Tabla.split(u'\n');
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    QStringList quedan;
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if (lineas[i] == marca) {
            ++i; // its entry goes with it
            continue;
        }
        quedan << lineas[i];
    }
    return quedan.isEmpty() ? QString() : quedan.join(u'\n') + u'\n';
}

void EliminarTareaProgramada(const QString& Nombre)
{
    ComprobarNombre(Nombre);
    const QString tabla = LeerTabla();
    const QString nueva = TablaSinTarea(tabla, Nombre);
    if (nueva != tabla)
        GrabarTabla(nueva);
}

void CrearTareaProgramadaDiaria(const QString& Nombre, int Hora, int Minuto, const QString& Programa,
                                const QStringList& Argumentos)
{
    ComprobarNombre(Nombre);
    if (Hora < 0 || Hora > 23 || Minuto < 0 || Minuto > 59)
        throw Exception(QStringLiteral("La hora de la tarea programada no es válida."));
    if (Programa.isEmpty() || TieneSaltoLinea(Programa) ||
        std::any_of(Argumentos.begin(), Argumentos.end(), TieneSaltoLinea))
        throw Exception(QStringLiteral("El programa o los argumentos de la tarea programada no son válidos."));
    QString tabla = TablaSinTarea(LeerTabla(), Nombre);
    tabla += MarcaTareaProgramada(Nombre) + u'\n' +
             QStringLiteral("%1 %2 * * * ").arg(Minuto).arg(Hora) + ComandoTareaProgramada(Programa, Argumentos) + u'\n';
    GrabarTabla(tabla);
}
