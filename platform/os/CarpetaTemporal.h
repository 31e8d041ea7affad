#pragma once
// The user's private folder for temporary files (the program's "Windows
// temporary folder"): mode 0700, owned by the user, created at start.

#include <QString>

// Creates (or takes again) "quorix-<uid>" under Base (default: the system's
// temporary folder) and returns it with a final "/". A name that is not a
// real folder of this user (a symbolic link, a file, a folder of someone
// else) is never used: a new unique folder is made instead. Raises
// EInOutError when no private folder can be made.
QString CrearCarpetaTemporalPrivada(const QString& base = QString());
