// A loader for the preview tests: a text file starting "ZTPREVIEWFAKE" whose key=value lines
// give the pixel format, size, frame count, durations, key frames and sound. Every picture is
// predictable from its frame number, row and column; every sound byte is `soundByte`.
//
//   LUT8: index (frame + x + 2y) & 255, palette entry i = (i, 255 - i, 7i & 255)
//   BGR3: bytes blue 4x, green 4y, red 10 x frame (each & 255)
//   R555: red frame & 31, green x & 31, blue y & 31
#include <zoetra/plugin_api.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The magic includes its newline, so the first key=value line starts right after it; sizeof kMagic
// - 1 leaves out the terminating null, giving the byte count that isProject and readScript
// compare.
constexpr char kMagic[] = "ZTPREVIEWFAKE\n";

// Defaults for every key the file leaves out; readScript resets to these before each parse, so
// keys from an earlier file never carry over into the next one.
struct Script {
    uint32_t format = FOURCC_LUT8;
    uint32_t width = 64;
    uint32_t height = 48;
    uint32_t frames = 10;
    uint32_t timecode = 40;
    // A value of 0 is treated as 1 by exNextFrame, so it also makes every frame a key frame.
    uint32_t keyEvery = 1; // 1: every frame is a key frame
    bool delta = false;
    uint32_t rate = 0; // 0: no sound
    uint32_t bits = 8;
    uint32_t channels = 1;
    int soundByte = 200;
};

// The parsed script is shared by every entry point below: initProject fills it, and the frame,
// decode and sound calls read it.
Script script;
// Counts exNextFrame calls since the last initProject; it numbers the frames from 1 and decides
// when the stream ends.
uint32_t calls = 0;
// The picture decodeFrame writes into, kept from the last initDecodeFrame call that passed a
// non-null picture.
DisplayData* target = nullptr;
// Counts every decodeFrame call in the process, including calls with no picture to write; it is
// never reset, and tests read it through previewFakeDecodes.
int decodes = 0;

// The four known names map to their codes; any other text is parsed as a number with base 0, so a
// decimal or 0x-prefixed code works, and text that is no number gives 0.
uint32_t fourcc(const std::string& v)
{
    if (v == "LUT8") return FOURCC_LUT8;
    if (v == "BGR3") return FOURCC_BGR3;
    if (v == "R555") return FOURCC_R555;
    if (v == "RGB3") return FOURCC_RGB3;
    return uint32_t(std::strtoul(v.c_str(), nullptr, 0));
}

bool readScript(int fd)
{
    char buffer[4096] = {};
    // Reads at most 4095 bytes from offset 0 without moving the file position; the last byte stays
    // zero, and anything past it is ignored.
    const ssize_t got = pread(fd, buffer, sizeof buffer - 1, 0);
    // A failed read (got is -1), a file shorter than the magic, or a different start rejects the
    // file before the script is touched.
    if (got < ssize_t(sizeof kMagic - 1) || std::memcmp(buffer, kMagic, sizeof kMagic - 1) != 0)
        return false;
    script = Script{};
    const std::string text(buffer + sizeof kMagic - 1, size_t(got) - (sizeof kMagic - 1));
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        // Skips the newline; on a last line without one, pos moves past the end and the loop
        // stops.
        pos = end + 1;
        const size_t eq = line.find('=');
        // Lines without '=' (blank lines, for instance) are skipped; unknown keys fall through the
        // chain below without effect.
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Every value is also parsed as a number, so a non-numeric value for a numeric key stores
        // 0, e.g. "width=abc" gives width 0.
        const uint32_t n = uint32_t(std::strtoul(value.c_str(), nullptr, 0));
        if (key == "format") script.format = fourcc(value);
        else if (key == "width") script.width = n;
        else if (key == "height") script.height = n;
        else if (key == "frames") script.frames = n;
        else if (key == "timecode") script.timecode = n;
        else if (key == "keyEvery") script.keyEvery = n;
        else if (key == "delta") script.delta = n != 0;
        else if (key == "rate") script.rate = n;
        else if (key == "bits") script.bits = n;
        else if (key == "channels") script.channels = n;
        else if (key == "soundByte") script.soundByte = int(n);
    }
    return true;
}

uint32_t soundBytesPerFrame()
{
    // The 64-bit product keeps rate times timecode from wrapping; dividing by 1000 before scaling
    // drops partial samples per frame. E.g. rate 22050, timecode 40, 16 bits, 2 channels: 882000 /
    // 1000 = 882 samples, times 2 bytes times 2 channels = 3528 bytes. Bit depths below 8 give 0.
    return uint32_t(uint64_t(script.rate) * script.timecode / 1000 * (script.bits / 8) * script.channels);
}

} // namespace

extern "C" {

ZT_PLUGIN_EXPORT int previewFakeDecodes()
{
    return decodes;
}

int32_t isProject(int32_t fd)
{
    char head[sizeof kMagic - 1];
    // Succeeds only when the whole magic could be read and matches byte for byte.
    return pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && std::memcmp(head, kMagic, sizeof head) == 0;
}

ErrorInfo* initProject(int32_t fd, ProjectData* pd)
{
    // Static, so the returned pointer stays valid after the call; each failure rewrites the same
    // record.
    static ErrorInfo error;
    // Resetting the counter makes a reopened project start again at frame 1 and run its full
    // length.
    calls = 0;
    if (!readScript(fd)) {
        std::memset(&error, 0, sizeof error);
        std::strcpy(error.message, "not a preview test file");
        error.severity = ZT_SEVERITY_ERROR;
        return &error;
    }
    pd->kind = KIND_ANIMATION;
    std::strcpy(pd->name, "PreviewFake");
    pd->colorSpace = script.format;
    // Size values are cut to 16 bits, so a script width above 65535 wraps.
    pd->width = uint16_t(script.width);
    pd->height = uint16_t(script.height);
    pd->frameCount = script.frames;
    pd->flags = script.delta ? DELTA_FRAMES : 0;
    for (int i = 0; i < 256; ++i)
        pd->palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(7 * i), 0};
    if (script.rate) {
        pd->hasAudio = 1;
        pd->samplesPerSecond = script.rate;
        pd->bitsPerSample = script.bits;
        pd->channels = script.channels;
        // Every frame carries the same amount of sound, so the largest chunk equals the per-frame
        // size.
        pd->maxAudioChunk = soundBytesPerFrame();
    }
    return nullptr;
}

int32_t exNextFrame(int32_t, ProjectData*, FrameData* frame)
{
    ++calls;
    frame->timecode = script.timecode;
    frame->dataSize = 100;
    // The frame number, starting at 1, travels in loaderData and becomes k in decodeFrame.
    frame->loaderData = calls;
    frame->width = uint16_t(script.width);
    frame->height = uint16_t(script.height);
    const uint32_t every = script.keyEvery ? script.keyEvery : 1;
    // With keyEvery 3, calls 1, 4, 7 and so on are key frames.
    frame->flags = (calls - 1) % every == 0 ? KEY_FRAME : 0;
    frame->audioSize = script.rate ? soundBytesPerFrame() : 0;
    // Returns 1 on the last frame: with 10 frames, calls 1 to 9 return 0 and call 10 returns 1.
    // With frames 0, the first call already returns 1.
    return calls < script.frames ? 0 : 1;
}

void initDecodeFrame(int32_t, ProjectData*, DisplayData* picture)
{
    // A null picture keeps the earlier target.
    if (picture)
        target = picture;
}

void decodeFrame(FrameData* frame)
{
    ++decodes;
    // Without a target or pixel buffer the call is counted but writes nothing.
    if (!target || !target->pixels)
        return;
    const uint32_t k = frame->loaderData;
    // Rows advance by bytesPerLine, so padding past width is left untouched; any other format,
    // RGB3 included, writes no pixels.
    for (uint32_t y = 0; y < target->height; ++y) {
        uint8_t* row = target->pixels + size_t(y) * target->bytesPerLine;
        for (uint32_t x = 0; x < target->width; ++x) {
            if (script.format == FOURCC_LUT8) {
                // E.g. k 3, x 5, y 2 gives index 12.
                row[x] = uint8_t(k + x + 2 * y);
            } else if (script.format == FOURCC_BGR3) {
                row[3 * x] = uint8_t(4 * x);
                row[3 * x + 1] = uint8_t(4 * y);
                // Red grows by 10 per frame, cut to a byte: frame 30 gives 300 & 255 = 44.
                row[3 * x + 2] = uint8_t(10 * k);
            } else if (script.format == FOURCC_R555) {
                // A 15-bit value stored low byte first; e.g. k 1, x 2, y 3 gives 0x0443, written
                // as 0x43 then 0x04.
                const uint16_t v = uint16_t((k & 31) << 10 | (x & 31) << 5 | (y & 31));
                row[2 * x] = uint8_t(v & 0xFF);
                row[2 * x + 1] = uint8_t(v >> 8);
            }
        }
    }
}

int32_t decodeAudio(int32_t, FrameData* frame, uint8_t* buffer)
{
    if (!frame || !buffer)
        return 0;
    // memset uses only the low byte of soundByte; the caller's buffer must hold audioSize bytes.
    std::memset(buffer, script.soundByte, frame->audioSize);
    return int32_t(frame->audioSize);
}

} // extern "C"
