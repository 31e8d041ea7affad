// The main menu's entries of the incident forms and the mobility-session
// monitor: each opens its form as a child window, found by class name.
#include "manager/SMQEMENU.h"

#include "genew/datamodule/ModuloDatos.h"

namespace {

void AbrirHijo(const QString& Clase, const QString& Nombre)
{
    TForm* form = nullptr;
    TModuloDatos::LlamarPrograma(Clase, form, Nombre, QString());
}

} // namespace

void TfSMQEMENU::IntroduccindeIncidenciasdelaAplicacin1Click(TComponent*)
{
    AbrirHijo(QStringLiteral("TfGENEINAP"), QStringLiteral("fGENEINAP"));
}

void TfSMQEMENU::ConsultadeIncidenciasdelaAplicacin1Click(TComponent*)
{
    AbrirHijo(QStringLiteral("TfGENECINA"), QStringLiteral("fGENECINA"));
}

void TfSMQEMENU::MonitordeSesionesdeMovilidad1Click(TComponent*)
{
    AbrirHijo(QStringLiteral("TfGENESESS"), QStringLiteral("fGENESESS"));
}
