// Makes a new, empty database of the program with its first rows. An existing file is kept.
// Given a connection string ("host=… dbname=… user=…"), makes the tables and first rows in that
// empty server database (one of this program is kept). Nothing it prints shows a password.
#include "connection.h"
#include "serversetting.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkdb <database file | connection string>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QByteArray shown = app::withoutPassword(path).toLocal8Bit();
    if (QFileInfo::exists(path)) {
        std::printf("kept existing %s\n", shown.constData());
        return 0;
    }
    QString error;
    if (!createDatabase(path, &error)) {
        std::fprintf(stderr, "mkdb: %s\n", app::withoutPassword(error, path).toLocal8Bit().constData());
        return 1;
    }
    std::printf("created %s\n", shown.constData());
    return 0;
}
