/*
 * Links the lower layers to the frame: the first instance built publishes itself in fGENEINIC and
 * installs the function pointers that lead to it, and its destructor withdraws them.
 */
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Dialogos.h"

namespace {

void MensajeDelMarco(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    // Mensaje takes the answer before the default, the reverse of this hook; without a frame
    // Respuesta keeps the caller's value.
    if (fGENEINIC)
        fGENEINIC->Mensaje(Tipo, Texto, Respuesta, ValorDefecto);
}

void ProgresoDelMarco(const QString& Funcion, const QString& Titulo, const QString& Mensaje, const QString& Valor)
{
    if (fGENEINIC)
        fGENEINIC->MensajeProgreso(Funcion, Titulo, Mensaje, Valor);
}

} // namespace

TfGENEINIC::TfGENEINIC(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEINIC"));
    SetCaption(QStringLiteral("Inicialización (General)"));
    // A further instance built while one is registered leaves the pointer and hooks alone.
    if (!fGENEINIC) {
        fGENEINIC = this;
        // The common message wrappers reach the frame from below.
        ServicioMensaje = &MensajeDelMarco;
        ServicioProgreso = &ProgresoDelMarco;
        TModuloDatos::SeleccionDesdeHasta = &SeleccionDesdeHastaMarco;
    }
}

TfGENEINIC::~TfGENEINIC()
{
    if (fGENEINIC == this) {
        fGENEINIC = nullptr;
        ServicioMensaje = nullptr;
        ServicioProgreso = nullptr;
        // A selector that other code has put here since stays installed.
        if (TModuloDatos::SeleccionDesdeHasta == &SeleccionDesdeHastaMarco)
            TModuloDatos::SeleccionDesdeHasta = nullptr;
    }
}
