#pragma once
// What the data-module tests use to see the messages they cause.
#include "platform/os/Dialogos.h"

#include <QString>
#include <QStringList>

// "tipo|texto" of each message the frame was asked to show.
inline QStringList avisos;

inline void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisos << Tipo + "|" + Texto;
    Respuesta.clear();
}

// Plain message boxes recorded instead of shown, for the object's lifetime.
class MensajesSimples : public TDialogos {
public:
    MensajesSimples() : m_anteriores(SetDialogos(this)) {}
    ~MensajesSimples() override { SetDialogos(m_anteriores); }
    void MostrarMensaje(const QString& texto) override { mensajes << texto; }
    QStringList mensajes;

private:
    TDialogos* m_anteriores;
};
