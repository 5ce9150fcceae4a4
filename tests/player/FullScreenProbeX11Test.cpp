// The real display backend on a server without the frame buffer extension: the probe must
// report failure and return, not end the process.
#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DGAinit.h"
#include "platform/FullScreenPlatform.h"

TEST(RealFullScreenX11Test, ServerWithoutExtensionGivesStatusThree)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server";
    auto real = zt::platform::makeXlibDgaPlatform();
    zt::platform::ScopedService<zt::platform::FullScreenPlatform> useReal(*real);
    DGAenvironment env;
    DGAinit init(&env);
    init.initializeDGA(&env);
    EXPECT_FALSE(env.initialised);
    EXPECT_EQ(env.status, geteuid() == 0 ? 3u : 1u);
    EXPECT_EQ(env.baseAddr, nullptr);
}
