#include "genew/frame/GENEINIC.h"


int TfGENEINIC::ScaleValue(int Value, const QString& Mode)
{
    // No magnification or styled mode exists yet, so nothing is scaled.
    Q_UNUSED(Mode);
    return Value;
}

void TfGENEINIC::ConfigurarAspecto(TComponent* Sender)
{
    // Styles, application font and colours are not built yet: forms keep their designed look.
    Q_UNUSED(Sender);
}

void TfGENEINIC::SetInternacionalizacion(TComponent* Componente, const QString& Idioma)
{
    // Translating a form's texts comes with the translation service; without
    // an interface language it changes nothing anyway.
    Q_UNUSED(Componente);
    Q_UNUSED(Idioma);
}
