// The program's start and end: the full-screen probe, giving up rights, the message handler,
// the splash and the main window, the event loop, and the settings written at the end.
#pragma once

#include <functional>
#include <string>

#include <QtGlobal>

class ZoetraWindow;
class QMessageLogContext;
class QString;

void myMessageOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Tests replace the steps that need the real process; empty members take the real ones.
struct StartHooks {
    std::function<void()> probe;
    std::function<bool(std::string* error)> dropRights;
    std::function<void(ZoetraWindow*)> afterShow;
    bool installMessageHandler = true;
};

int zoetraMain(int& argc, char** argv, const StartHooks& hooks = StartHooks());
