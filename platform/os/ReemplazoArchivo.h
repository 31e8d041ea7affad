#pragma once
// Replacing a file that may be in use (the running program's own binary):
// the new content is written beside it, flushed to disk, given the old
// file's mode and renamed over it, so a process running the old file goes
// on and a failure at any point leaves the old file as it was.
#include <QString>

class QIODevice;

// Reads origen to its end into the new file. False and the reason, in
// Spanish, when anything fails; the file beside is removed then.
bool ReemplazarArchivo(QIODevice& origen, const QString& destino, QString& error);
