/*
 * Implements TBlockDrawer: reference coordinates are scaled linearly into the current rectangle,
 * then turned about a centre, and only then handed to the raster canvas. Every drawing call goes
 * through that order, and with no canvas set each one returns without drawing. The rotation values
 * and both rectangles form a placement, which PushState and PopState keep on a stack so a caller
 * can change the mapping for a while and get it back.
 */
#include "geometry/BlockDrawer.h"

#include <cmath>
#include <numbers>
#include <utility>

// Both rectangles start equal, so a new drawer maps every point onto itself, e.g. PXS(50) is 50.
TBlockDrawer::TBlockDrawer() : FRect{0, 0, 100, 100}, FOrRect{0, 0, 100, 100} {}

// The stack is left out, so Assign and PopState copy or restore the placement and canvas without
// touching the stack.
TBlockDrawer::TState TBlockDrawer::SaveState() const { return TState{Placement(), FCanvas}; }

void TBlockDrawer::LoadState(const TState& State) {
  const TPlacement& placement = State.Placement;
  // Goes through SetAngle so the cached radians, sine and cosine follow the restored angle.
  SetAngle(placement.Angle);
  FRotationType = placement.RotationType;
  FRotationCenter = placement.RotationCenter;
  FRect = placement.Rect;
  FOrRect = placement.OrRect;
  FCanvas = State.Canvas;
}

void TBlockDrawer::Assign(const TBlockDrawer& ASource) {
  if (&ASource != this) LoadState(ASource.SaveState());
}

void TBlockDrawer::PushState() { FStack.push_back(SaveState()); }

void TBlockDrawer::PopState() {
  if (FStack.empty()) return;
  // Loads before pop_back, because the reference from back() would dangle once the element is
  // removed.
  LoadState(FStack.back());
  FStack.pop_back();
}

void TBlockDrawer::SetAngle(double Value) {
  // Saved states are loaded back far more often than the angle changes.
  if (Value == FAngle) return;
  FAngle = Value;
  // Caches the radians, sine and cosine for RotX, e.g. 90 gives pi/2, sine 1, cosine 0.
  FRadAngle = Value * std::numbers::pi / 180;
  FSinAngle = std::sin(FRadAngle);
  FCosAngle = std::cos(FRadAngle);
}

// --- Reference -> current ---

double TBlockDrawer::PXS(double AX) const {
  if (FOrRect.Right == FOrRect.Left) return FRect.Left;
  // E.g. reference 0..100 and current 20..220: PXS(25) = 20 + 25 / 100 * 200 = 70.
  return FRect.Left + (AX - FOrRect.Left) / (FOrRect.Right - FOrRect.Left) * (FRect.Right - FRect.Left);
}

double TBlockDrawer::PYS(double AY) const {
  if (FOrRect.Bottom == FOrRect.Top) return FRect.Top;
  // E.g. reference 0..100 and current 0..200: AY 12.5 rounds to the offset 12 and maps to 24, not
  // 25.
  return FRect.Top + RoundF(AY - FOrRect.Top) / (FOrRect.Bottom - FOrRect.Top) * (FRect.Bottom - FRect.Top);
}

int TBlockDrawer::PX(double AX) const { return Round(PXS(AX)); }

int TBlockDrawer::PY(double AY) const { return Round(PYS(AY)); }

TDot TBlockDrawer::PP(double AX, double AY) const { return TDot{PXS(AX), PYS(AY)}; }

TDot TBlockDrawer::PP(const TDot& AP) const { return PP(AP.X, AP.Y); }

TDot TBlockDrawer::PPX(double AX, double AY) const { return PP(AX, AY); }

TDot TBlockDrawer::PPX(const TDot& AP) const { return PP(AP.X, AP.Y); }

TDotArray TBlockDrawer::PPPoints(const TDotArray& Pts) const {
  TDotArray result;
  result.reserve(Pts.size());
  for (const TDot& p : Pts) result.push_back(PP(p));
  return result;
}

// --- Current -> reference ---

double TBlockDrawer::UnPXS(double AX) const {
  if (FRect.Right == FRect.Left) return FOrRect.Left;
  // Inverse of PXS, e.g. current 20..220 and reference 0..100: UnPXS(70) = 25, giving back the
  // point mapped above.
  return FOrRect.Left + (AX - FRect.Left) / (FRect.Right - FRect.Left) * (FOrRect.Right - FOrRect.Left);
}

double TBlockDrawer::UnPYS(double AY) const {
  if (FRect.Bottom == FRect.Top) return FOrRect.Top;
  return FOrRect.Top + (AY - FRect.Top) / (FRect.Bottom - FRect.Top) * (FOrRect.Bottom - FOrRect.Top);
}

int TBlockDrawer::UnPx(double AX) const { return Round(UnPXS(AX)); }

int TBlockDrawer::UnPY(double AY) const { return Round(UnPYS(AY)); }

TDot TBlockDrawer::UnPP(double AX, double AY) const { return TDot{UnPXS(AX), UnPYS(AY)}; }

TDot TBlockDrawer::UnPP(const TDot& AP) const { return UnPP(AP.X, AP.Y); }

TDot TBlockDrawer::UnPPX(double AX, double AY) const { return UnPP(AX, AY); }

TDot TBlockDrawer::UnPPX(const TDot& AP) const { return UnPP(AP.X, AP.Y); }

// --- Edge offsets ---

int TBlockDrawer::LX(double AX) const { return Round(AX - FOrRect.Left + FRect.Left); }

// Shifts without scaling, so a point keeps its distance from the top edge whatever the height.
int TBlockDrawer::LY(double AY) const { return Round(AY - FOrRect.Top + FRect.Top); }

TPoint TBlockDrawer::LP(double AX, double AY) const { return TPoint{LX(AX), LY(AY)}; }

// Keeps the distance from the right edge, e.g. reference right 100 and current right 300: RX(90)
// is 290, always 10 in from that edge.
int TBlockDrawer::RX(double AX) const { return Round(FRect.Right - (FOrRect.Right - AX)); }

int TBlockDrawer::RY(double AY) const { return Round(FRect.Bottom - (FOrRect.Bottom - AY)); }

TPoint TBlockDrawer::RP(double AX, double AY) const { return TPoint{RX(AX), RY(AY)}; }

// --- Rotation ---

TDot TBlockDrawer::Center() const {
  // Without an explicit centre, rotation turns about the midpoint of the current rectangle as it
  // is now.
  if (FRotationType == rtRotationCenter) return FRotationCenter;
  return TDot{(FRect.Left + FRect.Right) / 2, (FRect.Top + FRect.Bottom) / 2};
}

TDot TBlockDrawer::RotateBy(const TDot& AP, double Sin, double Cos) const {
  const TDot c = Center();
  const double dx = AP.X - c.X;
  const double dy = AP.Y - c.Y;
  // With y growing downwards, a positive angle turns clockwise, e.g. centre (0, 0) and point (10,
  // 0) at 90 give (0, 10), below the centre.
  return TDot{c.X + dx * Cos - dy * Sin, c.Y + dx * Sin + dy * Cos};
}

TDot TBlockDrawer::RotX(const TDot& AP) const {
  if (FAngle == 0) return AP;
  return RotateBy(AP, FSinAngle, FCosAngle);
}

TDot TBlockDrawer::RotX(double AX, double AY) const { return RotX(TDot{AX, AY}); }

TDot TBlockDrawer::UnrotX(const TDot& AP) const {
  if (FAngle == 0) return AP;
  // The sine and cosine of the negated angle are computed on every call, not cached.
  return RotateBy(AP, std::sin(-FRadAngle), std::cos(-FRadAngle));
}

TDot TBlockDrawer::UnrotX(double AX, double AY) const { return UnrotX(TDot{AX, AY}); }

TPoint TBlockDrawer::Rot(double AX, double AY) const { return DotToPoint(RotX(AX, AY)); }

TPoint TBlockDrawer::Rot(const TPoint& AP) const { return Rot(AP.X, AP.Y); }

TDotArray TBlockDrawer::RotPoly(const TDotArray& Pts) const { return RotPoly(TDotArray(Pts)); }

TDotArray TBlockDrawer::RotPoly(TDotArray&& Pts) const {
  if (FAngle != 0)
    for (TDot& p : Pts) p = RotX(p);
  // The const overload copies its input and comes here, so only the copy is turned.
  return std::move(Pts);
}

TSquare TBlockDrawer::RotByCenter(const TSquare& R) const {
  const TDot centre{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  const TDot rotated = RotX(centre);
  // Only moves the rectangle; its size stays the same and its sides stay axis-aligned.
  return OffsetSquare(R, rotated.X - centre.X, rotated.Y - centre.Y);
}

TPointArray TBlockDrawer::RotatedPoints(const TDotArray& Pts) const {
  return FAngle == 0 ? DotsToPoints(Pts) : DotsToPoints(RotPoly(Pts));
}

// --- Drawing in current space ---

void TBlockDrawer::DrawRotRect(double X1, double Y1, double X2, double Y2) const {
  if (!FCanvas) return;
  if (FAngle == 0) {
    FCanvas->Rectangle(Round(X1), Round(Y1), Round(X2 + 1), Round(Y2 + 1));
    return;
  }
  // A turned rectangle is drawn as a polygon through its four corners, with the first repeated to
  // close it.
  FCanvas->Polygon({Rot(X1, Y1), Rot(X2, Y1), Rot(X2, Y2), Rot(X1, Y2), Rot(X1, Y1)});
}

void TBlockDrawer::DrawRotPoly(const TDotArray& P) const {
  if (!FCanvas) return;
  FCanvas->Polygon(RotatedPoints(P));
}

void TBlockDrawer::DrawRotPoly(std::initializer_list<TDot> P) const { DrawRotPoly(TDotArray(P)); }

void TBlockDrawer::DrawRotRoundRect(double X1, double Y1, double X2, double Y2, double X3,
                                    double Y3) const {
  if (!FCanvas) return;
  if (FAngle == 0) {
    FCanvas->RoundRect(Round(X1), Round(Y1), Round(X2 + 1), Round(Y2 + 1), Round(X3), Round(Y3));
    return;
  }
  // At any other angle, the rounded outline becomes a polygon of points that are turned one by
  // one.
  FCanvas->Polygon(RotatedPoints(RoundRectPoints(X1, Y1, X2, Y2, X3, Y3)));
}

void TBlockDrawer::DrawRotEllipse(int X1, int Y1, int X2, int Y2) const {
  if (!FCanvas) return;
  if (FAngle == 0) {
    // One past the corner, saturating at the int range instead of overflowing.
    FCanvas->Ellipse(X1, Y1, SaturateToInt(X2 + 1.0), SaturateToInt(Y2 + 1.0));
    return;
  }
  // The ellipse is traced over the full 0..360 range as points and drawn as a rotated polygon.
  FCanvas->Polygon(RotatedPoints(EllipsePoints(X1, Y1, X2, Y2, 0, 360, true)));
}

// --- Drawing in reference space ---

void TBlockDrawer::AutoRotRect(double X1, double Y1, double X2, double Y2) const {
  DrawRotRect(PXS(X1), PYS(Y1), PXS(X2), PYS(Y2));
}

void TBlockDrawer::AutoEllipse(double X1, double Y1, double X2, double Y2) const {
  DrawRotEllipse(PX(X1), PY(Y1), PX(X2), PY(Y2));
}

namespace {

// The size of a corner scaled like the box it belongs to; 0 for a box without extent.
int ScaledCorner(int mappedLow, int mappedHigh, double low, double high, double corner) {
  if (high == low) return 0;
  // E.g. reference 0..100 mapped to 0..200 with corner 20 gives Round(200 * 20 / 100) = 40.
  return Round((static_cast<double>(mappedHigh) - mappedLow) * corner / (high - low));
}

}  // namespace

void TBlockDrawer::AutoRoundRect(double X1, double Y1, double X2, double Y2, double X3,
                                 double Y3) const {
  const int x1 = PX(X1), y1 = PY(Y1), x2 = PX(X2), y2 = PY(Y2);
  // Each axis scales its corner size on its own, so a stretched box gets elliptical corners.
  DrawRotRoundRect(x1, y1, x2, y2, ScaledCorner(x1, x2, X1, X2, X3), ScaledCorner(y1, y2, Y1, Y2, Y3));
}

void TBlockDrawer::AutoMoveTo(double X, double Y) const {
  if (!FCanvas) return;
  // Maps, then turns, then rounds, so the pen goes to where the rotated outline has this point.
  const TPoint p = DotToPoint(RotX(PP(X, Y)));
  FCanvas->MoveTo(p.X, p.Y);
}

void TBlockDrawer::AutoLineTo(double X, double Y) const {
  if (!FCanvas) return;
  const TPoint p = DotToPoint(RotX(PP(X, Y)));
  FCanvas->LineTo(p.X, p.Y);
}

void TBlockDrawer::CanvasPolyLine(const TPointArray& APoints) const {
  if (FCanvas) FCanvas->Polyline(APoints);
}

void TBlockDrawer::CanvasPolygon(const TPointArray& APoints) const {
  if (FCanvas) FCanvas->Polygon(APoints);
}
