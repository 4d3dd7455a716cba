/*
 * Parses lines of "key=value" text into a multimap and pulls the numbers out of one tag's value.
 */
#include "raw/support/exiftool_tags.h"

#include <sstream>

#include "support/temp_path.h"

namespace image_test {

ExiftoolTags readExiftoolTags(const std::wstring& path)
{
    ExiftoolTags tags;
    std::istringstream lines(readWholeFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first '=', so a value may itself contain one; lines without any are
        // skipped.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            tags.emplace(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return tags;
}

std::vector<double> exiftoolNumbers(const ExiftoolTags& tags, const std::string& tag)
{
    std::vector<double> numbers;
    for (const auto& [key, value] : tags) {
        // Without a colon, npos + 1 wraps to 0 and the whole key is compared.
        if (key.substr(key.find(':') + 1) != tag) {
            continue;
        }
        std::istringstream in(value);
        double v = 0;
        // Stops at the first non-number: "1/200" yields 1.
        while (in >> v) {
            numbers.push_back(v);
        }
        break;
    }
    return numbers;
}

}  // namespace image_test
