// The raw frame-data saver driven through the program's plug-in host.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "GifTestSupport.h"
#include "SaverDriver.h"
#include "TestInstallRoot.h"

using namespace savertest;

namespace {

// Each test gets a fresh temporary directory and a driver over the built libsvrraw.so module;
// SetUp aborts the test if either one is unusable, so the test bodies never touch a half-made
// fixture.
class RawSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        driver = std::make_unique<zt::saverdrive::SaverDriver>(zt::test::builtModule("libsvrraw.so").toStdString());
        ASSERT_TRUE(driver->usable());
    }
    // Every file a test names lives in the temporary directory, so it is removed together with the
    // directory when the fixture goes away.
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    // One frame with `data` (or none) to `file`; the result of encodeFrame.
    int32_t saveFrame(const std::string& file, const Bytes* data, bool withFrame = true)
    {
        // end is called even when encode fails, so every saveFrame closes the module before the
        // next one begins, and the tests can call it repeatedly on the same driver.
        EXPECT_EQ(driver->begin(file, 2, 2, nullptr, 0), 0);
        // Value-initialised, so when no data is given the frame keeps a null data pointer and a
        // size of zero; the empty-file cases depend on this.
        FrameData frame{};
        if (data) {
            frame.data = const_cast<uint8_t*>(data->data());
            frame.dataSize = uint32_t(data->size());
        }
        // The saver writes only the frame's data, so the picture is just a zero-filled buffer of
        // 32 bytes.
        Bytes pixels(16 * 2, 0);
        DisplayData picture{pixels.data(), 4, 2, 16};
        // With withFrame false, encode gets no frame at all, which is the repeat case that the
        // test RepeatWithoutFrameKeepsTheFileJustWritten checks.
        const int32_t result = driver->encode(1, withFrame ? &frame : nullptr, &picture);
        driver->end();
        return result;
    }

    QTemporaryDir dir;
    std::unique_ptr<zt::saverdrive::SaverDriver> driver;
};

TEST_F(RawSaverTest, WritesExactlyTheFramesData)
{
    // The sizes 1, 3, 4096 and 1 MiB + 7 (1048583) bytes all go to the same file, and each size is
    // also the seed, so every pass must fully replace what the previous pass wrote.
    for (size_t n : {size_t(1), size_t(3), size_t(4096), size_t(1 << 20) + 7}) {
        const Bytes data = randomBytes(n, uint32_t(n));
        ASSERT_EQ(saveFrame(path("f.dat"), &data), 0);
        EXPECT_EQ(readFile(path("f.dat")), data) << n;
    }
}

TEST_F(RawSaverTest, ReplacesALongerFileAndEmptiesItForNoData)
{
    const std::string f = path("old.dat");
    // The file starts at 5000 bytes, so a 3-byte save that overwrote in place without truncating
    // would leave the old tail behind.
    writeFile(f, Bytes(5000, 0xCD));
    const Bytes data = {1, 2, 3};
    ASSERT_EQ(saveFrame(f, &data), 0);
    EXPECT_EQ(readFile(f), data);

    const Bytes empty;
    ASSERT_EQ(saveFrame(f, &empty), 0);
    EXPECT_TRUE(readFile(f).empty());

    // The file is refilled first, so the null-data save below has to empty it rather than just
    // leave an already empty file alone.
    writeFile(f, Bytes(10, 0xCD));
    ASSERT_EQ(saveFrame(f, nullptr), 0); // a frame whose data pointer is not set
    EXPECT_TRUE(readFile(f).empty());
}

TEST_F(RawSaverTest, RepeatWithoutFrameKeepsTheFileJustWritten)
{
    const std::string f = path("rep.dat");
    const Bytes data = randomBytes(777, 1);
    ASSERT_EQ(driver->begin(f, 2, 2, nullptr, 0), 0);
    FrameData frame{};
    frame.data = const_cast<uint8_t*>(data.data());
    frame.dataSize = uint32_t(data.size());
    Bytes pixels(32, 0);
    DisplayData picture{pixels.data(), 4, 2, 16};
    ASSERT_EQ(driver->encode(1, &frame, &picture), 0);
    // Frames 2 and 3 pass no frame; the file must still hold exactly frame 1's 777 bytes, neither
    // emptied nor appended to.
    EXPECT_EQ(driver->encode(2, nullptr, &picture), 0);
    EXPECT_EQ(driver->encode(3, nullptr, &picture), 0);
    driver->end();
    EXPECT_EQ(readFile(f), data);

    // A repeat under a new name leaves an empty file.
    ASSERT_EQ(saveFrame(path("new.dat"), nullptr, false), 0);
    EXPECT_TRUE(readFile(path("new.dat")).empty());
}

TEST_F(RawSaverTest, FailuresAreReported)
{
    const Bytes data = {1, 2, 3};
    // The parent folder does not exist, so the file cannot be created and encode reports 1.
    EXPECT_EQ(saveFrame(path("missing/dir/f.dat"), &data), 1);
    // /dev/full accepts an open but fails every write; the check is skipped on systems that do not
    // offer it.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(saveFrame("/dev/full", &data), 1);
    }
}

TEST_F(RawSaverTest, NewFilesAreForTheUserOnly)
{
    // Under umask 022, a file created with mode 0666 would end up 0644, so a result of 0600 shows
    // that the module itself asks for a mode readable and writable by the user only.
    const mode_t old = umask(022);
    const Bytes data = {9};
    ASSERT_EQ(saveFrame(path("mode.dat"), &data), 0);
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(path("mode.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RawSaverTest, ModuleInfoAndTargetRequest)
{
    const ModuleInfo* info = driver->moduleInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->next, nullptr);
    EXPECT_STREQ(info->name, "Video Data");
    // The version must be NUL-terminated inside its fixed array; strnlen is bounded by the array
    // size, so the check cannot read past the array.
    EXPECT_LE(strnlen(info->version, sizeof info->version), sizeof info->version - 1);
    EXPECT_STREQ(info->comments, "Splits Video from Anims");
    EXPECT_STREQ(info->fileMask, "*.DAT");
    EXPECT_EQ(info->kind, 2);
    EXPECT_EQ(info->hasAudio, 0);
    EXPECT_STREQ(info->codecNames[0], "Binary: Video Frame Data");
    EXPECT_STREQ(info->codecNames[1], "");

    // target() returns the ProjectData the module filled in during begin, which is checked before
    // end is called.
    ASSERT_EQ(driver->begin(path("t.dat"), 4, 4, nullptr, 3), 0);
    const ProjectData& t = driver->target();
    EXPECT_EQ(t.kind, KIND_PICTURE);
    EXPECT_EQ(t.loopFrames, 0);
    EXPECT_EQ(t.bitsPerPixel, 24);
    EXPECT_EQ(t.colorSpace, FOURCC_BGR3);
    driver->end();
    EXPECT_EQ(driver->moduleGUI20(0, nullptr), nullptr); // no option page
}

} // namespace
