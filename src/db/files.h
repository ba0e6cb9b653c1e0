#pragma once
// The files and folders the program makes for its data: the database, its lock, backups, the
// copies a restore keeps. They hold customer data and password hashes, so they are made for
// their owner alone (files 0600, folders 0700) whatever the umask; a file put in the place of
// another (a compacted or restored database, a backup written again) takes the mode of the file
// it replaces, so that what the owner chose stays.
#include <QString>
#include <optional>

namespace files {
inline constexpr int PrivateFile = 0600;
inline constexpr int PrivateFolder = 0700;

// Makes a new empty file with exactly this mode; refuses a name that exists already (also as a
// link). False with the reason.
bool createFile(const QString &path, int mode = PrivateFile, QString *error = nullptr);
// The permission bits of an existing regular file (through links), or the fallback.
int modeOf(const QString &path, int fallback = PrivateFile);
// Sets the permission bits; false when they cannot be set.
bool setMode(const QString &path, int mode);
// Makes the folder and the missing folders above it, each new one 0700. False when it cannot.
bool makeFolder(const QString &path);

// A file itself, whatever path reaches it: its device and inode.
struct Identity {
    quint64 device = 0, inode = 0;
    bool operator==(const Identity &o) const { return device == o.device && inode == o.inode; }
};
std::optional<Identity> identity(const QString &path);

// Writes what the system holds of the file (or folder) to the disk; false when it cannot.
bool syncFile(const QString &path);
// Renames in one step (a file at `to` is replaced), the rename itself on the disk when it
// returns; false with the system's reason.
bool renameOver(const QString &from, const QString &to, QString *error = nullptr);
}
