// Shared pieces of the application tests: one toolkit application per test process, a
// temporary HOME for the configuration file, and the language for a scope.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "language.h"

namespace apptest {

inline QApplication* app()
{
    static int argc = 1;
    static char name[] = "zoetra-test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return instance;
}

// Runs events until the condition holds or the time is up; answers the condition.
inline bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class TempHome {
public:
    TempHome()
        : old(qgetenv("HOME"))
    {
        qputenv("HOME", dir.path().toLocal8Bit());
    }
    ~TempHome() { qputenv("HOME", old); }
    QString path() const { return dir.path(); }
    QString rcFile() const { return dir.path() + QStringLiteral("/.zoetrarc"); }

private:
    QTemporaryDir dir;
    QByteArray old;
};

// Sets the text language for a scope and puts the previous one back.
class LanguageGuard {
public:
    explicit LanguageGuard(int value) : old(language) { language = value; }
    ~LanguageGuard() { language = old; }
    LanguageGuard(const LanguageGuard&) = delete;
    LanguageGuard& operator=(const LanguageGuard&) = delete;

private:
    int old;
};

} // namespace apptest
