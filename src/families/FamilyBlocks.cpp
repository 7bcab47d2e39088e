#include "families/FamilyBlocks.h"

#include "drawing/DgrCanvas.h"

void SetBlockOriginalRect(TCustomDiagramBlock& block, const TSquare& rect) {
  block.Drawer()->SetOriginalRect(rect);
  if (TDgrBlockDrawer* engineDrawer = block.DgrDrawer()) engineDrawer->SetSourceRect(rect);
  block.UpdateBlockHandles();
  block.Redraw();
}

void SetClassLinkPoints(TCustomDiagramBlock& block, std::initializer_list<TClassLinkPoint> points) {
  TLinkPoints* linkPoints = block.LinkPoints();
  linkPoints->Clear();
  for (const TClassLinkPoint& p : points) linkPoints->Add(p.X, p.Y, p.Orientation);
}

void SetEdgeMidLinkPoints(TCustomDiagramBlock& block, const TSquare& r) {
  const double midX = (r.Left + r.Right) / 2;
  const double midY = (r.Top + r.Bottom) / 2;
  SetClassLinkPoints(block, {{midX, r.Top, aoUp}, {midX, r.Bottom, aoDown}, {r.Left, midY, aoLeft}, {r.Right, midY, aoRight}});
}

TDotArray MapAndRotate(const TBlockDrawer& drawer, const TDotArray& sourcePoints) {
  TDotArray mapped;
  mapped.reserve(sourcePoints.size());
  for (const TDot& p : sourcePoints) mapped.push_back(drawer.PP(p));
  return drawer.RotPoly(mapped);
}
