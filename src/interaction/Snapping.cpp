/*
 * Converts drag displacements from canvas pixels to client units and snaps them to the grid while
 * it is active.
 */
#include "interaction/Snapping.h"

#include "document/DiagramSettings.h"

#include <cmath>

TDot SnapDelta(const TvxDiagram& diagram, const TDot& delta) {
  const TSnapGrid* grid = diagram.SnapGrid();
  return grid->Active() ? grid->SnapPoint(delta) : delta;
}

TDot SnapCanvasPoint(const TvxDiagram& diagram, const TDot& point) {
  if (!diagram.SnapGrid()->Active()) return point;
  return diagram.ClientToCanvas(SnapDelta(diagram, diagram.CanvasToClient(point)));
}

TDot DragDelta(const TvxDiagram& diagram, const TDot& start, double x, double y, bool constrain) {
  TDot d{x - start.X, y - start.Y};
  if (constrain) {
    // For example, a Ctrl drag of (30, -12) keeps (30, 0); equal components keep X.
    if (std::abs(d.X) >= std::abs(d.Y)) d.Y = 0;
    else d.X = 0;
  }
  const double zoom = diagram.ZoomRatio();
  // At zoom 2, 30 pixels become 15 client units before snapping.
  return SnapDelta(diagram, {d.X / zoom, d.Y / zoom});
}
