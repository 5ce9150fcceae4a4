// Child processes: fork, kill and reap by process id, and the end of a child.
#pragma once

#include <sys/types.h>

#include "platform/ScopedService.h"

namespace zt::platform {

class Process {
public:
    virtual ~Process() = default;
    // As fork(2): the child's id in the parent, 0 in the child, -1 on failure.
    virtual pid_t fork() = 0;
    // Waits for that one child (never for "any child", which could take someone else's).
    // Returns its id, or -1 with errno set; the status goes to *status when not null.
    virtual pid_t waitFor(pid_t pid, int* status) = 0;
    virtual int kill(pid_t pid, int signal) = 0;
    // Ends a forked child at once, without exit handlers or stdio flushing, so nothing the
    // parent owns (files, toolkit connections) is touched on the way out.
    [[noreturn]] virtual void endChild(int status) = 0;
};

class SystemProcess : public Process {
public:
    pid_t fork() override;
    pid_t waitFor(pid_t pid, int* status) override;
    int kill(pid_t pid, int signal) override;
    [[noreturn]] void endChild(int status) override;
};

// A system whose fork always fails (errno EAGAIN), as when the process table is full.
class FailingForkProcess : public SystemProcess {
public:
    pid_t fork() override;
};

// The process-wide process services: the real ones unless a ScopedService<Process> replaces them.
Process& process();

} // namespace zt::platform
