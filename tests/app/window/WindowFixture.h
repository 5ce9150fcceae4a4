// A main window of its own for each test, in a temporary home; the text language goes back to
// English when the test ends, whatever the test switched it to.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "AppTestSupport.h"
#include "language.h"
#include "window/ZoetraWindow.h"

namespace apptest {

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        window = std::make_unique<ZoetraWindow>(false);
    }
    void TearDown() override
    {
        window.reset();
        language = 0;
    }

    TempHome home;
    std::unique_ptr<ZoetraWindow> window;
};

} // namespace apptest
