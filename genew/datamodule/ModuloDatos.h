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
};

inline TModuloDatos* ModuloDatos = nullptr;
