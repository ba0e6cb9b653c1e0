/*
 * Implements the files.h helpers with POSIX calls on paths encoded by QFile::encodeName, reporting
 * failure as false, with strerror text where an error pointer is given. renameOver syncs the
 * destination's folder through syncFile after renaming.
 */
#include "files.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

bool createFile(const QString &path, int mode, QString *error)
{
    // O_EXCL with O_NOFOLLOW refuses any name that already exists, a symbolic link included.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (fd < 0) {
        if (error) *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // The umask may have taken bits the mode asks for (a file kept at 0640): exactly this mode.
    const bool ok = ::fchmod(fd, mode_t(mode & 07777)) == 0;
    if (!ok && error) *error = QString::fromLocal8Bit(strerror(errno));
    ::close(fd);
    return ok;
}

int modeOf(const QString &path, int fallback)
{
    struct stat st {};
    // stat follows links; a failed stat or anything other than a regular file gives the fallback.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return fallback;
    return int(st.st_mode & 07777);
}

bool setMode(const QString &path, int mode) { return ::chmod(QFile::encodeName(path).constData(), mode_t(mode & 07777)) == 0; }

bool makeFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = QFileInfo(clean).absolutePath();
    // At the root, absolutePath returns the path itself, which ends the recursion.
    if (parent != clean && !makeFolder(parent)) return false;
    // EEXIST is tolerated in case another process made the folder meanwhile; the isDir check below
    // still rejects a plain file of that name.
    if (::mkdir(QFile::encodeName(clean).constData(), PrivateFolder) != 0 && errno != EEXIST) return false;
    return QFileInfo(clean).isDir();
}

std::optional<Identity> identity(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error) *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // The sync result is ignored: the rename has already taken effect.
    syncFile(QFileInfo(to).absolutePath());
    return true;
}
}
