/*
 * Checks units of work that are run through a base pointer and freed by release(), either called
 * directly or by the owning pointer. Counters outside the unit record runs and destructions, so
 * they can still be read after the unit is gone. Further tests cover the wrappers that turn a
 * function object or a member function into such a unit.
 */
#include "utility/tasks/runable.h"

#include "tests/utility/support/counting_unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::CountingUnit;
using testsupport::UnitCounts;

class Recorder {
public:
    void touch() { ++touches; }
    void take(int value) { values += std::to_wstring(value) + L";"; }
    void takeText(std::wstring text) { values += text + L";"; }

    int touches = 0;
    std::wstring values;
};

TEST(RunableTest, ReleaseDestroysThroughTheBase)
{
    UnitCounts counts;
    Runable* unit = new CountingUnit(counts);
    unit->run();
    unit->release();
    EXPECT_EQ(counts.runs, 1);
    EXPECT_EQ(counts.destroyed, 1);
}

TEST(RunableTest, RunablePtrReleasesOnceAndAcceptsNull)
{
    UnitCounts counts;
    {
        RunablePtr held(new CountingUnit(counts));
        // An empty pointer goes out of scope together with the full one; it must not call
        // release() on null.
        RunablePtr empty;
    }
    EXPECT_EQ(counts.destroyed, 1);

    RunablePtr handedOn(new CountingUnit(counts));
    // Here release() belongs to the owning pointer: it gives up the unit without freeing it, so
    // the count stays at 1. The call on the unit itself then frees it.
    Runable* unit = handedOn.release();
    EXPECT_EQ(counts.destroyed, 1);
    unit->release();
    EXPECT_EQ(counts.destroyed, 2);
}

TEST(RunableTest, FunctionRunableCallsItsCopyEachRun)
{
    int calls = 0;
    RunablePtr unit = makeFunctionRunable([&calls] { ++calls; });
    unit->run();
    unit->run();
    unit.reset();
    EXPECT_EQ(calls, 2);
}

TEST(RunableTest, FunctionRunableFreesItsFunctionObjectOnRelease)
{
    auto captured = std::make_shared<std::wstring>(L"payload");
    // The weak pointer sees whether the text is still alive without keeping it alive.
    std::weak_ptr<std::wstring> watch = captured;
    std::function<void()> function = [captured] { captured->append(L"!"); };
    // From here on only the function object's capture holds the text, so its lifetime shows how
    // long a copy of the function exists.
    captured.reset();

    RunablePtr unit = makeFunctionRunable(function);
    function = nullptr;  // the unit holds its own copy
    ASSERT_FALSE(watch.expired());
    unit->run();
    EXPECT_EQ(*watch.lock(), L"payload!");
    unit.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(RunableTest, MemberFuncRunableCallsTheMethodOnTheObject)
{
    Recorder recorder;
    RunablePtr unit = makeMemberFuncRunable(&recorder, &Recorder::touch);
    unit->run();
    unit->run();
    unit.reset();
    EXPECT_EQ(recorder.touches, 2);
}

TEST(RunableTest, MemberFuncRunable1PassesTheStoredArgument)
{
    Recorder recorder;
    Runable* number = new MemberFuncRunable1<Recorder, int>(&recorder, &Recorder::take, 42);
    std::wstring text = L"copy";
    Runable* copied =
        new MemberFuncRunable1<Recorder, std::wstring>(&recorder, &Recorder::takeText, text);
    // The unit stored its argument when it was made, so this change must not reach it: the
    // recorder gets "42;" and then "copy;".
    text = L"changed after posting";
    number->run();
    copied->run();
    number->release();
    copied->release();
    EXPECT_EQ(recorder.values, L"42;copy;");
}

}  // namespace
