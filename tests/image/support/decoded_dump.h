#pragma once

#include <string>

namespace image_test {

// When VANTOR_DUMP_DECODED_DIR names a folder (a Windows path), writes
// `bytes` there as Suite.Test.NNN.bin: the running test and the how-manieth
// distinct file it decodes. The tables of broken and hostile files call it
// with each file they decode, so that tools/compare can hold every one of them
// against other builds (tools/compare/dump_test_files.sh). Does nothing when
// the variable is unset.
void dumpDecodedBytes(const std::string& bytes);

}  // namespace image_test
