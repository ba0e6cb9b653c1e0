// The screen ids of src/data/screenids.h against the registry of the whole program, the classes
// the main window's menu and the print buttons name, and docs/SCREENS.md against what the
// screenindex tool makes of them now.
#include "frame.h"
#include "printing.h"
#include "registerall.h"
#include "screenindex.h"
#include "tmain1.h"
#include <QFile>
#include <QSet>
#include <QTest>
#include <algorithm>

namespace {
QString sourceFile(const QString &rel) { return QStringLiteral(CS_SOURCE_DIR "/") + rel; }
QString readText(const QString &rel)
{
    QFile f(sourceFile(rel));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
QStringList missing(const QStringList &names, const QSet<QString> &from)
{
    QStringList out;
    for (const QString &n : names)
        if (!from.contains(n)) out << n;
    return out;
}
}

class TstScreenIds : public QObject {
    Q_OBJECT
    QList<screenindex::Id> m_ids;

private Q_SLOTS:
    void initTestCase()
    {
        app::registerAllScreens();
        QString error;
        m_ids = screenindex::readIds(readText(QStringLiteral("src/data/screenids.h")), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!m_ids.isEmpty());
    }

    // One id for every registered screen, and nothing else.
    void idsAreTheRegisteredScreens()
    {
        QStringList ids;
        for (const auto &id : m_ids) ids << id.className;
        const QStringList registered = screens::registered();
        const QStringList notRegistered = missing(ids, QSet<QString>(registered.begin(), registered.end()));
        const QStringList withoutId = missing(registered, QSet<QString>(ids.begin(), ids.end()));
        QVERIFY2(notRegistered.isEmpty(), qPrintable(QStringLiteral("ids of no registered screen: ") + notRegistered.join(u' ')));
        QVERIFY2(withoutId.isEmpty(), qPrintable(QStringLiteral("registered without an id: ") + withoutId.join(u' ')));
    }

    // What the program opens by a class name held in a table of its own is registered.
    void namedScreensAreRegistered_data()
    {
        QTest::addColumn<QStringList>("names");
        QStringList menu;
        for (const app::MenuScreen &m : app::menuScreens()) menu << m.className;
        QTest::newRow("main window's menu") << menu;
        QStringList printed;
        // "TFkcfx1/价格": the second print job of one screen.
        for (const QString &job : listPrintScreens()) printed << job.section(u'/', 0, 0);
        QTest::newRow("print buttons") << printed;
    }
    void namedScreensAreRegistered()
    {
        QFETCH(QStringList, names);
        QVERIFY(!names.isEmpty());
        const QStringList registered = screens::registered();
        const QStringList unknown = missing(names, QSet<QString>(registered.begin(), registered.end()));
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("not registered: ") + unknown.join(u' ')));
    }

    // The reading of the header sees every id or refuses the header, so the comparison above
    // cannot miss one written in another form.
    void readIds_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("read"); // name=class:comment:section per id, or "error"
        QTest::newRow("ids under a heading") << QStringLiteral(
            "// Sales\n\n// The counter:\n// the slip by barcode.\ninline constexpr QLatin1StringView Counter{\"TFtjxsd1\"};\n"
            "// Held slips.\ninline constexpr QLatin1StringView Held{\"TFgd1\"};\n")
                                             << QStringLiteral("Counter=TFtjxsd1:The counter: the slip by barcode.:Sales "
                                                               "Held=TFgd1:Held slips.:Sales");
        QTest::newRow("id without its comment")
            << QStringLiteral("// Sales\n\ninline constexpr QLatin1StringView Counter{\"TFtjxsd1\"};\n") << QStringLiteral("error");
        QTest::newRow("screen named in another form")
            << QStringLiteral("// The counter.\ninline constexpr const char Counter[] = \"TFtjxsd1\";\n") << QStringLiteral("error");
        QTest::newRow("one class, two ids") << QStringLiteral(
            "// The counter.\ninline constexpr QLatin1StringView Counter{\"TFtjxsd1\"};\n"
            "// The till.\ninline constexpr QLatin1StringView Till{\"TFtjxsd1\"};\n")
                                            << QStringLiteral("error");
    }
    void readIds()
    {
        QFETCH(QString, header);
        QFETCH(QString, read);
        QString error;
        const QList<screenindex::Id> ids = screenindex::readIds(header, &error);
        QStringList got;
        for (const auto &id : ids) got << QStringLiteral("%1=%2:%3:%4").arg(id.name, id.className, id.comment, id.section);
        QCOMPARE(error.isEmpty() ? got.join(u' ') : QStringLiteral("error"), read);
    }

    // docs/SCREENS.md is what the tool writes now.
    void indexIsCurrent()
    {
        QString error;
        const QString now = screenindex::generate(QStringLiteral(CS_SOURCE_DIR), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList want = now.split(u'\n'), have = readText(QStringLiteral("docs/SCREENS.md")).split(u'\n');
        for (qsizetype i = 0; i < std::max(want.size(), have.size()); ++i) {
            const QString w = want.value(i), h = have.value(i);
            QVERIFY2(w == h, qPrintable(QStringLiteral("docs/SCREENS.md line %1 is \"%2\", now \"%3\"; "
                                                       "cmake --build build --target screen-index writes it anew")
                                            .arg(i + 1)
                                            .arg(h, w)));
        }
    }
};

QTEST_MAIN(TstScreenIds)
#include "tst_screenids.moc"
