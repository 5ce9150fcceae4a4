#include "ZTAudio.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

#include "filter_functions.h"

ZTAudio::ZTAudio(ProjectData* pd, const char* path, DecodeAudioFn decodeAudio)
    : projectData(pd), decodeAudio(decodeAudio)
{
    // A project file swapped for a named pipe must not hold up the preview, the save or the
    // player: it gives no sound, like a file that cannot be opened.
    if (path)
        fd.reset(zt::openRegularFile(path));
    valid = fd.isOpen();
}

ZTAudio::~ZTAudio() = default;

uint32_t ZTAudio::adjustToSampleFrames(uint32_t x, uint32_t s)
{
    if (s > 1 && x % s != 0) {
        // Deliberately (x div s + s - 1) sample frames: for 4-byte frames that is three above
        // x div s, not one. Saved sound has always been cut this way.
        const uint64_t adjusted = (uint64_t(x / s) + s - 1) * s;
        return uint32_t(std::min<uint64_t>(adjusted, UINT32_MAX));
    }
    return x;
}

uint32_t ZTAudio::fillSampleFrameSize() const
{
    return projectData->bitsPerSample / 8 * projectData->channels;
}

uint32_t ZTAudio::seekSampleFrameSize() const
{
    const uint32_t s = projectData->bitsPerSample / 8;
    return projectData->channels == 2 ? s * 2 : s;
}

uint32_t ZTAudio::bytesForMs(uint32_t t, uint32_t s) const
{
    const double x = double(t) * (projectData->samplesPerSecond / 1000.0) * s;
    // Anything above the largest piece is refused by the caller; cap before converting.
    if (!(x <= double(kMaxPieceBytes)))
        return kMaxPieceBytes + 1;
    return adjustToSampleFrames(uint32_t(x), s);
}

uint32_t ZTAudio::decodedLength(int32_t result) const
{
    // A loader's word is not trusted to fit the buffer it was given.
    if (result <= 0)
        return 0;
    return std::min<uint32_t>(uint32_t(result), projectData->maxAudioChunk);
}

bool ZTAudio::initAudio(uint32_t count, uint32_t size)
{
    if (!valid)
        return false;
    std::vector<std::unique_ptr<uint8_t[]>> own;
    for (uint32_t i = 0; i < count; ++i) {
        own.emplace_back(new (std::nothrow) uint8_t[size]());
        if (!own.back()) {
            valid = false;
            return false;
        }
    }
    std::vector<char*> pointers;
    for (auto& b : own)
        pointers.push_back(reinterpret_cast<char*>(b.get()));
    if (!initAudio(pointers.data(), count, size))
        return false;
    externalBuffers = false;
    ownedBuffers = std::move(own);
    return true;
}

bool ZTAudio::initAudio(char** external, uint32_t count, uint32_t size)
{
    if (!valid)
        return false;
    decodeBuffer.reset(new (std::nothrow) uint8_t[projectData->maxAudioChunk]());
    if (!decodeBuffer) {
        valid = false;
        return false;
    }
    buffers.clear();
    for (uint32_t i = 0; i < count; ++i)
        buffers.push_back(reinterpret_cast<uint8_t*>(external[i]));
    ownedBuffers.clear();
    ownedBuffers.resize(count);
    capacities.assign(count, size);
    bufferCount = count;
    bufferSize = size;
    externalBuffers = true;
    lastFrame = 0;
    gotoFrame(1);
    return true;
}

bool ZTAudio::reserveBuffer0(uint32_t bytes)
{
    if (buffers.empty())
        return false;
    if (bytes <= capacities[0])
        return true;
    if (bytes > kMaxPieceBytes)
        return false;
    // Never into the caller's buffer: a bigger piece gets a block of our own.
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[bytes]);
    if (!grown)
        return false;
    buffers[0] = grown.get();
    ownedBuffers[0] = std::move(grown);
    capacities[0] = bytes;
    return true;
}

void ZTAudio::getFrameAudio(int n, uint8_t*& buffer, uint32_t& size)
{
    size = 0;
    buffer = buffers.empty() ? nullptr : buffers[0];
    if (!valid || buffers.empty())
        return;
    if (lastFrame != 0 && n == lastFrame + 1 && frameCursor && frameCursor->next)
        frameCursor = frameCursor->next;
    else
        gotoFrame(n);

    const uint32_t bytes = bytesForMs(frameCursor ? frameCursor->timecode : 0, fillSampleFrameSize());
    if (!reserveBuffer0(bytes)) {
        // The stream did not move on, so the next piece must be found afresh.
        bufferSize = 0;
        lastFrame = 0;
        return;
    }
    bufferSize = bytes;
    fillBuffer(0);
    buffer = buffers[0];
    size = bytes;
    lastFrame = n;
}

void ZTAudio::getAudio(uint32_t ms, uint8_t*& buffer, uint32_t& size)
{
    uint32_t bytes = bytesForMs(ms, fillSampleFrameSize());
    bytes = bytes > kMaxPieceBytes ? bytes : (bytes + 3) & ~3u;
    fillPiece(bytes, buffer, size);
}

void ZTAudio::getAudioSamples(uint32_t samples, uint8_t*& buffer, uint32_t& size)
{
    const uint64_t wanted = uint64_t(samples) * fillSampleFrameSize();
    const uint32_t bytes = uint32_t(std::min<uint64_t>(wanted, kMaxPieceBytes + 1ull));
    fillPiece(bytes, buffer, size);
}

void ZTAudio::fillPiece(uint32_t bytes, uint8_t*& buffer, uint32_t& size)
{
    size = 0;
    buffer = buffers.empty() ? nullptr : buffers[0];
    if (!valid || !reserveBuffer0(bytes))
        return;
    bufferSize = bytes;
    fillBuffer(0);
    buffer = buffers[0];
    size = bytes;
}

bool ZTAudio::nextSoundRecord()
{
    // Records after the last frame are loop records and carry no sound of the stream.
    do {
        if (soundFrame >= projectData->frameCount || !soundCursor || !soundCursor->next) {
            endOfSound = true;
            return false;
        }
        soundCursor = soundCursor->next;
        ++soundFrame;
    } while (soundCursor->audioSize == 0);
    return true;
}

void ZTAudio::gotoFrame(int n)
{
    soundCursor = frameCursor = projectData->frames;
    soundFrame = 1;
    endOfSound = false;
    filled = 0;
    chunkPosition = 0;
    chunkLength = 1;
    if (!soundCursor || projectData->frameCount == 0)
        endOfSound = true;
    else if (soundCursor->audioSize == 0)
        nextSoundRecord();
    if (n <= 1)
        return;

    double ms = 0;
    for (int i = 1; i < n && uint32_t(i) < projectData->frameCount && frameCursor && frameCursor->next; ++i) {
        ms += frameCursor->timecode;
        frameCursor = frameCursor->next;
    }
    seekTo(ms * (projectData->samplesPerSecond / 1000.0) * seekSampleFrameSize());
}

void ZTAudio::gotoMs(uint32_t ms)
{
    gotoFrame(1);
    seekTo(double(ms) * (projectData->samplesPerSecond / 1000.0) * seekSampleFrameSize());
}

void ZTAudio::seekTo(double target)
{
    // Without sound from here on there is nothing to decode: every fill is silence.
    if (endOfSound)
        return;
    double soundSum = 0;
    while (!endOfSound && soundSum + soundCursor->audioSize < target) {
        soundSum += soundCursor->audioSize;
        nextSoundRecord();
    }
    if (endOfSound)
        return;

    const uint32_t s = seekSampleFrameSize();
    const auto whole = [s](double x) {
        return adjustToSampleFrames(uint32_t(std::min(x, double(UINT32_MAX))), s);
    };
    const uint32_t chunkEnd = whole(soundSum + soundCursor->audioSize);
    const uint32_t start = whole(target);
    chunkLength = decodedLength(decodeAudio(fd, soundCursor, decodeBuffer.get()));
    // Wraps when the chunk came out shorter than announced; the next fill then moves on.
    chunkPosition = chunkLength - (chunkEnd - start);
}

void ZTAudio::fillBuffer(int i)
{
    if (i < 0 || uint32_t(i) >= buffers.size() || bufferSize > capacities[i])
        return;
    uint8_t* out = buffers[i];
    if (endOfSound) {
        clearAudio(out, bufferSize);
        return;
    }
    filled = 0;
    while (filled < bufferSize) {
        if (chunkPosition >= chunkLength) {
            if (!nextSoundRecord()) {
                clearAudio(out + filled, bufferSize - filled);
                return;
            }
            chunkPosition = 0;
        }
        if (chunkPosition == 0)
            chunkLength = decodedLength(decodeAudio(fd, soundCursor, decodeBuffer.get()));
        const uint32_t count = std::min(chunkLength - chunkPosition, bufferSize - filled);
        std::memcpy(out + filled, decodeBuffer.get() + chunkPosition, count);
        filled += count;
        chunkPosition += count;
    }
}

void ZTAudio::clearAudio(void* buffer, uint32_t length)
{
    auto* out = static_cast<uint8_t*>(buffer);
    if (projectData->bitsPerSample == 8) {
        std::memset(out, 0x80, length);
    } else if (projectData->bitsPerSample == 16) {
        // The value 128, not 0: saved sound has always carried this silence.
        const uint16_t silence = 128;
        for (uint32_t k = 0; k + 1 < length; k += 2)
            std::memcpy(out + k, &silence, 2);
    }
}
