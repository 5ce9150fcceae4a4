/*
 * Checks that QConfig matches entry keys without regard to letter case.
 */
#include "ConfigTestSupport.h"

namespace {

using zt::test::ConfigDir;

TEST_F(ConfigDir, KeysIgnoreLetterCase)
{
    writeFile("Key=1\n");
    QConfig config(path().constData());
    EXPECT_EQ(config.readNumEntry("KEY", 5), 1);
}

} // namespace
