/*
 * Mirastel media records: movie and stream descriptions, and the record that carries one
 * stream's data for one frame. Shared by the program and by plug-ins; plain C.
 *
 * Layout on 64-bit Linux: fields keep their order, integers stay 32-bit, and every field
 * that holds an address is pointer-sized with its natural alignment.
 */
#ifndef MRPMEDIA_H
#define MRPMEDIA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Stream kinds, also used as bits of a stream mask. */
#define MRP_STREAM_VIDEO 1u
#define MRP_STREAM_SOUND 4u

/* Still images carry no frame rate. */
#define MRP_NO_FRAME_RATE 0xFFFFFFFFu

/* Wildcards accepted in a wanted video description. */
#define MRP_ANY_BIT_COUNT 0xFFFFu
#define MRP_ANY_COMPRESSION 0xFFFFFFFFu

#define MRP_BI_RGB 0u
#define MRP_BI_RLE8 1u
#define MRP_BI_RLE4 2u
#define MRP_BI_BITFIELDS 3u

#define MRP_WAVE_FORMAT_PCM 1u

#pragma pack(push, 1)
typedef struct MRPBITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
} MRPBITMAPINFOHEADER;

typedef struct MRPRGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
} MRPRGBQUAD;

typedef struct MRPWAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
} MRPWAVEFORMATEX;
#pragma pack(pop)

typedef struct MRPMOVIEINFO {
    uint32_t size;          /* 16 */
    int32_t frames;         /* number of frames */
    uint32_t frameDuration; /* microseconds per frame, MRP_NO_FRAME_RATE for a still */
    int32_t streams;        /* number of streams */
} MRPMOVIEINFO;

/*
 * One stream's description, of variable length: `size` counts the bytes from offset 8 to the
 * end, so a whole record is size + 8 bytes. Video records continue with the image header and
 * its colour table; sound records with the sample frames per movie frame and the wave format.
 */
typedef struct MRPSTREAMINFO {
    uint32_t kind;
    uint32_t independentFrames;
    uint32_t size;
} MRPSTREAMINFO;

typedef struct MRPVIDEOSTREAMINFO {
    uint32_t kind;
    uint32_t independentFrames;
    uint32_t size;
    MRPBITMAPINFOHEADER header;
    MRPRGBQUAD colours[256];
} MRPVIDEOSTREAMINFO;

typedef struct MRPSOUNDSTREAMINFO {
    uint32_t kind;
    uint32_t independentFrames;
    uint32_t size;
    uint32_t samplesPerFrame;
    MRPWAVEFORMATEX format; /* followed by format.cbSize extra bytes */
} MRPSOUNDSTREAMINFO;

/*
 * One stream's data for one frame. Video: `data` is the offset of the first pixel byte from
 * the image header; sound: the address of the first sample byte.
 */
typedef struct MRPSTREAMDATA {
    uint32_t kind;
    uintptr_t data;
    uint32_t length;
    void* header;
    uint32_t reserved;
} MRPSTREAMDATA;

/* Offsets inside a stream description, as the record tables give them. */
#define MRP_STREAMINFO_HEADER_OFFSET 12u
#define MRP_STREAMINFO_COLOURS_OFFSET 52u
#define MRP_STREAMINFO_SAMPLES_OFFSET 12u
#define MRP_STREAMINFO_FORMAT_OFFSET 16u

static inline size_t MRPStreamInfoLength(const MRPSTREAMINFO* info) {
    return (size_t)info->size + 8u;
}

#ifdef __cplusplus
}
#endif

/* The record layout is part of the plug-in contract. */
#ifdef __cplusplus
#define MRP_STATIC_ASSERT static_assert
#else
#define MRP_STATIC_ASSERT _Static_assert
#endif
MRP_STATIC_ASSERT(sizeof(MRPBITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
MRP_STATIC_ASSERT(offsetof(MRPBITMAPINFOHEADER, biBitCount) == 14, "biBitCount offset");
MRP_STATIC_ASSERT(offsetof(MRPBITMAPINFOHEADER, biCompression) == 16, "biCompression offset");
MRP_STATIC_ASSERT(offsetof(MRPBITMAPINFOHEADER, biSizeImage) == 20, "biSizeImage offset");
MRP_STATIC_ASSERT(offsetof(MRPBITMAPINFOHEADER, biClrUsed) == 32, "biClrUsed offset");
MRP_STATIC_ASSERT(sizeof(MRPRGBQUAD) == 4, "RGBQUAD is 4 bytes");
MRP_STATIC_ASSERT(sizeof(MRPWAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");
MRP_STATIC_ASSERT(offsetof(MRPWAVEFORMATEX, nSamplesPerSec) == 4, "nSamplesPerSec offset");
MRP_STATIC_ASSERT(offsetof(MRPWAVEFORMATEX, nBlockAlign) == 12, "nBlockAlign offset");
MRP_STATIC_ASSERT(offsetof(MRPWAVEFORMATEX, cbSize) == 16, "cbSize offset");
MRP_STATIC_ASSERT(sizeof(MRPMOVIEINFO) == 16, "MRPMOVIEINFO is 16 bytes");
MRP_STATIC_ASSERT(offsetof(MRPMOVIEINFO, frameDuration) == 8, "frameDuration offset");
MRP_STATIC_ASSERT(offsetof(MRPMOVIEINFO, streams) == 12, "streams offset");
MRP_STATIC_ASSERT(sizeof(MRPSTREAMINFO) == 12, "stream description head is 12 bytes");
MRP_STATIC_ASSERT(offsetof(MRPVIDEOSTREAMINFO, header) == 12, "video header offset");
MRP_STATIC_ASSERT(offsetof(MRPVIDEOSTREAMINFO, colours) == 52, "colour table offset");
MRP_STATIC_ASSERT(sizeof(MRPVIDEOSTREAMINFO) == 1076, "full video description");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDSTREAMINFO, samplesPerFrame) == 12, "samples offset");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDSTREAMINFO, format) == 16, "wave format offset");
MRP_STATIC_ASSERT(offsetof(MRPSOUNDSTREAMINFO, format) + sizeof(MRPWAVEFORMATEX) == 34,
                  "PCM sound description is 34 bytes");
MRP_STATIC_ASSERT(offsetof(MRPSTREAMDATA, data) == sizeof(void*), "data offset");
MRP_STATIC_ASSERT(offsetof(MRPSTREAMDATA, length) == 2 * sizeof(void*), "length offset");
MRP_STATIC_ASSERT(offsetof(MRPSTREAMDATA, header) == 3 * sizeof(void*), "header offset");
MRP_STATIC_ASSERT(offsetof(MRPSTREAMDATA, reserved) == 4 * sizeof(void*), "reserved offset");
MRP_STATIC_ASSERT(sizeof(MRPSTREAMDATA) == 5 * sizeof(void*), "MRPSTREAMDATA size");

#endif /* MRPMEDIA_H */
