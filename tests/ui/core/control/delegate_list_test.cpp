/*
 * Checks delegates that bind an object to a member function, and the list that holds copies of
 * them and calls them in turn. The handlers append a line to a shared journal on every call, so
 * comparing the journal proves which targets ran, in what order and with which parameter.
 * Ownership is checked separately with a delegate that counts its living instances.
 */
#include "ui/core/control/delegate_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using SkinUI::CDelegate;
using SkinUI::CDelegateBase;
using SkinUI::CDelegateList;

namespace {

// Records every call into a shared journal, answering as configured.
class Handler {
public:
    // The journal is held by reference and has to outlive the handler; the tests declare it first.
    Handler(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    virtual ~Handler() = default;

    // The parameter must point to a std::string, since it is dereferenced unconditionally. Tests
    // that pass nullptr bind Second or Virtual instead.
    bool First(void* param) {
        journal_.push_back(name_ + ".First:" + *static_cast<std::string*>(param));
        return firstAnswer_;
    }
    bool Second(void*) {
        journal_.push_back(name_ + ".Second");
        return true;
    }
    virtual bool Virtual(void*) {
        journal_.push_back(name_ + ".Virtual");
        return true;
    }

    bool firstAnswer_ = true;

protected:
    std::string name_;
    std::vector<std::string>& journal_;
};

class DerivedHandler : public Handler {
public:
    using Handler::Handler;
    // The different suffix shows in the journal which override ran.
    bool Virtual(void*) override {
        journal_.push_back(name_ + ".DerivedVirtual");
        return true;
    }
};

using HandlerDelegate = CDelegate<Handler, Handler>;

TEST(CDelegate, ExecutesTheBoundMemberWithTheParameter) {
    std::vector<std::string> journal;
    Handler h("h", journal);
    // A false answer, unlike the default true, proves that Call passes on the member's own result.
    h.firstAnswer_ = false;
    std::string param = "p";
    HandlerDelegate d(&h, &Handler::First);
    EXPECT_FALSE(d.Call(&param));
    EXPECT_EQ((std::vector<std::string>{"h.First:p"}), journal);
}

TEST(CDelegate, CloneIsAnIndependentCopyOfTheSameTarget) {
    std::vector<std::string> journal;
    Handler h("h", journal);
    CDelegateBase* clone = nullptr;
    {
        HandlerDelegate d(&h, &Handler::Second);
        // The original goes out of scope before the clone is executed, so the clone must carry the
        // object and function itself. The caller owns the clone and deletes it through the base
        // class.
        clone = d.Clone();
        ASSERT_NE(nullptr, clone);
        EXPECT_TRUE(clone->SameTarget(d));
    }
    EXPECT_TRUE(clone->Execute(nullptr));
    delete clone;
    EXPECT_EQ((std::vector<std::string>{"h.Second"}), journal);
}

TEST(CDelegate, VirtualMembersDispatchOnTheObject) {
    std::vector<std::string> journal;
    DerivedHandler h("d", journal);
    // The object's class and the class that declares the member differ here. Calling through a
    // pointer to a virtual member still selects the override, hence DerivedVirtual in the journal.
    CDelegate<DerivedHandler, Handler> d(&h, &Handler::Virtual);
    EXPECT_TRUE(d.Call(nullptr));
    EXPECT_EQ((std::vector<std::string>{"d.DerivedVirtual"}), journal);
}

TEST(CDelegate, SameTargetNeedsTheSameObjectAndFunction) {
    std::vector<std::string> journal;
    Handler one("one", journal);
    Handler two("two", journal);
    struct Row {
        Handler* object;
        bool (Handler::*function)(void*);
        bool same;
    };
    // Each row after the first changes just the object or just the function, so a comparison that
    // looked at only one of them would fail.
    const Row rows[] = {
        {&one, &Handler::First, true},
        {&two, &Handler::First, false},
        {&one, &Handler::Second, false},
        {&one, &Handler::Virtual, false},
    };
    const HandlerDelegate reference(&one, &Handler::First);
    for (const Row& row : rows) {
        const HandlerDelegate candidate(row.object, row.function);
        EXPECT_EQ(row.same, candidate.SameTarget(reference));
        // The comparison has to give the same answer from both sides.
        EXPECT_EQ(row.same, reference.SameTarget(candidate));
    }
}

TEST(CDelegateList, AddKeepsOneDelegatePerTarget) {
    std::vector<std::string> journal;
    Handler one("one", journal);
    Handler two("two", journal);
    CDelegateList list;
    EXPECT_FALSE(list.HasAny());
    list.Add(HandlerDelegate(&one, &Handler::Second));
    list.Add(HandlerDelegate(&one, &Handler::Second));  // same object and function
    list.Add(HandlerDelegate(&two, &Handler::Second));  // same function, another object
    list.Add(HandlerDelegate(&one, &Handler::Virtual));
    EXPECT_TRUE(list.HasAny());
    EXPECT_TRUE(list.InvokeAll(nullptr));
    // Four additions leave three entries, called in the order they were added. The repeated one is
    // dropped and does not move the first.
    EXPECT_EQ((std::vector<std::string>{"one.Second", "two.Second", "one.Virtual"}), journal);
}

TEST(CDelegateList, InvokeAllStopsAtTheFirstFalse) {
    struct Row {
        std::vector<bool> answers;
        bool result;
        std::vector<std::string> called;
    };
    // An empty list answers true. After a false the later handlers are not called: true, false,
    // true reaches handlers 0 and 1 but not 2. A false from the last handler still decides the
    // result although all have run.
    const Row rows[] = {
        {{}, true, {}},
        {{true, true, true}, true, {"0", "1", "2"}},
        {{true, false, true}, false, {"0", "1"}},
        {{false, true}, false, {"0"}},
        {{true, true, false}, false, {"0", "1", "2"}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> journal;
        // Delegates keep the handler's address, so the handlers are allocated one by one; stored
        // directly in the vector, they would move when it grows.
        std::vector<std::unique_ptr<Handler>> handlers;
        CDelegateList list;
        for (size_t i = 0; i < row.answers.size(); ++i) {
            handlers.push_back(std::make_unique<Handler>(std::to_string(i), journal));
            handlers.back()->firstAnswer_ = row.answers[i];
            list.Add(HandlerDelegate(handlers.back().get(), &Handler::First));
        }
        std::string param = "x";
        EXPECT_EQ(row.result, list.InvokeAll(&param));
        std::vector<std::string> expected;
        for (const std::string& name : row.called) expected.push_back(name + ".First:x");
        EXPECT_EQ(expected, journal);
    }
}

// The list deletes its copies through the virtual destructor.
class CountedDelegate : public CDelegateBase {
public:
    // The counter's address serves as the bound object and the function part is empty, so all
    // instances on one counter have the same target and the list treats them as duplicates.
    explicit CountedDelegate(int& alive) : CDelegateBase(&alive, FunctionBits{}), alive_(alive) { ++alive_; }
    // Copies have to be counted here as well, because the destructor takes one off for every
    // instance, copied or not.
    CountedDelegate(const CountedDelegate& other) : CDelegateBase(other), alive_(other.alive_) { ++alive_; }
    ~CountedDelegate() override { --alive_; }
    CDelegateBase* Clone() const override { return new CountedDelegate(*this); }
    bool Execute(void*) override { return true; }

private:
    int& alive_;
};

TEST(CDelegateList, OwnsAndDeletesItsCopies) {
    int alive = 0;
    {
        CDelegateList list;
        {
            CountedDelegate original(alive);
            list.Add(original);
            // The second addition finds the same target and leaves no further copy, so the count
            // stays at 2.
            list.Add(original);
            EXPECT_EQ(2, alive);  // the caller's own and one copy
        }
        // The original is gone and the list's copy lives on; it goes with the list, which brings
        // the count to 0.
        EXPECT_EQ(1, alive);
    }
    EXPECT_EQ(0, alive);
}

}  // namespace
