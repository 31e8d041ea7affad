#include "platform/os/BibliotecaDinamica.h"

TBibliotecaDinamica::TBibliotecaDinamica(const QString& nombre, int version)
    : m_archivo(QStringLiteral("lib%1.so.%2").arg(nombre).arg(version))
{
    // By its exact file name: given a name and a version, the loader would
    // fall back to the unversioned development link, another version's ABI.
    m_biblioteca.setFileName(m_archivo);
    if (!m_biblioteca.load())
        m_error = QStringLiteral("No se puede cargar la biblioteca ") + m_archivo + QStringLiteral(". Detalle: ") +
                  m_biblioteca.errorString();
}

QFunctionPointer TBibliotecaDinamica::Simbolo(const char* simbolo)
{
    if (!m_error.isEmpty())
        return nullptr;
    const QFunctionPointer funcion = m_biblioteca.resolve(simbolo);
    if (!funcion)
        m_error = QStringLiteral("La biblioteca ") + m_archivo + QStringLiteral(" instalada no tiene la función ") +
                  QString::fromLatin1(simbolo) + u'.';
    return funcion;
}

bool TBibliotecaDinamica::Completa(QString& error) const
{
    error = m_error;
    return m_error.isEmpty();
}
