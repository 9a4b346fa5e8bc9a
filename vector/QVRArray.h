#pragma once
// QVRArray: the library's owning array, a counted block of elements whose storage
// is aligned to the active back-end's alignment (16, 32 or 64 bytes) so that the vector
// operations take their aligned path on it. Instantiated for float, double, int, unsigned int,
// char and short. Takes no locks: one thread at a time. Making an array with elements reads the
// active back-end, so it must not happen during static initialisation; allocation happens only in
// the constructors, operator= with a source of another count, and allocateArray (never on the
// audio thread).

#include <cstddef>
#include <cstdint>

template <typename T>
class QVRArray
{
public:
    /** Wraps a pointer to an element. */
    class iterator
    {
    public:
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        iterator() = default;
        explicit iterator(T* p) : ptr(p) {}
        T& operator*() const { return *ptr; }
        T* operator->() const { return ptr; }
        T& operator[](std::ptrdiff_t i) const { return ptr[i]; }
        iterator& operator++() { ++ptr; return *this; }
        iterator operator++(int) { iterator old = *this; ++ptr; return old; }
        iterator& operator--() { --ptr; return *this; }
        iterator operator--(int) { iterator old = *this; --ptr; return old; }
        iterator& operator+=(std::ptrdiff_t d) { ptr += d; return *this; }
        iterator operator+(std::ptrdiff_t d) const { return iterator(ptr + d); }
        iterator operator-(std::ptrdiff_t d) const { return iterator(ptr - d); }
        std::ptrdiff_t operator-(const iterator& o) const { return ptr - o.ptr; }
        bool operator==(const iterator& o) const { return ptr == o.ptr; }
        bool operator!=(const iterator& o) const { return ptr != o.ptr; }
        bool operator<(const iterator& o) const { return ptr < o.ptr; }
        T* get() const { return ptr; }

    private:
        T* ptr = nullptr;
    };

    //==============================================================================
    /** Empty: count 0, no storage; allocates nothing. */
    QVRArray() = default;
    /** n elements, every byte zeroed when zero is true (left uninitialised otherwise); empty for 0. */
    explicit QVRArray(uint32_t n, bool zero = false);
    /** n elements set to value as fill() does; empty for 0. */
    QVRArray(uint32_t n, const T& value);
    /** Storage of its own, the source's elements copied byte for byte. */
    QVRArray(const QVRArray& other);
    /** Equal counts: copies into the existing storage (no allocation). Otherwise releases and, for
        a non-empty source, allocates and copies; a failed allocation leaves this array empty. */
    QVRArray& operator=(const QVRArray& other);
    ~QVRArray();

    //==============================================================================
    /** Releases the storage; then 1 for n = 0, else allocates n uninitialised elements and 0. */
    int allocateArray(uint32_t n);
    /** Releases the storage and leaves the array empty. */
    void freeArray();
    /** Zeroes every byte of the elements; count and storage stay. */
    void clear();
    /** Writes value into every element (float and double through the back-end's vFill). */
    void fill(T value);

    T& operator[](uint64_t i) { return array[i]; }
    const T& operator[](uint64_t i) const { return array[i]; }
    /** Checked access: throws std::out_of_range "QVRArray::at() : index is out of range". */
    T& at(uint64_t i);
    const T& at(uint64_t i) const;

    operator T*() & { return array; }
    operator const T*() const& { return array; }
    T* data() { return array; }
    const T* data() const { return array; }

    uint32_t size() const { return count; }
    bool empty() const { return count == 0; }
    iterator begin() const { return iterator(array); }
    iterator end() const { return iterator(array + count); }
    /** First and last element by value; the array must not be empty. */
    T front() const { return array[0]; }
    T back() const { return array[count - 1]; }

private:
    void allocate(uint32_t n);
    void release();

    uint32_t count = 0;
    T* array = nullptr;
};

extern template class QVRArray<float>;
extern template class QVRArray<double>;
extern template class QVRArray<int>;
extern template class QVRArray<unsigned int>;
extern template class QVRArray<char>;
extern template class QVRArray<short>;
