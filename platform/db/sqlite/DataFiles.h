#pragma once
// The engine's files in the data folder: created with the installation's
// group mode whatever the umask, and replaced in one rename.
#include <QString>

// An empty file for SQLite to fill, readable and writable by owner and group
// only; false when it exists or cannot be made.
bool CreateDataFile(const QString& path);
// A data folder its group may write in passes that group on to every file
// made in it (set-group-ID), whoever makes it: the owner or root sets the
// bit; other folders are left as they are.
void ShareFolderGroup(const QString& folder);
// The -wal, -shm and -journal files beside a database.
void RemoveLogFiles(const QString& path);
// Puts from in the place of to in one rename (to's logs removed first, or
// they would be replayed into it) and syncs the folder; false when the
// rename fails.
bool ReplaceDataFile(const QString& from, const QString& to);
