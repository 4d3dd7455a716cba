#include "utility/system/named_mutex.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/utility/support/test_peer.h"

namespace {

using utility::ScopedHandle;
using utility::usystem::createNamedMutex;

std::wstring mutexName()
{
    return testsupport::uniqueName(L"VantorMutexTest");
}

// What another thread sees when it tries to take the mutex without waiting.
DWORD tryFromAnotherThread(HANDLE mutex)
{
    DWORD result = WAIT_FAILED;
    std::thread([&] {
        result = ::WaitForSingleObject(mutex, 0);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
            ::ReleaseMutex(mutex);
        }
    }).join();
    return result;
}

TEST(NamedMutexTest, ExistingNameFailsOnlyWhenAskedTo)
{
    struct Row {
        bool failIfExists;
        bool expectHandle;
    };
    for (const Row row : {Row{false, true}, Row{true, false}}) {
        SCOPED_TRACE(row.failIfExists);
        const std::wstring name = mutexName();
        const ScopedHandle first = createNamedMutex(name, false, true);
        ASSERT_TRUE(first) << "a new name always succeeds";
        const ScopedHandle second = createNamedMutex(name, false, row.failIfExists);
        EXPECT_EQ(row.expectHandle, second.valid());
        if (!row.expectHandle) {
            EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), ::GetLastError());
        }
    }
}

TEST(NamedMutexTest, NameIsFreeAgainOnceEveryHandleIsClosed)
{
    const std::wstring name = mutexName();
    createNamedMutex(name, false, true).reset();
    EXPECT_TRUE(createNamedMutex(name, false, true));
}

TEST(NamedMutexTest, InitialOwnerHoldsTheMutex)
{
    const ScopedHandle owned = createNamedMutex(mutexName(), true, true);
    ASSERT_TRUE(owned);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), tryFromAnotherThread(owned.get()));

    const ScopedHandle free = createNamedMutex(mutexName(), false, true);
    ASSERT_TRUE(free);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), tryFromAnotherThread(free.get()));
}

TEST(NamedMutexTest, NameTakenByAnotherKindOfObjectFails)
{
    const std::wstring name = mutexName();
    const ScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    ASSERT_TRUE(event);
    EXPECT_FALSE(createNamedMutex(name, false, false));
    EXPECT_FALSE(createNamedMutex(name, false, true));
}

// The check a second copy of the installer makes, from another process: the
// name held here makes it fail there (3: no receiver window to notify).
TEST(NamedMutexTest, NameHeldHereFailsInAnotherProcess)
{
    const std::wstring name = mutexName();
    {
        const ScopedHandle held = createNamedMutex(name, false, true);
        ASSERT_TRUE(held);
        testsupport::RunningPeer second(testsupport::testPeerPath(), L"second-instance " + name);
        ASSERT_TRUE(second.started()) << second.startFailure();
        EXPECT_EQ(3, second.waitForExit(10000));
    }
    testsupport::RunningPeer first(testsupport::testPeerPath(), L"second-instance " + name);
    ASSERT_TRUE(first.started()) << first.startFailure();
    EXPECT_EQ(2, first.waitForExit(10000)) << "released here, new there";
}

}  // namespace
