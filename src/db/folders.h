#pragma once
// Tests: where the data module finds the data folder and the installed program's shared folder
// (TDM1::dataFolder(), TDM1::sharedFolder()), so that a test can play the installed program in
// a folder of its own. Both empty: the program's own folders again.
#include <QString>

namespace folders {
void setForTests(const QString &data, const QString &shared);
}
