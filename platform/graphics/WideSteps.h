// Pixel loops that take eight pixels at a step where the processor has the
// wider vector registers (AVX2), and four (SSE2) elsewhere: the wide form of
// a loop is compiled for those registers alone and chosen while the program
// runs, so that one build serves every x86-64 processor.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define PX_HAS_WIDE_STEPS 1
#include <immintrin.h>
// Marks a function compiled for the wider registers: called only where
// PXHasWideSteps() says so.
#define PX_WIDE_STEPS __attribute__((target("avx2")))
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// Whether this processor takes the wide steps; asked of it once.
inline bool PXHasWideSteps() {
#if defined(PX_HAS_WIDE_STEPS)
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}
