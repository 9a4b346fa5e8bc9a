#pragma once

// Intrusive reference counting for shared immutable drawing resources
// (shaders, effects, typefaces, blobs, surfaces) and the owning smart
// pointer sk_sp. A new object starts with one reference, which the first
// sk_sp adopts. Counts are atomic, so objects may be shared across threads;
// the objects themselves say whether they may be used concurrently.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

class SkRefCntBase {
public:
    SkRefCntBase() = default;
    SkRefCntBase(const SkRefCntBase&) = delete;
    SkRefCntBase& operator=(const SkRefCntBase&) = delete;
    virtual ~SkRefCntBase() = default;

    /** True when the caller holds the only reference. */
    bool unique() const { return fRefCnt.load(std::memory_order_acquire) == 1; }
    void ref() const { fRefCnt.fetch_add(1, std::memory_order_relaxed); }
    void unref() const {
        if (fRefCnt.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

private:
    mutable std::atomic<int32_t> fRefCnt{1};
};

class SkRefCnt : public SkRefCntBase {};

/** Reference counting without a vtable, for small final classes. */
template <typename Derived>
class SkNVRefCnt {
public:
    SkNVRefCnt() = default;
    SkNVRefCnt(const SkNVRefCnt&) = delete;
    SkNVRefCnt& operator=(const SkNVRefCnt&) = delete;
    ~SkNVRefCnt() = default;

    bool unique() const { return fRefCnt.load(std::memory_order_acquire) == 1; }
    void ref() const { fRefCnt.fetch_add(1, std::memory_order_relaxed); }
    void unref() const {
        if (fRefCnt.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete static_cast<const Derived*>(this);
        }
    }

private:
    mutable std::atomic<int32_t> fRefCnt{1};
};

template <typename T>
T* SkSafeRef(T* obj) {
    if (obj) obj->ref();
    return obj;
}

template <typename T>
void SkSafeUnref(T* obj) {
    if (obj) obj->unref();
}

/** Owns one reference to a ref-counted T. Constructing from a raw pointer
    adopts the reference the caller already holds. */
template <typename T>
class sk_sp {
public:
    using element_type = T;

    constexpr sk_sp() : fPtr(nullptr) {}
    constexpr sk_sp(std::nullptr_t) : fPtr(nullptr) {}
    explicit sk_sp(T* obj) : fPtr(obj) {}
    sk_sp(const sk_sp& that) : fPtr(SkSafeRef(that.get())) {}
    sk_sp(sk_sp&& that) noexcept : fPtr(that.release()) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sk_sp(const sk_sp<U>& that) : fPtr(SkSafeRef(that.get())) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sk_sp(sk_sp<U>&& that) noexcept : fPtr(that.release()) {}
    ~sk_sp() { SkSafeUnref(fPtr); }

    sk_sp& operator=(std::nullptr_t) {
        reset();
        return *this;
    }
    sk_sp& operator=(const sk_sp& that) {
        if (this != &that) reset(SkSafeRef(that.get()));
        return *this;
    }
    sk_sp& operator=(sk_sp&& that) noexcept {
        reset(that.release());
        return *this;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sk_sp& operator=(const sk_sp<U>& that) {
        reset(SkSafeRef(that.get()));
        return *this;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sk_sp& operator=(sk_sp<U>&& that) noexcept {
        reset(that.release());
        return *this;
    }

    T& operator*() const { return *fPtr; }
    T* operator->() const { return fPtr; }
    explicit operator bool() const { return fPtr != nullptr; }
    T* get() const { return fPtr; }

    /** Adopts ptr (without taking a new reference) and drops the old one. */
    void reset(T* ptr = nullptr) {
        T* old = fPtr;
        fPtr = ptr;
        SkSafeUnref(old);
    }
    /** Gives the reference to the caller; this pointer becomes null. */
    [[nodiscard]] T* release() {
        T* ptr = fPtr;
        fPtr = nullptr;
        return ptr;
    }
    void swap(sk_sp& that) noexcept { std::swap(fPtr, that.fPtr); }

private:
    T* fPtr;
};

template <typename T, typename U>
bool operator==(const sk_sp<T>& a, const sk_sp<U>& b) { return a.get() == b.get(); }
template <typename T>
bool operator==(const sk_sp<T>& a, std::nullptr_t) { return !a; }
template <typename T, typename U>
bool operator!=(const sk_sp<T>& a, const sk_sp<U>& b) { return a.get() != b.get(); }
template <typename T>
bool operator!=(const sk_sp<T>& a, std::nullptr_t) { return static_cast<bool>(a); }

template <typename T, typename... Args>
sk_sp<T> sk_make_sp(Args&&... args) {
    return sk_sp<T>(new T(std::forward<Args>(args)...));
}

/** Takes a new reference to obj (which may be null). */
template <typename T>
sk_sp<T> sk_ref_sp(T* obj) {
    return sk_sp<T>(SkSafeRef(obj));
}
template <typename T>
sk_sp<T> sk_ref_sp(const T* obj) {
    return sk_sp<T>(const_cast<T*>(SkSafeRef(obj)));
}
