// A named pipe that nobody writes to, for code that must not wait on one. While a watch runs, a
// helper thread lets any open or read of the pipe that is still waiting after the time limit go
// on (it opens the writing end and closes it again) and notes that it had to: a test then fails
// on that note instead of hanging.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zt::test {

class UnwrittenFifo {
public:
    explicit UnwrittenFifo(std::string path);
    ~UnwrittenFifo();
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

    bool made() const { return exists; }
    const std::string& path() const { return where; }

    // Runs `code` under the watch; true when nothing had to be let go on.
    template <typename Code>
    bool runsWithoutWaiting(Code&& code, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        startWatch(limit);
        code();
        stopWatch();
        return releases == 0;
    }

private:
    void startWatch(std::chrono::milliseconds limit);
    void stopWatch();

    std::string where;
    bool exists = false;
    std::thread watcher;
    std::mutex lock;
    std::condition_variable wake;
    bool watching = false;
    std::atomic<int> releases{0};
};

} // namespace zt::test
