#include "dm1.h"
#include "files.h"
#include "folders.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

TDM1 *DM1 = nullptr;

namespace {
QString g_dataFolder, g_sharedFolder; // set by tests
}

void folders::setForTests(const QString &data, const QString &shared)
{
    g_dataFolder = data;
    g_sharedFolder = shared;
}

TDM1::TDM1(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM1"));
    AQsp1 = make("AQsp1", "sp");
    AQkcfx1 = make("AQkcfx1", "sp");
    AQlb1 = make("AQlb1", "lb");
    AQdw1 = make("AQdw1", "dw");
    AQghs1 = make("AQghs1", "ghs");
    AQyg1 = make("AQyg1", "yg");
    AQkh1 = make("AQkh1", "kh");
    AQdj1 = make("AQdj1", "dj");
    AQxsz1 = make("AQxsz1", "xsglz");
    AQxsc1 = make("AQxsc1", "xsglc");
    AQxsfx1 = make("AQxsfx1", "xsfx");
    AQxstj1 = make("AQxstj1", "xstj1");
    AQxstj2 = make("AQxstj2", "xstj2");
    AQcgfx1 = make("AQcgfx1", "cgfx");
    AQcgtj1 = make("AQcgtj1", "cgtj1");
    AQrkfx1 = make("AQrkfx1", "rkfx");
    AQrklx1 = make("AQrklx1", "rklx");
    AQckfx1 = make("AQckfx1", "ckfx");
    AQcklx1 = make("AQcklx1", "cklx");
    AQysfx1 = make("AQysfx1", "ysfx");
    AQskfx1 = make("AQskfx1", "skfx");
    AQyffx1 = make("AQyffx1", "yffx");
    AQfkfx1 = make("AQfkfx1", "fkfx");
    AQszfx1 = make("AQszfx1", "szfx");
    AQszxm1 = make("AQszxm1", "szxm");
    AQzp1 = make("AQzp1", "zp");
    AQduihuan1 = make("AQduihuan1", "duihuan");
    AQyhsz1 = make("AQyhsz1", "yhsz");
    AQquanxian1 = make("AQquanxian1", "quanxian");
    ATdanwei1 = new Dataset(ADOC1, QStringLiteral("ATdanwei1"), QStringLiteral("danwei"),
                            QStringLiteral("select * from danwei order by id"), this);
    m_all << ATdanwei1;
    // Closing the connection closes every dataset with it.
    ADOC1.onClose([this] {
        for (Dataset *d : std::as_const(m_all)) d->close();
    });
}

TDM1::~TDM1()
{
    if (DM1 == this) DM1 = nullptr;
    // The file is closed before another copy of the program may claim it.
    if (m_lock) ADOC1.close();
    m_lock.reset();
}

Dataset *TDM1::make(const char *name, const char *table)
{
    auto *d = new Dataset(ADOC1, QLatin1String(name), QLatin1String(table),
                          QStringLiteral("select*from ") + QLatin1String(table), this);
    m_all << d;
    return d;
}

QString TDM1::sharedFolder()
{
    if (!g_sharedFolder.isEmpty()) return g_sharedFolder;
    QDir bin(QCoreApplication::applicationDirPath());
    if (bin.dirName() != QStringLiteral("bin")) return {};
    const QString share = QDir(bin.absoluteFilePath(QStringLiteral(".."))).absoluteFilePath(QStringLiteral("share/counterstar"));
    return QFileInfo(share).isDir() ? QDir::cleanPath(share) : QString();
}

QString TDM1::dataFolder()
{
    if (!g_dataFolder.isEmpty()) return g_dataFolder;
    if (sharedFolder().isEmpty()) return QCoreApplication::applicationDirPath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool TDM1::prepareDataFolder(QString *error, bool withDatabase)
{
    const QString share = sharedFolder();
    if (share.isEmpty()) return true; // a folder of its own: laid out by the build or by hand
    const QDir data(dataFolder());
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    // Folders for the owner alone (one that exists keeps what its owner chose).
    if (!files::makeFolder(data.path()) || !files::makeFolder(data.filePath(QStringLiteral("数据备份库")))
        || !files::makeFolder(data.filePath(QStringLiteral("数据导入模版"))))
        return fail(QStringLiteral("无法建立数据文件夹：") + data.path());
    const QDir templates(QDir(share).filePath(QStringLiteral("数据导入模版")));
    for (const QString &f : templates.entryList(QDir::Files)) {
        const QString target = data.filePath(QStringLiteral("数据导入模版/") + f);
        if (!QFileInfo::exists(target) && QFile::copy(templates.filePath(f), target)) files::setMode(target, files::PrivateFile);
    }
    const QString db = databasePath();
    if (!withDatabase || QFileInfo::exists(db)) return true;
    QString why;
    return createDatabase(db, &why) || fail(why);
}

QString TDM1::databasePath() { return QDir(dataFolder()).filePath(QStringLiteral("QTXData1.mdb")); }

QString TDM1::fatalMessage() { return QStringLiteral("数据库文件丢失，软件无法运行，请重新复制本软件！"); }

QString TDM1::lockPath(const QString &databasePath)
{
    // The file itself, whatever path reached it: a link, a linked folder or ".." lead to one lock.
    const QFileInfo fi(databasePath);
    const QString real = fi.canonicalFilePath();
    return (real.isEmpty() ? fi.absoluteFilePath() : real) + QStringLiteral("-lock");
}

bool TDM1::openDatabase(const QString &path, QString *why, bool exclusive)
{
    ADOC1.close();
    m_fault = Connection::OpenFault::None;
    bool verify = !exclusive;
    // A server database is shared by every till: no lock file, the server keeps them apart.
    if (exclusive && !Connection::isConnectionString(path)) {
        // Missing and read-only files are told as such before a lock is made beside them.
        m_fault = Connection::checkFile(path, why);
        if (m_fault != Connection::OpenFault::None) return false;
        const QString lock = lockPath(path);
        if (!m_lock || m_lock->fileName() != lock) {
            m_lock.reset();
            // A lock left by a program that is gone: it ended without closing the file.
            const bool leftBehind = QFileInfo::exists(lock);
            auto claim = std::make_unique<QLockFile>(lock);
            // Held as long as the program lives: never taken for stale by its age, only when
            // the program that made it is gone.
            claim->setStaleLockTime(0);
            if (!claim->tryLock(0)) {
                m_fault = Connection::OpenFault::InUse;
                if (why) *why = QStringLiteral("数据库正被另一个运行中的本软件使用");
                return false;
            }
            files::setMode(lock, files::PrivateFile);
            m_lock = std::move(claim);
            verify = leftBehind;
        }
    }
    m_checkedInFull = verify && !Connection::isConnectionString(path);
    if (!ADOC1.open(path, why, verify)) {
        m_fault = ADOC1.openFault();
        m_lock.reset();
        return false;
    }
    try {
        ATdanwei1->open();
    } catch (const DbError &e) {
        ADOC1.close();
        m_lock.reset();
        m_fault = Connection::OpenFault::Failed;
        if (why) *why = e.text();
        return false;
    }
    return true;
}

QString TDM1::shopText(const QString &field)
{
    Dataset *d = danwei();
    if (!d->isOpen() || d->isEmpty()) return {};
    const int c = d->fieldIndex(field);
    return c < 0 ? QString() : d->textAt(0, c);
}

Dataset *TDM1::dataset(const QString &name) const
{
    for (Dataset *d : m_all)
        if (d->name() == name) return d;
    return nullptr;
}

Dataset *TDM1::danwei()
{
    if (!ATdanwei1->isOpen()) ATdanwei1->open();
    return ATdanwei1;
}
