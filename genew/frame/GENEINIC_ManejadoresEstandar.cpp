#include "genew/frame/GENEINIC.h"

// The standard handlers (keyboard, datasets, closing, drawing, styled menus)
// are installed here, phase by phase, by the unit that builds them; until
// then every form keeps the handlers it was designed with.
void TfGENEINIC::InstalarManejadoresEstandar(TComponent* Sender, TFaseManejadores Fase)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Fase);
}
