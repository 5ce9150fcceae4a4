// A temporary folder for tests of how files are written: files made with a given content and
// mode, read back, and the temporary files a writer may have left. The folder is open to every
// user, so a check that runs as an ordinary user (AsOrdinaryUser.h) reaches it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace zt::test {

class FilePlace {
public:
    FilePlace() { ::chmod(bytes(dir.path()).constData(), 0777); }

    static QByteArray bytes(const QString& path) { return QFile::encodeName(path); }
    QByteArray path(const char* name) const { return bytes(dir.filePath(QString::fromLatin1(name))); }
    QString filePath(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    void make(const char* name, const QByteArray& content, mode_t mode) const
    {
        QFile f(filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ASSERT_EQ(::chmod(path(name).constData(), mode), 0);
    }
    QByteArray content(const char* name) const
    {
        QFile f(filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Temporary files left anywhere below the folder.
    QStringList leftovers() const
    {
        QStringList found;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString name = it.next(); name.endsWith(QLatin1String(".tmp")))
                found << name;
        return found;
    }

    QTemporaryDir dir;
};

} // namespace zt::test
