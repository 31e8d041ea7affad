#include "platform/ui/PrecargaFuentes.h"

#include <fontconfig/fontconfig.h>

// The toolkit reads the same configuration when it first lists the fonts;
// read once, it is only taken from then on.
TPrecargaFuentes::TPrecargaFuentes() : m_hilo([] { FcInit(); }) {}

void TPrecargaFuentes::Esperar()
{
    if (m_hilo.joinable())
        m_hilo.join();
}
