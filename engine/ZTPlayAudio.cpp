#include "ZTPlayAudio.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/prctl.h>
#include <sys/soundcard.h>
#include <unistd.h>

#include <QDebug>

#include "platform/Process.h"
#include "platform/SoundDevice.h"

using zt::platform::Process;
using zt::platform::SoundDevice;

ZTPlayAudio::ZTPlayAudio(ProjectData* pd, QWidget* parent, const char* path, DecodeAudioFn decodeAudio)
    : ZTAudio(pd, path, decodeAudio), projectData(pd), parentWidget(parent), decodeAudio(decodeAudio),
      frameCount(int(pd->frameCount))
{
    if (path)
        soundFd = ::open(path, O_RDONLY | O_CLOEXEC);
}

ZTPlayAudio::~ZTPlayAudio()
{
    stopAudio();
    if (dspFd != -1) {
        chunkBuffer.reset();
        outputBuffer.reset();
        device->close(dspFd);
    }
    if (soundFd != -1)
        ::close(soundFd);
}

int ZTPlayAudio::openAudio()
{
    device = &zt::platform::soundDevice();
    if (openDevice() != 0)
        return 1;
    const size_t size = size_t(projectData->maxAudioChunk) * 2;
    chunkBuffer.reset(new (std::nothrow) uint8_t[size]());
    outputBuffer.reset(new (std::nothrow) uint8_t[size]());
    if (!chunkBuffer || !outputBuffer) {
        chunkBuffer.reset();
        outputBuffer.reset();
        device->close(dspFd);
        dspFd = -1;
        return 1;
    }
    return 0;
}

int ZTPlayAudio::openDevice()
{
    if (!device)
        device = &zt::platform::soundDevice();
    dspFd = device->open();
    if (dspFd < 0) {
        dspFd = -1;
        return 1;
    }
    const auto fail = [this] {
        device->close(dspFd);
        dspFd = -1;
        return 1;
    };
    toMono = false;
    toEightBit = false;

    // The sample size doubles as the format: 8 is AFMT_U8, 16 is AFMT_S16_LE.
    int format = int(projectData->bitsPerSample);
    if (device->request(dspFd, SNDCTL_DSP_SETFMT, &format) == -1)
        return fail();
    if (format < int(projectData->bitsPerSample))
        toEightBit = true;
    else if (format > int(projectData->bitsPerSample))
        return fail();

    int channels = int(projectData->channels);
    if (device->request(dspFd, SNDCTL_DSP_CHANNELS, &channels) == -1)
        return fail();
    if (channels < int(projectData->channels))
        toMono = true;
    else if (channels > int(projectData->channels))
        return fail();
    return 0;
}

void ZTPlayAudio::setVolume(int v)
{
    if (unsigned(v) > 100 || dspFd == -1)
        return;
    // The device's master volume: it stays after the player has gone.
    int both = v | v << 8;
    lastResult = device->request(dspFd, SOUND_MIXER_WRITE_VOLUME, &both);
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
    if (dspFd != -1) {
        device->request(dspFd, SNDCTL_DSP_SYNC, nullptr);
        int rate = int(actualRate);
        lastResult = device->request(dspFd, SNDCTL_DSP_SPEED, &rate);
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
    if (dspFd == -1 || !chunkBuffer)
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
    device->request(dspFd, SNDCTL_DSP_RESET, nullptr);
    int status = 0;
    const pid_t reaped = processes->waitFor(childPid, &status);
    lastResult = status;
    childPid = reaped;
}

// Runs in the forked child: no toolkit calls, no allocation, and the end through endChild.
void ZTPlayAudio::playInChild(pid_t parent)
{
    // A child left behind by a crashed player would hold the device.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        processes->endChild(0);

    const uint32_t maxChunk = projectData->maxAudioChunk;
    const uint32_t s = projectData->bitsPerSample / 8 * projectData->channels;
    uint32_t avg = projectData->frameCount ? totalSoundBytes / projectData->frameCount : 0;
    avg = std::min(avg, maxChunk);
    FrameData* decodeCursor = playCursor;
    int decodeFrame = startFrame; // number of the record at decodeCursor
    uint32_t held = 0;
    uint8_t* const chunk = chunkBuffer.get();

    for (int n = startFrame; n <= frameCount && playCursor; ++n) {
        // A record cannot announce more sound than the loader said a chunk may hold.
        const uint32_t audioSize = std::min(playCursor->audioSize, maxChunk);
        if (audioSize != 0) {
            if (held < audioSize) {
                // A loader is asked only for records that carry sound; a record without sound
                // has no chunk, and decoding it would shift every chunk after it by a frame.
                while (decodeCursor && decodeFrame <= frameCount && decodeCursor->audioSize == 0) {
                    decodeCursor = decodeCursor->next;
                    ++decodeFrame;
                }
                if (decodeCursor && decodeFrame <= frameCount) {
                    held += decodedLength(decodeAudio(soundFd, decodeCursor, chunk + held));
                    decodeCursor = decodeCursor->next;
                    ++decodeFrame;
                }
            }
            lastSoundFrame = uint32_t(n);
            lastSoundRecord = playCursor;
            // A chunk shorter than its record still plays the record's length, so the sound
            // keeps pace with the pictures; the missing bytes are silence, not old sound.
            if (held < audioSize)
                clearAudio(chunk + held, audioSize - held);
            chunkValid = held;
            chunkLen = audioSize;
            held = held > audioSize ? held - audioSize : 0;
            if (uint64_t(audioSize) > 3 * uint64_t(avg))
                chunkLen = avg;
        } else {
            // Without a frame with sound before the start there is no chunk to slice.
            if (n == startFrame)
                chunkValid = lastSoundRecord && lastSoundRecord->audioSize != 0
                    ? decodedLength(decodeAudio(soundFd, lastSoundRecord, chunk))
                    : 0;
            // A chunk that covers the frames after it is played slice by slice; what lies
            // beyond the decoded sound is silence.
            const uint64_t from = uint64_t(uint32_t(n) - lastSoundFrame) * avg;
            const uint32_t available = from < chunkValid ? uint32_t(std::min<uint64_t>(avg, chunkValid - from)) : 0;
            if (available > 0)
                std::memmove(chunk, chunk + from, available);
            clearAudio(chunk + available, avg - available);
            chunkLen = avg;
        }

        outputPointer = chunk;
        if (adaptInterval != 0 && s != 0)
            adaptRate(s);
        if (toEightBit)
            convertToEightBit();
        if (toMono)
            convertToMono();
        // A failed write is not looked at; the next frame goes on.
        lastResult = int(device->write(dspFd, outputPointer, chunkLen));

        if (held > 0)
            std::memmove(chunk, chunk + audioSize, held);
        playCursor = playCursor->next;
    }
    device->request(dspFd, SNDCTL_DSP_SYNC, nullptr);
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
