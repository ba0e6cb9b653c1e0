// The receipt printer: where the bytes go (device file, network printer, printer queue), the
// settings kept with the shop information, and bytes arriving whole at a network printer.
#include "dbtestsupport.h"
#include "receiptprinter.h"
#include "files.h"
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

namespace {
// A one-connection listener on 127.0.0.1 that keeps what it receives until the sender closes.
struct Listener {
    int fd = -1;
    int port = 0;
    QByteArray received;
    std::thread worker;
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        listen(fd, 1);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        worker = std::thread([this] {
            const int c = accept(fd, nullptr, nullptr);
            if (c < 0) return;
            char buf[4096];
            ssize_t n;
            while ((n = recv(c, buf, sizeof buf, 0)) > 0) received.append(buf, int(n));
            ::close(c);
        });
    }
    ~Listener()
    {
        shutdown(fd, SHUT_RDWR);
        ::close(fd);
        if (worker.joinable()) worker.join();
    }
};
}

class TstReceiptPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("kind");
        QTest::newRow("usb device") << "/dev/usb/lp0" << int(receiptprinter::Kind::File);
        QTest::newRow("relative file") << "./receipt.txt" << int(receiptprinter::Kind::File);
        QTest::newRow("network by address") << "192.168.1.50:9100" << int(receiptprinter::Kind::Network);
        QTest::newRow("network by name") << "till-printer.local:9100" << int(receiptprinter::Kind::Network);
        QTest::newRow("printer queue") << "Receipt_58" << int(receiptprinter::Kind::Queue);
    }
    void kinds()
    {
        QFETCH(QString, device);
        QFETCH(int, kind);
        QCOMPARE(int(receiptprinter::kindOf(device)), kind);
    }

    void networkPrinterReceivesEverything()
    {
        QByteArray bytes;
        for (int i = 0; i < 20000; ++i) bytes += QByteArray("\x1b\x40\xC0\xCA", 4) + QByteArray::number(i);
        {
            Listener l;
            QString error;
            QVERIFY2(receiptprinter::send(QStringLiteral("127.0.0.1:%1").arg(l.port), bytes, &error), qPrintable(error));
            l.worker.join();
            QCOMPARE(l.received, bytes);
        }
    }

    // A receipt written to a file that is not there yet makes it for the owner alone; a file
    // there already keeps its mode.
    void receiptFileForTheOwnerAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("receipt.bin"));
        const mode_t previous = ::umask(022);
        QString error;
        QVERIFY2(receiptprinter::send(path, QByteArray("\x1b@text"), &error), qPrintable(error));
        ::umask(previous);
        QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QVERIFY(files::setMode(path, 0644));
        QVERIFY2(receiptprinter::send(path, QByteArray("again"), &error), qPrintable(error));
        QCOMPARE(files::modeOf(path), 0644);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("again"));
    }

    void unreachablePrinterSaysSo()
    {
        int port;
        {
            Listener l; // a port just freed: nobody listens there any more
            port = l.port;
            ::shutdown(l.fd, SHUT_RDWR);
        }
        QString error;
        QVERIFY(!receiptprinter::send(QStringLiteral("127.0.0.1:%1").arg(port), QByteArray("x"), &error));
        QVERIFY(error.contains(QStringLiteral("无法连接打印机")));
        QVERIFY(!receiptprinter::send(QStringLiteral("/nonexistent-folder/lp0"), QByteArray("x"), &error));
        // In the system's words first, the operating system's text as detail.
        QVERIFY2(error.startsWith(QStringLiteral("/nonexistent-folder/lp0：无法打开打印机（设备不存在，或没有写入权限）\n详细信息：")),
                 qPrintable(error));
    }

    void settingsOfTheShop()
    {
        TempDb db;
        receiptprinter::Settings s = receiptprinter::fromShop(db.conn());
        QCOMPARE(s.columns, 32);
        QVERIFY(s.device.isEmpty() && s.cut && s.drawer);
        db.conn().exec(QStringLiteral("UPDATE danwei SET xpkd='80', xpsb=' 10.0.0.9:9100 ', xpqz='否', xpqx='是'"));
        s = receiptprinter::fromShop(db.conn());
        QCOMPARE(s.columns, 48);
        QCOMPARE(s.device, QStringLiteral("10.0.0.9:9100"));
        QVERIFY(!s.cut && s.drawer);

        // The environment variable overrides the shop's device; without either, the USB printer.
        qunsetenv("CS_RECEIPT_DEVICE");
        QCOMPARE(receiptprinter::devicePath(s.device), QStringLiteral("10.0.0.9:9100"));
        QCOMPARE(receiptprinter::devicePath(), QStringLiteral("/dev/usb/lp0"));
        qputenv("CS_RECEIPT_DEVICE", "/tmp/till.txt");
        QCOMPARE(receiptprinter::devicePath(s.device), QStringLiteral("/tmp/till.txt"));
        qunsetenv("CS_RECEIPT_DEVICE");
    }
};

QTEST_GUILESS_MAIN(TstReceiptPrinter)
#include "tst_receiptprinter.moc"
