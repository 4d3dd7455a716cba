/*
 * Names the camera of a raw file from its exact length in bytes, for files whose first bytes match
 * no signature in recogniseContainer. identify_by_file_size scans the whole of kSizeRows, copies
 * the names of a matching row into the context and, for a flagged row, goes on to the companion
 * JPEG. With no match it changes nothing, so make stays empty and identify_raw_file moves on to
 * its remaining parsers.
 */
#include "image/raw/identify/file_size_table.h"

#include <cstdio>

#include "image/raw/parse/containers.h"

namespace raw {

namespace {

// Cameras whose raw files have no header: the size alone names them. A
// flagged camera writes its metadata into a companion JPEG.
struct SizeRow {
    // Must equal the file's length exactly; a single extra byte misses the row. A camera that
    // writes several sizes has a row for each.
    int32_t size;
    // Spelling and case matter later: applyMakerDefaults compares make with "Canon", "NIKON" and
    // "CASIO" as whole strings.
    const char* make;
    const char* model;
    bool companionJpeg;
};

// The size 614400 stands twice, so order decides there: the file is first named "C603v" and ends
// as "KAI-0340".
const SizeRow kSizeRows[] = {
    {62464, "Kodak", "DC20", false},
    {124928, "Kodak", "DC20", false},
    {1652736, "Kodak", "DCS200", false},
    {4159302, "Kodak", "C330", false},
    {4162462, "Kodak", "C330", false},
    {460800, "Kodak", "C603v", false},
    {614400, "Kodak", "C603v", false},
    {6163328, "Kodak", "C603", false},
    {6166488, "Kodak", "C603", false},
    {9116448, "Kodak", "C603y", false},
    {311696, "ST Micro", "STV680 VGA", false},
    {614400, "Kodak", "KAI-0340", false},
    {787456, "Creative", "PC-CAM 600", false},
    {1138688, "Minolta", "RD175", false},
    {3840000, "Foculus", "531C", false},
    {786432, "AVT", "F-080C", false},
    {1447680, "AVT", "F-145C", false},
    {1920000, "AVT", "F-201C", false},
    {5067304, "AVT", "F-510C", false},
    {10134608, "AVT", "F-510C", false},
    {16157136, "AVT", "F-810C", false},
    {1409024, "Sony", "XCD-SX910CR", false},
    {2818048, "Sony", "XCD-SX910CR", false},
    {3884928, "Micron", "2010", false},
    {6624000, "Pixelink", "A782", false},
    {13248000, "Pixelink", "A782", false},
    {6291456, "RoverShot", "3320AF", false},
    {6553440, "Canon", "PowerShot A460", false},
    {6653280, "Canon", "PowerShot A530", false},
    {6573120, "Canon", "PowerShot A610", false},
    {9219600, "Canon", "PowerShot A620", false},
    {10341600, "Canon", "PowerShot A720", false},
    {10383120, "Canon", "PowerShot A630", false},
    {12945240, "Canon", "PowerShot A640", false},
    {15636240, "Canon", "PowerShot A650", false},
    {5298000, "Canon", "PowerShot SD300", false},
    {7710960, "Canon", "PowerShot S3 IS", false},
    {5939200, "OLYMPUS", "C770UZ", false},
    {1581060, "NIKON", "E900", true},
    {2465792, "NIKON", "E950", true},
    {2940928, "NIKON", "E2100", true},
    {4771840, "NIKON", "E990", true},
    {4775936, "NIKON", "E3700", true},
    {5869568, "NIKON", "E4300", true},
    {5865472, "NIKON", "E4500", true},
    {7438336, "NIKON", "E5000", true},
    {8998912, "NIKON", "COOLPIX S6", true},
    {1976352, "CASIO", "QV-2000UX", true},
    {3217760, "CASIO", "QV-3*00EX", true},
    {6218368, "CASIO", "QV-5700", true},
    {6054400, "CASIO", "QV-R41", true},
    {7530816, "CASIO", "QV-R51", true},
    {7684000, "CASIO", "QV-4000", true},
    {4948608, "CASIO", "EX-S100", true},
    {7542528, "CASIO", "EX-Z50", true},
    {7753344, "CASIO", "EX-Z55", true},
    {7426656, "CASIO", "EX-P505", true},
    {9313536, "CASIO", "EX-P600", true},
    {10979200, "CASIO", "EX-P700", true},
    {3178560, "PENTAX", "Optio S", true},
    {4841984, "PENTAX", "Optio S", true},
    {6114240, "PENTAX", "Optio S4", true},
    {10702848, "PENTAX", "Optio 750Z", true},
    {16098048, "SAMSUNG", "S85", true},
    {16215552, "SAMSUNG", "S85", true},
    {12582980, "Sinar", "", false},
    {33292868, "Sinar", "", false},
    {44390468, "Sinar", "", false},
};

}  // namespace

// The table gives names only, so frame size, loader and data offset are not set here. A file of
// 1581060 bytes, for example, becomes "NIKON" "E900" and then has its companion JPEG parsed.
void identify_by_file_size(raw_context* p, int32_t file_size)
{
    // Every matching row applies, so of two rows with one size the later wins.
    for (const SizeRow& row : kSizeRows) {
        if (row.size != file_size) {
            continue;
        }
        // Both names are written on each match, so a later row leaves no part of an earlier one
        // behind.
        snprintf(p->make, sizeof p->make, "%s", row.make);
        snprintf(p->model, sizeof p->model, "%s", row.model);
        if (row.companionJpeg) {
            // Runs once the names are in place, so whatever the parser stores in the context comes
            // on top of the table's values.
            parse_external_jpeg(p);
        }
    }
}

}  // namespace raw
