/*
 * Implements nine arrow blocks whose outlines are polygons in a 0..100 reference space, driven by
 * a shaft length and a shaft width. The base class holds the stored shaft, its limits and a
 * temporary shaft for drags. Each concrete arrow supplies only its starting kind, its vertices,
 * its handle vertex and its link points. The setters clamp, then rebuild the link points, notify
 * anchored lines and redraw. During a shaft-handle drag, ComputeTempShaft fills the temporary
 * values, cursor drawing and cursor geometry read them through the Effective getters, and haMoved
 * commits them through the setters.
 */
#include "families/ArrowBlocks.h"

#include "drawing/DgrCanvas.h"
#include "elements/StretchHandles.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

const QString ArrowCategory = QStringLiteral("Arrows");
// Reference rectangle handed to SetBlockOriginalRect; every vertex below, with its 50 centre line
// and 100 tip, assumes this 0..100 box.
constexpr TSquare ArrowReference{0, 0, 100, 100};

// Above the maximum becomes the maximum, then below the minimum the minimum.
double WithinLimits(double value, double minimum, double maximum) {
  // The minimum is tested last, so it wins when the limits cross: value 50 with minimum 60 and
  // maximum 40 becomes 40, then 60.
  if (value > maximum) value = maximum;
  if (value < minimum) value = minimum;
  return value;
}

}  // namespace

// --- TCustomArrowBlock ----------------------------------------------------------------------

void TCustomArrowBlock::AfterConstruction() {
  TCustomDiagramBlock::AfterConstruction();
  // Link points left by the base construction are cleared, so CreateArrowLinkPoints below builds
  // exactly this class's list, in its order.
  LinkPoints()->Clear();
  SetBlockOriginalRect(*this, ArrowReference);
  SetWidth(100);
  SetHeight(50);
  SetShape(ElementEnums::bsNoShape);
  SetAlignment(ElementEnums::taCenter);
  SetVertAlign(ElementEnums::vaCenter);
  SetShapeCursor(true);
  // Kind is pure virtual, so the starting limits and shaft come from the concrete arrow; they go
  // straight into the fields, skipping the setters' clamping and redraw.
  const TArrowKind kind = Kind();
  FMaxShaftLength = kind.MaxLength;
  FMinShaftLength = kind.MinLength;
  FMaxShaftWidth = kind.MaxWidth;
  FMinShaftWidth = kind.MinWidth;
  FShaftLength = kind.Length;
  FShaftWidth = kind.Width;
  FWidthDeltaFactor = kind.WidthDeltaFactor;
  FLengthDeltaFactor = kind.LengthDeltaFactor;
  // HandleClientPoint computes this handle's position from the shaft, so the 0,0 given here is not
  // what it reports.
  Handles()->Add(0, 0, crDefault, ShaftHandleData, hsCustom);
  // Runs after the shaft fields are set because several classes place link points from ShaftLength
  // or ShaftWidth.
  CreateArrowLinkPoints();
}

// Looked up by Data on each call and may be null; callers compare against it rather than
// dereference it.
TStretchHandle* TCustomArrowBlock::ShaftHandle() const { return Handles()->FindByData(ShaftHandleData); }

double TCustomArrowBlock::EffectiveShaftLength() const {
  // -1 marks a temporary value not computed since the last StartMoving or StartHandleMoving; the
  // stored value is then used even while FUseTempShaft is set.
  return FUseTempShaft && FTempShaftLength != -1 ? FTempShaftLength : FShaftLength;
}

double TCustomArrowBlock::EffectiveShaftWidth() const {
  return FUseTempShaft && FTempShaftWidth != -1 ? FTempShaftWidth : FShaftWidth;
}

// --- Settings -------------------------------------------------------------------------------

void TCustomArrowBlock::SetShaftLength(double value) {
  // Non-finite input is ignored, and so is a value equal to the current one, which also skips the
  // redraw.
  if (!std::isfinite(value) || value == FShaftLength) return;
  // No ShaftChanged while reading: Loaded lays out link points and outline afterwards.
  if (IsBeingRead()) {
    FShaftLength = value;
    ForgetStreamRecord();
    return;
  }
  // The equality test above compares the raw value, so a value clamped back to the current length
  // still runs ShaftChanged: with maximum 95 and length 95, setting 120 gives 95 again and
  // redraws.
  FShaftLength = WithinLimits(value, FMinShaftLength, FMaxShaftLength);
  ShaftChanged();
}

void TCustomArrowBlock::SetShaftWidth(double value) {
  if (!std::isfinite(value) || value == FShaftWidth) return;
  if (IsBeingRead()) {
    FShaftWidth = value;
    ForgetStreamRecord();
    return;
  }
  // Same clamping as the length: minimum 5 and maximum 100 turn a width of 2 into 5.
  FShaftWidth = WithinLimits(value, FMinShaftWidth, FMaxShaftWidth);
  ShaftChanged();
}

void TCustomArrowBlock::SetMaxShaftLength(double value) {
  if (!std::isfinite(value) || value == FMaxShaftLength) return;
  // The new limit is stored without being checked against the opposite limit.
  FMaxShaftLength = value;
  ForgetStreamRecord();
  // Lowering the maximum below the shaft pulls the shaft down through the setter: length 60 and
  // new maximum 50 give SetShaftLength(50) and a reshaped arrow; while reading, Loaded does this
  // instead.
  if (!IsBeingRead() && value < FShaftLength) SetShaftLength(value);
}

void TCustomArrowBlock::SetMinShaftLength(double value) {
  if (!std::isfinite(value) || value == FMinShaftLength) return;
  FMinShaftLength = value;
  ForgetStreamRecord();
  // Raising the minimum above the shaft pushes it up the same way: length 0 and new minimum 10
  // give length 10.
  if (!IsBeingRead() && value > FShaftLength) SetShaftLength(value);
}

void TCustomArrowBlock::SetMaxShaftWidth(double value) {
  if (!std::isfinite(value) || value == FMaxShaftWidth) return;
  FMaxShaftWidth = value;
  ForgetStreamRecord();
  // Same rule as the length maximum, applied to the width.
  if (!IsBeingRead() && value < FShaftWidth) SetShaftWidth(value);
}

void TCustomArrowBlock::SetMinShaftWidth(double value) {
  if (!std::isfinite(value) || value == FMinShaftWidth) return;
  FMinShaftWidth = value;
  ForgetStreamRecord();
  // Same rule as the length minimum, applied to the width.
  if (!IsBeingRead() && value > FShaftWidth) SetShaftWidth(value);
}

void TCustomArrowBlock::ShaftChanged() {
  // Link points are placed before anchored lines are notified; the outline is invalidated so hit
  // tests and the surround use the new shaft.
  CreateArrowLinkPoints();
  InvalidateOutline();
  // The link points moved with the shaft: the lines anchored to them follow.
  NotifyAnchoreds(acPosition);
  Redraw();
}

void TCustomArrowBlock::Loaded() {
  TCustomDiagramBlock::Loaded();
  // Clamps the raw streamed values once; unlike the setters, this neither notifies anchored lines
  // nor redraws.
  FShaftLength = WithinLimits(FShaftLength, FMinShaftLength, FMaxShaftLength);
  FShaftWidth = WithinLimits(FShaftWidth, FMinShaftWidth, FMaxShaftWidth);
  CreateArrowLinkPoints();
  InvalidateOutline();
}

void TCustomArrowBlock::CreateArrowLinkPoints() {
  // Only the chevron, block-single and corner arrows read the rectangle; the others return fixed
  // reference points.
  const std::vector<TClassLinkPoint> points = ArrowLinkPoints(Drawer()->OriginalRect());
  TLinkPoints* linkPoints = LinkPoints();
  // Only missing points are added, each with its entry's orientation; extra points beyond the list
  // are neither removed nor moved, and existing ones keep their orientation. A quad arrow after
  // the Clear in AfterConstruction gets four: up, down, left, right.
  while (linkPoints->Count() < int(points.size()))
    linkPoints->Add(0, 0, points[size_t(linkPoints->Count())].Orientation);
  // Every listed point is repositioned, so a shaft change moves the existing points in place.
  for (size_t i = 0; i < points.size(); ++i) linkPoints->Point(int(i))->SetOrPoint({points[i].X, points[i].Y});
}

// --- Outline --------------------------------------------------------------------------------

TDotArray TCustomArrowBlock::GetArrowPoints(const TBlockDrawer& drawer) const {
  // Uses the effective shaft, so cursor drawing during a drag shows the temporary outline.
  TDotArray vertices = OutlineVertices(EffectiveShaftLength(), EffectiveShaftWidth());
  vertices.push_back(vertices.front());
  return MapAndRotate(drawer, vertices);
}

void TCustomArrowBlock::GetSurroundPoints(TDotArray& points) const {
  points.clear();
  // With a graphics library other than GDI and a Dgr drawer present, the list stays empty;
  // otherwise it is the outline through the scratch drawer.
  if (EffectiveGraphicLib() != dglGDI && DgrDrawer()) return;
  points = GetArrowPoints(ScratchDrawer());
}

void TCustomArrowBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  // Vertices go in as reference coordinates; the drawer argument is not used here.
  path.AddPolygon(OutlineVertices(EffectiveShaftLength(), EffectiveShaftWidth()));
  BlockPathCreated(path);
}

void TCustomArrowBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // The lambda only supplies the polygon drawing; DrawFamilyShape picks the drawer it is called
  // with.
  DrawFamilyShape(*this, info, blockInfo,
                  [this](const TBlockDrawer& drawer) { drawer.CanvasPolygon(DotsToPoints(GetArrowPoints(drawer))); });
}

// --- The shaft handle -----------------------------------------------------------------------

TDot TCustomArrowBlock::HandleClientPoint(const TStretchHandle* handle) const {
  // Anything but this block's own shaft handle goes to the base, including null or another handle
  // that carries the same Data.
  if (!handle || handle->Data() != ShaftHandleData || handle != ShaftHandle())
    return TCustomDiagramBlock::HandleClientPoint(handle);
  const TBlockDrawer& drawer = ScratchDrawer();
  // Reference vertex to client point: PP maps it, then RotX turns it; ComputeTempShaft undoes the
  // two in reverse order.
  return drawer.RotX(drawer.PP(ShaftHandleVertex(EffectiveShaftLength(), EffectiveShaftWidth())));
}

void TCustomArrowBlock::ComputeTempShaft(const TDot& delta) {
  const TDot from = HandleClientPoint(ShaftHandle());
  const TBlockDrawer& drawer = ScratchDrawer();
  // Both ends of the drag are mapped back to unrotated reference units, so dx runs along the arrow
  // and dy across it, whatever the block's angle or size.
  const TDot p = drawer.UnPP(drawer.UnrotX(from));
  const TDot q = drawer.UnPP(drawer.UnrotX(AddDots(from, delta)));
  double dx = q.X - p.X;
  double dy = q.Y - p.Y;
  // A block without width or height maps nothing back: the shaft stays.
  if (!std::isfinite(dx)) dx = 0;
  if (!std::isfinite(dy)) dy = 0;
  // New shaft is the stored shaft plus the factor times the reference delta, then the minimum,
  // then the maximum. Standard arrow (width factor -2, length factor 1): the handle moved up 5 and
  // right 10 gives width 40 + 10 = 50 and length 60 + 10 = 70. The maximum is applied last, so it
  // beats a crossed minimum, unlike WithinLimits.
  FTempShaftWidth = std::min(std::max(FShaftWidth + FWidthDeltaFactor * dy, FMinShaftWidth), FMaxShaftWidth);
  // Each factor matches how the handle vertex moves: the chevron handle sits at x 100 - l/2, so
  // factor -2 turns dx -5 into l + 10 and the handle moves the same 5 left.
  FTempShaftLength = std::min(std::max(FShaftLength + FLengthDeltaFactor * dx, FMinShaftLength), FMaxShaftLength);
}

void TCustomArrowBlock::DrawShaftCursor(TCanvas* canvas) {
  if (!canvas) return;
  // The flag is set only around the cursor drawing and cleared by the destructor, even on an
  // exception; it ends false whatever it was before.
  struct TTempShaftScope {
    bool& Flag;
    explicit TTempShaftScope(bool& flag) : Flag(flag) { Flag = true; }
    ~TTempShaftScope() { Flag = false; }
  } scope(FUseTempShaft);
  DrawBlockCursor(*this, canvas, BoundsRect(), Angle());
}

void TCustomArrowBlock::StartMoving() {
  // Clears the temporary shaft so the Effective getters fall back to the stored values.
  FTempShaftLength = -1;
  FTempShaftWidth = -1;
  TCustomDiagramBlock::StartMoving();
}

void TCustomArrowBlock::StartHandleMoving() {
  // A drag of another handle must not show the shaft an earlier drag left behind.
  FTempShaftLength = -1;
  FTempShaftWidth = -1;
  TCustomDiagramBlock::StartHandleMoving();
}

void TCustomArrowBlock::HandleMoving(THandleMoveInfo& info) {
  // Handles other than this block's shaft handle keep the base behaviour.
  if (!info.AHandle || info.AHandle != ShaftHandle()) {
    TCustomDiagramBlock::HandleMoving(info);
    return;
  }
  switch (info.Action) {
    case haDrawCursor:
      // Each draw recomputes the temporary shaft from the current delta before drawing.
      ComputeTempShaft(info.Delta);
      DrawShaftCursor(info.Canvas);
      break;
    // Erasing does not recompute, so it draws the same outline that the last draw used.
    case haEraseCursor: DrawShaftCursor(info.Canvas); break;
    case haMoved: {
      ComputeTempShaft(info.Delta);
      // The length is copied before SetShaftWidth, whose ShaftChanged redraws and notifies, so the
      // commit uses the value computed here; each setter clamps again and does nothing for an
      // unchanged value.
      const double length = FTempShaftLength;
      SetShaftWidth(FTempShaftWidth);
      SetShaftLength(length);
      break;
    }
    case haPositionCursor:
      ComputeTempShaft(info.Delta);
      // Bounds, angle and centre stay as they are; the shaft change reaches the outline through
      // ApplyCursorGeometry, which turns on the temporary shaft.
      SetCursorGeometry(BoundsRect(), Angle(), RotationCenter());
      break;
  }
}

void TCustomArrowBlock::ApplyCursorGeometry() {
  TCustomDiagramBlock::ApplyCursorGeometry();
  // Stays set until RestoreSavedGeometry, so the Effective getters read the temporary shaft
  // meanwhile; the outline is invalidated to pick it up.
  FUseTempShaft = true;
  InvalidateOutline();
}

void TCustomArrowBlock::RestoreSavedGeometry() {
  TCustomDiagramBlock::RestoreSavedGeometry();
  // Back to the stored shaft; invalidating rebuilds the outline from it.
  FUseTempShaft = false;
  InvalidateOutline();
}

// --- The members ----------------------------------------------------------------------------

TCustomArrowBlock::TArrowKind TStandardArrowBlock::Kind() const { return {95, 0, 100, 5, 60, 40, -2, 1}; }

// Kind lists max length, min length, max width, min width, length, width, width factor and length
// factor. The shaft runs from x 0 to l, w tall around y 50; the head runs from x l to the tip
// (100, 50) at full height. With l 60 and w 40, the shaft spans y 30..70 and the head base sits at
// x 60.
TDotArray TStandardArrowBlock::OutlineVertices(double l, double w) const {
  return {{0, 50 - w / 2}, {l, 50 - w / 2}, {l, 0}, {100, 50}, {l, 100}, {l, 50 + w / 2}, {0, 50 + w / 2}};
}

// The shaft's top corner at the head: moving it up widens the shaft by twice the move, hence width
// factor -2.
TDot TStandardArrowBlock::ShaftHandleVertex(double l, double w) const { return {l, 50 - w / 2}; }

std::vector<TClassLinkPoint> TStandardArrowBlock::ArrowLinkPoints(const TSquare&) const {
  // Tail centre and tip.
  return {{0, 50, aoLeft}, {100, 50, aoRight}};
}

TCustomArrowBlock::TArrowKind TDoubleArrowBlock::Kind() const { return {90, 0, 100, 5, 60, 40, -2, 2}; }

TDotArray TDoubleArrowBlock::OutlineVertices(double l, double w) const {
  // a is each head's depth: l 60 gives a 20 and b 80, so the shaft spans x 20..80 with tips at x 0
  // and 100.
  const double a = (100 - l) / 2;
  const double b = 100 - a;
  return {{0, 50},          {a, 0},     {a, 50 - w / 2}, {b, 50 - w / 2}, {b, 0},
          {100, 50},        {b, 100},   {b, 50 + w / 2}, {a, 50 + w / 2}, {a, 100}};
}

// Equals b, the right shaft end; length factor 2 keeps it under the cursor: dx 5 makes l grow 10
// and b 5.
TDot TDoubleArrowBlock::ShaftHandleVertex(double l, double w) const { return {100 - (100 - l) / 2, 50 - w / 2}; }

std::vector<TClassLinkPoint> TDoubleArrowBlock::ArrowLinkPoints(const TSquare&) const {
  return {{0, 50, aoLeft}, {100, 50, aoRight}};
}

TCustomArrowBlock::TArrowKind TQuadArrowBlock::Kind() const { return {70, 0, 100, 5, 60, 40, -2, 2}; }

TDotArray TQuadArrowBlock::OutlineVertices(double l, double w) const {
  const double a = (100 - l) / 2;
  const double b = 100 - a;
  // s is half the shaft thickness and h half a head's base: w 40 gives shafts 20 thick and heads
  // 40 wide; l 60 gives heads 20 deep.
  const double s = w / 4;
  const double h = w / 2;
  return {{0, 50},          {a, 50 - h},      {a, 50 - s},      {50 - s, 50 - s}, {50 - s, a},      {50 - h, a},
          {50, 0},          {50 + h, a},      {50 + s, a},      {50 + s, 50 - s}, {b, 50 - s},      {b, 50 - h},
          {100, 50},        {b, 50 + h},      {b, 50 + s},      {50 + s, 50 + s}, {50 + s, b},      {50 + h, b},
          {50, 100},        {50 - h, b},      {50 - s, b},      {50 - s, 50 + s}, {a, 50 + s},      {a, 50 + h}};
}

// Top of the right shaft's end, at (b, 50 - s).
TDot TQuadArrowBlock::ShaftHandleVertex(double l, double w) const { return {100 - (100 - l) / 2, 50 - w / 4}; }

std::vector<TClassLinkPoint> TQuadArrowBlock::ArrowLinkPoints(const TSquare&) const {
  // One point at each tip.
  return {{50, 0, aoUp}, {50, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}};
}

TCustomArrowBlock::TArrowKind TTripleArrowBlock::Kind() const { return {70, 0, 100, 5, 60, 40, -2, 2}; }

TDotArray TTripleArrowBlock::OutlineVertices(double l, double w) const {
  const double a = (100 - l) / 2;
  const double b = 100 - a;
  // c is the horizontal shaft's centre line, w/2 above the bottom edge: w 40 gives c 80, a shaft
  // at y 70..90, side heads at y 60..100 and a vertical shaft at x 40..60.
  const double c = 100 - w / 2;
  return {{0, c},           {a, c - w / 2},   {a, c - w / 4},       {50 - w / 4, c - w / 4}, {50 - w / 4, a},
          {50 - w / 2, a},  {50, 0},          {50 + w / 2, a},      {50 + w / 4, a},         {50 + w / 4, c - w / 4},
          {b, c - w / 4},   {b, c - w / 2},   {100, c},             {b, 100},                {b, c + w / 4},
          {a, c + w / 4},   {a, 100}};
}

TDot TTripleArrowBlock::ShaftHandleVertex(double l, double w) const {
  // Top of the horizontal shaft at its right end, c - w/4.
  return {100 - (100 - l) / 2, 100 - w / 2 - w / 4};
}

std::vector<TClassLinkPoint> TTripleArrowBlock::ArrowLinkPoints(const TSquare&) const {
  // Side points sit on c using the stored width, so they move only when the width is committed.
  const double y = 100 - ShaftWidth() / 2;
  return {{50, 0, aoUp}, {0, y, aoLeft}, {100, y, aoRight}};
}

TCustomArrowBlock::TArrowKind TChevronArrowBlock::Kind() const { return {95, 10, 100, 5, 60, 40, -2, -2}; }

TDotArray TChevronArrowBlock::OutlineVertices(double l, double w) const {
  // The band is w tall, and l/2 is both the tip's depth and the notch's: l 60 and w 40 give
  // (0,30), (70,30), (100,50), (70,70), (0,70), (30,50).
  return {{0, 50 - w / 2}, {100 - l / 2, 50 - w / 2}, {100, 50}, {100 - l / 2, 50 + w / 2}, {0, 50 + w / 2}, {l / 2, 50}};
}

TDot TChevronArrowBlock::ShaftHandleVertex(double l, double w) const { return {100 - l / 2, 50 - w / 2}; }

std::vector<TClassLinkPoint> TChevronArrowBlock::ArrowLinkPoints(const TSquare& r) const {
  // The left point sits in the notch, at x 30 for length 60 in the reference rectangle.
  return {{r.Left + ShaftLength() / 2, 50, aoLeft}, {100, 50, aoRight}};
}

TCustomArrowBlock::TArrowKind TBlockSingleArrowBlock::Kind() const { return {95, 10, 100, 5, 60, 40, -2, -2}; }

TDotArray TBlockSingleArrowBlock::OutlineVertices(double l, double w) const {
  // A box x 0..100 - l, then a shaft to 100 - l/2 and a head from y w/6 to 100 - w/6. With l 60
  // and w 40: box 0..40, shaft 40..70 at y 30..70, head 70..100.
  return {{0, 0},
          {100 - l, 0},
          {100 - l, 50 - w / 2},
          {100 - l / 2, 50 - w / 2},
          {100 - l / 2, w / 6},
          {100, 50},
          {100 - l / 2, 100 - w / 6},
          {100 - l / 2, 50 + w / 2},
          {100 - l, 50 + w / 2},
          {100 - l, 100},
          {0, 100}};
}

TDot TBlockSingleArrowBlock::ShaftHandleVertex(double l, double w) const { return {100 - l / 2, 50 - w / 2}; }

std::vector<TClassLinkPoint> TBlockSingleArrowBlock::ArrowLinkPoints(const TSquare& r) const {
  // Middle of the box's top and bottom edges: (100 - 60) / 2 = 20.
  const double x = (r.Right - r.Left - ShaftLength()) / 2;
  return {{x, 0, aoUp}, {x, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}};
}

TCustomArrowBlock::TArrowKind TBlockDoubleArrowBlock::Kind() const { return {90, 20, 80, 5, 40, 20, -2, -3}; }

TDotArray TBlockDoubleArrowBlock::OutlineVertices(double l, double w) const {
  // A centre box x l/2..100 - l/2 has a shaft and a head on each side; the heads start at 100 -
  // l/3 and span y 40 - w/2 to 60 + w/2. With l 40 and w 20: box 20..80, right shaft 80..86.7 at y
  // 40..60, head y 30..70.
  return {{l / 2, 0},
          {100 - l / 2, 0},
          {100 - l / 2, 50 - w / 2},
          {100 - l / 3, 50 - w / 2},
          {100 - l / 3, 40 - w / 2},
          {100, 50},
          {100 - l / 3, 60 + w / 2},
          {100 - l / 3, 50 + w / 2},
          {100 - l / 2, 50 + w / 2},
          {100 - l / 2, 100},
          {l / 2, 100},
          {l / 2, 50 + w / 2},
          {l / 3, 50 + w / 2},
          {l / 3, 60 + w / 2},
          {0, 50},
          {l / 3, 40 - w / 2},
          {l / 3, 50 - w / 2},
          {l / 2, 50 - w / 2}};
}

// At the right head's base; length factor -3 keeps it under the cursor, since its x is 100 - l/3.
TDot TBlockDoubleArrowBlock::ShaftHandleVertex(double l, double w) const { return {100 - l / 3, 50 - w / 2}; }

std::vector<TClassLinkPoint> TBlockDoubleArrowBlock::ArrowLinkPoints(const TSquare&) const {
  return {{50, 0, aoUp}, {50, 100, aoDown}, {0, 50, aoLeft}, {100, 50, aoRight}};
}

TCustomArrowBlock::TArrowKind TCornerSingleArrowBlock::Kind() const { return {95, 0, 100, 5, 60, 40, 1, 1}; }

TDotArray TCornerSingleArrowBlock::OutlineVertices(double l, double w) const {
  // The horizontal arm spans y 10..10 + w out to x l; the head spans y 0 to 20 + w with its tip at
  // y 10 + w/2; the vertical arm spans x 0..w down to 100. With l 60 and w 40: arm y 10..50, head
  // y 0..60, tip (100, 30).
  return {{0, 10}, {l, 10},          {l, 0}, {100, 10 + w / 2}, {l, 20 + w},
          {l, 10 + w}, {w, 10 + w}, {w, 100}, {0, 100}};
}

// Bottom edge of the horizontal arm at the head; its top stays at 10, so factor 1 widens the arm
// by exactly the downward move.
TDot TCornerSingleArrowBlock::ShaftHandleVertex(double l, double w) const { return {l, 10 + w}; }

std::vector<TClassLinkPoint> TCornerSingleArrowBlock::ArrowLinkPoints(const TSquare& r) const {
  // Foot of the vertical arm and the tip: w 40 gives (20, 100) and (100, 30) in the 100-tall
  // reference rectangle.
  return {{r.Left + ShaftWidth() / 2, 100, aoDown}, {100, (r.Bottom - r.Top) / 10 + ShaftWidth() / 2, aoRight}};
}

TCustomArrowBlock::TArrowKind TCornerDoubleArrowBlock::Kind() const { return {90, 0, 69, 5, 60, 20, 1, 1}; }

TDotArray TCornerDoubleArrowBlock::OutlineVertices(double l, double w) const {
  // Mirrored about the diagonal: a horizontal arm to the right head and a vertical arm to the
  // bottom head, both w thick from 10. With l 60 and w 20, the tips are (100, 20) and (20, 100)
  // and the heads are 40 wide.
  return {{10, 10},         {l, 10},          {l, 0},       {100, 10 + w / 2}, {l, 20 + w},     {l, 10 + w},
          {10 + w, 10 + w}, {10 + w, l},      {20 + w, l},  {10 + w / 2, 100}, {0, l},          {10, l}};
}

TDot TCornerDoubleArrowBlock::ShaftHandleVertex(double l, double w) const { return {l, 10 + w}; }

std::vector<TClassLinkPoint> TCornerDoubleArrowBlock::ArrowLinkPoints(const TSquare& r) const {
  // Both points land on the tips: 100/10 + 20/2 = 20.
  return {{(r.Right - r.Left) / 10 + ShaftWidth() / 2, 100, aoDown},
          {100, (r.Bottom - r.Top) / 10 + ShaftWidth() / 2, aoRight}};
}

// --- Registration ---------------------------------------------------------------------------

void RegisterArrowDControls() {
  RegisterFamilyKind<TStandardArrowBlock>("Standard Arrow", ArrowCategory);
  RegisterFamilyKind<TDoubleArrowBlock>("Double Arrow", ArrowCategory);
  RegisterFamilyKind<TQuadArrowBlock>("Quad Arrow", ArrowCategory);
  RegisterFamilyKind<TTripleArrowBlock>("Triple Arrow", ArrowCategory);
  RegisterFamilyKind<TChevronArrowBlock>("Chevron Arrow", ArrowCategory);
  RegisterFamilyKind<TBlockSingleArrowBlock>("BlockSingle Arrow", ArrowCategory);
  RegisterFamilyKind<TBlockDoubleArrowBlock>("BlockDouble Arrow", ArrowCategory);
  RegisterFamilyKind<TCornerSingleArrowBlock>("CornerSingle Arrow", ArrowCategory);
  RegisterFamilyKind<TCornerDoubleArrowBlock>("CornerDouble Arrow", ArrowCategory);
}
