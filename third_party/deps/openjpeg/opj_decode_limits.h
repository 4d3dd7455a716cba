/*
 * Limits on what one decode may spend, added to OpenJPEG where Vantor builds
 * it (third_party/deps/openjpeg.sh). A thread arms its own limits around the
 * calls that decode one picture; while they are armed, every allocation
 * OpenJPEG makes on that thread is counted against a cap, and every tile is
 * shown to a check as its coding parameters plan it, before OpenJPEG
 * allocates its structures, and again as OpenJPEG has set it up, before its
 * packets are read; a tile is not decoded once an allocation has been refused.
 * Written for OpenJPEG 2.5.0 (openjpeg.sh refuses to build another).
 * The library is built without worker threads, so a decode allocates on the
 * thread that called it.
 */
#ifndef OPJ_DECODE_LIMITS_H
#define OPJ_DECODE_LIMITS_H

#include "openjpeg.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * What the tier-2 decoding of one tile walks, read from the tile's coding
 * parameters and the precincts and code-blocks OpenJPEG has built from them
 * for that tile.
 */
typedef struct opj_tile_shape {
    OPJ_UINT32 tile_index;
    /* The quality layers of the coding style the tile is decoded with. */
    OPJ_UINT32 layers;
    /* The packet iterator's passes: one, and one more a progression order change. */
    OPJ_UINT32 passes;
    OPJ_UINT32 components;
    /* The most resolution levels of a component. */
    OPJ_UINT32 resolutions;
    /* Whether a pass steps through positions (RPCL, PCRL and CPRL orders). */
    OPJ_BOOL walks_positions;
    /* The packets of one layer: every resolution level of every component
     * counts its precincts, and at least one. */
    OPJ_UINT64 packets_per_layer;
    /* The packets the passes walk, counted alike: each pass its layers, from
     * the first, of the resolution levels and components it covers (pi.c). */
    OPJ_UINT64 walked_packets;
    /* The precincts of every band, and their code-blocks. */
    OPJ_UINT64 band_precincts;
    OPJ_UINT64 code_blocks;
    /* The positions a position-driven pass steps through for each resolution
     * level and component: the tile's extent on the reference grid over the
     * smallest precinct step, as the packet iterator steps. */
    OPJ_UINT64 positions;
    /* The nodes of the precincts' inclusion and most-significant-bit tag
     * trees, and the coding passes the tile's code-blocks can hold: for each,
     * three a bit-plane of its band but the first's two. */
    OPJ_UINT64 tag_tree_nodes;
    OPJ_UINT64 coding_passes;
    /* The bytes the tile's packets are read from: its tile-parts' data and
     * the packet headers a PPT or PPM segment carries for it. */
    OPJ_UINT64 stored_bytes;
} opj_tile_shape_t;

/* The sizes of OpenJPEG's structures, as compiled, that a tile's set-up and
 * packets allocate: each code-block holds its segments (the first block of
 * them allocated with it) and the chunks of data its packets bring. */
typedef struct opj_tile_structure_sizes {
    OPJ_UINT32 code_block;
    OPJ_UINT32 segment;
    OPJ_UINT32 first_segments;
    OPJ_UINT32 chunk;
    OPJ_UINT32 precinct;
    OPJ_UINT32 tag_tree;
    OPJ_UINT32 tag_tree_node;
    OPJ_UINT32 resolution;
} opj_tile_structure_sizes_t;

OPJ_API opj_tile_structure_sizes_t OPJ_CALLCONV opj_tile_structure_sizes(void);

/* Answers whether the tile may be decoded; a false answer ends the decode with an error. */
typedef OPJ_BOOL (*opj_tile_check_fn)(const opj_tile_shape_t *shape, void *user);

typedef struct opj_decode_limits {
    /* Set by the caller before arming; most_bytes may be changed while armed. */
    OPJ_UINT64 most_bytes;
    /* Shown each tile's shape as its coding parameters plan it, before
     * OpenJPEG allocates its precincts and code-blocks; may raise most_bytes. */
    opj_tile_check_fn plan_tile;
    /* Shown each tile's shape as OpenJPEG has set it up, before its packets are read. */
    opj_tile_check_fn check_tile;
    /* The most bytes the packets' reading (t2.c) may move by growing its
     * code-blocks' segment and chunk arrays, over the decode; may be raised
     * while armed. OpenJPEG grows a code-block's segments ten at a time, so
     * what it moves grows with the square of the segments. */
    OPJ_UINT64 most_moved_bytes;
    void *user;
    /* Kept while armed: the bytes allocated and not yet freed, their peak,
     * and whether an allocation was refused for passing most_bytes; the
     * bytes the packets' reading moved, and whether a growth was refused for
     * passing most_moved_bytes. */
    OPJ_UINT64 bytes;
    OPJ_UINT64 peak_bytes;
    OPJ_BOOL refused;
    OPJ_UINT64 moved_bytes;
    OPJ_BOOL moves_refused;
    OPJ_UINT32 serial;
} opj_decode_limits_t;

/* Arms the limits for the calling thread, counting from nothing, until
 * opj_disarm_decode_limits. A block allocated while they are armed and freed
 * after is not counted again. */
OPJ_API void OPJ_CALLCONV opj_arm_decode_limits(opj_decode_limits_t *limits);
OPJ_API void OPJ_CALLCONV opj_disarm_decode_limits(void);

#ifdef __cplusplus
}
#endif

#endif
