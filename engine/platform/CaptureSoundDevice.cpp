/*
 * Implements the capture device: opening appends to the raw file, every call appends one line to
 * the log, and format requests are answered from the configured capabilities or fail when listed
 * as failing. Writes may also sleep, so that a stream lasts as long as its sound would.
 * fromSetting builds the capabilities from a comma-separated text. request records the last format
 * for pacing and restarts the pacing after each request that carries a value.
 */
#include "platform/CaptureSoundDevice.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace zt::platform {

namespace {

struct RequestName {
    SoundOperation op;
    const char* name;
    const char* shortName;
};

// Each operation has a logged name and a short name; a fail= setting accepts either one.
const RequestName kRequests[] = {
    {SoundOperation::Format, "SNDCTL_DSP_SETFMT", "SETFMT"},
    {SoundOperation::Channels, "SNDCTL_DSP_CHANNELS", "CHANNELS"},
    {SoundOperation::Rate, "SNDCTL_DSP_SPEED", "SPEED"},
    {SoundOperation::Sync, "SNDCTL_DSP_SYNC", "SYNC"},
    {SoundOperation::Reset, "SNDCTL_DSP_RESET", "RESET"},
    {SoundOperation::Volume, "SOUND_MIXER_WRITE_VOLUME", "VOLUME"},
};

// Accepts only text that is wholly a decimal int, so "12" gives 12, while "12x", "" or a value out
// of int range give false.
bool parseInt(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

// Splits at sep, keeping empty pieces.
std::vector<std::string_view> split(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        // The last piece runs to the end of the text, so an empty text gives one empty piece and
        // the result is never empty.
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

double monotonicSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void sleepUntil(double when)
{
    timespec ts {};
    ts.tv_sec = time_t(when);
    ts.tv_nsec = long((when - double(ts.tv_sec)) * 1e9);
    // The sleep is to an absolute monotonic time, so an interrupted sleep resumes toward the same
    // instant instead of starting its full length again.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

} // namespace

CaptureSoundDevice::CaptureSoundDevice(std::string dir, Capabilities caps)
    : dir(std::move(dir)), caps(std::move(caps))
{
    rawFile = rawPath();
    logFile = logPath();
}

const char* CaptureSoundDevice::requestName(SoundOperation op)
{
    for (const auto& r : kRequests)
        if (r.op == op)
            return r.name;
    return "UNKNOWN";
}

std::unique_ptr<CaptureSoundDevice> CaptureSoundDevice::fromSetting(std::string_view setting)
{
    const auto parts = split(setting, ',');
    // An empty directory part makes the setting invalid, so both "" and ",pace" give null.
    if (parts.empty() || parts[0].empty())
        return nullptr;
    Capabilities caps;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        const size_t eq = part.find('=');
        const std::string_view key = part.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
        // pace and noopen are plain flags; "pace=1" reaches the final else and rejects the whole
        // setting.
        if (key == "pace" && eq == std::string_view::npos) {
            caps.pace = true;
        } else if (key == "noopen" && eq == std::string_view::npos) {
            caps.failOpen = true;
        } else if (key == "bits") {
            // bits=0 is accepted and means any sample size; negative or non-numeric values reject
            // the setting.
            if (!parseInt(value, caps.bits) || caps.bits < 0)
                return nullptr;
        } else if (key == "channels") {
            if (!parseInt(value, caps.channels) || caps.channels < 0)
                return nullptr;
        } else if (key == "rates" || key == "rate") {
            // "rates=8000/11025" gives two rates; "rates=" splits into one empty piece, which
            // fails to parse and rejects the setting.
            for (std::string_view r : split(value, '/')) {
                int rate = 0;
                if (!parseInt(r, rate) || rate <= 0)
                    return nullptr;
                caps.rates.push_back(rate);
            }
        } else if (key == "fail") {
            for (std::string_view name : split(value, '/')) {
                const auto it = std::find_if(std::begin(kRequests), std::end(kRequests),
                    [&](const RequestName& r) { return name == r.shortName || name == r.name; });
                // An unknown operation name rejects the whole setting rather than being skipped.
                if (it == std::end(kRequests))
                    return nullptr;
                caps.failing.push_back(it->op);
            }
        } else {
            return nullptr;
        }
    }
    return std::make_unique<CaptureSoundDevice>(std::string(parts[0]), std::move(caps));
}

void CaptureSoundDevice::log(const char* line)
{
    // One write per line on an appending descriptor: lines of parent and child never mix.
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd == -1)
        return;
    const ssize_t ignored = ::write(fd, line, std::char_traits<char>::length(line));
    (void)ignored;
    ::close(fd);
}

int CaptureSoundDevice::open()
{
    char line[64];
    if (caps.failOpen) {
        std::snprintf(line, sizeof line, "%d OPEN -> -1\n", int(getpid()));
        log(line);
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(rawFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::snprintf(line, sizeof line, "%d OPEN -> %d\n", int(getpid()), fd);
    log(line);
    return fd;
}

int CaptureSoundDevice::answer(SoundOperation op, int asked) const
{
    if (op == SoundOperation::Format)
        return caps.bits ? caps.bits : asked;
    if (op == SoundOperation::Channels)
        return caps.channels ? caps.channels : asked;
    // Picks the listed rate nearest the one asked for. Only a strictly smaller distance replaces
    // best, so ties go to the earlier rate. With rates 8000/22050 and 11025 asked, the distances
    // are 3025 and 11025, so 8000 is answered.
    if (op == SoundOperation::Rate && !caps.rates.empty()) {
        int best = caps.rates.front();
        for (int r : caps.rates)
            if (std::abs(long(r) - asked) < std::abs(long(best) - asked))
                best = r;
        return best;
    }
    // Sync, reset and volume, and any unconstrained format, answer what was asked.
    return asked;
}

int CaptureSoundDevice::request(SoundOperation op, int fd, int* arg)
{
    const char* name = requestName(op);
    const int pid = int(getpid());
    char argText[16] = "-";
    if (arg)
        std::snprintf(argText, sizeof argText, "%d", *arg);
    char line[128];

    // A negative descriptor fails with EBADF before the listed failures, which fail with EINVAL;
    // both are still logged with -1.
    const bool fails = fd < 0 || std::find(caps.failing.begin(), caps.failing.end(), op) != caps.failing.end();
    if (fails) {
        std::snprintf(line, sizeof line, "%d %s %s -> -1\n", pid, name, argText);
        log(line);
        errno = fd < 0 ? EBADF : EINVAL;
        return -1;
    }
    if (arg) {
        *arg = answer(op, *arg);
        if (op == SoundOperation::Format)
            currentBits = *arg;
        else if (op == SoundOperation::Channels)
            currentChannels = *arg;
        else if (op == SoundOperation::Rate)
            currentRate = *arg;
        // Every request with a value resets pacing, volume included, so the next write starts a
        // new timing origin.
        pacedFrom = 0; // a new format starts a new stream
        std::snprintf(line, sizeof line, "%d %s %s -> %d\n", pid, name, argText, *arg);
    } else {
        std::snprintf(line, sizeof line, "%d %s - -> 0\n", pid, name);
    }
    log(line);
    return 0;
}

ssize_t CaptureSoundDevice::write(int fd, const void* data, size_t length)
{
    char line[64];
    std::snprintf(line, sizeof line, "%d WRITE %zu\n", int(getpid()), length);
    log(line);
    const ssize_t written = ::write(fd, data, length);
    if (caps.pace && written > 0) {
        // Like a device draining at its rate: a write returns when what was written so far has
        // played, counted from the first write, however long the writer took in between.
        if (pacedFrom == 0) {
            pacedFrom = monotonicSeconds();
            pacedBytes = 0;
        }
        pacedBytes += uint64_t(written);
        // The max(1, ...) guards keep the divisor nonzero, and sample sizes below 8 bits count as
        // one byte per sample.
        const int frameBytes = std::max(1, currentBits / 8) * std::max(1, currentChannels);
        // With 8 bits, mono and 8000 Hz, 4000 bytes written since the first write make this write
        // return 0.5 s after that first write.
        sleepUntil(pacedFrom + double(pacedBytes) / (double(std::max(1, currentRate)) * frameBytes));
    }
    return written;
}

int CaptureSoundDevice::close(int fd)
{
    char line[64];
    std::snprintf(line, sizeof line, "%d CLOSE %d\n", int(getpid()), fd);
    log(line);
    return ::close(fd);
}

} // namespace zt::platform
