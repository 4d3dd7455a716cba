/*
 * OpenJPEG's allocation functions, counting against the limits armed on the
 * calling thread. Each block carries a header in front of what its caller
 * sees: its size, the serial of the limits it was counted against (0 when
 * none were armed) and the header's offset from the block's start, which
 * keeps the alignment the caller asked for.
 */
#include "opj_includes.h"
#include "opj_decode_limits_internal.h"

typedef struct opj_block_header {
    size_t size;
    OPJ_UINT32 offset;
    OPJ_UINT32 serial;
} opj_block_header_t;

/* Room for the header in front of a block aligned to 16 bytes (or less), and
 * to 32 bytes. */
#define OPJ_HEADER_ROOM_16 ((size_t)16)
#define OPJ_HEADER_ROOM_32 ((size_t)32)
typedef char opj_header_fits_its_room[sizeof(opj_block_header_t) <= OPJ_HEADER_ROOM_16 ? 1 : -1];

static _Thread_local opj_decode_limits_t *opj_limits;
static OPJ_UINT32 opj_last_serial;

opj_decode_limits_t *opj_armed_decode_limits(void)
{
    return opj_limits;
}

void OPJ_CALLCONV opj_arm_decode_limits(opj_decode_limits_t *limits)
{
    limits->bytes = 0;
    limits->peak_bytes = 0;
    limits->refused = OPJ_FALSE;
    limits->moved_bytes = 0;
    limits->moves_refused = OPJ_FALSE;
    /* Two threads arming at once must not share a serial. */
    limits->serial = __atomic_add_fetch(&opj_last_serial, 1U, __ATOMIC_RELAXED);
    if (limits->serial == 0) {
        limits->serial = __atomic_add_fetch(&opj_last_serial, 1U, __ATOMIC_RELAXED);
    }
    opj_limits = limits;
}

void OPJ_CALLCONV opj_disarm_decode_limits(void)
{
    opj_limits = NULL;
}

static opj_block_header_t *opj_header_of(void *ptr)
{
    return (opj_block_header_t *)ptr - 1;
}

static OPJ_BYTE *opj_block_start(void *ptr)
{
    return (OPJ_BYTE *)ptr - opj_header_of(ptr)->offset;
}

/* Whether `more` bytes fit under the armed cap; counts a refusal. */
static OPJ_BOOL opj_limits_admit(size_t more)
{
    opj_decode_limits_t *limits = opj_limits;
    if (limits == NULL || more == 0) {
        return OPJ_TRUE;
    }
    if (limits->bytes > limits->most_bytes || (OPJ_UINT64)more > limits->most_bytes - limits->bytes) {
        limits->refused = OPJ_TRUE;
        return OPJ_FALSE;
    }
    return OPJ_TRUE;
}

/* Whether the block was counted against the limits armed now. */
static OPJ_BOOL opj_counted_now(const opj_block_header_t *header)
{
    return opj_limits != NULL && header->serial == opj_limits->serial;
}

/* Writes the header of a block just allocated at `start` and counts it. */
static void *opj_count_block(OPJ_BYTE *start, size_t offset, size_t size)
{
    opj_block_header_t *header;
    if (start == NULL) {
        return NULL;
    }
    header = opj_header_of(start + offset);
    header->size = size;
    header->offset = (OPJ_UINT32)offset;
    header->serial = 0;
    if (opj_limits != NULL) {
        header->serial = opj_limits->serial;
        opj_limits->bytes += size;
        if (opj_limits->bytes > opj_limits->peak_bytes) {
            opj_limits->peak_bytes = opj_limits->bytes;
        }
    }
    return start + offset;
}

static void opj_uncount_block(void *ptr)
{
    const opj_block_header_t *header = opj_header_of(ptr);
    if (opj_counted_now(header)) {
        opj_limits->bytes -= header->size;
    }
}

/* The bytes a block of `size` must be admitted for once it replaces the block at `ptr`. */
static size_t opj_growth(void *ptr, size_t size)
{
    const opj_block_header_t *header = opj_header_of(ptr);
    if (!opj_counted_now(header)) {
        return size;
    }
    return size > header->size ? size - header->size : 0;
}

typedef void *(*opj_allocate_fn)(size_t size);
typedef void *(*opj_reallocate_fn)(void *ptr, size_t size);
typedef void (*opj_release_fn)(void *ptr);

static void *opj_metered_alloc(size_t size, size_t room, opj_allocate_fn allocate)
{
    if (size == 0 || size > SIZE_MAX - room || !opj_limits_admit(size)) {
        return NULL;
    }
    return opj_count_block((OPJ_BYTE *)allocate(size + room), room, size);
}

static void *opj_metered_realloc(void *ptr, size_t size, size_t room, opj_allocate_fn allocate,
                                 opj_reallocate_fn reallocate)
{
    OPJ_BYTE *start;
    if (ptr == NULL) {
        return opj_metered_alloc(size, room, allocate);
    }
    if (size == 0 || size > SIZE_MAX - room || !opj_limits_admit(opj_growth(ptr, size))) {
        return NULL;
    }
    start = (OPJ_BYTE *)reallocate(opj_block_start(ptr), size + room);
    if (start == NULL) {
        return NULL;
    }
    /* The header moved with the block. */
    opj_uncount_block(start + room);
    return opj_count_block(start, room, size);
}

static void opj_metered_free(void *ptr, opj_release_fn release)
{
    if (ptr != NULL) {
        opj_uncount_block(ptr);
        release(opj_block_start(ptr));
    }
}

void *opj_malloc(size_t size)
{
    return opj_metered_alloc(size, OPJ_HEADER_ROOM_16, opj_unmetered_malloc);
}

void *opj_calloc(size_t count, size_t size)
{
    if (count == 0 || size == 0 || count > (SIZE_MAX - OPJ_HEADER_ROOM_16) / size ||
            !opj_limits_admit(count * size)) {
        return NULL;
    }
    return opj_count_block((OPJ_BYTE *)opj_unmetered_calloc(1, count * size + OPJ_HEADER_ROOM_16),
                           OPJ_HEADER_ROOM_16, count * size);
}

void *opj_realloc(void *ptr, size_t size)
{
    return opj_metered_realloc(ptr, size, OPJ_HEADER_ROOM_16, opj_unmetered_malloc, opj_unmetered_realloc);
}

void *opj_moving_realloc(void *ptr, size_t size)
{
    opj_decode_limits_t *limits = opj_limits;
    if (limits != NULL && ptr != NULL) {
        const OPJ_UINT64 moved = opj_header_of(ptr)->size;
        if (limits->moved_bytes > limits->most_moved_bytes || moved > limits->most_moved_bytes - limits->moved_bytes) {
            limits->moves_refused = OPJ_TRUE;
            return NULL;
        }
        limits->moved_bytes += moved;
    }
    return opj_realloc(ptr, size);
}

void opj_free(void *ptr)
{
    opj_metered_free(ptr, opj_unmetered_free);
}

void *opj_aligned_malloc(size_t size)
{
    return opj_metered_alloc(size, OPJ_HEADER_ROOM_16, opj_unmetered_aligned_malloc);
}

void *opj_aligned_realloc(void *ptr, size_t size)
{
    return opj_metered_realloc(ptr, size, OPJ_HEADER_ROOM_16, opj_unmetered_aligned_malloc,
                               opj_unmetered_aligned_realloc);
}

void *opj_aligned_32_malloc(size_t size)
{
    return opj_metered_alloc(size, OPJ_HEADER_ROOM_32, opj_unmetered_aligned_32_malloc);
}

void *opj_aligned_32_realloc(void *ptr, size_t size)
{
    return opj_metered_realloc(ptr, size, OPJ_HEADER_ROOM_32, opj_unmetered_aligned_32_malloc,
                               opj_unmetered_aligned_32_realloc);
}

void opj_aligned_free(void *ptr)
{
    opj_metered_free(ptr, opj_unmetered_aligned_free);
}
