/* A program that uses an installed TqVRX: binarizes a small page with the
 * default parameter file that lies beside the installed library, and says
 * what the library answered. */
#include <stdio.h>
#include <string.h>

#include "TqVRX.h"
#include "TqVRXText.h"

enum { kWidth = 64, kHeight = 48, kRowBytes = (kWidth + 7) / 8 };

int main(void)
{
    static uint8_t gray[kWidth * kHeight];
    static uint8_t bits[kRowBytes * kHeight];
    memset(gray, 220, sizeof gray);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 14; ++x) gray[y * kWidth + x] = 30; /* one dark stroke */
    const uint32_t cfg[2] = {1 /* parameter set */, 300 /* dpi */};
    VRXImageDesc desc = {kWidth, kHeight, kWidth, 8, kWidth, kHeight, kRowBytes, 1};
    VRXHandle bin = NULL;
    uint32_t rc = VRXBinNew2(cfg, NULL, &bin);
    if (rc == VRX_OK) rc = VRXBinDo2(gray, bits, &desc, bin);
    if (bin != NULL) VRXBinDelete2(bin);
    printf("VRXBin: %u, %s\n", rc, VRXResultText(rc));
    /* bit 1 is white, the leftmost pixel the most significant bit */
    const int strokeIsBlack = rc == VRX_OK && ((bits[20 * kRowBytes + 1] >> (7 - 10 % 8)) & 1) == 0;
    const int paperIsWhite = rc == VRX_OK && ((bits[40 * kRowBytes + 5] >> 7) & 1) == 1;
    return strokeIsBlack && paperIsWhite ? 0 : 1;
}
