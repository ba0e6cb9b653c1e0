// Writes the index of the screens:
//   screenindex <source folder> <output file>
// The output is written only when it changed, so that the file's time says when it last did.
#include "screenindex.h"
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenindex <source folder> <output file>\n");
        return 2;
    }
    QString error;
    const QByteArray text = screenindex::generate(QString::fromLocal8Bit(argv[1]), &error).toUtf8();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "screenindex: %s\n", qPrintable(error));
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (out.open(QIODevice::ReadOnly) && out.readAll() == text) return 0;
    out.close();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size() || !out.flush()) {
        std::fprintf(stderr, "screenindex: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("wrote %s\n", argv[2]);
    return 0;
}
