/*
 * TqVRX: page filters for scanned documents.
 *
 * Four filter families share one shape: a create call decodes the family's
 * parameter record from "TqVRX.prm" beside the library and returns a handle,
 * a process call filters one page held in caller-owned memory, and a delete
 * call frees the handle.  Each family also has a single-slot form that keeps
 * one handle per family inside the library.
 *
 * Every function returns an unsigned 32-bit result code (VRX_OK on success).
 */
#ifndef TQVRX_H
#define TQVRX_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(TQVRX_BUILDING)
#    define TQVRX_API __declspec(dllexport)
#  else
#    define TQVRX_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define TQVRX_API __attribute__((visibility("default")))
#else
#  define TQVRX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define VRX_OK            0u    /* success */
#define VRX_ERR_MEMORY    256u  /* out of memory, or a single-slot call with an empty slot */
#define VRX_ERR_READ      259u  /* parameter-file read failure (not normally reported) */
#define VRX_ERR_RESERVED  260u  /* reserved; no operation reports it */
#define VRX_ERR_PARAM     512u  /* invalid parameter, parameter file or image descriptor */
#define VRX_ERR_OTHER     1024u /* any other failure */
/* A null pointer, or a handle of another family, at argument n (counted from 1). */
#define VRX_ERR_ARG(n)    (512u + (uint32_t)(n))

/* Opaque handle of a filter object. */
typedef struct VRXFilter_ *VRXHandle;

/* Geometry of the source and destination pages of a process call:
 * 28 bytes, little-endian, packed on 2-byte boundaries. */
#pragma pack(push, 2)
typedef struct VRXImageDesc {
    uint32_t srcWidth;    /* pixels */
    uint32_t srcHeight;   /* rows */
    uint32_t srcRowBytes; /* bytes from one source row to the next */
    uint16_t srcBitCount; /* 8 or 24 */
    uint32_t dstWidth;
    uint32_t dstHeight;
    uint32_t dstRowBytes;
    uint16_t dstBitCount; /* 1, 8 or 24 */
} VRXImageDesc;
#pragma pack(pop)

/* Per-call overrides of the HD binarization (VRXBinDo2Ex).  `length` is the
 * number of valid bytes, this word included, 1 to 20. */
typedef struct VRXBinOverride {
    uint32_t length;
    int32_t edgeSensitivityDown; /* subtracted from the edge sensitivity */
    int32_t thresholdBGDown;     /* subtracted from the background threshold adjustment */
    int32_t noiseLevel;          /* 1 or less: no extra noise reduction */
    uint32_t levelBackground;    /* 0 switches background levelling off */
} VRXBinOverride;

#if defined(__cplusplus)
static_assert(sizeof(VRXImageDesc) == 28, "VRXImageDesc is 28 bytes");
static_assert(offsetof(VRXImageDesc, srcBitCount) == 12, "VRXImageDesc layout");
static_assert(offsetof(VRXImageDesc, dstWidth) == 14, "VRXImageDesc layout");
static_assert(offsetof(VRXImageDesc, dstHeight) == 18, "VRXImageDesc layout");
static_assert(offsetof(VRXImageDesc, dstRowBytes) == 22, "VRXImageDesc layout");
static_assert(offsetof(VRXImageDesc, dstBitCount) == 26, "VRXImageDesc layout");
static_assert(sizeof(VRXBinOverride) == 20, "VRXBinOverride is 20 bytes");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(VRXImageDesc) == 28, "VRXImageDesc is 28 bytes");
_Static_assert(offsetof(VRXImageDesc, srcBitCount) == 12, "VRXImageDesc layout");
_Static_assert(offsetof(VRXImageDesc, dstWidth) == 14, "VRXImageDesc layout");
_Static_assert(offsetof(VRXImageDesc, dstHeight) == 18, "VRXImageDesc layout");
_Static_assert(offsetof(VRXImageDesc, dstRowBytes) == 22, "VRXImageDesc layout");
_Static_assert(offsetof(VRXImageDesc, dstBitCount) == 26, "VRXImageDesc layout");
_Static_assert(sizeof(VRXBinOverride) == 20, "VRXBinOverride is 20 bytes");
#endif

/*
 * Configuration array `cfg` of every create call:
 *   cfg[0] parameter set (section of TqVRX.prm)
 *   cfg[1] scan resolution in dots per inch
 *   cfg[2] ADE: 1 runs detail classification, 0 skips it
 *   cfg[3] colour filter only
 *   cfg[4] ADE: 0 = RGB byte order, otherwise BGR; colour filter: kept
 * `reserved` is never read.
 */

/* HD binarization: 8-bit gray to 1-bit. The source is levelled in place. */
TQVRX_API uint32_t VRXBinNew2(const uint32_t *cfg, void *reserved, VRXHandle *outHandle);
TQVRX_API uint32_t VRXBinDo2(uint8_t *src, uint8_t *dst, const VRXImageDesc *desc, VRXHandle handle);
TQVRX_API uint32_t VRXBinDo2Ex(uint8_t *src, uint8_t *dst, const VRXImageDesc *desc,
                               const VRXBinOverride *override, VRXHandle handle);
TQVRX_API uint32_t VRXBinDelete2(VRXHandle handle);

/* AAS: 8-bit gray to 1-bit, text thresholded and pictures diffused. */
TQVRX_API uint32_t VRXAASNew2(const uint32_t *cfg, void *reserved, VRXHandle *outHandle);
TQVRX_API uint32_t VRXAASDo2(const uint8_t *src, uint8_t *dst, const VRXImageDesc *desc,
                             int32_t a0, int32_t a1, VRXHandle handle);
TQVRX_API uint32_t VRXAASDelete2(VRXHandle handle);

/* ADE: tone and detail enhancement, 8-bit or 24-bit to the same depth.
 * brightness shifts the tone curve, contrast (-100..100) stretches it,
 * gammaSwitch = 1 applies an extra lightening gamma. */
TQVRX_API uint32_t VRXADENew2(const uint32_t *cfg, void *reserved, VRXHandle *outHandle);
TQVRX_API uint32_t VRXADEDo2(const uint8_t *src, uint8_t *dst, const VRXImageDesc *desc,
                             int32_t brightness, int32_t contrast, int32_t gammaSwitch,
                             VRXHandle handle);
TQVRX_API uint32_t VRXADEDelete2(VRXHandle handle);

/* Colour filter: 24-bit colour to 8-bit gray or 1-bit.
 * settings: 88 bytes (22 words); table: 768 bytes. Both are copied. */
TQVRX_API uint32_t VRXColorFilterNew2(const uint32_t *cfg, const void *settings, const void *table,
                                      void *reserved, VRXHandle *outHandle);
TQVRX_API uint32_t VRXColorFilterDo2(const uint8_t *src, uint8_t *dst, const VRXImageDesc *desc,
                                     int32_t a0, VRXHandle handle);
TQVRX_API uint32_t VRXColorFilterDelete2(VRXHandle handle);

/* Single-slot forms: one process-wide handle per family, unguarded. */
TQVRX_API uint32_t VRXBinNew(const uint32_t *cfg, void *reserved);
TQVRX_API uint32_t VRXBinDo(uint8_t *src, uint8_t *dst, const VRXImageDesc *desc);
TQVRX_API uint32_t VRXBinDelete(void);
TQVRX_API uint32_t VRXAASNew(const uint32_t *cfg, void *reserved);
TQVRX_API uint32_t VRXAASDo(const uint8_t *src, uint8_t *dst, const VRXImageDesc *desc,
                            int32_t a0, int32_t a1);
TQVRX_API uint32_t VRXAASDelete(void);
TQVRX_API uint32_t VRXADENew(const uint32_t *cfg, void *reserved);
TQVRX_API uint32_t VRXADEDo(const uint8_t *src, uint8_t *dst, const VRXImageDesc *desc,
                            int32_t brightness, int32_t contrast, int32_t gammaSwitch);
TQVRX_API uint32_t VRXADEDelete(void);
TQVRX_API uint32_t VRXColorFilterNew(const uint32_t *cfg, const void *settings, const void *table,
                                     void *reserved);
TQVRX_API uint32_t VRXColorFilterDo(const uint8_t *src, uint8_t *dst, const VRXImageDesc *desc,
                                    int32_t a0);
TQVRX_API uint32_t VRXColorFilterDelete(void);

#ifdef __cplusplus
}
#endif

#endif /* TQVRX_H */
