/*
 * Holds the process-wide Frame pointer and the screen registry. add stores a factory and a child
 * flag under a class name; create looks the name up, calls the factory with the parent and names
 * an unnamed widget. The registry is a function-local static, so it is built on first use even
 * when add runs from other static initialisers.
 */
#include "frame.h"
#include <QHash>

namespace {
Frame *g_frame = nullptr;
struct Entry {
    screens::Factory factory;
    bool child = false;
};
QHash<QString, Entry> &registry()
{
    static QHash<QString, Entry> r;
    return r;
}
}

Frame *frame() { return g_frame; }
void setFrame(Frame *f) { g_frame = f; }

namespace screens {
// insert replaces any entry already registered under the same name.
void add(const QString &className, Factory factory, bool child) { registry().insert(className, {std::move(factory), child}); }
bool has(const QString &className) { return registry().contains(className); }
// An unknown name yields a default Entry, so isChild is false for it.
bool isChild(const QString &className) { return registry().value(className).child; }
QWidget *create(const QString &className, QWidget *parent)
{
    auto it = registry().constFind(className);
    if (it == registry().cend()) return nullptr;
    QWidget *w = it->factory(parent);
    // The object name drops the class name's first character: "TFsp1" becomes "Fsp1".
    if (w && w->objectName().isEmpty()) w->setObjectName(className.mid(1));
    return w;
}
QStringList registered()
{
    QStringList names = registry().keys();
    names.sort();
    return names;
}
void checkId(QLatin1StringView id, const QMetaObject &screen)
{
    if (id != QLatin1StringView(screen.className()))
        qFatal("screen id %s registered for class %s", qPrintable(QString(id)), screen.className());
}
}
