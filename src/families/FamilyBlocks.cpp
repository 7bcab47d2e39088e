/*
 * Shared helpers for the family blocks. They set a block's reference rectangle on both drawers,
 * lay out link points from a list, and choose between the path route and a raster drawing
 * callback. They also draw a drag outline and build the folded-sheet and rounded outlines. Raster
 * helpers map reference points with the drawer's PP, then turn the whole polygon with RotPoly;
 * path helpers turn the finished path through the engine drawer.
 */
#include "families/FamilyBlocks.h"

#include "drawing/DgrCanvas.h"
#include "elements/CustomDiagram.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Both drawers get the same rectangle, so the raster and path routes map the same reference space;
// the handles are laid out on it again.
void SetBlockOriginalRect(TCustomDiagramBlock& block, const TSquare& rect) {
  block.Drawer()->SetOriginalRect(rect);
  // A block may have no engine drawer; then only the raster drawer changes.
  if (TDgrBlockDrawer* engineDrawer = block.DgrDrawer()) engineDrawer->SetSourceRect(rect);
  block.UpdateBlockHandles();
  block.Redraw();
}

void SetClassLinkPoints(TCustomDiagramBlock& block, std::initializer_list<TClassLinkPoint> points) {
  TLinkPoints* linkPoints = block.LinkPoints();
  // Clearing first makes the given list the whole set, so the first point given is index 0.
  linkPoints->Clear();
  for (const TClassLinkPoint& p : points) linkPoints->Add(p.X, p.Y, p.Orientation);
}

void SetEdgeMidLinkPoints(TCustomDiagramBlock& block, const TSquare& r) {
  // Example: for 0,0,100,100 the points are (50,0) up, (50,100) down, (0,50) left and (100,50)
  // right.
  const double midX = (r.Left + r.Right) / 2;
  const double midY = (r.Top + r.Bottom) / 2;
  SetClassLinkPoints(block, {{midX, r.Top, aoUp}, {midX, r.Bottom, aoDown}, {r.Left, midY, aoLeft}, {r.Right, midY, aoRight}});
}

TDotArray MapAndRotate(const TBlockDrawer& drawer, const TDotArray& sourcePoints) {
  TDotArray mapped;
  mapped.reserve(sourcePoints.size());
  // Points are mapped unturned; the angle is applied once, to the whole mapped polygon, by
  // RotPoly.
  for (const TDot& p : sourcePoints) mapped.push_back(drawer.PP(p));
  return drawer.RotPoly(std::move(mapped));
}

void DrawFamilyShape(TCustomDiagramBlock& block, const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo,
                     const std::function<void(const TBlockDrawer&)>& drawPlain) {
  // An engine drawer means the path route: the general block's DrawShape draws the class's path
  // and drawPlain is never called.
  if (info.DgrDrawer) {
    block.TCustomDiagramBlock::DrawShape(info, blockInfo);
    return;
  }
  const TBlockDrawer& drawer = *block.Drawer();
  // The skip applies only when the canvas in info is the one the raster drawer paints on.
  if (info.Canvas && drawer.Canvas() == info.Canvas && info.Canvas->ShapesShowNothing()) return;
  drawPlain(drawer);
}

void DrawBlockCursor(TCustomDiagramBlock& block, TCanvas* canvas, const TSquare& clientRect, double angle) {
  if (!canvas) return;
  TCustomDiagram* diagram = block.Diagram();
  const auto toCanvas = [diagram](const TDot& p) { return diagram ? diagram->ClientToCanvas(p) : p; };
  const TDot a = toCanvas({clientRect.Left, clientRect.Top});
  const TDot b = toCanvas({clientRect.Right, clientRect.Bottom});
  TDiagramDrawInfo info;
  info.Canvas = canvas;
  info.Drawer = block.Drawer();
  block.DrawCursor(info, {{a.X, a.Y, b.X, b.Y}, angle});
}

void AddFoldedSheetPath(TDgrGraphicsPath& path) {
  // The fold triangle is enclosed twice in the same direction, so winding fill keeps it filled
  // where an alternate fill would leave it empty.
  path.SetFillMode(fmWinding);
  // The closing edge draws the fold back to the cut corner.
  path.AddPolygon({{90, 0}, {100, 20}, {100, 100}, {0, 100}, {0, 0}, {90, 0}, {100, 20}, {90, 20}});
}

void DrawFoldedSheet(const TBlockDrawer& drawer) {
  drawer.CanvasPolygon(DotsToPoints(MapAndRotate(drawer, {{0, 0}, {90, 0}, {100, 20}, {100, 100}, {0, 100}, {0, 0}})));
  drawer.CanvasPolygon(DotsToPoints(MapAndRotate(drawer, {{90, 20}, {90, 0}, {100, 20}})));
}

TDotArray RoundedReferencePoints(const TBlockDrawer& drawer, double fraction) {
  const TSquare r = drawer.OriginalRect();
  const TDot a = drawer.PP(r.Left, r.Top);
  const TDot b = drawer.PP(r.Right, r.Bottom);
  // Example: a block drawn 200 by 60 with fraction 1 gets a 60-unit corner ellipse, so its short
  // ends are semicircles.
  const double corner = fraction * std::min(std::abs(b.X - a.X), std::abs(b.Y - a.Y));
  return drawer.RotPoly(RoundRectPoints(a.X, a.Y, b.X, b.Y, corner, corner));
}

void AddRoundedDestPath(TDgrGraphicsPath& path, const TDgrBlockDrawer& drawer, double fraction) {
  const TSquare d = drawer.DestRect();
  const double corner = fraction * std::min(std::abs(d.Width()), std::abs(d.Height()));
  drawer.Canvas()->AddRoundRectPath(path, d.Left, d.Top, d.Right, d.Bottom, corner, corner);
  drawer.RotatePath(path);
}
