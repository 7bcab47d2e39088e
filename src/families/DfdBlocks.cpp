/*
 * Data-flow diagram family: a shared block base with edge-midpoint link points, centred text and a
 * rectangular surround, three blocks built on it and a flow line, all registered under "Data
 * Flow". The process block is a rounded square of 100x50 and the interface a 100x100 rectangle.
 * The data store has no shape of its own and paints an open rectangle itself, and the flow line
 * gets a solid arrow at its target.
 */
#include "families/DfdBlocks.h"

#include "drawing/DgrCanvas.h"
#include "drawing/Gradient.h"
#include "elements/BlockPaintGuards.h"
#include "platform/Canvas.h"

namespace {
const QString DataFlowCategory = QStringLiteral("Data Flow");
}  // namespace

void TDFDBlock::AfterConstruction() {
  TCustomDiagramBlock::AfterConstruction();
  // Link points are placed from the original rectangle before the subclasses set their shape and
  // size.
  CreateDFDLinkPoints();
  SetAlignment(ElementEnums::taCenter);
  SetVertAlign(ElementEnums::vaCenter);
}

void TDFDBlock::CreateDFDLinkPoints() { SetEdgeMidLinkPoints(*this, Drawer()->OriginalRect()); }

void TDFDBlock::GetSurroundPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  // The base path is built and then discarded: the surround becomes the source rectangle, whatever
  // the shape, transformed by the drawer.
  TCustomDiagramBlock::GetSurroundPath(path, drawer);
  path.Reset();
  path.AddRectangle(drawer.SourceRect());
  drawer.TransformPath(path);
}

void TDFDProcessBlock::AfterConstruction() {
  TDFDBlock::AfterConstruction();
  SetShape(ElementEnums::bsSquareRound);
  SetWidth(100);
  SetHeight(50);
}

void TDFDInterfaceBlock::AfterConstruction() {
  TDFDBlock::AfterConstruction();
  SetShape(ElementEnums::bsRectangle);
  SetWidth(100);
  SetHeight(100);
}

void TDFDDataStoreBlock::AfterConstruction() {
  TDFDBlock::AfterConstruction();
  SetWidth(100);
  SetHeight(50);
  SetShape(ElementEnums::bsNoShape);
}

void TDFDDataStoreBlock::DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo&) {
  // The open side faces right: top edge right to left, down the left edge, bottom edge.
  static const TDotArray openRect{{100, 0}, {0, 0}, {0, 100}, {100, 100}};
  // This branch builds a path from the top and bottom edge lines and transforms it; the canvas
  // branch below draws the three-sided polyline.
  if (info.DgrDrawer) {
    TDgrBlockDrawer& drawer = *info.DgrDrawer;
    TDgrCanvas& canvas = *drawer.Canvas();
    TDgrCanvasStyleSaver saver(canvas);
    canvas.Pen()->SetTransparency(Transparency());
    canvas.Pen()->Assign(Pen());
    const std::unique_ptr<TDgrGraphicsPath> path = drawer.CreatePath();
    path->AddLine(100, 0, 0, 0);
    path->AddLine(0, 100, 100, 100);
    drawer.TransformPath(*path);
    canvas.DrawPath(*path);
    return;
  }
  // Without a Dgr drawer or a canvas, nothing is drawn.
  if (!info.Canvas) return;
  TPenBrushSaver saver(*info.Canvas);
  info.Canvas->SetPen(Pen());
  const TBlockDrawer& drawer = *Drawer();
  drawer.CanvasPolyLine(DotsToPoints(MapAndRotate(drawer, openRect)));
}

void TDFDDataFlowLine::AfterConstruction() {
  TDFDLine::AfterConstruction();
  TargetArrow()->SetShape(asSolidArrow);
}

void RegisterDataFlowDControls() {
  RegisterFamilyKind<TDFDProcessBlock>("Process", DataFlowCategory);
  RegisterFamilyKind<TDFDInterfaceBlock>("Interface", DataFlowCategory);
  RegisterFamilyKind<TDFDDataStoreBlock>("Data Store", DataFlowCategory);
  RegisterFamilyKind<TDFDDataFlowLine>("Data Flow", DataFlowCategory);
}
