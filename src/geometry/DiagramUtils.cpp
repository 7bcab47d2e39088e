/*
 * Converts between integer geometry (TPoint, TRect) and floating geometry (TDot, TSquare), does
 * vector arithmetic on dots, and answers hit tests against points, squares and segments. It also
 * builds outlines as dot arrays: EllipsePoints samples an arc of the ellipse inscribed in a pixel
 * box, and RoundRectPoints joins four such arcs into one closed outline. Ellipse sampling goes
 * through TEllipseSampling, which reads cosine and sine from a per-thread cache kept by TUnitTurns
 * and computes them directly whenever no table applies.
 */
#include "geometry/DiagramUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

TDot Dot(double X, double Y) { return TDot{X, Y}; }

TSquare Square(double Left, double Top, double Right, double Bottom) {
  return TSquare{Left, Top, Right, Bottom};
}

TSquare RectToSquare(const TRect& R) {
  return Square(R.Left, R.Top, R.Right, R.Bottom);
}

TRect SquareToRect(const TSquare& S) {
  // Each edge is rounded on its own, so the rect's width can differ by one from the square's width
  // rounded.
  return TRect{Round(S.Left), Round(S.Top), Round(S.Right), Round(S.Bottom)};
}

TDot PointToDot(const TPoint& P) { return Dot(P.X, P.Y); }

TDotArray PointsToDots(const TPointArray& Points) {
  TDotArray result;
  result.reserve(Points.size());
  for (const TPoint& p : Points) result.push_back(PointToDot(p));
  return result;
}

TPointArray DotsToPoints(const TDotArray& Dots) {
  TPointArray result;
  result.reserve(Dots.size());
  for (const TDot& p : Dots) result.push_back(DotToPoint(p));
  return result;
}

TDotArray DotsOf(std::initializer_list<TDot> Dots) { return TDotArray(Dots); }

TDotArray JoinDots(const TDotArray& A, const TDotArray& B) {
  TDotArray result;
  result.reserve(A.size() + B.size());
  result.insert(result.end(), A.begin(), A.end());
  result.insert(result.end(), B.begin(), B.end());
  return result;
}

TDot AddDots(const TDot& P1, const TDot& P2) { return Dot(P1.X + P2.X, P1.Y + P2.Y); }

TDot SubDots(const TDot& P1, const TDot& P2) { return Dot(P1.X - P2.X, P1.Y - P2.Y); }

TDot ScaleDot(const TDot& P, double F) { return Dot(P.X * F, P.Y * F); }

TDot MidDot(const TDot& P1, const TDot& P2) { return Dot((P1.X + P2.X) / 2, (P1.Y + P2.Y) / 2); }

TPoint SubPoints(const TPoint& P1, const TPoint& P2) {
  // Computed in double: the exact difference of two int32 always fits, then saturates.
  return TPoint{SaturateToInt(static_cast<double>(P1.X) - P2.X),
                SaturateToInt(static_cast<double>(P1.Y) - P2.Y)};
}

TSquare OffsetSquare(const TSquare& S, double DX, double DY) {
  return Square(S.Left + DX, S.Top + DY, S.Right + DX, S.Bottom + DY);
}

TSquare OffsetSquare(const TSquare& S, const TDot& D) { return OffsetSquare(S, D.X, D.Y); }

TSquare OffsetSquare(const TSquare& S, const TPoint& D) { return OffsetSquare(S, D.X, D.Y); }

// The result is normalised whatever order the corners come in: (5, 1) and (2, 4) give Left 2, Top
// 1, Right 5, Bottom 4.
TSquare SquareFromDots(const TDot& P1, const TDot& P2) {
  return Square(std::min(P1.X, P2.X), std::min(P1.Y, P2.Y), std::max(P1.X, P2.X),
                std::max(P1.Y, P2.Y));
}

// Exact comparison with no tolerance; NearPoint is the tolerant test.
bool SameDot(const TDot& A, const TDot& B) { return A.X == B.X && A.Y == B.Y; }

bool SameSquare(const TSquare& A, const TSquare& B) {
  return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

bool IsZeroRect(const TRect& R) {
  return R.Left == 0 && R.Top == 0 && R.Right == 0 && R.Bottom == 0;
}

bool IsZeroSquare(const TSquare& S) {
  return S.Left == 0 && S.Top == 0 && S.Right == 0 && S.Bottom == 0;
}

bool IsZeroDot(const TDot& P) { return P.X == 0 && P.Y == 0; }

bool IsNullDot(const TDot& P) { return SameDot(P, NullDot); }

bool IsNullDot(const TPoint& P) { return P == NullPoint; }

// Only a strict gap on some side counts as apart, so squares that share just an edge or a corner
// still overlap. Both squares are taken as normalised (Left <= Right, Top <= Bottom).
bool SquaresOverlap(const TSquare& A, const TSquare& B) {
  const bool apart = B.Right < A.Left || B.Left > A.Right || B.Bottom < A.Top || B.Top > A.Bottom;
  return !apart;
}

// Half-open test: the left and top bounds include the point, the right and bottom bounds exclude
// it, each widened by Tol. With Left 0, Right 10 and Tol 0, X = 10 is outside; with Tol 1 any X
// below 11 is inside.
bool DotInSquare(const TSquare& S, const TDot& P, double Tol) {
  return S.Left - Tol <= P.X && P.X < S.Right + Tol && S.Top - Tol <= P.Y && P.Y < S.Bottom + Tol;
}

// A square box test: each axis must be within Tol on its own, so a diagonal offset of (Tol, Tol)
// still counts as near.
bool NearPoint(const TPoint& P, const TPoint& Q, int Tol) {
  // Differences in int64: two int32 coordinates cannot overflow there.
  const int64_t dx = static_cast<int64_t>(P.X) - Q.X;
  const int64_t dy = static_cast<int64_t>(P.Y) - Q.Y;
  return std::abs(dx) <= Tol && std::abs(dy) <= Tol;
}

bool NearPoint(const TDot& P, const TDot& Q, double Tol) {
  return std::abs(P.X - Q.X) <= Tol && std::abs(P.Y - Q.Y) <= Tol;
}

namespace {

// The bounds may come in either order; the range is widened by tol on both sides.
bool InRange(double value, double bound1, double bound2, double tol) {
  return std::min(bound1, bound2) - tol <= value && value <= std::max(bound1, bound2) + tol;
}

}  // namespace

// A box around the vertical segment: P.X within Tol of X and P.Y within the Y range extended by
// Tol at both ends.
bool NearVertSegment(const TDot& P, double Tol, double X, double Y1, double Y2) {
  return X - Tol <= P.X && P.X <= X + Tol && InRange(P.Y, Y1, Y2, Tol);
}

bool NearHorzSegment(const TDot& P, double Tol, double Y, double X1, double X2) {
  return Y - Tol <= P.Y && P.Y <= Y + Tol && InRange(P.X, X1, X2, Tol);
}

// Measures along the axis where the segment runs furthest, so the slope is at most 1 in size, then
// compares P with the rounded position of the line at P's coordinate on that axis. Along that main
// axis P must lie between the ends with no tolerance. For (0, 0) to (10, 5): m = 0.5, b = 0; P =
// (4, 3) gives RoundF(2) = 2, off by 1, so it is near when Tol >= 1.
bool NearSegment(const TDot& P, double Tol, double X1, double Y1, double X2, double Y2) {
  const double dx = X2 - X1;
  const double dy = Y2 - Y1;
  // A segment without a finite direction is never near (no slope to measure along).
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  // A zero-length segment has no direction, so nothing is near it.
  if (dx == 0 && dy == 0) return false;
  if (std::abs(dx) >= std::abs(dy)) {
    const double m = dy / dx;
    const double b = Y1 - m * X1;
    return InRange(P.X, X1, X2, 0) && std::abs(RoundF(m * P.X + b) - P.Y) <= Tol;
  }
  const double m = dx / dy;
  const double b = X1 - m * Y1;
  return InRange(P.Y, Y1, Y2, 0) && std::abs(RoundF(m * P.Y + b) - P.X) <= Tol;
}

double Distance(const TDot& P1, const TDot& P2) { return std::hypot(P2.X - P1.X, P2.Y - P1.Y); }

// Signed distance from P to the infinite line through A and B: the cross product of AB and AP over
// |AB|, its sign telling which side P lies on. For A (0, 0), B (10, 0), P (3, 2): (10 * 2 - 0 * 3)
// / 10 = 2. A degenerate line gives 0.
double LineDistance(const TDot& P, const TDot& A, const TDot& B) {
  const double length = Distance(A, B);
  if (length == 0) return 0;
  return ((B.X - A.X) * (P.Y - A.Y) - (B.Y - A.Y) * (P.X - A.X)) / length;
}

// Moves Base by D along the unit normal (dy, -dx) / length of AB. For A (0, 0), B (0, 10) the
// normal is (1, 0), so the result is Base + (D, 0). When A and B coincide, A itself comes back and
// Base is ignored.
TDot PerpendicularOffset(const TDot& A, const TDot& B, const TDot& Base, double D) {
  const double length = Distance(A, B);
  if (length == 0) return A;
  const TDot normal = Dot((B.Y - A.Y) / length, -(B.X - A.X) / length);
  return AddDots(Base, ScaleDot(normal, D));
}

// Goes from Base along Base-to-Tip to the point L short of Tip, then W / 2 to either side. For Tip
// (10, 0), Base (0, 0), W 4, L 3: f = 10, l = 7, along = (7, 0), aside = (0, 2), corners (7, 2)
// and (7, -2). When Tip and Base coincide, they are returned as the corners.
TArrowCorners ArrowBaseCorners(const TDot& Tip, const TDot& Base, double W, double L) {
  const TDot d = SubDots(Tip, Base);
  const double f = Distance(Tip, Base);
  if (f == 0) return TArrowCorners{Tip, Base};
  const double g = W / 2;
  const double l = f - L;
  const TDot along = Dot(d.X * l / f, d.Y * l / f);
  const TDot aside = Dot(-d.Y * g / f, d.X * g / f);
  return TArrowCorners{AddDots(Base, AddDots(along, aside)), AddDots(Base, SubDots(along, aside))};
}

// Reshapes R to the width-to-height ratio of Ref. A taller R keeps its width and gets a new
// height, any other keeps its height and gets a new width. For Ref 200 x 100 and R 50 x 80: h = 50
// * 100 / 200 = 25. A Ref with a zero or non-finite size leaves R unchanged.
void FitRatio(TSquare& R, const TSquare& Ref) {
  const double refWidth = Ref.Width();
  const double refHeight = Ref.Height();
  if (refWidth == 0 || refHeight == 0 || !std::isfinite(refWidth) || !std::isfinite(refHeight)) return;
  if (R.Height() > R.Width()) {
    const double h = R.Width() * refHeight / refWidth;
    // The edge R shares with Ref stays put: when the bottoms coincide, the top moves instead.
    if (R.Bottom != Ref.Bottom)
      R.Bottom = R.Top + h;
    else
      R.Top = R.Bottom - h;
  } else {
    const double w = R.Height() * refWidth / refHeight;
    if (R.Right != Ref.Right)
      R.Right = R.Left + w;
    else
      R.Left = R.Right - w;
  }
}

namespace {

// Cosine and sine of the angles 2 pi k / N of one turn, k from 0 to N - 1, as At computes
// them. Outlines of the same size are drawn again and again (every block of a kind, every
// repaint), so the last few turns are kept, per thread.
class TUnitTurns {
public:
  // Step counts above this get no table; At then computes each point with cos and sin.
  static constexpr int64_t MaxSteps = 4096;
  // Eight slots per thread, filled and reused in turn. A returned pointer keeps its address, but
  // its contents belong to another step count once eight further misses on that thread have reused
  // its slot. Unused slots hold 0 steps and an empty table, so a request for 0 steps gets an empty
  // table.
  static const std::vector<std::pair<double, double>>* Of(int64_t n) {
    if (n > MaxSteps) return nullptr;
    thread_local std::array<std::pair<int64_t, std::vector<std::pair<double, double>>>, 8> kept{};
    thread_local size_t next = 0;
    for (const auto& [steps, turn] : kept)
      if (steps == n) return &turn;
    // The slot is bound by reference, so the loop below fills the cached table in place.
    auto& [steps, turn] = kept[next];
    next = (next + 1) % kept.size();
    steps = n;
    turn.resize(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) {
      const double t = Angle(k, n);
      turn[static_cast<size_t>(k)] = {std::cos(t), std::sin(t)};
    }
    return &turn;
  }
  static double Angle(int64_t k, int64_t n) {
    return 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
  }
};

// The sampling of one ellipse: N steps per full turn; step k lies at angle 2 pi k / N.
struct TEllipseSampling {
  double CX, CY, RX, RY;
  int64_t N;
  // Runs after N is set, since members initialise in declaration order; stays null above MaxSteps.
  const std::vector<std::pair<double, double>>* Turn = TUnitTurns::Of(N);
  TDot At(int64_t k) const {
    // The table covers only k in [0, N). Other k, such as negative steps from negative angles or
    // steps past a full turn, take the direct path, which gives the same point for the same angle.
    if (Turn && k >= 0 && k < N) {
      const auto& [c, s] = (*Turn)[static_cast<size_t>(k)];
      return Dot(CX + RX * c, CY + RY * s);
    }
    const double t = TUnitTurns::Angle(k, N);
    return Dot(CX + RX * std::cos(t), CY + RY * std::sin(t));
  }
};

}  // namespace

// Treats X1..X2 and Y1..Y2 as inclusive pixel boxes, so the radius is half of (span + 1): X1 0, X2
// 9 gives rx 5. A1 and A2 are in degrees. Forward walks from step k1 up to k2, otherwise from k2
// down to k1, and the start sample is pushed once before the loop and again by it.
TDotArray EllipsePoints(double X1, double Y1, double X2, double Y2, double A1, double A2,
                        bool Forward) {
  const double rx = std::abs(X2 - X1 + 1) / 2;
  const double ry = std::abs(Y2 - Y1 + 1) / 2;
  const double cx = (X1 + X2) / 2;
  const double cy = (Y1 + Y2) / 2;
  const bool drawable = rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry) &&
                        std::isfinite(cx) && std::isfinite(cy);
  // A box without a positive finite size yields just its two corners.
  if (!drawable) return {Dot(X1, Y1), Dot(X2, Y2)};

  // One step per pixel of the larger circle's perimeter, capped for huge boxes; at least one
  // step per turn so that tiny boxes do not divide by zero.
  const double perimeter = std::min(2 * std::numbers::pi * std::max(rx, ry), double(MaxOutlinePoints));
  // Example: rx 5, ry 3 gives a perimeter near 31.4, so 31 steps per turn; the arc bounds are
  // scaled with the unrounded perimeter.
  const TEllipseSampling ellipse{cx, cy, rx, ry, std::max<int64_t>(1, Round(perimeter))};
  const int64_t k1 = Round(perimeter * A1 / 360);
  const int64_t k2 = Round(perimeter * A2 / 360);

  TDotArray result;
  if (Forward) {
    // At most MaxOutlinePoints + 1 steps, whatever the angles. When k2 < k1 the loop never runs
    // and only the start sample is returned.
    const int64_t last = std::min(k2, k1 + MaxOutlinePoints);
    result.reserve(static_cast<size_t>(std::max<int64_t>(0, last - k1 + 1)) + 1);
    result.push_back(ellipse.At(k1));
    for (int64_t k = k1; k <= last; ++k) result.push_back(ellipse.At(k));
  } else {
    // The same cap when walking backwards from k2.
    const int64_t last = std::max(k1, k2 - MaxOutlinePoints);
    result.reserve(static_cast<size_t>(std::max<int64_t>(0, k2 - last + 1)) + 1);
    result.push_back(ellipse.At(k2));
    for (int64_t k = k2; k >= last; --k) result.push_back(ellipse.At(k));
  }
  return result;
}

// Four quarter arcs, each in a box of size X3 x Y3 set in one corner, with angles chosen so that
// each arc bends toward its own corner: top-left, top-right, bottom-right, bottom-left, in that
// order. The 1-degree margins keep neighbouring arcs from sampling the same angle.
TDotArray RoundRectPoints(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  const TDotArray corners[] = {
      EllipsePoints(X1, Y1, X1 + X3 - 1, Y1 + Y3 - 1, 181, 269, true),
      EllipsePoints(X2, Y1, X2 - X3 - 1, Y1 + Y3 - 1, 269, 359, true),
      EllipsePoints(X2, Y2, X2 - X3 - 1, Y2 - Y3 - 1, 1, 89, true),
      EllipsePoints(X1, Y2, X1 + X3 - 1, Y2 - Y3 - 1, 91, 179, true),
  };
  TDotArray result;
  result.reserve(corners[0].size() + corners[1].size() + corners[2].size() + corners[3].size() + 1);
  for (const TDotArray& corner : corners) result.insert(result.end(), corner.begin(), corner.end());
  // Repeating the first dot closes the outline; the array cannot be empty here, since each
  // EllipsePoints call returns at least one dot.
  result.push_back(result.front());
  return result;
}
