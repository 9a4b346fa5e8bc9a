#pragma once

#include <stdexcept>
#include <utility>

/** A value that may be absent: the value itself, followed by a flag that says
    whether it holds anything meaningful.

    Reading the value of an empty one is a contract breach and throws, so a
    missing host report, an unset cache or an unknown preset id can never be
    mistaken for a real zero. Checking `isValid()` first is the caller's job.
*/
template <typename T>
struct QVRChecked
{
    T value {};
    bool valid = false;

    /** An empty (invalid) value. */
    constexpr QVRChecked() = default;

    /** A valid value. */
    constexpr QVRChecked (T v) : value (std::move (v)), valid (true) {}

    /** A value with an explicit flag, as stored tables write it. */
    constexpr QVRChecked (T v, bool isValidValue) : value (std::move (v)), valid (isValidValue) {}

    constexpr bool isValid() const noexcept { return valid; }
    constexpr explicit operator bool() const noexcept { return valid; }

    /** The value; throws std::runtime_error when there is none. */
    constexpr const T& get() const
    {
        if (! valid)
            throw std::runtime_error ("QVRChecked: value not valid");
        return value;
    }

    constexpr T& get()
    {
        if (! valid)
            throw std::runtime_error ("QVRChecked: value not valid");
        return value;
    }

    /** The value, or the fallback when there is none. */
    constexpr T getOr (T fallback) const { return valid ? value : std::move (fallback); }

    /** Stores a value and marks it valid. */
    void set (T v) { value = std::move (v); valid = true; }

    /** Marks the value invalid; the stored bits stay as they are. */
    void invalidate() noexcept { valid = false; }

    friend constexpr bool operator== (const QVRChecked& a, const QVRChecked& b)
    {
        return a.valid == b.valid && (! a.valid || a.value == b.value);
    }
};
