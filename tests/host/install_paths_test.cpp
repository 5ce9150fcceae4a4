// Where the installed files are looked for: the fixed root, ZOETRA_ROOT for a local install,
// and no say for the environment when the program started with raised rights.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "InstallPaths.h"

namespace {

// Sets or clears one variable for the life of the object.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name)) {
            previous = old;
            hadPrevious = true;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvSetting()
    {
        if (hadPrevious)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::string previous;
    bool hadPrevious = false;
};

TEST(InstallPaths, RootFromTheEnvironmentOrTheFixedDefault)
{
    struct Case {
        const char* env;
        const char* root;
    } cases[] = {
        {nullptr, "/usr/local/Zoetra"},
        {"", "/usr/local/Zoetra"},
        {"/opt/zt", "/opt/zt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        EnvSetting env("ZOETRA_ROOT", c.env);
        const QString root = QString::fromLatin1(c.root);
        EXPECT_EQ(zt::installRoot(), root);
        EXPECT_EQ(zt::moduleDirectory(), root + QStringLiteral("/modules"));
        EXPECT_EQ(zt::localeDirectory(), root + QStringLiteral("/locales/"));
        EXPECT_EQ(zt::docDirectory(), root + QStringLiteral("/doc/"));
    }

    // The test setter wins over the environment until it is cleared.
    EnvSetting env("ZOETRA_ROOT", "/opt/zt");
    zt::setInstallRootForTesting(QStringLiteral("/tmp/ztroot"));
    EXPECT_EQ(zt::moduleDirectory(), QStringLiteral("/tmp/ztroot/modules"));
    zt::setInstallRootForTesting(QString());
    EXPECT_EQ(zt::installRoot(), QStringLiteral("/opt/zt"));
}

// Real user "nobody" with root as the effective user: what a set-user-id start looks like.
TEST(InstallPaths, EnvironmentIsIgnoredUnderRaisedRights)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to imitate a set-user-id start";
    EnvSetting env("ZOETRA_ROOT", "/tmp/attacker");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setresgid(65534, 0, 0) != 0 || setresuid(65534, 0, 0) != 0)
            _exit(10);
        const bool ok = zt::installRoot() == QStringLiteral("/usr/local/Zoetra") &&
                        zt::trustedEnv("ZOETRA_ROOT") == nullptr && !zt::environmentTrusted();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
