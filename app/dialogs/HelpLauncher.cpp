#include "dialogs/HelpLauncher.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include "InstallPaths.h"
#include "language.h"
#include "platform/Warnings.h"

extern char** environ;

namespace help {
namespace {

// The pages are installed under the install root, so the addresses follow it; the default root
// gives the addresses the documentation has always been reached by.
QString docBase()
{
    return QUrl::fromLocalFile(zt::docDirectory()).toString(QUrl::FullyEncoded);
}

struct CaptionPage {
    int caption;
    int page;
};

constexpr CaptionPage kCaptionPages[] = {
    {102, 2003},   // Select Range
    {104, 2004},   // Select Compression
    {103, 2005},   // Deselect Range
    {105, 2006},   // Deselect Compression
    {155, 3095},   // Sound Volume
    {99, 3100},    // Local Timecode
    {100, 3101},   // Global Timecode
    {232, 13112},  // Frames per Second
    {193, 13114},  // Number of Repeats
};

pid_t realSpawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

SpawnFunction& spawner()
{
    static SpawnFunction f;
    return f;
}

std::set<pid_t>& children()
{
    static std::set<pid_t> pids;
    return pids;
}

// The browser could not take the page: "Zoetra Warning", "Cannot show help screen, ...".
void warn()
{
    zt::platform::showWarning(localText(226), localText(227));
}

// Polls one child until it has ended; its exit status says whether a browser took the page.
void watch(pid_t pid)
{
    children().insert(pid);
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, pid] {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == 0 || (r < 0 && errno == EINTR))
            return;
        timer->stop();
        timer->deleteLater();
        children().erase(pid);
        if (r == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            warn();
    });
    timer->start();
}

} // namespace

QString pageUrl(int page)
{
    return docBase() + (language == 1 ? QStringLiteral("zoetrg.htm#RES-") : QStringLiteral("zoetr.htm#RES-"))
        + QString::number(page);
}

QString captionUrl(int captionText)
{
    for (const auto& row : kCaptionPages)
        if (row.caption == captionText)
            return pageUrl(row.page);
    return QString();
}

QString documentationUrl()
{
    return docBase() + (language == 1 ? QStringLiteral("ztdocug.htm") : QStringLiteral("ztdocu.htm"));
}

void showCaptionHelp(int captionText)
{
    const QString url = captionUrl(captionText);
    if (!url.isEmpty())
        showHelp(url.toLocal8Bit().constData());
}

std::vector<std::string> browserCommand(const QString& url)
{
    return {"netscape", "-remote", "openURL(" + url.toStdString() + ")"};
}

void setSpawnForTesting(SpawnFunction spawn)
{
    spawner() = std::move(spawn);
}

int runningChildren()
{
    return int(children().size());
}

} // namespace help

int showHelp(const char* url)
{
    if (!url)
        return -1;
    const auto argv = help::browserCommand(QString::fromLocal8Bit(url));
    const pid_t pid = help::spawner() ? help::spawner()(argv) : help::realSpawn(argv);
    if (pid < 0) {
        std::fprintf(stderr, "Cannot start %s: %s\n", argv[0].c_str(), std::strerror(errno));
        help::warn();
        return -1;
    }
    help::watch(pid);
    return 0;
}
