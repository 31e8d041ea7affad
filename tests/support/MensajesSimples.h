#pragma once
// Plain message boxes recorded instead of shown, for the object's lifetime.
#include "platform/os/Dialogos.h"

#include <QStringList>

class MensajesSimples : public TDialogos {
public:
    MensajesSimples() : m_anteriores(SetDialogos(this)) {}
    ~MensajesSimples() override { SetDialogos(m_anteriores); }
    void MostrarMensaje(const QString& texto) override { mensajes << texto; }
    QStringList mensajes;

private:
    TDialogos* m_anteriores;
};
