#pragma once
// Reading zip archives (libzip) into a folder, safely: an archive with any
// entry that could land outside the folder (an absolute path, "..", a drive
// letter, a symbolic link) is refused whole, before anything is written, and
// each file is written beside its place and renamed into it.
#include <QString>

// The number of entries of the archive; -1 when it is not a zip archive.
int EntradasZip(const QString& archivo);

// Extracts every entry, with its folders, under carpeta (created when
// missing), overwriting files of the same name. False and the reason, in
// Spanish, on a refused or unreadable archive or a failed write.
bool ExtraerZip(const QString& archivo, const QString& carpeta, QString& error);
