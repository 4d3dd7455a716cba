/*
 * Derives the camera-to-sRGB matrix and the white balance multipliers from a camera's XYZ matrix.
 * camera_matrix_from_xyz combines that matrix with kSrgbToXyz, scales its rows and has
 * pseudo_inverse solve for the opposite direction, a least-squares answer that also serves four
 * camera colours, where no plain inverse exists.
 */
#include "image/raw/process/colour_matrix.h"

namespace raw {

void pseudo_inverse(const double (*in)[3], double (*out)[3], int size)
{
    // Left half in^T in, right half the identity; reducing the left to the identity turns the
    // right into the inverse. Rows are not swapped: the pivots are positive as long as the three
    // columns of `in` are independent.
    double work[3][6];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 6; ++j) {
            work[i][j] = j == i + 3;
        }
        for (int j = 0; j < 3; ++j) {
            work[i][j] = 0;
            for (int k = 0; k < size; ++k) {
                work[i][j] += in[k][i] * in[k][j];
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        const double pivot = work[i][i];
        for (int j = 0; j < 6; ++j) {
            work[i][j] /= pivot;
        }
        for (int k = 0; k < 3; ++k) {
            if (k == i) {
                continue;
            }
            const double factor = work[k][i];
            for (int j = 0; j < 6; ++j) {
                work[k][j] -= work[i][j] * factor;
            }
        }
    }
    for (int i = 0; i < size; ++i) {
        for (int j = 0; j < 3; ++j) {
            out[i][j] = 0;
            for (int k = 0; k < 3; ++k) {
                out[i][j] += work[j][k + 3] * in[i][k];
            }
        }
    }
}

void camera_matrix_from_xyz(raw_context* p, const double camera_xyz[4][3])
{
    const int colours = p->color_count < 1 ? 1 : (p->color_count > 4 ? 4 : p->color_count);
    double cameraRgb[4][3];
    double inverse[4][3];
    for (int i = 0; i < colours; ++i) {
        for (int j = 0; j < 3; ++j) {
            cameraRgb[i][j] = 0;
            for (int k = 0; k < 3; ++k) {
                cameraRgb[i][j] += camera_xyz[i][k] * kSrgbToXyz[k][j];
            }
        }
    }
    // Scaling a row to sum 1 makes sRGB white (1, 1, 1) give 1 in that channel; a sum of 0.5
    // yields the multiplier 2.
    for (int i = 0; i < colours; ++i) {
        double sum = 0;
        for (int j = 0; j < 3; ++j) {
            sum += cameraRgb[i][j];
        }
        for (int j = 0; j < 3; ++j) {
            cameraRgb[i][j] /= sum;
        }
        p->channel_multipliers[i] = static_cast<float>(1 / sum);
    }
    pseudo_inverse(cameraRgb, inverse, colours);
    p->keep_raw_color = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < colours; ++j) {
            // The indices swap because pseudo_inverse returns its result transposed.
            p->camera_to_rgb[i][j] = static_cast<float>(inverse[j][i]);
        }
    }
}

}  // namespace raw
