/*
 * Gives arrays of plain numbers heap storage aligned for the active vector back-end. The array
 * pointer and its count change together in allocate and release, and elements are copied and
 * zeroed as raw bytes, which suits the number types instantiated at the end. vQVR_activeSIMD must
 * point to a back-end before an array gets elements.
 */
#include "vector/QVRArray.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "vector/QVRDispatch.h"

namespace
{
// Serves int, unsigned int and short; for float, double and char the non-template overloads win.
template <typename T> void fillElements(T* p, uint32_t n, T value)
{
    for (uint32_t i = 0; i < n; ++i)
        p[i] = value;
}
// float and double fill on the vector back-end, also for a count of 0 (it then writes nothing).
void fillElements(float* p, uint32_t n, float value) { vQVR_activeSIMD->vFill(p, value, n); }
void fillElements(double* p, uint32_t n, double value) { vQVR_activeSIMD->vFill(p, value, n); }
void fillElements(char* p, uint32_t n, char value)
{
    if (n != 0)
        std::memset(p, static_cast<unsigned char>(value), n);
}
// int: Accelerate's vDSP_vfilli with stride 1 would do; a plain loop writes the same values
// without making the arrays depend on the platform layer.
} // namespace

// Does not free an earlier buffer, so callers must hold none. Members change only after success,
// so a throw leaves them as they were.
template <typename T>
void QVRArray<T>::allocate(uint32_t n)
{
    const size_t alignment = vQVR_activeSIMD->getAlignment();
    void* p = nullptr;
    if (posix_memalign(&p, alignment, static_cast<size_t>(n) * sizeof(T)) != 0 || p == nullptr)
        throw std::bad_alloc();
    array = static_cast<T*>(p);
    count = n;
}

template <typename T>
void QVRArray<T>::release()
{
    std::free(array);
    array = nullptr;
    count = 0;
}

template <typename T>
QVRArray<T>::QVRArray(uint32_t n, bool zero)
{
    if (n == 0)
        return;
    allocate(n);
    if (zero)
        std::memset(array, 0, static_cast<size_t>(n) * sizeof(T));
}

template <typename T>
QVRArray<T>::QVRArray(uint32_t n, const T& value)
{
    if (n == 0)
        return;
    allocate(n);
    fillElements(array, count, value);
}

template <typename T>
QVRArray<T>::QVRArray(const QVRArray& other)
{
    if (other.count == 0)
        return;
    allocate(other.count);
    std::memcpy(array, other.array, static_cast<size_t>(count) * sizeof(T));
}

template <typename T>
QVRArray<T>& QVRArray<T>::operator=(const QVRArray& other)
{
    // Equal sizes reuse the buffer, so element pointers stay valid. Self-assignment lands here
    // too, which keeps release() from freeing the source before it is copied.
    if (count == other.count)
    {
        if (count != 0 && array != other.array)
            std::memcpy(array, other.array, static_cast<size_t>(count) * sizeof(T));
        return *this;
    }
    release();
    if (other.count == 0)
        return *this;
    allocate(other.count); // on failure the array stays empty and bad_alloc propagates
    std::memcpy(array, other.array, static_cast<size_t>(count) * sizeof(T));
    return *this;
}

template <typename T>
QVRArray<T>::~QVRArray()
{
    std::free(array);
}

// Returns 1 for an empty request and 0 after allocating; a failed allocation throws instead. The
// old elements are gone in each case, and new ones are uninitialised.
template <typename T>
int QVRArray<T>::allocateArray(uint32_t n)
{
    release();
    if (n == 0)
        return 1;
    allocate(n);
    return 0;
}

template <typename T>
void QVRArray<T>::freeArray()
{
    release();
}

template <typename T>
void QVRArray<T>::clear()
{
    if (count != 0)
        std::memset(array, 0, static_cast<size_t>(count) * sizeof(T));
}

template <typename T>
void QVRArray<T>::fill(T value)
{
    fillElements(array, count, value); // float and double reach the back-end even for 0 elements
}

template <typename T>
T& QVRArray<T>::at(uint64_t i)
{
    // The index is compared at 64 bits, so 4294967296 throws rather than wrapping to element 0.
    if (i >= count)
        throw std::out_of_range("QVRArray::at() : index is out of range");
    return array[i];
}

template <typename T>
const T& QVRArray<T>::at(uint64_t i) const
{
    if (i >= count)
        throw std::out_of_range("QVRArray::at() : index is out of range");
    return array[i];
}

// The member definitions are in this file, so another element type needs its own line here to
// link.
template class QVRArray<float>;
template class QVRArray<double>;
template class QVRArray<int>;
template class QVRArray<unsigned int>;
template class QVRArray<char>;
template class QVRArray<short>;
