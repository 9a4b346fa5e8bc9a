// The free vector functions that hand their work to one function of our Accelerate stand-in or
// to a memory routine. Scalars and counts the platform takes by address live in locals; split
// records are built on the stack from the caller's two pointers.

#include <cstring>

#include "platform/accelerate/Accelerate.h"
#include "vector/QVRVectorFunctions.h"

namespace
{
// QVRComplex and QVRSplitComplex travel to the platform unchanged, so their layouts must be the
// platform's records.
static_assert(sizeof(QVRComplex<float>) == sizeof(DSPComplex) && alignof(QVRComplex<float>) == alignof(DSPComplex));
// Only size and alignment are compared here, so the order of the real and imaginary members has to
// be kept in step by hand when either record changes.
static_assert(sizeof(QVRComplex<double>) == sizeof(DSPDoubleComplex) && alignof(QVRComplex<double>) == alignof(DSPDoubleComplex));

// The cast makes no copy: what the platform writes through the returned pointer lands directly in
// the caller's array. The element type picks the overload.
DSPComplex* platformRecord(QVRComplex<float>* p) { return reinterpret_cast<DSPComplex*>(p); }
DSPDoubleComplex* platformRecord(QVRComplex<double>* p) { return reinterpret_cast<DSPDoubleComplex*>(p); }

/** memcpy/memmove/bzero of n elements; nothing at all for n = 0, where null pointers are allowed. */
template <typename T>
void copyElements(const T* in, T* out, uint32_t n)
{
    // The ranges must not overlap, as memcpy requires; moveElements is the variant for arrays that
    // do.
    if (n != 0)
        std::memcpy(out, in, sizeof(T) * n);
}

// Works like copyElements, but memmove gives the right result when the two ranges overlap, for
// instance when shifting samples along inside one buffer.
template <typename T>
void moveElements(const T* in, T* out, uint32_t n)
{
    if (n != 0)
        std::memmove(out, in, sizeof(T) * n);
}

// One byte fill serves integer and floating-point types alike, because all bits zero is 0 for the
// integers and +0.0 for IEEE floats.
template <typename T>
void zeroElements(T* out, uint32_t n)
{
    if (n != 0)
        std::memset(out, 0, sizeof(T) * n);
}

// Stores element by element because memset can only repeat a single byte, which cannot express a
// value such as the short 0x0102.
template <typename T>
void fillElements(T* out, T value, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i] = value;
}

// Converts without scaling: -32768 becomes -32768.0, not -1.0. Nothing is rounded, since a float's
// 24-bit significand holds every 16-bit integer exactly.
template <typename T>
void widenShorts(const short* in, T* out, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        out[i] = static_cast<T>(in[i]);
}
} // namespace

//==============================================================================
// Reductions

void vQVR_max(const float* in, float* result, uint32_t n) { vDSP_maxv(in, 1, result, n); }
void vQVR_max(const double* in, double* result, uint32_t n) { vDSP_maxvD(in, 1, result, n); }
void vQVR_min(const float* in, float* result, uint32_t n) { vDSP_minv(in, 1, result, n); }
void vQVR_min(const double* in, double* result, uint32_t n) { vDSP_minvD(in, 1, result, n); }
// The result is the largest absolute value, not the signed element that had it: {-3, 2} gives 3.
void vQVR_maxMag(const float* in, float* result, uint32_t n) { vDSP_maxmgv(in, 1, result, n); }
void vQVR_maxMag(const double* in, double* result, uint32_t n) { vDSP_maxmgvD(in, 1, result, n); }
void vQVR_mean(const float* in, float* result, uint32_t n) { vDSP_meanv(in, 1, result, n); }
void vQVR_mean(const double* in, double* result, uint32_t n) { vDSP_meanvD(in, 1, result, n); }
// The square root of the mean of the squares: {3, 4} gives sqrt(12.5), about 3.54.
void vQVR_rms(const float* in, float* result, uint32_t n) { vDSP_rmsqv(in, 1, result, n); }
void vQVR_rms(const double* in, double* result, uint32_t n) { vDSP_rmsqvD(in, 1, result, n); }
void vQVR_sum(const float* in, float* result, uint32_t n) { vDSP_sve(in, 1, result, n); }
void vQVR_sum(const double* in, double* result, uint32_t n) { vDSP_sveD(in, 1, result, n); }

void vQVR_minIndex(const float* in, float* result, int* index, uint32_t n)
{
    // The platform writes a vDSP_Length, which is wider than int on 64-bit targets, so it needs a
    // local of its own; handing it the caller's int pointer would overwrite the memory behind it.
    // Starting at 0 keeps *index defined whatever the call writes. With stride 1 the offset is the
    // element index itself.
    vDSP_Length i = 0;
    vDSP_minvi(in, 1, result, &i, n);
    *index = static_cast<int>(i);
}
void vQVR_minIndex(const double* in, double* result, int* index, uint32_t n)
{
    vDSP_Length i = 0;
    vDSP_minviD(in, 1, result, &i, n);
    *index = static_cast<int>(i);
}

//==============================================================================
// Element-wise arithmetic

void vQVR_vsDiv(const float* in, float s, float* out, uint32_t n) { vDSP_vsdiv(in, 1, &s, out, 1, n); }
void vQVR_vsDiv(const double* in, double s, double* out, uint32_t n) { vDSP_vsdivD(in, 1, &s, out, 1, n); }
// Multiplies first, then adds: in = 3, m = 2, a = 1 gives 7.
void vQVR_vsMulsAdd(const float* in, float m, float a, float* out, uint32_t n) { vDSP_vsmsa(in, 1, &m, &a, out, 1, n); }
void vQVR_vsMulsAdd(const double* in, double m, double a, double* out, uint32_t n) { vDSP_vsmsaD(in, 1, &m, &a, out, 1, n); }

// Computes 1 - in as in * -1 + 1 in a single multiply-add pass, so 0.25 becomes 0.75 and no
// scratch array is needed.
void vQVR_vOneMinus(const float* in, float* out, uint32_t n)
{
    const float minusOne = -1.0f;
    const float one = 1.0f;
    vDSP_vsmsa(in, 1, &minusOne, &one, out, 1, n);
}
void vQVR_vOneMinus(const double* in, double* out, uint32_t n)
{
    const double minusOne = -1.0;
    const double one = 1.0;
    vDSP_vsmsaD(in, 1, &minusOne, &one, out, 1, n);
}

// The sum is formed before scaling: a = 1, b = 2, s = 3 gives (1 + 2) * 3 = 9.
void vQVR_vAddsMul(const float* a, const float* b, float s, float* out, uint32_t n) { vDSP_vasm(a, 1, b, 1, &s, out, 1, n); }
void vQVR_vAddsMul(const double* a, const double* b, double s, double* out, uint32_t n) { vDSP_vasmD(a, 1, b, 1, &s, out, 1, n); }

// The platform interpolates from its first vector toward its second, so b goes first for g to
// weight a.
void vQVR_vsCrossfade(const float* a, const float* b, float g, float* out, uint32_t n) { vDSP_vintb(b, 1, a, 1, &g, out, 1, n); }
// The result is b + g * (a - b), so g = 1 gives a and g = 0 gives b. With a = 10, b = 20 and g =
// 0.25 it is 20 - 2.5 = 17.5.
void vQVR_vsCrossfade(const double* a, const double* b, double g, double* out, uint32_t n) { vDSP_vintbD(b, 1, a, 1, &g, out, 1, n); }

// Raises everything below s to s and leaves the rest alone. wrapGreaterThan uses it as its max(x,
// T) step.
void vQVR_vsMax(const float* in, float s, float* out, uint32_t n) { vDSP_vthr(in, 1, &s, out, 1, n); }
void vQVR_vsMax(const double* in, double s, double* out, uint32_t n) { vDSP_vthrD(in, 1, &s, out, 1, n); }

// Elements at or above t pass unchanged in both modes; the flag only decides what replaces the
// lower ones. With t = 0.5, an input of 0.2 becomes 0 when zeroBelow is set and 0.5 otherwise.
void vQVR_vThreshold(const float* in, float t, float* out, uint32_t n, bool zeroBelow)
{
    if (zeroBelow)
        vDSP_vthres(in, 1, &t, out, 1, n);
    else
        vDSP_vthr(in, 1, &t, out, 1, n);
}
void vQVR_vThreshold(const double* in, double t, double* out, uint32_t n, bool zeroBelow)
{
    if (zeroBelow)
        vDSP_vthresD(in, 1, &t, out, 1, n);
    else
        vDSP_vthrD(in, 1, &t, out, 1, n);
}

// The output holds only +constant or -constant: plus where the input reaches the threshold, minus
// where it is below. With threshold 0 and constant 1 this is a sign function that maps 0 to +1.
void vQVR_vThreshSignedConst(const float* in, float threshold, float constant, float* out, uint32_t n)
{
    vDSP_vthrsc(in, 1, &threshold, &constant, out, 1, n);
}

// The platform takes the divisor first.
void vQVR_vDiv(const float* a, const float* b, float* out, uint32_t n) { vDSP_vdiv(b, 1, a, 1, out, 1, n); }
// The swapped arguments still give a / b: a = 6 and b = 3 yield 2.
void vQVR_vDiv(const double* a, const double* b, double* out, uint32_t n) { vDSP_vdivD(b, 1, a, 1, out, 1, n); }

// wrapGreaterThan calls this with in equal to out, and clipMirror does the same with vQVR_vAbs, so
// both must keep working in place.
void vQVR_vNeg(const float* in, float* out, uint32_t n) { vDSP_vneg(in, 1, out, 1, n); }
void vQVR_vNeg(const double* in, double* out, uint32_t n) { vDSP_vnegD(in, 1, out, 1, n); }
void vQVR_vAbs(const float* in, float* out, uint32_t n) { vDSP_vabs(in, 1, out, 1, n); }
void vQVR_vAbs(const double* in, double* out, uint32_t n) { vDSP_vabsD(in, 1, out, 1, n); }
// The fraction is what remains after truncating toward zero, so it keeps the sign of the input:
// 1.25 gives 0.25 and -1.25 gives -0.25. phaseWrap inherits this: -2.5 with m = 2 is scaled to
// -1.25, cut to -0.25 and scaled back to -0.5.
void vQVR_vFrac(const float* in, float* out, uint32_t n) { vDSP_vfrac(in, 1, out, 1, n); }
void vQVR_vFrac(const double* in, double* out, uint32_t n) { vDSP_vfracD(in, 1, out, 1, n); }
// The same operation as vQVR_vFrac, so values wrap to zero at each whole number. vQVR_vClipWrapII
// differs by subtracting the nearest even integer: 1.25 gives 0.25 here but -0.75 there.
void vQVR_vClipWrapI(const float* in, float* out, uint32_t n) { vDSP_vfrac(in, 1, out, 1, n); }
void vQVR_vClipWrapI(const double* in, double* out, uint32_t n) { vDSP_vfracD(in, 1, out, 1, n); }

// The short form limits to [-1, 1] by calling the overload with explicit bounds. The literals
// carry the element type so that the matching overload is chosen.
void vQVR_vClip(const float* in, float* out, uint32_t n) { vQVR_vClip(in, -1.0f, 1.0f, out, n); }
void vQVR_vClip(const double* in, double* out, uint32_t n) { vQVR_vClip(in, -1.0, 1.0, out, n); }
// lo must not exceed hi. Elements already between the bounds pass unchanged.
void vQVR_vClip(const float* in, float lo, float hi, float* out, uint32_t n) { vDSP_vclip(in, 1, &lo, &hi, out, 1, n); }
void vQVR_vClip(const double* in, double lo, double hi, double* out, uint32_t n) { vDSP_vclipD(in, 1, &lo, &hi, out, 1, n); }

// This is the length of the vector (a, b), sqrt(a*a + b*b), not the difference of the two: 3 and 4
// give 5.
void vQVR_vDist(const float* a, const float* b, float* out, uint32_t n) { vDSP_vdist(a, 1, b, 1, out, 1, n); }
void vQVR_vDist(const double* a, const double* b, double* out, uint32_t n) { vDSP_vdistD(a, 1, b, 1, out, 1, n); }
void vQVR_vMax(const float* a, const float* b, float* out, uint32_t n) { vDSP_vmax(a, 1, b, 1, out, 1, n); }
void vQVR_vMax(const double* a, const double* b, double* out, uint32_t n) { vDSP_vmaxD(a, 1, b, 1, out, 1, n); }
void vQVR_vMin(const float* a, const float* b, float* out, uint32_t n) { vDSP_vmin(a, 1, b, 1, out, 1, n); }
void vQVR_vMin(const double* a, const double* b, double* out, uint32_t n) { vDSP_vminD(a, 1, b, 1, out, 1, n); }
// Yields the larger absolute value, so the sign is lost: -5 and 3 give 5.
void vQVR_vMaxMag(const float* a, const float* b, float* out, uint32_t n) { vDSP_vmaxmg(a, 1, b, 1, out, 1, n); }
void vQVR_vMaxMag(const double* a, const double* b, double* out, uint32_t n) { vDSP_vmaxmgD(a, 1, b, 1, out, 1, n); }

void vQVR_vAdd(const int* a, const int* b, int* out, uint32_t n) { vDSP_vaddi(a, 1, b, 1, out, 1, n); }
// Strides count elements, not bytes, and n counts the sums formed: with sa = 2 and n = 3 the
// elements a[0], a[2] and a[4] are read.
void vQVR_vAdd(const float* a, int sa, const float* b, int sb, float* out, int so, uint32_t n) { vDSP_vadd(a, sa, b, sb, out, so, n); }
void vQVR_vAdd(const double* a, int sa, const double* b, int sb, double* out, int so, uint32_t n) { vDSP_vaddD(a, sa, b, sb, out, so, n); }

// Each output is the sum of a[i + k] * f[k] over p filter taps, so with unit strides a must hold n
// + p - 1 elements. For a = {1, 2, 3}, f = {10, 1}, n = 2 and p = 2 the results are 12 and 23.
// With a positive sf this is a correlation; a true convolution passes the filter's last element
// and a negative sf.
void vQVR_vConv(const float* a, int sa, const float* f, int sf, float* out, int so, uint32_t n, uint32_t p) { vDSP_conv(a, sa, f, sf, out, so, n, p); }
void vQVR_vConv(const double* a, int sa, const double* f, int sf, double* out, int so, uint32_t n, uint32_t p) { vDSP_convD(a, sa, f, sf, out, so, n, p); }

//==============================================================================
// Copies, conversions, clears and fills

void vQVR_vCopy(const float* in, float* out, uint32_t n) { copyElements(in, out, n); }
void vQVR_vCopy(const double* in, double* out, uint32_t n) { copyElements(in, out, n); }
void vQVR_vCopy(const int* in, int* out, uint32_t n) { copyElements(in, out, n); }
void vQVR_vCopy(const unsigned int* in, unsigned int* out, uint32_t n) { copyElements(in, out, n); }
void vQVR_vCopy(const unsigned long* in, unsigned long* out, uint32_t n) { copyElements(in, out, n); }
void vQVR_vCopy(const short* in, short* out, uint32_t n) { copyElements(in, out, n); }
void vQVR_vCopy(const char* in, char* out, uint32_t n) { copyElements(in, out, n); }
void vQVR_vCopy(const bool* in, bool* out, uint32_t n) { copyElements(in, out, n); }

void vQVR_vCopy(const float* in, uint32_t sIn, float* out, uint32_t sOut, uint32_t n)
{
    // BLAS takes signed ints, so the count and both strides must fit in one. Here each stride
    // follows its own array, and the count comes first in the platform call but last in ours.
    cblas_scopy(static_cast<int>(n), in, static_cast<int>(sIn), out, static_cast<int>(sOut));
}
void vQVR_vCopy(const double* in, uint32_t sIn, double* out, uint32_t sOut, uint32_t n)
{
    cblas_dcopy(static_cast<int>(n), in, static_cast<int>(sIn), out, static_cast<int>(sOut));
}

// A float cannot hold every int: beyond 2^24 the value is rounded, so 16777217 becomes 16777216.
// The double overloads are exact.
void vQVR_vCopy(const int* in, float* out, uint32_t n) { vDSP_vflt32(in, 1, out, 1, n); }
void vQVR_vCopy(const int* in, double* out, uint32_t n) { vDSP_vflt32D(in, 1, out, 1, n); }
void vQVR_vCopy(const int* in, int sIn, float* out, int sOut, uint32_t n) { vDSP_vflt32(in, sIn, out, sOut, n); }
void vQVR_vCopy(const int* in, int sIn, double* out, int sOut, uint32_t n) { vDSP_vflt32D(in, sIn, out, sOut, n); }
// Converts by truncating toward zero: 2.7 gives 2 and -2.7 gives -2. The strided form offers no
// rounding mode.
void vQVR_vCopy(const float* in, int sIn, int* out, int sOut, uint32_t n) { vDSP_vfix32(in, sIn, out, sOut, n); }
void vQVR_vCopy(const double* in, int sIn, int* out, int sOut, uint32_t n) { vDSP_vfix32D(in, sIn, out, sOut, n); }

void vQVR_vCopy(const float* in, int* out, uint32_t n, vQVR_RoundingMode mode)
{
    // Mode 0 truncates toward zero and any other value rounds to the nearest integer, so 2.7
    // becomes 2 or 3. A mode added to the enumeration would land in the rounding branch unless it
    // gets a test of its own.
    if (mode == 0)
        vDSP_vfix32(in, 1, out, 1, n);
    else
        vDSP_vfixr32(in, 1, out, 1, n);
}
void vQVR_vCopy(const double* in, int* out, uint32_t n, vQVR_RoundingMode mode)
{
    if (mode == 0)
        vDSP_vfix32D(in, 1, out, 1, n);
    else
        vDSP_vfixr32D(in, 1, out, 1, n);
}
// Chooses the conversion like the int overloads, but the target is narrower: inputs need to lie
// within -32768 to 32767 after conversion, and nothing is scaled up from a [-1, 1] range.
void vQVR_vCopy(const float* in, short* out, uint32_t n, vQVR_RoundingMode mode)
{
    if (mode == 0)
        vDSP_vfix16(in, 1, out, 1, n);
    else
        vDSP_vfixr16(in, 1, out, 1, n);
}
void vQVR_vCopy(const double* in, short* out, uint32_t n, vQVR_RoundingMode mode)
{
    if (mode == 0)
        vDSP_vfix16D(in, 1, out, 1, n);
    else
        vDSP_vfixr16D(in, 1, out, 1, n);
}

// Narrowing rounds each value to float precision, whereas the widening overload after it is exact.
// A round trip through float therefore need not return the original double.
void vQVR_vCopy(const double* in, float* out, uint32_t n) { vDSP_vdpsp(in, 1, out, 1, n); }
void vQVR_vCopy(const float* in, double* out, uint32_t n) { vDSP_vspdp(in, 1, out, 1, n); }
void vQVR_vCopy(const short* in, float* out, uint32_t n) { widenShorts(in, out, n); }
void vQVR_vCopy(const short* in, double* out, uint32_t n) { widenShorts(in, out, n); }

void vQVR_vMove(const float* in, float* out, uint32_t n) { moveElements(in, out, n); }
void vQVR_vMove(const double* in, double* out, uint32_t n) { moveElements(in, out, n); }

void vQVR_vClr(float* out, uint32_t n) { zeroElements(out, n); }
void vQVR_vClr(double* out, uint32_t n) { zeroElements(out, n); }
void vQVR_vClr(int* out, uint32_t n) { zeroElements(out, n); }
void vQVR_vClr(unsigned int* out, uint32_t n) { zeroElements(out, n); }
void vQVR_vClr(short* out, uint32_t n) { zeroElements(out, n); }
void vQVR_vClr(char* out, uint32_t n) { zeroElements(out, n); }
// Clears n elements spaced stride apart and leaves those between untouched: stride 2 and n = 3
// zero elements 0, 2 and 4.
void vQVR_vClr(float* out, int stride, uint32_t n) { vDSP_vclr(out, stride, n); }
void vQVR_vClr(double* out, int stride, uint32_t n) { vDSP_vclrD(out, stride, n); }

void vQVR_vFill(int* out, int value, uint32_t n) { vDSP_vfilli(&value, out, 1, n); }
void vQVR_vFill(unsigned int* out, unsigned int value, uint32_t n) { fillElements(out, value, n); }
void vQVR_vFill(short* out, short value, uint32_t n) { fillElements(out, value, n); }
void vQVR_vFill(char* out, char value, uint32_t n)
{
    // A byte fill is enough because a char is one byte, so n needs no sizeof factor. The cast
    // keeps the bit pattern of negative values: -1 is stored as 0xFF.
    if (n != 0)
        std::memset(out, static_cast<unsigned char>(value), n);
}

//==============================================================================
// Generators, sums and tables

void vQVR_vRamp(float start, float step, float* out, uint32_t n) { vDSP_vramp(&start, &step, out, 1, n); }
// Element i is start + i * step: start 0, step 0.5 and n = 4 give 0, 0.5, 1 and 1.5, so the end
// value start + n * step is not included.
void vQVR_vRamp(double start, double step, double* out, uint32_t n) { vDSP_vrampD(&start, &step, out, 1, n); }
// n counts the outputs, not the inputs: each one sums window consecutive elements beginning at its
// own position, so in must hold n + window - 1 of them. {1, 2, 3, 4} with window 2 and n = 3 gives
// 3, 5 and 7.
void vQVR_vSlideWinSum(const float* in, float* out, uint32_t n, uint32_t window) { vDSP_vswsum(in, 1, out, 1, n, window); }
void vQVR_vSlideWinSum(const double* in, double* out, uint32_t n, uint32_t window) { vDSP_vswsumD(in, 1, out, 1, n, window); }
// The first output is 0 and in[0] never enters the sum: {5, 1, 2} with s = 1 gives 0, 1, 3.
// vQVR_vrsumMod works around exactly this and gives 5, 6, 8 for the same input.
void vQVR_vRunningSum(const float* in, float s, float* out, uint32_t n) { vDSP_vrsum(in, 1, &s, out, 1, n); }
void vQVR_vRunningSum(const double* in, double s, double* out, uint32_t n) { vDSP_vrsumD(in, 1, &s, out, 1, n); }
// Positions are truncated to an index without interpolation, so 2.9 reads table[2]; vQVR_vInterp
// is the function that blends neighbours. Each truncated position has to lie inside the table,
// whose length is not passed.
void vQVR_vIndex(const float* table, const float* positions, float* out, uint32_t n) { vDSP_vindex(table, positions, 1, out, 1, n); }
void vQVR_vIndex(const double* table, const double* positions, double* out, uint32_t n) { vDSP_vindexD(table, positions, 1, out, 1, n); }
void vQVR_vReverse(float* inout, uint32_t n) { vDSP_vrvrs(inout, 1, n); }
void vQVR_vReverse(double* inout, uint32_t n) { vDSP_vrvrsD(inout, 1, n); }

// Looks up in * scale + offset in the table, interpolating linearly between entries: in = 0.25,
// scale = 2 and offset = 1 give position 1.5, halfway between table[1] and table[2]. Positions
// beyond either end take the end entry.
void vQVR_vTabi(const float* in, float scale, float offset, const float* table, uint32_t tableLength, float* out, uint32_t n)
{
    vDSP_vtabi(in, 1, &scale, &offset, table, tableLength, out, 1, n);
}

//==============================================================================
// Complex data

void vQVR_vRealToComplex(const float* re, const float* im, QVRComplex<float>* out, uint32_t n)
{
    const DSPSplitComplex split { const_cast<float*>(re), const_cast<float*>(im) }; // read only
    // The stride of the interleaved side counts real values, not records, so 2 means adjacent
    // complex numbers. re = {1, 2} and im = {3, 4} are written as 1, 3, 2, 4.
    vDSP_ztoc(&split, 1, platformRecord(out), 2, n);
}
void vQVR_vRealToComplex(const double* re, const double* im, QVRComplex<double>* out, uint32_t n)
{
    const DSPDoubleSplitComplex split { const_cast<double*>(re), const_cast<double*>(im) }; // read only
    vDSP_ztocD(&split, 1, platformRecord(out), 2, n);
}

void vQVR_zvAbs(const float* re, const float* im, float* out, uint32_t n)
{
    const DSPSplitComplex split { const_cast<float*>(re), const_cast<float*>(im) }; // read only
    // Gives the magnitude sqrt(re*re + im*im) of each pair, so 3 and 4 give 5.
    vDSP_zvabs(&split, 1, out, 1, n);
}
void vQVR_zvAbs(const double* re, const double* im, double* out, uint32_t n)
{
    const DSPDoubleSplitComplex split { const_cast<double*>(re), const_cast<double*>(im) }; // read only
    vDSP_zvabsD(&split, 1, out, 1, n);
}

// The const on out covers only the record with its two pointers; the arrays they point to are
// written.
void vQVR_zvMul(const QVRSplitComplex<float>* a, const QVRSplitComplex<float>* b, const QVRSplitComplex<float>* out, uint32_t n)
{
    const DSPSplitComplex pa { a->realp, a->imagp };
    const DSPSplitComplex pb { b->realp, b->imagp };
    const DSPSplitComplex pout { out->realp, out->imagp };
    // The final 1 asks for the plain product; -1 would conjugate the first factor. (1 + 2i)(3 +
    // 4i) gives -5 + 10i. Element 0 gets no packed-spectrum treatment, unlike in vQVR_zvMulAdd
    // with its packed flag.
    vDSP_zvmul(&pa, 1, &pb, 1, &pout, 1, n, 1);
}
// Wraps the six pointers in records and calls the record overload, so both forms share one
// multiplication.
void vQVR_zvMul(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* outRe, float* outIm, uint32_t n)
{
    const QVRSplitComplex<float> a { const_cast<float*>(aRe), const_cast<float*>(aIm) }; // read only
    const QVRSplitComplex<float> b { const_cast<float*>(bRe), const_cast<float*>(bIm) }; // read only
    const QVRSplitComplex<float> out { outRe, outIm };
    vQVR_zvMul(&a, &b, &out, n);
}
void vQVR_zvMul(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* outRe, double* outIm, uint32_t n)
{
    const QVRSplitComplex<double> a { const_cast<double*>(aRe), const_cast<double*>(aIm) }; // read only
    const QVRSplitComplex<double> b { const_cast<double*>(bRe), const_cast<double*>(bIm) }; // read only
    const QVRSplitComplex<double> out { outRe, outIm };
    vQVR_zvMul(&a, &b, &out, n);
}

//==============================================================================
// vForce: the count goes by address as a signed 32-bit value.

namespace
{
// The conversion is unchecked: n must not exceed 2147483647, or the count reaches vForce as a
// negative number.
int countOf(uint32_t n)
{
    return static_cast<int>(n);
}
} // namespace

// vForce reads the count through a pointer, so c must be a named local that outlives the call. It
// also takes the output array first, the reverse of the order used by these wrappers; the same
// holds for the functions below.
void vQVR_vSin(const float* in, float* out, uint32_t n) { const int c = countOf(n); vvsinf(out, in, &c); }
void vQVR_vSin(const double* in, double* out, uint32_t n) { const int c = countOf(n); vvsin(out, in, &c); }
void vQVR_vCos(const float* in, float* out, uint32_t n) { const int c = countOf(n); vvcosf(out, in, &c); }
void vQVR_vCos(const double* in, double* out, uint32_t n) { const int c = countOf(n); vvcos(out, in, &c); }
void vQVR_vExp(const float* in, float* out, uint32_t n) { const int c = countOf(n); vvexpf(out, in, &c); }
void vQVR_vExp(const double* in, double* out, uint32_t n) { const int c = countOf(n); vvexp(out, in, &c); }
// This is the natural logarithm. Zero gives minus infinity and negative input gives NaN, rather
// than an error.
void vQVR_vLog(const float* in, float* out, uint32_t n) { const int c = countOf(n); vvlogf(out, in, &c); }
void vQVR_vLog(const double* in, double* out, uint32_t n) { const int c = countOf(n); vvlog(out, in, &c); }
void vQVR_vAtan(const float* in, float* out, uint32_t n) { const int c = countOf(n); vvatanf(out, in, &c); }
void vQVR_vAtan(const double* in, double* out, uint32_t n) { const int c = countOf(n); vvatan(out, in, &c); }
void vQVR_vSqrt(const float* in, float* out, uint32_t n) { const int c = countOf(n); vvsqrtf(out, in, &c); }
void vQVR_vSqrt(const double* in, double* out, uint32_t n) { const int c = countOf(n); vvsqrt(out, in, &c); }
// Computes 1 / sqrt(x), so 4 gives 0.5.
void vQVR_vInvSqrt(const float* in, float* out, uint32_t n) { const int c = countOf(n); vvrsqrtf(out, in, &c); }
void vQVR_vInvSqrt(const double* in, double* out, uint32_t n) { const int c = countOf(n); vvrsqrt(out, in, &c); }
// Rounds toward minus infinity, so -1.5 gives -2, whereas the truncating conversions to int give
// -1.
void vQVR_vFloor(const float* in, float* out, uint32_t n) { const int c = countOf(n); vvfloorf(out, in, &c); }
void vQVR_vFloor(const double* in, double* out, uint32_t n) { const int c = countOf(n); vvfloor(out, in, &c); }
// clipMirror and clipWrapII rely on this rounding to nearest and on its working in place: 1.25 is
// halved to 0.625, rounded to 1 and doubled to the nearest even integer 2. A floor would give 0
// there and change the folding.
void vQVR_vRound(const float* in, float* out, uint32_t n) { const int c = countOf(n); vvnintf(out, in, &c); }
void vQVR_vRound(const double* in, double* out, uint32_t n) { const int c = countOf(n); vvnint(out, in, &c); }

// Both results come from one pass over the angles in radians, with the sine array first. The two
// outputs must be separate arrays.
void vQVR_vSinCos(const float* in, float* sinOut, float* cosOut, uint32_t n) { const int c = countOf(n); vvsincosf(sinOut, cosOut, in, &c); }
void vQVR_vSinCos(const double* in, double* sinOut, double* cosOut, uint32_t n) { const int c = countOf(n); vvsincos(sinOut, cosOut, in, &c); }
// Taking y and x separately keeps the quadrant: y = 1 and x = -1 give 3π/4, while the arctangent
// of their quotient would give -π/4.
void vQVR_vAtan2(const float* y, const float* x, float* out, uint32_t n) { const int c = countOf(n); vvatan2f(out, y, x, &c); }
void vQVR_vAtan2(const double* y, const double* x, double* out, uint32_t n) { const int c = countOf(n); vvatan2(out, y, x, &c); }
// vForce takes the exponent before the base.
void vQVR_vPow(const float* base, const float* exponent, float* out, uint32_t n) { const int c = countOf(n); vvpowf(out, exponent, base, &c); }
// Base 2 with exponent 3 gives 8; passing the arrays in our own order would give 9.
void vQVR_vPow(const double* base, const double* exponent, double* out, uint32_t n) { const int c = countOf(n); vvpow(out, exponent, base, &c); }
// Combines the absolute value of the first input with the sign of the second: 3 and -0.5 give -3.
// clipMirror ends with this step to return the input's sign to its folded distance, so -1.25 ends
// as -0.75.
void vQVR_vCopySign(const float* magnitude, const float* sign, float* out, uint32_t n) { const int c = countOf(n); vvcopysignf(out, magnitude, sign, &c); }
void vQVR_vCopySign(const double* magnitude, const double* sign, double* out, uint32_t n) { const int c = countOf(n); vvcopysign(out, magnitude, sign, &c); }
