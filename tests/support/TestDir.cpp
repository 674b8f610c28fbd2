/*
 * Wraps a QTemporaryDir for one test, and write and read resolve names inside it.
 */
#include "TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestDir::TestDir()
    : m_dir(QDir::tempPath() + QStringLiteral("/siparis-test-XXXXXX")) {}

QString TestDir::write(const QString& name, const QByteArray& content) const {
    const QString path = file(name);
    // Parent folders are created, so a name like logs/a.txt works.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // When the open fails nothing is written, but the path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
    return path;
}

QByteArray TestDir::read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
