/*
 * Copies, deletes and searches files by mask, checks the running program's name, and launches
 * other programs or waits. Deleting and searching share one path: a mask is split into folder and
 * pattern, the folder is read whole into a list, and each name is tested against the pattern. The
 * search repeats this level by level, turning matched folders into the next round's masks.
 * Launching splits the command text into a program and an argument list before handing it to the
 * process launcher. The only state kept between calls is the replaceable wait function.
 */
#include "genew/common/RutinasArchivos.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Procesos.h"
#include "platform/os/Sistema.h"
#include "platform/rtl/TStringList.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Longest commands the callers may hand over (their old fixed buffers).
constexpr int kLargoEjecutarPrograma = 254;
// Both limits count QString characters, not encoded bytes, and are inclusive: 512 characters pass,
// 513 are refused.
constexpr int kLargoEjecutarYEsperar = 512;

// Wildcard match ignoring case: * any run, ? one character.
bool Coincide(const QString& nombre, const QString& patron)
{
    // Taken literally, this pattern would demand a dot and miss a name such as README.
    if (patron == QLatin1String("*.*"))
        return true;
    // estrella remembers the last * seen and marca where its run ends in the name. On a mismatch
    // the run grows by one character and matching resumes after the star. With "*.TXT" and
    // "a.b.txt", the first dot matches, T fails against b, and the run grows until it covers
    // "a.b".
    qsizetype n = 0, p = 0, estrella = -1, marca = 0;
    while (n < nombre.size()) {
        if (p < patron.size() && (patron[p] == u'?' || patron[p].toCaseFolded() == nombre[n].toCaseFolded())) {
            ++n;
            ++p;
        } else if (p < patron.size() && patron[p] == u'*') {
            estrella = p++;
            marca = n;
        } else if (estrella >= 0) {
            p = estrella + 1;
            n = ++marca;
        } else {
            return false;
        }
    }
    // The name is used up here, so only stars, which also match an empty run, may remain in the
    // pattern.
    while (p < patron.size() && patron[p] == u'*')
        ++p;
    return p == patron.size();
}

struct TMascara {
    QString carpeta; // with its final "/", or empty for the current folder
    QString patron;
};

TMascara DividirMascara(const QString& mascara)
{
    const qsizetype barra = mascara.lastIndexOf(u'/');
    return {mascara.left(barra + 1), mascara.mid(barra + 1)};
}

struct TEntrada {
    QString nombre;
    bool carpeta;
};

// Every entry of the folder, "." and ".." included; false when it cannot be
// read (a folder that does not exist just has no entries).
bool LeerCarpeta(const QString& carpeta, QList<TEntrada>& entradas)
{
    const QByteArray ruta = QFile::encodeName(carpeta.isEmpty() ? QStringLiteral(".") : carpeta);
    DIR* dir = opendir(ruta.constData());
    if (!dir)
        return errno == ENOENT || errno == ENOTDIR;
    while (const dirent* e = readdir(dir)) {
        const QString nombre = QFile::decodeName(e->d_name);
        struct stat datos {};
        // stat follows links, so a link to a folder counts as a folder; an entry whose stat fails,
        // such as a broken link, is listed as a non-folder.
        const bool esCarpeta = stat((ruta + '/' + e->d_name).constData(), &datos) == 0 && S_ISDIR(datos.st_mode);
        entradas.append({nombre, esCarpeta});
    }
    closedir(dir);
    return true;
}

// Paths that differ only in case count as duplicates in these lists, and adding one again changes
// nothing.
TStringList ListaOrdenada()
{
    TStringList lista;
    lista.SetCaseSensitive(false);
    lista.Duplicates = TDuplicates::dupIgnore;
    lista.SetSorted(true);
    return lista;
}

// The folders leading to a file: "/a", "/a/b" for "/a/b/c.txt"; "a" for
// "a/c.txt". A path starting with "//" (a network share) gives none.
void AnadirCarpetas(const QString& archivo, TStringList& resultado)
{
    const qsizetype barra = archivo.lastIndexOf(u'/');
    if (barra <= 0 || archivo.startsWith(QLatin1String("//")))
        return;
    const bool absoluta = archivo.startsWith(u'/');
    const QStringList partes = archivo.left(barra).split(u'/');
    QString prefijo;
    // An absolute path splits with an empty first part, which is skipped here; the "/" is put back
    // when the prefix is built.
    for (qsizetype i = absoluta ? 1 : 0; i < partes.size(); ++i) {
        // A doubled slash ends the walk: "/a//b/c.txt" yields only "/a".
        if (partes[i].isEmpty())
            break;
        prefijo = prefijo.isEmpty() && !absoluta ? partes[i] : prefijo + u'/' + partes[i];
        resultado.Add(prefijo);
    }
}

// Holds the wait cursor for the life of the object, so every exit from the scope restores it,
// exceptions included. Without a GUI application it does nothing.
class TCursorEspera {
public:
    TCursorEspera()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TCursorEspera()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
};

// Names the program only: its arguments may carry the user's password.
QString MensajeErrorLanzamiento(int codigo, const QString& programa)
{
    switch (codigo) {
    case 0:
        return QStringLiteral("Memoria o Recursos Insuficientes.");
    case 11:
        return QStringLiteral("El archivo ") + programa + QStringLiteral(" no es válido o no es una aplicación Win32.");
    case 2:
        return QStringLiteral("El archivo ") + programa + QStringLiteral(" no ha sido encontrado.");
    case 3:
        return QStringLiteral("El camino(path) del archivo ") + programa + QStringLiteral(" no ha sido encontrado.");
    default:
        return QStringLiteral("Error desconocido de tipo ") + QString::number(codigo) + u'.';
    }
}

QString SinExtension(const QString& nombre)
{
    const qsizetype punto = nombre.lastIndexOf(u'.');
    // A dot in first position is no extension, so ".perfil" stays whole; only the last extension
    // goes, "a.tar.gz" becoming "a.tar".
    return punto > 0 ? nombre.left(punto) : nombre;
}

} // namespace

bool CopiarArchivo(const QString& Origen, const QString& Destino)
{
    QFile origen(Origen);
    if (Origen.isEmpty() || Destino.isEmpty() || QFileInfo(Origen).isDir() || !origen.open(QIODevice::ReadOnly))
        return false;
    // Written aside and renamed over Destino, so a failed copy loses nothing.
    QSaveFile destino(Destino);
    if (!destino.open(QIODevice::WriteOnly))
        return false;
    // Set on the temporary file, so Destino already has the permissions of Origen when the rename
    // puts it in place.
    destino.setPermissions(origen.permissions());
    QByteArray bloque;
    // An empty block means either the end of the file or a read error, hence the error check after
    // the loop. Returning before commit discards the temporary file.
    while (!(bloque = origen.read(1 << 20)).isEmpty())
        if (destino.write(bloque) != bloque.size())
            return false;
    if (origen.error() != QFileDevice::NoError)
        return false;
    return destino.commit();
}

bool BorrarArchivos(const QString& Mascara)
{
    const TMascara mascara = DividirMascara(Mascara);
    QList<TEntrada> entradas;
    bool resultado = LeerCarpeta(mascara.carpeta, entradas);
    // A failed deletion does not stop the loop: the remaining matches are still tried and only the
    // result turns false.
    for (const TEntrada& e : entradas) {
        if (!Coincide(e.nombre, mascara.patron))
            continue;
        // Folders, "." and ".." included, cannot go as files.
        if (unlink(QFile::encodeName(mascara.carpeta + e.nombre).constData()) != 0)
            resultado = false;
    }
    return resultado;
}

QString BuscarArchivosRecursivo(const QString& Mascaras)
{
    const TCursorEspera cursor;
    TStringList mascaras = ListaOrdenada();
    TStringList archivos = ListaOrdenada();
    TStringList subcarpetas = ListaOrdenada();
    for (const QString& linea : QString(Mascaras).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n'))
        if (!linea.trimmed().isEmpty())
            mascaras.Add(linea);

    // A folder reached again through a link is not searched twice.
    QSet<QString> visitadas;
    do {
        subcarpetas.Clear();
        for (const QString& texto : mascaras) {
            const TMascara mascara = DividirMascara(texto);
            QList<TEntrada> entradas;
            LeerCarpeta(mascara.carpeta, entradas);
            for (const TEntrada& e : entradas) {
                // Skipping names with a leading dot also drops "." and "..". Folders must match
                // the pattern too: "*.txt" does not enter "docs", while "doc*" does and then takes
                // everything inside it.
                if (e.nombre.startsWith(u'.') || !Coincide(e.nombre, mascara.patron))
                    continue;
                const QString ruta = mascara.carpeta + e.nombre;
                if (!e.carpeta) {
                    archivos.Add(ruta);
                } else {
                    // The canonical path resolves links, so two routes to one folder compare
                    // equal; it is empty when the target no longer exists.
                    const QString real = QFileInfo(ruta).canonicalFilePath();
                    if (!real.isEmpty() && !visitadas.contains(real)) {
                        visitadas.insert(real);
                        subcarpetas.Add(ruta + QStringLiteral("/*.*"));
                    }
                }
            }
        }
        mascaras.Assign(subcarpetas);
    } while (!subcarpetas.IsEmpty());

    TStringList resultado = ListaOrdenada();
    // Files sharing a folder add the same prefixes again, and the list drops the repeats.
    for (const QString& archivo : archivos) {
        AnadirCarpetas(archivo, resultado);
        resultado.Add(archivo);
    }
    return resultado.Text();
}

QString RutaArchivoDATABASETXT()
{
    if (PathBaseDatosGeneral.endsWith(u'/'))
        return PathBaseDatosGeneral + QStringLiteral("DATABASE.TXT");
    return PathBaseDatosGeneral + QStringLiteral("/DATABASE.TXT");
}

bool EsProgramaArchivo(const QString& Nombre, const QString& ArchivoEjecutable)
{
    const QString nombre = SinExtension(Nombre).toUpper();
    // Every string contains the empty one, so without this check an empty name would match any
    // program.
    if (nombre.isEmpty())
        return false;
    const QString ejecutable = SinExtension(QFileInfo(ArchivoEjecutable).fileName()).toUpper();
    // "Zavuvo.exe" becomes ZAVUVO and so matches an executable called "zavuvo-test", compared as
    // ZAVUVO-TEST.
    return ejecutable == nombre || ejecutable.contains(nombre);
}

bool EsPrograma(const QString& Nombre) { return EsProgramaArchivo(Nombre, ArchivoEjecutable()); }

void EjecutarPrograma(const QString& Comando, const QString& Opciones)
{
    QString mensaje;
    const QStringList partes = DividirLineaComandos(Comando);
    // value(0) gives an empty name when the command has no parts, where direct indexing would be
    // out of range.
    const QString programa = partes.value(0);
    // A quote left open takes the arguments (the password among them) into
    // the program's name: messages name only its first word.
    const QString comando = Comando.trimmed();
    const QString nombre = comando.startsWith(u'"') && comando.indexOf(u'"', 1) < 0
                               ? programa.section(u' ', 0, 0)
                               : programa;
    if (Comando.contains(u'\n') || Comando.contains(u'\r')) {
        // It would split a value into another argument.
        mensaje = QStringLiteral("El comando del archivo ") + nombre
                  + QStringLiteral(" contiene un salto de línea y no se ha ejecutado.");
    } else if (Comando.size() > kLargoEjecutarPrograma) {
        mensaje = QStringLiteral("El comando del archivo ") + nombre + QStringLiteral(" supera los ")
                  + QString::number(kLargoEjecutarPrograma) + QStringLiteral(" caracteres y no se ha ejecutado.");
    } else {
        const int error = LanzadorProcesos().Iniciar(programa, partes.mid(1));
        if (error == 0)
            return;
        mensaje = MensajeErrorLanzamiento(CodigoErrorLanzamiento(error, programa), nombre);
    }
    // All three failures meet here; a successful launch has already returned.
    if (!Opciones.contains(QLatin1String("SinMensaje")))
        Dialogos().MostrarMensaje(mensaje);
}

int EjecutarProgramaYEsperar(const QString& Comando, int Mostrar, const QString& Modo)
{
    // Refused commands return the same -1 as a failed start, and no message is shown, unlike in
    // EjecutarPrograma.
    if (Comando.size() > kLargoEjecutarYEsperar || Comando.contains(u'\n') || Comando.contains(u'\r'))
        return -1;
    const QStringList partes = DividirLineaComandos(Comando);
    return LanzadorProcesos().IniciarYEsperar(partes.value(0), partes.mid(1)) == 0 ? 0 : -1;
}

int EjecutarMSDOSYEsperar(const QString& Comando, int Mostrar)
{
    return EjecutarProgramaYEsperar(Comando, Mostrar, QStringLiteral("MSDOS"));
}

namespace {
// Null stands for the real wait, EsperarProcesandoEventos.
TFuncionEsperar g_esperar = nullptr;
}

void Esperar(int Milisegundos) { (g_esperar ? g_esperar : &EsperarProcesandoEventos)(Milisegundos); }

TFuncionEsperar SetFuncionEsperar(TFuncionEsperar Funcion)
{
    // Read before the assignment and never null, so a caller can pass the returned function back
    // later to restore the earlier wait.
    const TFuncionEsperar anterior = g_esperar ? g_esperar : &EsperarProcesandoEventos;
    g_esperar = Funcion;
    return anterior;
}
