/*
 * The shape of a tile as OpenJPEG has set it up for decoding, shown to the
 * armed check before the tile's packets are read.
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
            shape->code_blocks += (OPJ_UINT64)band->precincts[precno].cw * band->precincts[precno].ch;
        }
    }
}

static void opj_measure_tile(const opj_tcd_t *tcd, OPJ_UINT32 tileno, opj_tile_shape_t *shape)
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
    for (compno = 0; compno < tile->numcomps; ++compno) {
        const opj_tcd_tilecomp_t *tilec = &tile->comps[compno];
        shape->resolutions = opj_uint_max(shape->resolutions, tilec->numresolutions);
        for (resno = 0; resno < tilec->numresolutions; ++resno) {
            const opj_tcd_resolution_t *res = &tilec->resolutions[resno];
            shape->packets_per_layer += opj_uint_max(1, res->pw * res->ph);
            opj_count_bands(res, shape);
        }
    }
    shape->positions = opj_positions_along(tile->x0, tile->x1, opj_position_step(tcd, tcp, OPJ_TRUE)) *
                       opj_positions_along(tile->y0, tile->y1, opj_position_step(tcd, tcp, OPJ_FALSE));
}

OPJ_BOOL opj_tcd_decode_checked_tile(opj_tcd_t *tcd, OPJ_UINT32 win_x0, OPJ_UINT32 win_y0, OPJ_UINT32 win_x1,
                                     OPJ_UINT32 win_y1, OPJ_UINT32 numcomps_to_decode,
                                     const OPJ_UINT32 *comps_indices, OPJ_BYTE *src, OPJ_UINT32 len,
                                     OPJ_UINT32 tileno, opj_codestream_index_t *cstr_info,
                                     opj_event_mgr_t *manager)
{
    const opj_decode_limits_t *limits = opj_armed_decode_limits();
    /* Setting up a tile, OpenJPEG goes on past a precinct's tag tree it could
     * not allocate (tcd.c), and its packets' inclusion is then read from no
     * tree (t2.c): a tile set up past the cap is never decoded. */
    if (limits != NULL && limits->refused) {
        opj_event_msg(manager, EVT_ERROR, "Tile %u takes more memory than the decode allows\n", tileno);
        return OPJ_FALSE;
    }
    if (limits != NULL && limits->check_tile != NULL) {
        opj_tile_shape_t shape;
        opj_measure_tile(tcd, tileno, &shape);
        if (!limits->check_tile(&shape, limits->user)) {
            opj_event_msg(manager, EVT_ERROR, "Tile %u takes more work than the decode allows\n", tileno);
            return OPJ_FALSE;
        }
    }
    return opj_tcd_decode_tile(tcd, win_x0, win_y0, win_x1, win_y1, numcomps_to_decode, comps_indices, src, len,
                               tileno, cstr_info, manager);
}
