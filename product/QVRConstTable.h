#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>

/** A fixed-size, read-only product table indexed by parameter index.

    It is a std::array whose bounds-tested `at` throws std::out_of_range with
    the plain message "array::at", the text every reader of the product tables
    expects, whatever the standard library would otherwise put in it.
*/
template <typename Record, std::size_t Size>
struct QVRConstTable : std::array<Record, Size>
{
    constexpr const Record& at (std::size_t index) const
    {
        if (index >= Size)
            throw std::out_of_range ("array::at");
        return (*this)[index];
    }

    constexpr Record& at (std::size_t index)
    {
        if (index >= Size)
            throw std::out_of_range ("array::at");
        return (*this)[index];
    }
};
