#pragma once
// The program's pictures, painted in code: splash, login, about box, diagram banner.
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace pictures {
// A counter with a till and goods shelves, in the program's blue.
void paintEmblem(QPainter &p, const QRect &r);
void paintBanner(QPainter &p, const QRect &r, const QString &title);
// The program's icon (a counter with its till under a star), drawn as resources/icons/counterstar.svg.
void paintAppIcon(QPainter &p, const QRect &r);
QImage appIcon(int size);
// The icon at the usual sizes, for the windows.
QIcon appIconSet();

// The emblem as a widget, for the login dialog and the about box.
class Emblem : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintEmblem(p, rect());
    }
};
}
