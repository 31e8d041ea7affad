#include "platform/os/Dialogos.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

class TDialogosQt : public TDialogos {
public:
    void MostrarMensaje(const QString& texto) override
    {
        QMessageBox caja(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), texto, QMessageBox::Ok);
        caja.exec();
    }
};

TDialogosQt& DialogosReales()
{
    static TDialogosQt reales;
    return reales;
}

TDialogos* g_dialogos = nullptr;

} // namespace

TDialogos& Dialogos() { return g_dialogos ? *g_dialogos : DialogosReales(); }

TDialogos* SetDialogos(TDialogos* dialogos)
{
    TDialogos* anteriores = &Dialogos();
    g_dialogos = dialogos;
    return anteriores;
}
