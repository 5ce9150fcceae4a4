#include "InstallPaths.h"

#include <cstdlib>
#include <unistd.h>

namespace zt {
namespace {

bool startedWithRaisedRights()
{
    return getuid() != geteuid() || getgid() != getegid();
}

// Taken while static objects are built, before main can drop its rights: afterwards the ids
// agree and would no longer tell.
const bool g_raisedAtStart = startedWithRaisedRights();

QString& testRoot()
{
    static QString root;
    return root;
}

} // namespace

bool environmentTrusted()
{
    return !g_raisedAtStart && !startedWithRaisedRights();
}

const char* trustedEnv(const char* name)
{
    return environmentTrusted() ? std::getenv(name) : nullptr;
}

QString installRoot()
{
    if (!testRoot().isEmpty())
        return testRoot();
    const char* env = trustedEnv("ZOETRA_ROOT");
    if (env && *env)
        return QString::fromLocal8Bit(env);
    return QString::fromLatin1(kDefaultInstallRoot);
}

QString moduleDirectory()
{
    return installRoot() + QStringLiteral("/modules");
}

QString localeDirectory()
{
    return installRoot() + QStringLiteral("/locales/");
}

QString docDirectory()
{
    return installRoot() + QStringLiteral("/doc/");
}

void setInstallRootForTesting(const QString& root)
{
    testRoot() = root;
}

} // namespace zt
