#include "receiptprinter.h"
#include "dberror.h"
#include "files.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace receiptprinter {
namespace {
// The text of the operating system or the print command, after the system's own words.
QString detail(const QString &text) { return text.isEmpty() ? QString() : u'\n' + DbError::detailMarker() + text; }

bool fail(QString *error, const QString &why)
{
    if (error) *error = why;
    return false;
}

bool sendToFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // A receipt kept in a file (no printer device at that path) holds member names: made for
    // the owner alone. A device or an existing file is written as it is.
    if (!QFileInfo::exists(path)) files::createFile(path);
    QFile f(path);
    // Said in the system's words; the system's own text follows as detail.
    if (!f.open(QIODevice::WriteOnly))
        return fail(error, f.fileName() + QStringLiteral("：无法打开打印机（设备不存在，或没有写入权限）") + detail(f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.flush())
        return fail(error, f.fileName() + QStringLiteral("：写入打印机失败") + detail(f.errorString()));
    return true;
}

// A network receipt printer takes the raw bytes on its port (9100 as a rule).
bool sendToNetwork(const QString &device, const QByteArray &bytes, QString *error)
{
    const int colon = int(device.lastIndexOf(u':'));
    const QByteArray host = device.left(colon).toUtf8(), port = device.mid(colon + 1).toUtf8();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        return fail(error, device + QStringLiteral("：找不到打印机"));
    QString why = device + QStringLiteral("：无法连接打印机");
    bool sent = false;
    for (addrinfo *a = found; a && !sent; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // Connecting waits three seconds at most: a till must not hang on a printer switched off.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int soError = 0;
            socklen_t len = sizeof soError;
            rc = (poll(&p, 1, 3000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0) ? 0 : -1;
        }
        if (rc == 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            timeval tv{5, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            qsizetype done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
                if (n <= 0) break;
                done += n;
            }
            sent = done == bytes.size();
            if (!sent) why = device + QStringLiteral("：发送中断");
            shutdown(fd, SHUT_WR);
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return sent || fail(error, why);
}

// A printer queue takes the bytes unchanged through the print command.
bool sendToQueue(const QString &queue, const QByteArray &bytes, QString *error)
{
    QProcess lp;
    lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")});
    if (!lp.waitForStarted(3000)) return fail(error, queue + QStringLiteral("：找不到打印命令 lp"));
    lp.write(bytes);
    lp.closeWriteChannel();
    if (!lp.waitForFinished(10000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        return fail(error, queue + QStringLiteral("：打印队列不存在或拒绝打印")
                               + detail(QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
    return true;
}
}

Settings fromShop(Connection &c)
{
    Settings s;
    Statement st = c.prepare(QStringLiteral("SELECT xpkd, xpsb, xpqz, xpqx FROM danwei ORDER BY id"));
    if (!st.step()) return s;
    s.columns = st.text(0).trimmed() == QStringLiteral("80") ? receipt::WideColumns : receipt::Columns;
    s.device = st.text(1).trimmed();
    s.cut = st.text(2) != QStringLiteral("否");
    s.drawer = st.text(3) != QStringLiteral("否");
    return s;
}

QString devicePath(const QString &configured)
{
    const QString env = qEnvironmentVariable("CS_RECEIPT_DEVICE");
    if (!env.isEmpty()) return env;
    return configured.trimmed().isEmpty() ? QStringLiteral("/dev/usb/lp0") : configured.trimmed();
}

Kind kindOf(const QString &device)
{
    if (device.contains(u'/') || QFile::exists(device)) return Kind::File;
    static const QRegularExpression hostPort(QStringLiteral("^[A-Za-z0-9.\\-]+:[0-9]{1,5}$"));
    if (hostPort.match(device).hasMatch()) return Kind::Network;
    return Kind::Queue;
}

bool send(const QString &device, const QByteArray &bytes, QString *error)
{
    if (bytes.isEmpty()) return fail(error, QStringLiteral("GB18030编码不可用"));
    switch (kindOf(device)) {
    case Kind::File: return sendToFile(device, bytes, error);
    case Kind::Network: return sendToNetwork(device, bytes, error);
    case Kind::Queue: return sendToQueue(device, bytes, error);
    }
    return false;
}
}
