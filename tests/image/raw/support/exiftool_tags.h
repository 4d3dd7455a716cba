#pragma once

#include <map>
#include <string>
#include <vector>

namespace image_test {

// exiftool's reading of a file ("Group:Tag" -> value), one "Group:Tag=value"
// line each, as tests/image/raw/fixtures/make_raw_fixtures.sh writes it.
using ExiftoolTags = std::multimap<std::string, std::string>;

ExiftoolTags readExiftoolTags(const std::wstring& path);
// The numbers of the first value of a tag named `tag` (after the group), or
// nothing when no such tag is there.
std::vector<double> exiftoolNumbers(const ExiftoolTags& tags, const std::string& tag);

}  // namespace image_test
