#pragma once
// The postings of the operator window and the permission window: adding an operator, changing
// a password (the old one verified against its hash), deleting an operator with its
// permissions, granting permissions. Each runs in one transaction and returns its outcome; the
// screens show the messages. "系统管理员" can be neither deleted nor re-granted.
#include "connection.h"
#include <QString>
#include <QStringList>

namespace operators {

enum class Added { Added, Duplicate };
// A new operator with the password hashed; refused when the name is taken.
Added add(Connection &c, const QString &name, const QString &password);

enum class Changed { Changed, WrongPassword, NoOperator };
// The operator's password becomes `newPassword` when `oldPassword` is the current one.
Changed changePassword(Connection &c, const QString &name, const QString &oldPassword, const QString &newPassword);

enum class Deleted { Deleted, Protected, NoOperator };
// The operator and its permission rows.
Deleted remove(Connection &c, const QString &name);

enum class Granted { Granted, Protected, NoOperator };
// Replaces the operator's permissions by `permissions` (known names only, each once, in the
// fixed order of the permission list): all of them or none.
Granted grant(Connection &c, const QString &name, const QStringList &permissions);

bool exists(Connection &c, const QString &name);

enum class Verdict { Accepted, NoOperator, WrongPassword };
// Whether the typed text is the operator's password (the login, the lock screen, a change of
// password): the operator looked up once, the text compared with its hash as typed.
Verdict verify(Connection &c, const QString &name, const QString &typed);

// The operator's permissions in the fixed order, read in one look-up.
QStringList permissionsOf(Connection &c, const QString &name);
// Every operator name in the order they were added.
QStringList names(Connection &c);

}
