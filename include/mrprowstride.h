/*
 * Mirastel row stride: the bytes one row of an uncompressed packed image takes, rows padded to
 * a whole number of 32-bit words. Shared by the program and by plug-ins so that every buffer,
 * image size and row walk agrees on it; plain C, header only.
 *
 * The sign of the width is ignored (only its magnitude counts), so a mirrored header gives the
 * same stride. The result is exact for every width whose magnitude fits in 32 bits and every
 * bit count, which covers anything a header can hold; a wider magnitude gives UINT64_MAX.
 * Nothing wraps here: a caller that keeps a stride or an image size in fewer bits checks the
 * range it needs before narrowing.
 */
#ifndef MRPROWSTRIDE_H
#define MRPROWSTRIDE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

static inline uint64_t MRPRowStride(int64_t width, uint32_t bitCount) {
    const uint64_t magnitude = width < 0 ? 0u - (uint64_t)width : (uint64_t)width;
    if (magnitude > UINT32_MAX) {
        return UINT64_MAX;
    }
    /* At most (2^32 - 1)^2 + 31: no overflow. */
    return (magnitude * bitCount + 31u) / 32u * 4u;
}

#ifdef __cplusplus
}
#endif

#endif
