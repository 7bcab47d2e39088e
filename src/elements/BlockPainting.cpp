// Painting of blocks: the layers of the body, pictures, the outline clip, text cells and
// the drag outline.

#include "elements/BlockPaintGuards.h"
#include "elements/Blocks.h"
#include "elements/CustomDiagram.h"
#include "geometry/BlockShapes.h"
#include "platform/Canvas.h"

#include <cmath>
#include <optional>

// --- Drawer set-up ----------------------------------------------------------------------

void TCustomDiagramBlock::SetupDrawer(TBlockDrawer* drawer) {
  // Both corners go through ToCanvas, so the drawer's rect is in canvas pixels at the diagram's
  // zoom. Without a diagram the client rect is used unchanged.
  const TSquare b = BoundsRect();
  const TDot topLeft = ToCanvas({b.Left, b.Top});
  const TDot bottomRight = ToCanvas({b.Right, b.Bottom});
  drawer->SetCurRect({topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y});
  drawer->SetAngle(Angle());
  drawer->SetRotationType(rtCurRectCenter);
}

// --- The paint pass ---------------------------------------------------------------------

void TCustomDiagramBlock::DrawControl(const TDiagramDrawInfo& info) {
  // The shared Drawer() is also set up by DrawBlockInCanvas and DrawCursor. Each of them changes
  // it only under a TBlockDrawerStateGuard for the length of its pass.
  if (!info.Canvas) return;
  TBlockDrawer& drawer = *Drawer();
  TBlockDrawerStateGuard guard(drawer);
  drawer.SetCanvas(info.Canvas);
  SetupDrawer(&drawer);
  // The block works on a copy, so it can attach its own drawer and drop the engine drawer without
  // touching the caller's info.
  TDiagramDrawInfo local = info;
  local.Drawer = &drawer;
  // The path route needs an engine drawer from the paint pass and an engine in force.
  if (EffectiveGraphicLib() == dglGDI) local.DgrDrawer = nullptr;
  // The engine drawer is prepared only when it is still in use after the GDI check.
  if (local.DgrDrawer) SetupDgrDrawer(local.DgrDrawer);
  const TDiagramDrawBlockInfo blockInfo{drawer.CurRect(), Angle()};
  TCustomDiagram* diagram = Diagram();
  // A diagram handler returning true replaces the block's own layers. Text cells and the
  // after-draw event still run, but only when there is a diagram.
  const bool painted = diagram && diagram->DoDrawBlock(this, local, blockInfo);
  if (!painted) DrawBlock(local, blockInfo);
  if (diagram) {
    DrawCellsClipped(local);
    diagram->DoAfterDrawBlock(this, local, blockInfo);
  }
}

// With FClipText, cells are clipped to the outline on the engine canvas (when there is one) and on
// the raster canvas. The optionals keep each clip in force until DrawCells has returned.
void TCustomDiagramBlock::DrawCellsClipped(const TDiagramDrawInfo& info) {
  if (!CellsShowAnything(info)) return;
  if (!FClipText) {
    DrawCells(info);
    return;
  }
  std::optional<TDgrOutlineClip> engineClip;
  std::unique_ptr<TDgrGraphicsPath> outline;
  if (info.DgrDrawer) {
    outline = SurroundPathOf(*info.DgrDrawer);
    engineClip.emplace(*info.DgrDrawer->Canvas(), *outline);
  }
  // An empty outline region sets no raster clip, so the cells are then drawn unclipped on the
  // raster canvas.
  const TRegion region = OutlineRegion();
  std::optional<TRegionClip> rasterClip;
  if (!region.IsEmpty()) rasterClip.emplace(*info.Canvas, region);
  DrawCells(info);
}

// The rect is used as given, with no zoom conversion. No diagram handler, engine drawer or text
// cells take part, so only the raster layers are drawn.
void TCustomDiagramBlock::DrawBlockInCanvas(TCanvas* canvas, const TRect& rect) {
  if (!canvas) return;
  TBlockDrawer& drawer = *Drawer();
  TBlockDrawerStateGuard guard(drawer);
  drawer.SetCanvas(canvas);
  drawer.SetCurRect(RectToSquare(rect));
  drawer.SetAngle(Angle());
  drawer.SetRotationType(rtCurRectCenter);
  TDiagramDrawInfo info;
  info.Canvas = canvas;
  info.Drawer = &drawer;
  DrawBlock(info, {drawer.CurRect(), Angle()});
}

// The saver puts back the pen and brush that the layers change. When there is an engine drawer,
// the whole body takes the path route instead.
void TCustomDiagramBlock::DrawBlock(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  if (!info.Canvas) return;
  TPenBrushSaver saver(*info.Canvas);
  if (info.DgrDrawer) {
    DrawBlockPath(info, blockInfo);
    return;
  }
  // Layers run back to front: shadow, fill, gradient, pattern, pictures and then the outline, so
  // the stroke lies over the pictures.
  const TLayerFacts layers = LayerFacts();
  if (layers.Shadow) DrawShadowLayer(info, blockInfo);
  DrawFillLayer(info, blockInfo);
  if (layers.Gradient) DrawGradientLayer(info, blockInfo);
  DrawPatternLayer(info, blockInfo);
  if (layers.Pictures) DrawPictureLayers(info);
  DrawOutlineLayer(info, blockInfo);
}

// Shadow and gradient visibility and picture presence are cached against WrittenRevision(). A kept
// result is reused while the revision matches, and it is checked against a fresh workOut. While
// the block is being read, the facts are worked out afresh each time and the cache is cleared.
TCustomDiagramBlock::TLayerFacts TCustomDiagramBlock::LayerFacts() const {
  const auto workOut = [&] {
    return TLayerFacts{FShadow->Visible(), FGradient->Visible(),
                       HasPictures()};
  };
  const bool reading = IsBeingRead();
  if (!reading && FLayerFacts && FLayerFacts->first == WrittenRevision()) {
    CheckKeptResult(FLayerFacts->second, workOut, "layers");
    return FLayerFacts->second;
  }
  const TLayerFacts facts = workOut();
  if (reading) FLayerFacts.reset();
  else FLayerFacts.emplace(WrittenRevision(), facts);
  return facts;
}

void TCustomDiagramBlock::DrawShape(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // A handler that returns true replaces the shape for every layer, on both routes.
  if (TCustomDiagram* diagram = Diagram(); diagram && diagram->DoDrawShape(this, info, blockInfo)) return;
  if (info.DgrDrawer) {
    // The shape is built as a path in engine units and drawn with whatever pen and brush the
    // engine canvas currently holds.
    const std::unique_ptr<TDgrGraphicsPath> path = info.DgrDrawer->CreatePath();
    GetDgrPath(*path, *info.DgrDrawer);
    info.DgrDrawer->Canvas()->Path(*path);
    return;
  }
  // With no pen and no brush (as the pattern layer mostly has) the shape would leave every
  // pixel as it is: its outline is not worth computing.
  TBlockDrawer& drawer = *Drawer();
  // The skip applies only when the drawer paints on this very canvas; otherwise that canvas's pen
  // and brush say nothing about where the shape would land.
  if (info.Canvas && drawer.Canvas() == info.Canvas && info.Canvas->ShapesShowNothing()) return;
  DrawBlockShape(drawer, FShape);
}

// --- Layers -----------------------------------------------------------------------------

void TCustomDiagramBlock::DrawShadowLayer(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  if (!FShadow->Visible()) return;
  FShadow->PrepareCanvas(*info.Canvas);
  // The offset follows the zoom: the client offset converted to canvas pixels.
  std::function<TDot(const TDot&)> toCanvas;
  // When there is no diagram, toCanvas stays empty.
  if (Diagram()) toCanvas = [this](const TDot& p) { return ToCanvas(p); };
  TBlockDrawer& drawer = *Drawer();
  // The shadow is the same shape drawn again with the drawer shifted. The scope limits the shift
  // to this call.
  TBlockDrawerOffsetScope offset(drawer, FShadow->CanvasOffset(toCanvas));
  DrawShape(info, {drawer.CurRect(), blockInfo.Angle});
}

void TCustomDiagramBlock::DrawFillLayer(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // A transparent block has no fill. The pen is cleared so only the interior is painted, in the
  // selection colour when the block is selected.
  if (FTransparent) return;
  TCanvas& canvas = *info.Canvas;
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(Selected() ? FSelColor : FColor);
  canvas.Pen()->SetStyle(psClear);
  DrawShape(info, blockInfo);
}

void TCustomDiagramBlock::DrawGradientLayer(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  if (!FGradient->Visible()) return;
  const TRegion region = OutlineRegion();
  // Unturned bands are whole-pixel rectangles; against an outline of a few rectangles
  // (small or square shapes) they are cut to it directly.
  constexpr int MaxCutRects = 8;
  // The direct cut needs all four conditions: no turn, a non-empty outline of at most MaxCutRects
  // rectangles, and an identity world transform. Otherwise the gradient covers the current rect
  // under a region clip.
  if (blockInfo.Angle == 0 && !region.IsEmpty() && region.ToQRegion().rectCount() <= MaxCutRects &&
      info.Canvas->WorldTransform().isIdentity()) {
    TRegionFillTarget target(*info.Canvas, region);
    FGradient->DrawGradient(info.Canvas, target, Drawer()->CurRect(), blockInfo.Angle);
    return;
  }
  // If the outline region is empty, the gradient is drawn without any clip.
  std::optional<TRegionClip> clip;
  if (!region.IsEmpty()) clip.emplace(*info.Canvas, region);
  FGradient->DrawGradient(info.Canvas, Drawer()->CurRect(), blockInfo.Angle);
}

void TCustomDiagramBlock::DrawPatternLayer(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  TCanvas& canvas = *info.Canvas;
  canvas.Pen()->SetStyle(psClear);
  // A selected block paints its pattern with SelBrush, which is created on first use.
  canvas.SetBrush(Selected() ? SelBrush() : FBrush.get());
  DrawShape(info, blockInfo);
}

void TCustomDiagramBlock::DrawOutlineLayer(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  TCanvas& canvas = *info.Canvas;
  canvas.SetPen(FPen.get());
  // The brush is cleared so only the pen stroke is added over all the layers below.
  canvas.Brush()->SetStyle(bsClear);
  DrawShape(info, blockInfo);
}

void TCustomDiagramBlock::DrawPictureLayers(const TDiagramDrawInfo& info) {
  // Mode 1 centres, mode 2 tiles, and any other value stretches. The metafile always stretches.
  const auto placementOf = [](int mode) {
    return mode == 1 ? TPlacement::Center : mode == 2 ? TPlacement::Tile : TPlacement::Stretch;
  };
  const TGraphic* pictureGraphic = ShownPicture();
  struct TLayer {
    const TGraphic* Graphic;
    TPlacement Placement;
  };
  // The order is bitmap, metafile, picture; each graphic that is shown is drawn over the one
  // before.
  const TLayer layers[] = {
      {ShownBitmap(), placementOf(static_cast<int>(FBitmapMode))},
      {ShownMetafile(), TPlacement::Stretch},
      {pictureGraphic, placementOf(static_cast<int>(FPictureMode))},
  };
  for (const TLayer& layer : layers) {
    if (!layer.Graphic) continue;
    // The region is rebuilt and the clip scoped for each graphic, so each clip ends before the
    // next layer starts.
    const TRegion region = OutlineRegion();
    std::optional<TRegionClip> clip;
    if (!region.IsEmpty()) clip.emplace(*info.Canvas, region);
    DrawGraphic(*info.Canvas, *layer.Graphic, layer.Placement);
  }
}

// Works in canvas pixels, because the current rect was already mapped by SetupDrawer. A turned
// block rotates the canvas about the rect centre, and the state saver undoes that rotation.
void TCustomDiagramBlock::DrawGraphic(TCanvas& canvas, const TGraphic& graphic, TPlacement placement) {
  const TSquare rect = Drawer()->CurRect();
  const TDot centre{(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
  TCanvasStateSaver saver(canvas);
  if (Angle() != 0) canvas.RotateAbout(Angle(), centre);
  if (placement == TPlacement::Stretch) {
    canvas.StretchDraw(SquareToRect(rect), &graphic);
    return;
  }
  // The image's own size is in client units, so it scales with the zoom.
  const TDot origin = ToCanvas({0, 0});
  const TDot size = ToCanvas({double(std::max(graphic.Width(), 1)), double(std::max(graphic.Height(), 1))});
  double w = size.X - origin.X;
  double h = size.Y - origin.Y;
  if (placement == TPlacement::Center) {
    const double left = centre.X - w / 2;
    const double top = centre.Y - h / 2;
    canvas.StretchDraw({Round(left), Round(top), Round(left + w), Round(top + h)}, &graphic);
    return;
  }
  // Tiles: at least one canvas pixel each, and never more than MaxPictureTiles of them.
  w = std::max(w, 1.0);
  h = std::max(h, 1.0);
  const double columns = std::ceil(rect.Width() / w);
  const double rows = std::ceil(rect.Height() / h);
  // Returns on an empty or inverted rect, and on NaN sizes, since comparisons with NaN are false.
  if (!(columns > 0 && rows > 0)) return;
  if (columns * rows > MaxPictureTiles) {
    const double grow = std::ceil(std::sqrt(columns * rows / MaxPictureTiles));
    w *= grow;
    h *= grow;
  }
  // Tiles start at the top-left of the rect. The last row and column may run past its edge, and
  // the caller's outline clip, when set, hides that overhang.
  for (double top = rect.Top; top < rect.Bottom; top += h)
    for (double left = rect.Left; left < rect.Right; left += w)
      canvas.StretchDraw({Round(left), Round(top), Round(left + w), Round(top + h)}, &graphic);
}

// --- Drag outline -----------------------------------------------------------------------

void TCustomDiagramBlock::DrawCursor(const TDiagramDrawInfo& info, const TDiagramDrawBlockInfo& blockInfo) {
  // The outline is drawn with a dotted pen in pmNot mode, which inverts the pixels beneath it, so
  // drawing it twice in the same place leaves them as they were.
  if (!info.Canvas) return;
  TCanvas& canvas = *info.Canvas;
  TPenBrushSaver saver(canvas);
  canvas.Brush()->SetStyle(bsClear);
  canvas.Pen()->SetMode(pmNot);
  canvas.Pen()->SetStyle(psDot);
  TBlockDrawer& drawer = *Drawer();
  TBlockDrawerStateGuard guard(drawer);
  drawer.SetCanvas(&canvas);
  // The rect and angle come from blockInfo, already in canvas coordinates, not from the block's
  // own bounds.
  drawer.SetCurRect(blockInfo.Rect);
  drawer.SetAngle(blockInfo.Angle);
  drawer.SetRotationType(rtCurRectCenter);
  if (FShapeCursor) {
    // The outline is drawn on the raster canvas whatever engine the block paints with.
    TDiagramDrawInfo raster = info;
    raster.Drawer = &drawer;
    raster.DgrDrawer = nullptr;
    DrawShape(raster, blockInfo);
    return;
  }
  // Without FShapeCursor only the rotated bounding rectangle is drawn.
  const TSquare r = blockInfo.Rect;
  drawer.DrawRotRect(r.Left, r.Top, r.Right, r.Bottom);
}

void TCustomDiagramBlock::DrawCursorAt(TCanvas* canvas, const TSquare& clientRect, double angle) {
  if (!canvas) return;
  // DrawCursor expects canvas coordinates, so both corners of the client rect are converted first.
  const TDot a = ToCanvas({clientRect.Left, clientRect.Top});
  const TDot b = ToCanvas({clientRect.Right, clientRect.Bottom});
  TDiagramDrawInfo info;
  info.Canvas = canvas;
  info.Drawer = Drawer();
  DrawCursor(info, {{a.X, a.Y, b.X, b.Y}, angle});
}
