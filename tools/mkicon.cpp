// Writes the program's icon as PNG files of the usual sizes, <out>/<n>x<n>/apps/counterstar.png,
// painted by the same code as the windows' icon.
#include "pictures.h"
#include <QDir>
#include <QGuiApplication>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication a(argc, argv);
    if (argc < 2) return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(dir) || !pictures::appIcon(size).save(out.filePath(dir + QStringLiteral("/counterstar.png"))))
            return 1;
    }
    return 0;
}
