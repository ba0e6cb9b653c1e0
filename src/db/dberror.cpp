// The operator's words for the engine errors, by their kind, whichever engine met them.
#include "dberror.h"
#include "connection.h"
#include "engine.h"

namespace {
// The system's wording of the errors an operator can meet, by their kind.
QString operatorTextForKind(int kind)
{
    // Kinds share a wording in pairs (Busy with Locked, Damaged with NotADatabase, IoError with
    // CannotOpen); Other, 0 and any code without a case here get an empty text, which shownText()
    // turns into the engine's text shown alone.
    switch (kind) {
    case DbError::Busy:
    case DbError::Locked:
        return QStringLiteral("数据库正被其他程序使用（已锁定），本次操作没有保存。请稍后重试；如一直如此，请关闭其他使用该数据库的程序。");
    case DbError::Full:
        return QStringLiteral("磁盘空间已满，本次操作没有保存。请清理磁盘空间后重试。");
    case DbError::ReadOnly:
        return QStringLiteral("数据库文件只读，不能写入，本次操作没有保存。请检查文件及所在文件夹的写入权限。");
    case DbError::Damaged:
    case DbError::NotADatabase:
        return QStringLiteral("数据库文件已损坏，本次操作没有保存。请退出软件，从“数据备份库”恢复最近的备份。");
    case DbError::IoError:
    case DbError::CannotOpen:
        return QStringLiteral("读写数据库文件出错（磁盘已满、文件过大或磁盘故障），本次操作没有保存。请检查磁盘后重试。");
    case DbError::Constraint:
        return QStringLiteral("要保存的数据与已有的记录重复（单号或名称已存在），本次操作没有保存。请重新查询后再试。");
    default: return {};
    }
}
}

namespace {
// What the engine's text says went wrong with a connection to a server (the client library's and
// the server's own English).
enum class ConnectionFault { None, Login, NoUser, NoDatabase, NotAllowed, NotRunning, NoHost, NoAnswer, NoNetwork, Starting, Full, Lost };

// The tests run in a fixed order and the first match wins, so the login, user and database faults,
// which name what to fix, are found before the general network wordings; a text matching nothing
// is None.
ConnectionFault connectionFaultOf(const QString &text)
{
    // Each part is matched as a case-insensitive substring anywhere in the text, so surrounding
    // words or capitals in the engine's message do not matter.
    const auto has = [&](std::initializer_list<const char *> parts) {
        for (const char *p : parts)
            if (text.contains(QLatin1String(p), Qt::CaseInsensitive)) return true;
        return false;
    };
    if (has({"password authentication failed", "no password supplied", "password is required", "authentication failed for user"}))
        return ConnectionFault::Login;
    // "does not exist" alone cannot tell a missing user from a missing database, so each test also
    // needs its quoted noun: `role "x" does not exist` gives NoUser, `database "y" does not exist`
    // gives NoDatabase.
    if (text.contains(QLatin1String("role \""), Qt::CaseInsensitive) && has({"does not exist"})) return ConnectionFault::NoUser;
    if (text.contains(QLatin1String("database \""), Qt::CaseInsensitive) && has({"does not exist"})) return ConnectionFault::NoDatabase;
    if (has({"no pg_hba.conf entry", "pg_hba.conf rejects"})) return ConnectionFault::NotAllowed;
    if (has({"too many connections", "remaining connection slots are reserved"})) return ConnectionFault::Full;
    if (has({"the database system is starting up", "the database system is shutting down", "the database system is in recovery mode",
             "not yet accepting connections"}))
        return ConnectionFault::Starting;
    // Lost is tried before NotRunning, NoHost, NoAnswer and NoNetwork, so a text carrying both a
    // lost-connection wording and, say, "timed out" is reported as Lost.
    if (has({"server closed the connection unexpectedly", "no connection to the server", "terminating connection",
             "connection to server was lost", "could not receive data from server", "could not send data to server",
             "connection reset by peer", "broken pipe", "ssl syscall error", "eof detected"}))
        return ConnectionFault::Lost;
    if (has({"connection refused", "no such file or directory"})) return ConnectionFault::NotRunning;
    if (has({"could not translate host name", "name or service not known", "temporary failure in name resolution"}))
        return ConnectionFault::NoHost;
    if (has({"timeout expired", "timed out"})) return ConnectionFault::NoAnswer;
    if (has({"no route to host", "network is unreachable"})) return ConnectionFault::NoNetwork;
    return ConnectionFault::None;
}
}

// Every recognised fault returns its own sentence; None only breaks out of the switch, so the
// result is never empty and falls back to the general checklist below.
QString DbError::connectionAdvice(const QString &engineText)
{
    switch (connectionFaultOf(engineText)) {
    case ConnectionFault::Login: return QStringLiteral("用户名或密码不正确：请检查连接设置中的用户名和密码。");
    case ConnectionFault::NoUser: return QStringLiteral("服务器上没有这个用户：请检查连接设置中的用户名。");
    case ConnectionFault::NoDatabase: return QStringLiteral("服务器上没有这个数据库：请检查连接设置中的数据库名。");
    case ConnectionFault::NotAllowed:
        return QStringLiteral("服务器不接受本机的连接：请服务器管理员在服务器的访问设置（pg_hba.conf）中允许本机。");
    case ConnectionFault::NotRunning:
        return QStringLiteral("这个地址和端口上没有运行中的数据库服务器：请检查服务器是否已经开启，以及连接设置中的地址和端口。");
    case ConnectionFault::NoHost: return QStringLiteral("找不到服务器地址：请检查连接设置中的服务器地址，以及本机的网络。");
    case ConnectionFault::NoAnswer:
        return QStringLiteral("服务器在规定时间内没有应答：请检查网络是否连通、服务器是否正常运行，以及连接设置中的地址和端口。");
    case ConnectionFault::NoNetwork: return QStringLiteral("网络不通：请检查本机的网线或无线网络，以及连接设置中的服务器地址。");
    case ConnectionFault::Starting: return QStringLiteral("数据库服务器正在启动或关闭：请稍候片刻再试。");
    case ConnectionFault::Full: return QStringLiteral("数据库服务器的连接数已满：请关闭不用的收银台，或请管理员调大服务器允许的连接数。");
    case ConnectionFault::Lost: return QStringLiteral("请检查网络是否连通、数据库服务器是否正常运行。");
    case ConnectionFault::None: break;
    }
    return QStringLiteral("请检查数据库服务器是否已经开启、网络是否连通，以及连接设置中的地址、端口、用户名和密码。");
}

// The three connection codes build their text from a fixed opening plus advice read from the
// stored engine text; FileGone and HeldBack are handled here; every other code goes to the shared
// kind wording.
QString DbError::operatorText() const
{
    switch (m_code) {
    case FileGone: return Connection::fileGoneText();
    // Returning empty makes shownText() show the stored text alone, with no detail marker added.
    case HeldBack: return {}; // its own text says it all
    case LockTimeout:
        return QStringLiteral("所需的商品（或会员、单据）正被另一收银台使用，本次操作没有保存。请稍后重试。");
    case ConnectionLost:
        return QStringLiteral("与数据库服务器的连接中断，本次操作没有保存，连接恢复后可以重做。") + connectionAdvice(m_text);
    case ConnectionLostInDoubt:
        return QStringLiteral("与数据库服务器的连接在保存时中断，无法确定本次操作是否已经保存：连接恢复后请先查询核对，再决定是否重做。")
            + connectionAdvice(m_text);
    case ServerUnreachable: return QStringLiteral("连接不上数据库服务器，本次操作没有保存。") + connectionAdvice(m_text);
    default: return operatorTextForKind(m_code);
    }
}

// Both engines' classifiers are evaluated, then the first non-zero kind decides; a non-zero kind
// ends the search even when it has no wording, so the connection check below is reached only when
// neither engine knows the text.
QString DbError::operatorTextOf(const QString &text)
{
    if (text.isEmpty()) return {};
    // Each engine recognises its own standard wording of the errors ("database is locked",
    // "duplicate key value", ...).
    for (const int kind : {engine::fileKindOfText(text), engine::serverKindOfText(text)})
        if (kind) return operatorTextForKind(kind);
    // A connection fault found here gets a general opening sentence, as no engine code says
    // whether the work was saved.
    if (connectionFaultOf(text) != ConnectionFault::None)
        return QStringLiteral("与数据库服务器的连接出错。") + connectionAdvice(text);
    return {};
}

// Example: words "A" and engine text "B" give "A", two line breaks, the marker, then "B";
// splitDetail() takes that apart again into "A" (the line breaks chopped) and "B".
QString DbError::shownText(const QString &operatorText, const QString &engineText)
{
    if (operatorText.isEmpty()) return engineText;
    return operatorText + QStringLiteral("\n\n") + detailMarker() + engineText;
}
