/*
 * The shape of a tile, shown to the armed checks: as its coding parameters
 * plan it, before OpenJPEG sets it up, and as OpenJPEG has set it up for
 * decoding, before the tile's packets are read.
 */
#include "opj_includes.h"
#include "opj_decode_limits_internal.h"

static OPJ_BOOL opj_walks_positions(OPJ_PROG_ORDER order)
{
    return order == OPJ_RPCL || order == OPJ_PCRL || order == OPJ_CPRL;
}

static OPJ_BOOL opj_any_pass_walks_positions(const opj_tcp_t *tcp)
{
    OPJ_UINT32 pass;
    if (opj_walks_positions(tcp->prg)) {
        return OPJ_TRUE;
    }
    for (pass = 0; pass <= tcp->numpocs && pass < J2K_MAX_POCS; ++pass) {
        if (opj_walks_positions(tcp->pocs[pass].prg) || opj_walks_positions(tcp->pocs[pass].prg1)) {
            return OPJ_TRUE;
        }
    }
    return OPJ_FALSE;
}

/* The layers the packet iterator's passes walk at a resolution level of a
 * component: a pass of a progression order change walks its layers from
 * the first if it covers them, any other pass all of them (pi.c). */
static OPJ_UINT64 opj_layers_walked(const opj_tcp_t *tcp, OPJ_UINT32 compno, OPJ_UINT32 resno)
{
    OPJ_UINT64 layers = 0;
    OPJ_UINT32 pass;
    for (pass = 0; pass <= tcp->numpocs && pass < J2K_MAX_POCS; ++pass) {
        const opj_poc_t *poc = &tcp->pocs[pass];
        if (!tcp->POC) {
            layers += tcp->numlayers;
        } else if (resno >= poc->resno0 && resno < poc->resno1 && compno >= poc->compno0 && compno < poc->compno1) {
            layers += opj_uint_min(poc->layno1, tcp->numlayers);
        }
    }
    return layers;
}

/* The packet iterator's step along one side of the reference grid: the
 * smallest precinct of any resolution level of any component, on that grid,
 * among those whose size it can hold (pi.c); 0 when none. */
static OPJ_UINT32 opj_position_step(const opj_tcd_t *tcd, const opj_tcp_t *tcp, OPJ_BOOL across)
{
    OPJ_UINT32 step = 0;
    OPJ_UINT32 compno, resno;
    for (compno = 0; compno < tcd->image->numcomps; ++compno) {
        const opj_tccp_t *tccp = &tcp->tccps[compno];
        const OPJ_UINT32 sampling = across ? tcd->image->comps[compno].dx : tcd->image->comps[compno].dy;
        for (resno = 0; resno < tccp->numresolutions; ++resno) {
            const OPJ_UINT32 shift = (across ? tccp->prcw[resno] : tccp->prch[resno]) + tccp->numresolutions - 1 -
                                     resno;
            if (shift < 32 && sampling <= UINT_MAX / (1U << shift)) {
                const OPJ_UINT32 size = sampling * (1U << shift);
                step = step == 0 ? size : opj_uint_min(step, size);
            }
        }
    }
    return step;
}

/* The positions a pass visits from `start` up to `end` by `step`: the start,
 * then every multiple of the step after it. */
static OPJ_UINT64 opj_positions_along(OPJ_INT32 start, OPJ_INT32 end, OPJ_UINT32 step)
{
    if (step == 0 || end <= start) {
        return 0;
    }
    return 1 + ((OPJ_UINT32)end - 1) / step - (OPJ_UINT32)start / step;
}

/* The most coding passes a code-block of a band of `bit_planes` can hold. */
static OPJ_UINT64 opj_most_passes(OPJ_INT32 bit_planes)
{
    return bit_planes > 0 ? 3U * (OPJ_UINT64)bit_planes - 2U : 0U;
}

/* The nodes of a tag tree over leaves x down, as opj_tgt_create counts them. */
static OPJ_UINT64 opj_tag_tree_nodes(OPJ_UINT64 across, OPJ_UINT64 down)
{
    OPJ_UINT64 nodes = 0, level;
    if (across == 0 || down == 0) {
        return 0;
    }
    do {
        level = across * down;
        nodes += level;
        across = (across + 1) / 2;
        down = (down + 1) / 2;
    } while (level > 1);
    return nodes;
}

static void opj_count_bands(const opj_tcd_resolution_t *res, opj_tile_shape_t *shape)
{
    OPJ_UINT32 bandno, precno;
    const OPJ_UINT32 precincts = res->pw * res->ph;
    for (bandno = 0; bandno < res->numbands; ++bandno) {
        const opj_tcd_band_t *band = &res->bands[bandno];
        if (band->precincts == NULL) {
            continue;
        }
        shape->band_precincts += precincts;
        for (precno = 0; precno < precincts; ++precno) {
            const opj_tcd_precinct_t *precinct = &band->precincts[precno];
            const OPJ_UINT64 blocks = (OPJ_UINT64)precinct->cw * precinct->ch;
            shape->code_blocks += blocks;
            shape->coding_passes += blocks * opj_most_passes(band->numbps);
            shape->tag_tree_nodes += (precinct->incltree != NULL ? precinct->incltree->numnodes : 0) +
                                     (precinct->imsbtree != NULL ? precinct->imsbtree->numnodes : 0);
        }
    }
}

/* The bytes the tile's packets are read from: the data of its tile-parts,
 * and the packet headers a PPM segment of the main header (what earlier
 * tiles left of it) or the tile's PPT segments carry, which t2.c reads in
 * that order of preference. */
static OPJ_UINT64 opj_packet_bytes(const opj_cp_t *cp, const opj_tcp_t *tcp, OPJ_UINT32 data_bytes)
{
    if (cp->ppm == 1) {
        return (OPJ_UINT64)data_bytes + cp->ppm_len;
    }
    if (tcp->ppt == 1) {
        return (OPJ_UINT64)data_bytes + tcp->ppt_len;
    }
    return data_bytes;
}

static void opj_measure_tile(const opj_tcd_t *tcd, OPJ_UINT32 tileno, OPJ_UINT32 stored_bytes,
                             opj_tile_shape_t *shape)
{
    const opj_tcp_t *tcp = &tcd->cp->tcps[tileno];
    const opj_tcd_tile_t *tile = tcd->tcd_image->tiles;
    OPJ_UINT32 compno, resno;

    memset(shape, 0, sizeof(*shape));
    shape->tile_index = tileno;
    shape->layers = tcp->numlayers;
    shape->passes = tcp->numpocs + 1;
    shape->components = tile->numcomps;
    shape->walks_positions = opj_any_pass_walks_positions(tcp);
    shape->stored_bytes = opj_packet_bytes(tcd->cp, tcp, stored_bytes);
    for (compno = 0; compno < tile->numcomps; ++compno) {
        const opj_tcd_tilecomp_t *tilec = &tile->comps[compno];
        shape->resolutions = opj_uint_max(shape->resolutions, tilec->numresolutions);
        for (resno = 0; resno < tilec->numresolutions; ++resno) {
            const opj_tcd_resolution_t *res = &tilec->resolutions[resno];
            const OPJ_UINT64 packets = opj_uint_max(1, res->pw * res->ph);
            shape->packets_per_layer += packets;
            shape->walked_packets += packets * opj_layers_walked(tcp, compno, resno);
            opj_count_bands(res, shape);
        }
    }
    shape->positions = opj_positions_along(tile->x0, tile->x1, opj_position_step(tcd, tcp, OPJ_TRUE)) *
                       opj_positions_along(tile->y0, tile->y1, opj_position_step(tcd, tcp, OPJ_FALSE));
}

/* The planned counts below follow opj_tcd_init_tile (tcd.c) step by step,
 * from the tile's coding parameters, in 64 bits: where OpenJPEG would find a
 * count it cannot hold, it refuses the tile or fails to allocate it. */

static OPJ_INT64 opj_ceil_shift(OPJ_INT64 value, OPJ_UINT32 bits)
{
    return (value + ((OPJ_INT64)1 << bits) - 1) >> bits;
}

static OPJ_INT64 opj_floor_shift(OPJ_INT64 value, OPJ_UINT32 bits)
{
    return value >> bits;
}

/* Along one side of a band: how many precincts give their code-block count
 * to each of at most three counts (the first precinct, the inner ones, the
 * last), as tcd.c clips each precinct to the band. */
typedef struct opj_precinct_run {
    OPJ_UINT64 count[3];
    OPJ_UINT64 blocks[3];
} opj_precinct_run_t;

static OPJ_UINT64 opj_blocks_in(OPJ_INT64 start, OPJ_INT64 end, OPJ_INT64 band_start, OPJ_INT64 band_end,
                                OPJ_UINT32 block_bits)
{
    const OPJ_INT64 from = start > band_start ? start : band_start;
    const OPJ_INT64 to = end < band_end ? end : band_end;
    const OPJ_INT64 blocks = opj_ceil_shift(to, block_bits) - opj_floor_shift(from, block_bits);
    /* OpenJPEG takes a negative count as a huge one and fails to allocate it. */
    return blocks > 0 ? (OPJ_UINT64)blocks : 0;
}

static opj_precinct_run_t opj_precinct_run(OPJ_UINT64 precincts, OPJ_INT64 first_start, OPJ_UINT32 precinct_bits,
                                           OPJ_INT64 band_start, OPJ_INT64 band_end, OPJ_UINT32 block_bits)
{
    const OPJ_INT64 step = (OPJ_INT64)1 << precinct_bits;
    const OPJ_INT64 last_start = first_start + (OPJ_INT64)(precincts - 1) * step;
    opj_precinct_run_t run;
    memset(&run, 0, sizeof(run));
    if (precincts == 0) {
        return run;
    }
    run.count[0] = 1;
    run.blocks[0] = opj_blocks_in(first_start, first_start + step, band_start, band_end, block_bits);
    if (precincts > 1) {
        run.count[2] = 1;
        run.blocks[2] = opj_blocks_in(last_start, last_start + step, band_start, band_end, block_bits);
    }
    if (precincts > 2) {
        run.count[1] = precincts - 2;
        run.blocks[1] = opj_blocks_in(first_start + step, first_start + 2 * step, band_start, band_end, block_bits);
    }
    return run;
}

typedef struct opj_band_plan {
    OPJ_INT64 x0, y0, x1, y1;
    OPJ_INT32 bit_planes;
} opj_band_plan_t;

static void opj_plan_band(const opj_band_plan_t *band, OPJ_UINT64 pw, OPJ_UINT64 ph, OPJ_INT64 first_x,
                          OPJ_INT64 first_y, OPJ_UINT32 precinct_w, OPJ_UINT32 precinct_h, OPJ_UINT32 block_w,
                          OPJ_UINT32 block_h, opj_tile_shape_t *shape)
{
    const opj_precinct_run_t across = opj_precinct_run(pw, first_x, precinct_w, band->x0, band->x1, block_w);
    const opj_precinct_run_t down = opj_precinct_run(ph, first_y, precinct_h, band->y0, band->y1, block_h);
    int i, j;
    shape->band_precincts += pw * ph;
    for (i = 0; i < 3; ++i) {
        for (j = 0; j < 3; ++j) {
            const OPJ_UINT64 precincts = across.count[i] * down.count[j];
            const OPJ_UINT64 blocks = precincts * across.blocks[i] * down.blocks[j];
            shape->code_blocks += blocks;
            shape->coding_passes += blocks * opj_most_passes(band->bit_planes);
            shape->tag_tree_nodes += precincts * 2 * opj_tag_tree_nodes(across.blocks[i], down.blocks[j]);
        }
    }
}

static void opj_plan_resolution(const opj_tccp_t *tccp, OPJ_UINT32 resno, const OPJ_INT64 bounds[4],
                                OPJ_UINT64 layers_walked, opj_tile_shape_t *shape)
{
    const OPJ_UINT32 level = tccp->numresolutions - 1 - resno;
    const OPJ_INT64 x0 = opj_ceil_shift(bounds[0], level), y0 = opj_ceil_shift(bounds[1], level);
    const OPJ_INT64 x1 = opj_ceil_shift(bounds[2], level), y1 = opj_ceil_shift(bounds[3], level);
    const OPJ_UINT32 pdx = tccp->prcw[resno], pdy = tccp->prch[resno];
    const OPJ_INT64 first_x = opj_floor_shift(x0, pdx) << pdx, first_y = opj_floor_shift(y0, pdy) << pdy;
    const OPJ_UINT64 pw = x0 == x1 ? 0 : (OPJ_UINT64)(opj_ceil_shift(x1, pdx) - opj_floor_shift(x0, pdx));
    const OPJ_UINT64 ph = y0 == y1 ? 0 : (OPJ_UINT64)(opj_ceil_shift(y1, pdy) - opj_floor_shift(y0, pdy));
    const OPJ_UINT32 bands = resno == 0 ? 1 : 3;
    /* OpenJPEG refuses precincts of 1 past the lowest resolution level as it reads their COD. */
    const OPJ_UINT32 band_pdx = resno == 0 || pdx == 0 ? pdx : pdx - 1;
    const OPJ_UINT32 band_pdy = resno == 0 || pdy == 0 ? pdy : pdy - 1;
    OPJ_UINT32 bandno;
    const OPJ_UINT64 packets = pw * ph > 0 ? pw * ph : 1;
    shape->packets_per_layer += packets;
    shape->walked_packets += packets * layers_walked;
    for (bandno = 0; bandno < bands; ++bandno) {
        const OPJ_UINT32 orientation = resno == 0 ? 0 : bandno + 1;
        const OPJ_INT64 shift_x = (OPJ_INT64)(orientation & 1) << level;
        const OPJ_INT64 shift_y = (OPJ_INT64)(orientation >> 1) << level;
        const OPJ_UINT32 band_bits = resno == 0 ? level : level + 1;
        const opj_stepsize_t *step = &tccp->stepsizes[resno == 0 ? 0 : 3 * (resno - 1) + 1 + bandno];
        opj_band_plan_t band;
        band.x0 = opj_ceil_shift(bounds[0] - shift_x, band_bits);
        band.y0 = opj_ceil_shift(bounds[1] - shift_y, band_bits);
        band.x1 = opj_ceil_shift(bounds[2] - shift_x, band_bits);
        band.y1 = opj_ceil_shift(bounds[3] - shift_y, band_bits);
        band.bit_planes = step->expn + (OPJ_INT32)tccp->numgbits - 1;
        opj_plan_band(&band, pw, ph, resno == 0 ? first_x : opj_ceil_shift(first_x, 1),
                      resno == 0 ? first_y : opj_ceil_shift(first_y, 1), band_pdx, band_pdy,
                      opj_uint_min(tccp->cblkw, band_pdx), opj_uint_min(tccp->cblkh, band_pdy), shape);
    }
}

/* The shape opj_tcd_init_tile will give the tile; resolutions, precincts and
 * code-blocks of a tile it would refuse count as nothing. */
static void opj_plan_tile(const opj_tcd_t *tcd, OPJ_UINT32 tileno, opj_tile_shape_t *shape)
{
    const opj_cp_t *cp = tcd->cp;
    const opj_tcp_t *tcp = &cp->tcps[tileno];
    const opj_image_t *image = tcd->image;
    const OPJ_UINT32 tx0 = cp->tx0 + (tileno % cp->tw) * cp->tdx;
    const OPJ_UINT32 ty0 = cp->ty0 + (tileno / cp->tw) * cp->tdy;
    const OPJ_INT64 x0 = opj_uint_max(tx0, image->x0), x1 = opj_uint_min(opj_uint_adds(tx0, cp->tdx), image->x1);
    const OPJ_INT64 y0 = opj_uint_max(ty0, image->y0), y1 = opj_uint_min(opj_uint_adds(ty0, cp->tdy), image->y1);
    OPJ_UINT32 compno, resno;

    memset(shape, 0, sizeof(*shape));
    shape->tile_index = tileno;
    shape->layers = tcp->numlayers;
    shape->passes = tcp->numpocs + 1;
    shape->components = image->numcomps;
    shape->walks_positions = opj_any_pass_walks_positions(tcp);
    shape->stored_bytes = opj_packet_bytes(cp, tcp, tcp->m_data_size);
    if (x0 > INT_MAX || y0 > INT_MAX || x1 <= x0 || y1 <= y0 || tcp->tccps->numresolutions == 0) {
        return;
    }
    for (compno = 0; compno < image->numcomps; ++compno) {
        const opj_tccp_t *tccp = &tcp->tccps[compno];
        const OPJ_INT64 dx = image->comps[compno].dx, dy = image->comps[compno].dy;
        const OPJ_INT64 bounds[4] = {(x0 + dx - 1) / dx, (y0 + dy - 1) / dy, (x1 + dx - 1) / dx, (y1 + dy - 1) / dy};
        shape->resolutions = opj_uint_max(shape->resolutions, tccp->numresolutions);
        for (resno = 0; resno < tccp->numresolutions; ++resno) {
            opj_plan_resolution(tccp, resno, bounds, opj_layers_walked(tcp, compno, resno), shape);
        }
    }
    shape->positions = opj_positions_along((OPJ_INT32)x0, (OPJ_INT32)x1, opj_position_step(tcd, tcp, OPJ_TRUE)) *
                       opj_positions_along((OPJ_INT32)y0, (OPJ_INT32)y1, opj_position_step(tcd, tcp, OPJ_FALSE));
}

opj_tile_structure_sizes_t OPJ_CALLCONV opj_tile_structure_sizes(void)
{
    opj_tile_structure_sizes_t sizes;
    sizes.code_block = sizeof(opj_tcd_cblk_dec_t);
    sizes.segment = sizeof(opj_tcd_seg_t);
    sizes.first_segments = OPJ_J2K_DEFAULT_NB_SEGS;
    sizes.chunk = sizeof(opj_tcd_seg_data_chunk_t);
    sizes.precinct = sizeof(opj_tcd_precinct_t);
    sizes.tag_tree = sizeof(opj_tgt_tree_t);
    sizes.tag_tree_node = sizeof(opj_tgt_node_t);
    sizes.resolution = sizeof(opj_tcd_resolution_t);
    return sizes;
}

/* Setting up a tile, OpenJPEG goes on past a precinct's tag tree it could
 * not allocate (tcd.c), and its packets' inclusion is then read from no
 * tree (t2.c): a tile set up past the cap is never decoded. */
static OPJ_BOOL opj_refused_before(opj_event_mgr_t *manager, OPJ_UINT32 tileno)
{
    const opj_decode_limits_t *limits = opj_armed_decode_limits();
    if (limits != NULL && limits->refused) {
        opj_event_msg(manager, EVT_ERROR, "Tile %u takes more memory than the decode allows\n", tileno);
        return OPJ_TRUE;
    }
    return OPJ_FALSE;
}

/* Whether the armed check `check` admits the shape. */
static OPJ_BOOL opj_admitted(opj_tile_check_fn check, const opj_tile_shape_t *shape, opj_event_mgr_t *manager)
{
    opj_decode_limits_t *limits = opj_armed_decode_limits();
    if (check != NULL && !check(shape, limits->user)) {
        opj_event_msg(manager, EVT_ERROR, "Tile %u takes more work than the decode allows\n", shape->tile_index);
        return OPJ_FALSE;
    }
    return OPJ_TRUE;
}

OPJ_BOOL opj_tcd_init_checked_decode_tile(opj_tcd_t *tcd, OPJ_UINT32 tileno, opj_event_mgr_t *manager)
{
    const opj_decode_limits_t *limits = opj_armed_decode_limits();
    if (limits != NULL) {
        opj_tile_shape_t shape;
        if (opj_refused_before(manager, tileno)) {
            return OPJ_FALSE;
        }
        opj_plan_tile(tcd, tileno, &shape);
        if (!opj_admitted(limits->plan_tile, &shape, manager)) {
            return OPJ_FALSE;
        }
    }
    return opj_tcd_init_decode_tile(tcd, tileno, manager);
}

OPJ_BOOL opj_tcd_decode_checked_tile(opj_tcd_t *tcd, OPJ_UINT32 win_x0, OPJ_UINT32 win_y0, OPJ_UINT32 win_x1,
                                     OPJ_UINT32 win_y1, OPJ_UINT32 numcomps_to_decode,
                                     const OPJ_UINT32 *comps_indices, OPJ_BYTE *src, OPJ_UINT32 len,
                                     OPJ_UINT32 tileno, opj_codestream_index_t *cstr_info,
                                     opj_event_mgr_t *manager)
{
    const opj_decode_limits_t *limits = opj_armed_decode_limits();
    if (limits != NULL) {
        opj_tile_shape_t shape;
        if (opj_refused_before(manager, tileno)) {
            return OPJ_FALSE;
        }
        opj_measure_tile(tcd, tileno, len, &shape);
        if (!opj_admitted(limits->check_tile, &shape, manager)) {
            return OPJ_FALSE;
        }
    }
    return opj_tcd_decode_tile(tcd, win_x0, win_y0, win_x1, win_y1, numcomps_to_decode, comps_indices, src, len,
                               tileno, cstr_info, manager);
}
