/*
 * Keeps an INI file as a list of lines, each with its raw bytes, its own line ending and its
 * decoded text, so that saving changes only the lines that were edited. The constructor loads the
 * lines and settles the encoding; reads and writes find their place through LineaSeccion and
 * LineaClave, and GrabarTexto works in memory until Guardar is called. Guardar first tries to
 * replace the file by a rename and, where permissions forbid that, rewrites it in place under the
 * cover of a ".copia" file. The constructor looks for that same copy first, so both sides must
 * agree on its name and folder.
 */
#include "platform/os/ArchivoINI.h"

#include "platform/rtl/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Taken off before the lines are split and put back by Guardar; left in the text, it would keep a
// "[" on the first line from being recognised.
const QByteArray kBOM = QByteArrayLiteral("\xEF\xBB\xBF");

// Text after the closing bracket is ignored and a missing one is tolerated: "[ Red ] x" and "[Red"
// both give "Red". "[]" is a section with an empty name.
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
    // The first "=" divides the line, so a value may contain more of them. There is no special
    // case for comments: ";Puerto=80" is a key named ";Puerto", which simply does not match
    // "Puerto".
    igual = texto.indexOf(QLatin1Char('='));
    if (igual < 0)
        return false;
    nombre = texto.left(igual).trimmed();
    return !nombre.isEmpty() && !nombre.startsWith(QLatin1Char('['));
}

// Takes off the outer blanks and then one pair of equal quotes, so blanks inside quotes survive. A
// lone quote, or two different ones, stays as part of the value.
QString ValorDeLinea(const QString& texto, qsizetype igual)
{
    QString valor = texto.mid(igual + 1).trimmed();
    if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') && valor.back() == valor.front())
        valor = valor.mid(1, valor.size() - 2);
    return valor;
}

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString TextoError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// write may take only part of the data or be interrupted by a signal, so it is repeated until
// nothing is left. On false, errno still holds the reason.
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

// The error code comes as an argument because clean-up calls made before raising may overwrite
// errno.
[[noreturn]] void ErrorGrabacion(const QString& archivo, int error)
{
    throw EFCreateError(QStringLiteral("No es posible grabar el archivo ") + archivo + QStringLiteral(": ")
                        + TextoError(error));
}

// "/etc/app.ini" with ".copia" gives "/etc/.app.ini.copia". Staying in the same folder keeps the
// later rename within one file system, where it is atomic.
QString Oculto(const QString& destino, const QString& sufijo)
{
    const QFileInfo info(destino);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + sufijo;
}

// The complete new text kept beside a file that is being rewritten in place:
// while it exists, it is the file's text.
QString NombreCopia(const QString& destino) { return Oculto(destino, QStringLiteral(".copia")); }

// Syncing a file does not secure its directory entry; this makes a rename or a deletion last
// through a power cut. Failures are ignored, as the file's contents are already synced by then.
void SincronizarCarpeta(const QString& destino)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(destino).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Temporaries of saves that were killed. A save holds a lock on its
// temporary until it is renamed, so a file whose lock can be taken has no
// writer left.
void BorrarTemporalesAbandonados(const QString& destino)
{
    const QFileInfo info(destino);
    const QString prefijo = QStringLiteral(".") + info.fileName() + QStringLiteral(".");
    // Six characters are what mkostemp puts in place of the X's. The copy's suffix, "copia", has
    // five, so this pattern leaves it alone.
    const QStringList nombres = QDir(info.absolutePath())
                                    .entryList({prefijo + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& nombre : nombres) {
        const QByteArray ruta = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + nombre);
        // Links are not followed, and O_NONBLOCK keeps a FIFO of a matching name from hanging the
        // save.
        const int fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        // Between opening and locking, the name may have been renamed away or given to another
        // file; device and inode must match, so that only the file whose lock is held gets
        // deleted.
        struct stat abierto {}, actual {};
        // An empty one of this moment may be a save about to take its lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &abierto) == 0 && ::lstat(ruta.constData(), &actual) == 0
            && S_ISREG(actual.st_mode) && abierto.st_ino == actual.st_ino && abierto.st_dev == actual.st_dev
            && (actual.st_size > 0 || ::time(nullptr) - actual.st_mtime > 2))
            ::unlink(ruta.constData());
        ::close(fd);
    }
}

// A locked temporary beside the file holding Datos, synced; -1 (errno set)
// when the folder does not take a new file. Raises when it cannot be
// completed.
int EscribirTemporal(const QString& destino, const QByteArray& datos, QByteArray& nombre)
{
    nombre = QFile::encodeName(Oculto(destino, QStringLiteral(".XXXXXX")));
    // mkostemp writes the real name over the X's in nombre and creates the file with mode 0600, so
    // nobody else can read the text until the caller sets the final mode.
    const int fd = ::mkostemp(nombre.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The lock comes before the data, so that a concurrent clean-up finds the file taken. It lasts
    // while the descriptor is open, which is why the open descriptor is returned.
    const bool correcto = ::flock(fd, LOCK_EX) == 0 && EscribirTodo(fd, datos) && ::fsync(fd) == 0;
    if (!correcto) {
        // Saved first, since unlink and close may change errno.
        const int error = errno;
        ::unlink(nombre.constData());
        ::close(fd);
        ErrorGrabacion(destino, error);
    }
    return fd;
}

// The errors that let Guardar fall back to rewriting in place; others, such as a full disk, would
// not be cured by that and raise instead.
bool SinPermiso(int error) { return error == EACCES || error == EPERM; }

// Writes beside the file and renames over it, with the old file's owner and
// group. False when the folder does not take a new file, or the owner cannot
// be kept, or the folder refuses the rename; raises on any other failure.
bool ReemplazarArchivo(const QString& destino, const QByteArray& datos, mode_t modo, const struct stat* anterior)
{
    QByteArray temporal;
    const int fd = EscribirTemporal(destino, datos, temporal);
    if (fd < 0) {
        if (SinPermiso(errno))
            return false;
        ErrorGrabacion(destino, errno);
    }
    // Set explicitly because mkostemp's 0600 would otherwise become the mode of the saved file;
    // fchmod is not affected by the umask.
    bool correcto = ::fchmod(fd, modo) == 0;
    int error = errno;
    bool permiso = true;
    if (correcto && anterior && (anterior->st_uid != geteuid() || anterior->st_gid != getegid())) {
        if (::fchown(fd, anterior->st_uid, anterior->st_gid) != 0) {
            // Losing the owner calls off the replacement, whereas losing only the group does not.
            if (anterior->st_uid != geteuid()) {
                error = errno;
                permiso = false; // the owner would change
            } else {
                // The group the file was shared with, when this user belongs to it.
                [[maybe_unused]] const int cambiado = ::fchown(fd, uid_t(-1), anterior->st_gid);
            }
        }
    }
    // EscribirTemporal has already synced the text; this second sync covers the mode and owner set
    // since then, before the name points to the new file.
    correcto = correcto && permiso && ::fsync(fd) == 0;
    if (correcto && ::rename(temporal.constData(), QFile::encodeName(destino).constData()) == 0) {
        ::close(fd);
        SincronizarCarpeta(destino);
        return true;
    }
    if (correcto) {
        error = errno;
        // A rename refused for lack of permission still leaves the rewrite in place to try; any
        // other reason raises below.
        permiso = !SinPermiso(error);
    }
    ::unlink(temporal.constData());
    ::close(fd);
    // Put back after unlink and close, because Guardar reads errno when there is no earlier file
    // to rewrite.
    errno = error;
    if (!permiso)
        return false;
    ErrorGrabacion(destino, error);
}

// A file this user may write but not replace keeps its inode: the complete
// text goes first to the copy beside it (which readers take while it
// exists), then over the file, which never becomes shorter than its text.
void ReescribirEnSuSitio(const QString& destino, const QByteArray& datos, mode_t modo, const struct stat& anterior)
{
    const QByteArray ruta = QFile::encodeName(destino);
    // Opened without O_TRUNC: the old text has to remain until the copy is in place.
    const int fd = ::open(ruta.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        ErrorGrabacion(destino, errno);
    // Others lose their access before a secret goes in.
    if ((anterior.st_mode & 07777) != modo && ::fchmod(fd, modo) != 0) {
        const int error = errno;
        ::close(fd);
        throw EFCreateError(QStringLiteral("No es posible proteger el archivo ") + destino
                            + QStringLiteral(" antes de grabar una clave en él: ") + TextoError(error));
    }
    // Room for the whole text first: a full disk stops the save before any byte changes.
    const int reserva = ::posix_fallocate(fd, 0, off_t(datos.size()));
    // posix_fallocate returns its error instead of setting errno. These two codes can mean that
    // the file system cannot reserve space, and the save goes on without the reservation.
    if (reserva != 0 && reserva != EOPNOTSUPP && reserva != EINVAL) {
        ::close(fd);
        ErrorGrabacion(destino, reserva);
    }

    QByteArray temporal;
    // In a folder that takes no new files this is -1, and the file is rewritten without a copy.
    const int fdCopia = EscribirTemporal(destino, datos, temporal);
    const QByteArray copia = QFile::encodeName(NombreCopia(destino));
    bool conCopia = false;
    if (fdCopia >= 0) {
        // Readable by whoever reads the file.
        conCopia = ::fchmod(fdCopia, modo) == 0;
        if (conCopia && anterior.st_gid != getegid()) {
            [[maybe_unused]] const int cambiado = ::fchown(fdCopia, uid_t(-1), anterior.st_gid);
        }
        // The copy gets its name only when complete, so a reader that finds it can take it as the
        // whole text.
        conCopia = conCopia && ::rename(temporal.constData(), copia.constData()) == 0;
        if (!conCopia)
            ::unlink(temporal.constData());
        ::close(fdCopia);
        // The copy's name must be on disk before the first byte of the file changes, or a power
        // cut could leave a half-written file and no copy.
        SincronizarCarpeta(destino);
    }

    bool correcto = true;
    const char* p = datos.constData();
    off_t desde = 0;
    while (correcto && desde < datos.size()) {
        const ssize_t n = ::pwrite(fd, p + desde, size_t(datos.size() - desde), desde);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as a failure; otherwise the loop would never end.
        correcto = n > 0;
        if (correcto)
            desde += n;
    }
    // The cut comes last: going from 500 bytes to 300, the old bytes from 300 on stay until the
    // new text is all written. The sync must precede the removal of the copy.
    correcto = correcto && ::ftruncate(fd, off_t(datos.size())) == 0 && ::fsync(fd) == 0;
    int error = errno;
    // Some file systems report a failed write only on close. An earlier error is kept, as it is
    // nearer to the cause.
    if (::close(fd) != 0 && correcto) {
        correcto = false;
        error = errno;
    }
    if (!correcto)
        ErrorGrabacion(destino, error); // the copy stays: it is the text readers see
    // Only now is the file itself complete on disk, so readers can go back to it.
    if (conCopia) {
        ::unlink(copia.constData());
        SincronizarCarpeta(destino);
    }
}

} // namespace

// A missing file is no error: the object stays empty and Guardar can create the file later. One
// that exists but cannot be read raises, so that it is not taken for empty and overwritten.
TArchivoINI::TArchivoINI(const QString& archivo) : m_archivo(archivo)
{
    const QFileInfo info(archivo);
    if (!info.exists())
        return;
    // A save that was rewriting the file in place left its complete text beside it.
    const QFileInfo copia(NombreCopia(info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath()));
    QFile archivoINI(copia.absoluteFilePath());
    // Falls back to the file itself when there is no copy, or when the copy is a link, not a
    // regular file or unreadable.
    if (!copia.isFile() || copia.isSymLink() || !archivoINI.open(QIODevice::ReadOnly))
        archivoINI.setFileName(archivo);
    if (info.isDir() || (!archivoINI.isOpen() && !archivoINI.open(QIODevice::ReadOnly)))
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
        // Plain ASCII passes as UTF-8. A Windows-1252 "ó" is the byte F3, which followed by an
        // ordinary letter is invalid UTF-8, so that file is taken as Windows-1252. The decoder
        // only runs when its result is converted to QString, hence the discarded conversion above.
        m_codificacion = utf8.hasError() ? Codificacion::Windows1252 : Codificacion::UTF8;
    }

    // The first line break decides the ending of the lines added later; existing lines keep their
    // own, even in a file that mixes both.
    const qsizetype primerSalto = datos.indexOf('\n');
    if (primerSalto >= 0)
        m_saltoLinea = primerSalto > 0 && datos[primerSalto - 1] == '\r' ? QByteArrayLiteral("\r\n")
                                                                          : QByteArrayLiteral("\n");
    qsizetype inicio = 0;
    while (inicio < datos.size()) {
        const qsizetype salto = datos.indexOf('\n', inicio);
        Linea linea;
        // A last line without a break keeps an empty fin, so saving does not add one.
        if (salto < 0) {
            linea.bytes = datos.mid(inicio);
            inicio = datos.size();
        } else {
            // The test against inicio keeps the look back for "\r" within the current line.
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

// The first section of that name wins, without regard to case; a repeated one further down is not
// looked at. -1 when there is none.
int TArchivoINI::LineaSeccion(const QString& seccion) const
{
    QString nombre;
    for (int i = 0; i < m_lineas.size(); ++i)
        if (EsLineaSeccion(m_lineas[i].texto, nombre) && Igual(nombre, seccion))
            return i;
    return -1;
}

// Gives the index just past the section: the next header or the number of lines. Callers pass the
// line after the header, since starting on the header would return it at once.
int TArchivoINI::FinSeccion(int desde) const
{
    QString nombre;
    for (int i = desde; i < m_lineas.size(); ++i)
        if (EsLineaSeccion(m_lineas[i].texto, nombre))
            return i;
    return int(m_lineas.size());
}

// Searches from desde to the end of that section, so a key of the same name in a later section is
// not found. Of repeated keys the first one counts.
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

// The default stands in only for an absent key; "Clave=" with nothing after it gives an empty
// text.
QString TArchivoINI::LeerTexto(const QString& seccion, const QString& clave, const QString& defecto) const
{
    const int s = LineaSeccion(seccion);
    const int k = s < 0 ? -1 : LineaClave(s + 1, clave);
    if (k < 0)
        return defecto;
    return ValorDeLinea(m_lineas[k].texto, m_lineas[k].texto.indexOf(QLatin1Char('=')));
}

// The default goes through RutaAbsoluta as well, so a relative one also ends up under base.
QString TArchivoINI::LeerRuta(const QString& seccion, const QString& clave, const QString& base,
                              const QString& defecto) const
{
    return RutaAbsoluta(LeerTexto(seccion, clave, defecto), base);
}

// Looks through the whole file regardless of sections and trims nothing: "Puerto = 80" has the key
// "Puerto " and does not match "Puerto", and a value keeps its blanks and quotes.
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

// Changes the key's line, adds it to its section, or adds both at the end of the file. The
// arguments are all checked before the first change, so a rejected call leaves the lines as they
// were.
void TArchivoINI::GrabarTexto(const QString& seccion, const QString& clave, const QString& valor)
{
    // A line break would turn one entry into several lines when the file is read again.
    auto conSalto = [](const QString& t) { return t.contains(QLatin1Char('\r')) || t.contains(QLatin1Char('\n')); };
    if (conSalto(seccion) || conSalto(clave) || conSalto(valor))
        throw EArgumentException(QStringLiteral("No se puede grabar en el archivo ") + m_archivo
                                 + QStringLiteral(" un texto con saltos de línea (clave ") + clave
                                 + QStringLiteral(")."));
    // Names are read back without their blanks, and a line opening with "[" is a section.
    if (seccion.trimmed().isEmpty() || seccion.trimmed() != seccion || seccion.contains(QLatin1Char(']'))
        || clave.trimmed().isEmpty() || clave.trimmed() != clave || clave.startsWith(QLatin1Char('['))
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
            // The key's spelling and the blanks around "=" are kept: "Puerto = 80" set to 81
            // becomes "Puerto = 81".
            qsizetype inicioValor = linea.texto.indexOf(QLatin1Char('=')) + 1;
            while (inicioValor < linea.texto.size()
                   && (linea.texto[inicioValor] == u' ' || linea.texto[inicioValor] == u'\t'))
                ++inicioValor;
            const QString nuevo = linea.texto.left(inicioValor) + valor;
            // Writing the same value again does not mark the file as modified, so it causes no
            // save.
            if (nuevo == linea.texto)
                return;
            linea.texto = nuevo;
            linea.bytes = Codificar(nuevo);
            m_modificado = true;
            return;
        }
        // Finds the last non-blank line of the section, so the key goes before the blank lines
        // that separate it from the next. With "[A]", "x=1", "", "[B]" at 0 to 3, despues is 1 and
        // the key is inserted at 2; in an empty section it follows the header.
        int despues = s;
        for (int i = s + 1; i < FinSeccion(s + 1); ++i)
            if (!m_lineas[i].texto.trimmed().isEmpty())
                despues = i;
        // Without a break, the new key would be joined to what was the file's last line.
        if (m_lineas[despues].fin.isEmpty())
            m_lineas[despues].fin = m_saltoLinea;
        m_lineas.insert(despues + 1, NuevaLinea(clave + QLatin1Char('=') + valor));
        m_modificado = true;
        return;
    }

    if (!m_lineas.isEmpty()) {
        if (m_lineas.last().fin.isEmpty())
            m_lineas.last().fin = m_saltoLinea;
        // One blank line separates the new section from the text before it, unless the file
        // already ends with one.
        if (!m_lineas.last().texto.trimmed().isEmpty())
            m_lineas.append(NuevaLinea(QString()));
    }
    m_lineas.append(NuevaLinea(QLatin1Char('[') + seccion + QLatin1Char(']')));
    m_lineas.append(NuevaLinea(clave + QLatin1Char('=') + valor));
    m_modificado = true;
}

void TArchivoINI::GrabarSecreto(const QString& seccion, const QString& clave, const QString& valor)
{
    GrabarTexto(seccion, clave, valor);
    // Set only after GrabarTexto has accepted the value. Nothing here clears it, so later saves by
    // this object also shut out other users.
    m_secreto = true;
}

// Joins the lines and puts them on disk, by replacement if possible and otherwise in place.
// Failures raise before m_modificado is cleared, so the changes remain pending and the call can be
// repeated.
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

    BorrarTemporalesAbandonados(destino);
    // An existing file keeps its permission bits and a new one gets 0660. With a secret, the bits
    // for others go: 0664 becomes 0660.
    mode_t modo = existe ? anterior.st_mode & 07777 : 0660;
    if (m_secreto)
        modo &= ~mode_t(0007);
    if (!ReemplazarArchivo(destino, datos, modo, existe ? &anterior : nullptr)) {
        // With no earlier file there is nothing to rewrite in place, so the refusal is final.
        if (!existe)
            ErrorGrabacion(destino, errno);
        ReescribirEnSuSitio(destino, datos, modo, anterior);
    } else if (::unlink(QFile::encodeName(NombreCopia(destino)).constData()) == 0) {
        SincronizarCarpeta(destino); // the copy of a killed save is older than this text
    }
    m_existe = true;
    m_modificado = false;
}

// An empty value stays empty instead of turning into base itself. "datos/" under "/srv/app" gives
// "/srv/app/datos/": cleanPath resolves ".." but drops the final slash, which is put back.
QString TArchivoINI::RutaAbsoluta(const QString& valor, const QString& base)
{
    if (valor.isEmpty() || QDir::isAbsolutePath(valor))
        return valor;
    QString ruta = QDir::cleanPath(base + QLatin1Char('/') + valor);
    if (valor.endsWith(QLatin1Char('/')) && !ruta.endsWith(QLatin1Char('/')))
        ruta += QLatin1Char('/');
    return ruta;
}
