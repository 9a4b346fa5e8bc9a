#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

/** Compile-time design of the saturation curve tables: a smooth curve through a handful of
    stated points, sampled onto a uniform grid that the vector table lookup (vTabi) interpolates
    linearly.

    Derivation. The knots are split into pieces at every knot whose slope is prescribed (always
    both ends, plus inner knots such as a curve's slope at 0 or the crest of a maximum). Each
    piece is a clamped cubic spline (C2 inside the piece, the prescribed slopes at its ends),
    which gives every knot a slope and a second derivative. The curve between two knots is then
    the quintic Hermite segment that matches value, slope and second derivative at both ends:
    inside a piece it is the spline itself; at a joint the second derivative is the one
    prescribed there, or the mean of the two pieces' values, so the whole curve is C2.

    The table holds the curve at x_i = (i - offset) / scale for i < size - 1, and a trailing 0 that
    the lookup reads only with weight zero. Lookup-exact knots are the rows the lookup must
    return: the linear interpolation between two grid points sags below (or bulges above) a
    curved segment by up to f'' h^2 / 8, so the design moves such a knot's value by the lookup's
    error and samples again, a few times, until the lookup lands on the row.

    Everything here is constexpr: the tables are constants of the program, built by the compiler.
*/
namespace QVRCurveTableDesign
{
/** "Not given": a knot without a prescribed slope or second derivative. */
inline constexpr double kFree = std::numeric_limits<double>::quiet_NaN();

/** One point the curve passes through. */
struct Knot
{
    double x = 0.0;
    double y = 0.0;
    double slope = kFree;      ///< prescribed first derivative, or kFree
    double curvature = kFree;  ///< prescribed second derivative (only at a knot with a slope), or kFree
    bool lookupExact = true;   ///< the table lookup at x must return y
};

/** Where the table's grid lies: entry i holds the curve at (i - offset) / scale, and the lookup
    clamps its position to [0, length - 1] (length = size - 1). */
struct Grid
{
    double scale = 1.0;
    double offset = 0.0;
};

namespace detail
{
constexpr bool isFree (double v) { return v != v; }

template <std::size_t K>
struct Shape
{
    std::array<double, K> x {}, y {}, slope {}, curvature {};
};

/** Slopes and second derivatives of the clamped cubic spline through knots [first, last] (the
    end slopes given). Tridiagonal system in the second derivatives M, solved by elimination:
        2 h0 M0 + h0 M1                         = 6 (s0 - d0)
        h(i-1) M(i-1) + 2 (h(i-1) + hi) Mi + hi M(i+1) = 6 (si - s(i-1))
        h(m-1) M(m-1) + 2 h(m-1) Mm             = 6 (dm - s(m-1))                      */
template <std::size_t K>
constexpr void solvePiece (const std::array<Knot, K>& knots, std::size_t first, std::size_t last,
                           std::array<double, K>& slope, std::array<double, K>& second)
{
    const std::size_t m = last - first;
    std::array<double, K> h {}, s {}, lower {}, diag {}, upper {}, rhs {};
    for (std::size_t i = 0; i < m; ++i)
    {
        h[i] = knots[first + i + 1].x - knots[first + i].x;
        s[i] = (knots[first + i + 1].y - knots[first + i].y) / h[i];
    }

    diag[0] = 2.0 * h[0];
    upper[0] = h[0];
    rhs[0] = 6.0 * (s[0] - knots[first].slope);
    for (std::size_t i = 1; i < m; ++i)
    {
        lower[i] = h[i - 1];
        diag[i] = 2.0 * (h[i - 1] + h[i]);
        upper[i] = h[i];
        rhs[i] = 6.0 * (s[i] - s[i - 1]);
    }
    lower[m] = h[m - 1];
    diag[m] = 2.0 * h[m - 1];
    rhs[m] = 6.0 * (knots[last].slope - s[m - 1]);

    for (std::size_t i = 1; i <= m; ++i)
    {
        const double f = lower[i] / diag[i - 1];
        diag[i] -= f * upper[i - 1];
        rhs[i] -= f * rhs[i - 1];
    }
    std::array<double, K> M {};
    M[m] = rhs[m] / diag[m];
    for (std::size_t i = m; i-- > 0;)
        M[i] = (rhs[i] - upper[i] * M[i + 1]) / diag[i];

    for (std::size_t i = 0; i <= m; ++i)
    {
        const std::size_t k = first + i;
        second[k] = M[i];
        slope[k] = i < m ? s[i] - h[i] * (2.0 * M[i] + M[i + 1]) / 6.0
                         : s[m - 1] + h[m - 1] * (M[m - 1] + 2.0 * M[m]) / 6.0;
    }
}

/** Every knot's value, slope and second derivative (see the derivation above). */
template <std::size_t K>
constexpr Shape<K> shapeOf (const std::array<Knot, K>& knots)
{
    Shape<K> shape;
    std::array<double, K> slope {}, second {}, joinSecond {};
    std::size_t first = 0;
    for (std::size_t k = 1; k < K; ++k)
    {
        if (isFree (knots[k].slope))
            continue;

        const double leftSecond = second[first]; // the previous piece's value at this joint
        solvePiece (knots, first, k, slope, second);
        if (first > 0)
            joinSecond[first] = 0.5 * (leftSecond + second[first]);
        first = k;
    }

    for (std::size_t k = 0; k < K; ++k)
    {
        shape.x[k] = knots[k].x;
        shape.y[k] = knots[k].y;
        shape.slope[k] = isFree (knots[k].slope) ? slope[k] : knots[k].slope;
        const bool innerJoint = k > 0 && k + 1 < K && ! isFree (knots[k].slope);
        shape.curvature[k] = ! isFree (knots[k].curvature) ? knots[k].curvature
                           : innerJoint                     ? joinSecond[k]
                                                            : second[k];
    }
    return shape;
}

/** The quintic Hermite segment between knots k and k + 1 at x. */
template <std::size_t K>
constexpr double segment (const Shape<K>& shape, std::size_t k, double x)
{
    const double h = shape.x[k + 1] - shape.x[k];
    const double t = (x - shape.x[k]) / h;
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
    const double value0 = 1.0 - 10.0 * t3 + 15.0 * t4 - 6.0 * t5;
    const double slope0 = t - 6.0 * t3 + 8.0 * t4 - 3.0 * t5;
    const double second0 = 0.5 * t2 - 1.5 * t3 + 1.5 * t4 - 0.5 * t5;
    const double value1 = 10.0 * t3 - 15.0 * t4 + 6.0 * t5;
    const double slope1 = -4.0 * t3 + 7.0 * t4 - 3.0 * t5;
    const double second1 = 0.5 * t3 - t4 + 0.5 * t5;
    return shape.y[k] * value0 + h * shape.slope[k] * slope0 + h * h * shape.curvature[k] * second0
         + shape.y[k + 1] * value1 + h * shape.slope[k + 1] * slope1 + h * h * shape.curvature[k + 1] * second1;
}

/** What the vector table lookup returns at x: position clamped to [0, size - 2], then linear
    interpolation between the two neighbouring entries. */
template <std::size_t N>
constexpr double lookup (const std::array<double, N>& table, Grid grid, double x)
{
    double position = x * grid.scale + grid.offset;
    position = position < 0.0 ? 0.0 : (position > double (N - 2) ? double (N - 2) : position);
    const auto k = static_cast<std::size_t> (position);
    const double fraction = position - double (k);
    return table[k] + (table[k + 1] - table[k]) * fraction;
}

template <std::size_t N, std::size_t K>
constexpr std::array<double, N> sample (const std::array<Knot, K>& knots, Grid grid)
{
    const auto shape = shapeOf (knots);
    std::array<double, N> table {};
    std::size_t k = 0; // the segment of the previous entry: the grid runs left to right
    for (std::size_t i = 0; i + 1 < N; ++i)
    {
        const double x = (double (i) - grid.offset) / grid.scale;
        if (x <= shape.x[0])
        {
            table[i] = shape.y[0];
            continue;
        }
        if (x >= shape.x[K - 1])
        {
            table[i] = shape.y[K - 1];
            continue;
        }
        while (shape.x[k + 1] < x)
            ++k;
        table[i] = segment (shape, k, x);
    }
    table[N - 1] = 0.0;
    return table;
}
} // namespace detail

/** The table of N entries for the curve through knots (sorted by x; the first and the last knot
    carry a slope). */
template <std::size_t N, std::size_t K>
constexpr std::array<double, N> designCurveTable (const std::array<Knot, K>& knots, Grid grid)
{
    // Each pass moves the lookup-exact knots by the lookup's remaining error; the error depends
    // only on the curvature near the knot, which the moves hardly change, so it shrinks by orders
    // of magnitude per pass.
    constexpr int passes = 3;
    auto adjusted = knots;
    auto table = detail::sample<N> (adjusted, grid);
    for (int pass = 0; pass < passes; ++pass)
    {
        for (std::size_t k = 0; k < K; ++k)
            if (knots[k].lookupExact)
                adjusted[k].y += knots[k].y - detail::lookup (table, grid, knots[k].x);
        table = detail::sample<N> (adjusted, grid);
    }
    return table;
}
} // namespace QVRCurveTableDesign
