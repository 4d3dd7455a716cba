#pragma once

#include "utility/tasks/ui_task_dispatcher.h"

#include <gtest/gtest.h>

namespace testsupport {

// The dispatcher is a process-wide object bound to the thread that creates
// it: the test thread, which then pumps its messages.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(UiTaskDispatcher::createInstance());
        dispatcher = UiTaskDispatcher::instance();
        ASSERT_NE(dispatcher, nullptr);
        uiThread = ::GetCurrentThreadId();
    }

    UiTaskDispatcher* dispatcher = nullptr;
    DWORD uiThread = 0;
};

}  // namespace testsupport
