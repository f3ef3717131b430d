/*
 * TqVRX result codes in words.
 *
 * Header only: VRXResultText is an inline function compiled into the
 * caller, so the library's exports stay the 25 functions of TqVRX.h.
 * The sentence says what the code means; the caller adds what it knows
 * (the file, the parameter set).
 */
#ifndef TQVRXTEXT_H
#define TQVRXTEXT_H

#include <stdint.h>

#include "TqVRX.h"

#ifdef __cplusplus
extern "C" {
#endif

static inline const char *VRXResultText(uint32_t code)
{
    switch (code) {
    case VRX_OK:
        return "success";
    case VRX_ERR_MEMORY:
        return "out of memory (or a single-slot call whose slot holds no handle)";
    case VRX_ERR_READ:
        return "the parameter file TqVRX.prm could not be read";
    case VRX_ERR_RESERVED:
        return "reserved result code 260";
    case VRX_ERR_PARAM:
        return "invalid parameter: TqVRX.prm beside the library is missing or unreadable, lacks the "
               "parameter set or the filter's record, or holds a value out of range; or the page's size "
               "or depth is not accepted by the filter";
    case VRX_ERR_ARG(1):
        return "argument 1 is a null pointer or not a handle of this family";
    case VRX_ERR_ARG(2):
        return "argument 2 is a null pointer or not a handle of this family";
    case VRX_ERR_ARG(3):
        return "argument 3 is a null pointer or not a handle of this family";
    case VRX_ERR_ARG(4):
        return "argument 4 is a null pointer, not a handle of this family, or a rejected override record";
    case VRX_ERR_ARG(5):
        return "argument 5 is a null pointer or not a handle of this family";
    case VRX_ERR_ARG(6):
        return "argument 6 is a null pointer or not a handle of this family";
    case VRX_ERR_ARG(7):
        return "argument 7 is a null pointer or not a handle of this family";
    case VRX_ERR_OTHER:
        return "internal failure of the filter";
    default:
        return "unknown result code";
    }
}

#ifdef __cplusplus
}
#endif

#endif /* TQVRXTEXT_H */
