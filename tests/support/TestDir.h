#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway folder for one test: ini files, logs, server data. Removed
// when the object goes away.
class TestDir {
public:
    TestDir();
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Writes text (UTF-8) to a file in the folder and returns its path.
    QString write(const QString& name, const QByteArray& content) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};
