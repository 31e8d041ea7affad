#pragma once
// A shared library loaded when first needed rather than at start-up, and its
// functions resolved all or none, with the reason in Spanish when it fails.
#include <QLibrary>
#include <QString>

class TBibliotecaDinamica {
public:
    // The library by its base name and major version ("curl", 4 for
    // libcurl.so.4): the runtime package's file, not the development link.
    TBibliotecaDinamica(const QString& nombre, int version);
    TBibliotecaDinamica(const TBibliotecaDinamica&) = delete;
    TBibliotecaDinamica& operator=(const TBibliotecaDinamica&) = delete;

    // Points destino at the function, or null when it is missing.
    template <class F>
    void Resolver(F& destino, const char* simbolo)
    {
        destino = reinterpret_cast<F>(Simbolo(simbolo));
    }
    // True when the library loaded and every function asked for was found;
    // otherwise the reason in error, and none of them may be used. The
    // library is never unloaded: its code may still be referenced.
    bool Completa(QString& error) const;

private:
    QFunctionPointer Simbolo(const char* simbolo);

    QLibrary m_biblioteca;
    QString m_archivo;
    QString m_error;
};

// What a library's first use loaded: its functions, or why it could not.
template <class F>
struct TCargaBiblioteca {
    F funciones{};
    QString error;
    // The functions, or null with the reason in motivo.
    const F* Funciones(QString& motivo) const
    {
        motivo = error;
        return error.isEmpty() ? &funciones : nullptr;
    }
};
