// Whether this process has a child left, running or not yet reaped. Looks without reaping.
#pragma once

#include <gtest/gtest.h>

namespace zt::test {

::testing::AssertionResult noChildProcessLeft();

} // namespace zt::test
