#pragma once
// The message wrappers every unit calls. They add the silent mode of the
// running process (GradoSilencioProceso "Silenciosa": information, warning
// and error texts go to MensajeProceso, each after a CR LF; a confirmation
// takes its default; a question keeps its proposed answer). Showing,
// translating and list mode belong to the frame, which installs its message
// and progress services here when it is created.
#include <QString>

// The frame's TfGENEINIC.Mensaje and TfGENEINIC.MensajeProgreso.
using TServicioMensaje = void (*)(const QString& Tipo, const QString& Texto, const QString& ValorDefecto,
                                  QString& Respuesta);
using TServicioProgreso = void (*)(const QString& Funcion, const QString& Titulo, const QString& Mensaje,
                                   const QString& Valor);
// Null until the frame exists. Without it information, warning and error
// texts are shown as plain messages, a confirmation answers "NO" and a
// question an empty answer (nobody can be asked), and progress shows nothing.
inline TServicioMensaje ServicioMensaje = nullptr;
inline TServicioProgreso ServicioProgreso = nullptr;

bool ProcesoSilencioso();

void MensajeInformacion(const QString& Texto);
void MensajeAviso(const QString& Texto);
// Not silent: the frame ends the application after showing it.
void MensajeError(const QString& Texto);
// Respuesta: "SI" or "NO"; silent: ValorDefecto.
void MensajeConfirmacion(const QString& Texto, const QString& ValorDefecto, QString& Respuesta);
// Respuesta: in, the proposed answer; out, the typed one (empty when cancelled).
void MensajePregunta(const QString& Texto, QString& Respuesta);
// Passes its four arguments in this order to the frame's progress service,
// whose third parameter is the text shown: "ON" opens the window, "OFF"
// closes it, an empty Funcion replaces the text. Silence does not apply.
void MostrarProgreso(const QString& Funcion, const QString& Titulo, const QString& Valor, const QString& Mensaje);
