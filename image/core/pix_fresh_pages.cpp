/*
 * Touches a block's pages in ascending order by writing zeros into it.
 */
#include "image/core/pix_fresh_pages.h"

void pixTakeFreshPages(void* block, size_t bytes)
{
    constexpr size_t kPageBytes = 4096;
    volatile unsigned char* const pages = static_cast<unsigned char*>(block);
    for (size_t at = 0; at < bytes; at += kPageBytes) {
        pages[at] = 0;
    }
    // A block that is not page-aligned can end on a page the steps missed.
    if (bytes != 0) {
        pages[bytes - 1] = 0;
    }
}
