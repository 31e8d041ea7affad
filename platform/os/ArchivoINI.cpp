#include "platform/os/ArchivoINI.h"

#include "platform/rtl/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kBOM = QByteArrayLiteral("\xEF\xBB\xBF");

bool EsLineaSeccion(const QString& texto, QString& nombre)
{
    const QString t = texto.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype cierre = t.indexOf(QLatin1Char(']'), 1);
    nombre = (cierre < 0 ? t.mid(1) : t.mid(1, cierre - 1)).trimmed();
    return true;
}

// A "Key=Value" line: the key without its blanks and where its "=" is.
bool EsLineaClave(const QString& texto, QString& nombre, qsizetype& igual)
{
    igual = texto.indexOf(QLatin1Char('='));
    if (igual < 0)
        return false;
    nombre = texto.left(igual).trimmed();
    return !nombre.isEmpty() && !nombre.startsWith(QLatin1Char('['));
}

QString ValorDeLinea(const QString& texto, qsizetype igual)
{
    QString valor = texto.mid(igual + 1).trimmed();
    if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') && valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
    return valor;
}

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString TextoError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool EscribirTodo(int fd, const QByteArray& datos)
{
    const char* p = datos.constData();
    qsizetype pendiente = datos.size();
    while (pendiente > 0) {
        const ssize_t n = ::write(fd, p, size_t(pendiente));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        pendiente -= n;
    }
    return true;
}

[[noreturn]] void ErrorGrabacion(const QString& archivo, int error)
{
    throw EFCreateError(QStringLiteral("No es posible grabar el archivo ") + archivo + QStringLiteral(": ")
                        + TextoError(error));
}

// Writes beside the file and renames over it; false (errno set) when the
// folder does not take a new file. Raises when the new file could not be
// completed.
bool ReemplazarArchivo(const QString& destino, const QByteArray& datos, mode_t modo, const struct stat* anterior)
{
    const QFileInfo info(destino);
    QByteArray plantilla = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                             + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(plantilla.data());
    if (fd < 0)
        return false;
    bool correcto = EscribirTodo(fd, datos) && ::fchmod(fd, modo) == 0;
    if (correcto && anterior && anterior->st_gid != getegid()) {
        // The group the file was shared with, when this user belongs to it.
        [[maybe_unused]] const int cambiado = ::fchown(fd, uid_t(-1), anterior->st_gid);
    }
    correcto = correcto && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && correcto) {
        correcto = false;
        error = errno;
    }
    if (correcto && ::rename(plantilla.constData(), QFile::encodeName(destino).constData()) == 0)
        return true;
    if (correcto)
        error = errno;
    ::unlink(plantilla.constData());
    ErrorGrabacion(destino, error);
}

void ReescribirEnSuSitio(const QString& destino, const QByteArray& datos)
{
    const int fd = ::open(QFile::encodeName(destino).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        ErrorGrabacion(destino, errno);
    bool correcto = EscribirTodo(fd, datos) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && correcto) {
        correcto = false;
        error = errno;
    }
    if (!correcto)
        ErrorGrabacion(destino, error);
}

} // namespace

TArchivoINI::TArchivoINI(const QString& archivo) : m_archivo(archivo)
{
    const QFileInfo info(archivo);
    if (!info.exists())
        return;
    QFile archivoINI(archivo);
    if (info.isDir() || !archivoINI.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("No es posible leer el archivo ") + archivo + QStringLiteral(": ")
                          + (info.isDir() ? TextoError(EISDIR) : archivoINI.errorString()));
    m_existe = true;
    QByteArray datos = archivoINI.readAll();

    if (datos.startsWith(kBOM)) {
        m_codificacion = Codificacion::UTF8ConBOM;
        datos.remove(0, kBOM.size());
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(utf8(datos));
        m_codificacion = utf8.hasError() ? Codificacion::Windows1252 : Codificacion::UTF8;
    }

    const qsizetype primerSalto = datos.indexOf('\n');
    if (primerSalto >= 0)
        m_saltoLinea = primerSalto > 0 && datos[primerSalto - 1] == '\r' ? QByteArrayLiteral("\r\n")
                                                                          : QByteArrayLiteral("\n");
    qsizetype inicio = 0;
    while (inicio < datos.size()) {
        const qsizetype salto = datos.indexOf('\n', inicio);
        Linea linea;
        if (salto < 0) {
            linea.bytes = datos.mid(inicio);
            inicio = datos.size();
        } else {
            const bool conCR = salto > inicio && datos[salto - 1] == '\r';
            linea.bytes = datos.mid(inicio, salto - inicio - (conCR ? 1 : 0));
            linea.fin = conCR ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            inicio = salto + 1;
        }
        linea.texto = m_codificacion == Codificacion::Windows1252 ? FromWindows1252(linea.bytes)
                                                                  : QString::fromUtf8(linea.bytes);
        m_lineas.append(linea);
    }
}

int TArchivoINI::LineaSeccion(const QString& seccion) const
{
    QString nombre;
    for (int i = 0; i < m_lineas.size(); ++i)
        if (EsLineaSeccion(m_lineas[i].texto, nombre) && Igual(nombre, seccion))
            return i;
    return -1;
}

int TArchivoINI::FinSeccion(int desde) const
{
    QString nombre;
    for (int i = desde; i < m_lineas.size(); ++i)
        if (EsLineaSeccion(m_lineas[i].texto, nombre))
            return i;
    return int(m_lineas.size());
}

int TArchivoINI::LineaClave(int desde, const QString& clave) const
{
    QString nombre;
    qsizetype igual = 0;
    const int fin = FinSeccion(desde);
    for (int i = desde; i < fin; ++i)
        if (EsLineaClave(m_lineas[i].texto, nombre, igual) && Igual(nombre, clave))
            return i;
    return -1;
}

bool TArchivoINI::ExisteSeccion(const QString& seccion) const { return LineaSeccion(seccion) >= 0; }

bool TArchivoINI::ExisteClave(const QString& seccion, const QString& clave) const
{
    const int s = LineaSeccion(seccion);
    return s >= 0 && LineaClave(s + 1, clave) >= 0;
}

QString TArchivoINI::LeerTexto(const QString& seccion, const QString& clave, const QString& defecto) const
{
    const int s = LineaSeccion(seccion);
    const int k = s < 0 ? -1 : LineaClave(s + 1, clave);
    if (k < 0)
        return defecto;
    return ValorDeLinea(m_lineas[k].texto, m_lineas[k].texto.indexOf(QLatin1Char('=')));
}

QString TArchivoINI::LeerRuta(const QString& seccion, const QString& clave, const QString& base,
                              const QString& defecto) const
{
    return RutaAbsoluta(LeerTexto(seccion, clave, defecto), base);
}

QString TArchivoINI::LeerPrimerValor(const QString& clave, const QString& defecto) const
{
    for (const Linea& linea : m_lineas) {
        const qsizetype igual = linea.texto.indexOf(QLatin1Char('='));
        if (igual >= 0 && Igual(linea.texto.left(igual), clave))
            return linea.texto.mid(igual + 1);
    }
    return defecto;
}

QByteArray TArchivoINI::Codificar(const QString& texto) const
{
    return m_codificacion == Codificacion::Windows1252 ? ToWindows1252(texto) : texto.toUtf8();
}

TArchivoINI::Linea TArchivoINI::NuevaLinea(const QString& texto) const
{
    return Linea{Codificar(texto), m_saltoLinea, texto};
}

void TArchivoINI::GrabarTexto(const QString& seccion, const QString& clave, const QString& valor)
{
    auto conSalto = [](const QString& t) { return t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n')); };
    if (conSalto(seccion) || conSalto(clave) || conSalto(valor))
        throw EArgumentException(QStringLiteral("No se puede grabar en el archivo ") + m_archivo
                                 + QStringLiteral(" un texto con saltos de línea (clave ") + clave
                                 + QStringLiteral(")."));
    if (seccion.trimmed().isEmpty() || seccion.contains(QLatin1Char(']')) || clave.trimmed().isEmpty()
        || clave.contains(QLatin1Char('=')))
        throw EArgumentException(QStringLiteral("La sección \"") + seccion + QStringLiteral("\" o la clave \"")
                                 + clave + QStringLiteral("\" no son válidas para el archivo ") + m_archivo
                                 + QLatin1Char('.'));
    if (m_codificacion == Codificacion::Windows1252
        && !(IsWindows1252(seccion) && IsWindows1252(clave) && IsWindows1252(valor)))
        throw EArgumentException(QStringLiteral("El valor de la clave ") + clave
                                 + QStringLiteral(" tiene caracteres que no caben en la codificación Windows-1252 del archivo ")
                                 + m_archivo + QLatin1Char('.'));

    const int s = LineaSeccion(seccion);
    if (s >= 0) {
        const int k = LineaClave(s + 1, clave);
        if (k >= 0) {
            Linea& linea = m_lineas[k];
            qsizetype inicioValor = linea.texto.indexOf(QLatin1Char('=')) + 1;
            while (inicioValor < linea.texto.size()
                   && (linea.texto[inicioValor] == u' ' || linea.texto[inicioValor] == u'\t'))
                ++inicioValor;
            const QString nuevo = linea.texto.left(inicioValor) + valor;
            if (nuevo == linea.texto)
                return;
            linea.texto = nuevo;
            linea.bytes = Codificar(nuevo);
            m_modificado = true;
            return;
        }
        int despues = s;
        for (int i = s + 1; i < FinSeccion(s + 1); ++i)
            if (!m_lineas[i].texto.trimmed().isEmpty())
                despues = i;
        if (m_lineas[despues].fin.isEmpty())
            m_lineas[despues].fin = m_saltoLinea;
        m_lineas.insert(despues + 1, NuevaLinea(clave + QLatin1Char('=') + valor));
        m_modificado = true;
        return;
    }

    if (!m_lineas.isEmpty()) {
        if (m_lineas.last().fin.isEmpty())
            m_lineas.last().fin = m_saltoLinea;
        if (!m_lineas.last().texto.trimmed().isEmpty())
            m_lineas.append(NuevaLinea(QString()));
    }
    m_lineas.append(NuevaLinea(QLatin1Char('[') + seccion + QLatin1Char(']')));
    m_lineas.append(NuevaLinea(clave + QLatin1Char('=') + valor));
    m_modificado = true;
}

void TArchivoINI::Guardar()
{
    if (!m_modificado)
        return;
    QByteArray datos;
    if (m_codificacion == Codificacion::UTF8ConBOM)
        datos += kBOM;
    for (const Linea& linea : m_lineas)
        datos += linea.bytes + linea.fin;

    // A link is followed: the file it points at is the one rewritten.
    const QFileInfo info(m_archivo);
    const QString destino = info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    struct stat anterior {};
    const bool existe = ::stat(QFile::encodeName(destino).constData(), &anterior) == 0;
    if (existe && !S_ISREG(anterior.st_mode))
        ErrorGrabacion(destino, EISDIR);

    if (!existe) {
        if (!ReemplazarArchivo(destino, datos, 0660, nullptr))
            ErrorGrabacion(destino, errno);
    } else if (anterior.st_uid != geteuid() || !ReemplazarArchivo(destino, datos, anterior.st_mode & 07777, &anterior)) {
        ReescribirEnSuSitio(destino, datos);
    }
    m_existe = true;
    m_modificado = false;
}

QString TArchivoINI::RutaAbsoluta(const QString& valor, const QString& base)
{
    if (valor.isEmpty() || QDir::isAbsolutePath(valor))
        return valor;
    QString ruta = QDir::cleanPath(base + QLatin1Char('/') + valor);
    if (valor.endsWith(QLatin1Char('/')) && !ruta.endsWith(QLatin1Char('/')))
        ruta += QLatin1Char('/');
    return ruta;
}
