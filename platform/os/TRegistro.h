#pragma once
// The registry, kept in a settings file of the user (JSON). Keys are named
// as the program names them: a root ("HKEY_CURRENT_USER", ...) and a path of
// names joined by "\"; key paths and value names match ignoring case, as the
// registry's do. Values are typed: dword, string or binary.
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QString>

QUORIX_EXCEPTION_CLASS(ERegistroError, Exception)

// The user's registry file (~/.config/quorix/registro.json by default).
QString ArchivoRegistro();
// Points the registry at another file (empty: the default again).
void SetArchivoRegistro(const QString& archivo);

class TRegistro {
public:
    // The five root names, exact text.
    static bool EsClaveRaiz(const QString& raiz);

    // Makes Clave under Raiz the current key, creating it when Crear is true.
    // False for an unknown root, a missing key not to be created, or a key
    // that cannot be written.
    bool AbrirClave(const QString& raiz, const QString& clave, bool crear);
    void CerrarClave() { m_clave.clear(); }
    // "Root\path" of the current key; empty when none is open.
    const QString& ClaveActual() const { return m_clave; }
    bool ExisteClave(const QString& raiz, const QString& clave) const;

    // Reading: ERegistroError when no key is open, the value is missing or it
    // holds another type.
    bool ExisteValor(const QString& nombre) const;
    qint32 LeerEntero(const QString& nombre) const;
    QString LeerTexto(const QString& nombre) const;
    QByteArray LeerBinario(const QString& nombre) const;

    // Writing replaces a value of the same name whatever its type;
    // ERegistroError when no key is open or the file cannot be written.
    void GrabarEntero(const QString& nombre, qint32 valor);
    void GrabarTexto(const QString& nombre, const QString& valor);
    void GrabarBinario(const QString& nombre, const QByteArray& valor);

private:
    QString m_clave;
};
