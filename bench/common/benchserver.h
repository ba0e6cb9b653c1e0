#pragma once
// The database server of a benchmark: the one CS_BENCH_DATABASE names (a connection string; a
// database of its own is made there and dropped afterwards), or else a throw-away server the
// benchmark starts and stops with the test script (CS_PGCLUSTER, defined by the benchmark's build).
#include "connection.h"
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <cstdio>

namespace benchdata {
struct Server {
    QString cluster; // the folder of a server started here
    QString admin;   // connection string to the server
    QString name = QStringLiteral("cs_bench_%1").arg(QCoreApplication::applicationPid());

    bool start()
    {
        admin = qEnvironmentVariable("CS_BENCH_DATABASE");
        if (admin.isEmpty()) {
            QProcess p;
            p.start(QStringLiteral(CS_PGCLUSTER), {QStringLiteral("start")});
            if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
            admin = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
            cluster = admin.section(u' ', 0, 0).section(u'=', 1);
        }
        QString why;
        if (!runOnServer(admin, QStringLiteral("CREATE DATABASE ") + name, &why)) {
            std::fprintf(stderr, "cannot make the bench database: %s\n", qPrintable(why));
            return false;
        }
        return true;
    }
    QString database() const { return admin + QStringLiteral(" dbname=") + name; }
    void stop()
    {
        runOnServer(admin, QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        if (!cluster.isEmpty()) QProcess::execute(QStringLiteral(CS_PGCLUSTER), {QStringLiteral("stop"), cluster});
    }
};

} // namespace benchdata
