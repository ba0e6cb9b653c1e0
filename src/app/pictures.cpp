/*
 * Paints the program's pictures in code: an emblem of shelves, a counter and a star, a title
 * banner, and the application icon. Each painting function saves the painter's state first and
 * restores it last, so callers get their pen, brush and font back; appIcon paints the icon onto an
 * image and appIconSet gathers several sizes of it into one QIcon.
 */
#include "pictures.h"
#include <QPixmap>
#include <QtMath>
#include <cmath>
#include <QLinearGradient>
#include <QPainterPath>

namespace pictures {
// Every size is a fraction of r, so the picture scales with the rectangle; a 240-high r puts the
// three shelves 40, 80 and 120 below its top, each 8 high.
void paintEmblem(QPainter &p, const QRect &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(40, 110, 190));
    g.setColorAt(1, QColor(16, 56, 120));
    p.fillRect(r, g);
    const int w = r.width(), h = r.height();
    // shelves
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const QRect shelf(r.left() + w / 10, r.top() + h / 6 + i * h / 6, w * 8 / 10, h / 40 + 2);
        p.setBrush(QColor(220, 230, 245));
        p.drawRect(shelf);
        // Seven goods per shelf, each h/10 tall and standing on the shelf's top edge; the hue
        // (k*47 + i*90) % 360 varies along and between shelves, e.g. shelf 1, item 2 gets hue 184.
        for (int k = 0; k < 7; ++k) {
            p.setBrush(QColor::fromHsv((k * 47 + i * 90) % 360, 140, 240));
            p.drawRoundedRect(QRect(shelf.left() + 6 + k * shelf.width() / 7, shelf.top() - h / 10,
                                    shelf.width() / 10, h / 10), 3, 3);
        }
    }
    // the counter
    p.setBrush(QColor(245, 190, 60));
    p.drawRoundedRect(QRect(r.left() + w / 12, r.top() + h * 7 / 10, w * 10 / 12, h / 6), 6, 6);
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(QRect(r.left() + w * 6 / 10, r.top() + h * 58 / 100, w / 6, h / 8), 4, 4);
    // a star
    QPainterPath star;
    const QPointF c(r.left() + w * 0.2, r.top() + h * 0.62);
    const double R = h * 0.07, rr = R * 0.45;
    // Ten points starting straight up and stepping 36 degrees, alternating outer radius R and
    // inner 0.45R, make a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rad = (i % 2) ? rr : R;
        const QPointF pt(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
        if (i == 0) star.moveTo(pt); else star.lineTo(pt);
    }
    star.closeSubpath();
    p.setBrush(QColor(255, 230, 80));
    p.drawPath(star);
    p.restore();
}

void paintBanner(QPainter &p, const QRect &r, const QString &title)
{
    p.save();
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(16, 56, 120));
    g.setColorAt(1, QColor(70, 150, 220));
    p.fillRect(r, g);
    QFont f = p.font();
    f.setPointSize(18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The title starts 20 pixels in from the left edge and is centred vertically.
    p.drawText(r.adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    p.restore();
}
}

namespace pictures {
void paintAppIcon(QPainter &p, const QRect &r)
{
    // Drawn on a 256-unit square, as the SVG icon is.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(r.topLeft());
    p.scale(r.width() / 256.0, r.height() / 256.0);
    p.setPen(Qt::NoPen);
    QLinearGradient g(0, 16, 0, 240);
    g.setColorAt(0, QColor(0x28, 0x6e, 0xbe));
    g.setColorAt(1, QColor(0x10, 0x38, 0x78));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(16, 16, 224, 224), 48, 48);
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Outer points (even i) lie at radius 64 and inner ones at 27, around (128, 100) in the
        // 256-unit square.
        const double a = qDegreesToRadians(-90.0 + 36 * i), rad = i % 2 == 0 ? 64 : 27;
        star << QPointF(128 + rad * std::cos(a), 100 + rad * std::sin(a));
    }
    p.setBrush(QColor(0xf5, 0xbe, 0x3c));
    p.drawPolygon(star);
    p.setBrush(QColor(0x3c, 0x3c, 0x46));
    p.drawRoundedRect(QRectF(140, 140, 52, 34), 6, 6);
    p.setBrush(QColor(0x9e, 0xe6, 0xa0));
    p.drawRoundedRect(QRectF(148, 146, 36, 10), 2, 2);
    p.setBrush(QColor(0xf5, 0xbe, 0x3c));
    p.drawRoundedRect(QRectF(44, 172, 168, 36), 10, 10);
    p.restore();
}

QImage appIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialized; filling it transparent keeps the corners outside
    // the rounded square clear.
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintAppIcon(p, img.rect());
    return img;
}

QIcon appIconSet()
{
    QIcon icon;
    // Each size is painted afresh at its own size rather than scaled from one image.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(appIcon(size)));
    return icon;
}
}
