#pragma once
// Look-ups of members.
#include "connection.h"
#include "decimal.h"
#include <QString>
#include <optional>

namespace members {
struct Member {
    qint64 id = 0;
    QString bm, mc, ztbj, dj, lxdz, lxdh; // ztbj: "可用" or "不可用"
    Decimal zk = Decimal::fromInt(1), zjf;
    QString addressAndPhone() const { return lxdz + lxdh; }
};

QString unusable(); // 不可用

// The member holding this card number, when exactly one does: a card shared by several members
// finds none, as does an unknown one.
std::optional<Member> byCard(Connection &c, const QString &bm);
}
