/*
 * Draws the electric family's circuit symbols on either of two routes. A class's Symbol gives a
 * TElectricSymbol in its own reference space. On the engine route, DrawPathSymbol builds graphics
 * paths from it and lets the drawer transform them. On the raster route, MapPlainSymbol maps every
 * point through the block's raster drawer; the result is kept in a TPlainSymbolMemo and painted by
 * DrawPlainSymbol. TElectricBlock keeps one engine path tied to the graphic library in force, and
 * set-up applies a class's layout and places the caption cell above or below the symbol.
 */
#include "families/ElectricBlocks.h"

#include "drawing/DgrCanvas.h"
#include "drawing/Gradient.h"
#include "elements/BlockPaintGuards.h"
#include "platform/Canvas.h"

#include <utility>

namespace {

const QString ElectricCategory = QStringLiteral("Electric");

// The arc's points on the drawer's current space, unturned.
TDotArray MappedArc(const TBlockDrawer& drawer, const TSymbolArc& arc) {
  // Only the box corners are mapped; the ellipse is then generated in mapped space, so it follows
  // the drawer's scaling, and turning is left to the caller.
  const TDot a = drawer.PP(arc.Box.Left, arc.Box.Top);
  const TDot b = drawer.PP(arc.Box.Right, arc.Box.Bottom);
  // A negative sweep is rewritten as the angle range [Start+Sweep, Start] with the final flag
  // false; for example, Start 270 with Sweep -180 becomes 90 to 270.
  if (arc.Sweep >= 0) return EllipsePoints(a.X, a.Y, b.X, b.Y, arc.Start, arc.Start + arc.Sweep, true);
  return EllipsePoints(a.X, a.Y, b.X, b.Y, arc.Start + arc.Sweep, arc.Start, false);
}

// Joins all pieces of one stroke into a single point list in mapped space and turns the whole list
// once, so consecutive pieces meet end to end.
TDotArray PlainStrokePoints(const TBlockDrawer& drawer, const TSymbolStroke& stroke) {
  TDotArray points;
  for (const TSymbolStroke::TPiece& piece : stroke.Pieces) {
    if (piece.Arc) {
      const TDotArray arc = MappedArc(drawer, *piece.Arc);
      // The first point of an arc's polygon is repeated.
      points.insert(points.end(), arc.begin() + (arc.size() > 1 ? 1 : 0), arc.end());
    } else {
      for (const TDot& p : piece.Points) points.push_back(drawer.PP(p));
    }
  }
  return drawer.RotPoly(std::move(points));
}

// Builds the raster form of a symbol. Strokes keep their PlainWidth, each circle becomes a full 0
// to 360 ellipse polygon, and fills are mapped and turned. Everything ends as integer canvas
// points.
TPlainElectricSymbol MapPlainSymbol(const TBlockDrawer& drawer, const TElectricSymbol& symbol) {
  TPlainElectricSymbol plain;
  plain.Strokes.reserve(symbol.Strokes.size());
  for (const TSymbolStroke& stroke : symbol.Strokes)
    plain.Strokes.push_back({DotsToPoints(PlainStrokePoints(drawer, stroke)), stroke.PlainWidth});
  plain.Circles.reserve(symbol.Circles.size());
  for (const TSquare& box : symbol.Circles) {
    const TDot a = drawer.PP(box.Left, box.Top);
    const TDot b = drawer.PP(box.Right, box.Bottom);
    plain.Circles.push_back(DotsToPoints(drawer.RotPoly(EllipsePoints(a.X, a.Y, b.X, b.Y, 0, 360, true))));
  }
  plain.Fills.reserve(symbol.Fills.size());
  for (const TDotArray& fill : symbol.Fills) plain.Fills.push_back(DotsToPoints(MapAndRotate(drawer, fill)));
  return plain;
}

// The saver restores the canvas pen and brush when it leaves scope, so the block's pen and clear
// brush do not leak into later painting.
void DrawPlainSymbol(TCustomDiagramBlock& block, TCanvas& canvas, const TPlainElectricSymbol& symbol) {
  TPenBrushSaver saver(canvas);
  const TBlockDrawer& drawer = *block.Drawer();
  canvas.SetPen(block.Pen());
  canvas.Brush()->SetStyle(bsClear);
  // The block pen's width is remembered. Strokes with PlainWidth 0 use it, and it is put back
  // before the circles; for example, the capacitor's plates at width 3 do not thicken the circles.
  const int width = canvas.Pen()->Width();
  for (const TPlainElectricSymbol::TStroke& stroke : symbol.Strokes) {
    canvas.Pen()->SetWidth(stroke.PlainWidth > 0 ? stroke.PlainWidth : width);
    drawer.CanvasPolyLine(stroke.Points);
  }
  canvas.Pen()->SetWidth(width);
  for (const TPointArray& circle : symbol.Circles) drawer.CanvasPolyLine(circle);
  if (symbol.Fills.empty()) return;
  // Fills use a solid brush in the pen's colour, so filled heads and bars match the lines.
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(block.Pen()->Color());
  for (const TPointArray& fill : symbol.Fills) drawer.CanvasPolygon(fill);
}

// All strokes and circles go into one path in reference space; it is transformed once and drawn
// with the pen only. Fills use a second path with a solid brush.
void DrawPathSymbol(TCustomDiagramBlock& block, TDgrBlockDrawer& drawer, const TElectricSymbol& symbol,
                    TDgrGraphicsPath& strokes) {
  TDgrCanvas& canvas = *drawer.Canvas();
  TDgrCanvasStyleSaver saver(canvas);
  // The path may be the block's kept one from an earlier draw, so it is emptied before reuse.
  strokes.Reset();
  for (const TSymbolStroke& stroke : symbol.Strokes) {
    // Each stroke opens its own figure so its start is not joined to the end of the previous
    // stroke.
    strokes.StartFigure();
    for (const TSymbolStroke::TPiece& piece : stroke.Pieces) {
      // Arcs are added by box origin, width, height, start and sweep. Point pieces with fewer than
      // two points are skipped.
      if (piece.Arc)
        strokes.AddArc(piece.Arc->Box.Left, piece.Arc->Box.Top, piece.Arc->Box.Width(), piece.Arc->Box.Height(),
                       piece.Arc->Start, piece.Arc->Sweep);
      else if (piece.Points.size() >= 2)
        strokes.AddLines(piece.Points);
    }
  }
  for (const TSquare& box : symbol.Circles) {
    strokes.StartFigure();
    strokes.AddEllipse(box.Left, box.Top, box.Width(), box.Height());
  }
  // Transformation happens after every figure is added, so the symbol tables stay in the class's
  // own coordinates.
  drawer.TransformPath(strokes);
  canvas.Pen()->SetTransparency(block.Transparency());
  canvas.Pen()->Assign(block.Pen());
  canvas.Brush()->SetBrushMode(bmClear);
  canvas.DrawPath(strokes);
  if (symbol.Fills.empty()) return;
  // Fills get their own path so they can be filled while the strokes stay unfilled.
  const std::unique_ptr<TDgrGraphicsPath> fills = drawer.CreatePath();
  for (const TDotArray& fill : symbol.Fills) fills->AddPolygon(fill);
  drawer.TransformPath(*fills);
  canvas.Brush()->SetBrushMode(bmSolid);
  canvas.Brush()->SetColor(block.Pen()->Color());
  canvas.Brush()->SetTransparency(block.Transparency());
  canvas.Path(*fills);
}

// Applies a layout: no shape, the layout's reference rectangle, its link points added in order
// after the class points are set to none, a 20 by 20 minimum and its initial size. Text is neither
// turned nor clipped.
void SetUpElectricBlock(TCustomDiagramBlock& block, const TElectricLayout& layout) {
  block.SetShape(ElementEnums::bsNoShape);
  SetBlockOriginalRect(block, layout.OriginalRect);
  SetClassLinkPoints(block, {});
  for (const TClassLinkPoint& p : layout.LinkPoints) block.LinkPoints()->Add(p.X, p.Y, p.Orientation);
  block.SetMinWidth(20);
  block.SetMinHeight(20);
  block.SetWidth(layout.Width);
  block.SetHeight(layout.Height);
  block.SetRotateFont(false);
  block.SetClipText(false);
}

// The caption cell as large as the reference rectangle, directly above or below it.
void PlaceCaptionCellOf(TCustomDiagramBlock& block, TBlockTextAlign align) {
  const TSquare r = block.Drawer()->OriginalRect();
  const double h = r.Bottom - r.Top;
  // taLeftTop puts the cell's top at -h (above the reference rectangle); otherwise it goes at h
  // (below). For example, a reference of 0,0,80,40 gives an 80 by 40 cell at y -40 or y 40.
  block.DefaultTextCell()->SetBounds(0, align == taLeftTop ? -h : h, r.Right - r.Left, h);
}

}  // namespace

TSymbolStroke Polyline(std::initializer_list<TDot> points) { return {{PointsPiece(points)}}; }
TSymbolStroke::TPiece ArcPiece(const TSquare& box, double start, double sweep) {
  return {{}, TSymbolArc{box, start, sweep}};
}
TSymbolStroke::TPiece PointsPiece(std::initializer_list<TDot> points) { return {TDotArray(points), std::nullopt}; }

void DrawElectricSymbol(TCustomDiagramBlock& block, const TDiagramDrawInfo& info,
                        const std::function<TElectricSymbol(bool pathMode)>& symbolOf, TDgrGraphicsPath* strokePath,
                        TPlainSymbolMemo& plainMemo) {
  if (info.DgrDrawer) {
    // Without a kept path, a temporary one is made for this call and freed when it returns.
    std::unique_ptr<TDgrGraphicsPath> fresh;
    if (!strokePath) {
      fresh = info.DgrDrawer->CreatePath();
      strokePath = fresh.get();
    }
    DrawPathSymbol(block, *info.DgrDrawer, symbolOf(true), *strokePath);
    return;
  }
  if (!info.Canvas) return;
  // Get supplies the mapped raster symbol, calling the lambda to map the raster form (pathMode
  // false) when it has no usable result.
  const TPlainElectricSymbol& plain =
      plainMemo.Get(block, *block.Drawer(), "raster symbol",
                    [&symbolOf](const TBlockDrawer& drawer) { return MapPlainSymbol(drawer, symbolOf(false)); });
  DrawPlainSymbol(block, *info.Canvas, plain);
}

// --- TElectricBlock -------------------------------------------------------------------------

TElectricBlock::~TElectricBlock() = default;

// Layout is read here, after construction, so the call reaches the concrete class's override.
void TElectricBlock::AfterConstruction() {
  TCustomDiagramBlock::AfterConstruction();
  const TElectricLayout layout = Layout();
  SetUpElectricBlock(*this, layout);
  // This flag decides whether DrawBlock draws the picture layers; the first-group layouts turn it
  // off.
  FPictures = layout.Pictures;
  // Placed for the class's own reference rectangle, which is in force now.
  PlaceCaptionCell();
}

// An unchanged value returns before any redraw. Otherwise the cell is moved first, so the redraw
// shows it in its new place.
void TElectricBlock::SetTextAlign(TBlockTextAlign value) {
  if (value == FTextAlign) return;
  FTextAlign = value;
  PlaceCaptionCell();
  Redraw();
}

void TElectricBlock::PlaceCaptionCell() { PlaceCaptionCellOf(*this, FTextAlign); }

// A path exists only when the effective library is not dglGDI and the block has an engine drawer;
// in every other case it is dropped. A path made for another library is discarded and made again.
TDgrGraphicsPath* TElectricBlock::ElectricPath() {
  const TDgrGraphicLib lib = EffectiveGraphicLib();
  TDgrBlockDrawer* drawer = lib != dglGDI ? DgrDrawer() : nullptr;
  if (!drawer) {
    FPath.reset();
    return nullptr;
  }
  if (FPath && FPathGraphicLib != lib) FPath.reset();
  if (!FPath) {
    FPath = drawer->CreatePath();
    FPathGraphicLib = lib;
  }
  return FPath.get();
}

// The block path is the whole source rectangle, not the symbol's strokes.
void TElectricBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  path.AddRectangle(drawer.SourceRect());
  BlockPathCreated(path);
}

// Only the block's own engine drawer reuses the kept path; any other drawer passes nullptr, so
// DrawElectricSymbol makes a fresh path.
void TElectricBlock::DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo&) {
  const bool pathMode = info.DgrDrawer != nullptr;
  // The kept path belongs to the block's own engine drawer; other drawers get a fresh one.
  TDgrGraphicsPath* kept = pathMode && info.DgrDrawer == DgrDrawer() ? ElectricPath() : nullptr;
  // On the raster route ElectricPath is still called, so a kept path is dropped or remade to match
  // the engine now in force.
  if (!pathMode) ElectricPath();
  // The lambda calls the virtual Symbol, so each subclass's table is used.
  DrawElectricSymbol(*this, info, [this](bool path) { return Symbol(path); }, kept, FPlainSymbol);
  if (FPictures) DrawPictures(info);
}

void TElectricBlock::DrawPictures(const TDiagramDrawInfo& info) {
  // Only the picture layers: a gradient or fill would cover the symbol.
  if (info.DgrDrawer) {
    // On the engine route the picture layers are clipped to a surround outline built for this
    // drawer.
    const std::unique_ptr<TDgrGraphicsPath> outline = info.DgrDrawer->CreatePath();
    GetSurroundPath(*outline, *info.DgrDrawer);
    DrawPictureLayersPath(*info.DgrDrawer, *outline);
  } else if (info.Canvas) {
    DrawPictureLayers(info);
  }
}

// --- TLampBlock -----------------------------------------------------------------------------

void TLampBlock::AfterConstruction() {
  // The lamp's layout is fixed: a 0 to 40 reference square, an initial size of 30 by 30, and link
  // points at the left and right mid-edges.
  TCustomDiagramBlock::AfterConstruction();
  SetUpElectricBlock(*this, {{0, 0, 40, 40}, 30, 30, {{0, 20, aoLeft}, {40, 20, aoRight}}});
  PlaceCaptionCellOf(*this, taRightBottom);
}

TElectricSymbol TLampBlock::Symbol(bool pathMode) {
  TElectricSymbol symbol;
  symbol.Circles = {{5, 5, 35, 35}};
  symbol.Strokes = {Polyline({{0, 20}, {5, 20}}), Polyline({{35, 20}, {40, 20}})};
  if (pathMode) {
    // The diagonals end on the circle (radius 15 about (20, 20)).
    const double d = 15 / std::sqrt(2.0);
    symbol.Strokes.push_back(Polyline({{20 - d, 20 - d}, {20 + d, 20 + d}}));
    symbol.Strokes.push_back(Polyline({{20 + d, 20 - d}, {20 - d, 20 + d}}));
  } else {
    // The raster route uses the whole-number ends 9 and 31, near the exact 9.39 and 30.61.
    symbol.Strokes.push_back(Polyline({{9, 9}, {31, 31}}));
    symbol.Strokes.push_back(Polyline({{31, 9}, {9, 31}}));
  }
  return symbol;
}

void TLampBlock::GetBlockPath(TDgrGraphicsPath& path, TDgrBlockDrawer& drawer) const {
  path.AddRectangle(drawer.SourceRect());
  BlockPathCreated(path);
}

void TLampBlock::DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo&) {
  // The static Symbol is passed directly and no path is kept, so the engine route makes a new path
  // on every draw.
  DrawElectricSymbol(*this, info, &TLampBlock::Symbol, nullptr, FPlainSymbol);
}

// --- Registration ---------------------------------------------------------------------------

void RegisterElectricDControls() {
  // The call order sets the kinds' order within the palette group.
  RegisterFamilyKind<TResistorBlock>("Resistor", ElectricCategory);
  RegisterFamilyKind<TCapacitorBlock>("Capacitor", ElectricCategory);
  RegisterFamilyKind<TDiodeBlock>("Diode", ElectricCategory);
  RegisterFamilyKind<TLampBlock>("Lamp", ElectricCategory);
}

// These kinds are registered separately from RegisterElectricDControls, and
// RegisterDiagramFamilies calls this function after the arrow family.
void RegisterSecondElectricDControls() {
  RegisterFamilyKind<TZenerDiodeBlock>("Zener Diode", ElectricCategory);
  RegisterFamilyKind<TComparatorBlock>("Comparator", ElectricCategory);
  RegisterFamilyKind<TInductorBlock>("Inductor", ElectricCategory);
  RegisterFamilyKind<TNonLinearInductorBlock>("Non-linear Inductor", ElectricCategory);
  RegisterFamilyKind<TGroundBlock>("Ground", ElectricCategory);
  RegisterFamilyKind<TNPNTransistorBlock>("NPN Transistor", ElectricCategory);
  RegisterFamilyKind<TPNPTransistorBlock>("PNP Transistor", ElectricCategory);
  RegisterFamilyKind<TPTIGBTBlock>("PTIGBT", ElectricCategory);
  RegisterFamilyKind<TNPTIGBTBlock>("NPTIGBT", ElectricCategory);
  RegisterFamilyKind<TPinBlock>("PIN", ElectricCategory);
  RegisterFamilyKind<TThyristorBlock>("Thyristor", ElectricCategory);
  RegisterFamilyKind<TMosfetBlock>("Mosfet", ElectricCategory);
  RegisterFamilyKind<TSwitchBlock>("Switch", ElectricCategory);
  RegisterFamilyKind<TDuoCoilXFormBlock>("DuoCoilXForm", ElectricCategory);
  RegisterFamilyKind<TTriCoilXFormBlock>("TriCoilXForm", ElectricCategory);
  RegisterFamilyKind<TDCVoltageSourceBlock>("DC Voltage Source", ElectricCategory);
  RegisterFamilyKind<TDCCurrentSourceBlock>("DC Current Source", ElectricCategory);
}
