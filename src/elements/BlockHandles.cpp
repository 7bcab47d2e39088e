// Handle layout, client positions of handles and link points, and the drawing of the
// handle frame of the Visio handle style.

#include "elements/BlockPaintGuards.h"
#include "elements/Blocks.h"
#include "elements/CustomDiagram.h"
#include "elements/StretchHandles.h"
#include "geometry/BlockShapes.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <array>

namespace {

// The size cursor ring: handle d (1..8) at angle step k shows entry (d - 1 + k) mod 8.
constexpr std::array<TCursor, 8> SizeCursorRing{crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE,
                                                crSizeNWSE, crSizeNS, crSizeNESW, crSizeWE};

// One row of the layout table: the handle's Data id, its position in the drawer's
// original-rectangle coordinates, its cursor at angle zero, and its style.
struct THandleLayout {
  int Data;
  TDot Position;
  TCursor Cursor;
  THandleStyle Style;
};

}  // namespace

// Does nothing until the handles exist.
void TCustomDiagramBlock::UpdateBlockHandles() {
  if (HandlesMade()) LayOutBlockHandles();
}

void TCustomDiagramBlock::LayOutNewHandles() { LayOutBlockHandles(); }

// Handle ids 1 to 8 run clockwise from the top-left corner: 1 is the top-left, 2 the top edge, and
// so on to 8 on the left edge. Id 9 is the rotate handle. In the Visio style it sits at the top
// middle. In the classic style it sits a tenth of the width in from the right edge, so for Left 0
// and Right 100 it is at x = 90, midY.
void TCustomDiagramBlock::LayOutBlockHandles() {
  const TSquare r = Drawer()->OriginalRect();
  const double midX = (r.Left + r.Right) / 2;
  const double midY = (r.Top + r.Bottom) / 2;
  const bool visio = Diagram() && Diagram()->HandlesStyle() == hsVisio;
  const TDot rotatePosition = visio ? TDot{midX, r.Top} : TDot{r.Right - (r.Right - r.Left) / 10, midY};
  const std::array<THandleLayout, 9> layout{{
      {1, {r.Left, r.Top}, crSizeNWSE, hsSize},
      {2, {midX, r.Top}, crSizeNS, hsSize},
      {3, {r.Right, r.Top}, crSizeNESW, hsSize},
      {4, {r.Right, midY}, crSizeWE, hsSize},
      {5, {r.Right, r.Bottom}, crSizeNWSE, hsSize},
      {6, {midX, r.Bottom}, crSizeNS, hsSize},
      {7, {r.Left, r.Bottom}, crSizeNESW, hsSize},
      {8, {r.Left, midY}, crSizeWE, hsSize},
      {9, rotatePosition, crHandPoint, hsRotate},
  }};
  TStretchHandles* handles = Handles();
  // Updates are batched. The catch ends the batch before rethrowing, so a failure in place cannot
  // leave the collection stuck in update mode.
  handles->BeginUpdate();
  try {
    auto place = [handles](const THandleLayout& entry) {
      // An existing handle with the same Data is reused, so repeated layouts move handles in place
      // instead of adding duplicates; only a missing id adds a new item.
      TStretchHandle* handle = handles->FindByData(entry.Data);
      if (!handle) handle = static_cast<TStretchHandle*>(handles->TCollection::Add());
      handle->SetOrPoint(entry.Position);
      handle->SetCursor(entry.Cursor);
      handle->SetData(entry.Data);
      handle->SetStyle(entry.Style);
    };
    for (const THandleLayout& entry : layout) place(entry);
    if (visio) {
      // Handle 10's stored point is never read for its client position, because the hsRotCenter
      // case of HandleClientPoint uses FRotCenter.
      place({10, {0, 0}, crHandPoint, hsRotCenter});
    } else if (TStretchHandle* rotCenter = handles->FindByData(10)) {
      // Classic handles have no rotation-centre grip (a block may come from a Visio diagram).
      handles->Delete(rotCenter->Index());
    }
  } catch (...) {
    handles->EndUpdate();
    throw;
  }
  handles->EndUpdate();
  // The layout sets cursors for angle zero; this then turns them to match the block's current
  // angle.
  CursorRingFollowsAngle();
}

void TCustomDiagramBlock::CursorRingFollowsAngle() {
  if (!HandlesMade()) return;  // laid out for the angle when made
  // Rounds the angle to the nearest multiple of 45 degrees. For an angle of 30, (30 + 22.5) / 45 =
  // 1.17 gives step 1, so handle 1 takes entry 1, crSizeNS, and handle 4 takes entry 4,
  // crSizeNWSE.
  const int step = Trunc((Angle() + 22.5) / 45);
  TStretchHandles* handles = Handles();
  for (int data = 1; data <= 8; ++data)
    if (TStretchHandle* handle = handles->FindByData(data))
      handle->SetCursor(SizeCursorRing[static_cast<size_t>((data - 1 + step) % 8)]);
}

TStretchHandle* TCustomDiagramBlock::OppositeHandle(int data) const {
  // 1 <-> 5 and 3 <-> 7 face each other; edge handles have no single opposite.
  static constexpr std::array<int, 9> Opposite{0, 5, 0, 7, 0, 1, 0, 3, 0};
  // Returns nullptr for edge handles, the rotation handles and any id outside 1 to 8. It also
  // returns nullptr when the opposite corner handle is not in the collection.
  if (data < 1 || data > 8 || Opposite[static_cast<size_t>(data)] == 0) return nullptr;
  return Handles()->FindByData(Opposite[static_cast<size_t>(data)]);
}

TDot TCustomDiagramBlock::HandleClientPoint(const TStretchHandle* handle) const {
  TBlockDrawer& drawer = ScratchDrawer();
  switch (handle->Style()) {
    case hsSize:
    // Size and custom handles are passed from original-rectangle coordinates through PPX and then
    // RotX to give their client point.
    case hsCustom: return drawer.RotX(drawer.PPX(handle->OrPoint()));
    case hsRotate: {
      // A block that cannot rotate answers NullDot for its rotate handle, so callers must check
      // for it.
      if (!CanRotate()) return NullDot;
      const bool visio = Diagram() && Diagram()->HandlesStyle() == hsVisio;
      TDot source = handle->OrPoint();
      // When a rotation-centre handle exists in the Visio style, the rotate handle's X is taken
      // from the rotation centre, so it sits directly above that centre.
      if (visio && Handles()->RotCenterHandle()) source.X = FRotCenter.X;
      TDot point = drawer.PPX(source);
      // The 24-unit lift is applied in canvas units, not client units, before the point is
      // converted back and rotated.
      if (visio) {
        TDot canvas = ToCanvas(point);
        canvas.Y -= 24;
        point = ToClient(canvas);
      }
      return drawer.RotX(point);
    }
    case hsRotCenter: {
      // FRotCenter is read against a 0 to 100 original rectangle. The guard restores the drawer's
      // own rectangle once the point has been worked out.
      TBlockDrawerStateGuard guard(drawer);
      drawer.SetOriginalRect({0, 0, 100, 100});
      return drawer.RotX(drawer.PPX(FRotCenter));
    }
  }
  // Reached only for a style that no case above covers; the stored point is returned unmapped.
  return handle->OrPoint();
}

TDot TCustomDiagramBlock::LinkPointClientPoint(const TLinkPoint* linkPoint) const {
  TBlockDrawer& drawer = ScratchDrawer();
  // Link points go through PP rather than the PPX that HandleClientPoint uses for handles.
  return drawer.RotX(drawer.PP(linkPoint->OrPoint()));
}

void TCustomDiagramBlock::DrawHandles(const TDiagramDrawInfo& info) {
  TCustomDiagram* diagram = Diagram();
  // The frame is drawn only in the Visio style, for a selected block that is not AsMember and when
  // there is a canvas. The base handle drawing below runs in every case.
  if (diagram && info.Canvas && diagram->HandlesStyle() == hsVisio && Selected() && !AsMember()) {
    TCanvas& canvas = *info.Canvas;
    // The saver restores the canvas pen and brush, and the drawer guard undoes SetupDrawer and
    // SetCanvas, once this block is left.
    TPenBrushSaver saver(canvas);
    const bool inMultiSelection = diagram->UsesSelectionBlock() && !IsSelectionBlock();
    canvas.Brush()->SetStyle(bsClear);
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetMode(pmCopy);
    // Inside a multi-selection the frame is solid fuchsia and has no rotation line. Otherwise it
    // is dotted lime.
    canvas.Pen()->SetColor(inMultiSelection ? clFuchsia : clLime);
    canvas.Pen()->SetStyle(inMultiSelection ? psSolid : psDot);
    TBlockDrawer& drawer = *Drawer();
    TBlockDrawerStateGuard guard(drawer);
    SetupDrawer(&drawer);
    drawer.SetCanvas(&canvas);
    const TSquare r = drawer.CurRect();
    drawer.DrawRotRect(r.Left, r.Top, r.Right, r.Bottom);
    TStretchHandle* rotate = Handles()->RotateHandle();
    if (CanRotate() && !inMultiSelection && rotate) {
      // Joins the rotation centre to the rotate handle, with both points converted to the canvas
      // and rounded to whole pixels.
      const TDot from = ToCanvas(RotationCenterPoint());
      const TDot to = ToCanvas(HandleClientPoint(rotate));
      canvas.MoveTo(Round(from.X), Round(from.Y));
      canvas.LineTo(Round(to.X), Round(to.Y));
    }
  }
  TDiagramControl::DrawHandles(info);
}

// --- Outline and hit testing ----------------------------------------------------------------

void TCustomDiagramBlock::GetSurroundPoints(TDotArray& points) const {
  // Cleared first. The list stays empty while an ActiveDgrDrawer exists, because that outline
  // comes from the drawer's path instead.
  points.clear();
  if (ActiveDgrDrawer()) return;
  TBlockDrawer& drawer = ScratchDrawer();
  const TSquare b = BoundsRect();
  switch (FShape) {
    case bsEllipse: points = EllipsePoints(b.Left, b.Top, b.Right, b.Bottom, 0, 360, true); break;
    // Corner parameters are a quarter of the bounds' width and height.
    case bsRoundRect: points = RoundRectPoints(b.Left, b.Top, b.Right, b.Bottom, b.Width() / 4, b.Height() / 4); break;
    case bsDiamond: {
      points = DiamondPoints(b);
      // The first point is repeated to close the diamond, as the default rectangle case does too.
      points.push_back(points.front());
      break;
    }
    case bsSquareRound: {
      const TSquare r = drawer.OriginalRect();
      const TDot a = drawer.PP(r.Left, r.Top);
      const TDot c = drawer.PP(r.Right, r.Bottom);
      const double h = c.Y - a.Y;
      // Both corner parameters equal the mapped height h, so a block 20 high gets 20 for both.
      points = RoundRectPoints(a.X, a.Y, c.X, c.Y, h, h);
      break;
    }
    default:
      points = {{b.Left, b.Top}, {b.Right, b.Top}, {b.Right, b.Bottom}, {b.Left, b.Bottom}, {b.Left, b.Top}};
      break;
  }
  // Every outline point is built unrotated and then passed through RotX.
  for (TDot& p : points) p = drawer.RotX(p);
}

TCustomDiagramBlock::TOutlineKey TCustomDiagramBlock::CurrentOutlineKey() const {
  // Everything the outline depends on. A change to any field, including FOutlineRevision, makes
  // SurroundPoints rebuild its cache.
  return {BoundsRect(), Angle(), FShape, Drawer()->OriginalRect(), ActiveDgrDrawer(), FOutlineRevision};
}

const TDotArray& TCustomDiagramBlock::SurroundPoints() const {
  const TOutlineKey key = CurrentOutlineKey();
  // The dots, their integer copies, the bounding box and the path are rebuilt together, so all
  // four always describe the same key.
  if (!FOutlineValid || !(key == FOutlineKey)) {
    GetSurroundPoints(FOutline);
    FOutlinePoints.resize(FOutline.size());
    for (size_t i = 0; i < FOutline.size(); ++i) FOutlinePoints[i] = DotToPoint(FOutline[i]);
    // The box stays empty when there are no points. Otherwise it starts at the first point and
    // grows by min and max.
    FOutlineBox = {};
    if (!FOutlinePoints.empty()) {
      FOutlineBox = {FOutlinePoints[0].X, FOutlinePoints[0].Y, FOutlinePoints[0].X, FOutlinePoints[0].Y};
      for (const TPoint& p : FOutlinePoints) {
        FOutlineBox.Left = std::min(FOutlineBox.Left, p.X);
        FOutlineBox.Top = std::min(FOutlineBox.Top, p.Y);
        FOutlineBox.Right = std::max(FOutlineBox.Right, p.X);
        FOutlineBox.Bottom = std::max(FOutlineBox.Bottom, p.Y);
      }
    }
    FOutlinePath.reset();
    if (TDgrBlockDrawer* drawer = ActiveDgrDrawer()) FOutlinePath = SurroundPathOf(*drawer);
    FOutlineKey = key;
    FOutlineValid = true;
  }
  return FOutline;
}

const TPointArray& TCustomDiagramBlock::HitPolygon(TPointArray& scratch) const {
  SurroundPoints();
  TCustomDiagram* diagram = Diagram();
  // Without the hook, the cached points are returned directly with no copy. With the hook, they
  // are copied into the caller's scratch for the hook to edit, so the result lives only as long as
  // scratch.
  if (!diagram || !diagram->HasSurroundPointsHook()) return FOutlinePoints;
  scratch = FOutlinePoints;
  diagram->DoGetSurroundPts(const_cast<TCustomDiagramBlock*>(this), scratch);
  return scratch;
}

namespace {

// Whether the pixel (x, y) belongs to the polygon's region with the alternate rule: its
// centre lies inside by the even-odd crossing test (so a rectangle polygon covers its
// left and top edges but not its right and bottom ones).
bool PixelInPolygon(const TPointArray& polygon, int x, int y) {
  // Casts a ray to the right from the pixel centre and toggles on each edge it crosses. j starts
  // at n - 1 so that the closing edge is tested. For a rectangle from 0 to 10, pixel 9 (centre
  // 9.5) is inside and pixel 10 (centre 10.5) is not.
  const double px = x + 0.5;
  const double py = y + 0.5;
  bool inside = false;
  const size_t n = polygon.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = polygon[i].X, yi = polygon[i].Y;
    const double xj = polygon[j].X, yj = polygon[j].Y;
    if ((yi > py) != (yj > py)) {
      // yi cannot equal yj here, because the straddle test above already requires the edge to
      // cross py.
      const double crossX = xj + (py - yj) * (xi - xj) / (yi - yj);
      if (px < crossX) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

const TDgrGraphicsPath* TCustomDiagramBlock::SurroundPathCached() const {
  SurroundPoints();
  return FOutlinePath.get();
}

bool TCustomDiagramBlock::PointInControl(const TPoint& pos) {
  TPointArray scratch;
  const TPointArray& polygon = HitPolygon(scratch);
  // Fewer than three points, as with a drawer-path outline, falls through to the cached path test.
  if (polygon.size() >= 3) {
    // A pixel whose centre lies outside the polygon's bounds cannot be inside it.
    if (&polygon == &FOutlinePoints && (pos.X < FOutlineBox.Left || pos.X >= FOutlineBox.Right ||
                                        pos.Y < FOutlineBox.Top || pos.Y >= FOutlineBox.Bottom))
      return false;
    return PixelInPolygon(polygon, pos.X, pos.Y);
  }
  if (const TDgrGraphicsPath* path = SurroundPathCached()) return path->IsVisible(pos.X, pos.Y);
  return false;
}

namespace {

// A vertex repeating the one before adds an edge of no length, which the region ignores;
// zoomed out, most of a curved outline's vertices fall on the pixel of the one before.
void AddVertex(TPointArray& points, const TPoint& p) {
  if (points.empty() || !(points.back() == p)) points.push_back(p);
}

TRegion PolygonRegion(const TPointArray& points) {
  // Fewer than three distinct vertices cannot enclose any area, so the answer is an empty region.
  if (points.size() < 3) return {};
  return TRegion::FromPolygon(points, true);
}

}  // namespace

TRegion TCustomDiagramBlock::OutlineRegion() const {
  TPointArray canvasPoints;
  TCustomDiagram* diagram = Diagram();
  // A hooked outline is converted point by point on every call and is never memoised.
  if (diagram && diagram->HasSurroundPointsHook()) {
    TPointArray scratch;
    for (const TPoint& p : HitPolygon(scratch)) AddVertex(canvasPoints, DotToPoint(ToCanvas(PointToDot(p))));
    return PolygonRegion(canvasPoints);
  }
  // This call also brings FOutlineKey up to date, and the memo test below relies on that.
  const TDotArray& outline = SurroundPoints();
  const std::optional<TCanvasMapping> mapping = diagram ? diagram->CanvasMapping() : std::nullopt;
  const auto workOut = [&] {
    canvasPoints.clear();
    canvasPoints.reserve(outline.size());
    if (mapping) {
      for (const TDot& p : outline) AddVertex(canvasPoints, DotToPoint(mapping->Apply(p)));
    } else {
      for (const TDot& p : outline) AddVertex(canvasPoints, DotToPoint(ToCanvas(p)));
    }
    return PolygonRegion(canvasPoints);
  };
  // The kept region is reused only when both the outline key and the canvas mapping match.
  // CheckKeptResult is given the kept region and a way to recompute it.
  if (mapping && FRegionMemo && FRegionMemo->Outline == FOutlineKey && FRegionMemo->Mapping == *mapping) {
    CheckKeptResult(FRegionMemo->Region.ToQRegion(), [&] { return workOut().ToQRegion(); }, "outline region");
    return FRegionMemo->Region;
  }
  TRegion region = workOut();
  // The memo is stored only when a mapping exists, so without one every call works the region out
  // again.
  if (mapping) FRegionMemo = TRegionMemo{FOutlineKey, *mapping, region};
  return region;
}
