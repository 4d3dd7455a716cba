#pragma once

// What the metafile player spends, in nanoseconds of processor time, on
// each unit of the kinds of drawing the playback charges for. Each rate is
// at or above the slowest measured under Wine by
// tools/bench/metafile_rates_bench.sh (its figures beside each), so that a
// file's charges do not fall short of what the player spends on it.

// Pixels painted on the picture by a filled shape or a text rectangle
// (measured under 0.3 ns), by a blit (4 to 8 ns), and by a gradient's
// triangles (9 to 13.3 ns a pixel, triangles of 30 to 3000 pixels drawn
// straight or scaled by 0.99 to 1.5) and rectangles (1 to 3 ns).
constexpr double kPlainFillNanosecondsPerPixel = 1.0;
constexpr double kBlitNanosecondsPerPixel = 8.0;
constexpr double kGradientTriangleNanosecondsPerPixel = 16.0;
constexpr double kGradientRectangleNanosecondsPerPixel = 4.0;

// A flood fill, by every pixel of the picture, which it may reach from any
// point (4.6 to 4.8 ns a pixel filled, 7.5 on a loaded machine).
constexpr double kFloodFillNanosecondsPerPixel = 10.0;

// Glyphs drawn by a text record, weighed as their bound weighs them (each
// the square of the font's size on the device): 0.6 to 0.8 ns.
constexpr double kGlyphNanosecondsPerPixel = 2.0;

// A path read back flattened: GDI's flattening of its curves, the read of
// the points and the weigher's copy and walk of them, for each point the
// flattening makes (170 to 460 ns a point measured for paths of 5,000 to
// 20,000 curves on a loaded machine), and the memory all of that holds at
// its peak (some 90 bytes a point: 375 MiB for 20,000 curves of 220
// points each).
constexpr double kPathReadbackNanosecondsPerPoint = 460.0;
constexpr double kPathReadbackBytesPerPoint = 90.0;

// A path widened, whatever the pen: GDI makes an outline of each segment of
// its flattening, at most five points a point (4.5 to 5 measured for
// scattered lines widened again and again), at 420 to 760 ns a point made,
// and holds them as a path (six widenings of an 8 KB file's path took 1.1
// GiB: some 70 bytes a point).
constexpr double kWidenPointsPerPoint = 5.0;
constexpr double kWidenNanosecondsPerPoint = 760.0;
constexpr double kWidenBytesPerPoint = 90.0;

// A path filled: each row of each edge of its outline, scanned wherever it
// lies (8 to 12 ns a row up to 8 million rows, some 27 at 20 million), into
// a region of some 8 bytes for each.
constexpr double kFillNanosecondsPerEdgeRow = 15.0;
constexpr double kFillRegionBytesPerEdgeRow = 16.0;
// The rows of the edges of a figure with no inside (its points on one
// line, as Inkscape fills a 2-point line by default), which add nothing to
// the region: 3.5 to 5 ns a row for a line of 1 to 10 million rows
// filled, 3.4 for Inkscape's line to 12.5 million rows (pairs of the edges
// each row crosses charged besides).
constexpr double kFillNanosecondsPerLineEdgeRow = 6.0;

// Lines stroked with a pen wider than a pixel: each row of each segment,
// plus the pen's width (16 to 25 ns a row for polylines, 40 for a path, of
// up to 8 million rows; a 9-million-row stroke on a loaded machine, 140),
// into a region of some 27 to 33 bytes a row. A segment slanting far beyond
// the picture costs more the further across it runs: nothing upright (a
// rectangle), some 70 ns a row a third as far across as down, 100 to 190
// at 45 degrees (1 to 10 million rows, pens 6 to 300): its spans are
// charged besides (kStrokeNanosecondsPerLargeSegmentSpan).
constexpr double kStrokeNanosecondsPerSegmentRow = 60.0;
constexpr double kStrokeRegionBytesPerSegmentRow = 33.0;
// What a wide-pen stroke paints lies in the bands of its segments, each
// lengthened by this many pen widths for its caps and joins: a miter join
// reaches at most five pen widths past its corner at GDI's default miter
// limit of 10.
constexpr double kStrokeJoinReachPenWidths = 10.0;
// A widened segment's region holds a rectangle for each span of it that
// differs from the row above: as many as the fewer of its rows and columns,
// plus the pen's width. Past kRegionLargeFromRectangles of them each costs
// on top of its row, whatever the pen (2, 30 or 300 pixels), some 150 ns
// for a line at 45 degrees of 1 to 6 million rows (170 to 200 at 100,000 to
// a million, to the thread clock's 10 ms), 150 ns a span at 80 degrees
// (3 million rows, 528,981 columns: 80 ms), and 117 at 10 degrees (3
// million rows, 17 million columns: 350 ms); an upright line (one
// rectangle) 13 ns a row.
constexpr double kStrokeNanosecondsPerLargeSegmentSpan = 140.0;

// Lines stroked with a wide pen: the player joins each widened segment
// into the region of the segments before it, within a polyline as across
// figures, copying that region (metafile_outline_weight.cpp counts its
// rows; a line record of one figure is not charged it, see
// image/metafile/WEIGHING.md): each row of it, as a region record's joins, some 18 ns while the
// region stays under kRegionLargeFromRectangles (1,000 scattered lines 10
// pixels long with a 2-pixel pen, 60 to 110 ms), and past it 140 to 225 ns,
// each join then taking fresh memory (4,000 such lines 1 to 16 s, 10,000
// 4 to 83 s; 4,000 with a 30-pixel pen 1.5 to 72 s; polylines of 250 to
// 2,000 points swinging 1,300 to 2,600 rows 20 to 81 times 0.11 to 44.8 s,
// charged 3.8 to 62 s, some 190 ns a row for the fewest points; 10,000
// points over 80 swings, 99 to 144 s, charged 619 s). The same file's
// cost varies up to fiftyfold between runs on a loaded machine; these are
// the slowest.
constexpr double kStrokeJoinNanosecondsPerRegionRow = 20.0;
constexpr double kStrokeJoinLargeNanosecondsPerRegionRow = 300.0;

// A fill pays too for each pair of the edges each row crosses, each edge
// with each other one: 0.5 ns a row for each pair of a polygon of 50 to 500
// edges crossing 16,000 to 64,000 rows, some 1 ns for a path; on the
// picture, 0.75 to 0.9 ns for zigzags of 1,000 to 4,000 edges and for 400
// strips, upright or leaning, over its 2,990 rows, and some 1.15 ns for a
// plotted curve of 100,000 points swinging 500 times (its other charges
// taken off its time); on a quiet core none of these passes 0.7 ns. Edges
// that cross one another over the rows cost more, 1.1 to 1.7 ns a pair for
// an Inkscape polygon of 2,065 long strokes filled, which plays in about
// the budget of its picture; charged more, such drawings would be refused.
constexpr double kFillNanosecondsPerCrossingSquared = 1.0;

// An ellipse, arc, chord, pie or rounded rectangle drawn with a pen wider
// than a pixel: the perimeter of its device box by the rows the player
// sweeps for each point of it, the box's height, four times the pen's width
// and 30 more. The player's work grows with the square of the shape's size
// (for a 2-pixel pen, 20 us at a radius of 6 pixels, 2 to 3 ms at 100, 110
// to 340 ms at 800 to 1400) and with the pen (some 40 ns a perimeter pixel
// for each pixel of its width): 6 to 16 ns measured for circles of radius 6
// to 1400 with pens 2 to 1600 pixels wide, 33 for the smallest.
constexpr double kWidePenCurveNanosecondsPerPixelRow = 20.0;
constexpr double kWidePenCurveRowsPerPenPixel = 4.0;
constexpr double kWidePenCurveExtraRows = 30.0;

// A fill places each edge in a table of the rows edges start on, walking the
// rows before it: each edge by the start rows above its own of the edges
// placed before it (6 to 7 ns each, for polygons of 10,000 to 100,000 edges
// over 200 to 2,400 rows).
constexpr double kFillNanosecondsPerEdgeTableStep = 8.0;

// A path filled or made the clip: each row between its figures that no edge
// crosses, which the player walks as it builds the region (4.4 to 5.6 ns a
// row for gaps of 1 million to 2 billion rows, filled, stroked and filled,
// or made the clip).
constexpr double kFillNanosecondsPerRowBetweenFigures = 10.0;

// A region record's region, built one rectangle at a time, each joined to
// the region built so far (metafile_region_weight.h): each rectangle
// (copied by a save of the clip or a restore, joined to the clip, moved:
// some 180 ns a rectangle for 400 saves of a 15,000-rectangle clip, in
// fresh memory), and each pair of rectangles: 2 to 4 ns while the region
// stays under some 20,000 rectangles, 20 to 100 ns a pair past them, each
// join then taking fresh pages (1,000 to 20,000 rectangles 0.01 to 0.9 s,
// 22,000 3.2 s, 30,000 36 s and 40,000 70 s on a loaded machine, 3.6 to
// 5 s on a quiet one; scattered or in bands alike). Its region holds some 16 bytes for
// each rectangle, up to twice that while it grows; a frame joins some
// copies of its region moved by the pen. A complex clip costs the records
// drawn under it nothing measurable (20,000 small rectangles under a clip
// of 15,000 rectangles: 40 ms, 60 without it).
constexpr double kRegionNanosecondsPerRectangle = 250.0;
constexpr double kRegionNanosecondsPerRectanglePair = 8.0;
constexpr double kRegionLargeFromRectangles = 20000.0;
constexpr double kRegionLargeNanosecondsPerRectanglePair = 150.0;
constexpr double kRegionBytesPerRectangle = 32.0;
constexpr double kFrameJoinsPerRectangle = 8.0;
// The pixels a region record fills, paints, inverts or frames: 0.2 to
// 0.84 ns a pixel over the picture, some more on a process's first regions
// (an elliptic and a star region filled, framed and inverted on a
// 4000 x 3000 picture: 270 ms against 196 charged at 1 ns).
constexpr double kRegionPaintNanosecondsPerPixel = 2.0;

// Every record, on top of whatever else it is charged: what the player
// spends stepping to it (enumerating it, setting the transform it plays
// under), weighing it and following the state it sets, and the least a
// drawing record costs to set up. Measured over files of 10,000 to
// 1,000,000 records on the 4000 x 3000 picture, as the decoder plays them:
// 0.3 to 0.45 us a MOVETOEX, 0.4 to 0.5 a SELECTOBJECT, 0.5 to 0.85 a
// SETPIXELV, 1.2 to 2.0 a RECTANGLE of 4 x 4 pixels with a thin pen.
constexpr double kPlayerNanosecondsPerRecord = 2500.0;
// A SAVEDC or RESTOREDC more, for the device context the player copies or
// takes back (5.0 to 7.6 us each in all, in pairs), besides the clip it
// copies: LibreOffice writes one pair for each object it draws.
constexpr double kSaveOrRestoreNanoseconds = 6000.0;

// A path the player holds: each point 8 bytes and a byte for its kind, in
// arrays grown by doubling as records add to it. A save copies the path
// whole (PathHoldings): 33 ns a point for a closed path of 6,904 points
// saved 2,000 times, 114 to 116 ns for an open one of 20,000 to 200,000
// points saved 400 to 40 times (a loaded machine).
constexpr double kPathBytesPerPoint = 9.0;
constexpr double kOpenPathGrowth = 2.0;
constexpr double kPathCopyNanosecondsPerPoint = 150.0;
// The points a glyph's outline adds to a path (266 for '@', the most of the
// glyphs measured in the fonts Wine offers, 82 for 'W', 8 for a glyph the
// font lacks) and those a shape with no points of its own adds (an
// ellipse's four Béziers, a rounded rectangle's arcs and sides).
constexpr double kPathPointsPerGlyph = 320.0;
constexpr double kPathPointsPerShape = 32.0;

// A pattern brush or pen selected: the player converts its whole pattern
// to the picture's format and holds the converted copy, 4 bytes a pixel,
// while it stays selected: 1.1 ns a pixel for a 1024 x 1024 pattern; for a
// 4096 x 4096 one, each conversion in 64 MiB of fresh memory, some 2.2 (400
// selections in 14.7 s as the file was reported) and up to 45 on a loaded
// machine. Drawings select patterns of some 8 x 8 pixels.
constexpr double kPatternNanosecondsPerPixel = 50.0;
constexpr double kPatternBytesPerPixel = 4.0;
