/*
 * Supplies a camera's colour conversion and replacement black and white levels from built-in
 * tables. camera_matrix_for joins make and model into one name and walks kMatrixRows from the top:
 * the first matching row settles the levels, and the first matching row with coefficients hands
 * its matrix to camera_matrix_from_xyz and ends the walk. fixed_camera_matrix takes another path
 * and copies a ready camera-to-RGB table, chosen by index, into the context. The two are kept
 * apart by keep_raw_color: fixed_camera_matrix clears it, and finishForKnownCamera runs the lookup
 * only while it is set, so a fixed table chosen earlier is not replaced.
 */
#include <cstdio>
#include <cstring>

#include "image/raw/identify/identify.h"
#include "image/raw/process/colour_matrix.h"

namespace raw {

namespace {

// One row of the colour-matrix table: a "make model" prefix, levels that
// replace the file's when not 0, and a camera-to-XYZ (D65) matrix in
// 1/10000, up to four rows of three. A row whose coefficients are all 0
// carries levels only: its camera takes the matrix of the next row whose
// prefix it also starts with (the maker's family row), or none.
struct MatrixRow {
    // Compared from the first character and with case, so "KODAK" and "Kodak" rows are distinct. A
    // short prefix covers a range of models: "NIKON D3" also matches a "NIKON D3X".
    const char* prefix;
    // Since 0 means "not stated", a row cannot force a black level of 0.
    uint16_t black;
    // Overrides the default that applyDefaultsAndSizeFixes has set by the time of the lookup: a
    // 12-bit file that got 4095 there ends with 4000 if it is a "Canon EOS 10D".
    uint16_t white;
    // Stored row by row, three values to a camera colour, with 10000 standing for 1.0. A row that
    // lists nine values gets zeros for the last three, so its fourth colour is empty; "Canon
    // PowerShot A50" fills all twelve.
    int16_t coefficients[12];
};

// One value other than 0 makes the row count as a matrix. An empty {} sets all twelve to 0, and
// such a row carries levels at most.
bool hasCoefficients(const MatrixRow& row)
{
    for (int16_t c : row.coefficients) {
        if (c) {
            return true;
        }
    }
    return false;
}

// Rows are tried in order, so a longer prefix stands before a shorter one
// that it extends.
const MatrixRow kMatrixRows[] = {
    {"Apple QuickTake", 0, 0, {}},
    {"Canon EOS D2000", 0, 0, {}},
    {"Canon EOS D6000", 0, 0, {}},
    {"Canon EOS D30", 0, 0, {}},
    {"Canon EOS D60", 0, 4000, {}},
    {"Canon EOS 5D Mark II", 0, 15600, {4716, 603, -830, -7798, 15474, 2480, -1496, 1937, 6651}},
    {"Canon EOS 5D", 0, 3692, {6347, -479, -972, -8297, 15954, 2480, -1968, 2131, 7649}},
    {"Canon EOS 10D", 0, 4000, {}},
    {"Canon EOS 20Da", 0, 0, {}},
    {"Canon EOS 20D", 0, 4095, {}},
    {"Canon EOS 30D", 0, 0, {}},
    {"Canon EOS 40D", 0, 16224, {}},
    {"Canon EOS 50D", 0, 15763, {}},
    {"Canon EOS 300D", 0, 4000, {}},
    {"Canon EOS 350D", 0, 4095, {}},
    {"Canon EOS 400D", 0, 3726, {}},
    {"Canon EOS 450D", 0, 14605, {}},
    {"Canon EOS 1000D", 0, 3651, {}},
    {"Canon EOS-1Ds Mark III", 0, 15280, {}},
    {"Canon EOS-1Ds Mark II", 0, 3712, {}},
    {"Canon EOS-1D Mark II N", 0, 3712, {}},
    {"Canon EOS-1D Mark III", 0, 15280, {}},
    {"Canon EOS-1D Mark II", 0, 3712, {}},
    {"Canon EOS-1DS", 0, 3616, {}},
    {"Canon EOS-1D", 0, 3616, {}},
    {"Canon EOS", 0, 0, {8197, -2000, -1118, -6714, 14335, 2592, -2536, 3178, 8266}},
    {"Canon PowerShot A50", 0, 0, {-5300, 9846, 1776, 3436, 684, 3939, -5540, 9879, 6200, -1404, 11175, 217}},
    {"Canon PowerShot A5", 0, 0, {}},
    {"Canon PowerShot G10", 0, 0, {}},
    {"Canon PowerShot G1", 0, 0, {}},
    {"Canon PowerShot G2", 0, 0, {}},
    {"Canon PowerShot G3", 0, 0, {}},
    {"Canon PowerShot G5", 0, 0, {}},
    {"Canon PowerShot G6", 0, 0, {}},
    {"Canon PowerShot G9", 0, 0, {}},
    {"Canon PowerShot Pro1", 0, 0, {}},
    {"Canon PowerShot Pro70", 34, 0, {}},
    {"Canon PowerShot Pro90", 0, 0, {}},
    {"Canon PowerShot S30", 0, 0, {}},
    {"Canon PowerShot S40", 0, 0, {}},
    {"Canon PowerShot S45", 0, 0, {}},
    {"Canon PowerShot S50", 0, 0, {}},
    {"Canon PowerShot S60", 0, 0, {}},
    {"Canon PowerShot S70", 0, 0, {}},
    {"Canon PowerShot A610", 0, 0, {}},
    {"Canon PowerShot A620", 0, 0, {}},
    {"Canon PowerShot A630", 0, 0, {}},
    {"Canon PowerShot A640", 0, 0, {}},
    {"Canon PowerShot A650", 0, 0, {}},
    {"Canon PowerShot A720", 0, 0, {}},
    {"Canon PowerShot S3 IS", 0, 0, {}},
    {"CINE 650", 0, 0, {}},
    {"CINE 660", 0, 0, {}},
    {"CINE", 0, 0, {}},
    {"Contax N Digital", 0, 3870, {}},
    {"EPSON R-D1", 0, 0, {}},
    {"FUJIFILM FinePix E550", 0, 0, {}},
    {"FUJIFILM FinePix E900", 0, 0, {}},
    {"FUJIFILM FinePix F8", 0, 0, {}},
    {"FUJIFILM FinePix F7", 0, 0, {}},
    {"FUJIFILM FinePix S100FS", 514, 0, {}},
    {"FUJIFILM FinePix S20Pro", 0, 0, {}},
    {"FUJIFILM FinePix S2Pro", 128, 0, {}},
    {"FUJIFILM FinePix S3Pro", 0, 0, {}},
    {"FUJIFILM FinePix S5Pro", 0, 0, {}},
    {"FUJIFILM FinePix S5000", 0, 0, {}},
    {"FUJIFILM FinePix S5100", 0, 15872, {}},
    {"FUJIFILM FinePix S5500", 0, 15872, {}},
    {"FUJIFILM FinePix S5200", 0, 0, {}},
    {"FUJIFILM FinePix S5600", 0, 0, {}},
    {"FUJIFILM FinePix S6", 0, 0, {}},
    {"FUJIFILM FinePix S7000", 0, 0, {}},
    {"FUJIFILM FinePix S9000", 0, 0, {}},
    {"FUJIFILM FinePix S9500", 0, 0, {}},
    {"FUJIFILM FinePix S9100", 0, 0, {}},
    {"FUJIFILM FinePix S9600", 0, 0, {}},
    {"FUJIFILM IS-1", 0, 0, {}},
    {"FUJIFILM IS Pro", 0, 0, {}},
    {"Imacon Ixpress", 0, 0, {}},
    {"KODAK NC2000", 0, 0, {}},
    {"Kodak DCS315C", 8, 0, {}},
    {"Kodak DCS330C", 8, 0, {}},
    {"KODAK DCS420", 0, 0, {}},
    {"KODAK DCS460", 0, 0, {}},
    {"KODAK EOSDCS1", 0, 0, {}},
    {"KODAK EOSDCS3B", 0, 0, {}},
    {"Kodak DCS520C", 180, 0, {24542, -10860, -3401, -1490, 11370, -297, 2858, -605, 3225}},
    {"Kodak DCS560C", 188, 0, {}},
    {"Kodak DCS620C", 180, 0, {}},
    {"Kodak DCS620X", 185, 0, {}},
    {"Kodak DCS660C", 214, 0, {}},
    {"Kodak DCS720X", 0, 0, {}},
    {"Kodak DCS760C", 0, 0, {}},
    {"Kodak DCS Pro SLR", 0, 0, {}},
    {"Kodak DCS Pro 14nx", 0, 0, {}},
    {"Kodak DCS Pro 14", 0, 0, {}},
    {"Kodak ProBack645", 0, 0, {}},
    {"Kodak ProBack", 0, 0, {}},
    {"KODAK P712", 0, 0, {}},
    {"KODAK P850", 0, 3964, {}},
    {"KODAK P880", 0, 4095, {}},
    {"Leaf CMost", 0, 0, {}},
    {"Leaf Valeo 6", 0, 0, {}},
    {"Leaf Aptus 54S", 0, 0, {}},
    {"Leaf Aptus 65", 0, 0, {}},
    {"Leaf Aptus 75", 0, 0, {}},
    {"Leaf", 0, 0, {8236, 1746, -1314, -8251, 15953, 2428, -3673, 5786, 5771}},
    {"Mamiya ZD", 0, 0, {}},
    {"Micron 2010", 110, 0, {}},
    {"Minolta DiMAGE 5", 0, 3965, {}},
    {"Minolta DiMAGE 7Hi", 0, 3965, {}},
    {"Minolta DiMAGE 7", 0, 3965, {}},
    {"Minolta DiMAGE A1", 0, 3979, {}},
    {"MINOLTA DiMAGE A200", 0, 0, {}},
    {"Minolta DiMAGE A2", 0, 3983, {}},
    {"Minolta DiMAGE Z2", 0, 0, {}},
    {"MINOLTA DYNAX 5", 0, 4091, {}},
    {"MINOLTA DYNAX 7", 0, 4091, {}},
    {"NIKON D100", 0, 0, {}},
    {"NIKON D1H", 0, 0, {}},
    {"NIKON D1X", 0, 0, {}},
    {"NIKON D1", 0, 0, {}},
    {"NIKON D2H", 0, 0, {}},
    {"NIKON D2X", 0, 0, {}},
    {"NIKON D40X", 0, 0, {}},
    {"NIKON D40", 0, 0, {}},
    {"NIKON D50", 0, 0, {}},
    {"NIKON D60", 0, 0, {}},
    {"NIKON D700", 0, 0, {}},
    {"NIKON D70", 0, 0, {}},
    {"NIKON D80", 0, 0, {}},
    {"NIKON D90", 0, 3840, {}},
    {"NIKON D200", 0, 4028, {}},
    {"NIKON D300", 0, 0, {}},
    {"NIKON D3", 0, 0, {}},
    {"NIKON E950", 0, 989, {}},
    {"NIKON E995", 0, 0, {}},
    {"NIKON E2100", 0, 0, {}},
    {"NIKON E2500", 0, 0, {}},
    {"NIKON E4300", 0, 0, {}},
    {"NIKON E4500", 0, 0, {}},
    {"NIKON E5000", 0, 0, {}},
    {"NIKON E5400", 0, 0, {}},
    {"NIKON E5700", 0, 0, {}},
    {"NIKON E8400", 0, 0, {}},
    {"NIKON E8700", 0, 0, {}},
    {"NIKON E8800", 0, 0, {}},
    {"NIKON COOLPIX P6000", 0, 0, {}},
    {"OLYMPUS C5050", 0, 0, {}},
    {"OLYMPUS C5060", 0, 0, {}},
    {"OLYMPUS C7070", 0, 0, {}},
    {"OLYMPUS C70", 0, 0, {}},
    {"OLYMPUS C80", 0, 0, {}},
    {"OLYMPUS E-10", 0, 65472, {}},
    {"OLYMPUS E-1", 0, 65520, {}},
    {"OLYMPUS E-20", 0, 65472, {}},
    {"OLYMPUS E-300", 0, 0, {}},
    {"OLYMPUS E-330", 0, 0, {}},
    {"OLYMPUS E-3", 0, 3993, {}},
    {"OLYMPUS E-400", 0, 65520, {}},
    {"OLYMPUS E-410", 0, 3946, {}},
    {"OLYMPUS E-420", 0, 4055, {}},
    {"OLYMPUS E-500", 0, 0, {}},
    {"OLYMPUS E-510", 0, 3946, {}},
    {"OLYMPUS E-520", 0, 4050, {}},
    {"OLYMPUS SP350", 0, 0, {}},
    {"OLYMPUS SP3", 0, 0, {}},
    {"OLYMPUS SP500UZ", 0, 4095, {}},
    {"OLYMPUS SP510UZ", 0, 4094, {}},
    {"OLYMPUS SP550UZ", 0, 4094, {}},
    {"OLYMPUS SP560UZ", 0, 4089, {}},
    {"OLYMPUS SP570UZ", 0, 0, {}},
    {"PENTAX *ist DL2", 0, 0, {}},
    {"PENTAX *ist DL", 0, 0, {}},
    {"PENTAX *ist DS2", 0, 0, {}},
    {"PENTAX *ist DS", 0, 0, {}},
    {"PENTAX *ist D", 0, 0, {}},
    {"PENTAX K10D", 0, 0, {}},
    {"PENTAX K1", 0, 0, {}},
    {"PENTAX K20D", 0, 0, {}},
    {"PENTAX K200D", 0, 0, {}},
    {"PENTAX K2000", 0, 0, {}},
    {"PENTAX K-m", 0, 0, {}},
    {"Panasonic DMC-FZ8", 0, 63472, {}},
    {"Panasonic DMC-FZ18", 0, 0, {}},
    {"Panasonic DMC-FZ28", 15, 4095, {}},
    {"Panasonic DMC-FZ30", 0, 63820, {}},
    {"Panasonic DMC-FZ50", 0, 65520, {}},
    {"Panasonic DMC-L10", 15, 3990, {}},
    {"Panasonic DMC-L1", 0, 63484, {}},
    {"Panasonic DMC-LC1", 0, 0, {}},
    {"Panasonic DMC-LX1", 0, 63472, {}},
    {"Panasonic DMC-LX2", 0, 0, {}},
    {"Panasonic DMC-LX3", 15, 4095, {}},
    {"Panasonic DMC-FX150", 15, 4095, {}},
    {"Panasonic DMC-G1", 15, 4095, {}},
    {"Phase One H 20", 0, 0, {}},
    {"Phase One P 2", 0, 0, {}},
    {"Phase One P 30", 0, 0, {}},
    {"Phase One P 45", 0, 0, {}},
    {"SAMSUNG GX-1", 0, 0, {}},
    {"Sinar", 0, 0, {}},
    {"SONY DSC-F828", 491, 0, {}},
    {"SONY DSC-R1", 512, 0, {}},
    {"SONY DSC-V3", 0, 0, {}},
    {"SONY DSLR-A100", 0, 4075, {}},
    {"SONY DSLR-A200", 0, 0, {}},
    {"SONY DSLR-A300", 0, 0, {}},
    {"SONY DSLR-A350", 0, 4092, {}},
    {"SONY DSLR-A700", 254, 8190, {}},
    {"SONY DSLR-A900", 254, 8190, {}},
};

// Camera-to-RGB tables of cameras with no matrix row, read as three rows of
// color_count values.
const float kFixedCameraMatrices[4][12] = {
    {1.4032f, -0.2231f, -0.1016f, -0.5263f, 1.4816f, 0.017f, -0.0112f, 0.0183f, 0.9113f},
    {2.25f, 0.75f, -1.75f, -0.25f, -0.25f, 0.75f, 0.75f, -0.25f, -0.25f, -1.75f, 0.75f, 2.25f},
    {1.893f, -0.418f, -0.476f, -0.495f, 1.773f, -0.278f, -1.017f, -0.655f, 2.672f},
    {-1.936280f, 1.800443f, -1.448486f, 2.584324f, 1.405365f, -0.524955f, -0.289090f, 0.408680f, -1.204965f, 1.082304f,
     2.941367f, -1.818705f},
};

}  // namespace

// Expects make and model as normaliseMaker leaves them: with the maker still inside the model, the
// name would be "NIKON NIKON D90" and match no row. As an example, "Canon EOS 10D" first meets its
// own row, which sets white_level to 4000 but has no coefficients, and then reaches "Canon EOS",
// whose matrix is used. When no matching row has coefficients, no matrix is set here, though the
// levels may have changed.
void camera_matrix_for(raw_context* p, const char* make, const char* model)
{
    // normaliseMaker ends both strings by index 63, so the joined name has at most 63 + 1 + 63 =
    // 127 characters and fits.
    char name[160];
    snprintf(name, sizeof name, "%s %s", make, model);
    // Levels come from the first match alone, even when that row states none. For "Canon EOS 20Da"
    // the first row leaves both at 0, and the 4095 of the "Canon EOS 20D" row, whose prefix fits
    // too, is passed over.
    bool levelsTaken = false;
    for (const MatrixRow& row : kMatrixRows) {
        if (strncmp(name, row.prefix, strlen(row.prefix)) != 0) {
            continue;
        }
        if (!levelsTaken) {
            levelsTaken = true;
            if (row.black) {
                p->black_level = row.black;
            }
            if (row.white) {
                p->white_level = row.white;
            }
        }
        // Going on instead of stopping lets a shorter prefix further down supply the matrix, while
        // levelsTaken keeps that row from touching the levels.
        if (!hasCoefficients(row)) {
            continue;
        }
        double cameraXyz[4][3];
        for (int i = 0; i < 12; ++i) {
            // Index i folds into row i / 3 and column i % 3: the fifth value of "Canon EOS 5D Mark
            // II", 15474 at index 4, lands in row 1, column 1 as 1.5474. The divisor has to be a
            // double, as an integer division would cut this to 1.
            cameraXyz[i / 3][i % 3] = row.coefficients[i] / 10000.0;
        }
        camera_matrix_from_xyz(p, cameraXyz);
        // Without this return a "Canon EOS 5D" would go on to the "Canon EOS" row and have its own
        // matrix replaced by the family's.
        return;
    }
}

// The index is not checked and must be 0 to 3. Tables 0 and 2 hold nine values, for three colours,
// and tables 1 and 3 hold twelve, for four, so color_count must already suit the chosen table when
// this is called.
void fixed_camera_matrix(raw_context* p, int index)
{
    p->keep_raw_color = 0;
    // A count outside 1 to 4 is read as 3. This keeps the table index at or below 2 * 4 + 3 = 11,
    // the last element, and the column within four.
    const int colours = p->color_count >= 1 && p->color_count <= 4 ? p->color_count : 3;
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < colours; ++c) {
            // The colour count is also the row length: output row 1 starts at index 3 for three
            // colours and at index 4 for four. A wrong count would therefore shift every row after
            // the first. Columns beyond the count keep their earlier values.
            p->camera_to_rgb[i][c] = kFixedCameraMatrices[index][i * colours + c];
        }
    }
}

}  // namespace raw
