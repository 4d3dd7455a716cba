#pragma once

// Writes the error outputs a caller passed (either may be null).
void kqMulSetOutputs(int* errorCode, int* errorDetail, int code, int detail);
