// Opens scripted files through the real plug-in host with the scripted test loader installed.
#pragma once

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Frame.h"
#include "Project.h"
#include "ProjectTestWindow.h"
#include "TestInstallRoot.h"

namespace zt::test {

class ProjectFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApplication(); }

    void SetUp() override
    {
        root = std::make_unique<TestInstallRoot>();
        root->addModule(testPlugin("libldrprojfake.so"));
        window = std::make_unique<ProjectTestWindow>();
    }

    void TearDown() override
    {
        window.reset();
        root.reset();
    }

    // A file the scripted loader accepts; `lines` are its key=value lines.
    std::string script(const std::string& lines, const QString& name = QStringLiteral("clip.fak"))
    {
        return writeFile(name, "ZTPROJFAKE\n" + lines);
    }

    std::string writeFile(const QString& name, const std::string& bytes)
    {
        const QString path = files.path() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
        return QFile::encodeName(path).toStdString();
    }

    std::unique_ptr<Project> open(const std::string& path, QString& error, const QPixmap& icon = QPixmap())
    {
        return std::make_unique<Project>(path.c_str(), icon, error, window.get());
    }

    // Opens a file that must load; the test stops when it does not.
    std::unique_ptr<Project> load(const std::string& lines, const QPixmap& icon = QPixmap())
    {
        QString error;
        auto project = open(script(lines), error, icon);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(project->loaded);
        return project;
    }

    std::unique_ptr<TestInstallRoot> root;
    std::unique_ptr<ProjectTestWindow> window;
    QTemporaryDir files;
};

// Descriptors the process holds open.
inline int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

inline bool samePicture(const QIcon& icon, const QPixmap& pixmap)
{
    return icon.pixmap(pixmap.size()).toImage().convertToFormat(QImage::Format_ARGB32) ==
           pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace zt::test
