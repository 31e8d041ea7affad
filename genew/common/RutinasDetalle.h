#pragma once
// The detail viewer of the record tools as the frame and the data module
// reach it: the long-lived form of class "TfGENEDETA" the program creates
// at start, or, without it (or while it is showing), a form of that
// registered class made for this one call.
#include <QString>

// Shows Texto titled Titulo (options as the viewer's MostrarDetalle takes
// them); a blank text shows nothing. False when this program has no viewer.
bool MostrarDetalle(const QString& Texto, const QString& Titulo, const QString& Opciones);
