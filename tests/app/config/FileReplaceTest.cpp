// The whole-file writer behind the settings file, palette files and option files: what it
// writes, what it refuses and where it writes in place, as a table of situations on disk.
#include <QByteArray>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AsOrdinaryUser.h"
#include "FilePlace.h"
#include "config/FileReplace.h"

namespace {

using zt::LinkPolicy;

// kOld is longer than kNew, so an in-place write that did not truncate would leave old bytes after
// the new ones and fail the comparison.
const QByteArray kOld = "old content, longer than the new one\n";
const QByteArray kNew = "new\n";

using Place = zt::test::FilePlace;

struct Case {
    const char* situation;
    std::function<void(const Place&)> setup;
    const char* writeTo;   // the path handed to the writer
    const char* readBack;  // the file whose content is checked afterwards
    LinkPolicy links;
    bool ordinaryUser;     // root writes where an ordinary user cannot
    bool written;
    // This is false for the folder and pipe rows, whose content is neither read before nor
    // compared after.
    bool regularFile = true; // whose content is compared
};

TEST(FileReplaceTest, WritesRefusesOrWritesInPlaceAsTheFileAndFolderAllow)
{
    const Case cases[] = {
        {"no file yet", [](const Place&) {}, "f", "f", LinkPolicy::Follow, false, true},
        {"a writable file", [](const Place& p) { p.make("f", kOld, 0640); }, "f", "f", LinkPolicy::Follow, false, true},
        {"a read-only file, root", [](const Place& p) { p.make("f", kOld, 0444); }, "f", "f", LinkPolicy::Follow, false, false},
        {"a read-only file, ordinary user", [](const Place& p) { p.make("f", kOld, 0444); }, "f", "f", LinkPolicy::Follow, true, false},
        {"a writable file in a read-only folder",
         [](const Place& p) {
             // The folder starts writable so the file can be made. Only then is it made read-only,
             // so the file exists but nothing new can be created beside it. The row expects the
             // write to succeed there.
             ASSERT_EQ(::mkdir(p.path("ro").constData(), 0755), 0);
             p.make("ro/f", kOld, 0666);
             ASSERT_EQ(::chmod(p.path("ro").constData(), 0555), 0);
         },
         "ro/f", "ro/f", LinkPolicy::Follow, true, true},
        {"no file in a read-only folder",
         [](const Place& p) { ASSERT_EQ(::mkdir(p.path("ro").constData(), 0555), 0); },
         "ro/f", "ro/f", LinkPolicy::Follow, true, false},
        {"a link, followed",
         [](const Place& p) {
             p.make("real", kOld, 0666);
             ASSERT_EQ(::symlink("real", p.path("link").constData()), 0);
         },
         "link", "real", LinkPolicy::Follow, false, true},
        {"a link, refused",
         [](const Place& p) {
             p.make("real", kOld, 0666);
             ASSERT_EQ(::symlink("real", p.path("link").constData()), 0);
         },
         "link", "real", LinkPolicy::Refuse, false, false},
        {"a folder", [](const Place& p) { ASSERT_EQ(::mkdir(p.path("f").constData(), 0777), 0); }, "f", "f", LinkPolicy::Follow, false, false, false},
        {"a named pipe", [](const Place& p) { ASSERT_EQ(::mkfifo(p.path("f").constData(), 0666), 0); }, "f", "f", LinkPolicy::Follow, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        Place place;
        c.setup(place);
        // The old content is captured first so that a refused write can be shown to have left it
        // untouched.
        const QByteArray was = c.regularFile ? place.content(c.readBack) : QByteArray();
        const QByteArray target = place.path(c.writeTo);
        const auto write = [&] {
            QString error;
            return zt::replaceFileContent(target, kNew, &error, c.links);
        };
        // Rows marked ordinaryUser run the same write through asOrdinaryUser; all others call it
        // directly.
        const bool written = c.ordinaryUser ? zt::test::asOrdinaryUser(write) : write();
        EXPECT_EQ(written, c.written);
        if (c.regularFile) {
            // The check reads readBack, not writeTo, so for the link rows it is the link's target
            // that must have changed or stayed the same.
            EXPECT_EQ(place.content(c.readBack), c.written ? kNew : was);
        }
        ::chmod(place.path("ro").constData(), 0755);
        // Whatever the outcome, the place must hold no leftover entries after the write; their
        // names are printed if there are any.
        EXPECT_TRUE(place.leftovers().isEmpty()) << place.leftovers().join(u' ').toStdString();
    }
}

// No policy is passed here, and the write through the link is expected to succeed. Afterwards the
// link must still be a symlink, and the target must keep its 0604 mode while getting the new
// content.
TEST(FileReplaceTest, ReplacedFileKeepsItsModeAndALinkStaysALink)
{
    Place place;
    place.make("real", kOld, 0604);
    ASSERT_EQ(::symlink("real", place.path("link").constData()), 0);
    QString error;
    ASSERT_TRUE(zt::replaceFileContent(place.path("link"), kNew, &error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(place.path("link").constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(place.path("real").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(place.content("real"), kNew);
}

} // namespace
