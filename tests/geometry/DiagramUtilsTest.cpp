/*
 * Tests the geometry helpers: conversion between double squares and dots and integer rects and
 * points by rint-style rounding that saturates to the int32 range, dot arithmetic, hit tests
 * against squares, points and segments, signed line distances and perpendicular offsets, arrowhead
 * corners, aspect-ratio fitting, and ellipse and rounded-rectangle outlines. Most checks pin exact
 * values, so they fix the rounding mode, which edges are inclusive and which side a sign means,
 * with y growing downward as on screen. The NaN, infinite, huge and zero-size cases fix what each
 * helper returns for bad input. The parameterised suites each test many cases against one fixed
 * operand or formula.
 */
#include "geometry/DiagramUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Shorthands for the special doubles and the int32 bounds that the saturation and NaN cases
// expect.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();

// Twice the signed area; positive for a polygon that runs clockwise on screen (y down).
double SignedArea2(const TDotArray& p) {
  double sum = 0;
  // Consecutive cross products only, with no wrap from last to first, so the result is the
  // shoelace sum only for closed outlines whose last point repeats the first. Example:
  // (0,0),(1,0),(1,1),(0,1),(0,0) sums 0 + 1 + 1 + 0 = 2; right then down is clockwise with y
  // down.
  for (size_t i = 0; i + 1 < p.size(); ++i) sum += p[i].X * p[i + 1].Y - p[i + 1].X * p[i].Y;
  return sum;
}

// --- Conversions ---

TEST(DiagramUtils, SquareToRectRoundsEachSideHalfToEven) {
  // Ties go to even: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2, and -0.5 gives -0, which compares
  // equal to 0.
  EXPECT_EQ(SquareToRect(Square(0.5, 1.5, 2.5, -0.5)), (TRect{0, 2, 2, 0}));
  // Off-tie values round to nearest (0.49 to 0, 1.51 to 2); negative ties still go to even (-2.5
  // to -2, -3.5 to -4).
  EXPECT_EQ(SquareToRect(Square(0.49, 1.51, -2.5, -3.5)), (TRect{0, 2, -2, -4}));
}

// Rounding is the library's rint (ties to even) saturated to the int range, for every kind
// of value: ties, values just off a tie, large and tiny magnitudes, the range's edges.
TEST(DiagramUtils, RoundIsRintSaturated) {
  // Reference model: NaN maps to 0, and the clamp is tested on the double before the cast, because
  // casting an out-of-range double to int32_t is undefined behaviour in C++.
  const auto expected = [](double v) {
    if (std::isnan(v)) return 0;
    const double r = std::rint(v);
    if (r >= IntMax) return IntMax;
    if (r <= IntMin) return IntMin;
    return static_cast<int32_t>(r);
  };
  // Fixed edge values: signed zeros, ties of both parities, a value a hair below 0.5, ties and
  // whole numbers at and just past both ends of the int32 range, overflowing and subnormal
  // magnitudes, infinities and NaN.
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994, -0.49999999999999994,
                                4503599627370495.5, 2147483646.5, 2147483647.0, 2147483647.5, -2147483647.5,
                                -2147483648.0, -2147483648.5, 2147483648.0, 1e300, -1e300, Inf, -Inf, NaN,
                                std::numeric_limits<double>::denorm_min(), 1e-300};
  // A fixed seed makes the random values the same on every run, so a failure reproduces.
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    // The exponent is random() % 40 - 4, i.e. -4..35, so magnitudes run from 1/16 up to 2^35, well
    // past the int32 range, and saturation is exercised too.
    const double magnitude = std::ldexp(1.0, static_cast<int>(random() % 40) - 4);
    // random() % 2000001 gives 0..2000000; divided by a million and shifted by 1 this is a factor
    // in [-1, 1] with a step of one millionth.
    const double v = (static_cast<double>(random() % 2000001) / 1000000.0 - 1.0) * magnitude;
    values.push_back(v);
    values.push_back(std::nearbyint(v) + 0.5);  // a tie
    // The double next to the tie on the zero side must round away from the tie's choice, catching
    // any rounding that treats near-ties as ties.
    values.push_back(std::nextafter(std::nearbyint(v) + 0.5, 0.0));
  }
  // ASSERT stops at the first mismatch of the many values, and hexfloat prints the failing value's
  // exact bits.
  for (const double v : values) ASSERT_EQ(Round(v), expected(v)) << std::hexfloat << v;
}

TEST(DiagramUtils, SquareToRectSaturatesHugeAndNaN) {
  // Per side: NaN to 0, 1e300 to IntMax, -1e300 to IntMin, +Inf to IntMax.
  EXPECT_EQ(SquareToRect(Square(NaN, 1e300, -1e300, Inf)), (TRect{0, IntMax, IntMin, IntMax}));
}

// Integer coordinates survive the trip because an int32 is exact in a double and rounding a whole
// number returns it.
TEST(DiagramUtils, RectAndPointConversionsRoundTrip) {
  const TRect r{-3, 4, 10, 20};
  EXPECT_EQ(SquareToRect(RectToSquare(r)), r);
  EXPECT_EQ(RectToSquare(r), Square(-3, 4, 10, 20));
  EXPECT_EQ(DotToPoint(Dot(2.5, 3.5)), (TPoint{2, 4}));
  // -2.6 rounds to -3 and a NaN coordinate becomes 0, as for squares.
  EXPECT_EQ(DotToPoint(Dot(-2.6, NaN)), (TPoint{-3, 0}));
  const TPointArray points{{1, 2}, {-3, 4}};
  EXPECT_EQ(DotsToPoints(PointsToDots(points)), points);
  // 0.5 to 0 and 1.5 to 2 by ties to even; 9.7 to 10 and -9.7 to -10 by nearest.
  EXPECT_EQ(DotsToPoints({Dot(0.5, 1.5), Dot(9.7, -9.7)}), (TPointArray{{0, 2}, {10, -10}}));
}

// JoinDots appends the second array after the first without sorting, so swapping the arguments
// swaps the order; two empty arrays join to an empty one.
TEST(DiagramUtils, DotsOfAndJoinDotsKeepOrder) {
  const TDotArray a = DotsOf({Dot(1, 2), Dot(3, 4)});
  const TDotArray b = DotsOf({Dot(5, 6)});
  EXPECT_EQ(a, (TDotArray{{1, 2}, {3, 4}}));
  EXPECT_EQ(JoinDots(a, b), (TDotArray{{1, 2}, {3, 4}, {5, 6}}));
  EXPECT_EQ(JoinDots(b, a), (TDotArray{{5, 6}, {1, 2}, {3, 4}}));
  EXPECT_EQ(JoinDots({}, {}), TDotArray{});
}

// --- Arithmetic ---

TEST(DiagramUtils, DotArithmetic) {
  EXPECT_EQ(AddDots(Dot(1, 2), Dot(10, 20)), Dot(11, 22));
  EXPECT_EQ(SubDots(Dot(1, 2), Dot(10, 20)), Dot(-9, -18));
  EXPECT_EQ(ScaleDot(Dot(1.5, -2), 4), Dot(6, -8));
  // Component-wise average: (0 + 5) / 2 = 2.5 and (10 - 10) / 2 = 0.
  EXPECT_EQ(MidDot(Dot(0, 10), Dot(5, -10)), Dot(2.5, 0));
  EXPECT_EQ(SubPoints(TPoint{5, 3}, TPoint{2, 7}), (TPoint{3, -4}));
}

TEST(DiagramUtils, SubPointsSaturatesInsteadOfOverflowing) {
  // IntMin - 1 and IntMax - (-1) would overflow int32; each clamps to the bound it ran past.
  EXPECT_EQ(SubPoints(TPoint{IntMin, IntMax}, TPoint{1, -1}), (TPoint{IntMin, IntMax}));
  // The extreme case: IntMax - IntMin clamps to IntMax and IntMin - IntMax to IntMin.
  EXPECT_EQ(SubPoints(TPoint{IntMax, IntMin}, TPoint{IntMin, IntMax}), (TPoint{IntMax, IntMin}));
}

// Every overload shifts both edges on each axis: left 1 + 10 = 11, top 2 - 20 = -18, right 13,
// bottom -16.
TEST(DiagramUtils, OffsetSquareOverloadsAgree) {
  const TSquare s = Square(1, 2, 3, 4);
  const TSquare expected = Square(11, -18, 13, -16);
  EXPECT_EQ(OffsetSquare(s, 10, -20), expected);
  EXPECT_EQ(OffsetSquare(s, Dot(10, -20)), expected);
  EXPECT_EQ(OffsetSquare(s, TPoint{10, -20}), expected);
}

// The two dots may be any opposite corners; the result always has Left <= Right and Top <= Bottom.
TEST(DiagramUtils, SquareFromDotsNormalises) {
  EXPECT_EQ(SquareFromDots(Dot(10, 2), Dot(-5, 8)), Square(-5, 2, 10, 8));
  EXPECT_EQ(SquareFromDots(Dot(1, 9), Dot(4, 3)), Square(1, 3, 4, 9));
}

// --- Tests ---

TEST(DiagramUtils, EqualityAndZeroAndNullTests) {
  EXPECT_TRUE(SameDot(Dot(1, 2), Dot(1, 2)));
  // Comparison is exact, with no tolerance: a difference of 1e-7 already counts.
  EXPECT_FALSE(SameDot(Dot(1, 2), Dot(1, 2.0000001)));
  EXPECT_TRUE(SameSquare(Square(1, 2, 3, 4), Square(1, 2, 3, 4)));
  EXPECT_FALSE(SameSquare(Square(1, 2, 3, 4), Square(1, 2, 3, 5)));
  EXPECT_TRUE(IsZeroRect(TRect{}));
  EXPECT_FALSE(IsZeroRect(TRect{0, 0, 0, 1}));
  EXPECT_TRUE(IsZeroSquare(TSquare{}));
  // Zero means exactly zero: even a width of 1e-300 is not zero.
  EXPECT_FALSE(IsZeroSquare(Square(0, 0, 1e-300, 0)));
  // -0.0 == 0 in IEEE comparison, so a negative zero still counts.
  EXPECT_TRUE(IsZeroDot(Dot(0, -0.0)));
  EXPECT_FALSE(IsZeroDot(Dot(0, 1)));
  // True only when both coordinates are exactly 100000, for dots and integer points alike.
  EXPECT_TRUE(IsNullDot(Dot(100000, 100000)));
  EXPECT_FALSE(IsNullDot(Dot(100000, 99999.999)));
  EXPECT_TRUE(IsNullDot(TPoint{100000, 100000}));
  EXPECT_FALSE(IsNullDot(TPoint{100000, 0}));
}

// One case for the fixed 0..10 square: B is the other square, Overlaps the expected answer.
struct OverlapCase {
  TSquare B;
  bool Overlaps;
};

class SquaresOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(SquaresOverlapTest, AgainstTenByTen) {
  const TSquare a = Square(0, 0, 10, 10);
  EXPECT_EQ(SquaresOverlap(a, GetParam().B), GetParam().Overlaps);
}

INSTANTIATE_TEST_SUITE_P(Cases, SquaresOverlapTest,
                         ::testing::Values(OverlapCase{Square(2, 2, 5, 5), true},      // inside
                                           OverlapCase{Square(-5, -5, 20, 20), true},  // around
                                           OverlapCase{Square(10, 0, 20, 10), true},   // touches right
                                           OverlapCase{Square(-10, 10, 0, 20), true},  // touches corner
                                           OverlapCase{Square(10.01, 0, 20, 10), false},
                                           OverlapCase{Square(-5, 0, -0.01, 10), false},
                                           OverlapCase{Square(0, -5, 10, -0.01), false},
                                           OverlapCase{Square(0, 10.01, 10, 20), false}));

// Left and top are inclusive, right and bottom exclusive, and the last argument widens every side
// by that much.
TEST(DiagramUtils, DotInSquareExcludesRightAndBottomEdges) {
  const TSquare s = Square(0, 0, 10, 10);
  EXPECT_TRUE(DotInSquare(s, Dot(0, 0), 0));
  EXPECT_FALSE(DotInSquare(s, Dot(10, 5), 0));
  EXPECT_FALSE(DotInSquare(s, Dot(5, 10), 0));
  EXPECT_TRUE(DotInSquare(s, Dot(9.999, 9.999), 0));
  // With tolerance 2 the bounds become -2..12 on each axis: x = -2 sits on the inclusive left
  // edge, y = 11.9 is still short of the exclusive bottom.
  EXPECT_TRUE(DotInSquare(s, Dot(-2, 11.9), 2));
  EXPECT_FALSE(DotInSquare(s, Dot(-2.01, 5), 2));
  // y = 12 lies on the widened bottom, which stays exclusive.
  EXPECT_FALSE(DotInSquare(s, Dot(5, 12), 2));
  // Every comparison with NaN is false, so a NaN coordinate is never inside.
  EXPECT_FALSE(DotInSquare(s, Dot(NaN, 5), 2));
}

// Each axis difference is checked against the tolerance on its own, a square box: (3, -3) is near
// with tolerance 3 although its Euclidean distance is 4.24.
TEST(DiagramUtils, NearPointIsInclusiveOnBothAxes) {
  EXPECT_TRUE(NearPoint(TPoint{0, 0}, TPoint{3, -3}, 3));
  EXPECT_FALSE(NearPoint(TPoint{0, 0}, TPoint{3, -4}, 3));
  // In 32-bit arithmetic IntMax - IntMin wraps to -1, which would pass a tolerance of 1; the
  // expected false needs the gap measured without wrapping.
  EXPECT_FALSE(NearPoint(TPoint{IntMin, 0}, TPoint{IntMax, 0}, 1));
  EXPECT_TRUE(NearPoint(Dot(0, 0), Dot(2.5, -2.5), 2.5));
  EXPECT_FALSE(NearPoint(Dot(0, 0), Dot(2.5, -2.51), 2.5));
  EXPECT_FALSE(NearPoint(Dot(NaN, 0), Dot(0, 0), 100));
}

// Worked example for the first call: tolerance 2 around x = 10, with y running from 20 to 2. (12,
// 0) is 2 off sideways and 2 past the low end, just inside on both axes. The ends may come in
// either order, and the tolerance also extends the segment past each end. An offset of 2.5,
// sideways or past an end, misses.
TEST(DiagramUtils, NearAxisSegmentsAcceptEitherOrder) {
  EXPECT_TRUE(NearVertSegment(Dot(12, 0), 2, 10, 20, 2));
  EXPECT_TRUE(NearVertSegment(Dot(8, 22), 2, 10, 20, 2));
  EXPECT_FALSE(NearVertSegment(Dot(12.5, 10), 2, 10, 20, 2));
  EXPECT_FALSE(NearVertSegment(Dot(10, 22.5), 2, 10, 2, 20));
  EXPECT_TRUE(NearHorzSegment(Dot(0, 12), 2, 10, 20, 2));
  EXPECT_TRUE(NearHorzSegment(Dot(22, 8), 2, 10, 2, 20));
  EXPECT_FALSE(NearHorzSegment(Dot(10, 12.5), 2, 10, 2, 20));
  EXPECT_FALSE(NearHorzSegment(Dot(-0.5, 10), 2, 10, 20, 2));
}

// Name labels the failure output; Tol is how far from the line a point may lie.
struct NearSegmentCase {
  const char* Name;
  TDot P;
  double Tol;
  TSquare Segment;  // (X1, Y1, X2, Y2)
  bool Near;
};

class NearSegmentTest : public ::testing::TestWithParam<NearSegmentCase> {};

TEST_P(NearSegmentTest, Decides) {
  const NearSegmentCase& c = GetParam();
  // Left and Top carry the first endpoint, Right and Bottom the second.
  EXPECT_EQ(NearSegment(c.P, c.Tol, c.Segment.Left, c.Segment.Top, c.Segment.Right, c.Segment.Bottom),
            c.Near)
      << c.Name;
}

// Flat segment (0,0)-(10,5): at x = 6 the line's y is 3, so (6, 5) is exactly Tol 2 away while (6,
// 5.5) is 2.5 away. The range along x is not widened by Tol, so x = 10.5 misses. Steep segments
// swap the axes. Zero-length, NaN and infinite segments and NaN points all answer false.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearSegmentTest,
    ::testing::Values(
        // Flat: y = x / 2; the line's y is rounded half to even before comparing.
        NearSegmentCase{"flat on line", Dot(4, 2), 0, Square(0, 0, 10, 5), true},
        NearSegmentCase{"flat 1.5 rounds to 2", Dot(3, 2), 0, Square(0, 0, 10, 5), true},
        NearSegmentCase{"flat 2.5 rounds to 2", Dot(5, 2), 0, Square(0, 0, 10, 5), true},
        NearSegmentCase{"flat 2.5 is not 3", Dot(5, 3), 0, Square(0, 0, 10, 5), false},
        NearSegmentCase{"flat within tol", Dot(6, 5), 2, Square(0, 0, 10, 5), true},
        NearSegmentCase{"flat beyond tol", Dot(6, 5.5), 2, Square(0, 0, 10, 5), false},
        NearSegmentCase{"flat beyond end", Dot(10.5, 5), 2, Square(0, 0, 10, 5), false},
        NearSegmentCase{"flat reversed", Dot(6, 3), 0, Square(10, 5, 0, 0), true},
        // Steep: x = y / 2, measured horizontally.
        NearSegmentCase{"steep on line", Dot(2, 4), 0, Square(0, 0, 5, 10), true},
        NearSegmentCase{"steep 2.5 rounds to 2", Dot(2, 5), 0, Square(0, 0, 5, 10), true},
        NearSegmentCase{"steep off by one", Dot(3, 5), 0, Square(0, 0, 5, 10), false},
        NearSegmentCase{"steep beyond end", Dot(5, 10.5), 5, Square(0, 0, 5, 10), false},
        NearSegmentCase{"vertical", Dot(1, 5), 1, Square(0, 0, 0, 10), true},
        NearSegmentCase{"horizontal", Dot(5, -1), 1, Square(0, 0, 10, 0), true},
        // 45 degrees uses the x-based test: the x range decides, y may overshoot by Tol.
        NearSegmentCase{"45 y overshoot", Dot(10, 11), 1, Square(0, 0, 10, 10), true},
        NearSegmentCase{"45 x overshoot", Dot(11, 10), 1, Square(0, 0, 10, 10), false},
        NearSegmentCase{"45 off", Dot(5, 7), 1, Square(0, 0, 10, 10), false},
        // Degenerate.
        NearSegmentCase{"zero length", Dot(3, 3), 5, Square(3, 3, 3, 3), false},
        NearSegmentCase{"NaN segment", Dot(3, 3), 5, Square(0, 0, NaN, 3), false},
        NearSegmentCase{"infinite segment", Dot(3, 3), 5, Square(0, 0, Inf, 3), false},
        NearSegmentCase{"NaN point", Dot(NaN, 3), 5, Square(0, 0, 10, 3), false}));

// --- Lines ---

TEST(DiagramUtils, DistanceAndSignedLineDistance) {
  // A 3-4-5 triangle: dx 3, dy 4.
  EXPECT_DOUBLE_EQ(Distance(Dot(1, 1), Dot(4, 5)), 5);
  // Positive below a left-to-right line (clockwise side on screen), negative above.
  EXPECT_DOUBLE_EQ(LineDistance(Dot(5, 3), Dot(0, 0), Dot(10, 0)), 3);
  EXPECT_DOUBLE_EQ(LineDistance(Dot(5, -3), Dot(0, 0), Dot(10, 0)), -3);
  EXPECT_DOUBLE_EQ(LineDistance(Dot(5, -3), Dot(10, 0), Dot(0, 0)), 3);
  // The distance from (0, 10) to the line y = x is 10 / sqrt 2; it is positive because the point
  // lies below that left-to-right line on screen.
  EXPECT_DOUBLE_EQ(LineDistance(Dot(0, 10), Dot(0, 0), Dot(10, 10)), 10 / std::sqrt(2.0));
  // A zero-length line gives 0 rather than dividing by its zero length.
  EXPECT_EQ(LineDistance(Dot(7, 7), Dot(1, 1), Dot(1, 1)), 0);
}

TEST(DiagramUtils, PerpendicularOffsetMovesAlongTheNormal) {
  // A quarter-chord bulge of the chord (50, 50)-(100, 100) from its midpoint.
  const TDot a = Dot(50, 50), b = Dot(100, 100);
  // The chord has length 70.71 and midpoint (75, 75); its unit normal on the positive side is
  // (0.7071, -0.7071). Times 70.71 / 4 = 17.68 this is (12.5, -12.5), so the bulge lands on (87.5,
  // 62.5).
  const TDot bulge = PerpendicularOffset(a, b, MidDot(a, b), Distance(a, b) / 4);
  EXPECT_NEAR(bulge.X, 87.5, 1e-12);
  EXPECT_NEAR(bulge.Y, 62.5, 1e-12);
  // Left to right, a positive offset lies above.
  EXPECT_EQ(PerpendicularOffset(Dot(0, 0), Dot(10, 0), Dot(5, 0), 3), Dot(5, -3));
  // A zero-length line has no normal, so the call returns the line's single point, not base.
  EXPECT_EQ(PerpendicularOffset(Dot(2, 3), Dot(2, 3), Dot(40, 40), 3), Dot(2, 3));
}

// The two sign conventions are opposite: a positive offset goes above, while LineDistance is
// positive below. Composing them yields -d for negative, zero and positive d alike.
TEST(DiagramUtils, LineDistanceOfAPerpendicularOffsetIsItsNegation) {
  const TDot a = Dot(-3, 7), b = Dot(20, 11), base = Dot(8.5, 9);
  for (double d : {-12.0, -0.5, 0.0, 4.0, 30.0})
    EXPECT_NEAR(LineDistance(PerpendicularOffset(a, b, base, d), a, b), -d, 1e-12) << d;
}

TEST(DiagramUtils, ArrowBaseCornersSitBesideTheShaft) {
  // Tip (10,0) and base (0,0) with 4 and 3: the corners step 3 back from the tip along the shaft
  // to x = 7, then 4 / 2 = 2 to either side.
  const TArrowCorners flat = ArrowBaseCorners(Dot(10, 0), Dot(0, 0), 4, 3);
  EXPECT_EQ(flat.Corner1, Dot(7, 2));
  EXPECT_EQ(flat.Corner2, Dot(7, -2));

  // (13,14) - (1,-2) = (12, 16), a 3-4-5 triangle scaled by 4.
  const TDot tip = Dot(13, 14), base = Dot(1, -2);  // length 20
  const TArrowCorners slanted = ArrowBaseCorners(tip, base, 6, 5);
  // The midpoint of the corners lies on the shaft, 5 back from the tip; each corner is 6 / 2 = 3
  // from the shaft, on opposite sides.
  const TDot axis = MidDot(slanted.Corner1, slanted.Corner2);
  EXPECT_NEAR(Distance(axis, tip), 5, 1e-12);
  EXPECT_NEAR(LineDistance(axis, base, tip), 0, 1e-12);
  EXPECT_NEAR(std::abs(LineDistance(slanted.Corner1, base, tip)), 3, 1e-12);
  EXPECT_NEAR(LineDistance(slanted.Corner1, base, tip), -LineDistance(slanted.Corner2, base, tip), 1e-12);
}

// Without a direction, both corners collapse onto the tip instead of becoming NaN.
TEST(DiagramUtils, ArrowBaseCornersOfAZeroLengthShaftAreTheTip) {
  const TArrowCorners c = ArrowBaseCorners(Dot(4, 5), Dot(4, 5), 10, 10);
  EXPECT_EQ(c.Corner1, Dot(4, 5));
  EXPECT_EQ(c.Corner2, Dot(4, 5));
}

// R is changed in place to take on Ref's width-to-height ratio; Expected is the result.
struct FitRatioCase {
  const char* Name;
  TSquare R;
  TSquare Ref;
  TSquare Expected;
};

class FitRatioTest : public ::testing::TestWithParam<FitRatioCase> {};

// In these cases the side of R that still lines up with Ref stays, and the opposite side moves. A
// 40 x 60 box keeps its width and becomes 40 x 20 for the 2:1 ratio. An 80 x 30 box keeps its
// height and becomes 60 x 30. A box with an equal width and height is fitted as wide. A zero-size,
// NaN or infinite Ref leaves R unchanged.
TEST_P(FitRatioTest, Adjusts) {
  TSquare r = GetParam().R;
  FitRatio(r, GetParam().Ref);
  EXPECT_EQ(r, GetParam().Expected) << GetParam().Name;
}

// Ref is 2:1 (100 x 50).
INSTANTIATE_TEST_SUITE_P(
    Cases, FitRatioTest,
    ::testing::Values(
        FitRatioCase{"high, bottom dragged", Square(0, 0, 40, 60), Square(0, 0, 100, 50), Square(0, 0, 40, 20)},
        FitRatioCase{"high, top dragged", Square(0, -10, 40, 50), Square(0, 0, 100, 50), Square(0, 30, 40, 50)},
        FitRatioCase{"wide, right dragged", Square(0, 0, 80, 30), Square(0, 0, 100, 50), Square(0, 0, 60, 30)},
        FitRatioCase{"wide, left dragged", Square(-20, 0, 100, 30), Square(0, 0, 100, 50), Square(40, 0, 100, 30)},
        FitRatioCase{"square counts as wide", Square(0, 0, 30, 30), Square(0, 0, 100, 50), Square(0, 0, 60, 30)},
        FitRatioCase{"zero-width ref", Square(0, 0, 40, 60), Square(5, 0, 5, 50), Square(0, 0, 40, 60)},
        FitRatioCase{"zero-height ref", Square(0, 0, 80, 30), Square(0, 7, 100, 7), Square(0, 0, 80, 30)},
        FitRatioCase{"NaN ref", Square(0, 0, 80, 30), Square(0, 0, NaN, 50), Square(0, 0, 80, 30)},
        FitRatioCase{"infinite ref", Square(0, 0, 80, 30), Square(0, 0, 100, Inf), Square(0, 0, 80, 30)}));

// --- Outlines ---

TEST(DiagramUtils, EllipsePointsOfADegenerateBoxAreItsCorners) {
  // The radius is |x2 - x1 + 1| / 2: for x from 5 to 4 it is 0, and in the second call the y
  // extent from 7 to 6 is 0. Either way only the two corners come back.
  EXPECT_EQ(EllipsePoints(5, 0, 4, 10, 0, 360, true), (TDotArray{{5, 0}, {4, 10}}));
  EXPECT_EQ(EllipsePoints(0, 7, 10, 6, 0, 90, false), (TDotArray{{0, 7}, {10, 6}}));
}

// NaN or infinite edges, a width that overflows (1e308 minus -1e308), and a centre whose sum
// overflows (1e308 + 1e308) each yield the two corners.
TEST(DiagramUtils, EllipsePointsOfNonFiniteBoxesAreTheTwoCorners) {
  for (const TSquare& box : {Square(NaN, 0, 10, 10), Square(0, 0, 10, NaN), Square(0, 0, Inf, 10),
                             Square(-1e308, 0, 1e308, 10), Square(1e308, 0, 1e308, 10)}) {
    const TDotArray points = EllipsePoints(box.Left, box.Top, box.Right, box.Bottom, 0, 360, true);
    ASSERT_EQ(points.size(), 2u);
  }
}

// Every point lies exactly where the angle 2 pi k / N puts it, whichever sizes came before
// (steps of many sizes, arcs reaching below 0 and past a full turn, turns too fine to keep).
TEST(DiagramUtils, EllipsePointsAreExactForEverySizeAndArc) {
  // Reference point k: the radii count both edge pixels (+1). The step count is the rounded
  // perimeter 2 pi max(rx, ry), capped at 262144 and at least 1, and point k sits at angle 2 pi k
  // / N from the centre.
  auto expected = [](double x1, double y1, double x2, double y2, int64_t k) {
    const double rx = std::abs(x2 - x1 + 1) / 2, ry = std::abs(y2 - y1 + 1) / 2;
    const int64_t n = std::max<int64_t>(1, Round(std::min(2 * std::numbers::pi * std::max(rx, ry), 262144.0)));
    const double t = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
    return Dot((x1 + x2) / 2 + rx * std::cos(t), (y1 + y2) / 2 + ry * std::sin(t));
  };
  for (int round = 0; round < 2; ++round)
    for (double side : {3.0, 10.0, 33.0, 99.0, 140.0, 160.0, 400.0, 700.0, 999.0, 5000.0}) {
      SCOPED_TRACE(side);
      // The height is side / 2, so rx = (side + 1) / 2 is the larger radius and sets the step
      // count.
      const double perimeter = 2 * std::numbers::pi * (side + 1) / 2;
      // A full turn, an arc starting below 0, and one reaching past 360.
      for (auto [a1, a2] : {std::pair{0.0, 360.0}, {-90.0, 45.0}, {300.0, 450.0}}) {
        const TDotArray points = EllipsePoints(0, 0, side, side / 2, a1, a2, true);
        // Index of the first step: for side 99 the perimeter is 314.16, and -90 degrees gives
        // -78.54, so k1 = -79.
        const int64_t k1 = Round(perimeter * a1 / 360);
        ASSERT_GE(points.size(), 2u);
        // points[0] is a lead copy, so point i is step k1 + i - 1. Exact equality requires each
        // point to be computed from its own k, not by adding up angle increments.
        for (size_t i = 1; i < points.size(); ++i)
          ASSERT_EQ(points[i], expected(0, 0, side, side / 2, k1 + int64_t(i) - 1)) << a1 << " " << i;
      }
    }
}

TEST(DiagramUtils, FullEllipseHasOnePointPerPixelOfPerimeterAndRepeatsItsFirst) {
  // Box 0..99: radius 50, perimeter 314.16 -> 314 steps, k = 0..314, plus the repeated first.
  const TDotArray points = EllipsePoints(0, 0, 99, 99, 0, 360, true);
  // 314 steps give k = 0..314, i.e. 315 points, and the lead copy makes 316.
  ASSERT_EQ(points.size(), 316u);
  EXPECT_EQ(points[0], points[1]);
  // k = 0 is angle 0: the centre 49.5 plus the radius 50 along x.
  EXPECT_EQ(points[0], Dot(49.5 + 50, 49.5));
  EXPECT_NEAR(points.back().X, points.front().X, 1e-9);
  EXPECT_NEAR(points.back().Y, points.front().Y, 1e-9);
  for (const TDot& p : points) EXPECT_NEAR(Distance(p, Dot(49.5, 49.5)), 50, 1e-9);
}

TEST(DiagramUtils, EllipseArcRunsClockwiseOnScreenForward) {
  // 0..90 degrees: k = 0..Round(78.54) = 79, plus the repeated first; all in the lower half.
  const TDotArray forward = EllipsePoints(0, 0, 99, 99, 0, 90, true);
  // sin is non-negative from 0 to 90 degrees and y grows downward, so the whole arc stays at or
  // below the centre line; the last point, at 90 degrees, is near x = 49.5.
  ASSERT_EQ(forward.size(), 81u);
  for (const TDot& p : forward) EXPECT_GE(p.Y, 49.5);
  EXPECT_GT(forward.back().X, 49.5 - 1);
  EXPECT_LT(forward.back().X, 49.5 + 1);
  const TDotArray backward = EllipsePoints(0, 0, 99, 99, 0, 90, false);
  ASSERT_EQ(backward.size(), forward.size());
  EXPECT_EQ(backward[0], backward[1]);
  // The backward arc holds the same points in reverse, again led by a copy of its own first point.
  for (size_t i = 1; i < forward.size(); ++i) EXPECT_EQ(backward[i], forward[forward.size() - i]);
}

TEST(DiagramUtils, EllipsePointsOfAReversedRangeHoldOnlyTheLeadPoint) {
  // An end angle below the start angle produces no steps, only the lead point.
  EXPECT_EQ(EllipsePoints(0, 0, 99, 99, 90, 0, true).size(), 1u);
  EXPECT_EQ(EllipsePoints(0, 0, 99, 99, 90, 0, false).size(), 1u);
}

TEST(DiagramUtils, EllipsePointsOfATinyBoxAreFinite) {
  // Radius 0.025: the perimeter rounds to 0 steps; at least one step is taken instead.
  const TDotArray points = EllipsePoints(0, 0, -0.95, -0.95, 0, 360, true);
  ASSERT_FALSE(points.empty());
  for (const TDot& p : points) EXPECT_TRUE(IsFinite(p));
}

TEST(DiagramUtils, EllipsePointsOfHugeBoxesOrAnglesAreBounded) {
  // A perimeter of about 3e12 steps is capped, yet still yields well over 1000 finite points.
  const TDotArray huge = EllipsePoints(0, 0, 1e12, 1e12, 0, 360, true);
  EXPECT_LE(huge.size(), size_t(MaxOutlinePoints) + 2);
  EXPECT_GT(huge.size(), 1000u);
  for (const TDot& p : huge) ASSERT_TRUE(IsFinite(p));
  // Enormous angle spans are bounded by the same cap, and NaN angles give just two points.
  EXPECT_LE(EllipsePoints(0, 0, 99, 99, -1e300, 1e300, true).size(), size_t(MaxOutlinePoints) + 2);
  EXPECT_LE(EllipsePoints(0, 0, 99, 99, -1e300, 1e300, false).size(), size_t(MaxOutlinePoints) + 2);
  EXPECT_EQ(EllipsePoints(0, 0, 99, 99, NaN, NaN, true).size(), 2u);
}

TEST(DiagramUtils, RoundRectPointsAreClosedAndClockwise) {
  // The arguments give the box 10..110 x 20..80 and the corner size 30 x 20; the outline must
  // close on its first point, wind clockwise (positive area), and stay within a pixel of the box.
  const TDotArray points = RoundRectPoints(10, 20, 110, 80, 30, 20);
  ASSERT_GT(points.size(), 8u);
  EXPECT_EQ(points.front(), points.back());
  EXPECT_GT(SignedArea2(points), 0);
  for (const TDot& p : points) {
    EXPECT_GE(p.X, 10 - 1);
    EXPECT_LE(p.X, 110 + 1);
    EXPECT_GE(p.Y, 20 - 1);
    EXPECT_LE(p.Y, 80 + 1);
  }
}

TEST(DiagramUtils, RoundRectPointsVisitTheCornersInClockwiseOrder) {
  // The outline equals four corner arcs plus a closing point. Each arc is an ellipse 40 pixels
  // across in a corner box, such as x 200 to 159 for top-right: centre 179.5, radius |159 - 200 +
  // 1| / 2 = 20. Each arc stops one degree short of its quadrant's ends.
  const TDotArray points = RoundRectPoints(0, 0, 200, 100, 40, 40);
  // The four arcs follow each other: top-left, top-right, bottom-right, bottom-left.
  const TDotArray tl = EllipsePoints(0, 0, 39, 39, 181, 269, true);
  const TDotArray tr = EllipsePoints(200, 0, 159, 39, 269, 359, true);
  const TDotArray br = EllipsePoints(200, 100, 159, 59, 1, 89, true);
  const TDotArray bl = EllipsePoints(0, 100, 39, 59, 91, 179, true);
  TDotArray expected = JoinDots(JoinDots(tl, tr), JoinDots(br, bl));
  expected.push_back(expected.front());
  EXPECT_EQ(points, expected);
  EXPECT_LT(tl.front().X, 20);
  EXPECT_LT(tl.front().Y, 20);
  EXPECT_GT(tr.front().X, 100);
  EXPECT_LT(tr.front().Y, 20);
  EXPECT_GT(br.front().X, 100);
  EXPECT_GT(br.front().Y, 50);
  EXPECT_LT(bl.front().X, 20);
  EXPECT_GT(bl.front().Y, 50);
}

}  // namespace
