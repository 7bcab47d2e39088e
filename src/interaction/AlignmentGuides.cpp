/*
 * Collect must run first: it takes the union of the moving controls' rects and leaves out those
 * controls and their leaf members. From every other visible, non-group block that meets the view,
 * it gathers left, centre and right, and top, middle and bottom, into sorted lists without
 * duplicates. Snap then shifts each axis of a displacement by the nearest line within a
 * zoom-scaled tolerance, and records that line as the guide. Draw paints the current guides in
 * inverting mode across the whole view, so the guides Snap sets are what Draw shows.
 */
#include "interaction/AlignmentGuides.h"

#include "elements/BlockPaintGuards.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Inclusive on every side: a block that only touches the view still counts.
bool Intersect(const TSquare& a, const TSquare& b) {
  return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
}

// first makes the first rect replace into, rather than merge with whatever into held before.
void Unite(TSquare& into, const TSquare& rect, bool& first) {
  if (first) {
    into = rect;
    first = false;
    return;
  }
  into.Left = std::min(into.Left, rect.Left);
  into.Top = std::min(into.Top, rect.Top);
  into.Right = std::max(into.Right, rect.Right);
  into.Bottom = std::max(into.Bottom, rect.Bottom);
}

// Only exactly equal values merge, so a lookup does not meet the same line twice.
void SortUnique(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

void TAlignmentGuides::Collect(const TvxDiagram& diagram, const std::vector<TDiagramControl*>& moving) {
  FLinesX.clear();
  FLinesY.clear();
  Clear();
  std::unordered_set<const TDiagramControl*> skip;
  bool first = true;
  for (TDiagramControl* control : moving) {
    Unite(FMoving, control->ControlRect(), first);
    std::vector<TDiagramControl*> members;
    // A moving group's members leave the candidates too, so nothing snaps to a part of the
    // selection itself.
    control->CollectLeafMembers(members);
    skip.insert(members.begin(), members.end());
    skip.insert(control);
  }
  // With nothing moving, Snap returns every displacement unchanged.
  FActive = !first;
  if (!FActive) return;
  // Pixels turned into client units: at zoom 2 the 5 pixels become 2.5 units. The lower bound
  // keeps a zero zoom from dividing by zero.
  FTolerance = SnapPixels / std::max(diagram.ZoomRatio(), 1e-6);
  const TSquare view =
      diagram.CanvasToClient(TSquare{0, 0, double(diagram.ClientWidth()), double(diagram.ClientHeight())});
  for (int i = 0; i < diagram.BlockCount(); ++i) {
    TDiagramControl* block = diagram.Blocks(i);
    // Group blocks give no lines of their own; their members that are not moving are still checked
    // one by one.
    if (skip.count(block) || block->IsGroup() || !block->IsVisible()) continue;
    const TSquare r = block->ControlRect();
    if (!Intersect(r, view)) continue;
    FLinesX.insert(FLinesX.end(), {r.Left, (r.Left + r.Right) / 2, r.Right});
    FLinesY.insert(FLinesY.end(), {r.Top, (r.Top + r.Bottom) / 2, r.Bottom});
  }
  SortUnique(FLinesX);
  SortUnique(FLinesY);
}

// For each edge, the binary search finds the first line at or above it and the line just below it.
// The smallest shift within tolerance wins, and on a tie the earlier one stays. Lines {10, 20},
// edge 13, tolerance 5: 20 needs +7 (too far), 10 needs -3, so -3 comes back with guide 10.
std::optional<double> TAlignmentGuides::Nearest(const std::vector<double>& lines, const double (&edges)[3],
                                                double tolerance, double& guide) {
  std::optional<double> best;
  for (double edge : edges) {
    auto at = std::lower_bound(lines.begin(), lines.end(), edge);
    for (auto it : {at, at == lines.begin() ? lines.end() : at - 1}) {
      if (it == lines.end()) continue;
      const double shift = *it - edge;
      if (std::abs(shift) > tolerance || (best && std::abs(shift) >= std::abs(*best))) continue;
      best = shift;
      guide = *it;
    }
  }
  return best;
}

TDot TAlignmentGuides::Snap(const TDot& delta, bool constrain) {
  // Earlier guides are dropped first, so an axis that finds nothing this time shows no guide.
  Clear();
  if (!FActive) return delta;
  TDot snapped = delta;
  const TSquare& r = FMoving;
  // Edges where the moving bounds would land after delta.
  const double xs[3] = {r.Left + delta.X, (r.Left + r.Right) / 2 + delta.X, r.Right + delta.X};
  const double ys[3] = {r.Top + delta.Y, (r.Top + r.Bottom) / 2 + delta.Y, r.Bottom + delta.Y};
  double guide = 0;
  // A constrained move along one axis leaves the other, zero axis free of snapping.
  if (!(constrain && delta.X == 0))
    if (const std::optional<double> shift = Nearest(FLinesX, xs, FTolerance, guide)) {
      snapped.X += *shift;
      FGuideX = guide;
    }
  if (!(constrain && delta.Y == 0))
    if (const std::optional<double> shift = Nearest(FLinesY, ys, FTolerance, guide)) {
      snapped.Y += *shift;
      FGuideY = guide;
    }
  return snapped;
}

void TAlignmentGuides::Draw(const TvxDiagram& diagram, TCanvas& canvas) const {
  if (!FGuideX && !FGuideY) return;
  TPenBrushSaver saver(canvas);
  // Not mode inverts the pixels, so the saver restores the pen and brush afterwards.
  canvas.Pen()->SetMode(pmNot);
  canvas.Pen()->SetStyle(psSolid);
  canvas.Pen()->SetWidth(1);
  const int width = diagram.ClientWidth(), height = diagram.ClientHeight();
  if (FGuideX) {
    // The guide is in client units; it is mapped to canvas pixels and drawn across the full height
    // or width of the control.
    const int x = int(std::lround(diagram.ClientToCanvas(TDot{*FGuideX, 0}).X));
    canvas.MoveTo(x, 0);
    canvas.LineTo(x, height);
  }
  if (FGuideY) {
    const int y = int(std::lround(diagram.ClientToCanvas(TDot{0, *FGuideY}).Y));
    canvas.MoveTo(0, y);
    canvas.LineTo(width, y);
  }
}
