/*
 * Builds the temporary install tree and makes it the program's install root for the object's
 * lifetime. The destructor resets the root with an empty string. The helpers put files into
 * modules/ and give paths under directories fixed when the build was configured.
 */
#include "TestInstallRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "InstallPaths.h"

namespace zt::test {

TestInstallRoot::TestInstallRoot()
{
    EXPECT_TRUE(dir.isValid());
    QDir root(dir.path());
    root.mkpath(QStringLiteral("modules"));
    root.mkpath(QStringLiteral("locales"));
    root.mkpath(QStringLiteral("doc"));
    setInstallRootForTesting(dir.path());
}

TestInstallRoot::~TestInstallRoot()
{
    setInstallRootForTesting(QString());
}

void TestInstallRoot::addModule(const QString& libraryPath, const QString& asName)
{
    const QString name = asName.isEmpty() ? QFileInfo(libraryPath).fileName() : asName;
    const QString target = modules() + QLatin1Char('/') + name;
    // QFile::copy does not overwrite an existing file, so a module added twice under one name
    // needs the old copy removed first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(libraryPath, target)) << libraryPath.toStdString() << " -> " << target.toStdString();
}

void TestInstallRoot::writeModuleFile(const QString& name, const QByteArray& bytes)
{
    QFile f(modules() + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Comparing the count written with the size makes a short write fail the test, not only a
    // failed open.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QString builtModule(const char* fileName)
{
    // ZOETRA_BUILT_MODULE_DIR is a string literal macro, joined to "/" by literal concatenation.
    return QStringLiteral(ZOETRA_BUILT_MODULE_DIR "/") + QString::fromLatin1(fileName);
}

QString testPlugin(const char* fileName)
{
    return QStringLiteral(ZOETRA_TEST_PLUGIN_DIR "/") + QString::fromLatin1(fileName);
}

} // namespace zt::test
