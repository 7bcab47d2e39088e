#pragma once
// The alternative path engine (dglDirect2D), drawing with Cairo and laying out text with
// Pango.
//
// On a painter of a 32-bit image the engine draws straight into the image's memory (in
// place, clipped to the painted area and the painter's clip). On any other device a paint
// draws into an image of its own (a Cairo image surface sharing the memory of a
// premultiplied ARGB image of the painted area) that EndDraw hands to the paint's painter
// in one piece.
//
// Particulars, where it differs from the default engine on purpose:
// - the centre-to-edge gradient modes are elliptical radial gradients;
// - hatches are 8 x 8 patterns in world space on opaque white (the second colour is unused);
// - polygon points and image rectangles are rounded to whole world units;
// - a clip is pushed at most once until ResetClip; the clip is not part of the saved
//   drawing state; platform regions are refused (callers clip to path regions instead).
// Everything else draws as the default engine does: pens thinner than one device pixel
// draw one pixel wide, dashes scale with the width and end flat, joins are mitred.

#include "drawing/DgrClasses.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTransform>
#include <cairo.h>
#include <functional>
#include <memory>
#include <vector>

enum TD2DPushKind { pkNone, pkAxisAligned, pkLayer };

// The render target of a paint: a Cairo context on the painter's image or on an image of
// the painted area, with the world transform of the paint (applied over the painter's own
// mapping of that area).
class TDirect2DCanvas {
public:
  // painter must be active and outlive the target; rect is the painted area in the
  // painter's coordinates.
  TDirect2DCanvas(QPainter* painter, const TRect& rect);
  ~TDirect2DCanvas();
  TDirect2DCanvas(const TDirect2DCanvas&) = delete;
  TDirect2DCanvas& operator=(const TDirect2DCanvas&) = delete;

  // nullptr when the painted area is empty.
  cairo_t* Context() const { return FContext; }
  QPainter* Painter() const { return FPainter; }
  // Where the image goes on the painter's device.
  const QRect& DeviceRect() const { return FDeviceRect; }
  // Drawing lands on the painter's device as it is made (the device is a 32-bit image).
  bool InPlace() const { return FInPlace; }

  // Clears the image of its own.
  void BeginDraw();
  // Draws the image of its own onto the painter's device and clears it; in place, only
  // completes the drawing made so far.
  void EndDraw();
  // Something was drawn since the image was last cleared.
  void MarkDrawn() { FDirty = true; }

  // The world transform (identity: the painter's coordinates at creation).
  const QTransform& Transform() const { return FTransform; }
  void SetTransform(const QTransform& value);
  // Puts the world transform back into the context (after a context restore).
  void ApplyTransform();
  // World units to pixels of the image drawn on.
  QTransform WorldToImage() const { return FTransform * FBase; }
  // The device translation strokes get on raster devices (drawing/PixelGrid.h).
  QTransform StrokeShift() const;

  bool Antialias() const { return FAntialias; }
  void SetAntialias(bool value) { FAntialias = value; }
  TDgrTextRenderingMode TextMode() const { return FTextMode; }
  void SetTextMode(TDgrTextRenderingMode value) { FTextMode = value; }

private:
  // The painter's image when it can be drawn on directly, else nullptr.
  static QImage* DirectTarget(QPainter* painter);
  void CreateInPlace(QImage& target);
  void CreateOwnImage();

  QPainter* FPainter;
  QRect FDeviceRect;
  QImage FImage;
  bool FInPlace = false;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FContext = nullptr;
  QTransform FBase;
  QTransform FTransform;
  bool FPixelGrid = false;
  bool FAntialias = true;
  TDgrTextRenderingMode FTextMode = tmAntiAlias;
  bool FDirty = false;
};

class TD2DCanvas;

class TD2DPen : public TDgrPen {
  Q_OBJECT
  Q_PROPERTY(GraphicsEnums::TPenStyle PenStyle READ PenStyle WRITE SetPenStyle)
public:
  TPenStyle PenStyle() const { return FPenStyle; }
  void SetPenStyle(TPenStyle value) { SetField(FPenStyle, value); }
  // Sets the context up to stroke with this pen; false when the stroke is invisible.
  bool ApplyTo(cairo_t* context) const;

  // Also copies the style of another engine pen.
  void Assign(const TPersistent* source) override;

protected:
  void AssignPlatformStyle(TPenStyle style) override { SetPenStyle(style); }

private:
  TPenStyle FPenStyle = psSolid;
};

class TD2DBrush : public TDgrBrush {
  Q_OBJECT
  Q_PROPERTY(GraphicsEnums::TBrushStyle BrushStyle READ BrushStyle WRITE SetBrushStyle)
public:
  TD2DBrush();
  ~TD2DBrush() override;

  TBrushStyle BrushStyle() const { return FBrushStyle; }
  void SetBrushStyle(TBrushStyle value) { SetField(FBrushStyle, value); }
  // The gradient and texture rectangle and their rotation (set by UpdateBrushPosition).
  const TSquare& GradientRect() const { return FGradientRect; }
  const QTransform& RotMatrix() const { return FRotMatrix; }
  // The native pattern, built on demand; nullptr when the brush fills nothing.
  cairo_pattern_t* D2DBrush() const;
  // Sets the context's source to this brush; false when the fill is invisible.
  bool ApplyTo(cairo_t* context) const;

  // Also copies the style of another engine brush.
  void Assign(const TPersistent* source) override;

protected:
  void Changed() override;
  std::unique_ptr<TDgrPicture> CreateTexture() const override;
  void DoUpdateBrushPosition(const TSquare& rect, double angle, const TDot& center) override;
  void AssignPlatformStyle(TBrushStyle style) override { SetBrushStyle(style); }

private:
  cairo_pattern_t* BuildBrush() const;
  cairo_pattern_t* GradientBrush(double opacity) const;
  void DropBrush() const;

  mutable cairo_pattern_t* FD2DBrush = nullptr;
  mutable bool FBuilt = false;
  // Pixels the native pattern reads (hatch, texture).
  mutable QImage FPatternImage;
  TSquare FGradientRect;
  QTransform FRotMatrix;
  TBrushStyle FBrushStyle = bsSolid;
};

// A path kept as figures of untransformed points with a transform of its own; the stroke
// width does not follow that transform.
class TD2DGraphicsPath : public TDgrGraphicsPath {
public:
  struct TSegment {
    enum TKind { skMove, skLine, skCurve, skClose } Kind;
    QPointF Points[3];
  };

  int AddArc(double x, double y, double width, double height, double startAngle, double sweepAngle) override;
  int AddBezier(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) override;
  int AddEllipse(double x, double y, double width, double height) override;
  int AddLine(double x1, double y1, double x2, double y2) override;
  int AddLines(const TDotArray& points) override;
  int AddPolygon(const TDotArray& points) override;
  int AddRectangle(const TSquare& rect) override;
  int AddRoundRect(double x1, double y1, double x2, double y2, double x3, double y3) override;
  int CloseFigure(bool closePath = true) override;
  std::unique_ptr<TDgrRegion> CreateRegion() const override;
  int GetPointCount() const override { return FSegmentCount; }
  bool IsVisible(double x, double y) const override;
  int Reset() override;
  int SetFillMode(TFillMode fillMode) override;
  int StartFigure() override;

  const std::vector<TSegment>& Segments() const { return FSegments; }
  TFillMode FillMode() const { return FFillMode; }
  const QTransform& TransMatrix() const { return FTransMatrix; }
  void SetTransMatrix(const QTransform& value) { FTransMatrix = value; }
  // Replaces the context's path with this one, under TransMatrix, and sets the fill rule.
  void AppendTo(cairo_t* context) const;

private:
  // Joins (x, y) to the current figure, or starts a figure there.
  void ContinueAt(const QPointF& point);
  void LineTo(const QPointF& point);
  void CurveTo(const QPointF& c1, const QPointF& c2, const QPointF& end);
  // Elliptical arc from parameter t0 to t1 (degrees) about center.
  void ArcSegments(const QPointF& center, double rx, double ry, double t0, double t1);

  std::vector<TSegment> FSegments;
  QTransform FTransMatrix;
  TFillMode FFillMode = fmAlternate;
  QPointF FPosition;
  bool FFigureOpen = false;
  int FSegmentCount = 0;
};

// The interior of a path as it was when the region was made.
class TD2DRegion : public TDgrRegion {
public:
  explicit TD2DRegion(const TD2DGraphicsPath& path) : FPath(path) {}
  // By the bounding box of the transformed path: not an exact test.
  bool IsVisible(const TSquare& rect) const override;
  const TD2DGraphicsPath& Path() const { return FPath; }

private:
  TD2DGraphicsPath FPath;
};

// An image file's bytes, decoded on first use into premultiplied ARGB.
class TD2DGraphic : public TDgrGraphic {
  Q_OBJECT
public:
  explicit TD2DGraphic(QObject* parent = nullptr) : TDgrGraphic(parent) {}
  std::unique_ptr<TGraphic> NewEmpty() const override { return std::make_unique<TD2DGraphic>(); }

  bool BitmapTransparent() const { return FBitmapTransparent; }
  // No change notification: only how the next draw keys the image.
  void SetBitmapTransparent(bool value) { FBitmapTransparent = value; }
  // The decoded image, with the bottom-left pixel's colour made transparent when
  // BitmapTransparent; null when empty or undecodable.
  const QImage& D2DBitmap() const;

protected:
  void Changed() override;

private:
  bool FBitmapTransparent = false;
  mutable QImage FKeyedBitmap;
};

// A brush texture: the decoded image of its graphic.
class TD2DPicture : public TDgrPicture {
  Q_OBJECT
public:
  explicit TD2DPicture(QObject* parent = nullptr) : TDgrPicture(parent) {}
  // Premultiplied ARGB with the picture's transparency applied; null when empty.
  const QImage& D2DImage() const { return TextureImage(); }
};

class TD2DPaintEngine;
struct TD2DTextContext;

class TD2DCanvas : public TDgrCanvas {
  Q_OBJECT
public:
  // Draws on handle (may be nullptr: nothing is drawn until a paint engine is attached);
  // on a handle each drawing call lands on the painter at once.
  explicit TD2DCanvas(QPainter* handle = nullptr);
  ~TD2DCanvas() override;

  TDgrPen* Pen() const override { return FPen.get(); }
  TDgrBrush* Brush() const override { return FBrush.get(); }
  TD2DPen* D2DPen() const { return FPen.get(); }
  TD2DBrush* D2DBrush() const { return FBrush.get(); }
  void SetHandle(QPainter* value) override;

  // The render target drawn on: the attached paint engine's, else the canvas's own
  // (nullptr without a handle).
  TDirect2DCanvas* Direct2DCanvas() const;
  // Attaches the render target of a paint (nullptr detaches); a clip still pushed on the
  // previous target is popped first.
  void SetPaintEngine(TD2DPaintEngine* engine);
  // The source-to-destination mapping of the current shape.
  const QTransform& TransMatrix() const { return FTransMatrix; }
  TD2DPushKind PushKind() const { return FPushKind; }
  // How many text layouts the canvas made so far (it keeps its recent ones).
  size_t TextLayoutCount() const;

  TSquare StringBounds(const QString& text, const TFont& font, const TSquare& rect, TDgrHAlign hAlign,
                       TVertAlign vAlign, bool wrap, bool rightToLeft) override;
  void DrawString(const QString& text, const TFont& font, const TSquare& rect, TDgrHAlign hAlign, TVertAlign vAlign,
                  bool wrap, bool rightToLeft, int transparency) override;

  using TDgrCanvas::RotateTransform;
  using TDgrCanvas::SetClip;
  int TranslateTransform(double dx, double dy) override;
  int ScaleTransform(double sx, double sy) override;
  int RotateTransform(double angle) override;
  int ResetTransform() override;
  int SetClip(const TSquare& rect) override;
  // Not supported: answers non-zero and changes nothing.
  int SetClip(const QRegion& region) override;
  void ClipRegion(const TDgrRegion& region) override;
  int ResetClip() override;
  // The transform only; the clip stays.
  void SaveDrawingState() override;
  void RestoreDrawingState() override;

  std::unique_ptr<TDgrPen> CreatePen() const override;
  std::unique_ptr<TDgrBrush> CreateBrush() const override;
  std::unique_ptr<TDgrGraphicsPath> CreatePath() const override;
  std::unique_ptr<TDgrGraphic> CreateGraphic() const override;
  using TDgrCanvas::CreatePaintEngine;
  std::unique_ptr<TDgrPaintEngine> CreatePaintEngine(QPainter* painter, const TRect& rect) const override;

protected:
  void Changed() override;
  void DoEllipse(double x, double y, double width, double height) override;
  void DoDrawLine(double x1, double y1, double x2, double y2) override;
  void DoDrawPath(const TDgrGraphicsPath& path) override;
  void DoRectangle(double x, double y, double width, double height) override;
  void DoFillPath(const TDgrGraphicsPath& path) override;
  void DoPolygon(const TDotArray& points) override;
  void DoStretchDraw(const TSquare& rect, const TGraphic& graphic, int transparency, bool bitmapTransparent) override;
  void DoStretchDrawImage(const TSquare& rect, const TDgrImage& image, int transparency,
                          bool bitmapTransparent) override {}
  void RectsChanged(const TSquare& source, const TSquare& dest, double scaleX, double scaleY) override;

private:
  // The context with the target's quality set, or nullptr without a target.
  cairo_t* DrawingContext() const;
  // Fills, then outlines, the context's current path.
  void FillThenStroke(cairo_t* context);
  // Strokes the context's path, moved by the stroke shift of the render target, and
  // consumes it.
  void StrokeOnPixelCentres(cairo_t* context);
  void DrawImage(const TSquare& rect, const QImage& image, double opacity);
  int PushClip(TD2DPushKind kind, const std::function<void(cairo_t*)>& shape);

  std::unique_ptr<TD2DBrush> FBrush;
  std::unique_ptr<TD2DPen> FPen;
  std::unique_ptr<TDirect2DCanvas> FInternalCanvas;
  QTransform FTransMatrix;
  QTransform FStateMatrix;
  std::weak_ptr<TDirect2DCanvas> FTempCanvas;
  TD2DPaintEngine* FPaintEngine = nullptr;
  TD2DPushKind FPushKind = pkNone;
  std::unique_ptr<TD2DTextContext> FText;
};

class TD2DPaintEngine : public TDgrPaintEngine {
public:
  // Draws into an image of rect (in the painter's coordinates) handed to painter at EndDraw.
  TD2DPaintEngine(QPainter* painter, const TRect& rect);

  TDgrGraphicLib GraphicLib() const override { return dglDirect2D; }
  void SetSmoothMode(TDgrSmoothMode value) override;
  void SetTextRenderingMode(TDgrTextRenderingMode value) override;
  void BeginDraw() override;
  void EndDraw() override;
  bool DrawsInPlace() const override { return FDirect2DCanvas->InPlace(); }
  int ResetTransform() override;
  int RotateTransform(double angle) override;
  int ScaleTransform(double sx, double sy) override;
  int TranslateTransform(double dx, double dy) override;

  TDirect2DCanvas* Direct2DCanvas() const { return FDirect2DCanvas.get(); }
  const std::shared_ptr<TDirect2DCanvas>& SharedCanvas() const { return FDirect2DCanvas; }

private:
  std::shared_ptr<TDirect2DCanvas> FDirect2DCanvas;
};

class TD2DBlockDrawer : public TDgrBlockDrawer {
public:
  TD2DBlockDrawer();

  TDgrGraphicLib GraphicLib() const override { return dglDirect2D; }
  TDgrCanvas* Canvas() const override { return FD2DCanvas.get(); }
  TD2DCanvas* D2DCanvas() const { return FD2DCanvas.get(); }
  // Attaches the canvas to a TD2DPaintEngine's target; any other engine or nullptr detaches.
  void SetPaintEngine(TDgrPaintEngine* engine) override;
  // Sets the path's own transform to the shape mapping.
  void TranslateRectsPath(TDgrGraphicsPath& path) const override;

protected:
  // Turns the path's own transform about RotationCenter (after the mapping).
  void DoRotatePath(TDgrGraphicsPath& path) const override;

private:
  std::unique_ptr<TD2DCanvas> FD2DCanvas;
};

// Registers the dglDirect2D drawer and paint engine makers.
void RegisterDirect2dEngine();
