// How both delivered savers, loaded by the program's plug-in host, treat the file they write a
// frame to: a frame that fails leaves the older file (or none) and no part of itself; a read-only
// file is never replaced, also not by root; where only the file is writable it is written in
// place; a replaced file keeps its mode and owner, and a link stays a link.
#include <csignal>
#include <functional>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "AsOrdinaryUser.h"
#include "GifTestSupport.h"
#include "SaverDriver.h"
#include "TestInstallRoot.h"

using namespace savertest;

namespace {

// One of the savers with a frame of its own kind: picture indices for the GIF saver, stored
// frame data for the raw saver. A larger frame writes a larger file.
class Saver {
public:
    explicit Saver(const char* library)
        : driver(zt::test::builtModule(library).toStdString()), raw(std::string(library) == "libsvrraw.so")
    {
    }
    bool usable() const { return driver.usable(); }

    // encodeFrame with frame `seed` of `side` x `side` pixels to `path`; without a frame (a
    // repeat) when `repeat` is set.
    int32_t save(const std::string& path, uint32_t seed, uint16_t side = 40, bool repeat = false)
    {
        const Bytes content = randomBytes(size_t(side) * side, seed);
        zt::saverdrive::Picture picture = zt::saverdrive::Picture::fromPacked(content.data(), side, side, 1);
        DisplayData display = picture.display();
        FrameData frame{};
        if (raw) {
            frame.data = const_cast<uint8_t*>(content.data());
            frame.dataSize = uint32_t(content.size());
        }
        if (driver.begin(path, side, side, palette.data()) != 0)
            return -1;
        const int32_t result = driver.encode(1, repeat ? nullptr : &frame, &display);
        driver.end();
        return result;
    }

    // The same in a child whose files may not grow beyond `limit` bytes (a disk that fills up).
    int32_t saveWithSizeLimit(const std::string& path, uint32_t seed, uint16_t side, rlim_t limit)
    {
        const pid_t child = fork();
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{limit, limit};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            _exit(save(path, seed, side) == 1 ? 1 : 0);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

private:
    zt::saverdrive::SaverDriver driver;
    bool raw;
    std::vector<PaletteEntry> palette = zt::saverdrive::greyPalette();
};

class Folder {
public:
    Folder()
    {
        // Reachable for the ordinary user the root runs switch to.
        chmod(dir.path().toLocal8Bit().constData(), 0777);
    }
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    // Files whose name shows a temporary file of the writer, in the folder and one level down.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> found;
        collect(dir.path().toStdString(), found, 1);
        return found;
    }

private:
    static void collect(const std::string& folder, std::vector<std::string>& found, int depth)
    {
        DIR* d = opendir(folder.c_str());
        if (!d)
            return;
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
                found.push_back(folder + "/" + name);
            if (depth > 0 && e->d_type == DT_DIR)
                collect(folder + "/" + name, found, depth - 1);
        }
        closedir(d);
    }

    QTemporaryDir dir;
};

bool exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

struct Case {
    const char* situation;
    // Prepares the folder and runs the saver; the result of encodeFrame.
    std::function<int32_t(Saver&, const Folder&)> run;
    int32_t result;
    // What "out" holds afterwards: the frame just saved, the file as it was before, or nothing.
    enum { New, Old, None } content;
};

TEST(SaverOutputFiles, FailedOrRefusedFramesLeaveTheOlderFileWhole)
{
    // The older file: a small frame (seed 1). The new one: a larger frame (seed 2), whose file
    // the size limit of 2000 bytes cuts off half way.
    const Case cases[] = {
        {"a frame that fails over an older file",
         [](Saver& s, const Folder& f) {
             s.save(f.path("out"), 1, 16);
             return s.saveWithSizeLimit(f.path("out"), 2, 200, 2000);
         },
         1, Case::Old},
        {"a frame that fails under a new name",
         [](Saver& s, const Folder& f) { return s.saveWithSizeLimit(f.path("out"), 2, 200, 2000); }, 1, Case::None},
        {"a read-only file, root",
         [](Saver& s, const Folder& f) {
             s.save(f.path("out"), 1, 16);
             chmod(f.path("out").c_str(), 0444);
             return s.save(f.path("out"), 2, 200);
         },
         1, Case::Old},
        {"a read-only file, ordinary user",
         [](Saver& s, const Folder& f) {
             s.save(f.path("out"), 1, 16);
             chmod(f.path("out").c_str(), 0444);
             return zt::test::asOrdinaryUser([&] { return s.save(f.path("out"), 2, 200) == 0; }) ? 0 : 1;
         },
         1, Case::Old},
        {"a repeat onto a read-only file",
         [](Saver& s, const Folder& f) {
             s.save(f.path("out"), 1, 16);
             chmod(f.path("out").c_str(), 0444);
             return s.save(f.path("out"), 1, 16, true);
         },
         1, Case::Old},
        {"only the file is writable, ordinary user",
         [](Saver& s, const Folder& f) {
             mkdir(f.path("ro").c_str(), 0777);
             s.save(f.path("ro/out"), 1, 16);
             chmod(f.path("ro/out").c_str(), 0666);
             chmod(f.path("ro").c_str(), 0555);
             const bool written = zt::test::asOrdinaryUser([&] { return s.save(f.path("ro/out"), 2, 200) == 0; });
             chmod(f.path("ro").c_str(), 0777);
             rename(f.path("ro/out").c_str(), f.path("out").c_str());
             return written ? 0 : 1;
         },
         0, Case::New},
        {"a link to the older file",
         [](Saver& s, const Folder& f) {
             s.save(f.path("real"), 1, 16);
             symlink("real", f.path("out").c_str());
             return s.save(f.path("out"), 2, 200);
         },
         0, Case::New},
    };
    for (const char* library : {"libsvrlzw.so", "libsvrraw.so"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(library) + ": " + c.situation);
            Saver saver(library);
            ASSERT_TRUE(saver.usable());
            // The files the two frames give where nothing is in the way.
            Folder expected;
            ASSERT_EQ(saver.save(expected.path("old"), 1, 16), 0);
            ASSERT_EQ(saver.save(expected.path("new"), 2, 200), 0);

            Folder f;
            EXPECT_EQ(c.run(saver, f), c.result);
            const size_t size = readFile(f.path("out")).size();
            switch (c.content) {
            case Case::New: EXPECT_TRUE(readFile(f.path("out")) == readFile(expected.path("new"))) << size; break;
            case Case::Old: EXPECT_TRUE(readFile(f.path("out")) == readFile(expected.path("old"))) << size; break;
            case Case::None: EXPECT_FALSE(exists(f.path("out"))) << size; break;
            }
            EXPECT_TRUE(f.leftovers().empty()) << f.leftovers().front();
        }
    }
}

// The file a frame replaces keeps what the user gave it: its permissions, its owner and, for a
// link, the link itself.
TEST(SaverOutputFiles, ReplacedFileKeepsItsModeOwnerAndLink)
{
    for (const char* library : {"libsvrlzw.so", "libsvrraw.so"}) {
        SCOPED_TRACE(library);
        Saver saver(library);
        Folder f;
        ASSERT_EQ(saver.save(f.path("real"), 1, 16), 0);
        ASSERT_EQ(chmod(f.path("real").c_str(), 0640), 0);
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(f.path("real").c_str(), zt::test::kNobody, zt::test::kNobody), 0);
        }
        ASSERT_EQ(symlink("real", f.path("link").c_str()), 0);
        ASSERT_EQ(saver.save(f.path("link"), 2, 60), 0);

        struct stat st {};
        ASSERT_EQ(lstat(f.path("link").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(stat(f.path("real").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(st.st_uid, zt::test::kNobody);
            EXPECT_EQ(st.st_gid, zt::test::kNobody);
        }
        EXPECT_GT(st.st_size, 60 * 60 / 2); // the larger frame, not the first one
        EXPECT_TRUE(f.leftovers().empty());
    }
}

} // namespace
