#include "platform/db/sqlite/DataFiles.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Catalogs, backups and the session registry are shared by the
// installation's group and nobody else; SQLite gives -wal and -shm the mode
// of their database.
constexpr mode_t kDataFileMode = 0660;

// A rename lasts a power cut only once its folder is on disk.
void SyncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool CreateDataFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kDataFileMode);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, kDataFileMode) == 0;
    ::close(fd);
    return ok;
}

void ShareFolderGroup(const QString& folder)
{
    // SQLite makes the -wal and -shm files with the mode of their database
    // but the group of whoever opens it first: without the bit, a user whose
    // own group is not the installation's leaves files the others cannot open.
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    if ((st.st_mode & S_IWGRP) == 0 || (st.st_mode & S_ISGID) != 0)
        return;
    if (st.st_uid != ::geteuid() && ::geteuid() != 0)
        return;
    ::chmod(path.constData(), (st.st_mode & 07777) | S_ISGID);
}

void RemoveLogFiles(const QString& path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
}

bool ReplaceDataFile(const QString& from, const QString& to)
{
    RemoveLogFiles(to);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    SyncFolderOf(to);
    return true;
}
