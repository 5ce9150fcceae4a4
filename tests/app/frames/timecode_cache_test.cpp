// Frame times for all or the selected frames, and holding a project's frame data in memory.
#include <QFile>

#include "FramesFixture.h"
#include "UnwrittenFifo.h"
#include "dlgen.h"
#include "frames/FrameCommands.h"

namespace zt::test {
namespace {

using zt::FrameCommands;

class TimecodeTest : public FramesFixture {
protected:
    QString logPath() const { return filePath(QStringLiteral("loader.log")); }

    std::string withLog(const std::string& lines) { return lines + "log=" + logPath().toStdString() + "\n"; }

    QStringList logLines()
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    static std::vector<uint32_t> times(Project& p)
    {
        std::vector<uint32_t> t;
        for (Frame* f = p.frameHead; f; f = f->nextFrame())
            t.push_back(f->frameData()->timecode);
        return t;
    }
};

TEST_F(TimecodeTest, GlobalTimeReachesEveryFrameAndTheLoaderFirst)
{
    auto project = load(withLog("kind=1\nframes=25\nglobalTimecode=100\ntimecodes=100,90,80\n"));
    project->dirty = false;
    FrameCommands(*project, &rows()).setGlobalTimecode(40);
    EXPECT_EQ(times(*project), std::vector<uint32_t>(25, 40));
    EXPECT_TRUE(project->dirty);
    EXPECT_EQ(project->frameRate, -1);
    // The host leaves the loader's own record of the project time alone.
    EXPECT_EQ(project->projectData.globalTimecode, 100u);
    EXPECT_EQ(logLines(), QStringList{"setTimecode path=" + filePath("clip.fr") + " frame=none value=40"});
}

TEST_F(TimecodeTest, LocalTimeReachesOnlyTheSelectedFrames)
{
    auto project = load(withLog("kind=1\nframes=5\ntimecodes=100,100,100,100,100\n"));
    selectRows({2, 4});
    project->dirty = false;
    FrameCommands(*project, &rows()).setLocalTimecodes(120);
    EXPECT_EQ(times(*project), (std::vector<uint32_t>{100, 120, 100, 120, 100}));
    EXPECT_TRUE(project->dirty);
    EXPECT_EQ(project->frameRate, -1);
    const QString prefix = "setTimecode path=" + filePath("clip.fr");
    EXPECT_EQ(logLines(), (QStringList{prefix + " frame=2 value=1", prefix + " frame=4 value=1"}));
}

TEST_F(TimecodeTest, LocalTimeWithoutSelectionChangesNothing)
{
    auto project = load(withLog("kind=1\nframes=3\n"));
    project->dirty = false;
    const int rate = project->frameRate;
    FrameCommands(*project, &rows()).setLocalTimecodes(500);
    EXPECT_EQ(times(*project), (std::vector<uint32_t>{40, 40, 40}));
    EXPECT_FALSE(project->dirty);
    EXPECT_EQ(project->frameRate, rate);
    EXPECT_TRUE(logLines().isEmpty());
}

// The DL loader has no timecode entry: the frames change all the same.
TEST_F(TimecodeTest, LoaderWithoutTimecodeEntry)
{
    const std::string path = writeThreeFrameAnimation();
    ASSERT_FALSE(path.empty());
    auto project = openFile(path);
    ASSERT_EQ(project->loaderSetTimecode, nullptr);
    FrameCommands(*project, &rows()).setGlobalTimecode(1500);
    EXPECT_EQ(times(*project), (std::vector<uint32_t>{1500, 1500, 1500}));
}

class CacheTest : public FramesFixture {
protected:
    void TearDown() override
    {
        // A project deleted cached would ask the window to uncache it; this window only notes it.
        if (project && project->projectData.cached)
            FrameCommands::toggleCache(*project);
        project.reset();
        FramesFixture::TearDown();
    }

    static QByteArray fileBytes(const QString& path, uint32_t offset, uint32_t size)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        f.seek(offset);
        return f.read(size);
    }

    static QByteArray held(const void* block, uint32_t size)
    {
        return block ? QByteArray(static_cast<const char*>(block), size) : QByteArray();
    }

    // Every frame and loop record, in chain order.
    std::vector<FrameData*> records()
    {
        std::vector<FrameData*> all;
        for (FrameData* r = project->projectData.frames; r; r = r->next)
            all.push_back(r);
        return all;
    }

    void expectUncached()
    {
        EXPECT_EQ(project->projectData.cached, 0u);
        EXPECT_NE(project->projectData.readBuffer, nullptr);
        for (FrameData* r : records()) {
            EXPECT_EQ(r->data, nullptr) << r->loaderData;
            EXPECT_EQ(r->extraData, nullptr) << r->loaderData;
        }
    }

    std::unique_ptr<Project> project;
};

// A CACHEABLE loader (flags 0x100). Record 1's main block starts at the file's first byte;
// record 3's second block has offset 0 and stays on disk; record 4 is a loop record.
constexpr char kBlocks[] = "kind=1\nflags=0x100\nframes=3\nloopFrames=1\nreadBufferSize=128\n"
                           "sizes=16,32,64,10\noffsets=0,1000,3000,3500\n"
                           "extraSizes=0,8,8,0\nextraOffsets=0,2000,0,0\n";

TEST_F(CacheTest, BlocksComeIntoMemoryAndGoAgain)
{
    project = load(kBlocks, 4096);
    const QString path = filePath(QStringLiteral("clip.fr"));
    auto decoder = decoderFor(*project);
    decoder->displayFrame(1, true, nullptr);
    EXPECT_EQ(decoder->displayData.pixels[0], 1); // record 1, read the usual way

    ASSERT_EQ(FrameCommands::toggleCache(*project), 0);
    EXPECT_EQ(project->projectData.cached, 1u);
    EXPECT_EQ(project->projectData.readBuffer, nullptr);
    const std::vector<FrameData*> r = records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(held(r[0]->data, 16), fileBytes(path, 0, 16));
    EXPECT_EQ(held(r[1]->data, 32), fileBytes(path, 1000, 32));
    EXPECT_EQ(held(r[1]->extraData, 8), fileBytes(path, 2000, 8));
    EXPECT_EQ(held(r[2]->data, 64), fileBytes(path, 3000, 64));
    EXPECT_EQ(r[2]->extraData, nullptr);
    EXPECT_EQ(held(r[3]->data, 10), fileBytes(path, 3500, 10));
    EXPECT_EQ(r[0]->extraData, nullptr);

    // The loader now reads the frames from memory: record 1 begins with the file's 'Z'.
    decoder->displayFrame(1, true, nullptr);
    EXPECT_EQ(decoder->displayData.pixels[0], 'Z');
    decoder->displayFrame(2, false, nullptr);
    EXPECT_EQ(decoder->displayData.pixels[0], uint8_t(fileBytes(path, 1000, 1)[0]));

    ASSERT_EQ(FrameCommands::toggleCache(*project), 0);
    expectUncached();
}

// Frames removed from a cached project take their blocks with them (LSan checks the rest).
TEST_F(CacheTest, RemovedFramesLetGoOfTheirBlocks)
{
    project = load(kBlocks, 4096);
    ASSERT_EQ(FrameCommands::toggleCache(*project), 0);
    window->frames.topLevelItem(1)->setSelected(true);
    EXPECT_EQ(FrameCommands(*project, &window->frames).removeSelected(), 2);
    const QString path = filePath(QStringLiteral("clip.fr"));
    EXPECT_EQ(held(project->frameHead->nextFrame()->frameData()->data, 64), fileBytes(path, 3000, 64));
    ASSERT_EQ(FrameCommands::toggleCache(*project), 0);
    expectUncached();
}

struct FailureCase {
    const char* name;
    const char* script;
    int size;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CacheFailureTest : public CacheTest, public ::testing::WithParamInterface<FailureCase> {};

// A block the file does not hold fails the caching; the second call returns the project to the
// state it had, holding nothing.
TEST_P(CacheFailureTest, FailureThenUncacheLeavesNothingHeld)
{
    project = load(GetParam().script, GetParam().size);
    EXPECT_EQ(FrameCommands::toggleCache(*project), 1);
    EXPECT_EQ(project->projectData.cached, 1u);
    EXPECT_EQ(FrameCommands::toggleCache(*project), 0);
    expectUncached();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CacheFailureTest,
    ::testing::Values(FailureCase{"BlockPastTheEnd", "kind=1\nflags=0x100\nframes=3\nsizes=10,10,10\noffsets=100,5000,200\n", 1024},
                      FailureCase{"BlockRunningOverTheEnd", "kind=1\nflags=0x100\nframes=2\nsizes=10,100\noffsets=100,1000\n", 1024},
                      FailureCase{"SecondBlockPastTheEnd",
                                  "kind=1\nflags=0x100\nframes=1\nsizes=10\noffsets=100\nextraSizes=10\nextraOffsets=9000\n", 1024}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A loader that does not declare CACHEABLE reads its frames through the read buffer only;
// taking that away would leave it nothing to decode from.
TEST_F(CacheTest, LoaderThatCannotCacheKeepsItsReadBuffer)
{
    project = load("kind=1\nframes=2\nsizes=10,10\noffsets=100,200\n", 1024);
    const uint8_t* buffer = project->projectData.readBuffer;
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(FrameCommands::toggleCache(*project), 1);
    EXPECT_EQ(FrameCommands::toggleCache(*project), 1);
    EXPECT_EQ(project->projectData.readBuffer, buffer);
    expectUncached();
}

// A picture project closed its file after loading; each picture comes from its own file.
TEST_F(CacheTest, PicturesAreReadFromTheirOwnFiles)
{
    project = load("kind=2\nflags=0x100\nframes=2\nsizes=20,20\noffsets=300,300\n", 1024);
    ASSERT_EQ(project->fd, -1);
    const QByteArray other(1024, '\x77');
    const std::string otherPath = writeFile(QStringLiteral("other.fr"), other);
    Frame* second = project->frameHead->nextFrame();
    second->frameData()->sourcePath = Frame::makeSourcePath(otherPath.c_str());

    ASSERT_EQ(FrameCommands::toggleCache(*project), 0);
    EXPECT_EQ(held(project->frameHead->frameData()->data, 20), fileBytes(filePath(QStringLiteral("clip.fr")), 300, 20));
    EXPECT_EQ(held(second->frameData()->data, 20), QByteArray(20, '\x77'));
    ASSERT_EQ(FrameCommands::toggleCache(*project), 0);
    expectUncached();

    // A picture whose file has gone cannot be cached.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(otherPath)));
    EXPECT_EQ(FrameCommands::toggleCache(*project), 1);
    EXPECT_EQ(FrameCommands::toggleCache(*project), 0);
    expectUncached();

    // Nor one whose file was replaced by a named pipe, and nothing waits for a writer to it.
    UnwrittenFifo pipe(otherPath);
    ASSERT_TRUE(pipe.made());
    int result = -1;
    EXPECT_TRUE(pipe.runsWithoutWaiting([&] { result = FrameCommands::toggleCache(*project); }))
        << "caching waited on the pipe";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(FrameCommands::toggleCache(*project), 0);
    expectUncached();
}

} // namespace
} // namespace zt::test
