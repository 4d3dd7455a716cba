#include "utility/system/scoped_com.h"

#include <gtest/gtest.h>

namespace {

// An object of the test's own that never frees itself: it counts the
// references it hands out and gets back, and answers queries as told.
class CountedObject final : public IUnknown {
public:
    enum class Answer { Offer, Refuse, RefuseLeavingJunk, YesButNothing };

    explicit CountedObject(Answer answer = Answer::Offer, IUnknown* junk = nullptr) : answer_(answer), junk_(junk) {}

    STDMETHODIMP QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        switch (answer_) {
        case Answer::Offer:
            *object = this;
            AddRef();
            return S_OK;
        case Answer::RefuseLeavingJunk:
            *object = junk_;
            return E_NOINTERFACE;
        case Answer::YesButNothing:
            return S_OK;
        case Answer::Refuse:
            break;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override
    {
        ++calls;
        return static_cast<ULONG>(++references);
    }
    STDMETHODIMP_(ULONG) Release() override
    {
        ++calls;
        return static_cast<ULONG>(--references);
    }

    LONG references = 0;
    int calls = 0;  // AddRef and Release together

private:
    Answer answer_;
    IUnknown* junk_;
};

using Answer = CountedObject::Answer;

TEST(ScopedComQuery, HoldsWhatIsOfferedAndNothingElse)
{
    const struct Case {
        const char* name;
        Answer answer;
        bool held;
    } cases[] = {
        {"offered", Answer::Offer, true},
        {"refused", Answer::Refuse, false},
        {"refused with junk left in the slot", Answer::RefuseLeavingJunk, false},
        {"success with no pointer", Answer::YesButNothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedObject junk;
        CountedObject object(c.answer, &junk);
        {
            const utility::ScopedComPtr<IUnknown> found = utility::queryCom<IUnknown>(&object);
            EXPECT_EQ(c.held, found.valid());
            EXPECT_EQ(c.held ? 1 : 0, object.references);
        }
        EXPECT_EQ(0, object.references);
        EXPECT_EQ(0, junk.calls) << "a refusal's slot was used";
    }
    EXPECT_FALSE(utility::queryCom<IUnknown>(static_cast<IUnknown*>(nullptr)));
}

TEST(ScopedComFill, ReleasesWhatWasHeldAndKeepsOnlyASuccess)
{
    const struct Case {
        const char* name;
        HRESULT result;
        bool held;
    } cases[] = {
        {"success", S_OK, true},
        {"failure that still wrote the slot", E_FAIL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedObject previous;
        CountedObject filled;
        utility::ScopedComPtr<IUnknown> owner = utility::retainCom<IUnknown>(&previous);
        const HRESULT result = utility::fillCom(owner, [&](IUnknown** slot) {
            *slot = &filled;
            if (SUCCEEDED(c.result)) {
                filled.AddRef();
            }
            return c.result;
        });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(0, previous.references) << "what the owner held before stays held";
        EXPECT_EQ(c.held, owner.get() == &filled);
        owner.reset();
        EXPECT_EQ(0, filled.references);
    }
}

TEST(ScopedComRetain, TakesOneReferenceOfItsOwnAndGivesItBack)
{
    CountedObject object;
    object.AddRef();  // the caller's own reference
    {
        const utility::ScopedComPtr<IUnknown> kept = utility::retainCom<IUnknown>(&object);
        EXPECT_EQ(&object, kept.get());
        EXPECT_EQ(2, object.references);
    }
    EXPECT_EQ(1, object.references);
    EXPECT_FALSE(utility::retainCom<IUnknown>(nullptr));
}

}  // namespace
