/* The public header compiles as C and its records have the documented
 * layout; the program also shows the minimal calling sequence. */
#include <stddef.h>
#include <stdio.h>

#include "TqVRX.h"

int main(void) {
    const uint32_t cfg[5] = {1, 300, 0, 0, 0};
    VRXHandle handle = NULL;
    uint8_t page[16] = {0};
    VRXImageDesc desc = {4, 4, 4, 8, 4, 4, 4, 8};

    if (sizeof(VRXImageDesc) != 28 || offsetof(VRXImageDesc, dstWidth) != 14) return 1;
    /* Argument checks come before any work, so no parameter file is needed. */
    if (VRXADENew2(cfg, NULL, NULL) != VRX_ERR_ARG(3)) return 2;
    if (VRXADEDo2(page, page, &desc, 0, 0, 0, handle) != VRX_ERR_ARG(7)) return 3;
    if (VRXADEDelete2(NULL) != VRX_ERR_ARG(1)) return 4;
    puts("header usable from C");
    return 0;
}
