// The sound child against the clock: a 10 s play of 8-bit mono sound at 8000 Hz on the capture
// device that takes as long to "play" a write as the sound lasts. Every half second the bytes
// the device has received are set against the time passed; the drift is the difference in
// milliseconds of sound. Goal: under one frame (40 ms) for the whole play.
//
//   bench_sound_drift [seconds]
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "FakeAudioLoader.h"
#include "FakeProject.h"
#include "ZTPlayAudio.h"
#include "platform/CaptureSoundDevice.h"

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir dir;
    zt::platform::CaptureSoundDevice::Capabilities caps;
    caps.pace = true;
    zt::platform::CaptureSoundDevice device(dir.path().toStdString(), caps);
    zt::platform::ScopedService<zt::platform::SoundDevice> use(device);

    const int frames = seconds * 25;
    zt::test::FakeProject project(8000, 8, 1, std::vector<zt::test::FakeFrame>(size_t(frames), {40, 320}));
    zt::test::fakeaudio::attach(project.data());
    ZTPlayAudio audio(project.data(), nullptr, project.path(), fakeDecodeAudio);
    if (audio.openAudio() != 0) {
        std::printf("no sound output\n");
        return 1;
    }
    audio.startFilling(1);
    audio.setSpeed(2);
    const auto start = std::chrono::steady_clock::now();
    audio.startAudio();
    double worst = 0, last = 0;
    for (int i = 1; i <= seconds * 2; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(500 * i));
        struct stat st {};
        stat(device.rawPath().c_str(), &st);
        const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double soundMs = double(st.st_size) / 8000.0 * 1000.0;
        last = soundMs - elapsed;
        worst = std::max(worst, std::abs(last));
        std::printf("%6.0f ms: %6.0f ms of sound, drift %+.1f ms\n", elapsed, soundMs, last);
    }
    audio.stopAudio();
    std::printf("%d s of sound: drift at the end %.1f ms, largest %.1f ms (sound written ahead of the clock is "
                "positive; one frame is 40 ms)\n",
        seconds, last, worst);
    return 0;
}
