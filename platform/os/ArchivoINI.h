#pragma once
// INI files ("[Section]" lines and "Key=Value" lines), read and written line
// by line so that everything not written keeps its bytes: order, blank
// lines, comments, odd lines. A file is read as UTF-8 (with or without a
// byte-order mark) or, when its bytes are not valid UTF-8, as Windows-1252,
// and written back in the same encoding and with its own line breaks. A new
// file is created for owner and group only (0660: an installation's users
// share it); an existing one keeps its mode, owner and group.
// Sections and keys match ignoring case; the first of a repeated section or
// key counts, as the platform's INI reading does.
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TArchivoINI {
public:
    // Loads the file; a missing file is an empty one. EFOpenError when the
    // file exists but cannot be read.
    explicit TArchivoINI(const QString& archivo);

    const QString& Archivo() const { return m_archivo; }
    // The file existed when loaded, or has been saved since.
    bool Existe() const { return m_existe; }
    bool Modificado() const { return m_modificado; }

    bool ExisteSeccion(const QString& seccion) const;
    bool ExisteClave(const QString& seccion, const QString& clave) const;
    // The key's value, without the blanks around it and without one pair of
    // quotes enclosing it; Defecto only when the key is missing (a key
    // present with an empty value gives the empty text).
    QString LeerTexto(const QString& seccion, const QString& clave, const QString& defecto = QString()) const;
    // A path: a relative value is made absolute against Base (see RutaAbsoluta).
    QString LeerRuta(const QString& seccion, const QString& clave, const QString& base,
                     const QString& defecto = QString()) const;
    // The value of the first line "Clave=..." of the whole file, whatever its
    // section, exactly as the line holds it (string-list name rules: the text
    // before the first "=", compared ignoring case). Defecto when none.
    QString LeerPrimerValor(const QString& clave, const QString& defecto = QString()) const;

    // Sets the key in memory (Guardar writes the file). An existing line
    // keeps its form up to the value; a new key goes after the last
    // non-empty line of its section; a new section is appended at the end,
    // after an empty line. EArgumentException for a line break in any of the
    // texts, "]" in the section or "=" in the key, and for a character the
    // file's Windows-1252 encoding cannot hold; nothing changes then.
    // Also refused: a section or key with blanks around it, or a key that
    // starts with "[" (neither could be read back).
    void GrabarTexto(const QString& seccion, const QString& clave, const QString& valor);
    // The same for a secret: Guardar takes away others' access to the file
    // before the secret is written.
    void GrabarSecreto(const QString& seccion, const QString& clave, const QString& valor);

    // Writes the file when something changed, whole or not at all: the text
    // goes to a temporary beside it, renamed over it with the old owner,
    // group and mode. A file whose owner cannot be kept that way (another
    // user's, or a folder that refuses it) is rewritten in place, after its
    // complete text is kept in a copy beside it that is read instead of it
    // until the rewrite ends. Temporaries left by killed saves are removed.
    // EFCreateError when it cannot be written.
    void Guardar();

    // Empty stays empty, an absolute path stays as it is; a relative one is
    // joined to Base and cleaned, keeping a final "/".
    static QString RutaAbsoluta(const QString& valor, const QString& base);

private:
    enum class Codificacion { UTF8, UTF8ConBOM, Windows1252 };
    struct Linea {
        QByteArray bytes; // the line as read, without its line break
        QByteArray fin;   // its line break: "\r\n", "\n" or none (last line)
        QString texto;    // decoded
    };

    int LineaSeccion(const QString& seccion) const;
    // First line of the key in the section that starts at Desde; -1 when none.
    int LineaClave(int desde, const QString& clave) const;
    int FinSeccion(int desde) const; // index of the next section line, or the line count
    QByteArray Codificar(const QString& texto) const;
    Linea NuevaLinea(const QString& texto) const;

    QString m_archivo;
    bool m_existe = false;
    bool m_modificado = false;
    bool m_secreto = false;
    Codificacion m_codificacion = Codificacion::UTF8;
    QByteArray m_saltoLinea = QByteArrayLiteral("\r\n");
    QList<Linea> m_lineas;
};
