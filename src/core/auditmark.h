#pragma once
// The audit mark shbj of slips, purchases, stock movements, settlements and exchanges: a row
// whose effect is applied is "已审核"; a held or reversed one is "未审核" and may be changed.
#include <QString>

namespace auditmark {
inline QString audited() { return QStringLiteral("已审核"); }
inline QString unaudited() { return QStringLiteral("未审核"); }
}
