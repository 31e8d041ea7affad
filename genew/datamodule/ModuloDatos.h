#pragma once
// The central data module. Its services that work without an instance (the
// frame calls them before the module is created) are static.
#include "platform/component/TComponent.h"

#include <QObject>
#include <QString>

class TModuloDatos : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TModuloDatos(TComponent* owner = nullptr);
    ~TModuloDatos() override;

    // ClaveTexto (a Spanish text) in language Idioma (empty: IdiomaAplicacion),
    // with every "$" + name of Valores (Name=Value lines) replaced by its value.
    static QString GetMsgIdioma(const QString& ClaveTexto, const QString& Valores, const QString& Idioma);

    // --- INI files (ModuloDatos_INI.cpp); an empty file name is ArchivoINI ---
    // The value of the first line "NombreCampo=..." anywhere in the file;
    // ValorPorDefecto when missing or empty (an unreadable file is empty).
    static QString LeerValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreCampo,
                                       const QString& ValorPorDefecto);
    // The key of the section; ValorPorDefecto when missing or empty.
    static QString LeerValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreSeccion,
                                       const QString& NombreCampo, const QString& ValorPorDefecto);
    // Writes the key (a new section after an empty line; a new file holds
    // the section and the key). Raises the file's error when it cannot be written.
    static void GrabarValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreSeccion,
                                      const QString& NombreCampo, const QString& Valor);
    // Every section line preceded by an empty line; no empty line at the start.
    static QString NormalizarArchivoINI(const QString& Datos);
};

inline TModuloDatos* ModuloDatos = nullptr;
