/*
 * Picks AVX2, then SSE2 kernels when allowSimd is set and the x86 CPU has them, else scalar.
 */
#include "gfx/kernels/BlendKernels.h"

KernelSet selectKernels(bool allowSimd) {
#if defined(__x86_64__) || defined(__i386__)
    if (allowSimd && __builtin_cpu_supports("avx2")) return avx2Kernels();
    if (allowSimd && __builtin_cpu_supports("sse2")) return sse2Kernels();
#endif
    return scalarKernels();
}
