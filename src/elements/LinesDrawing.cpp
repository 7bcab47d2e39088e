/*
 * Paints diagram lines as polylines, either through the block drawer's engine canvas or through a
 * plain TCanvas, and draws the dotted feedback shown while handles are dragged. DrawControl and
 * DrawCursor both go through DrawLine. DrawLine caches the diagram's canvas mapping in
 * FPassMapping for one pass so that ToCanvas can reuse it, then takes the engine path or the
 * canvas path. When the diagram shows cross indicators, a side line gets a small three-point hop
 * wherever one of its segments crosses a side line that comes earlier in the diagram's control
 * list. Crossings are found by SegmentCrossing on coordinates rounded to whole client units.
 */
#include "elements/BlockPaintGuards.h"
#include "elements/CustomDiagram.h"
#include "elements/Lines.h"
#include "drawing/Gradient.h"
#include "geometry/DiagramUtils.h"

#include <algorithm>
#include <cmath>

namespace {

TPoint Rounded(const TDot& p) { return TPoint{Round(p.X), Round(p.Y)}; }
// Rounds client coordinates to whole units but keeps them as doubles. Both the crossing segment
// and the crossed segments go through it, so they are compared on the same grid.
TDot WholeUnits(const TDot& p) { return TDot{RoundF(p.X), RoundF(p.Y)}; }

// The z part of the 3D cross product. It is zero when the two vectors are parallel or either one
// is zero-length.
double Cross(const TDot& a, const TDot& b) { return a.X * b.Y - a.Y * b.X; }

struct TSegment {
  TDot A;
  TDot B;
};

// The segments (in whole client units) of the side lines painted before line.
std::vector<TSegment> EarlierSideLineSegments(const TCustomDiagram& diagram, const TCustomDiagramLine* line) {
  // The walk stops at line itself, so lines after it in the list are left out, while a line
  // missing from the list collects every side line. A later line therefore hops over this one,
  // never the reverse.
  std::vector<TSegment> segments;
  for (int i = 0; i < diagram.ControlCount(); ++i) {
    TDiagramControl* control = diagram.ControlAt(i);
    if (control == line) break;
    auto* other = qobject_cast<TCustomDiagramLine*>(control);
    if (!other || !other->IsSideLine()) continue;
    const TDotArray& points = other->Points();
    // Each pair of neighbouring points makes one segment. A line with n points gives n-1 segments,
    // and a line with a single point gives none.
    for (size_t j = 1; j < points.size(); ++j) segments.push_back({WholeUnits(points[j - 1]), WholeUnits(points[j])});
  }
  return segments;
}

// Where segment a-b (whole units) crosses the earlier segments.
std::vector<TDot> CrossingsOf(const TDot& a, const TDot& b, const std::vector<TSegment>& earlier);

// The hop points of a segment around its crossings, nearest to its start first: three
// points per crossing, size units away from it, going over the crossed line.
TDotArray HopPoints(const TDot& a, const TDot& b, const std::vector<TSegment>& earlier, double size) {
  // Only equal X counts as vertical and hops to the right. Every other segment, slanted ones
  // included, hops upward the way a horizontal one does.
  const bool vertical = a.X == b.X;
  TDotArray hops;
  for (const TDot& c : CrossingsOf(a, b, earlier)) {
    if (vertical) {
      hops.insert(hops.end(), {TDot{c.X, c.Y - size}, TDot{c.X + size, c.Y}, TDot{c.X, c.Y + size}});
    } else {
      hops.insert(hops.end(), {TDot{c.X - size, c.Y}, TDot{c.X, c.Y - size}, TDot{c.X + size, c.Y}});
    }
  }
  auto squared = [&a](const TDot& p) { return (p.X - a.X) * (p.X - a.X) + (p.Y - a.Y) * (p.Y - a.Y); };
  // Sorting by squared distance from a puts the hops in the order the segment runs. For a=(100,0),
  // a crossing at (50,0) and size 4, the hops (46,0), (50,-4), (54,0) have squared distances 2916,
  // 2516, 2116, so they come out as 54, 50, 46. For a=(0,0) they keep their inserted order.
  std::stable_sort(hops.begin(), hops.end(), [&](const TDot& p, const TDot& q) { return squared(p) < squared(q); });
  return hops;
}

}  // namespace

// Solves a1+t·r = b1+u·s with cross products. For a (0,0)-(10,0) and b (4,-5)-(4,5): r=(10,0),
// s=(0,10), the denominator is 100, q=(4,-5), t=0.4 and u=0.5, which gives the crossing (4,0).
std::optional<TDot> SegmentCrossing(const TDot& a1, const TDot& a2, const TDot& b1, const TDot& b2) {
  const TDot r = SubDots(a2, a1);
  const TDot s = SubDots(b2, b1);
  const double denominator = Cross(r, s);
  // A zero-length segment also makes the denominator zero. Infinite or NaN coordinates fail the
  // isfinite test.
  if (denominator == 0 || !std::isfinite(denominator)) return std::nullopt;  // parallel or degenerate
  const TDot q = SubDots(b1, a1);
  const double t = Cross(q, s) / denominator;
  const double u = Cross(q, r) / denominator;
  // The bounds are strict, so segments that only touch at an end point or at a corner of a route
  // give no crossing. The negated test also rejects a NaN t or u.
  if (!(t > 0 && t < 1 && u > 0 && u < 1)) return std::nullopt;
  // Orthogonal segments cross exactly at the other's coordinate.
  if (r.Y == 0 && s.X == 0) return TDot{b1.X, a1.Y};
  if (r.X == 0 && s.Y == 0) return TDot{a1.X, b1.Y};
  // Slanted segments get the point interpolated at t, so it can carry floating-point rounding.
  return AddDots(a1, ScaleDot(r, t));
}

namespace {
std::vector<TDot> CrossingsOf(const TDot& a, const TDot& b, const std::vector<TSegment>& earlier) {
  // Gives one point per earlier segment crossed, in the order of the earlier list.
  std::vector<TDot> crossings;
  for (const TSegment& other : earlier)
    if (const auto crossing = SegmentCrossing(a, b, other.A, other.B)) crossings.push_back(*crossing);
  return crossings;
}
}  // namespace

// An insertion sort. Its strict > keeps equal distances in insertion order. The squared distances
// are computed in double so that large integer coordinates cannot overflow.
void THelperLine::SortByDistance(const TPoint& origin) {
  auto squared = [&origin](const TPoint& p) {
    const double dx = double(p.X) - origin.X;
    const double dy = double(p.Y) - origin.Y;
    return dx * dx + dy * dy;
  };
  for (size_t i = 1; i < FPoints.size(); ++i) {
    const TPoint moving = FPoints[i];
    const double key = squared(moving);
    size_t j = i;
    for (; j > 0 && squared(FPoints[j - 1]) > key; --j) FPoints[j] = FPoints[j - 1];
    FPoints[j] = moving;
  }
}

TDot TCustomDiagramLine::ToCanvas(const TDot& point) const {
  // FPassMapping is set only during DrawLine. Outside a pass each call asks the diagram, and
  // without a diagram the point comes back unchanged.
  if (FPassMapping) return FPassMapping->Apply(point);
  return Diagram() ? Diagram()->ClientToCanvas(point) : point;
}

TDgrBlockDrawer* TCustomDiagramLine::EngineDrawer(const TDiagramDrawInfo& info) const {
  // Returns null for the GDI library or for a drawer without a canvas, and callers then fall back
  // to info.Canvas.
  TDgrBlockDrawer* drawer = EffectiveGraphicLib() != dglGDI ? info.DgrDrawer : nullptr;
  return drawer && drawer->Canvas() ? drawer : nullptr;
}

void TCustomDiagramLine::DrawControl(const TDiagramDrawInfo& info) {
  // Both paths use SelPen while the line is selected. The savers restore pen and brush when their
  // branch ends. Cells are drawn after the line in every case, even when neither canvas exists.
  TPen* pen = Selected() ? SelPen() : FPen.get();
  if (TDgrBlockDrawer* drawer = EngineDrawer(info)) {
    TDgrCanvas& canvas = *drawer->Canvas();
    TDgrCanvasStyleSaver saver(canvas);
    canvas.Pen()->Assign(pen);
    // A clear pen comes over as a fully transparent one and stays so.
    if (canvas.Pen()->Transparency() < 100) canvas.Pen()->SetTransparency(Transparency());
    canvas.Brush()->SetBrushMode(bmClear);
    DrawLine(info, Handles(), true);
  } else if (info.Canvas) {
    TPenBrushSaver saver(*info.Canvas);
    info.Canvas->SetPen(pen);
    info.Canvas->Brush()->SetStyle(bsClear);
    DrawLine(info, Handles(), true);
  }
  DrawCells(info);
}

void TCustomDiagramLine::DrawCursor(TCanvas* canvas, TStretchHandles* handles) {
  // pmNot inverts the pixels under the dotted pen, so drawing the same feedback twice restores the
  // screen. Arrows are left out, and info carries only the canvas.
  if (!canvas || !handles) return;
  TPenBrushSaver saver(*canvas);
  canvas->Brush()->SetStyle(bsClear);
  canvas->Pen()->SetMode(pmNot);
  canvas->Pen()->SetStyle(psDot);
  TDiagramDrawInfo info;
  info.Canvas = canvas;
  DrawLine(info, handles, false);
}

void TCustomDiagramLine::DrawLine(const TDiagramDrawInfo& info, TStretchHandles* handles, bool withArrows) {
  if (!handles) return;
  // A line converts a dozen points to the canvas: the diagram's mapping is asked for once.
  FPassMapping = Diagram() ? Diagram()->CanvasMapping() : std::nullopt;
  // The destructor of this guard clears the cached mapping on every way out of DrawLine, including
  // the early returns. Later ToCanvas calls outside a pass therefore ask the diagram again.
  const struct TForget {
    std::optional<TCanvasMapping>& Mapping;
    ~TForget() { Mapping.reset(); }
  } forget{FPassMapping};
  // Canvas distance covered by 100 client units down the Y axis. If the mapping doubles sizes,
  // ToCanvas gives 200 for Y 100 and 0 for Y 0, so zoom is 2. Without a diagram zoom is 1.
  const double zoom = Diagram() ? (ToCanvas(TDot{100, 100}).Y - ToCanvas(TDot{0, 0}).Y) / 100 : 1;
  // Feedback drawn from the temporary handles leaves the line's own points alone.
  const bool own = handles == Handles();
  TDotArray dragged;
  // For the line's own handles the route is recomputed and stored in FPoints. Drag feedback
  // computes points from the temporary handles into a local array instead.
  if (own) FPoints = RoutePoints();
  else dragged = ComputePoints(*handles);
  const TDotArray& points = own ? FPoints : dragged;
  // With fewer than two points nothing is drawn, not even the arrows.
  if (points.size() < 2) return;
  if (TDgrBlockDrawer* drawer = EngineDrawer(info)) {
    DrawPolylineOnEngine(*drawer->Canvas(), *drawer, points, zoom);
    if (withArrows) DrawArrowsOnEngine(*drawer->Canvas(), points);
  } else if (info.Canvas) {
    DrawPolyline(*info.Canvas, points);
    if (withArrows) DrawArrows(*info.Canvas, points, zoom);
  }
}

void TCustomDiagramLine::DrawPolylineOnEngine(TDgrCanvas& canvas, TDgrBlockDrawer& drawer, const TDotArray& points,
                                              double zoom) {
  const bool hops = IsSideLine() && Diagram() && Diagram()->ShowCrossIndicators();
  const std::vector<TSegment> earlier = hops ? EarlierSideLineSegments(*Diagram(), this) : std::vector<TSegment>{};
  // Hops are 4 canvas pixels whatever the zoom.
  const double hopSize = zoom > 0 ? 4 / zoom : 4;
  // Each segment appends its hops and then its end point, so the hops sit between the segment's
  // two ends in the order it runs.
  TDotArray polyline{points[0]};
  for (size_t i = 1; i < points.size(); ++i) {
    if (!earlier.empty()) {
      const TDotArray hopPoints = HopPoints(WholeUnits(points[i - 1]), WholeUnits(points[i]), earlier, hopSize);
      polyline.insert(polyline.end(), hopPoints.begin(), hopPoints.end());
    }
    polyline.push_back(points[i]);
  }
  // One open figure holds the whole polyline. The canvas draws it with the pen and the clear brush
  // set in DrawControl.
  const std::unique_ptr<TDgrGraphicsPath> path = drawer.CreatePath();
  path->StartFigure();
  path->AddLines(polyline);
  canvas.DrawPath(*path);
}

void TCustomDiagramLine::DrawArrowsOnEngine(TDgrCanvas& canvas, const TDotArray& points) {
  // The arrow takes its direction from the first point that differs from the start, skipping
  // repeated start points. If every point is equal, no source arrow is drawn.
  const TDot& first = points.front();
  for (size_t i = 1; i < points.size(); ++i)
    if (points[i] != first) {
      FSourceArrow->DrawOnEngine(canvas, first, points[i], Transparency());
      break;
    }
  const TDot& last = points.back();
  // The loop runs i from size-2 down to 0 without wrapping the unsigned index below zero.
  for (size_t i = points.size() - 1; i-- > 0;)
    if (points[i] != last) {
      FTargetArrow->DrawOnEngine(canvas, last, points[i], Transparency());
      break;
    }
}

void TCustomDiagramLine::DrawPolyline(TCanvas& canvas, const TDotArray& points) {
  const bool hops = IsSideLine() && Diagram() && Diagram()->ShowCrossIndicators();
  const std::vector<TSegment> earlier = hops ? EarlierSideLineSegments(*Diagram(), this) : std::vector<TSegment>{};
  // The canvas path maps each crossing to the canvas before adding hops, so a hop is always 4
  // pixels and zoom is not needed.
  TPoint start = Rounded(ToCanvas(points[0]));
  // Each step is a separate line from the pen's place, as MoveTo and LineTo would draw it;
  // the canvas takes them all in one call.
  TPointArray ends;
  // Two points per step. For three points with no hops, ends is p0,p1,p1,p2.
  ends.reserve(2 * points.size());
  TPoint pen = start;
  const auto lineTo = [&](const TPoint& to) {
    ends.push_back(pen);
    ends.push_back(to);
    pen = to;
  };
  for (size_t i = 1; i < points.size(); ++i) {
    const TPoint end = Rounded(ToCanvas(points[i]));
    if (!earlier.empty()) {
      const TDot a = WholeUnits(points[i - 1]);
      const TDot b = WholeUnits(points[i]);
      const bool vertical = a.X == b.X;
      THelperLine helper;
      for (const TSegment& other : earlier) {
        const auto crossing = SegmentCrossing(a, b, other.A, other.B);
        if (!crossing) continue;
        const TPoint c = Rounded(ToCanvas(*crossing));
        if (vertical) {
          helper.Add({c.X, c.Y - 4});
          helper.Add({c.X + 4, c.Y});
          helper.Add({c.X, c.Y + 4});
        } else {
          helper.Add({c.X - 4, c.Y});
          helper.Add({c.X, c.Y - 4});
          helper.Add({c.X + 4, c.Y});
        }
      }
      // Sorted by distance from the segment's canvas start, which is the previous end, so the hops
      // run along the segment.
      helper.SortByDistance(start);
      for (const TPoint& hop : helper.Points()) lineTo(hop);
    }
    lineTo(end);
    start = end;
  }
  // ends stays empty only for a line with a single point, and then the pen is merely moved there.
  if (ends.empty()) canvas.MoveTo(start.X, start.Y);
  else canvas.LineSegments(ends);
}

void TCustomDiagramLine::DrawArrows(TCanvas& canvas, const TDotArray& points, double zoom) {
  const TDot& first = points.front();
  for (size_t i = 1; i < points.size(); ++i)
    if (points[i] != first) {
      // Arrows get canvas points and the zoom, so they scale with the view.
      FSourceArrow->Draw(canvas, ToCanvas(first), ToCanvas(points[i]), zoom);
      break;
    }
  const TDot& last = points.back();
  for (size_t i = points.size() - 1; i-- > 0;)
    if (points[i] != last) {
      FTargetArrow->Draw(canvas, ToCanvas(last), ToCanvas(points[i]), zoom);
      break;
    }
}
