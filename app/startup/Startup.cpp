#include "startup/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <QApplication>
#include <QPointer>

#include "DGAinit.h"
#include "platform/HeapPolicy.h"
#include "startup/GTSplash.h"
#include "startup/Privileges.h"
#include "window/ZoetraWindow.h"

void myMessageOutput(QtMsgType type, const QMessageLogContext&, const QString&)
{
    // Only a fatal message ends the program; nothing is ever printed.
    if (type == QtFatalMsg)
        std::abort();
}

namespace {

void runProbe()
{
    DGAinit* probe = new DGAinit(DGA_env);
    probe->initializeDGA(DGA_env);
    delete probe;
}

} // namespace

int zoetraMain(int& argc, char** argv, const StartHooks& hooks)
{
    zt::platform::keepFreedHeap();
    // Lives as long as the process: the full-screen player reads it.
    DGA_env = new DGAenvironment;
    if (hooks.probe)
        hooks.probe();
    else
        runProbe();

    rights::closeOnExecAbove2();
    std::string error;
    const bool dropped = hooks.dropRights ? hooks.dropRights(&error) : rights::dropForGood(&error);
    if (!dropped) {
        std::fprintf(stderr, "zoetra: cannot give up rights: %s\n", error.c_str());
        return 1;
    }
    // Said here and not by the toolkit, whose own refusal the message handler would silence.
    if (geteuid() != getuid() || getegid() != getgid()) {
        std::fprintf(stderr, "zoetra: still running with raised rights\n");
        return 1;
    }

    if (hooks.installMessageHandler)
        qInstallMessageHandler(myMessageOutput);

    QApplication app(argc, argv);
    QPointer<GTSplash> splash = new GTSplash(3);

    auto* window = new ZoetraWindow(false);
    window->setWindowTitle(QStringLiteral("Zoetra"));
    window->show();
    // Shown after the splash, the window would cover it on a desktop without a window manager.
    if (splash)
        splash->raise();
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    if (hooks.afterShow)
        hooks.afterShow(window);

    const int result = app.exec();
    delete window;
    delete splash; // still up only when the loop ended within its seconds
    return result;
}
