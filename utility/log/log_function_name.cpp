#include "utility/log/log_function_name.h"

#include <cstring>

namespace common {

namespace {

constexpr char kOperatorKeyword[] = "operator";
constexpr std::size_t kOperatorKeywordLength = sizeof(kOperatorKeyword) - 1;
constexpr char kLambdaPrefix[] = "<lambda";

bool isIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '$';
}

bool isOpening(char c)
{
    return c == '(' || c == '<' || c == '[';
}

bool isClosing(char c)
{
    return c == ')' || c == '>' || c == ']';
}

// A fixed output that silently stops growing when full.
class NameBuffer {
public:
    NameBuffer(char* data, std::size_t capacity) : data_(data), capacity_(capacity) { terminate(); }

    void push(char c)
    {
        if (length_ + 1 < capacity_) {
            data_[length_++] = c;
            terminate();
        }
    }
    void append(const char* text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i) {
            push(text[i]);
        }
    }
    void clear()
    {
        length_ = 0;
        terminate();
    }
    std::size_t length() const { return length_; }

    // True when what is held ends with the keyword "operator" as a word.
    bool endsWithOperatorKeyword() const
    {
        if (length_ < kOperatorKeywordLength) {
            return false;
        }
        const std::size_t start = length_ - kOperatorKeywordLength;
        return std::memcmp(data_ + start, kOperatorKeyword, kOperatorKeywordLength) == 0 &&
               (start == 0 || !isIdentifierChar(data_[start - 1]));
    }

private:
    void terminate()
    {
        if (capacity_ > 0) {
            data_[length_] = '\0';
        }
    }

    char* data_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

// Index just past the bracketed group that opens at `at`; all three kinds of
// bracket nest. An unbalanced group runs to the end.
std::size_t skipGroup(const char* text, std::size_t at, std::size_t end)
{
    int depth = 0;
    for (std::size_t i = at; i < end; ++i) {
        if (isOpening(text[i])) {
            ++depth;
        } else if (isClosing(text[i]) && --depth == 0) {
            return i + 1;
        }
    }
    return end;
}

bool startsWith(const char* text, std::size_t at, std::size_t end, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    return end - at >= length && std::memcmp(text + at, prefix, length) == 0;
}

enum class Part {
    name,            // inside the (qualified) name, or the return type before it
    operatorSymbol,  // after the keyword "operator", up to its parameter list
    afterParameters, // qualifiers and "[with ...]" after a parameter list
};

class NameScanner {
public:
    NameScanner(const char* text, NameBuffer& out)
        : text_(text), end_(std::strlen(text)), out_(out)
    {
    }

    void run()
    {
        while (at_ < end_) {
            switch (part_) {
            case Part::name:
                scanName();
                break;
            case Part::operatorSymbol:
                scanOperatorSymbol();
                break;
            case Part::afterParameters:
                scanAfterParameters();
                break;
            }
        }
    }

private:
    void skipParameters()
    {
        at_ = skipGroup(text_, at_, end_);
        part_ = Part::afterParameters;
    }

    void scanName()
    {
        const char c = text_[at_];
        if (c == ' ') {
            // What came before a blank was a return type or a specifier.
            out_.clear();
            ++at_;
        } else if (c == '(') {
            skipParameters();
        } else if (c == '<') {
            const std::size_t groupEnd = skipGroup(text_, at_, end_);
            if (startsWith(text_, at_, end_, kLambdaPrefix)) {
                out_.append("<lambda>", 8);
            } else {
                out_.append(text_ + at_, groupEnd - at_);
            }
            at_ = groupEnd;
        } else {
            out_.push(c);
            ++at_;
            if (out_.endsWithOperatorKeyword() && (at_ == end_ || !isIdentifierChar(text_[at_]))) {
                part_ = Part::operatorSymbol;
                symbolStarted_ = false;
            }
        }
    }

    void scanOperatorSymbol()
    {
        const char c = text_[at_];
        if (c == '(') {
            if (!symbolStarted_ && at_ + 1 < end_ && text_[at_ + 1] == ')') {
                out_.append("()", 2);  // the call operator's own name
                at_ += 2;
                symbolStarted_ = true;
            } else {
                skipParameters();
            }
            return;
        }
        out_.push(c);
        symbolStarted_ = symbolStarted_ || c != ' ';
        ++at_;
    }

    void scanAfterParameters()
    {
        if (startsWith(text_, at_, end_, "::")) {
            // The function was only the scope of a nested lambda.
            out_.append("::", 2);
            at_ += 2;
            part_ = Part::name;
        } else if (isOpening(text_[at_])) {
            at_ = skipGroup(text_, at_, end_);
        } else {
            ++at_;
        }
    }

    const char* text_;
    std::size_t end_;
    NameBuffer& out_;
    std::size_t at_ = 0;
    Part part_ = Part::name;
    bool symbolStarted_ = false;
};

}  // namespace

std::size_t extractFunctionName(const char* signature, char* out, std::size_t outSize)
{
    NameBuffer name(out, outSize);
    if (signature == nullptr || outSize == 0) {
        return 0;
    }
    NameScanner(signature, name).run();
    if (name.length() == 0) {
        name.append(signature, std::strlen(signature));
    }
    return name.length();
}

}  // namespace common
