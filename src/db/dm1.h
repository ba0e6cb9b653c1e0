#pragma once
// The data module: the one connection and one shared dataset per table, under their names.
#include "connection.h"
#include "dataset.h"
#include <QLockFile>
#include <QObject>
#include <memory>

class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(QObject *parent = nullptr);
    ~TDM1() override;

    // Where the program keeps its data: beside the executable when it runs from a folder of its
    // own (the build's run folder, a copied folder); the user's data folder when it is installed
    // (its folder is <prefix>/bin with <prefix>/share/counterstar beside it).
    static QString dataFolder();
    // The installed program's shared files (help documents, import templates); empty when not installed.
    static QString sharedFolder();
    // The installed program's first start: the data folder with a new database, the backup folder
    // and the import templates (no database file when it works on a server: withDatabase false).
    // Nothing is overwritten. False with the reason when it cannot be made.
    static bool prepareDataFolder(QString *error = nullptr, bool withDatabase = true);
    // The database file in the data folder.
    static QString databasePath();
    static QString fatalMessage(); // 数据库文件丢失，软件无法运行，请重新复制本软件！
    // Opens the connection and the shop information; false when the file is missing, damaged
    // or not a database of this program.
    // The reason, when asked for, is the connection's ("数据库文件只读，不能写入", ...), its kind
    // openFault(). exclusive (the program's start) first claims the file for this running
    // program: a lock beside it, held until the data module is gone or the program ends or
    // dies; a file another running copy holds is refused (InUse) and left untouched. Every page
    // of the file is read only when there is reason to: the lock of a program that ended without
    // closing the file (killed, a power cut) was still there, or the open is not the program's
    // start (a tool, a test); a normal start opens in the time of an empty database.
    bool openDatabase(const QString &path = databasePath(), QString *why = nullptr, bool exclusive = false);
    Connection::OpenFault openFault() const { return m_fault; }
    // Whether the last openDatabase() read every page of the file.
    bool checkedInFull() const { return m_checkedInFull; }
    // The lock file of a database file: beside the file itself, links resolved, so that every
    // path to one file finds the same lock.
    static QString lockPath(const QString &databasePath);
    // A column of the shop information; empty when the table has no row.
    QString shopText(const QString &field);

    Dataset *dataset(const QString &name) const;
    QList<Dataset *> datasets() const { return m_all; }
    // The shop information row, reopened when a maintenance step closed it.
    Dataset *danwei();

    Connection ADOC1;
    Dataset *AQsp1, *AQkcfx1, *AQlb1, *AQdw1, *AQghs1, *AQyg1, *AQkh1, *AQdj1, *AQxsz1, *AQxsc1,
        *AQxsfx1, *AQxstj1, *AQxstj2, *AQcgfx1, *AQcgtj1, *AQrkfx1, *AQrklx1, *AQckfx1, *AQcklx1,
        *AQysfx1, *AQskfx1, *AQyffx1, *AQfkfx1, *AQszfx1, *AQszxm1, *AQzp1, *AQduihuan1, *AQyhsz1,
        *AQquanxian1;
    Dataset *ATdanwei1;

private:
    Dataset *make(const char *name, const char *table);
    QList<Dataset *> m_all;
    std::unique_ptr<QLockFile> m_lock;
    Connection::OpenFault m_fault = Connection::OpenFault::None;
    bool m_checkedInFull = false;
};

// The one data module of the program (created at start-up, before the main window).
extern TDM1 *DM1;
