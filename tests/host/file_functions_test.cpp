// The four file functions the host and every plug-in carry.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "filter_functions.h"

namespace {

class FileFunctions : public ::testing::Test {
protected:
    int openWith(const std::string& content)
    {
        const std::string path = dir.path().toStdString() + "/f";
        const int w = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_EQ(write(w, content.data(), content.size()), ssize_t(content.size()));
        close(w);
        return open(path.c_str(), O_RDONLY);
    }
    QTemporaryDir dir;
};

TEST_F(FileFunctions, SetFilePtrGivesTheNewPositionOrMinusOne)
{
    const int fd = openWith("0123456789");
    struct Case {
        int32_t offset, whence, expected;
    } cases[] = {
        {0, 2, 10}, // the end: the file size
        {3, 0, 3},  {2, 1, 5}, {0, 1, 5}, {-4, 2, 6},
        {-1, 0, -1}, // before the start
        {0, 3, -1},  // no such origin
    };
    for (const Case& c : cases) {
        uint32_t pos = 12345;
        EXPECT_EQ(DosSetFilePtr(fd, c.offset, c.whence, &pos), c.expected) << c.offset << "," << c.whence;
        EXPECT_EQ(pos, uint32_t(c.expected));
    }
    close(fd);
    uint32_t pos = 0;
    EXPECT_EQ(DosSetFilePtr(fd, 0, 0, &pos), -1);
    EXPECT_EQ(pos, 0xFFFFFFFFu);
}

TEST_F(FileFunctions, ReadIsShortAtTheEndAndFailsOnAClosedDescriptor)
{
    const int fd = openWith("abcdef");
    char buffer[16] = {};
    uint32_t done = 99;
    EXPECT_EQ(DosRead(fd, buffer, 4, &done), 0);
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(DosRead(fd, buffer, 16, &done), 0); // short read is no error
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(DosRead(fd, buffer, 16, &done), 0); // end of file
    EXPECT_EQ(done, 0u);
    ASSERT_EQ(DosClose(fd), 0);

    done = 0;
    EXPECT_EQ(DosRead(fd, buffer, 16, &done), EBADF);
    EXPECT_EQ(done, 0xFFFFFFFFu);
    EXPECT_EQ(DosClose(fd), -1);
}

TEST_F(FileFunctions, WriteToAPipeCompletesPastThePipeBuffer)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Several times a pipe's capacity: write() takes it in pieces.
    std::vector<unsigned char> data(1 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7 + i / 251);
    std::vector<unsigned char> received;
    std::thread reader([&] {
        unsigned char chunk[3000];
        ssize_t n;
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
            received.insert(received.end(), chunk, chunk + n);
    });
    uint32_t done = 0;
    EXPECT_EQ(DosWrite(fds[1], data.data(), uint32_t(data.size()), &done), 0);
    EXPECT_EQ(done, data.size());
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(received == data);
}

// A file-size limit makes write() take only part of a request, and the next write() fail: a
// write that stops short must come back as that failure, not as success.
TEST_F(FileFunctions, WriteThatStopsShortReportsTheFailure)
{
    const std::string path = dir.path().toStdString() + "/limited";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    const std::vector<unsigned char> data(1000, 0x5A);
    uint32_t done = 0;
    const int32_t result = DosWrite(fd, data.data(), uint32_t(data.size()), &done);

    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    close(fd);
    EXPECT_EQ(result, EFBIG);
    EXPECT_EQ(done, 0xFFFFFFFFu);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 100); // what fitted stays written
}

TEST_F(FileFunctions, WriteFailureGivesTheErrorNumber)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    uint32_t done = 0;
    EXPECT_EQ(DosWrite(fds[0], "x", 1, &done), EBADF); // the read end
    EXPECT_EQ(done, 0xFFFFFFFFu);
    close(fds[0]);
}

} // namespace
