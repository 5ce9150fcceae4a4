/*
 * Stands in for the X frame buffer. A settings string becomes a config, and the display calls
 * answer from it; most also append a line to an optional log. The first successful getVideo
 * creates a memfd the size of video memory, can fill it with a non-zero pattern, and maps one bank
 * window of it as shared. setVidPage moves that window across the file, and snapshot reads the
 * whole file through the descriptor, so writes from any process sharing the mapping are seen.
 */
#include "FullScreenMemory.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zt::platform {
namespace {

// Decimal only, and the whole text must be consumed: empty text, trailing characters ("12x"),
// out-of-range values and values below min all fail and leave *out unset.
bool parseInt(const std::string& text, int min, int* out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // On a 64-bit long, "3000000000" parses without ERANGE, so only the INT_MAX bound rejects it.
    if (errno != 0 || *end != 0 || v < min || v > INT_MAX)
        return false;
    *out = int(v);
    return true;
}

// Matching is case-sensitive, so "Yes" fails.
bool parseSwitch(const std::string& text, const char* yes, const char* no, bool* out)
{
    if (text == yes || text == "1") {
        *out = true;
        return true;
    }
    if (text == no || text == "0") {
        *out = false;
        return true;
    }
    return false;
}

} // namespace

// Items apply in order over the defaults, so a repeated key keeps its last value and empty items
// are skipped. "w=800,h=600,,bank=65536" gives width 800, height 600, a 64 KiB bank and defaults
// elsewhere. An unknown key fails the whole parse.
std::optional<MemoryFrameBufferConfig> MemoryFrameBufferConfig::parse(const std::string& settings)
{
    MemoryFrameBufferConfig c;
    size_t pos = 0;
    while (pos < settings.size()) {
        size_t end = settings.find(',', pos);
        if (end == std::string::npos)
            end = settings.size();
        const std::string item = settings.substr(pos, end - pos);
        pos = end + 1;
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        if (eq == std::string::npos)
            return std::nullopt;
        const std::string key = item.substr(0, eq);
        const std::string value = item.substr(eq + 1);
        bool ok = false;
        if (key == "root")
            ok = parseSwitch(value, "yes", "no", &c.root);
        else if (key == "display")
            ok = parseSwitch(value, "ok", "fail", &c.displayOk);
        else if (key == "dga")
            ok = parseSwitch(value, "ok", "missing", &c.extension);
        else if (key == "getvideo")
            ok = parseSwitch(value, "ok", "fail", &c.getVideoOk);
        else if (key == "line")
            ok = parseInt(value, 1, &c.lineWidth);
        else if (key == "width" || key == "w")
            ok = parseInt(value, 1, &c.width);
        else if (key == "height" || key == "h")
            ok = parseInt(value, 1, &c.height);
        else if (key == "depth")
            ok = parseInt(value, 8, &c.depth);
        else if (key == "ram")
            ok = parseInt(value, 1, &c.ramKB) && c.ramKB <= 1024 * 1024; // at most 1 GiB
        else if (key == "bank")
            ok = parseInt(value, 0, &c.bankSize);
        else if (key == "key-after")
            ok = parseInt(value, 0, &c.keyAfter);
        else if (key == "fill")
            ok = parseSwitch(value, "packed", "zero", &c.packedFill);
        else if (key == "log") {
            c.logPath = value;
            ok = true;
        }
        if (!ok)
            return std::nullopt;
    }
    return c;
}

MemoryFrameBuffer::MemoryFrameBuffer(MemoryFrameBufferConfig config)
    : cfg(std::move(config))
{
}

MemoryFrameBuffer::~MemoryFrameBuffer()
{
    if (base)
        munmap(base, mappedSize);
    if (fd >= 0)
        ::close(fd);
}

void MemoryFrameBuffer::log(const char* format, ...)
{
    if (cfg.logPath.empty())
        return;
    // Appended line by line so a forked child's lines land in order with the parent's.
    const int out = ::open(cfg.logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        n = 0;
    // vsnprintf writes at most 254 characters but returns the untruncated length, so n is clamped
    // to 254, leaving line[254] for the newline.
    if (n > int(sizeof line) - 2)
        n = int(sizeof line) - 2;
    line[n++] = '\n';
    ssize_t ignored = ::write(out, line, size_t(n));
    (void)ignored;
    ::close(out);
}

uid_t MemoryFrameBuffer::effectiveUid()
{
    // Only the root switch decides the answer: 0 when it is set, a fixed non-zero id otherwise.
    return cfg.root ? 0 : 65534;
}

void* MemoryFrameBuffer::openDisplay()
{
    log("OpenDisplay %s", cfg.displayOk ? "ok" : "fail");
    return cfg.displayOk ? &displayToken : nullptr;
}

void MemoryFrameBuffer::closeDisplay(void* display)
{
    if (display)
        log("CloseDisplay");
}

bool MemoryFrameBuffer::getVideo(void* display, char** baseOut, int* lineWidth, int* bankSize, int* ramKB)
{
    if (display != &displayToken)
        return false;
    if (!cfg.extension) {
        log("QueryExtension missing");
        return false;
    }
    if (!cfg.getVideoOk) {
        log("GetVideo fail");
        return false;
    }
    const size_t ramBytes = size_t(cfg.ramKB) * 1024;
    // With ram=2048 the memory is 2,097,152 bytes. Bank 0 maps all of it (linear), bank=65536 maps
    // a 64 KiB window, and a bank larger than memory is cut down to the memory size.
    size_t bank = cfg.bankSize > 0 ? size_t(cfg.bankSize) : ramBytes;
    if (bank > ramBytes)
        bank = ramBytes;
    // The file and the mapping are made once; later successful calls return the same base.
    if (!base) {
        fd = memfd_create("zoetra-framebuffer", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(ramBytes)) != 0) {
            log("GetVideo fail");
            return false;
        }
        if (cfg.packedFill) {
            // Pixels of a packed 24-bit screen leave no zero byte where a padded one has its pad.
            std::vector<char> pattern(ramBytes, char(0x5a));
            if (pwrite(fd, pattern.data(), ramBytes, 0) != ssize_t(ramBytes)) {
                log("GetVideo fail");
                return false;
            }
        }
        // Shared, so the parent, forked children and snapshot's reads through fd all see the same
        // bytes.
        void* p = mmap(nullptr, bank, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            log("GetVideo fail");
            return false;
        }
        base = static_cast<char*>(p);
        mappedSize = bank;
    }
    *baseOut = base;
    *lineWidth = cfg.lineWidth;
    *bankSize = int(bank);
    *ramKB = cfg.ramKB;
    log("GetVideo line=%d bank=%zu ram=%d", cfg.lineWidth, bank, cfg.ramKB);
    return true;
}

void MemoryFrameBuffer::directVideo(void*, int flags)
{
    log("DirectVideo %d", flags);
}

bool MemoryFrameBuffer::modeLine(void* display, int* width, int* height)
{
    if (display != &displayToken)
        return false;
    *width = cfg.width;
    *height = cfg.height;
    return true;
}

bool MemoryFrameBuffer::createWindow(void* display, int width, int height, int* depth)
{
    if (display != &displayToken)
        return false;
    log("CreateWindow %dx%d", width, height);
    *depth = cfg.depth;
    return true;
}

void MemoryFrameBuffer::grabInput(void*)
{
    log("Grab");
}

void MemoryFrameBuffer::releaseInput(void*)
{
    log("Ungrab");
}

void MemoryFrameBuffer::installColormap(void*)
{
    log("InstallColormap");
}

void MemoryFrameBuffer::freeColormap(void*)
{
    log("FreeColormap");
}

void MemoryFrameBuffer::setViewPort(void*, int x, int y)
{
    log("SetViewPort %d %d", x, y);
}

void MemoryFrameBuffer::setVidPage(void*, int bank)
{
    log("SetVidPage %d", bank);
    // The bank window shows another part of the same memory, as on banked hardware.
    const size_t ramBytes = size_t(cfg.ramKB) * 1024;
    // With 2 MiB of memory and a 64 KiB window, banks 0 to 31 map. Bank 32 would end at 2,162,688
    // bytes and is ignored, as are a negative bank and a call before getVideo.
    if (!base || bank < 0 || (size_t(bank) + 1) * mappedSize > ramBytes)
        return;
    // MAP_FIXED replaces the window at the same address, so base stays valid for the caller.
    mmap(base, mappedSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, off_t(size_t(bank) * mappedSize));
}

bool MemoryFrameBuffer::takeKeyPress(void*)
{
    log("KeyCheck");
    // With keyAfter 3, checks 1 and 2 answer false, and the third and every later one answer true.
    // With 0 the counter is never advanced.
    return cfg.keyAfter > 0 && ++keyChecks >= cfg.keyAfter;
}

void MemoryFrameBuffer::syncDiscard(void*)
{
    log("Sync");
}

std::vector<uint8_t> MemoryFrameBuffer::snapshot() const
{
    std::vector<uint8_t> bytes;
    if (fd < 0)
        return bytes;
    bytes.resize(size_t(cfg.ramKB) * 1024);
    // Read through the descriptor, so banks not currently in the window are included. A short read
    // shrinks the result and an error empties it.
    const ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got > 0 ? size_t(got) : 0);
    return bytes;
}

} // namespace zt::platform
