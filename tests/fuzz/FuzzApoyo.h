#pragma once
// What the fuzz programs share: the input as text, a private scratch folder,
// and the rule that only the project's own exceptions count as a clean
// refusal (anything else escapes and libFuzzer reports it).
#include "platform/rtl/Exceptions.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QString Texto(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(Bytes(data, size));
}

// One folder for the whole run, removed at exit.
inline const QString& Carpeta()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quorix-fuzz-XXXXXX"));
    static const QString path = dir.path();
    return path;
}

inline QString Escribir(const QString& nombre, const QByteArray& bytes)
{
    const QString ruta = Carpeta() + u'/' + nombre;
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return ruta;
}

// Deep nesting (parentheses, NOT) has its own tests and bound; here it
// would only find the same stack depth again and stop the run.
inline bool MuyAnidado(const QString& texto, int limite = 64)
{
    int nivel = 0, maximo = 0;
    for (QChar c : texto) {
        if (c == u'(')
            maximo = std::max(maximo, ++nivel);
        else if (c == u')')
            --nivel;
    }
    if (maximo > limite)
        return true;
    static const QRegularExpression no(QStringLiteral("\\bNOT\\b"), QRegularExpression::CaseInsensitiveOption);
    int noes = 0;
    for (auto it = no.globalMatch(texto); it.hasNext() && noes <= limite; it.next())
        ++noes;
    return noes > limite;
}

// Runs F; the project's exceptions are the expected answer to bad input.
template <typename F>
void Rechazo(F&& f)
{
    try {
        f();
    } catch (const Exception&) {
    }
}

} // namespace fuzz
