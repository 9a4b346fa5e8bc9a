// The table operations never read outside their table: the table is placed against a page that
// cannot be read (mprotect), its last entry the last readable value, or its first entry the
// first, and the lookups run with positions at and beyond both ends, NaN and the infinities, in
// the block loop and in the tail. A read past the table faults and ends the test program.

#include <sys/mman.h>
#include <unistd.h>

#include "QVRAVX2Suite.h"

namespace
{
using namespace qvr_oracle;

/** Three pages, the outer two unreadable; tables are placed against either guard. */
class GuardedPages
{
public:
    GuardedPages() : page(static_cast<size_t>(sysconf(_SC_PAGESIZE)))
    {
        void* p = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::runtime_error("mmap failed");
        base = static_cast<char*>(p);
        if (mprotect(base, page, PROT_NONE) != 0 || mprotect(base + 2 * page, page, PROT_NONE) != 0)
            throw std::runtime_error("mprotect failed");
    }
    ~GuardedPages() { munmap(base, 3 * page); }
    GuardedPages(const GuardedPages&) = delete;
    GuardedPages& operator=(const GuardedPages&) = delete;

    /** m values ending at the upper guard, filled with 10 * i. */
    template <typename T> T* tableAtEnd(uint32_t m) { return fill(reinterpret_cast<T*>(base + 2 * page) - m, m); }
    /** m values starting at the lower guard. */
    template <typename T> T* tableAtStart(uint32_t m) { return fill(reinterpret_cast<T*>(base + page), m); }
    /** An address inside the lower guard: any read from it faults. */
    template <typename T> const T* unreadable() const { return reinterpret_cast<const T*>(base); }

private:
    template <typename T> static T* fill(T* t, uint32_t m)
    {
        for (uint32_t i = 0; i < m; ++i) t[i] = T(10) * T(i);
        return t;
    }

    size_t page;
    char* base = nullptr;
};

class QVRAVX2TableGuard : public QVRAVX2Test
{
protected:
    template <typename T> void lookupsStayInside();
    template <typename T> void quadraticStaysInside();
};
QVR_INSTANTIATE_AVX2_SUITE(QVRAVX2TableGuard);

template <typename T> constexpr T kNaN = std::numeric_limits<T>::quiet_NaN();
template <typename T> constexpr T kInf = std::numeric_limits<T>::infinity();

/** 70 positions: the first 64 fill the blocks of every class (B = 16 or 32), the rest the tail. */
template <typename T> std::vector<T> positions(uint32_t m)
{
    const T last = T(m - 1);
    const T around[] = {last, last + T(0.5), last + T(1), T(1e9), kInf<T>, kNaN<T>, T(-1), -kInf<T>, T(0), last - T(0.25)};
    std::vector<T> x(70);
    for (size_t i = 0; i < x.size(); ++i) x[i] = around[i % 10];
    return x;
}

template <typename T> void QVRAVX2TableGuard::lookupsStayInside()
{
    GuardedPages pages;
    for (uint32_t m : {1u, 2u, 3u, 8u, 33u})
    {
        const auto x = positions<T>(m);
        std::vector<T> out(x.size());
        const uint32_t n = uint32_t(x.size());
        for (T* table : {pages.tableAtEnd<T>(m), pages.tableAtStart<T>(m)})
        {
            simd().vTabi(x.data(), T(1), T(0), table, m, out.data(), n);
            for (uint32_t i = 0; i < n; ++i)
            {
                // At and beyond the last entry, the last entry; below the first, the first.
                if (x[i] >= T(m - 1))
                {
                    EXPECT_EQ(out[i], table[m - 1]) << "vTabi m " << m << " element " << i;
                }
                else if (x[i] <= T(0))
                {
                    EXPECT_EQ(out[i], table[0]) << "vTabi m " << m << " element " << i;
                }
                else if (std::isnan(x[i]))
                {
                    EXPECT_TRUE(out[i] == table[0] || out[i] == table[m - 1]);
                }
            }
            if (m >= 2)
            {
                simd().vTabiExtrp(x.data(), T(1), T(0), table, m, out.data(), n);
                for (uint32_t i = 0; i < n; ++i)
                {
                    if (std::isfinite(x[i]) && x[i] >= T(m - 1) && x[i] < T(1e6))
                    {
                        EXPECT_EQ(out[i], table[m - 1] + (x[i] - T(m - 1)) * T(10)) << "vTabiExtrp m " << m << " element " << i;
                    }
                }
            }
        }
    }
    // With nothing to convert the extrapolating lookup reads no table at all, so a table it could
    // not take its end slopes from (here: no readable entry) is harmless.
    T out[1] = {T(7)};
    for (uint32_t m : {0u, 1u, 2u})
        simd().vTabiExtrp(out, T(1), T(0), pages.unreadable<T>(), m, out, 0);
    EXPECT_EQ(out[0], T(7));
    simd().vTabi(out, T(1), T(0), pages.unreadable<T>(), 4, out, 0);
}

template <typename T> void QVRAVX2TableGuard::quadraticStaysInside()
{
    GuardedPages pages;
    const uint32_t L = 12;
    // The highest positions inside the contract (below L - 1) read a[L - 1] and no further.
    T* end = pages.tableAtEnd<T>(L);
    std::vector<T> x(70), out(70);
    for (size_t i = 0; i < x.size(); ++i) x[i] = T(L - 1) - T(0.5) / T(i + 1);
    simd().vInterpQuad(end, x.data(), out.data(), 70);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_TRUE(std::isfinite(out[i])) << i;
    // NaN, -inf and positions below 1 use a[0] to a[2] only.
    T* start = pages.tableAtStart<T>(L);
    for (size_t i = 0; i < x.size(); ++i) x[i] = i % 3 == 0 ? kNaN<T> : i % 3 == 1 ? -kInf<T> : T(-3) + T(i) / T(50);
    simd().vInterpQuad(start, x.data(), out.data(), 70);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(std::isnan(out[i]), i % 3 != 2) << i;
}
} // namespace

TEST_P(QVRAVX2TableGuard, LookupsFloat) { lookupsStayInside<float>(); }
TEST_P(QVRAVX2TableGuard, LookupsDouble) { lookupsStayInside<double>(); }
TEST_P(QVRAVX2TableGuard, QuadraticFloat) { quadraticStaysInside<float>(); }
TEST_P(QVRAVX2TableGuard, QuadraticDouble) { quadraticStaysInside<double>(); }
