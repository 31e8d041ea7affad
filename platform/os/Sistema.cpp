/*
 * Answers separate questions about user, host, system files and display by asking the C library or
 * Qt afresh each time, with no state kept between calls. Results of C calls are copied into Qt
 * strings before their buffers or lists are released. The domain lookup builds on the host name,
 * and the os-release reader passes the text after the equals sign through a small unquoting
 * routine. The display and binary queries first check whether an application object exists.
 */
#include "platform/os/Sistema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>
#include <QSysInfo>
#include <QWidget>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

QString NombreUsuarioSistema()
{
    // The system may give no limit and answer -1; 16384 bytes is then the first guess.
    long tamano = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> memoria(tamano > 0 ? static_cast<size_t>(tamano) : 16384);
    passwd registro{};
    passwd* hallado = nullptr;
    int error;
    // ERANGE means the buffer was too small for the entry, so it is doubled and the call repeated.
    while ((error = getpwuid_r(getuid(), &registro, memoria.data(), memoria.size(), &hallado)) == ERANGE)
        memoria.resize(memoria.size() * 2);
    // An unknown user id is not an error for getpwuid_r: it returns 0 and leaves the result
    // pointer null.
    if (error != 0 || !hallado)
        return {};
    // pw_name points into memoria, so it must be copied before the vector goes.
    return QString::fromLocal8Bit(hallado->pw_name);
}

QString NombreHost()
{
    char nombre[HOST_NAME_MAX + 1] = {};
    // One byte is held back from the call, so the zeroed array stays terminated even if the name
    // is cut.
    if (gethostname(nombre, sizeof nombre - 1) != 0)
        return {};
    return QString::fromLocal8Bit(nombre);
}

bool DireccionIPv4(const QString& nombre, QString& ip)
{
    if (nombre.isEmpty())
        return false;
    addrinfo pista{};
    // Restricting the family to IPv4 is what makes the later cast to sockaddr_in valid.
    pista.ai_family = AF_INET;
    pista.ai_socktype = SOCK_STREAM;
    addrinfo* lista = nullptr;
    if (getaddrinfo(nombre.toLocal8Bit().constData(), nullptr, &pista, &lista) != 0 || !lista)
        return false;
    char texto[INET_ADDRSTRLEN] = {};
    const auto* direccion = reinterpret_cast<const sockaddr_in*>(lista->ai_addr);
    const bool ok = inet_ntop(AF_INET, &direccion->sin_addr, texto, sizeof texto) != nullptr;
    freeaddrinfo(lista);
    // ip is written on success alone; a caller's earlier value survives a failure.
    if (ok)
        ip = QString::fromLatin1(texto);
    return ok;
}

QString DominioHost()
{
    QString completo = NombreHost();
    if (completo.isEmpty())
        return {};
    addrinfo pista{};
    pista.ai_family = AF_UNSPEC;
    // Asks for the canonical name, which getaddrinfo puts in the first entry of the list. If the
    // lookup fails, the plain host name is used instead and may itself contain a domain.
    pista.ai_flags = AI_CANONNAME;
    addrinfo* lista = nullptr;
    if (getaddrinfo(completo.toLocal8Bit().constData(), nullptr, &pista, &lista) == 0 && lista) {
        if (lista->ai_canonname)
            completo = QString::fromLocal8Bit(lista->ai_canonname);
        freeaddrinfo(lista);
    }
    // "pc1.red.local" gives "red.local"; "pc1" has no dot and gives an empty text.
    const qsizetype punto = completo.indexOf(u'.');
    return punto < 0 ? QString() : completo.mid(punto + 1);
}

namespace {

// A value as a shell would read it: quotes removed; inside double quotes a
// backslash escapes $ ` " and \; outside quotes it escapes any character.
QString ValorOsRelease(const QString& texto)
{
    QString valor;
    // Null while outside quotes; otherwise the quote character that opened the current group and
    // that alone can close it.
    QChar comilla;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (comilla.isNull()) {
            if (c == u'"' || c == u'\'')
                comilla = c;
            else if (c == u'\\' && i + 1 < texto.size())
                valor += texto[++i];
            else
                valor += c;
        } else if (c == comilla) {
            // Closing a group does not end the value, so neighbouring pieces join: a"b c"d becomes
            // ab cd.
            comilla = QChar();
        } else if (comilla == u'"' && c == u'\\' && i + 1 < texto.size()
                   && QStringLiteral("$`\"\\").contains(texto[i + 1])) {
            // The backslash is dropped only before the four listed characters: "\$x" gives $x,
            // while "\n" keeps both characters. Inside single quotes a backslash is plain text.
            valor += texto[++i];
        } else {
            valor += c;
        }
    }
    return valor;
}

} // namespace

QMap<QString, QString> LeerOsRelease(const QString& archivo)
{
    QMap<QString, QString> variables;
    QFile fichero(archivo);
    if (archivo.isEmpty()) {
        fichero.setFileName(QStringLiteral("/etc/os-release"));
        if (!fichero.exists())
            fichero.setFileName(QStringLiteral("/usr/lib/os-release"));
    }
    if (!fichero.open(QIODevice::ReadOnly | QIODevice::Text))
        return variables;
    while (!fichero.atEnd()) {
        const QString linea = QString::fromUtf8(fichero.readLine()).trimmed();
        if (linea.isEmpty() || linea.startsWith(u'#'))
            continue;
        const qsizetype igual = linea.indexOf(u'=');
        // Skips lines with no equals sign (-1) and those with nothing before it (0).
        if (igual <= 0)
            continue;
        // A name that appears twice keeps its last value, because insert replaces.
        variables.insert(linea.left(igual).trimmed(), ValorOsRelease(linea.mid(igual + 1).trimmed()));
    }
    return variables;
}

QString VersionNucleo() { return QSysInfo::kernelVersion(); }

QString ArchivoEjecutable()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object Qt cannot tell the path, so the kernel's link to the running
    // binary is followed.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QSize PuntosPorPulgadaPantalla(const QWidget* ventana)
{
    if (ventana)
        return {ventana->logicalDpiX(), ventana->logicalDpiY()};
    // A console program has no GUI application, and even a GUI one may have no primary screen;
    // both end in the fixed value below.
    if (qGuiApp)
        if (const QScreen* pantalla = QGuiApplication::primaryScreen())
            return {qRound(pantalla->logicalDotsPerInchX()), qRound(pantalla->logicalDotsPerInchY())};
    return {96, 96};
}

QSize PuntosPorPulgadaImpresora()
{
    if (!qGuiApp)
        return {};
    const QPrinter impresora(QPrinter::HighResolution);
    return {impresora.logicalDpiX(), impresora.logicalDpiY()};
}
