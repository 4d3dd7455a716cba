/*
 * Hands an error code and its detail to whichever outputs the caller supplied.
 */
#include "downloader/engine/download/kq_mul_url.h"

void kqMulSetOutputs(int* errorCode, int* errorDetail, int code, int detail)
{
    if (errorCode != nullptr) {
        *errorCode = code;
    }
    if (errorDetail != nullptr) {
        *errorDetail = detail;
    }
}
