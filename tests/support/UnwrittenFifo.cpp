#include "UnwrittenFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt::test {

UnwrittenFifo::UnwrittenFifo(std::string path)
    : where(std::move(path))
{
    exists = ::mkfifo(where.c_str(), 0644) == 0;
}

UnwrittenFifo::~UnwrittenFifo()
{
    stopWatch();
    if (exists)
        ::unlink(where.c_str());
}

void UnwrittenFifo::startWatch(std::chrono::milliseconds limit)
{
    stopWatch();
    releases = 0;
    watching = true;
    watcher = std::thread([this, limit] {
        std::unique_lock<std::mutex> guard(lock);
        if (wake.wait_for(guard, limit, [this] { return !watching; }))
            return;
        // Something still waits: a reader blocked in open() or read() goes on once a writer
        // came and went. Repeated, in case the code opens the pipe again.
        while (watching) {
            const int fd = ::open(where.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++releases;
                ::close(fd);
            }
            wake.wait_for(guard, std::chrono::milliseconds(50), [this] { return !watching; });
        }
    });
}

void UnwrittenFifo::stopWatch()
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        watching = false;
    }
    wake.notify_all();
    if (watcher.joinable())
        watcher.join();
}

} // namespace zt::test
