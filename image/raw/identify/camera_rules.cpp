#include <cstdio>
#include <cstring>

#include "image/raw/identify/identify.h"
#include "image/raw/process/colour_matrix.h"

namespace raw {

namespace {

// One row of the colour-matrix table: a "make model" prefix, levels that
// replace the file's when not 0, and a camera-to-XYZ matrix in 1/10000.
struct MatrixRow {
    const char* prefix;
    uint16_t black;
    uint16_t white;
    int16_t coefficients[12];
};

// Rows are tried in order, so a longer prefix stands before a shorter one
// that it extends. Cameras join the table with their rules.
const MatrixRow kMatrixRows[] = {
    {"Canon EOS 5D Mark II", 0, 15600, {4716, 603, -830, -7798, 15474, 2480, -1496, 1937, 6651}},
    {"Canon EOS 5D", 0, 3692, {6347, -479, -972, -8297, 15954, 2480, -1968, 2131, 7649}},
    {"Canon EOS", 0, 0, {8197, -2000, -1118, -6714, 14335, 2592, -2536, 3178, 8266}},
    {"Canon PowerShot A50", 0, 0, {-5300, 9846, 1776, 3436, 684, 3939, -5540, 9879, 6200, -1404, 11175, 217}},
    {"Kodak DCS520C", 180, 0, {24542, -10860, -3401, -1490, 11370, -297, 2858, -605, 3225}},
    {"Leaf", 0, 0, {8236, 1746, -1314, -8251, 15953, 2428, -3673, 5786, 5771}},
};

}  // namespace

bool apply_camera_rules(raw_context*, const char*, int32_t)
{
    // The rules of individual cameras (sizes, margins, patterns, loaders)
    // are added camera by camera; a file of a camera without a rule keeps
    // what its own structures said.
    return false;
}

void camera_matrix_for(raw_context* p, const char* make, const char* model)
{
    char name[160];
    snprintf(name, sizeof name, "%s %s", make, model);
    for (const MatrixRow& row : kMatrixRows) {
        if (strncmp(name, row.prefix, strlen(row.prefix)) != 0) {
            continue;
        }
        if (row.black) {
            p->black_level = row.black;
        }
        if (row.white) {
            p->white_level = row.white;
        }
        double cameraXyz[4][3];
        for (int i = 0; i < 12; ++i) {
            cameraXyz[i / 3][i % 3] = row.coefficients[i] / 10000.0;
        }
        camera_matrix_from_xyz(p, cameraXyz);
        return;
    }
}

}  // namespace raw
