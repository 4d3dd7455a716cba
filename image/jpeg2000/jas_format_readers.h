#pragma once

#include <cstdint>
#include <string>

class PixFile;
class PixStreamReader;
struct JasRaster;

// The members of the JPEG 2000 family, with the type ids the image library
// gives them.
enum class JasFormat : uint32_t {
    Unknown = 0,
    Jp2 = 11,
    CodeStream = 12,
    Pgx = 13,
    Pnm = 14,
    SunRaster = 15,
};

// Tells the format from the first bytes at the stream's position (which it
// leaves where it was).
JasFormat jasProbeFormat(PixFile& stream);

// The details of two refusals that the picture's own message gives: a
// picture of more components than the library draws, and one whose decode
// would hold more than kJasMostOpenJpegBytes (jas_decode_allowance.h).
constexpr char kJasTooManyComponents[] = "error: too many components";
constexpr char kJasPastMemoryCeiling[] = "error: decoding the picture takes more than 1.25 GiB";

// Each reader fills `raster` from the stream's position: the components'
// sizes and precisions always, the samples unless headerOnly. False for a
// file it cannot read, with a detail in `error` where one is known.
bool jasReadOpenJpeg(PixFile& stream, JasFormat format, bool headerOnly, JasRaster& raster, std::string& error);
bool jasReadPnm(PixStreamReader& reader, bool headerOnly, JasRaster& raster);
bool jasReadPgx(PixStreamReader& reader, bool headerOnly, JasRaster& raster);
bool jasReadSunRaster(PixStreamReader& reader, bool headerOnly, JasRaster& raster);
