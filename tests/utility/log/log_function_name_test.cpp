/*
 * Checks the parser that cuts a qualified function name out of a compiler's signature text. One
 * table drives the naming rules, and the other tests press on the output buffer: null input, too
 * little room, no room at all and unbalanced brackets. Most buffers are filled with '#' before the
 * call, so that a missing terminator or a byte written past the capacity shows up. The last test
 * feeds in what the building compiler itself produces, which ties the hand-written table to real
 * input.
 */
#include "utility/log/log_function_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct NameCase {
    const char* signature;
    const char* expected;
};

// The signatures are the texts GCC gives __PRETTY_FUNCTION__.
const NameCase kNameCases[] = {
    {"wWinMain", "wWinMain"},
    {"", ""},
    {"int wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)", "wWinMain"},
    {"void utility::ufile::makeDir(const std::wstring&)", "utility::ufile::makeDir"},
    {"static bool Foo::bar(int)", "Foo::bar"},
    {"bool ns::Foo::isOpen() const", "ns::Foo::isOpen"},
    {"const char* ns::name()", "ns::name"},
    {"unsigned int ns::count(const std::vector<int>&) volatile &&", "ns::count"},
    {"std::map<int, std::__cxx11::basic_string<wchar_t> > ns::Foo::table() &&", "ns::Foo::table"},
    {"ns::Foo::Foo()", "ns::Foo::Foo"},
    {"virtual ns::Foo::~Foo()", "ns::Foo::~Foo"},
    {"void ns::Box<T>::put(T) [with T = int]", "ns::Box<T>::put"},
    {"static T ns::Box<T>::get() [with T = std::__cxx11::basic_string<char>]", "ns::Box<T>::get"},
    {"void ns::Map<K, V>::set(K, V) [with K = int; V = std::pair<int, int>]", "ns::Map<K, V>::set"},
    {"T ns::tf(T) [with T = int]", "ns::tf"},
    {"ns::Box<int>::put(int)::<lambda(int)>", "ns::Box<int>::put::<lambda>"},
    {"ns::Foo::run() const::<lambda(int, const std::wstring&)>", "ns::Foo::run::<lambda>"},
    {"ns::Foo::run() const::<lambda(int, const std::wstring&)>::<lambda()>", "ns::Foo::run::<lambda>::<lambda>"},
    {"ns::tf<int>(int)::<lambda()>", "ns::tf<int>::<lambda>"},
    {"main()::<lambda()>", "main::<lambda>"},
    {"bool ns::Foo::operator==(const ns::Foo&) const", "ns::Foo::operator=="},
    {"bool ns::Foo::operator<(const ns::Foo&) const", "ns::Foo::operator<"},
    {"std::ostream& ns::operator<<(std::ostream&, const ns::Foo&)", "ns::operator<<"},
    {"void ns::Foo::operator()(int)", "ns::Foo::operator()"},
    {"ns::Foo::operator bool() const", "ns::Foo::operator bool"},
    {"ns::Foo::operator unsigned int() const", "ns::Foo::operator unsigned int"},
    {"static void* ns::Foo::operator new(size_t)", "ns::Foo::operator new"},
    {"void ns::Foo::operator delete [](void*)", "ns::Foo::operator delete []"},
    {"void ns::Foo::operator_helper(int)", "ns::Foo::operator_helper"},
    {"int (* ns::fp())(int)", "int (* ns::fp())(int)"},  // unreadable: kept whole
};

TEST(LogFunctionNameTest, ExtractsTheQualifiedName)
{
    for (const NameCase& c : kNameCases) {
        char out[256];
        // The fill leaves no zero byte behind, so the string comparison passes only if the call
        // wrote the terminator itself.
        std::memset(out, '#', sizeof(out));
        const size_t length = common::extractFunctionName(c.signature, out, sizeof(out));
        EXPECT_STREQ(out, c.expected) << c.signature;
        EXPECT_EQ(length, std::strlen(c.expected)) << c.signature;
    }
}

TEST(LogFunctionNameTest, NullSignatureGivesAnEmptyName)
{
    // Old text in the buffer proves that a null signature still gets a terminator written, not
    // just a zero returned.
    char out[8] = "garbage";
    EXPECT_EQ(common::extractFunctionName(nullptr, out, sizeof(out)), 0u);
    EXPECT_STREQ(out, "");
}

TEST(LogFunctionNameTest, CutsToTheBufferWithoutOverrun)
{
    struct Case {
        const char* signature;
        // Capacity includes the terminator: 8 leaves room for the 7 characters of "utility", 9
        // just holds the 8 of "wWinMain", and 1 holds only the terminator.
        size_t capacity;
        const char* expected;
    };
    const Case cases[] = {
        {"void utility::ufile::makeDir(const std::wstring&)", 8, "utility"},
        {"wWinMain", 1, ""},
        {"wWinMain", 9, "wWinMain"},
        // Cut in the return type, then restarted at the name.
        {"std::map<int, std::__cxx11::basic_string<wchar_t> > ns::f()", 6, "ns::f"},
    };
    for (const Case& c : cases) {
        // Larger than any capacity in the table, so that out[c.capacity] is a real byte that can
        // be inspected.
        char out[32];
        std::memset(out, '#', sizeof(out));
        const size_t length = common::extractFunctionName(c.signature, out, c.capacity);
        EXPECT_STREQ(out, c.expected) << c.signature << " in " << c.capacity;
        EXPECT_EQ(length, std::strlen(c.expected));
        EXPECT_EQ(out[c.capacity], '#') << "wrote past the buffer";
    }
}

TEST(LogFunctionNameTest, ZeroCapacityWritesNothing)
{
    // One character is enough: with no capacity even the terminator must not be written, so the
    // returned 0 is the only result.
    char out = '#';
    EXPECT_EQ(common::extractFunctionName("wWinMain", &out, 0), 0u);
    EXPECT_EQ(out, '#');
}

TEST(LogFunctionNameTest, UnbalancedSignaturesStayInBounds)
{
    // These leave brackets open, close ones that were never opened, or hold no complete name. No
    // particular name is expected from them, only a terminated result within the capacity.
    const char* const broken[] = {"void f(", "a<<<<", "(((", ")))", "x::<lambda(", "operator", "  ", "::"};
    for (const char* signature : broken) {
        char out[16];
        std::memset(out, '#', sizeof(out));
        // Half of the array is offered, which makes out[8] a guard byte just behind the permitted
        // range.
        const size_t length = common::extractFunctionName(signature, out, 8);
        EXPECT_LT(length, 8u) << signature;
        EXPECT_EQ(out[length], '\0') << signature;
        EXPECT_EQ(out[8], '#') << signature;
    }
}

// What this compiler really hands the logger.
namespace sample {
struct Widget {
    // The signature carries a return type in front and a const behind, both of which the parser
    // has to drop.
    std::string method() const { return __PRETTY_FUNCTION__; }
    static std::string lambda()
    {
        // Called on the spot, so the text names the lambda nested in lambda() and not lambda()
        // itself.
        return []() { return std::string(__PRETTY_FUNCTION__); }();
    }
};
}  // namespace sample

TEST(LogFunctionNameTest, ReadsThisCompilersSignatures)
{
    char out[128];
    // The temporary string lives until the end of this full expression, so its c_str() stays valid
    // during the call.
    common::extractFunctionName(sample::Widget().method().c_str(), out, sizeof(out));
    EXPECT_STREQ(out, "{anonymous}::sample::Widget::method");
    common::extractFunctionName(sample::Widget::lambda().c_str(), out, sizeof(out));
    EXPECT_STREQ(out, "{anonymous}::sample::Widget::lambda::<lambda>");
}

}  // namespace
