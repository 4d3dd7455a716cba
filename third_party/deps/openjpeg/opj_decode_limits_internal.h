/*
 * The parts of the decode limits that OpenJPEG's own files use.
 */
#ifndef OPJ_DECODE_LIMITS_INTERNAL_H
#define OPJ_DECODE_LIMITS_INTERNAL_H

#include "opj_decode_limits.h"

/* The limits armed on the calling thread, or NULL. */
opj_decode_limits_t *opj_armed_decode_limits(void);

/* OpenJPEG's allocation functions as it wrote them, renamed where opj_malloc.c
 * is compiled; the functions of their own names count what they allocate. */
void *opj_unmetered_malloc(size_t size);
void *opj_unmetered_calloc(size_t count, size_t size);
void *opj_unmetered_realloc(void *ptr, size_t size);
void opj_unmetered_free(void *ptr);
void *opj_unmetered_aligned_malloc(size_t size);
void *opj_unmetered_aligned_realloc(void *ptr, size_t size);
void *opj_unmetered_aligned_32_malloc(size_t size);
void *opj_unmetered_aligned_32_realloc(void *ptr, size_t size);
void opj_unmetered_aligned_free(void *ptr);

/* opj_realloc, counting the bytes a block it moves held against the armed
 * limits' most_moved_bytes; t2.c is compiled to call this in its place. */
void *opj_moving_realloc(void *ptr, size_t size);

/* opj_tcd_init_decode_tile, once the armed plan check has admitted the
 * tile's planned shape; j2k.c is compiled to call this in its place. */
OPJ_BOOL opj_tcd_init_checked_decode_tile(opj_tcd_t *tcd, OPJ_UINT32 tileno, opj_event_mgr_t *manager);

/* opj_tcd_decode_tile, once the armed check has admitted the tile; j2k.c is
 * compiled to call this in its place. */
OPJ_BOOL opj_tcd_decode_checked_tile(opj_tcd_t *tcd, OPJ_UINT32 win_x0, OPJ_UINT32 win_y0, OPJ_UINT32 win_x1,
                                     OPJ_UINT32 win_y1, OPJ_UINT32 numcomps_to_decode,
                                     const OPJ_UINT32 *comps_indices, OPJ_BYTE *src, OPJ_UINT32 len,
                                     OPJ_UINT32 tileno, opj_codestream_index_t *cstr_info,
                                     opj_event_mgr_t *manager);

#endif
