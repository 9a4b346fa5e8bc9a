// Complex-vector routines of the vDSP stand-in: packing between interleaved and split layouts,
// magnitudes and products.

#include <cmath>

#include "platform/accelerate/vDSP.h"

namespace
{
/** Interleaved strides count values of the element type (2 for contiguous pairs); split strides
    count elements of each array. Contiguous data takes a loop the compiler can vectorise. */
template <typename T, typename Interleaved, typename Split>
void interleavedToSplit(const Interleaved* C, vDSP_Stride IC, const Split* Z, vDSP_Stride IZ, vDSP_Length N) noexcept
{
    // The interleaved stride counts single values of T, so the pairs are walked as one flat array
    // with each imaginary part right after its real part. With IC = 4, pair n = 1 is read from
    // values[4] and values[5], which skips every second pair.
    const T* values = &C->real;
    if (IC == 2 && IZ == 1)
    {
        T* re = Z->realp;
        T* im = Z->imagp;
        for (vDSP_Length n = 0; n < N; ++n)
        {
            re[n] = values[2 * n];
            im[n] = values[2 * n + 1];
        }
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n)
    {
        // The counter is unsigned, so it becomes a signed stride before the multiplication; a
        // negative IC or IZ then walks backwards from the given pointer.
        const auto i = static_cast<vDSP_Stride>(n);
        Z->realp[i * IZ] = values[i * IC];
        Z->imagp[i * IZ] = values[i * IC + 1];
    }
}

// Undoes interleavedToSplit, with the same stride units on each side. With a larger IC, the values
// between the written pairs keep their contents.
template <typename T, typename Interleaved, typename Split>
void splitToInterleaved(const Split* Z, vDSP_Stride IZ, Interleaved* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    T* values = &C->real;
    if (IC == 2 && IZ == 1)
    {
        const T* re = Z->realp;
        const T* im = Z->imagp;
        for (vDSP_Length n = 0; n < N; ++n)
        {
            values[2 * n] = re[n];
            values[2 * n + 1] = im[n];
        }
        return;
    }
    for (vDSP_Length n = 0; n < N; ++n)
    {
        const auto i = static_cast<vDSP_Stride>(n);
        values[i * IC] = Z->realp[i * IZ];
        values[i * IC + 1] = Z->imagp[i * IZ];
    }
}

template <typename T, typename Split>
void magnitudes(const Split* A, vDSP_Stride IA, T* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    for (vDSP_Length n = 0; n < N; ++n)
    {
        const auto i = static_cast<vDSP_Stride>(n);
        const T re = A->realp[i * IA];
        const T im = A->imagp[i * IA];
        // Both parts are read before this write, so C may be A's realp or imagp array when the
        // strides match. The parts 3 and 4 give 5.
        C[i * IC] = std::sqrt(re * re + im * im);
    }
}
} // namespace

void vDSP_ctoz(const DSPComplex* C, vDSP_Stride IC, const DSPSplitComplex* Z, vDSP_Stride IZ, vDSP_Length N) noexcept
{
    // T must be named here because it appears in none of the template's parameter types and cannot
    // be deduced.
    interleavedToSplit<float>(C, IC, Z, IZ, N);
}
void vDSP_ctozD(const DSPDoubleComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, vDSP_Length N) noexcept
{
    interleavedToSplit<double>(C, IC, Z, IZ, N);
}

void vDSP_ztoc(const DSPSplitComplex* Z, vDSP_Stride IZ, DSPComplex* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    splitToInterleaved<float>(Z, IZ, C, IC, N);
}
void vDSP_ztocD(const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, DSPDoubleComplex* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    splitToInterleaved<double>(Z, IZ, C, IC, N);
}

void vDSP_zvabs(const DSPSplitComplex* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    magnitudes(A, IA, C, IC, N);
}
void vDSP_zvabsD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N) noexcept
{
    magnitudes(A, IA, C, IC, N);
}

void vDSP_zvmul(const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* B, vDSP_Stride IB, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length N, int Conjugate) noexcept
{
    // Only -1 conjugates, and it conjugates A, not B; other values give the plain product. For A =
    // 1 + 2i and B = 3 + 4i the plain product is -5 + 10i, and the conjugated one is 11 - 2i.
    const float imagSign = Conjugate == -1 ? -1.0f : 1.0f;
    for (vDSP_Length n = 0; n < N; ++n)
    {
        const auto i = static_cast<vDSP_Stride>(n);
        // All four parts go into locals before either output is written. With equal strides C may
        // therefore be A or B; otherwise the new real part would leak into the imaginary one.
        const float ar = A->realp[i * IA];
        const float ai = A->imagp[i * IA] * imagSign;
        const float br = B->realp[i * IB];
        const float bi = B->imagp[i * IB];
        C->realp[i * IC] = ar * br - ai * bi;
        C->imagp[i * IC] = ar * bi + ai * br;
    }
}
