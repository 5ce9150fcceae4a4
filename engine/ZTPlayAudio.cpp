#include "ZTPlayAudio.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <new>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDebug>

#include "platform/Process.h"
#include "platform/SoundDevice.h"

using zt::platform::Process;
using zt::platform::SoundDevice;

void ZTPlayAudio::DeviceDescriptor::open(SoundDevice& on)
{
    reset();
    owner = &on;
    fd = on.open();
    if (fd < 0)
        fd = -1;
}

void ZTPlayAudio::DeviceDescriptor::reset()
{
    if (fd >= 0 && owner)
        owner->close(fd);
    fd = -1;
}

ZTPlayAudio::ZTPlayAudio(ProjectData* pd, QWidget* parent, const char* path, DecodeAudioFn decodeAudio)
    : ZTAudio(pd, path, decodeAudio), parentWidget(parent), frameCount(int(pd->frameCount))
{
    if (path)
        soundFd.reset(zt::openRegularFile(path));
}

ZTPlayAudio::~ZTPlayAudio()
{
    stopAudio();
}

int ZTPlayAudio::openAudio()
{
    if (openDevice() != 0)
        return 1;
    const size_t size = size_t(projectData->maxAudioChunk) * 2;
    chunkBuffer.reset(new (std::nothrow) uint8_t[size]());
    outputBuffer.reset(new (std::nothrow) uint8_t[size]());
    frameBuffer.reset(new (std::nothrow) uint8_t[size]());
    if (!chunkBuffer || !outputBuffer || !frameBuffer) {
        chunkBuffer.reset();
        outputBuffer.reset();
        frameBuffer.reset();
        dspFd.reset();
        return 1;
    }
    return 0;
}

int ZTPlayAudio::openDevice()
{
    dspFd.open(zt::platform::soundDevice());
    if (!dspFd.valid())
        return 1;
    SoundDevice& device = *dspFd.device();
    const auto fail = [this] {
        dspFd.reset();
        return 1;
    };
    toMono = false;
    toEightBit = false;

    int format = int(projectData->bitsPerSample);
    if (device.setFormat(dspFd.get(), format) == -1)
        return fail();
    if (format < int(projectData->bitsPerSample))
        toEightBit = true;
    else if (format > int(projectData->bitsPerSample))
        return fail();

    int channels = int(projectData->channels);
    if (device.setChannels(dspFd.get(), channels) == -1)
        return fail();
    if (channels < int(projectData->channels))
        toMono = true;
    else if (channels > int(projectData->channels))
        return fail();
    return 0;
}

void ZTPlayAudio::setVolume(int v)
{
    if (unsigned(v) > 100 || !dspFd.valid())
        return;
    // The device's master volume: it stays after the player has gone.
    lastResult = dspFd.device()->setVolume(dspFd.get(), v | v << 8);
}

int ZTPlayAudio::startFilling(int start)
{
    startFrame = start;
    totalSoundBytes = 0;
    lastSoundFrame = 1;
    lastSoundRecord = projectData->frames;
    walker = projectData->frames;
    int n = 1;
    for (; n < start && n <= frameCount && walker; ++n, walker = walker->next) {
        if (walker->audioSize != 0) {
            lastSoundFrame = uint32_t(n);
            lastSoundRecord = walker;
        }
        totalSoundBytes += walker->audioSize;
    }
    playCursor = walker;
    for (; n <= frameCount && walker; ++n, walker = walker->next)
        totalSoundBytes += walker->audioSize;
    return 0;
}

void ZTPlayAudio::setSpeed(uint32_t arg)
{
    forcedTime = arg - 1;
    if (forcedTime == 0)
        forcedTime = 1;
    wantedRate = projectData->samplesPerSecond;
    if (forcedTime != 1)
        wantedRate = projectData->samplesPerSecond * projectData->globalTimecode / forcedTime;
    if (wantedRate <= 3999)
        wantedRate = projectData->samplesPerSecond;

    actualRate = wantedRate;
    if (dspFd.valid()) {
        dspFd.device()->sync(dspFd.get());
        int rate = int(actualRate);
        lastResult = dspFd.device()->setRate(dspFd.get(), rate);
        actualRate = uint32_t(rate);
    }

    const auto interval = [](uint64_t faster, uint64_t slower) {
        return uint32_t(std::min<uint64_t>(faster * 1000 / (faster - slower), UINT32_MAX));
    };
    if (wantedRate > actualRate) {
        dropMode = true;
        adaptInterval = interval(wantedRate, actualRate);
    } else if (wantedRate < actualRate) {
        dropMode = false;
        adaptInterval = interval(actualRate, wantedRate);
    } else {
        adaptInterval = 0;
    }
    qDebug("Zoetra::Playing audio with samplerate of %u sps (effective)\n", wantedRate);
    qDebug("           Hardware running at %u sps\n", actualRate);
}

void ZTPlayAudio::startAudio()
{
    if (!dspFd.valid() || !chunkBuffer)
        return;
    // One child per play; a second start must not orphan the first.
    if (childRunning)
        stopAudio();
    processes = &zt::platform::process();
    const pid_t parent = getpid();
    const pid_t pid = processes->fork();
    if (pid == 0)
        playInChild(parent);
    // A failed fork leaves this play silent.
    if (pid > 0) {
        childPid = pid;
        childRunning = true;
    }
}

void ZTPlayAudio::stopAudio()
{
    if (childPid == -1 || !childRunning)
        return;
    childRunning = false;
    processes->kill(childPid, SIGKILL);
    dspFd.device()->reset(dspFd.get());
    int status = 0;
    const pid_t reaped = processes->waitFor(childPid, &status);
    lastResult = status;
    childPid = reaped;
}

int ZTPlayAudio::lastSilentFrameAfter(const FrameData* soundRecord, int soundFrame) const
{
    int last = soundFrame;
    for (const FrameData* r = soundRecord ? soundRecord->next : nullptr; r && last < frameCount && r->audioSize == 0;
         r = r->next)
        ++last;
    return last;
}

void ZTPlayAudio::fetchChunk(uint32_t size)
{
    uint8_t* const chunk = chunkBuffer.get();
    // The chunk before is done with; what was decoded beyond it starts this one.
    if (chunkExtra > 0)
        std::memmove(chunk, chunk + chunkSize, chunkExtra);
    uint32_t held = chunkExtra;
    if (held < size) {
        // A loader is asked only for records that carry sound; a record without sound has no
        // chunk, and decoding it would shift every chunk after it by a frame.
        while (decodeCursor && decodeFrameNumber <= frameCount && decodeCursor->audioSize == 0) {
            decodeCursor = decodeCursor->next;
            ++decodeFrameNumber;
        }
        if (decodeCursor && decodeFrameNumber <= frameCount) {
            held += decodedLength(decodeAudio(soundFd.get(), decodeCursor, chunk + held));
            decodeCursor = decodeCursor->next;
            ++decodeFrameNumber;
        }
    }
    // A chunk shorter than its record still plays the record's length, so the sound keeps
    // pace with the pictures; the missing bytes are silence, not old sound.
    if (held < size)
        clearAudio(chunk + held, size - held);
    chunkSize = size;
    chunkExtra = held > size ? held - size : 0;
}

void ZTPlayAudio::fetchChunkBefore()
{
    chunkSize = 0;
    chunkExtra = 0;
    if (!lastSoundRecord || lastSoundRecord->audioSize == 0)
        return; // no frame with sound before the start: nothing to slice
    const uint32_t size = std::min(lastSoundRecord->audioSize, projectData->maxAudioChunk);
    const uint32_t got = std::min(decodedLength(decodeAudio(soundFd.get(), lastSoundRecord, chunkBuffer.get())), size);
    if (got < size)
        clearAudio(chunkBuffer.get() + got, size - got);
    chunkSize = size;
}

void ZTPlayAudio::sliceChunk(uint64_t from, uint64_t length, uint32_t atLeast)
{
    const uint32_t available = from < chunkSize ? uint32_t(std::min<uint64_t>(length, chunkSize - from)) : 0;
    if (available > 0)
        std::memcpy(frameBuffer.get(), chunkBuffer.get() + from, available);
    chunkLen = available;
    if (chunkLen < atLeast) {
        clearAudio(frameBuffer.get() + chunkLen, atLeast - chunkLen);
        chunkLen = atLeast;
    }
    outputPointer = frameBuffer.get();
}

// Runs in the forked child: no toolkit calls, no allocation, and the end through endChild.
//
// Every byte of the sound reaches the device once and in order. A chunk followed by frames
// without sound is played slice by slice over them: its own frame plays the first slice, each
// frame after it the next one, and the last of them whatever is left. A chunk with a frame
// with sound right after it plays on its own frame (an oversized one only its first slice).
void ZTPlayAudio::playInChild(pid_t parent)
{
    // A child left behind by a crashed player would hold the device.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        processes->endChild(0);

    SoundDevice& device = *dspFd.device();
    const uint32_t s = projectData->bitsPerSample / 8 * projectData->channels;
    const uint32_t unroundedAvg =
        std::min(projectData->frameCount ? totalSoundBytes / projectData->frameCount : 0, projectData->maxAudioChunk);
    // Slices start on whole sample frames: one that began inside a 16-bit sample would shift
    // every sample after it, and the conversions would then take low bytes for high ones.
    // A chunk is oversized against the unrounded average, though: against the rounded one a
    // chunk just above three slices would be cut to one and the rest of it never played.
    uint32_t avg = unroundedAvg;
    if (s > 1)
        avg -= avg % s;
    decodeCursor = playCursor;
    decodeFrameNumber = startFrame;
    chunkSize = 0;
    chunkExtra = 0;
    int runEnd = 0; // the last frame the current chunk is sliced over

    for (int n = startFrame; n <= frameCount && playCursor; ++n) {
        // A record cannot announce more sound than the loader said a chunk may hold.
        const uint32_t audioSize = std::min(playCursor->audioSize, projectData->maxAudioChunk);
        if (audioSize != 0) {
            fetchChunk(audioSize);
            lastSoundFrame = uint32_t(n);
            lastSoundRecord = playCursor;
            runEnd = lastSilentFrameAfter(playCursor, n);
            if (runEnd > n)
                sliceChunk(0, avg, 0);
            else
                sliceChunk(0, uint64_t(audioSize) > 3 * uint64_t(unroundedAvg) ? avg : audioSize, 0);
        } else {
            if (n == startFrame) {
                fetchChunkBefore();
                runEnd = lastSilentFrameAfter(lastSoundRecord, int(lastSoundFrame));
            }
            const uint64_t from = uint64_t(uint32_t(n) - lastSoundFrame) * avg;
            sliceChunk(from, n == runEnd ? UINT64_MAX : avg, avg);
        }

        if (adaptInterval != 0 && s != 0)
            adaptRate(s);
        if (toEightBit)
            convertToEightBit();
        if (toMono)
            convertToMono();
        // A failed write is not looked at; the next frame goes on.
        lastResult = int(device.write(dspFd.get(), outputPointer, chunkLen));
        playCursor = playCursor->next;
    }
    device.sync(dspFd.get());
    processes->endChild(0);
    ::_exit(0); // a stand-in's endChild must not bring the child back into the caller
}

void ZTPlayAudio::adaptRate(uint32_t s)
{
    // Whole sample frames are dropped or repeated; the count restarts with every frame.
    uint8_t* out = outputBuffer.get();
    const uint8_t* in = outputPointer;
    uint32_t written = 0;
    uint64_t mark = adaptInterval;
    const uint32_t frames = chunkLen / s;
    for (uint32_t k = 0; k < frames; ++k) {
        if (uint64_t(k) * 1000 < mark) {
            std::memcpy(out + written, in + size_t(k) * s, s);
            written += s;
            continue;
        }
        mark += adaptInterval;
        if (dropMode)
            continue;
        const uint32_t first = k > 0 ? k - 1 : k;
        const size_t bytes = size_t(k - first + 1) * s;
        std::memcpy(out + written, in + size_t(first) * s, bytes);
        written += uint32_t(bytes);
    }
    chunkLen = written;
    outputPointer = out;
}

void ZTPlayAudio::convertToEightBit()
{
    // The high byte of each little-endian 16-bit sample, made unsigned.
    chunkLen /= 2;
    for (uint32_t i = 0; i < chunkLen; ++i)
        outputPointer[i] = outputPointer[2 * i + 1] ^ 0x80;
}

void ZTPlayAudio::convertToMono()
{
    if (projectData->bitsPerSample == 16 && !toEightBit) {
        // Still 16-bit: mix whole samples; a mean of single bytes would be noise.
        const uint32_t pairs = chunkLen / 4;
        for (uint32_t i = 0; i < pairs; ++i) {
            int16_t left, right;
            std::memcpy(&left, outputPointer + 4 * size_t(i), 2);
            std::memcpy(&right, outputPointer + 4 * size_t(i) + 2, 2);
            const int16_t mixed = int16_t((int(left) + int(right)) / 2);
            std::memcpy(outputPointer + 2 * size_t(i), &mixed, 2);
        }
        chunkLen = pairs * 2;
        return;
    }
    chunkLen /= 2;
    for (uint32_t i = 0; i < chunkLen; ++i)
        outputPointer[i] = uint8_t((outputPointer[2 * i] + outputPointer[2 * i + 1]) / 2);
}
