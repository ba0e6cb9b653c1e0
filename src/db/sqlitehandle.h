#pragma once
// The file engine's own handle on a whole file and the steps its maintenance shares (private to the file engine).
#include "files.h"
#include "progress.h"
#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <functional>

namespace sqliteengine {

// False, with the reason in *error.
bool fail(QString *error, const QString &why);
// A file the engine cannot read as a database ("file is not a database", "database disk image
// is malformed") is said in the system's words, the engine's text following as detail.
bool engineFail(QString *error);

// A private handle on one file, closed when it goes out of scope.
struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { close(); }
    void close()
    {
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    bool open(const QString &path, int flags, QString *error)
    {
        const QByteArray p = QFile::encodeName(path);
        if (sqlite3_open_v2(p.constData(), &db, flags, nullptr) != SQLITE_OK)
            return fail(error, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("无法打开"));
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 3000);
        return true;
    }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
    // A statement running on this handle stops (interrupted) soon after `progress` is cancelled;
    // `tick`, when given, is called now and then while it runs.
    void watch(job::Progress *progress, std::function<void()> tick = {})
    {
        if (!progress) return;
        m_progress = progress;
        m_tick = std::move(tick);
        sqlite3_progress_handler(db, 20000, [](void *self) -> int {
            auto *h = static_cast<Handle *>(self);
            if (h->m_tick) h->m_tick();
            return h->m_progress->cancelled() ? 1 : 0;
        }, this);
    }
    bool interrupted() const { return m_progress && m_progress->cancelled(); }
    job::Progress *m_progress = nullptr;
    std::function<void()> m_tick;
    bool exec(const char *sql, QString *error)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(error, lastError());
        return true;
    }
    // The first column of the first row as text; false on an engine error.
    bool firstText(const char *sql, QString *out, QString *error)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return fail(error, lastError());
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            *out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else
            out->clear();
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(error, lastError());
        return true;
    }
};

using files::renameOver;
using files::syncFile;
// The file with the log, shared memory and journal the engine keeps beside it.
void removeWithCompanions(const QString &path);

// Copies the backup `source` to `candidate` and examines the copy as the program's start
// examines its database: a database of this program, not made by a newer version, with every
// table and column, every page readable. A copy of an older version is brought up to date
// there. On failure the copy is removed and the reason given; the source is only read.
bool prepareReplacement(const QString &source, const QString &candidate, QString *error = nullptr,
                        job::Progress *progress = nullptr);
// Puts `replacement` in place of the database file of a closed connection in one rename, with
// the mode of the file it replaces (0600 when there is none), after making sure no write-ahead
// log of the old file is left to be replayed onto the new one.
bool replaceDatabaseFile(const QString &dbPath, const QString &replacement, QString *error = nullptr);

} // namespace sqliteengine
