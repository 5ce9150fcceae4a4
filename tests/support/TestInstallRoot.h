// A throw-away install root for one test: modules/, locales/ and doc/ in a temporary folder,
// made the program's install root until the object goes.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zt::test {

class TestInstallRoot {
public:
    TestInstallRoot();
    ~TestInstallRoot();

    TestInstallRoot(const TestInstallRoot&) = delete;
    TestInstallRoot& operator=(const TestInstallRoot&) = delete;

    QString path() const { return dir.path(); }
    QString modules() const { return dir.path() + QStringLiteral("/modules"); }
    QString locales() const { return dir.path() + QStringLiteral("/locales"); }

    // Copies a built library into modules/, under its own name or `asName`. Copies, not links:
    // the dynamic loader treats links to one file as one library.
    void addModule(const QString& libraryPath, const QString& asName = QString());
    // Writes a file of the given bytes into modules/.
    void writeModuleFile(const QString& name, const QByteArray& bytes);

private:
    QTemporaryDir dir;
};

// Paths of libraries the build made: the delivered plug-ins and the test plug-ins.
QString builtModule(const char* fileName);
QString testPlugin(const char* fileName);

} // namespace zt::test
