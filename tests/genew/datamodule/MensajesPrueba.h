#pragma once
// What the data-module tests use to see the messages they cause.
#include "platform/os/Dialogos.h"
#include "support/MensajesSimples.h"

#include <QString>
#include <QStringList>

// "tipo|texto" of each message the frame was asked to show.
inline QStringList avisos;

inline void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisos << Tipo + "|" + Texto;
    Respuesta.clear();
}
