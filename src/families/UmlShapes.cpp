/*
 * Defines the UML blocks and registers them with the diagram. Each shape block supplies a layout:
 * reference rectangle, default size, text cell and link points. AfterConstruction applies that
 * layout once. Each shape is drawn one of two ways. The graphics engine gets paths from
 * GetBlockPath or GetDgrPath. A plain canvas gets polygons from GetShapePoints and DrawPlainShape.
 * GetSurroundPoints and GetSurroundPath give the outline. The lifeline and node blocks add a
 * custom handle. While it is dragged, a temporary stem length or depth is read through a flag, and
 * the haMoved step commits it. RegisterUMLDControls lists every kind under one of five categories.
 */
#include "families/UmlShapes.h"

#include "families/UmlClassBlocks.h"
#include "families/UmlLines.h"

#include "drawing/DgrCanvas.h"
#include "drawing/Direct2dClasses.h"
#include "drawing/GdipClasses.h"
#include "drawing/Gradient.h"
#include "elements/BlockPaintGuards.h"
#include "elements/CustomDiagram.h"
#include "elements/StretchHandles.h"
#include "platform/Canvas.h"
#include "platform/Filer.h"

#include <algorithm>
#include <cmath>

namespace {

// Category names that group the kinds passed to the registration calls at the end of the file.
const QString UseCaseCategory = QStringLiteral("UML Use Case");
const QString ActivityCategory = QStringLiteral("UML Activity");
const QString SequenceCategory = QStringLiteral("UML Sequence");
const QString StaticCategory = QStringLiteral("UML Static");
const QString ComponentCategory = QStringLiteral("UML Component");

// Turns floating dots into the integer points the canvas polygon calls take.
TPointArray Rounded(const TDotArray& points) { return DotsToPoints(points); }

// The ellipse whose box is the reference rectangle r mapped (unturned) through the drawer,
// then turned.
TDotArray MappedEllipse(const TBlockDrawer& drawer, const TSquare& r) {
  // Both corners are mapped before any turning, so the ellipse is built in unturned mapped space
  // and RotPoly then applies the block's angle to every point.
  const TDot a = drawer.PP(r.Left, r.Top);
  const TDot b = drawer.PP(r.Right, r.Bottom);
  return drawer.RotPoly(EllipsePoints(a.X, a.Y, b.X, b.Y, 0, 360, true));
}

// A client length in canvas pixels.
double CanvasLength(const TCustomDiagram* diagram, double length) {
  // With no diagram the length is returned as given.
  if (!diagram) return length;
  // Subtracting the mapped origin cancels any offset in the client-to-canvas mapping and leaves
  // only the scale. If the mapping were x*2+10, a length of 5 gives 20 minus 10, which is 10. Only
  // the X scale is used.
  return diagram->ClientToCanvas({length, length}).X - diagram->ClientToCanvas({0, 0}).X;
}

// Outline of a box with a depth d pushed up and to the right, closed by repeating the first point.
// With b = {0,10,80,90} and d = 10 the points are (0,10), (10,0), (90,0), (90,80), (80,90), (0,90)
// and (0,10).
TDotArray Hexagon(const TSquare& b, double d) {
  return {{b.Left, b.Top},          {b.Left + d, b.Top - d}, {b.Right + d, b.Top - d},
          {b.Right + d, b.Bottom - d}, {b.Right, b.Bottom},   {b.Left, b.Bottom},
          {b.Left, b.Top}};
}

// Handles the UML blocks add for themselves.
TStretchHandle* ExtraHandle(const TCustomDiagramBlock& block) {
  // The lookup goes by the shared ExtraHandleData tag, which the lifeline and node blocks give to
  // the handle they add.
  return block.Handles()->FindByData(TUMLBlock::ExtraHandleData);
}

bool IsExtraHandle(const TCustomDiagramBlock& block, const TStretchHandle* handle) {
  // The null test short-circuits before Data() is read. Matching the tag alone is not enough: the
  // handle must also be the one this block's own lookup finds.
  return handle && handle->Data() == TUMLBlock::ExtraHandleData && handle == ExtraHandle(block);
}

// Sets a flag for the life of a scope, also when an exception passes.
class TFlagScope {
public:
  // The flag is a reference and must outlive the scope.
  explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
  // Resets to false, not to the value the flag had before. A nested scope on the same flag would
  // clear it while the outer scope is still alive.
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
};

}  // namespace

// --- TUMLBlock ------------------------------------------------------------------------------

void TUMLBlock::CreateUMLLinkPoints() { SetEdgeMidLinkPoints(*this, Drawer()->OriginalRect()); }

// --- TUMLShapeBlock -------------------------------------------------------------------------

void TUMLShapeBlock::AfterConstruction() {
  // The base construction runs first. Everything after it is set from the kind's virtual Layout.
  TUMLBlock::AfterConstruction();
  const TUMLShapeLayout layout = Layout();
  // The reference rectangle is the coordinate space for every literal point in the Layout,
  // GetShapePoints and path methods below.
  SetBlockOriginalRect(*this, layout.OriginalRect);
  SetWidth(layout.Width);
  SetHeight(layout.Height);
  // No built-in shape: each kind draws itself through DrawShape and DrawPlainShape.
  SetShape(ElementEnums::bsNoShape);
  // Must follow SetBlockOriginalRect. The fallback in TUMLBlock reads the edge midpoints from
  // Drawer()->OriginalRect().
  CreateUMLLinkPoints();
  SetAlignment(ElementEnums::taCenter);
  SetVertAlign(ElementEnums::vaCenter);
  SetShapeCursor(true);
  // An empty cell means the text fills the whole reference rectangle. The use case passes {} and
  // its text covers 80 by 40. The actor passes {-16, 90, 48, 120}, so its text sits below the
  // figure and is wider than it.
  const bool wholeCell = layout.Cell.Width() == 0 && layout.Cell.Height() == 0;
  DefaultTextCell()->SetBoundsRect(wholeCell ? layout.OriginalRect : layout.Cell);
}

void TUMLShapeBlock::CreateUMLLinkPoints() {
  const TUMLShapeLayout layout = Layout();
  // Kinds with no listed link points, such as the initial state, fall back to the edge midpoints.
  if (layout.LinkPoints.empty()) {
    TUMLBlock::CreateUMLLinkPoints();
    return;
  }
  TLinkPoints* linkPoints = LinkPoints();
  // Cleared and refilled in list order, so each point's index is its position in the layout list.
  linkPoints->Clear();
  for (const TClassLinkPoint& p : layout.LinkPoints) linkPoints->Add(p.X, p.Y, p.Orientation);
}

TDotArray TUMLShapeBlock::GetShapePoints(const TBlockDrawer& drawer) const {
  const TSquare r = drawer.OriginalRect();
  // Default outline: the reference rectangle as a closed five-point polygon, mapped and then
  // turned.
  return MapAndRotate(drawer, {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}, {r.Left, r.Top}});
}

void TUMLShapeBlock::GetSurroundPoints(TDotArray& points) const {
  // Cleared first, so engine painting leaves the list empty.
  points.clear();
  if (PaintsWithEngine()) return;
  // Actor, use case and note set this flag and get the base rectangle in place of their own
  // outline.
  if (FUseSurroundRect) {
    TCustomDiagramBlock::GetSurroundPoints(points);
    return;
  }
  // ScratchDrawer stands in for a drawer, because no drawing is under way here.
  points = GetShapePoints(ScratchDrawer());
}

void TUMLShapeBlock::GetSurroundPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  // The base path is always built. It is thrown away and replaced by the transformed source
  // rectangle when the flag is set.
  TUMLBlock::GetSurroundPath(path, drawer);
  if (!FUseSurroundRect) return;
  path.Reset();
  path.AddRectangle(drawer.SourceRect());
  drawer.TransformPath(path);
}

void TUMLShapeBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // The lambda calls the virtual DrawPlainShape, so each subclass's own plain drawing runs through
  // the same family routine.
  DrawFamilyShape(*this, info, blockInfo, [this](const TBlockDrawer& drawer) { DrawPlainShape(drawer); });
}

void TUMLShapeBlock::DrawPlainShape(const TBlockDrawer& drawer) const {
  drawer.CanvasPolygon(Rounded(GetShapePoints(drawer)));
}

// --- Actor ----------------------------------------------------------------------------------

TUMLShapeLayout TUMLActorBlock::Layout() const {
  // Fields in order: reference rectangle 32 by 88, default width and height, the text cell below
  // the feet, then link points at the top of the head, the feet and the two arm ends.
  return {{0, 0, 32, 88}, 32, 88, {-16, 90, 48, 120}, {{16, 0, aoUp}, {16, 88, aoDown}, {0, 24, aoLeft}, {32, 24, aoRight}}};
}

void TUMLActorBlock::AfterConstruction() {
  TUMLShapeBlock::AfterConstruction();
  // A stick figure has no closed outline, so the surround is the bounding rectangle.
  SetUseSurroundRect(true);
  SetVertAlign(ElementEnums::vaTop);
  // Narrower than the general block's minimum: the first resize would jump to it.
  SetMinWidth(20);
}

// AddEllipse takes origin and size here. 16 by 16 at (8,0) matches the corners (8,0) to (24,16)
// given to AutoEllipse in DrawPlainShape.
void TUMLActorBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  path.AddEllipse(8, 0, 16, 16);
  path.CloseFigure(false);
  // Each TSquare holds the two ends of a stroke, not a rectangle: the body, the two legs and the
  // arms.
  for (const TSquare& stroke : {TSquare{16, 16, 16, 56}, TSquare{16, 56, 32, 88}, TSquare{16, 56, 0, 88}, TSquare{0, 24, 32, 24}}) {
    path.StartFigure();
    path.AddLine(stroke.Left, stroke.Top, stroke.Right, stroke.Bottom);
    path.CloseFigure(false);
  }
  // Called once the whole path is built.
  BlockPathCreated(path);
}

void TUMLActorBlock::DrawPlainShape(const TBlockDrawer& drawer) const {
  // The same head and four strokes as the engine path, drawn with pen moves in reference
  // coordinates.
  drawer.AutoEllipse(8, 0, 24, 16);
  drawer.AutoMoveTo(16, 16);
  drawer.AutoLineTo(16, 56);
  drawer.AutoLineTo(32, 88);
  drawer.AutoMoveTo(16, 56);
  drawer.AutoLineTo(0, 88);
  drawer.AutoMoveTo(0, 24);
  drawer.AutoLineTo(32, 24);
}

// --- Package and subsystem ------------------------------------------------------------------

TUMLShapeLayout TUMLPackageBlock::Layout() const {
  // A 25 by 15 tab sits on top of a 75 by 55 body. The text cell is the body alone. The eleven
  // link points run round the body's edges, with none on its top edge under the tab.
  return {{0, 0, 75, 70},
          75,
          70,
          {0, 15, 75, 70},
          {{38, 15, aoUp},
           {57, 15, aoUp},
           {75, 15, aoRight},
           {75, 35, aoRight},
           {75, 55, aoRight},
           {57, 70, aoDown},
           {38, 70, aoDown},
           {19, 70, aoDown},
           {0, 55, aoLeft},
           {0, 35, aoLeft},
           {0, 15, aoLeft}}};
}

TDotArray TUMLPackageBlock::GetShapePoints(const TBlockDrawer& drawer) const {
  // Traces the tab and then the body as one closed outline, used for the plain polygon and the
  // surround points.
  return MapAndRotate(drawer, {{0, 0}, {25, 0}, {25, 15}, {75, 15}, {75, 70}, {0, 70}, {0, 0}});
}

void TUMLPackageBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  // Tab and body as two closed rectangles in reference coordinates.
  path.AddRectangle({0, 0, 25, 15});
  path.CloseFigure(true);
  path.AddRectangle({0, 15, 75, 70});
  path.CloseFigure(true);
  BlockPathCreated(path);
}

void TUMLPackageBlock::DrawPlainShape(const TBlockDrawer& drawer) const {
  drawer.AutoRotRect(0, 0, 25, 15);
  drawer.AutoRotRect(0, 15, 75, 70);
}

void TUMLSubsystemBlock::AfterConstruction() {
  TUMLPackageBlock::AfterConstruction();
  // Default text: the stereotype in guillemets on one line, then the name after a CR LF break.
  DefaultTextCell()->SetText(QStringLiteral("\u00ABsubsystem\u00BB\r\nSubsystem1"));
}

// --- Use case -------------------------------------------------------------------------------

TUMLShapeLayout TUMLUseCaseBlock::Layout() const {
  // An empty cell, so the text fills the ellipse's box. The eight link points lie on or near the
  // 80 by 40 ellipse.
  return {{0, 0, 80, 40},
          80,
          40,
          {},
          {{15, 5, aoUp},
           {40, 0, aoUp},
           {65, 5, aoUp},
           {0, 20, aoLeft},
           {65, 35, aoDown},
           {40, 40, aoDown},
           {15, 35, aoDown},
           {80, 20, aoRight}}};
}

void TUMLUseCaseBlock::AfterConstruction() {
  TUMLShapeBlock::AfterConstruction();
  SetUseSurroundRect(true);
}

TDotArray TUMLUseCaseBlock::GetShapePoints(const TBlockDrawer& drawer) const {
  // The outline is the ellipse of the whole reference rectangle.
  return MappedEllipse(drawer, {0, 0, 80, 40});
}

void TUMLUseCaseBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  // Reset clears whatever the caller passed in before the ellipse is added.
  path.Reset();
  path.AddEllipse(0, 0, 80, 40);
  BlockPathCreated(path);
}

// --- Note and constraint --------------------------------------------------------------------

void TUMLNoteBlock::AfterConstruction() {
  TUMLShapeBlock::AfterConstruction();
  SetUseSurroundRect(true);
}

void TUMLNoteBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  // The folded-sheet outline comes from a shared helper, which DrawPlainShape matches in plain
  // drawing.
  AddFoldedSheetPath(path);
  BlockPathCreated(path);
}

void TUMLNoteBlock::DrawPlainShape(const TBlockDrawer& drawer) const { DrawFoldedSheet(drawer); }

void TUMLConstraintBlock::AfterConstruction() {
  TUMLNoteBlock::AfterConstruction();
  // Starts from the note's setup and only changes the default text to an empty pair of braces.
  DefaultTextCell()->SetText(QStringLiteral("{ }"));
}

// --- Action state and state -----------------------------------------------------------------

TUMLShapeLayout TUMLActionStateBlock::Layout() const {
  // The corner link points at (6,7) and (74,7) sit inward on the rounded corners, not on the
  // rectangle's corners.
  return {{0, 0, 80, 40},
          80,
          40,
          {},
          {{6, 7, aoUp},
           {40, 0, aoUp},
           {74, 7, aoUp},
           {0, 20, aoLeft},
           {74, 33, aoDown},
           {40, 40, aoDown},
           {6, 33, aoDown},
           {80, 20, aoRight}}};
}

TDotArray TUMLActionStateBlock::GetShapePoints(const TBlockDrawer& drawer) const {
  // The action state passes 1 where the state passes 0.5 to the same two helpers. That factor is
  // the only difference between their outlines.
  return RoundedReferencePoints(drawer, 1);
}

void TUMLActionStateBlock::GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  // Overrides GetDgrPath rather than GetBlockPath. The helper builds the path on the drawer's
  // destination rectangle.
  AddRoundedDestPath(path, drawer, 1);
  DgrPathCreated(path);
}

TUMLShapeLayout TUMLStateBlock::Layout() const {
  // Twelve link points, three on each side at a quarter, half and three quarters.
  return {{0, 0, 80, 40},
          80,
          40,
          {},
          {{20, 0, aoUp},
           {40, 0, aoUp},
           {60, 0, aoUp},
           {0, 10, aoLeft},
           {0, 20, aoLeft},
           {0, 30, aoLeft},
           {20, 40, aoDown},
           {40, 40, aoDown},
           {60, 40, aoDown},
           {80, 10, aoRight},
           {80, 20, aoRight},
           {80, 30, aoRight}}};
}

TDotArray TUMLStateBlock::GetShapePoints(const TBlockDrawer& drawer) const { return RoundedReferencePoints(drawer, 0.5); }

void TUMLStateBlock::GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  AddRoundedDestPath(path, drawer, 0.5);
  DgrPathCreated(path);
}

// --- Initial and final state ----------------------------------------------------------------

TUMLShapeLayout TUMLInitialStateBlock::Layout() const { return {{0, 0, 40, 40}, 32, 32, {}, {}}; }

// The layout's reference rectangle is 40 by 40 but its default size is 32 by 32, so the shape is
// scaled down from the reference.
void TUMLInitialStateBlock::AfterConstruction() {
  TUMLShapeBlock::AfterConstruction();
  // Fill and selected colour are set to the same value, so selection leaves the disc looking the
  // same.
  SetColor(TColor(0));
  SetSelColor(TColor(0));
  // Smaller than the general block's minimum: the first resize would jump to it.
  SetMinWidth(20);
  SetMinHeight(20);
}

TDotArray TUMLInitialStateBlock::GetShapePoints(const TBlockDrawer& drawer) const {
  return MappedEllipse(drawer, {0, 0, 40, 40});
}

void TUMLInitialStateBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  path.Reset();
  path.AddEllipse(0, 0, 40, 40);
  BlockPathCreated(path);
}

void TUMLFinalStateBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // Without the engine this falls back to the inherited path, which ends in this class's
  // DrawPlainShape.
  if (!info.DgrDrawer) {
    TUMLInitialStateBlock::DrawShape(info, blockInfo);
    return;
  }
  TDgrBlockDrawer& drawer = *info.DgrDrawer;
  const std::unique_ptr<TDgrGraphicsPath> path = drawer.CreatePath();
  // The inner circle, at origin (4,4) with size 32, goes through Path. The outer 40 by 40 circle
  // goes through DrawPath on the same path object after Reset.
  path->AddEllipse(4, 4, 32, 32);
  drawer.TransformPath(*path);
  drawer.Canvas()->Path(*path);
  path->Reset();
  path->AddEllipse(0, 0, 40, 40);
  drawer.TransformPath(*path);
  drawer.Canvas()->DrawPath(*path);
}

void TUMLFinalStateBlock::GetSurroundPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  // The surround is always the outer circle, whatever the base returns.
  path.Reset();
  path.AddEllipse(0, 0, 40, 40);
  drawer.TransformPath(path);
  SurroundPathCreated(path);
}

void TUMLFinalStateBlock::DrawPlainShape(const TBlockDrawer& drawer) const {
  // The inner circle is drawn with the current brush. A canvas that is not a TCanvas gets only
  // this circle.
  drawer.AutoEllipse(4, 4, 36, 36);
  TCanvas* canvas = dynamic_cast<TCanvas*>(drawer.Canvas());
  if (!canvas) return;
  // The saver puts the pen and brush back when the scope ends, so the clear brush does not leak to
  // later drawing.
  TPenBrushSaver saver(*canvas);
  canvas->Brush()->SetStyle(bsClear);
  // With a clear brush only the ring of the outer circle is drawn.
  drawer.AutoEllipse(0, 0, 40, 40);
}

// --- Signals --------------------------------------------------------------------------------

TUMLShapeLayout TUMLSignalReceiptBlock::Layout() const {
  // The right link point at (88,13) sits in the notch, not on the right edge. LinkPointClientPoint
  // moves it further.
  return {{0, 0, 100, 25}, 100, 25, {}, {{50, 0, aoUp}, {88, 13, aoRight}, {50, 25, aoDown}, {0, 13, aoLeft}}};
}

void TUMLSignalReceiptBlock::AfterConstruction() {
  TUMLShapeBlock::AfterConstruction();
  // Only the height minimum is lowered here.
  SetMinHeight(20);
}

TDotArray TUMLSignalReceiptBlock::GetShapePoints(const TBlockDrawer& drawer) const {
  // The notch goes in from the right edge by the pixel distance from the top to the middle. With
  // PX(100) = 100, PY(0) = 0 and PY(13) = 13 the notch is at (87,13).
  const TDot notch{double(drawer.PX(100) - (drawer.PY(13) - drawer.PY(0))), double(drawer.PY(13))};
  return drawer.RotPoly({drawer.PP(0, 0), drawer.PP(100, 0), notch, drawer.PP(100, 25), drawer.PP(0, 25), drawer.PP(0, 0)});
}

void TUMLSignalReceiptBlock::GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  const TSquare d = drawer.DestRect();
  const double h = d.Bottom - d.Top;
  // Half the height inward from the right edge. A destination rectangle 0,0,100,25 gives a notch
  // at (87.5, 12.5).
  path.AddPolygon({{d.Left, d.Top}, {d.Right, d.Top}, {d.Right - h / 2, d.Top + h / 2}, {d.Right, d.Bottom}, {d.Left, d.Bottom}, {d.Left, d.Top}});
  drawer.RotatePath(path);
  DgrPathCreated(path);
}

TDot TUMLSignalReceiptBlock::LinkPointClientPoint(const TLinkPoint* linkPoint) const {
  const TDot mapped = TUMLShapeBlock::LinkPointClientPoint(linkPoint);
  // Only the right-facing point is moved. The others keep the mapped layout position.
  if (linkPoint->Orientation() != aoRight) return mapped;
  const TSquare b = BoundsRect();
  const double h = b.Height();
  // Computed from the bounds, not the layout, so it follows the notch when the height changes.
  // Bounds 10,20,110,45 give (97.5, 32.5) before RotX turns it.
  return ScratchDrawer().RotX(b.Right - h / 2, b.Top + h / 2);
}

TUMLShapeLayout TUMLSignalSendBlock::Layout() const {
  // The right link point sits on the arrow's tip at (100,13).
  return {{0, 0, 100, 25}, 100, 25, {}, {{50, 0, aoUp}, {100, 13, aoRight}, {50, 25, aoDown}, {0, 13, aoLeft}}};
}

void TUMLSignalSendBlock::AfterConstruction() {
  TUMLShapeBlock::AfterConstruction();
  SetMinHeight(20);
}

TDotArray TUMLSignalSendBlock::GetShapePoints(const TBlockDrawer& drawer) const {
  // d is the half-height in pixels. The arrow's slanted sides start d to the left of the right
  // edge.
  const double d = drawer.PY(13) - drawer.PY(0);
  const double x = drawer.PX(100) - d;
  return drawer.RotPoly({drawer.PP(0, 0), {x, double(drawer.PY(0))}, drawer.PP(100, 13), {x, double(drawer.PY(25))},
                         drawer.PP(0, 25), drawer.PP(0, 0)});
}

void TUMLSignalSendBlock::GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  const TSquare d = drawer.DestRect();
  const double h = d.Bottom - d.Top;
  // Five corners: the straight left side, then a point half the height deep on the right, closed
  // back to the first corner.
  path.AddPolygon({{d.Left, d.Top}, {d.Right - h / 2, d.Top}, {d.Right, d.Top + h / 2}, {d.Right - h / 2, d.Bottom}, {d.Left, d.Bottom}, {d.Left, d.Top}});
  drawer.RotatePath(path);
  DgrPathCreated(path);
}

// --- Component ------------------------------------------------------------------------------

namespace {
// The body's left edge at x = 18 steps in to x = 36 around the two tabs. The tabs are drawn as
// separate rectangles from x = 0 to 36.
const TDotArray ComponentBody{{18, 0},  {120, 0}, {120, 50}, {18, 50}, {18, 45}, {36, 45}, {36, 32},
                              {18, 32}, {18, 20}, {36, 20},  {36, 7},  {18, 7},  {18, 0}};
}  // namespace

TUMLShapeLayout TUMLComponentBlock::Layout() const {
  // The text cell starts right of the tabs. The two left link points at y = 38 and y = 13 lie on
  // the tabs' outer edge.
  return {{0, 0, 120, 50},
          120,
          50,
          {36, 0, 120, 50},
          {{18, 0, aoUp},
           {60, 0, aoUp},
           {120, 0, aoRight},
           {120, 25, aoRight},
           {120, 50, aoRight},
           {60, 50, aoDown},
           {18, 50, aoDown},
           {0, 38, aoLeft},
           {0, 13, aoLeft}}};
}

void TUMLComponentBlock::AfterConstruction() {
  TUMLShapeBlock::AfterConstruction();
  // Replaces the restrictions with no-rotation alone. The lifeline and node instead add
  // no-rotation to the ones they already have.
  SetRestrictions(TControlRestrictions(crNoRotation));
}

TDotArray TUMLComponentBlock::GetShapePoints(const TBlockDrawer& drawer) const {
  // Unlike ComponentBody, this outline runs out to x = 0 along the tabs, so the surround covers
  // them.
  return MapAndRotate(drawer, {{18, 0}, {120, 0}, {120, 50}, {18, 50}, {18, 45}, {0, 45}, {0, 32},
                               {18, 32}, {18, 20}, {0, 20}, {0, 7}, {18, 7}, {18, 0}});
}

void TUMLComponentBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  // Body first, then the two tab rectangles, which match the plain drawing below.
  path.AddPolygon(ComponentBody);
  path.AddRectangle({0, 7, 36, 20});
  path.CloseFigure(true);
  path.AddRectangle({0, 32, 36, 45});
  path.CloseFigure(true);
  BlockPathCreated(path);
}

void TUMLComponentBlock::DrawPlainShape(const TBlockDrawer& drawer) const {
  drawer.CanvasPolygon(Rounded(MapAndRotate(drawer, ComponentBody)));
  drawer.AutoRotRect(0, 7, 36, 20);
  drawer.AutoRotRect(0, 32, 36, 45);
}

// --- Fork and join --------------------------------------------------------------------------

void TUMLTransitionForkBlock::AfterConstruction() {
  // Built on TUMLBlock, not on the layout-driven shape block, so every setting is made here by
  // hand.
  TUMLBlock::AfterConstruction();
  SetColor(TColor(0));
  SetSelColor(TColor(0));
  SetShape(ElementEnums::bsNoShape);
  SetBlockOriginalRect(*this, {0, 0, 50, 25});
  SetWidth(50);
  SetHeight(25);
  // The minimum height equals the default height.
  SetMinHeight(25);
  CreateUMLLinkPoints();
  // Handles tagged 1, 3, 7, 5, 2 and 6 are hidden. A tag with no handle is skipped.
  for (const int data : {1, 3, 7, 5, 2, 6})
    if (TStretchHandle* handle = Handles()->FindByData(data)) handle->SetVisible(false);
  DefaultTextCell()->SetBoundsRect({0, 0, 50, 25});
}

void TUMLTransitionForkBlock::CreateUMLLinkPoints() {
  // The bar spans y = 5 to 10: one link point on top and three below. The join reverses this.
  SetClassLinkPoints(*this, {{25, 5, aoUp}, {13, 10, aoDown}, {25, 10, aoDown}, {38, 10, aoDown}});
}

void TUMLTransitionJoinBlock::CreateUMLLinkPoints() {
  SetClassLinkPoints(*this, {{13, 5, aoUp}, {25, 5, aoUp}, {38, 5, aoUp}, {25, 10, aoDown}});
}

void TUMLTransitionForkBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // The engine fills only the bar rectangle from y = 5 to 10, not the whole block.
  if (info.DgrDrawer) {
    TDgrBlockDrawer& drawer = *info.DgrDrawer;
    const std::unique_ptr<TDgrGraphicsPath> path = drawer.CreatePath();
    path->AddRectangle({0, 5, 50, 10});
    drawer.TransformPath(*path);
    drawer.Canvas()->Path(*path);
    return;
  }
  DrawFamilyShape(*this, info, blockInfo, [](const TBlockDrawer& drawer) { drawer.AutoRotRect(0, 5, 50, 10); });
}

// --- Object in state and decision -----------------------------------------------------------

void TUMLObjectInStateBlock::AfterConstruction() {
  TUMLBlock::AfterConstruction();
  // A built-in rectangle shape. Its link points come from TUMLBlock's edge midpoints.
  SetShape(ElementEnums::bsRectangle);
  SetWidth(80);
  SetHeight(40);
  SetMinHeight(20);
  SetMinWidth(20);
  CreateUMLLinkPoints();
}

void TUMLDecisionBlock::AfterConstruction() {
  TUMLBlock::AfterConstruction();
  SetShape(ElementEnums::bsDiamond);
  SetWidth(32);
  SetHeight(32);
  SetMinHeight(20);
  SetMinWidth(20);
  CreateUMLLinkPoints();
  SetVertAlign(ElementEnums::vaCenter);
}

// --- Object lifeline ------------------------------------------------------------------------

void SetDashedPen(QObject* pen) {
  // Each pen class has its own dash setting. A pen of any other type is left unchanged.
  if (auto* platform = qobject_cast<TPen*>(pen)) platform->SetStyle(psDash);
  else if (auto* gdip = qobject_cast<TGdipPen*>(pen)) gdip->SetDashStyle(gdsDash);
  else if (auto* d2d = qobject_cast<TD2DPen*>(pen)) d2d->SetPenStyle(psDash);
}

void TUMLObjectLifelineBlock::AfterConstruction() {
  TUMLBlock::AfterConstruction();
  SetShapeCursor(false);
  // Adds no-rotation to the existing restrictions instead of replacing them.
  SetRestrictions(Restrictions() | crNoRotation);
  SetWidth(80);
  SetHeight(40);
  // The stem handle is added at (0,0). Its real position comes from HandleClientPoint.
  Handles()->Add(0, 0, crSizeNS, ExtraHandleData, hsCustom);
  CreateUMLLinkPoints();
}

void TUMLObjectLifelineBlock::CreateUMLLinkPoints() {
  // Indices 0 and 1 are the two box points. UpdateLifelineLinkPoints places the stem points from
  // index 2 on.
  SetClassLinkPoints(*this, {{0, 50, aoLeft}, {0, 100, aoLeft}});
  UpdateLifelineLinkPoints(FLineLength);
}

TStretchHandle* TUMLObjectLifelineBlock::StemHandle() const { return ExtraHandle(*this); }

double TUMLObjectLifelineBlock::EffectiveLineLength() const {
  // The temporary length counts only while the flag is set and it differs from -1.
  return FUseTempLine && FTempLineLength != -1 ? FTempLineLength : FLineLength;
}

void TUMLObjectLifelineBlock::SetLifeLineLength(int value) {
  // Compared before the clamp, so a value below the minimum still clamps and updates.
  if (value == FLineLength) return;
  FLineLength = std::max(value, FMinLineLength);
  UpdateLifelineLinkPoints(FLineLength);
  Redraw();
}

void TUMLObjectLifelineBlock::UpdateLifelineLinkPoints(int a) {
  // Negative lengths are treated as zero.
  a = std::max(a, 0);
  // A hostile length would ask for millions of points: longer stems space them wider.
  const int space = std::max(FLinkSpace, a / MaxStemLinkPoints + (a % MaxStemLinkPoints != 0 ? 1 : 0));
  // space is the larger of FLinkSpace and a divided by MaxStemLinkPoints, rounded up. With space
  // 20 and a = 50, count is 2 + 2 + 1 = 5. Points 2 to 4 go to 20, 40 and 60, and the last is then
  // set to 50. With a = 40, count is 4, with points at 20 and 40.
  const int count = a / space + 2 + (a % space != 0 ? 1 : 0);
  TLinkPoints* points = LinkPoints();
  // A change in count alone is enough to notify attached lines at the end.
  bool changed = points->Count() != count;
  const auto place = [&changed](TLinkPoint* point, double y) {
    // Writing only when y differs keeps changed false when nothing moved.
    if (point->OrY() == y) return;
    point->SetOrY(y);
    changed = true;
  };
  points->BeginUpdate();
  try {
    while (points->Count() < count) points->Add(0, 0, aoHorz);
    // Only unattached points are deleted from the end. The first surplus point with lines stops
    // the deletion.
    while (points->Count() > count && points->Point(points->Count() - 1)->AnchoredCount() == 0)
      points->Delete(points->Count() - 1);
    // Surplus points still hold lines: kept, hidden, at the end of the stem.
    for (int i = count; i < points->Count(); ++i) {
      points->Point(i)->SetVisible(false);
      place(points->Point(i), a);
    }
    for (int i = 2; i < count; ++i) {
      points->Point(i)->SetVisible(true);
      place(points->Point(i), double(i - 1) * space);
    }
    place(points->Point(count - 1), a);
  } catch (...) {
    points->EndUpdate();
    throw;
  }
  points->EndUpdate();
  if (changed) NotifyAnchoreds(acPosition);
}

TSquare TUMLObjectLifelineBlock::ControlRect() const {
  const TSquare b = BoundsRect();
  // The control rectangle reaches down to the stem's end. The max keeps the box's own bottom when
  // the length is negative.
  return {b.Left, b.Top, b.Right, std::max(b.Bottom, b.Bottom + EffectiveLineLength())};
}

TSquare TUMLObjectLifelineBlock::SurroundRect() const {
  // The union of the turned base surround and the box with its stem.
  const TSquare turned = TUMLBlock::SurroundRect();
  const TSquare stem = ControlRect();
  return {std::min(turned.Left, stem.Left), std::min(turned.Top, stem.Top), std::max(turned.Right, stem.Right),
          std::max(turned.Bottom, stem.Bottom)};
}

void TUMLObjectLifelineBlock::PenChanged() {
  TUMLBlock::PenChanged();
  // Pen changes made while reading from a file do not count. Only the user's changes stop the stem
  // from being dashed.
  if (!IsBeingRead()) FPenChanged = true;
}

void TUMLObjectLifelineBlock::DefineProperties(TFiler& filer) {
  TUMLBlock::DefineProperties(filer);
  // The user's pen choice: without it a file or an undo step would dash the stem again.
  filer.DefineProperty(
      QStringLiteral("PenChanged"), [this](TReader& reader) { FPenChanged = reader.ReadBoolean(); },
      [this](TWriter& writer) { writer.WriteBoolean(FPenChanged); }, FPenChanged);
}

void TUMLObjectLifelineBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // The diagram may take over the drawing. A true result skips the block's own drawing.
  if (TCustomDiagram* diagram = Diagram(); diagram && diagram->DoDrawShape(this, info, blockInfo)) return;
  if (info.DgrDrawer) {
    TDgrBlockDrawer& drawer = *info.DgrDrawer;
    const std::unique_ptr<TDgrGraphicsPath> path = drawer.CreatePath();
    // The engine draws the box from the source rectangle, then the stem over it.
    path->AddRectangle(drawer.SourceRect());
    drawer.TransformPath(*path);
    drawer.Canvas()->Path(*path);
    DrawStemPath(drawer);
    return;
  }
  // Neither an engine drawer nor a canvas: nothing is drawn.
  if (!info.Canvas) return;
  const TBlockDrawer& drawer = *Drawer();
  const TSquare box = drawer.CurRect();
  drawer.DrawRotRect(Round(box.Left), Round(box.Top), Round(box.Right), Round(box.Bottom));
  DrawStemPlain(info, box);
}

void TUMLObjectLifelineBlock::DrawStemPath(TDgrBlockDrawer& drawer) {
  TDgrCanvas& canvas = *drawer.Canvas();
  // The shadow and fill layers hide the pen: the stem belongs to the outline alone.
  if (canvas.Pen()->Transparency() >= 100) return;
  // The saver restores the canvas style after the dash is applied.
  TDgrCanvasStyleSaver saver(canvas);
  if (!FPenChanged) SetDashedPen(canvas.Pen());
  const std::unique_ptr<TDgrGraphicsPath> stem = drawer.CreatePath();
  // The stem runs from the box's bottom centre down by the effective length, in client
  // coordinates.
  const double x = Left() + Width() / 2;
  stem->AddLine(x, Bottom(), x, Bottom() + EffectiveLineLength());
  canvas.DrawPath(*stem);
}

void TUMLObjectLifelineBlock::DrawStemPlain(const TDiagramDrawInfo& info, const TSquare& box) {
  TCanvas& canvas = *info.Canvas;
  // A clear pen draws no stem.
  if (canvas.Pen()->Style() == psClear) return;
  TPenBrushSaver saver(canvas);
  if (!FPenChanged) SetDashedPen(canvas.Pen());
  // The length is rounded and converted to canvas pixels, because the box comes from CurRect. If
  // the mapping doubles lengths, a stem of 100 becomes 200.
  const double length = Diagram() ? CanvasLength(Diagram(), Round(EffectiveLineLength())) : EffectiveLineLength();
  const int x = Round((box.Left + box.Right) / 2);
  canvas.MoveTo(x, Round(box.Bottom));
  canvas.LineTo(x, Round(box.Bottom + length));
}

TDot TUMLObjectLifelineBlock::HandleClientPoint(const TStretchHandle* handle) const {
  if (!IsExtraHandle(*this, handle)) return TUMLBlock::HandleClientPoint(handle);
  // The handle sits at the lower end of the stem, under the box's centre.
  return {Left() + Width() / 2, Bottom() + EffectiveLineLength()};
}

TDot TUMLObjectLifelineBlock::LinkPointClientPoint(const TLinkPoint* linkPoint) const {
  // Indices 0 and 1 are the box points. Every later point sits on the stem at the centre x, its
  // OrY pixels below the box's bottom.
  if (linkPoint->Index() < 2) return TUMLBlock::LinkPointClientPoint(linkPoint);
  return {Left() + Width() / 2, Bottom() + Round(linkPoint->OrY())};
}

void TUMLObjectLifelineBlock::StartMoving() {
  // Seeds the temporary length, so EffectiveLineLength is valid from the drag's start.
  FTempLineLength = FLineLength;
  TUMLBlock::StartMoving();
}

void TUMLObjectLifelineBlock::StartHandleMoving() {
  FTempLineLength = FLineLength;
  TUMLBlock::StartHandleMoving();
}

void TUMLObjectLifelineBlock::HandleMoving(THandleMoveInfo& info) {
  if (!IsExtraHandle(*this, info.AHandle)) {
    TUMLBlock::HandleMoving(info);
    return;
  }
  // New length is the committed length plus the vertical drag, clamped to the minimum. A length of
  // 200 dragged up by 50 gives 150.
  const auto computeTemp = [&] { FTempLineLength = std::max(FLineLength + info.Delta.Y, double(FMinLineLength)); };
  const auto drawCursor = [&] {
    // The flag is on only while the cursor is drawn, so the cursor uses the temporary length.
    TFlagScope scope(FUseTempLine);
    DrawBlockCursor(*this, info.Canvas, BoundsRect(), Angle());
  };
  switch (info.Action) {
    case haDrawCursor:
      computeTemp();
      drawCursor();
      // Link points follow the temporary length, so attached lines track the drag.
      UpdateLifelineLinkPoints(Round(FTempLineLength));
      break;
    case haEraseCursor:
      // Redraws the cursor with the temporary length, then puts the link points back on the
      // committed length.
      drawCursor();
      UpdateLifelineLinkPoints(FLineLength);
      break;
    case haMoved:
      computeTemp();
      // Commits the length. SetLifeLineLength also updates the link points and redraws.
      SetLifeLineLength(Round(FTempLineLength));
      break;
    case haPositionCursor:
      // The link points stay until the drop: a cancelled drag has no step that would put
      // them (and the lines on them) back.
      computeTemp();
      SetCursorGeometry(BoundsRect(), Angle(), RotationCenter());
      break;
  }
}

void TUMLObjectLifelineBlock::ApplyCursorGeometry() {
  TUMLBlock::ApplyCursorGeometry();
  // After the base applies the cursor geometry, the temporary length stays in use until
  // RestoreSavedGeometry clears the flag.
  FUseTempLine = true;
}

void TUMLObjectLifelineBlock::RestoreSavedGeometry() {
  TUMLBlock::RestoreSavedGeometry();
  FUseTempLine = false;
}

// --- Node -----------------------------------------------------------------------------------

void TUMLNodeBlock::AfterConstruction() {
  TUMLBlock::AfterConstruction();
  SetShapeCursor(false);
  SetShape(ElementEnums::bsNoShape);
  // Adds no-rotation to the existing restrictions.
  SetRestrictions(Restrictions() | crNoRotation);
  SetWidth(80);
  SetHeight(80);
  // The depth handle, placed through HandleClientPoint.
  Handles()->Add(0, 0, crSizeNESW, ExtraHandleData, hsCustom);
  CreateUMLLinkPoints();
}

void TUMLNodeBlock::CreateUMLLinkPoints() {
  // Edge midpoints. Index 0 (top) and index 1 (right) are moved onto the faces in
  // LinkPointClientPoint.
  SetClassLinkPoints(*this, {{50, 0, aoUp}, {100, 50, aoRight}, {50, 100, aoDown}, {0, 50, aoLeft}});
}

TStretchHandle* TUMLNodeBlock::DepthHandle() const { return ExtraHandle(*this); }

// Same rule as the lifeline: the temporary depth counts only with the flag set and when it differs
// from -1.
int TUMLNodeBlock::EffectiveDepth() const { return FUseTempDepth && FTempDepth != -1 ? FTempDepth : FDepth; }

void TUMLNodeBlock::SetDepth(int value) {
  if (value == FDepth) return;
  // The outline depends on the depth, so it is invalidated and attached lines are told to move.
  FDepth = std::max(value, FMinDepth);
  InvalidateOutline();
  NotifyAnchoreds(acPosition);
  Redraw();
}

TSquare TUMLNodeBlock::ControlRect() const {
  const TSquare b = BoundsRect();
  const int d = EffectiveDepth();
  // Reaches up and to the right by the depth. Bounds 0,0,80,80 with depth 10 give 0,-10,90,80.
  return {b.Left, b.Top - d, b.Right + d, b.Bottom};
}

TSquare TUMLNodeBlock::SurroundRect() const {
  const TSquare turned = TUMLBlock::SurroundRect();
  const TSquare faces = ControlRect();
  return {std::min(turned.Left, faces.Left), std::min(turned.Top, faces.Top), std::max(turned.Right, faces.Right),
          std::max(turned.Bottom, faces.Bottom)};
}

void TUMLNodeBlock::GetSurroundPoints(TDotArray& points) const {
  points.clear();
  if (PaintsWithEngine()) return;
  // Built from the bounds, unlike the engine path, which uses the destination rectangle.
  points = Hexagon(BoundsRect(), EffectiveDepth());
}

void TUMLNodeBlock::GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  // The destination rectangle, not the bounds: the shadow layer offsets it.
  const TSquare b = drawer.DestRect();
  const double d = EffectiveDepth();
  path.Reset();
  path.AddRectangle(b);
  // The top face, then the side face, as quadrilaterals joined to the front rectangle's top and
  // right edges.
  path.AddPolygon({{b.Right + d, b.Top - d}, {b.Right, b.Top}, {b.Left, b.Top}, {b.Left + d, b.Top - d}});
  path.AddPolygon({{b.Right + d, b.Top - d}, {b.Right + d, b.Bottom - d}, {b.Right, b.Bottom}, {b.Right, b.Top}});
  path.CloseFigure(true);
  DgrPathCreated(path);
}

void TUMLNodeBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  if (info.DgrDrawer) {
    // The engine case goes to TUMLBlock::DrawShape.
    TUMLBlock::DrawShape(info, blockInfo);
    return;
  }
  DrawFamilyShape(*this, info, blockInfo, [this](const TBlockDrawer& drawer) {
    // The depth is converted to canvas pixels, because the faces are built on CurRect.
    const double d = CanvasLength(Diagram(), EffectiveDepth());
    const TSquare r = drawer.CurRect();
    drawer.DrawRotRect(Round(r.Left), Round(r.Top), Round(r.Right), Round(r.Bottom));
    const TDotArray top{{r.Right + d, r.Top - d}, {r.Right, r.Top}, {r.Left, r.Top}, {r.Left + d, r.Top - d}};
    const TDotArray side{{r.Right + d, r.Top - d}, {r.Right + d, r.Bottom - d}, {r.Right, r.Bottom}, {r.Right, r.Top}};
    // The faces are turned with the block before they are rounded and drawn.
    drawer.CanvasPolygon(Rounded(drawer.RotPoly(top)));
    drawer.CanvasPolygon(Rounded(drawer.RotPoly(side)));
  });
}

TDot TUMLNodeBlock::HandleClientPoint(const TStretchHandle* handle) const {
  if (!IsExtraHandle(*this, handle)) return TUMLBlock::HandleClientPoint(handle);
  const int d = EffectiveDepth();
  // The handle sits on the back lower corner of the side face.
  return {Right() + d, Bottom() - d};
}

TDot TUMLNodeBlock::LinkPointClientPoint(const TLinkPoint* linkPoint) const {
  const TDot p = TUMLBlock::LinkPointClientPoint(linkPoint);
  // Only the top and right points move, by half the depth up and to the right, onto the middles of
  // the two faces. With depth 20 the top point at (50,0) moves by (10,-10).
  if (linkPoint->Index() > 1) return p;
  const int half = EffectiveDepth() / 2;
  return {p.X + half, p.Y - half};
}

void TUMLNodeBlock::StartMoving() {
  FTempDepth = FDepth;
  TUMLBlock::StartMoving();
}

void TUMLNodeBlock::StartHandleMoving() {
  FTempDepth = FDepth;
  TUMLBlock::StartHandleMoving();
}

void TUMLNodeBlock::HandleMoving(THandleMoveInfo& info) {
  if (!IsExtraHandle(*this, info.AHandle)) {
    TUMLBlock::HandleMoving(info);
    return;
  }
  // Dragging up makes the node deeper: depth 15 with a drag of -10 gives 25, rounded and clamped
  // to the minimum.
  const auto computeTemp = [&] { FTempDepth = std::max(Round(FDepth - info.Delta.Y), FMinDepth); };
  const auto drawCursor = [&] {
    TFlagScope scope(FUseTempDepth);
    DrawBlockCursor(*this, info.Canvas, BoundsRect(), Angle());
  };
  switch (info.Action) {
    case haDrawCursor:
      computeTemp();
      drawCursor();
      // Unlike the lifeline, nothing is stored on the link points here. Their positions follow
      // EffectiveDepth in LinkPointClientPoint.
      break;
    case haEraseCursor: drawCursor(); break;
    case haMoved:
      computeTemp();
      // Commits the depth, which notifies attached lines and redraws.
      SetDepth(FTempDepth);
      break;
    case haPositionCursor:
      computeTemp();
      SetCursorGeometry(BoundsRect(), Angle(), RotationCenter());
      break;
  }
}

void TUMLNodeBlock::ApplyCursorGeometry() {
  TUMLBlock::ApplyCursorGeometry();
  FUseTempDepth = true;
  // The outline depends on the depth, so switching to the temporary depth invalidates it.
  InvalidateOutline();
}

void TUMLNodeBlock::RestoreSavedGeometry() {
  TUMLBlock::RestoreSavedGeometry();
  FUseTempDepth = false;
  // Invalidated again, so the outline goes back to the committed depth.
  InvalidateOutline();
}

// --- Registration ---------------------------------------------------------------------------

namespace {

template <class T>
void RegisterUMLKind(const char* id, const char* caption, const QString& category) {
  // Ids are read as Latin-1 and captions as UTF-8.
  RegisterDControl<T>(QString::fromLatin1(id), QString::fromUtf8(caption), category);
}

}  // namespace

void RegisterUMLDControls() {
  // RegisterFamilyKind takes a caption and a category. RegisterUMLKind takes its own id, so one
  // class can be listed many times.
  RegisterFamilyKind<TUMLActorBlock>("Actor", UseCaseCategory);
  RegisterFamilyKind<TUMLPackageBlock>("Package", UseCaseCategory);
  RegisterFamilyKind<TUMLUseCaseBlock>("Use Case", UseCaseCategory);
  // Every line kind is the same TUMLGenericLine, registered under its own id and caption.
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_extends", "Extends", UseCaseCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_uses", "Uses", UseCaseCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_comm", "Communicates", UseCaseCategory);
  RegisterUMLKind<TUMLConstraintBlock>("TUMLConstraintBlock_use", "Constraint", UseCaseCategory);
  // Note and constraint are registered once per category, each time with an id suffix naming the
  // category.
  RegisterUMLKind<TUMLNoteBlock>("TUMLNoteBlock_use", "Note", UseCaseCategory);

  RegisterFamilyKind<TUMLActionStateBlock>("Action State", ActivityCategory);
  RegisterFamilyKind<TUMLStateBlock>("State", ActivityCategory);
  RegisterFamilyKind<TUMLInitialStateBlock>("Initial State", ActivityCategory);
  RegisterFamilyKind<TUMLFinalStateBlock>("Final State", ActivityCategory);
  RegisterFamilyKind<TUMLTransitionForkBlock>("Transition Fork", ActivityCategory);
  RegisterFamilyKind<TUMLTransitionJoinBlock>("Transition Join", ActivityCategory);
  RegisterFamilyKind<TUMLSignalReceiptBlock>("Signal Receipt", ActivityCategory);
  RegisterFamilyKind<TUMLSignalSendBlock>("Signal Send", ActivityCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_object", "Object Flow", ActivityCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_control", "Control Flow", ActivityCategory);
  RegisterUMLKind<TUMLObjectInStateBlock>("TUMLObjectInStateBlock", "Object In State", ActivityCategory);
  RegisterUMLKind<TUMLDecisionBlock>("TUMLDecisionBlock", "Decision", ActivityCategory);
  RegisterUMLKind<TUMLConstraintBlock>("TUMLConstraintBlock_act", "Constraint", ActivityCategory);
  RegisterUMLKind<TUMLNoteBlock>("TUMLNoteBlock_act", "Note", ActivityCategory);

  // The sequence kinds: the lifeline, the activation line and four message variants.
  RegisterUMLKind<TUMLObjectLifelineBlock>("TUMLObjectLifelineBlock", "Object Lifeline", SequenceCategory);
  RegisterUMLKind<TUMLActivationLine>("TUMLActivationLine", "Activation", SequenceCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_msg", "Message", SequenceCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_msgcall", "Message (call)", SequenceCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_msgreturn", "Message (return)", SequenceCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_msgasync", "Message (async.)", SequenceCategory);
  RegisterUMLKind<TUMLConstraintBlock>("TUMLConstraintBlock_seq", "Constraint", SequenceCategory);
  RegisterUMLKind<TUMLNoteBlock>("TUMLNoteBlock_seq", "Note", SequenceCategory);

  // The package appears again here under its own id, as it does in the component category.
  RegisterUMLKind<TUMLPackageBlock>("TUMLPackageBlock_static", "Package", StaticCategory);
  RegisterUMLKind<TUMLClassBlock>("TUMLClassBlock", "Class", StaticCategory);
  RegisterUMLKind<TUMLDataTypeBlock>("TUMLDataTypeBlock", "Data Type", StaticCategory);
  RegisterUMLKind<TUMLInterfaceBlock>("TUMLInterfaceBlock", "Interface", StaticCategory);
  RegisterUMLKind<TUMLMetaClassBlock>("TUMLMetaclassBlock", "Metaclass", StaticCategory);
  RegisterUMLKind<TUMLSignalBlock>("TUMLSignalBlock", "Signal", StaticCategory);
  RegisterUMLKind<TUMLExceptionBlock>("TUMLExceptionBlock", "Exception", StaticCategory);
  RegisterUMLKind<TUMLUtilityBlock>("TUMLUtilityBlock", "Utility", StaticCategory);
  RegisterUMLKind<TUMLParamClassBlock>("TUMLParamClassBlock", "Parameterized Class", StaticCategory);
  RegisterUMLKind<TUMLAssociationClassBlock>("TUMLAssociationClassBlock", "Association Class", StaticCategory);
  RegisterUMLKind<TUMLObjectBlock>("TUMLObjectBlock", "Object", StaticCategory);
  RegisterUMLKind<TUMLBoundElementBlock>("TUMLBoundElementBlock", "Bound Element", StaticCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_generalize", "Generalization", StaticCategory);
  RegisterUMLKind<TUMLAssociation>("TUMLAssociation", "Binary Association", StaticCategory);
  RegisterUMLKind<TUMLComposition>("TUMLComposition", "Composition", StaticCategory);
  RegisterUMLKind<TUMLClassLink>("TUMLClassLink", "Link", StaticCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_dependency", "Dependency", StaticCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_binding", "Binding", StaticCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_trace", "Trace", StaticCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_refinement", "Refinement", StaticCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_usage", "Usage", StaticCategory);
  RegisterUMLKind<TUMLSubsystemBlock>("TUMLSubsystemBlock", "Subsystem", StaticCategory);
  RegisterUMLKind<TUMLConstraintBlock>("TUMLConstraintBlock_static", "Constraint", StaticCategory);
  RegisterUMLKind<TUMLNoteBlock>("TUMLNoteBlock_static", "Note", StaticCategory);

  // The component category reuses the package and adds the component and node blocks.
  RegisterUMLKind<TUMLPackageBlock>("TUMLPackageBlock_comp", "Package", ComponentCategory);
  RegisterUMLKind<TUMLComponentBlock>("TUMLComponentBlock", "Component", ComponentCategory);
  RegisterUMLKind<TUMLNodeBlock>("TUMLNodeBlock", "Node", ComponentCategory);
  RegisterUMLKind<TUMLGenericLine>("TUMLGenericLine_dependencycomp", "Dependency", ComponentCategory);
  RegisterUMLKind<TUMLConstraintBlock>("TUMLConstraintBlock_comp", "Constraint", ComponentCategory);
  RegisterUMLKind<TUMLNoteBlock>("TUMLNoteBlock_comp", "Note", ComponentCategory);
}
