/*
 * Implements the flowchart kinds. TFlowchartBlock sets a 0..100 reference square, a 100 by 50 size
 * and centred text, then asks the class for its link points. Each kind gives its outline either as
 * reference points or through its own overrides. The raster route maps the outline through a
 * drawer and keeps it per placement; the path route adds it in reference units, or, for terminal
 * and document, builds it on the destination rectangle. The comment and list kinds derive from the
 * general block and repeat the setup; the list adds a caption cell and a band drawn after the
 * body.
 */
#include "families/FlowchartBlocks.h"

#include "drawing/DgrCanvas.h"
#include "elements/BlockPaintGuards.h"
#include "elements/CustomDiagram.h"
#include "platform/Canvas.h"

#include <algorithm>
#include <utility>

namespace {

const QString FlowchartCategory = QStringLiteral("Flowchart");
// Reference space of the flowchart kinds; the outline and link point coordinates below are in
// these units.
constexpr TSquare FlowReference{0, 0, 100, 100};
// The document's wave: its baseline at nine tenths of the height, its swing 0.4 of the
// shorter side.
constexpr double WaveBaseline = 0.9;
// Example: on a 200 by 100 destination the baseline is at Top + 90 and the wave swings 0.4 * 100 =
// 40 units above and below it.
constexpr double WaveSwing = 0.4;

// The arc a1..a2 (degrees, clockwise from 3 o'clock) of the ellipse whose box is the source
// rectangle r mapped (unturned) through the drawer.
TDotArray MappedEllipseArc(const TBlockDrawer& drawer, const TSquare& r, double a1, double a2, bool forward) {
  // Only the box corners are mapped, so the arc comes out in drawer units unturned and the caller
  // turns it with RotPoly.
  const TDot a = drawer.PP(r.Left, r.Top);
  const TDot b = drawer.PP(r.Right, r.Bottom);
  return EllipsePoints(a.X, a.Y, b.X, b.Y, a1, a2, forward);
}

void Append(TDotArray& to, const TDotArray& from) { to.insert(to.end(), from.begin(), from.end()); }

TPointArray Rounded(const TDotArray& points) { return DotsToPoints(points); }

}  // namespace

// --- TFlowchartBlock ------------------------------------------------------------------------

void TFlowchartBlock::AfterConstruction() {
  TCustomDiagramBlock::AfterConstruction();
  // The reference rectangle has to be in place before CreateFlowLinkPoints, whose base version
  // reads it.
  SetBlockOriginalRect(*this, FlowReference);
  SetWidth(100);
  SetHeight(50);
  // Virtual call: each kind lays out its own points here, in its fixed order.
  CreateFlowLinkPoints();
  SetShape(ElementEnums::bsNoShape);
  SetAlignment(ElementEnums::taCenter);
  SetVertAlign(ElementEnums::vaCenter);
  SetShapeCursor(true);
}

// The base layout is the reference rectangle's edge midpoints; kinds with slanted or waved edges
// override it.
void TFlowchartBlock::CreateFlowLinkPoints() { SetEdgeMidLinkPoints(*this, Drawer()->OriginalRect()); }

TDotArray TFlowchartBlock::GetFlowchartPoints(const TBlockDrawer& drawer) const {
  return MapAndRotate(drawer, OutlineSourcePoints());
}

// GDI means the raster route even when an engine drawer exists.
bool TFlowchartBlock::PaintsWithEngine() const { return EffectiveGraphicLib() != dglGDI && DgrDrawer(); }

void TFlowchartBlock::GetSurroundPoints(TDotArray& points) const {
  points.clear();
  // On the path route no polygon is returned.
  if (PaintsWithEngine()) return;
  // Built fresh on each call; only painting keeps its polygon between passes.
  points = GetFlowchartPoints(ScratchDrawer());
}

void TFlowchartBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  // The path is built in reference units; the drawer passed in is not used.
  path.AddPolygon(OutlineSourcePoints());
  BlockPathCreated(path);
}

void TFlowchartBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  DrawFamilyShape(*this, info, blockInfo, [this](const TBlockDrawer& drawer) {
    // The memo rebuilds the rounded polygon only when the drawer's placement changes; the label
    // names it for the stream record check.
    drawer.CanvasPolygon(FRasterOutline.Get(*this, drawer, "raster outline",
                                            [this](const TBlockDrawer& d) { return Rounded(GetFlowchartPoints(d)); }));
  });
}

// --- Decision, action, data, input ----------------------------------------------------------

TDotArray TFlowDecisionBlock::OutlineSourcePoints() const { return {{0, 50}, {50, 100}, {100, 50}, {50, 0}, {0, 50}}; }

void TFlowDecisionBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  // The path starts at the top vertex and the raster outline at the left one; both trace the same
  // four vertices.
  path.AddPolygon({{50, 0}, {100, 50}, {50, 100}, {0, 50}, {50, 0}});
  BlockPathCreated(path);
}

TDotArray TFlowActionBlock::OutlineSourcePoints() const { return {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}; }

void TFlowActionBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  // The source rectangle is the one SetBlockOriginalRect set on the engine drawer.
  path.AddRectangle(drawer.SourceRect());
  BlockPathCreated(path);
}

void TFlowDataBlock::AfterConstruction() {
  TFlowchartBlock::AfterConstruction();
  // Left, top, width, height: the text runs from x 16 to x 84, inside both slanted edges.
  DefaultTextCell()->SetBounds(16, 0, 68, 100);
}

void TFlowDataBlock::CreateFlowLinkPoints() {
  // Up and down sit at the middles of the top edge 16..100 (58) and the bottom edge 0..84 (42);
  // left and right sit at mid-height of the slants, x 8 and 92.
  SetClassLinkPoints(*this, {{58, 0, aoUp}, {8, 50, aoLeft}, {92, 50, aoRight}, {42, 100, aoDown}});
}

TDotArray TFlowDataBlock::OutlineSourcePoints() const { return {{0, 100}, {16, 0}, {100, 0}, {84, 100}, {0, 100}}; }

void TFlowInputBlock::CreateFlowLinkPoints() {
  // The top point (50,15) lies on the slope from (0,30) to (100,0); the left point at y 65 is
  // midway along the left edge, 30..100.
  SetClassLinkPoints(*this, {{50, 15, aoUp}, {0, 65, aoLeft}, {100, 50, aoRight}, {50, 100, aoDown}});
}

TDotArray TFlowInputBlock::OutlineSourcePoints() const { return {{0, 100}, {0, 30}, {100, 0}, {100, 100}, {0, 100}}; }

// --- Terminal -------------------------------------------------------------------------------

TDotArray TFlowTerminalBlock::OutlineSourcePoints() const { return {}; }

TDotArray TFlowTerminalBlock::GetFlowchartPoints(const TBlockDrawer& drawer) const {
  return RoundedReferencePoints(drawer, 1);
}

void TFlowTerminalBlock::GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  // Built on the destination rectangle, so the rounding follows the drawn size and aspect, not the
  // 0..100 square.
  AddRoundedDestPath(path, drawer, 1);
  DgrPathCreated(path);
}

// --- Document -------------------------------------------------------------------------------

void TFlowDocumentBlock::CreateFlowLinkPoints() {
  // The bottom point sits at y 90, the wave's baseline; left and right sit at half of it.
  SetClassLinkPoints(*this, {{50, 0, aoUp}, {0, 45, aoLeft}, {100, 45, aoRight}, {50, 90, aoDown}});
}

TDotArray TFlowDocumentBlock::OutlineSourcePoints() const { return {}; }

TDotArray TFlowDocumentBlock::GetFlowchartPoints(const TBlockDrawer& drawer) const {
  TDotArray points;
  // Left edge up, top edge, then right edge down to the baseline at y 90.
  for (const TDot& p : {TDot{0, 90}, TDot{0, 0}, TDot{100, 0}, TDot{100, 90}}) points.push_back(drawer.PP(p));
  // The wave: up over the right half, down under the left half.
  Append(points, MappedEllipseArc(drawer, {50, 80, 100, 100}, 180, 360, false));
  // Each half of the wave is half an ellipse in a 50 by 20 box centred on y 90, so it swings 10
  // units either side of the baseline.
  Append(points, MappedEllipseArc(drawer, {0, 80, 50, 100}, 0, 180, true));
  return drawer.RotPoly(std::move(points));
}

void TFlowDocumentBlock::GetDgrPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  const TSquare d = drawer.DestRect();
  const double m = std::min(d.Width(), d.Height());
  const double yb = d.Top + WaveBaseline * d.Height();
  const double midX = (d.Left + d.Right) / 2;
  path.StartFigure();
  // One cubic joins the baseline's ends, with control points at midX below and above it, giving
  // the S-shaped wave; the figure then runs up to the top corners and CloseFigure draws the left
  // edge.
  path.AddBezier(d.Left, yb, midX, yb + WaveSwing * m, midX, yb - WaveSwing * m, d.Right, yb);
  path.AddLine(d.Right, d.Top, d.Left, d.Top);
  path.CloseFigure();
  // The path is in destination units, so it is turned here.
  drawer.RotatePath(path);
  DgrPathCreated(path);
}

// --- Database -------------------------------------------------------------------------------

void TDatabaseBlock::AfterConstruction() {
  TFlowchartBlock::AfterConstruction();
  // A 50 by 50 default, unlike the 100 by 50 of the other kinds.
  SetWidth(50);
  SetHeight(50);
  // The text starts at y 20, below the top ellipse's box 0..20.
  DefaultTextCell()->SetBoundsRect({0, 20, 100, 100});
  SetShape(ElementEnums::bsNoShape);
}

TDotArray TDatabaseBlock::OutlineSourcePoints() const { return {}; }

TDotArray TDatabaseBlock::GetFlowchartPoints(const TBlockDrawer& drawer) const {
  // The back half of the top ellipse runs over the top from left to right. The right side runs
  // down from y 10 to y 90. The bottom ellipse's front half then runs from right to left, and the
  // left side runs back up.
  TDotArray points = MappedEllipseArc(drawer, {0, 0, 100, 20}, 180, 360, true);
  points.push_back(drawer.PP(100, 10));
  points.push_back(drawer.PP(100, 90));
  Append(points, MappedEllipseArc(drawer, {0, 80, 100, 100}, 0, 180, true));
  points.push_back(drawer.PP(0, 90));
  points.push_back(drawer.PP(0, 10));
  return drawer.RotPoly(std::move(points));
}

void TDatabaseBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  path.SetFillMode(fmWinding);
  path.StartFigure();
  path.AddArc(0, 0, 100, 20, 180, 360);
  path.AddArc(0, 0, 100, 20, 180, 180);
  path.AddArc(0, 80, 100, 20, 0, 180);
  path.CloseFigure();
  BlockPathCreated(path);
}

void TDatabaseBlock::DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  TFlowchartBlock::DrawBlock(info, blockInfo);
  // The path outline holds the whole top ellipse already.
  if (info.DgrDrawer || !info.Canvas) return;
  // The saver restores the canvas pen and brush after the rim is drawn with the block's pen.
  TPenBrushSaver saver(*info.Canvas);
  info.Canvas->SetPen(Pen());
  const TBlockDrawer& drawer = *Drawer();
  drawer.CanvasPolyLine(FRasterRim.Get(*this, drawer, "raster rim", [](const TBlockDrawer& d) {
    // The front half of the top ellipse, 0..180 through its lowest point, as an open line over the
    // body; it is kept per placement like the outline.
    return Rounded(d.RotPoly(MappedEllipseArc(d, {0, 0, 100, 20}, 0, 180, true)));
  }));
}

// --- Comment --------------------------------------------------------------------------------

void TFlowCommentBlock::AfterConstruction() {
  // Derives from the general block directly, so it repeats the flowchart setup but sets no class
  // link points; its LinkPoints are published instead.
  TCustomDiagramBlock::AfterConstruction();
  SetBlockOriginalRect(*this, FlowReference);
  SetWidth(100);
  SetHeight(50);
  // The same value the class declares with DGR_DEFAULT for Color and SelColor.
  SetColor(TColor(65535));
  SetSelColor(TColor(65535));
  Shadow()->SetVisible(true);
  SetShape(ElementEnums::bsNoShape);
  SetAlignment(ElementEnums::taCenter);
  SetVertAlign(ElementEnums::vaCenter);
  SetShapeCursor(true);
}

void TFlowCommentBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer&) const {
  AddFoldedSheetPath(path);
  BlockPathCreated(path);
}

void TFlowCommentBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // The raster route draws the folded sheet on the same 0..100 reference space as
  // AddFoldedSheetPath.
  DrawFamilyShape(*this, info, blockInfo, DrawFoldedSheet);
}

// --- List -----------------------------------------------------------------------------------

namespace {
// Twice as high as wide; the caption band takes the top 20 units and the text cell the remaining
// 180.
constexpr TSquare ListReference{0, 0, 100, 200};
constexpr TSquare ListCaptionBand{0, 0, 100, 20};
}  // namespace

void TFlowListBlock::AfterConstruction() {
  TCustomDiagramBlock::AfterConstruction();
  SetBlockOriginalRect(*this, ListReference);
  SetWidth(100);
  SetHeight(200);
  SetColor(TColor(65535));
  SetSelColor(TColor(65535));
  FCaptionColor = TColor(0x800000);
  Shadow()->SetVisible(true);
  // Here a general rectangle outline draws the body, and the caption band is painted over its top.
  SetShape(ElementEnums::bsRectangle);
  SetAlignment(ElementEnums::taCenter);
  SetVertAlign(ElementEnums::vaCenter);
  SetShapeCursor(true);
  DefaultTextCell()->SetBounds(0, 20, 100, 180);
  // CaptionFont goes through CaptionCell, so the caption cell exists from construction on.
  CaptionFont()->SetColor(clWhite);
}

void TFlowListBlock::SetCaptionColor(TColor color) {
  // No redraw when the colour is unchanged.
  if (color == FCaptionColor) return;
  FCaptionColor = color;
  Redraw();
}

TTextCell* TFlowListBlock::CaptionCell() const {
  // Const, yet it may add cells through the collection pointer.
  TTextCells* cells = TextCells();
  // A list read with no cells at all gets its default cell back before its caption cell.
  if (cells->Count() == 0) cells->Add()->SetBounds(0, 20, 100, 180);
  if (cells->Count() < 2) {
    TTextCell* caption = cells->Add();
    // The caption copies the first cell's settings, then takes the band as its bounds: 0, 0, 100,
    // 20.
    caption->Assign(cells->Cell(0));
    caption->SetBounds(ListCaptionBand.Left, ListCaptionBand.Top, ListCaptionBand.Width(), ListCaptionBand.Height());
  }
  // With two or more cells, the second cell is used as it stands.
  return cells->Cell(1);
}

QString TFlowListBlock::Caption() const { return CaptionCell()->Text(); }
void TFlowListBlock::SetCaption(const QString& caption) { CaptionCell()->SetText(caption); }
TFont* TFlowListBlock::CaptionFont() const { return CaptionCell()->Font(); }
// Every caption accessor goes through CaptionCell, so each one can add missing cells first.
void TFlowListBlock::SetCaptionFont(const TFont* font) { CaptionCell()->SetFont(font); }

void TFlowListBlock::Loaded() {
  TCustomDiagramBlock::Loaded();
  // Makes the caption cell after reading, even when the stream held fewer than two cells.
  CaptionCell();
}

void TFlowListBlock::DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // The band is drawn after the body, so it lies over the top 20 units.
  TCustomDiagramBlock::DrawBlock(info, blockInfo);
  DrawCaptionBand(info);
}

void TFlowListBlock::DrawCaptionBand(const TDiagramDrawInfo& info) {
  if (info.DgrDrawer) {
    TDgrBlockDrawer& drawer = *info.DgrDrawer;
    TDgrCanvas& canvas = *drawer.Canvas();
    // Restores the engine canvas's pen and brush on return.
    TDgrCanvasStyleSaver saver(canvas);
    canvas.Brush()->SetColor(FCaptionColor);
    canvas.Brush()->SetBrushMode(bmSolid);
    canvas.Pen()->Assign(Pen());
    // Pen and brush both take the block's transparency, so the band fades with the body.
    canvas.Pen()->SetTransparency(Transparency());
    canvas.Brush()->SetTransparency(Transparency());
    const std::unique_ptr<TDgrGraphicsPath> path = drawer.CreatePath();
    path->AddRectangle(ListCaptionBand);
    // The band is in reference units; TransformPath carries it to the block's place.
    drawer.TransformPath(*path);
    canvas.Path(*path);
    return;
  }
  // On the raster route a transparent block draws no band.
  if (Transparent() || !info.Canvas) return;
  TPenBrushSaver saver(*info.Canvas);
  info.Canvas->Pen()->Assign(Pen());
  info.Canvas->Brush()->SetStyle(bsSolid);
  info.Canvas->Brush()->SetColor(FCaptionColor);
  const TBlockDrawer& drawer = *Drawer();
  const TDot a = drawer.PP(ListCaptionBand.Left, ListCaptionBand.Top);
  const TDot b = drawer.PP(ListCaptionBand.Right, ListCaptionBand.Bottom);
  drawer.DrawRotRect(a.X, a.Y, b.X, b.Y);
}

// --- Registration ---------------------------------------------------------------------------

void RegisterFlowchartDControls() {
  // The caption is the palette name; the category is also what RegisterFamilyGlyphs matches to
  // make the glyph.
  RegisterFamilyKind<TFlowDecisionBlock>("Decision", FlowchartCategory);
  RegisterFamilyKind<TFlowActionBlock>("Action", FlowchartCategory);
  RegisterFamilyKind<TFlowTerminalBlock>("Terminal", FlowchartCategory);
  RegisterFamilyKind<TFlowDataBlock>("Data", FlowchartCategory);
  RegisterFamilyKind<TFlowDocumentBlock>("Document", FlowchartCategory);
  RegisterFamilyKind<TFlowInputBlock>("Input", FlowchartCategory);
  RegisterFamilyKind<TFlowCommentBlock>("Comment", FlowchartCategory);
  RegisterFamilyKind<TFlowListBlock>("List", FlowchartCategory);
  RegisterFamilyKind<TDatabaseBlock>("Database", FlowchartCategory);
}
