/*
 * Imitates a registry in one JSON file. The top level is flat: a member is named by a full key
 * path such as HKEY_CURRENT_USER\Uno\Dos and holds, under "valores", objects with a type and a
 * datum. An opened TRegistro remembers just its normalized path, so reads load the file again and
 * see what other programs have saved. Changes go through one routine that locks, reloads, edits
 * and replaces the file. AbrirClave has to succeed before values can be read or written.
 */
#include "platform/os/TRegistro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>

namespace {

// Shared by the whole process; while empty, the default path in the user's configuration folder
// applies.
QString g_archivo;

const QString kTipo = QStringLiteral("tipo");
const QString kValor = QStringLiteral("valor");
const QString kValores = QStringLiteral("valores");
const QString kDword = QStringLiteral("dword");
const QString kString = QStringLiteral("string");
const QString kBinary = QStringLiteral("binary");

// "Root\a\b": empty names between backslashes dropped.
QString NormalizarClave(const QString& raiz, const QString& clave)
{
    // With root HKEY_USERS, the key "\Uno\\Dos\" becomes HKEY_USERS\Uno\Dos, so different
    // spellings of one path meet in the same member.
    QStringList partes{raiz};
    for (const QString& parte : clave.split(u'\\', Qt::SkipEmptyParts))
        partes << parte;
    return partes.join(u'\\');
}

// The name under which Objeto holds Nombre, ignoring case; empty when none.
QString NombreEn(const QJsonObject& objeto, const QString& nombre)
{
    // JSON member names are case-sensitive, so the names are compared one by one. Callers use the
    // stored spelling returned here to reach the member.
    for (auto it = objeto.begin(); it != objeto.end(); ++it)
        if (it.key().compare(nombre, Qt::CaseInsensitive) == 0)
            return it.key();
    return {};
}

// The flag separates a registry with nothing in it from one that cannot be understood: the first
// may be written to, the second may not. Readers look at raiz alone, so a damaged file seems empty
// to them.
struct TContenido {
    QJsonObject raiz;
    bool danado = false;
};

TContenido Cargar()
{
    TContenido contenido;
    QFile archivo(ArchivoRegistro());
    if (!archivo.exists())
        return contenido;
    if (!archivo.open(QIODevice::ReadOnly)) {
        contenido.danado = true;
        return contenido;
    }
    const QByteArray datos = archivo.readAll();
    // A blank file counts as an empty registry, like a missing one, and can therefore be filled.
    if (datos.trimmed().isEmpty())
        return contenido;
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(datos, &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject())
        contenido.danado = true;
    else
        contenido.raiz = documento.object();
    return contenido;
}

// Read, change and write back under a lock, so that two programs writing at
// once lose nothing; a damaged file is never overwritten.
void Modificar(const std::function<void(QJsonObject&)>& cambio)
{
    const QString ruta = ArchivoRegistro();
    // The lock file lies beside the registry, so the folder must exist before the lock can be
    // taken.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QLockFile cerrojo(ruta + QStringLiteral(".lock"));
    // Waits up to ten seconds for another writer. The lock is released when cerrojo goes out of
    // scope, also when an exception leaves the function.
    if (!cerrojo.tryLock(10000))
        throw ERegistroError(QStringLiteral("El registro %1 está bloqueado por otro proceso.").arg(ruta));
    // Loaded after the lock is held; content read earlier could lack another program's last
    // change, and writing it back would undo that change.
    TContenido contenido = Cargar();
    if (contenido.danado)
        throw ERegistroError(QStringLiteral("El registro %1 no se puede leer o está dañado; no se modifica.").arg(ruta));
    cambio(contenido.raiz);
    // The new text goes to a temporary file that takes the old one's place at commit, so readers,
    // which take no lock, find either the old content or the new, never half of it. A failed write
    // also shows up at commit.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly))
        throw ERegistroError(QStringLiteral("No se puede grabar el registro %1: %2").arg(ruta, archivo.errorString()));
    archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    archivo.write(QJsonDocument(contenido.raiz).toJson(QJsonDocument::Indented));
    if (!archivo.commit())
        throw ERegistroError(QStringLiteral("No se puede grabar el registro %1: %2").arg(ruta, archivo.errorString()));
}

QJsonObject Valor(const QString& clave, const QString& nombre)
{
    if (clave.isEmpty())
        throw ERegistroError(QStringLiteral("No hay ninguna clave del registro abierta."));
    const QJsonObject raiz = Cargar().raiz;
    // A missing key yields an empty object here and in the next step, so an absent key and an
    // absent value end in the same exception.
    const QJsonObject objetoClave = raiz.value(NombreEn(raiz, clave)).toObject();
    const QJsonObject valores = objetoClave.value(kValores).toObject();
    const QString encontrado = NombreEn(valores, nombre);
    if (encontrado.isEmpty())
        throw ERegistroError(QStringLiteral("No existe el valor '%1'.").arg(nombre));
    return valores.value(encontrado).toObject();
}

QJsonValue ValorDeTipo(const QString& clave, const QString& nombre, const QString& tipo)
{
    const QJsonObject valor = Valor(clave, nombre);
    // Types must match exactly: a number stored as dword is not converted when text is asked for.
    if (valor.value(kTipo).toString() != tipo)
        throw ERegistroError(QStringLiteral("El valor '%1' no es de tipo %2.").arg(nombre, tipo));
    return valor.value(kValor);
}

void Grabar(const QString& clave, const QString& nombre, const QString& tipo, const QJsonValue& dato)
{
    if (clave.isEmpty())
        throw ERegistroError(QStringLiteral("No hay ninguna clave del registro abierta."));
    Modificar([&](QJsonObject& raiz) {
        QString nombreClave = NombreEn(raiz, clave);
        // The key may have vanished from the file since it was opened; it is then created again
        // under the caller's path.
        if (nombreClave.isEmpty())
            nombreClave = clave;
        QJsonObject objetoClave = raiz.value(nombreClave).toObject();
        QJsonObject valores = objetoClave.value(kValores).toObject();
        const QString anterior = NombreEn(valores, nombre);
        if (!anterior.isEmpty())
            valores.remove(anterior);
        // The stored spelling wins: writing "puerto" over an existing "Puerto" keeps "Puerto".
        // Type and datum are both replaced, so a value can change type.
        valores.insert(anterior.isEmpty() ? nombre : anterior, QJsonObject{{kTipo, tipo}, {kValor, dato}});
        // QJsonObject hands out copies, so the edited objects have to be put back from the inside
        // outwards or the change would be lost.
        objetoClave.insert(kValores, valores);
        raiz.insert(nombreClave, objetoClave);
    });
}

} // namespace

QString ArchivoRegistro()
{
    if (!g_archivo.isEmpty())
        return g_archivo;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/quorix/registro.json");
}

void SetArchivoRegistro(const QString& archivo) { g_archivo = archivo; }

bool TRegistro::EsClaveRaiz(const QString& raiz)
{
    static const QStringList raices{QStringLiteral("HKEY_CLASSES_ROOT"), QStringLiteral("HKEY_CURRENT_USER"),
                                    QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKEY_USERS"),
                                    QStringLiteral("HKEY_CURRENT_CONFIG")};
    // The root must be written in full and in capitals, although the key and value lookups ignore
    // case.
    return raices.contains(raiz);
}

bool TRegistro::ExisteClave(const QString& raiz, const QString& clave) const
{
    if (!EsClaveRaiz(raiz))
        return false;
    return !NombreEn(Cargar().raiz, NormalizarClave(raiz, clave)).isEmpty();
}

bool TRegistro::AbrirClave(const QString& raiz, const QString& clave, bool crear)
{
    if (!EsClaveRaiz(raiz))
        return false;
    const QString normalizada = NormalizarClave(raiz, clave);
    if (!ExisteClave(raiz, clave)) {
        if (!crear)
            return false;
        try {
            // Looked up again under the lock, because another program may have created the key
            // since the first check; inserting blindly would wipe its values.
            Modificar([&](QJsonObject& contenido) {
                if (NombreEn(contenido, normalizada).isEmpty())
                    contenido.insert(normalizada, QJsonObject{{kValores, QJsonObject()}});
            });
        } catch (const ERegistroError&) {
            // A failed creation becomes a plain false, and m_clave still names the key that was
            // open before.
            return false;
        }
    }
    m_clave = normalizada;
    return true;
}

bool TRegistro::ExisteValor(const QString& nombre) const
{
    // With no key open the answer is false, whereas reading or writing a value then throws.
    if (m_clave.isEmpty())
        return false;
    const QJsonObject raiz = Cargar().raiz;
    const QJsonObject valores = raiz.value(NombreEn(raiz, m_clave)).toObject().value(kValores).toObject();
    return !NombreEn(valores, nombre).isEmpty();
}

qint32 TRegistro::LeerEntero(const QString& nombre) const
{
    const QJsonValue valor = ValorDeTipo(m_clave, nombre, kDword);
    // A datum that is not a whole number reads as 0. Larger ones keep their low 32 bits, so
    // 4294967295 comes back as -1.
    return static_cast<qint32>(valor.toInteger());
}

QString TRegistro::LeerTexto(const QString& nombre) const
{
    return ValorDeTipo(m_clave, nombre, kString).toString();
}

QByteArray TRegistro::LeerBinario(const QString& nombre) const
{
    // fromHex skips characters that are not hexadecimal digits, so a hand-edited text gives no
    // error.
    return QByteArray::fromHex(ValorDeTipo(m_clave, nombre, kBinary).toString().toLatin1());
}

void TRegistro::GrabarEntero(const QString& nombre, qint32 valor) { Grabar(m_clave, nombre, kDword, valor); }

void TRegistro::GrabarTexto(const QString& nombre, const QString& valor) { Grabar(m_clave, nombre, kString, valor); }

void TRegistro::GrabarBinario(const QString& nombre, const QByteArray& valor)
{
    // JSON has no type for raw bytes, so they are stored as hexadecimal text: the bytes 1 and 171
    // become "01ab".
    Grabar(m_clave, nombre, kBinary, QString::fromLatin1(valor.toHex()));
}
