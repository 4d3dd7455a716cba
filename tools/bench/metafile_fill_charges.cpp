#include "tools/bench/metafile_fill_charges.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "image/metafile/metafile_cost_rates.h"
#include "image/metafile/metafile_record_weight.h"
#include "image/metafile/metafile_text_bound.h"
#include "tools/bench/bench_clock.h"
#include "utility/scoped_resource.h"

namespace {

enum class FillKind { Polygon, Path, Gradient, Other };
constexpr const char* kKindNames[] = {"polygon fills", "paths filled or clipped", "gradients", "other records"};
constexpr size_t kKinds = 4;

FillKind kindOf(DWORD type)
{
    switch (type) {
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
        return FillKind::Polygon;
    case EMR_FILLPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_SELECTCLIPPATH:
        return FillKind::Path;
    case EMR_GRADIENTFILL:
        return FillKind::Gradient;
    default:
        return FillKind::Other;
    }
}

struct EnhMetaFileTraits {
    using pointer = HENHMETAFILE;
    static pointer invalid() noexcept { return nullptr; }
    static void close(pointer metafile) noexcept { ::DeleteEnhMetaFile(metafile); }
};
using ScopedEnhMetaFile = utility::ScopedResource<EnhMetaFileTraits>;

// One play: each record's charge and time, in the order they play.
struct Play {
    MetafileRecordWeigher weigher;
    std::vector<double> charges;
    std::vector<double> milliseconds;
    std::vector<DWORD> types;
};

int CALLBACK playWeighed(HDC dc, HANDLETABLE* handles, const ENHMETARECORD* record, int handleCount, LPARAM data)
{
    auto* play = reinterpret_cast<Play*>(data);
    const RecordWeight weight = play->weigher.weigh(dc, *record);
    const BoundedTextFont font(dc, *record);
    const double start = benchNowMs();
    PlayEnhMetaFileRecord(dc, handles, record, static_cast<UINT>(handleCount));
    play->milliseconds.push_back(benchNowMs() - start);
    play->charges.push_back(weight.nanoseconds + font.glyphPixels() * kGlyphNanosecondsPerPixel);
    play->types.push_back(record->iType);
    return 1;
}

Play playOnce(HENHMETAFILE metafile, int width, int height)
{
    utility::ScopedGdiObject bitmap;
    utility::ScopedMemoryDc memory;
    {
        HDC screen = GetDC(nullptr);
        bitmap.reset(CreateCompatibleBitmap(screen, width, height));
        memory.reset(CreateCompatibleDC(screen));
        ReleaseDC(nullptr, screen);
    }
    const RECT area{0, 0, width, height};
    HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    PatBlt(memory.get(), 0, 0, width, height, WHITENESS);
    Play play{MetafileRecordWeigher(area), {}, {}, {}};
    EnumEnhMetaFile(memory.get(), metafile, playWeighed, &play, &area);
    SelectObject(memory.get(), previous);
    return play;
}

}  // namespace

void printFillChargesAgainstCost(const char* title, const std::vector<ChargedMetafile>& files, int rounds)
{
    std::printf("\n%s: charge against cost per kind (each record the fastest of %d plays, wall time)\n", title,
                rounds);
    std::printf("%-58s %-24s %12s %12s %8s\n", "file", "kind", "charge ms", "cost ms", "ratio");
    for (const ChargedMetafile& file : files) {
        ScopedEnhMetaFile metafile(
            SetEnhMetaFileBits(static_cast<UINT>(file.bytes.size()), reinterpret_cast<const BYTE*>(file.bytes.data())));
        if (!metafile) {
            std::printf("%-58s not a metafile GDI loads\n", file.name.c_str());
            continue;
        }
        Play fastest = playOnce(metafile.get(), file.width, file.height);
        for (int round = 1; round < rounds; ++round) {
            const Play again = playOnce(metafile.get(), file.width, file.height);
            for (size_t i = 0; i < fastest.milliseconds.size() && i < again.milliseconds.size(); ++i) {
                fastest.milliseconds[i] = std::min(fastest.milliseconds[i], again.milliseconds[i]);
            }
        }
        double charged[kKinds] = {};
        double spent[kKinds] = {};
        bool present[kKinds] = {};
        for (size_t i = 0; i < fastest.types.size(); ++i) {
            const auto kind = static_cast<size_t>(kindOf(fastest.types[i]));
            charged[kind] += fastest.charges[i] / 1e6;
            spent[kind] += fastest.milliseconds[i];
            present[kind] = true;
        }
        for (size_t kind = 0; kind < kKinds; ++kind) {
            if (!present[kind]) {
                continue;
            }
            const double ratio = spent[kind] > 0 ? charged[kind] / spent[kind] : std::numeric_limits<double>::infinity();
            std::printf("%-58s %-24s %12.3f %12.3f %8.2f\n", file.name.c_str(), kKindNames[kind], charged[kind],
                        spent[kind], ratio);
        }
        std::fflush(stdout);
    }
}
