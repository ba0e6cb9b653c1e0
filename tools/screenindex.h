#pragma once
// The index of the screens, docs/SCREENS.md: every screen id of src/data/screenids.h with the
// file that defines its class, the menu entry that opens it and what it is for. Written by the
// screenindex tool and compared with the committed file by tests/app/tst_screenids.
#include <QList>
#include <QString>

namespace screenindex {

struct Id {
    QString name;      // MemberChooser
    QString className; // TFkh2
    QString comment;   // the comment lines just above it, joined
    QString section;   // the heading comment of its group ("Members")
};

// The ids of the header's text, in their order. A line that names a screen class ("TF…") in a
// form not read as an id, an id without a comment, and an id or class given twice are errors,
// so that the header cannot hold an id the index and the test do not see.
QList<Id> readIds(const QString &headerText, QString *error);

// The index as it should read now, from the sources under `sourceDir` and this build's registry
// and menu; empty with `error` when something cannot be told.
QString generate(const QString &sourceDir, QString *error);

}
