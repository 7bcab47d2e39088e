// The Cairo engine (dglDirect2D) against the drawing abstraction's contract, and where it
// differs from the default engine on purpose.

#include "DrawingTestSupport.h"

#include "drawing/Direct2dClasses.h"
#include "drawing/Gradient.h"
#include "platform/Canvas.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPixmap>
#include <array>

namespace {

// Scene whose painting goes through the dglDirect2D engine, so every test below exercises that
// engine with the same placement and zoom setup as other path scenes. D2D reaches members only
// that engine's canvas has, such as PushKind, SaveDrawingState's single slot and TextLayoutCount.
class TCairoScene : public TPathScene {
public:
  // The defaults are zoom 1 and smInactive, so shapes are aliased and whole-unit edges land on
  // whole pixels. This is what lets most checks below use a tolerance of 0.
  explicit TCairoScene(int width, int height, double zoom = 1.0, TDgrSmoothMode smooth = smInactive)
      : TPathScene(width, height, zoom, smooth, dglDirect2D) {}
  // A dynamic_cast on a reference throws std::bad_cast instead of returning null, so a scene whose
  // canvas were of another class would fail loudly here.
  TD2DCanvas& D2D() const { return dynamic_cast<TD2DCanvas&>(Canvas()); }
};

// Builds a black font of a fixed family with the given height and style. Callers pass negative
// heights and dereference the returned owner for each call that needs the font.
std::unique_ptr<TFont> TestFont(int height, TFontStyles style = {}) {
  auto font = std::make_unique<TFont>();
  font->SetName(QStringLiteral("DejaVu Sans"));
  font->SetHeight(height);
  font->SetColor(clBlack);
  font->SetStyle(style);
  return font;
}

// Counts pixels in the area whose red channel is below 128. QRect's right and bottom are inclusive
// (bottom = top + height - 1), hence the <= bounds: QRect(10, 29, 1, 2) visits (10, 29) and (10,
// 30). Only red is read, so pure blue or green count as dark and pure red does not.
int DarkPixels(const QImage& image, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y).red() < 128) ++count;
  return count;
}

// Encodes the image as PNG into memory, giving the bytes that LoadFromStream and SaveToStream are
// compared against. A failed write is reported through EXPECT_TRUE, but the bytes, possibly empty,
// are still returned.
QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  EXPECT_TRUE(writer.write(image));
  return bytes;
}

// A 4 x 2 picture: top row red, bottom row green with a blue bottom-left pixel.
QImage SmallPicture() {
  // RGB32 has no alpha, so every pixel is opaque. The fills run in order: all red, then row 1
  // green, then the single blue pixel overwrites (0, 1). Stretched pictures are checked against
  // these three colours.
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(QColor(255, 0, 0));
  for (int x = 0; x < 4; ++x) image.setPixelColor(x, 1, QColor(0, 255, 0));
  image.setPixelColor(0, 1, QColor(0, 0, 255));
  return image;
}

// Hiding the pen leaves only the fill on the image. The tests that use it check edge pixels with
// zero tolerance, and an outline would cover those edges.
void FillOnly(TDgrCanvas& canvas, TColor color) {
  canvas.Pen()->SetTransparency(100);
  canvas.Brush()->SetBrushMode(bmSolid);
  canvas.Brush()->SetColor(color);
}

// A 100 x 100 square filled with a red-to-blue gradient laid out on it, turned by angle.
QImage GradientSquare(TDgrGradientMode mode, double angle = 0) {
  // Place maps the 100 x 100 source square onto the scene, turned by angle about its placement, so
  // the gradient is laid out on the shape rather than on the image.
  TCairoScene scene(100, 100);
  scene.Place(TSquare{0, 0, 100, 100}, angle);
  TDgrCanvas& canvas = scene.Canvas();
  canvas.Pen()->SetTransparency(100);
  canvas.Brush()->SetBrushMode(bmGradient);
  canvas.Brush()->SetGradientMode(mode);
  canvas.Brush()->SetColor(clRed);
  canvas.Brush()->SetColor2(clBlue);
  canvas.Rectangle(0, 0, 100, 100);
  // copy() returns a deep copy, independent of the image the scene owns, which goes away with the
  // scene when this function returns.
  return scene.Done().copy();
}

// A Cairo paint of rect on a painter of any device, with an element drawer attached
// (Finish, or the end of the paint's scope, detaches the drawer and ends the paint).
struct TCairoPaint {
  // Engine is declared before Drawer, so it is built first and its pointer is valid when the
  // drawer attaches. The drawer is attached before BeginDraw so that canvas calls made right after
  // construction reach an open paint.
  TCairoPaint(QPainter& painter, const TRect& rect)
      : Engine(CreatePaintEngine(dglDirect2D, &painter, rect)), Drawer(CreateBlockDrawer(dglDirect2D)) {
    Drawer->SetPaintEngine(Engine.get());
    Engine->BeginDraw();
  }
  // Running Finish here ends the paint even when an assertion leaves the test early. Because
  // Finish returns at once on a null Engine, an explicit Finish earlier in the test makes this
  // call a no-op.
  ~TCairoPaint() { Finish(); }
  TDgrCanvas& Canvas() const { return *Drawer->Canvas(); }
  // The drawer is detached before EndDraw; detaching also pops any clip the canvas still holds
  // (see the path-clip test). Resetting Engine marks the paint as done, so later calls do nothing.
  void Finish() {
    if (!Engine) return;
    Drawer->SetPaintEngine(nullptr);
    Engine->EndDraw();
    Engine.reset();
  }
  // Both members are public so tests can query DrawsInPlace or call EndDraw on the engine
  // directly, and read the canvas through the drawer.
  std::unique_ptr<TDgrPaintEngine> Engine;
  std::unique_ptr<TDgrBlockDrawer> Drawer;
};

// --- The paint ------------------------------------------------------------------------------

TEST(CairoPaint, OnAnImageDrawsInPlaceInOrderWithThePainter) {
  // Both an image with alpha and an RGB32 image are expected to be drawn in place.
  for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    QImage image(30, 20, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCairoPaint paint(painter, TRect{0, 0, 30, 20});
    EXPECT_TRUE(paint.Engine->DrawsInPlace());
    FillOnly(paint.Canvas(), clRed);
    paint.Canvas().Rectangle(0, 0, 20, 20);
    // Checked before Finish: drawing in place means the pixel is already red while the paint is
    // still open.
    EXPECT_TRUE(PixelNear(image, 10, 10, QColor(255, 0, 0), 0)) << "lands at once";
    // The painter draws between the two canvas rectangles. Traced at y = 10, with red over 0..20,
    // then blue over 5..25, then lime over 10..30: x = 2 stays red, x = 7 ends blue, x = 15 ends
    // lime. So the two kinds of drawing land strictly in call order.
    painter.fillRect(5, 0, 20, 20, Qt::blue);
    FillOnly(paint.Canvas(), clLime);
    paint.Canvas().Rectangle(10, 0, 30, 20);
    paint.Finish();
    // The paint ends through Finish before the painter ends, the same order TCairoPaint's
    // destructor keeps when painter outlives it.
    painter.end();
    EXPECT_TRUE(PixelNear(image, 2, 10, QColor(255, 0, 0), 0));
    EXPECT_TRUE(PixelNear(image, 7, 10, QColor(0, 0, 255), 0)) << "the painter's drawing covers the first rectangle";
    EXPECT_TRUE(PixelNear(image, 15, 10, QColor(0, 255, 0), 0)) << "and lies under the second";
  }
}

// Qt reads the fourth byte of RGB32 pixels as opaque only when it is 0xFF (a copy onto an
// image with alpha takes it as it is), so drawing in place must keep it on every kind of
// drawing: smoothed edges, translucent fills, gradients, images and text.
TEST(CairoPaint, InPlaceDrawingOnRgb32KeepsPixelsOpaque) {
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  {
    TCairoPaint paint(painter, TRect{0, 0, 60, 60});
    TDgrCanvas& canvas = paint.Canvas();
    canvas.Pen()->SetColor(clBlue);
    canvas.Pen()->SetWidth(1.5);
    canvas.Brush()->SetBrushMode(bmSolid);
    canvas.Brush()->SetColor(clRed);
    // A 60 % transparent fill makes the engine blend, which is the kind of write that could leave
    // a fourth byte below 0xFF.
    canvas.Brush()->SetTransparency(60);
    // Fractional coordinates give partially covered edge pixels, another blended case.
    canvas.Ellipse(3.3, 4.7, 40.2, 38.9);
    canvas.Brush()->SetBrushMode(bmGradient);
    canvas.Brush()->SetGradientMode(gmInOut);
    canvas.Brush()->SetColor2(clYellow);
    canvas.Rectangle(20.5, 20.5, 58, 58);
    const auto font = TestFont(-12);
    // The last argument is the text transparency (60 gives black at 40 % in the transparency test
    // below), so the glyphs are blended as well.
    canvas.DrawString("Wy", *font, TSquare{5, 30, 60, 60}, dhaLeft, vaTop, false, false, 30);
  }
  painter.end();
  int translucent = 0;
  for (int y = 0; y < image.height(); ++y) {
    // The raw 32-bit words are read so that qAlpha sees the stored fourth byte directly.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(line[x]) != 255) ++translucent;
  }
  EXPECT_EQ(translucent, 0);
  // (22, 24) lies inside both the ellipse and the gradient rectangle. It not being white shows
  // that drawing happened, so a count of zero is not merely the result of an empty image.
  EXPECT_FALSE(PixelNear(image, 22, 24, White, 10)) << "something was drawn";
}

TEST(CairoPaint, OnOtherDevicesDrawsIntoItsOwnImageAndHandsItOverAtEndDraw) {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::white);
  QPainter painter(&pixmap);
  TCairoPaint paint(painter, TRect{0, 0, 20, 20});
  // A pixmap is not an image, so the engine draws into an image of its own instead.
  EXPECT_FALSE(paint.Engine->DrawsInPlace());
  FillOnly(paint.Canvas(), clRed);
  paint.Canvas().Rectangle(0, 0, 20, 20);
  EXPECT_TRUE(PixelNear(pixmap.toImage(), 10, 10, White, 0)) << "nothing lands before EndDraw";
  // EndDraw is called directly on the engine, leaving paint.Engine set; the destructor's Finish
  // will call EndDraw once more at scope end.
  paint.Engine->EndDraw();
  EXPECT_TRUE(PixelNear(pixmap.toImage(), 10, 10, QColor(255, 0, 0), 0));
  // The painter clears the pixmap, so a second EndDraw that handed over the red square again would
  // show red.
  painter.fillRect(0, 0, 20, 20, Qt::white);
  paint.Engine->EndDraw();
  // paint is declared after painter, so it is destroyed first, and its final EndDraw still runs on
  // an active painter.
  EXPECT_TRUE(PixelNear(pixmap.toImage(), 10, 10, White, 0)) << "a second EndDraw hands over nothing again";
}

TEST(CairoPaint, InPlaceDrawingKeepsToThePaintersClip) {
  TImageScene scene(40, 40);
  // The translate comes before setClipRegion, so Qt maps the clip through it. Region (0,0,10,10)
  // covers device x 10..19, y 0..9, and (20,20,5,5) covers x 30..34, y 20..24. The inside and
  // outside points below sit on and just past those edges.
  scene.Painter.translate(10, 0);
  scene.Painter.setClipRegion(QRegion(0, 0, 10, 10) + QRegion(20, 20, 5, 5));
  // The paint rect -10..30 maps to device 0..40 under the translate, covering the whole image, so
  // only the clip limits the blue.
  TCairoPaint paint(scene.Painter, TRect{-10, 0, 30, 40});
  FillOnly(paint.Canvas(), clBlue);
  paint.Canvas().Rectangle(-10, 0, 30, 40);
  paint.Finish();
  const QImage& image = scene.Finish();
  for (const QPoint inside : {QPoint(10, 0), QPoint(19, 9), QPoint(30, 20), QPoint(34, 24)})
    EXPECT_TRUE(PixelNear(image, inside.x(), inside.y(), QColor(0, 0, 255), 0)) << inside.x() << "," << inside.y();
  for (const QPoint outside : {QPoint(9, 0), QPoint(20, 5), QPoint(10, 10), QPoint(29, 20), QPoint(35, 25)})
    EXPECT_TRUE(PixelNear(image, outside.x(), outside.y(), White, 0)) << outside.x() << "," << outside.y();
}

TEST(CairoPaint, PaintedAreaFollowsThePainterMapping) {
  TImageScene scene(40, 40);
  // With translate(10, 20), the paint rect 0..10 covers device x 10..19, y 20..29.
  scene.Painter.translate(10, 20);
  TCairoPaint paint(scene.Painter, TRect{0, 0, 10, 10});
  FillOnly(paint.Canvas(), clBlue);
  // The rectangle reaches well past the paint rect. The white checks at x = 21 and x = 8 show that
  // nothing outside device x 10..19 is painted.
  paint.Canvas().Rectangle(-5, -5, 30, 30);
  paint.Finish();
  const QImage& image = scene.Finish();
  EXPECT_TRUE(PixelNear(image, 15, 25, QColor(0, 0, 255), 0));
  EXPECT_TRUE(PixelNear(image, 21, 25, White, 0)) << "the surface covers only the painted area";
  EXPECT_TRUE(PixelNear(image, 8, 25, White, 0));
}

TEST(CairoPaint, SmoothModeSwitchesAntialiasing) {
  for (const TDgrSmoothMode mode : {smAntiAlias, smInactive}) {
    TCairoScene scene(40, 40, 1.0, mode);
    FillOnly(scene.Canvas(), clBlack);
    scene.Canvas().Ellipse(2, 2, 38, 38);
    const QImage& image = scene.Done();
    int partial = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (const int r = image.pixelColor(x, y).red(); r > 10 && r < 245) ++partial;
    if (mode == smAntiAlias) EXPECT_GT(partial, 20);
    else EXPECT_EQ(partial, 0);
  }
}

// --- Contract: order of fill and outline, transforms, arcs ----------------------------------

TEST(CairoContract, OutlineIsDrawnOverTheFillAndEachCanBeHidden) {
  TCairoScene scene(60, 20);
  TDgrCanvas& canvas = scene.Canvas();
  // Only the brush colour is set, not the mode, so the first two rectangles rely on the canvas's
  // default brush mode to fill.
  canvas.Brush()->SetColor(clRed);
  canvas.Pen()->SetColor(clBlue);
  // A 4-unit pen is centred on the edge, spanning x 2..6 around x = 4. Blue at x = 4 therefore
  // shows that the outline was drawn after the fill.
  canvas.Pen()->SetWidth(4);
  canvas.Rectangle(4, 4, 16, 16);
  canvas.Pen()->SetTransparency(100);
  canvas.Rectangle(24, 4, 36, 16);
  canvas.Pen()->SetTransparency(0);
  canvas.Brush()->SetBrushMode(bmClear);
  canvas.Rectangle(44, 4, 56, 16);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 4, 10, QColor(0, 0, 255), 0)) << "the outline covers the fill's edge";
  EXPECT_TRUE(PixelNear(image, 10, 10, QColor(255, 0, 0), 0));
  EXPECT_TRUE(PixelNear(image, 24, 10, QColor(255, 0, 0), 0));
  EXPECT_TRUE(PixelNear(image, 44, 10, QColor(0, 0, 255), 0));
  EXPECT_TRUE(PixelNear(image, 50, 10, White, 0));
}

// Traced: canvas translate (0,0) -> (5,0), engine scale -> (10,0), engine translate -> (20,0). The
// 2-unit-wide rectangle covers device x 20..23. Canvas transforms return 0 on success and nonzero
// on failure, as the no-render-target test shows.
TEST(CairoContract, EngineTransformsAppendCanvasTransformsPrepend) {
  TCairoScene scene(60, 60);
  TDgrPaintEngine& engine = *scene.Engine;
  engine.ScaleTransform(2, 2);
  engine.TranslateTransform(10, 0);  // after the scale: 10 device pixels
  TDgrCanvas& canvas = scene.Canvas();
  EXPECT_EQ(canvas.TranslateTransform(5, 0), 0);  // before the scale: 10 device pixels
  FillOnly(canvas, clBlack);
  canvas.Rectangle(0, 0, 2, 2);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 21, 1, Black, 0)) << "(0,0) -> (5,0) -> (10,0) -> (20,0)";
  EXPECT_TRUE(PixelNear(image, 19, 1, White, 0));
  EXPECT_TRUE(PixelNear(image, 24, 1, White, 0)) << "2 units wide at zoom 2";
}

TEST(CairoContract, RotationTurnsClockwiseAboutTheCentre) {
  TCairoScene scene(40, 40);
  TDgrCanvas& canvas = scene.Canvas();
  // With y pointing down, 90 degrees about (20, 20) takes the rectangle spanning x 30..38, y
  // 18..22 to x 18..22, y 30..38. That is why (20, 34) is black and the unturned spot (34, 20) is
  // white.
  canvas.RotateTransform(90, TDot{20, 20});
  FillOnly(canvas, clBlack);
  canvas.Rectangle(30, 18, 38, 22);  // right of the centre, turned to below it
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 20, 34, Black, 0));
  EXPECT_TRUE(PixelNear(image, 34, 20, White, 0));
}

TEST(CairoContract, ArcAnglesRunClockwiseFromTheXAxis) {
  TCairoScene scene(44, 44);
  TDgrCanvas& canvas = scene.Canvas();
  canvas.Pen()->SetWidth(3);
  auto path = canvas.CreatePath();
  // Box 2..42 gives centre (22, 22) and radius 20. At 45 degrees the arc passes about (36.1,
  // 36.1), below the centre since y grows downward, while (36, 7) lies at -45 degrees. The 60
  // tolerance allows for partial coverage under the 3-unit pen.
  EXPECT_EQ(path->AddArc(2, 2, 40, 40, 0, 90), 0);
  canvas.DrawPath(*path);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 36, 36, Black, 60)) << "the arc passes the lower right";
  EXPECT_TRUE(PixelNear(image, 36, 7, White, 0)) << "not the upper right";
}

TEST(CairoContract, WholeTurnArcIsDrawnAsAlmostAFullEllipse) {
  // The path is used on its own, without a canvas or render target.
  TD2DGraphicsPath path;
  path.AddArc(0, 0, 40, 20, 0, 360);
  EXPECT_TRUE(path.IsVisible(20, 10));
  TD2DGraphicsPath none;
  none.AddArc(0, 0, 40, 20, 0, 0);
  EXPECT_GT(none.GetPointCount(), 0) << "no sweep still traces a hair short of a turn";
  // A zero-width box returns a nonzero status (2 here) rather than adding a figure.
  EXPECT_EQ(path.AddArc(0, 0, 0, 20, 0, 90), 2) << "no width is refused";
}

// The canvas keeps one saved state, and each save replaces it. Traced: 10, save (10), 20, save
// (20), 30, restore gives 20, so the rectangle lands at x 20..21. With a stack of saves it would
// land at x 10..11, which is why (11, 5) must stay white.
TEST(CairoContract, SingleSaveSlotKeepsOnlyTheLastSave) {
  TCairoScene scene(40, 10);
  TD2DCanvas& canvas = scene.D2D();
  canvas.TranslateTransform(10, 0);
  canvas.SaveDrawingState();
  canvas.TranslateTransform(10, 0);
  canvas.SaveDrawingState();  // overwrites
  canvas.TranslateTransform(10, 0);
  canvas.RestoreDrawingState();
  FillOnly(canvas, clBlack);
  canvas.Rectangle(0, 0, 2, 10);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 21, 5, Black, 0));
  EXPECT_TRUE(PixelNear(image, 11, 5, White, 0));
}

TEST(CairoContract, ResetTransformDropsTheViewTransformUntilRestored) {
  // At zoom 2 the view maps 1 unit to 2 pixels. After ResetTransform the first rectangle covers
  // device x 0..1. The restore brings the zoom back, so the second rectangle covers x 20..23.
  TCairoScene scene(40, 10, 2.0);
  TDgrCanvas& canvas = scene.Canvas();
  canvas.SaveDrawingState();
  EXPECT_EQ(canvas.ResetTransform(), 0);
  FillOnly(canvas, clBlack);
  canvas.Rectangle(0, 0, 2, 10);
  canvas.RestoreDrawingState();
  canvas.Rectangle(10, 0, 12, 10);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 1, 5, Black, 0));
  EXPECT_TRUE(PixelNear(image, 3, 5, White, 0));
  EXPECT_TRUE(PixelNear(image, 23, 5, Black, 0));
}

// --- Contract: clips and status codes -----------------------------------------------------

TEST(CairoClip, OneClipAtATimeAndPlatformRegionsAreRefused) {
  TCairoScene scene(40, 20);
  TD2DCanvas& canvas = scene.D2D();
  // A platform region is refused with a nonzero status and pushes nothing, as the following pkNone
  // check shows.
  EXPECT_NE(canvas.SetClip(QRegion(0, 0, 10, 10)), 0);
  EXPECT_EQ(canvas.PushKind(), pkNone);
  EXPECT_EQ(canvas.SetClip(TSquare{0, 0, 10, 20}), 0);
  EXPECT_EQ(canvas.PushKind(), pkAxisAligned);
  // The first clip stays in force, so the full-width black rectangle below fills only x 0..9.
  EXPECT_NE(canvas.SetClip(TSquare{0, 0, 40, 20}), 0) << "a second clip is a failure, and is not taken";
  FillOnly(canvas, clBlack);
  canvas.Rectangle(0, 0, 40, 20);
  EXPECT_EQ(canvas.ResetClip(), 0);
  EXPECT_EQ(canvas.PushKind(), pkNone);
  // ResetClip with nothing pushed still returns 0.
  EXPECT_EQ(canvas.ResetClip(), 0) << "nothing to pop";
  canvas.Brush()->SetColor(clRed);
  canvas.Rectangle(30, 0, 40, 20);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 5, 10, Black, 0));
  EXPECT_TRUE(PixelNear(image, 20, 10, White, 0));
  EXPECT_TRUE(PixelNear(image, 35, 10, QColor(255, 0, 0), 0)) << "no clip after the reset";
}

TEST(CairoClip, PathClipSurvivesRestoreButNotTheEndOfTheElement) {
  TCairoScene scene(40, 40);
  TD2DCanvas& canvas = scene.D2D();
  auto path = canvas.CreatePath();
  path->AddEllipse(0, 0, 40, 40);
  const auto region = path->CreateRegion();
  // A region made from a path carries no platform region handle, so GetHRGN has no value.
  EXPECT_FALSE(region->GetHRGN(canvas).has_value());
  canvas.SaveDrawingState();
  // A path clip is pushed as a layer (pkLayer), unlike the axis-aligned rectangle clip above.
  canvas.ClipRegion(*region);
  EXPECT_EQ(canvas.PushKind(), pkLayer);
  canvas.TranslateTransform(1, 1);
  canvas.RestoreDrawingState();
  EXPECT_EQ(canvas.PushKind(), pkLayer) << "the clip is no part of the saved state";
  FillOnly(canvas, clBlack);
  canvas.Rectangle(0, 0, 40, 40);
  // Detaching and re-attaching the drawer is the point where a clip held across drawing is
  // dropped, as at the end of an element.
  scene.Drawer->SetPaintEngine(nullptr);
  EXPECT_EQ(canvas.PushKind(), pkNone) << "detaching pops the clip";
  scene.Drawer->SetPaintEngine(scene.Engine.get());
  canvas.Rectangle(0, 0, 4, 4);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 20, 20, Black, 0));
  EXPECT_TRUE(PixelNear(image, 36, 36, White, 0)) << "outside the ellipse";
  EXPECT_TRUE(PixelNear(image, 1, 1, Black, 0)) << "the next drawing is not clipped";
}

TEST(CairoClip, OutlineClipFallsBackToThePathRegion) {
  TCairoScene scene(40, 40);
  TDgrCanvas& canvas = scene.Canvas();
  auto outline = canvas.CreatePath();
  // The triangle's diagonal runs from (40, 0) to (0, 40), so (30, 30), where x + y is 60, lies
  // outside it and (5, 5) inside.
  outline->AddPolygon({{0, 0}, {40, 0}, {0, 40}});
  {
    // The clip lives only as long as this object. Leaving the block removes it, so the red
    // rectangle after the block is drawn unclipped.
    TDgrOutlineClip clip(canvas, *outline);
    FillOnly(canvas, clBlack);
    canvas.Rectangle(0, 0, 40, 40);
  }
  canvas.Brush()->SetColor(clRed);
  canvas.Rectangle(36, 36, 40, 40);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 5, 5, Black, 0));
  EXPECT_TRUE(PixelNear(image, 30, 30, White, 0));
  EXPECT_TRUE(PixelNear(image, 38, 38, QColor(255, 0, 0), 0)) << "the outline clip was undone";
}

TEST(CairoClip, WithoutARenderTargetOperationsFail) {
  // A default-constructed canvas has no render target, so each operation below returns a nonzero
  // status.
  TD2DCanvas canvas;
  EXPECT_EQ(canvas.Direct2DCanvas(), nullptr);
  EXPECT_NE(canvas.TranslateTransform(1, 1), 0);
  EXPECT_NE(canvas.ScaleTransform(2, 2), 0);
  EXPECT_NE(canvas.RotateTransform(10), 0);
  EXPECT_NE(canvas.ResetTransform(), 0);
  EXPECT_NE(canvas.SetClip(TSquare{0, 0, 1, 1}), 0);
  // Rectangle returns no status, so this call is expected simply to do nothing.
  canvas.Rectangle(0, 0, 10, 10);  // draws nothing, fails nothing
}

TEST(CairoClip, ACanvasOnItsOwnHandleDrawsAtOnce) {
  TImageScene scene(20, 20);
  // A canvas built on a painter draws straight through it, with no engine or EndDraw, so
  // scene.Image shows the fill at once. clGreen is checked as (0, 128, 0).
  TD2DCanvas canvas(&scene.Painter);
  FillOnly(canvas, clGreen);
  canvas.Rectangle(0, 0, 10, 10);
  EXPECT_TRUE(PixelNear(scene.Image, 5, 5, QColor(0, 128, 0), 0));
  // A null handle drops the render target again.
  canvas.SetHandle(nullptr);
  EXPECT_EQ(canvas.Direct2DCanvas(), nullptr);
}

// --- Paths and regions ----------------------------------------------------------------------

TEST(CairoPath, FiguresFillModesAndQueries) {
  TD2DGraphicsPath path;
  EXPECT_EQ(path.GetPointCount(), 0);
  EXPECT_FALSE(path.IsVisible(5, 5));
  path.AddRectangle(TSquare{0, 0, 20, 20});
  // The second square lies inside the first. Under alternate filling its area is enclosed twice
  // and counts as outside. Under fmWinding, (10, 10) counts as inside.
  path.AddRectangle(TSquare{5, 5, 15, 15});
  EXPECT_GT(path.GetPointCount(), 0);
  EXPECT_TRUE(path.IsVisible(2, 2));
  EXPECT_FALSE(path.IsVisible(10, 10)) << "alternate filling leaves the inner square open";
  path.SetFillMode(fmWinding);
  EXPECT_TRUE(path.IsVisible(10, 10));
  path.Reset();
  EXPECT_EQ(path.GetPointCount(), 0);
  // Lines join the current figure; StartFigure begins a new one.
  path.AddLine(0, 0, 10, 0);
  // The second line joins the same figure, so closing it gives the square 0..10 that contains (5,
  // 5).
  path.AddLine(10, 10, 0, 10);
  path.CloseFigure(true);
  EXPECT_TRUE(path.IsVisible(5, 5));
  // A new figure holding a single line encloses nothing, so (25, 5) is not inside.
  path.StartFigure();
  path.AddLine(20, 0, 30, 0);
  EXPECT_FALSE(path.IsVisible(25, 5));
}

TEST(CairoPath, RegionVisibilityIsByBoundingBox) {
  TD2DGraphicsPath path;
  path.AddEllipse(0, 0, 100, 100);
  const auto region = path.CreateRegion();
  // (1..5, 1..5) lies outside the circle of radius 50 about (50, 50) but inside its box, so
  // IsVisible on the region tests the bounding box, not the exact outline.
  EXPECT_TRUE(region->IsVisible(TSquare{1, 1, 5, 5})) << "outside the ellipse, inside its box";
  EXPECT_FALSE(region->IsVisible(TSquare{101, 0, 120, 20}));
  path.Reset();
  // The region is unaffected by the path being reset afterwards.
  EXPECT_TRUE(region->IsVisible(TSquare{40, 40, 60, 60})) << "the region keeps the path as it was";
}

TEST(CairoPath, DrawerMapsAndTurnsThePathsOwnTransformNotItsStroke) {
  TCairoScene scene(100, 100);
  // The source square 0..100 is placed on 20..80 and turned 90 degrees, a scale of 0.6. The top
  // edge of the source therefore becomes the right edge, x = 80 from y 20 to 80.
  scene.Place(TSquare{20, 20, 80, 80}, 90);
  TDgrCanvas& canvas = scene.Canvas();
  canvas.Pen()->SetWidth(2);
  canvas.Brush()->SetBrushMode(bmClear);
  auto path = canvas.CreatePath();
  path->AddLine(0, 0, 100, 0);  // the top edge of the source square
  // TransformPath gives the path its own placement matrix. The engine path's TransMatrix is then
  // read back to check the mapped start point.
  scene.Drawer->TransformPath(*path);
  auto* d2dPath = dynamic_cast<TD2DGraphicsPath*>(path.get());
  ASSERT_NE(d2dPath, nullptr);
  const QPointF start = d2dPath->TransMatrix().map(QPointF(0, 0));
  EXPECT_NEAR(start.x(), 80, 1e-9) << "top-left turned a quarter clockwise goes to the top-right";
  EXPECT_NEAR(start.y(), 20, 1e-9);
  canvas.DrawPath(*path);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 80, 50, Black, 0));
  // Scaling the 2-unit stroke by 0.6 would make it 1.2 pixels. (82, 50) being white while (80, 50)
  // is black shows the width stays 2 device pixels.
  EXPECT_TRUE(PixelNear(image, 82, 50, White, 0)) << "the stroke stays 2 units wide under the 0.6 scale";
  EXPECT_TRUE(PixelNear(image, 50, 20, White, 0));
}

// --- Pens -----------------------------------------------------------------------------------

TEST(CairoPen, WidthIsInWorldUnitsAndThinPensShow) {
  TCairoScene scene(40, 40, 2.0);
  TDgrCanvas& canvas = scene.Canvas();
  canvas.Pen()->SetWidth(4);
  canvas.DrawLine(0, 5, 20, 5);
  // 0.1 units is 0.2 device pixels at zoom 2, and the line sits at y = 15 units, device row 30.
  // Rows 29..30 therefore hold exactly one dark pixel in that column.
  canvas.Pen()->SetWidth(0.1);
  canvas.DrawLine(0, 15, 20, 15);
  const QImage& image = scene.Done();
  // Centred on y = 5 units, half a unit down (pixel centres on whole units): rows 7 to 14.
  EXPECT_TRUE(PixelNear(image, 10, 6, White, 0));
  EXPECT_TRUE(PixelNear(image, 10, 7, Black, 0));
  EXPECT_TRUE(PixelNear(image, 10, 14, Black, 0));
  EXPECT_TRUE(PixelNear(image, 10, 15, White, 0)) << "8 device pixels wide at zoom 2";
  EXPECT_EQ(DarkPixels(image, QRect(10, 29, 1, 2)), 1) << "a pen thinner than a pixel still shows, one pixel wide";
}

TEST(CairoPen, DashesScaleWithTheWidthAndClearPensHide) {
  TCairoScene scene(64, 20);
  TD2DCanvas& canvas = scene.D2D();
  TPen dashed;
  dashed.SetStyle(psDash);
  dashed.SetWidth(2);
  canvas.Pen()->Assign(&dashed);
  // D2DPen exposes the engine's own pen, which reflects the style assigned through the generic
  // pen.
  EXPECT_EQ(canvas.D2DPen()->PenStyle(), psDash);
  canvas.DrawLine(0, 5, 64, 5);
  TPen clear;
  clear.SetStyle(psClear);
  // A psClear pen draws nothing whatever its width, which the empty band of rows 10..19 checks.
  clear.SetWidth(4);
  canvas.Pen()->Assign(&clear);
  canvas.DrawLine(0, 14, 64, 14);
  const QImage& image = scene.Done();
  // Dashes of 6 and gaps of 2 pixels (3 and 1 pen widths), starting with a dash.
  const std::array<bool, 16> expected{true, true, true, true, true, true, false, false,
                                      true, true, true, true, true, true, false, false};
  for (int x = 0; x < 16; ++x)
    EXPECT_EQ(image.pixelColor(x, 5).red() < 128, expected[static_cast<size_t>(x)]) << "x " << x;
  EXPECT_EQ(DarkPixels(image, QRect(0, 10, 64, 10)), 0);
}

TEST(CairoPen, AssignCopiesTheStyleOfAnotherEnginePen) {
  TD2DPen source;
  source.SetPenStyle(psDot);
  source.SetWidth(3);
  TD2DPen copy;
  // Assign is between two engine pens here, and it carries both style and width over.
  copy.Assign(&source);
  EXPECT_EQ(copy.PenStyle(), psDot);
  EXPECT_EQ(copy.Width(), 3);
}

// --- Brushes --------------------------------------------------------------------------------

TEST(CairoBrush, SolidTransparencyIsAppliedOnce) {
  TCairoScene scene(20, 20);
  TDgrCanvas& canvas = scene.Canvas();
  FillOnly(canvas, clBlack);
  canvas.Brush()->SetTransparency(50);
  canvas.Rectangle(0, 0, 20, 20);
  // Black at 50 % over white gives about 128. A second application of the transparency would give
  // about 191, outside the tolerance of 1.
  EXPECT_TRUE(PixelNear(scene.Done(), 10, 10, QColor(128, 128, 128), 1));
}

TEST(CairoBrush, HatchIsAnEightPixelPatternOnOpaqueWhite) {
  const struct {
    TBrushStyle Style;
    QPoint Marked;
    QPoint Blank;
  } cases[] = {{bsHorizontal, {5, 3}, {5, 4}}, {bsVertical, {4, 6}, {5, 6}}, {bsFDiagonal, {2, 2}, {2, 3}},
               {bsBDiagonal, {7, 0}, {0, 0}},  {bsCross, {1, 3}, {1, 1}},   {bsDiagCross, {6, 1}, {5, 1}}};
  for (const auto& c : cases) {
    TImageScene scene(16, 16);
    // The image starts black, so each expected white blank pixel must come from the hatch's own
    // opaque white background, not from the image.
    scene.Image.fill(Qt::black);
    const auto engine = CreatePaintEngine(dglDirect2D, &scene.Painter, TRect{0, 0, 16, 16});
    TD2DBlockDrawer drawer;
    // The drawer is created and attached by hand here, then detached before EndDraw, the same
    // order TCairoPaint::Finish keeps.
    drawer.SetPaintEngine(engine.get());
    TDgrCanvas& canvas = *drawer.Canvas();
    TBrush hatch;
    hatch.SetStyle(c.Style);
    hatch.SetColor(clRed);
    canvas.Brush()->Assign(&hatch);
    canvas.Brush()->SetColor2(clBlue);  // not used by this engine
    canvas.Pen()->SetTransparency(100);
    canvas.Rectangle(0, 0, 16, 16);
    drawer.SetPaintEngine(nullptr);
    engine->EndDraw();
    const QImage& image = scene.Finish();
    // Each marked pixel is checked again 8 pixels right and down, which tests the 8-pixel period
    // of the pattern.
    const QPoint again = c.Marked + QPoint(8, 8);
    EXPECT_TRUE(PixelNear(image, c.Marked.x(), c.Marked.y(), QColor(255, 0, 0), 0)) << int(c.Style);
    EXPECT_TRUE(PixelNear(image, again.x(), again.y(), QColor(255, 0, 0), 0)) << int(c.Style);
    EXPECT_TRUE(PixelNear(image, c.Blank.x(), c.Blank.y(), White, 0)) << int(c.Style);
  }
}

TEST(CairoBrush, LinearGradientsRunFromTheFirstToTheSecondColour) {
  const struct {
    TDgrGradientMode Mode;
    QPoint First;
    QPoint Second;
  } cases[] = {{gmTopBottom, {50, 1}, {50, 98}},  {gmBottomTop, {50, 98}, {50, 1}}, {gmLeftRight, {1, 50}, {98, 50}},
               {gmRightLeft, {98, 50}, {1, 50}},  {gmLeftTop, {1, 1}, {98, 98}},    {gmRightTop, {98, 1}, {1, 98}},
               {gmLeftBottom, {1, 98}, {98, 1}},  {gmRightBottom, {98, 98}, {1, 1}}};
  for (const auto& c : cases) {
    const QImage image = GradientSquare(c.Mode);
    // Samples at 1 and 98 lie near, not on, the ends of the gradient, hence the tolerance of 12.
    EXPECT_TRUE(PixelNear(image, c.First.x(), c.First.y(), QColor(255, 0, 0), 12)) << int(c.Mode);
    EXPECT_TRUE(PixelNear(image, c.Second.x(), c.Second.y(), QColor(0, 0, 255), 12)) << int(c.Mode);
  }
}

TEST(CairoBrush, CentreModesAreEllipticalWithTheirStopOrder) {
  const struct {
    TDgrGradientMode Mode;
    QColor Centre;
    QPoint Edge;
    QColor AtEdge;
  } cases[] = {{gmInOut, {255, 0, 0}, {50, 1}, {0, 0, 255}},     {gmOutIn, {0, 0, 255}, {50, 1}, {255, 0, 0}},
               {gmHorzInOut, {255, 0, 0}, {50, 1}, {0, 0, 255}}, {gmHorzOutIn, {0, 0, 255}, {50, 1}, {255, 0, 0}},
               {gmVertInOut, {255, 0, 0}, {1, 50}, {0, 0, 255}}, {gmVertOutIn, {0, 0, 255}, {1, 50}, {255, 0, 0}}};
  for (const auto& c : cases) {
    const QImage image = GradientSquare(c.Mode);
    // Every centre mode is checked at the middle and at one edge: in-out modes have the first
    // colour at the centre and out-in modes the second.
    EXPECT_TRUE(PixelNear(image, 50, 50, c.Centre, 12)) << int(c.Mode);
    EXPECT_TRUE(PixelNear(image, c.Edge.x(), c.Edge.y(), c.AtEdge, 12)) << int(c.Mode);
  }
  // In-out: the corners lie outside the ellipse and keep the outer colour (elliptical, not
  // rectangular, rings).
  const QImage image = GradientSquare(gmInOut);
  EXPECT_TRUE(PixelNear(image, 10, 10, QColor(0, 0, 255), 0));
  // (10, 10) and (50, 8) are about equally far in from the square's border. They differ only
  // because the rings are ellipses: (10, 10) is outside and pure blue, (50, 8) inside and not.
  EXPECT_FALSE(PixelNear(image, 50, 8, QColor(0, 0, 255), 12)) << "inside the ellipse on the same ring of a square";
}

TEST(CairoBrush, GradientTurnsWithTheShape) {
  // The square is turned 90 degrees, so the top-bottom gradient's red start moves to the right
  // edge, x = 98.
  const QImage image = GradientSquare(gmTopBottom, 90);
  EXPECT_TRUE(PixelNear(image, 98, 50, QColor(255, 0, 0), 12)) << "the top edge turned to the right";
  EXPECT_TRUE(PixelNear(image, 1, 50, QColor(0, 0, 255), 12));
}

TEST(CairoBrush, TextureTilesTheTexturePicture) {
  TD2DGraphic graphic;
  graphic.LoadFromStream(Png(SmallPicture()));
  TCairoScene scene(8, 4);
  TDgrCanvas& canvas = scene.Canvas();
  canvas.Brush()->Texture()->SetGraphic(&graphic);
  canvas.Brush()->SetBrushMode(bmTexture);
  canvas.Pen()->SetTransparency(100);
  // The 4 x 2 picture tiles the 8 x 4 rectangle at its own size. Traced: (5, 0) is picture pixel
  // (1, 0), red, and (4, 3) is picture pixel (0, 1), blue, in the second tile.
  canvas.Rectangle(0, 0, 8, 4);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 5, 0, QColor(255, 0, 0), 0));
  EXPECT_TRUE(PixelNear(image, 4, 3, QColor(0, 0, 255), 0)) << "the picture repeats";
}

// --- Text -----------------------------------------------------------------------------------

TEST(CairoText, BoundsFollowTheAlignment) {
  // Measuring needs no render target; this canvas has none.
  TD2DCanvas canvas;
  const auto font = TestFont(-16);
  const TSquare box{0, 0, 300, 100};
  const TSquare left = canvas.StringBounds("Text", *font, box, dhaLeft, vaTop, false, false);
  const TSquare center = canvas.StringBounds("Text", *font, box, dhaCenter, vaCenter, false, false);
  const TSquare right = canvas.StringBounds("Text", *font, box, dhaRight, vaBottom, false, false);
  EXPECT_NEAR(left.Left, 0, 0.5);
  EXPECT_NEAR(left.Top, 0, 0.5);
  EXPECT_GT(left.Width(), 20);
  EXPECT_NEAR((center.Left + center.Right) / 2, 150, 0.5);
  EXPECT_NEAR((center.Top + center.Bottom) / 2, 50, 0.5);
  EXPECT_NEAR(right.Right, 300, 0.5);
  EXPECT_NEAR(right.Bottom, 100, 0.5);
  // Alignment moves the bounds but does not change their width.
  EXPECT_NEAR(right.Width(), left.Width(), 1e-6);
  // With right to left set, dhaLeft puts the text at the right end of the box.
  const TSquare reversed = canvas.StringBounds("Text", *font, box, dhaLeft, vaTop, false, true);
  EXPECT_NEAR(reversed.Right, 300, 0.5) << "near is the right side when reading right to left";
}

// Layouts are kept per canvas: a text drawn again is not laid out again, and whatever the
// layout depends on makes a new one, also after older layouts were dropped.
TEST(CairoText, KeptLayoutsAnswerAsFreshOnes) {
  struct TCase {
    QString Text;
    int Height;
    TFontStyles Style;
    TSquare Box;
    TDgrHAlign HAlign;
    TVertAlign VAlign;
    bool Wrap;
    bool RightToLeft;
  };
  const QString words = QStringLiteral("several words that wrap");
  // Each case differs from the one before it in one input: wrap, box width, box position,
  // alignment, reading order, height, bold, then the text itself.
  const TCase cases[] = {
      {words, -14, {}, {0, 0, 80, 60}, dhaLeft, vaTop, false, false},
      {words, -14, {}, {0, 0, 80, 60}, dhaLeft, vaTop, true, false},
      {words, -14, {}, {0, 0, 120, 60}, dhaLeft, vaTop, true, false},
      {words, -14, {}, {10, 5, 130, 65}, dhaLeft, vaTop, true, false},
      {words, -14, {}, {0, 0, 120, 60}, dhaCenter, vaCenter, true, false},
      {words, -14, {}, {0, 0, 120, 60}, dhaRight, vaBottom, true, false},
      {words, -14, {}, {0, 0, 120, 60}, dhaLeft, vaTop, true, true},
      {words, -20, {}, {0, 0, 120, 60}, dhaLeft, vaTop, true, false},
      {words, -14, TFontStyles(fsBold), {0, 0, 120, 60}, dhaLeft, vaTop, true, false},
      {QStringLiteral("other"), -14, {}, {0, 0, 120, 60}, dhaLeft, vaTop, true, false},
  };
  TD2DCanvas kept;
  for (int round = 0; round < 2; ++round)
    for (const TCase& c : cases) {
      const auto font = TestFont(c.Height, c.Style);
      // A new canvas per case has no kept layouts, so its bounds are the reference that the kept
      // canvas must match exactly.
      TD2DCanvas fresh;
      const TSquare expected = fresh.StringBounds(c.Text, *font, c.Box, c.HAlign, c.VAlign, c.Wrap, c.RightToLeft);
      const TSquare actual = kept.StringBounds(c.Text, *font, c.Box, c.HAlign, c.VAlign, c.Wrap, c.RightToLeft);
      // &c - cases is the index of the current case in the array.
      EXPECT_EQ(actual, expected) << "round " << round << ", case " << (&c - cases);
    }
  // The moved box shares the layout of the one before it; the other nine layouts are more
  // than the canvas keeps, so the second round lays them out again.
  EXPECT_EQ(kept.TextLayoutCount(), 2 * (std::size(cases) - 1));

  TD2DCanvas canvas;
  const auto font = TestFont(-14);
  // Three identical calls on one canvas must add only one layout to the count.
  for (int i = 0; i < 3; ++i) canvas.StringBounds(words, *font, TSquare{0, 0, 80, 60}, dhaLeft, vaTop, true, false);
  EXPECT_EQ(canvas.TextLayoutCount(), 1u) << "the same text in the same box is laid out once";
}

TEST(CairoText, WrapsAtTheBoxWidthOnlyWhenAsked) {
  TD2DCanvas canvas;
  const auto font = TestFont(-14);
  const QString text = QStringLiteral("several words that do not fit on one line");
  const TSquare box{0, 0, 80, 20};
  const TSquare wrapped = canvas.StringBounds(text, *font, box, dhaLeft, vaTop, true, false);
  const TSquare single = canvas.StringBounds(text, *font, box, dhaLeft, vaTop, false, false);
  // Wrapped lines stay within the 80-unit box width (half a unit of slack). The unwrapped line
  // runs well past it, over 200.
  EXPECT_LE(wrapped.Width(), 80.5);
  EXPECT_GT(wrapped.Height(), 3 * single.Height());
  EXPECT_GT(single.Width(), 200);
  // Both \r\n and \n break a line even without wrapping, giving three lines, each as tall as the
  // single line.
  const TSquare lines = canvas.StringBounds(QStringLiteral("one\r\ntwo\nthree"), *font, box, dhaLeft, vaTop, false, false);
  EXPECT_NEAR(lines.Height(), 3 * single.Height(), 0.5);
}

TEST(CairoText, DrawsWhereTheBoundsSayInTheFontSize) {
  TCairoScene scene(200, 60);
  TD2DCanvas& canvas = scene.D2D();
  const auto font = TestFont(-20);
  const TSquare box{0, 0, 200, 60};
  const TSquare bounds = canvas.StringBounds("Hello", *font, box, dhaCenter, vaCenter, false, false);
  canvas.DrawString("Hello", *font, box, dhaCenter, vaCenter, false, false, 0);
  const QImage& image = scene.Done();
  // The bounds are grown to whole pixels before counting, so partially covered edge pixels are
  // included.
  const QRect inside = QRectF(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()).toAlignedRect();
  EXPECT_GT(DarkPixels(image, inside), 60);
  // Every dark pixel in the image falls within the bounds grown by one pixel, so the drawn text
  // sits where StringBounds places it.
  EXPECT_EQ(DarkPixels(image, QRect(0, 0, 200, 60)), DarkPixels(image, inside.adjusted(-1, -1, 1, 1)));
  EXPECT_NEAR(bounds.Height(), 23.3, 2.5) << "a 20 pixel font";
}

TEST(CairoText, StrikeOutIsDrawnAndUnderlineIsCutAtTheBox) {
  const auto plain = TestFont(-20);
  const auto struck = TestFont(-20, TFontStyles(fsStrikeOut));
  const auto underlined = TestFont(-20, TFontStyles(fsUnderline));
  TCairoScene scene(300, 40);
  TD2DCanvas& canvas = scene.D2D();
  canvas.DrawString("__", *plain, TSquare{0, 0, 100, 40}, dhaLeft, vaTop, false, false, 0);
  canvas.DrawString("__", *struck, TSquare{100, 0, 200, 40}, dhaLeft, vaTop, false, false, 0);
  canvas.DrawString("WWWWWWWW", *underlined, TSquare{200, 0, 240, 40}, dhaLeft, vaTop, false, false, 0);
  const QImage& image = scene.Done();
  // The same underscores struck out must add more than 10 dark pixels, which comes from the strike
  // line.
  EXPECT_GT(DarkPixels(image, QRect(100, 0, 100, 40)), DarkPixels(image, QRect(0, 0, 100, 40)) + 10);
  EXPECT_GT(DarkPixels(image, QRect(200, 0, 40, 40)), 50);
  // Eight W's at 20 pixels are far wider than the 40-unit box, yet nothing dark appears from x =
  // 241 on. So the glyphs and the underline are both cut at the box, with one pixel of slack.
  EXPECT_EQ(DarkPixels(image, QRect(241, 0, 59, 40)), 0) << "underlined text stops at its box";
}

TEST(CairoText, TransparencyFadesTheTextAndEmptyTextDrawsNothing) {
  TCairoScene scene(200, 40);
  TD2DCanvas& canvas = scene.D2D();
  const auto font = TestFont(-30);
  canvas.DrawString("", *font, TSquare{0, 0, 100, 40}, dhaLeft, vaTop, false, false, 0);
  canvas.DrawString("I", *font, TSquare{100, 0, 200, 40}, dhaLeft, vaTop, false, false, 60);
  const QImage& image = scene.Done();
  EXPECT_EQ(DarkPixels(image, QRect(0, 0, 100, 40)), 0);
  int darkest = 255;
  for (int y = 0; y < 40; ++y)
    for (int x = 100; x < 200; ++x) darkest = std::min(darkest, image.pixelColor(x, y).red());
  // Transparency 60 leaves 40 % opacity: 255 x 0.6 = 153 for the darkest pixel of the black
  // stroke.
  EXPECT_NEAR(darkest, 153, 4) << "black at 40 % over white";
}

TEST(CairoText, AliasedTextRenderingLeavesNoGreyPixels) {
  for (const TDgrTextRenderingMode mode : {tmAntiAlias, tmNormal}) {
    TCairoScene scene(120, 40);
    // The text rendering mode is set on the engine, not the canvas, and it applies to the
    // following DrawString.
    scene.Engine->SetTextRenderingMode(mode);
    scene.D2D().DrawString("Wave", *TestFont(-24), TSquare{0, 0, 120, 40}, dhaLeft, vaTop, false, false, 0);
    const QImage& image = scene.Done();
    int grey = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 120; ++x)
        if (const int r = image.pixelColor(x, y).red(); r > 20 && r < 235) ++grey;
    if (mode == tmNormal) EXPECT_EQ(grey, 0);
    else EXPECT_GT(grey, 10);
  }
}

// --- Images ---------------------------------------------------------------------------------

TEST(CairoGraphic, PixelSizesAndTheFileBytes) {
  const QByteArray png = Png(SmallPicture());
  TD2DGraphic graphic;
  graphic.LoadFromStream(png);
  EXPECT_EQ(graphic.Width(), 4);
  EXPECT_EQ(graphic.Height(), 2);
  // Saving gives back exactly the bytes that were loaded.
  EXPECT_EQ(graphic.SaveToStream(), png);
  TD2DCanvas canvas;
  auto made = canvas.CreateGraphic();
  // qobject_cast works only on QObject types declared with Q_OBJECT, so this checks the exact
  // class the canvas makes.
  EXPECT_NE(qobject_cast<TD2DGraphic*>(made.get()), nullptr);
}

TEST(CairoGraphic, StreamsCanNameTheEngineGraphicClass) {
  // The formats are registered before the class name is looked up.
  RegisterDgrPictureFormats();
  const auto graphic = CreateGraphicByClassName(QStringLiteral("TD2DGraphic"));
  ASSERT_NE(graphic, nullptr);
  EXPECT_NE(qobject_cast<TD2DGraphic*>(graphic.get()), nullptr);
}

TEST(CairoGraphic, StretchDrawRoundsTheRectangleAndKeysTheColourPerDraw) {
  TD2DGraphic graphic;
  graphic.LoadFromStream(Png(SmallPicture()));
  TCairoScene scene(80, 20);
  TDgrCanvas& canvas = scene.Canvas();
  // The first draw is on the right half at 50 % transparency with the colour key on. The second
  // draw repeats the picture without the key, showing the key applies to one draw only.
  canvas.StretchDraw(TSquare{40, 0, 80, 20}, &graphic, 50, true);
  // 0.4 and 39.6 round to 0 and 40, so the picture covers x 0..39 with each source pixel 10 x 10.
  // Traced: (0, 0) is source (0, 0), red; (20, 16) is source (2, 1), green; (3, 16) is source (0,
  // 1), blue.
  canvas.StretchDraw(TSquare{0.4, 0.4, 39.6, 19.6}, &graphic, 0, false);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 0, 0, QColor(255, 0, 0), 0)) << "the corner rounds to (0, 0)";
  EXPECT_TRUE(PixelNear(image, 20, 16, QColor(0, 255, 0), 0));
  EXPECT_TRUE(PixelNear(image, 3, 16, QColor(0, 0, 255), 0)) << "drawn again without the key";
  // Red at 50 % over white: red stays 255 and green and blue become 127.5, about 128.
  EXPECT_TRUE(PixelNear(image, 60, 3, QColor(255, 128, 128), 2)) << "half transparent";
  EXPECT_TRUE(PixelNear(image, 43, 16, White, 0)) << "the bottom-left colour is keyed out";
}

TEST(CairoGraphic, OtherGraphicsDrawAndEngineGraphicsDrawOnTheRasterCanvas) {
  TBitmap bitmap;
  bitmap.SetImage(SmallPicture());
  TCairoScene scene(40, 20);
  // A TBitmap is not an engine graphic, so the key flag has no effect and the blue pixel at (3,
  // 16) stays.
  scene.Canvas().StretchDraw(TSquare{0, 0, 40, 20}, &bitmap, 0, true);
  EXPECT_TRUE(PixelNear(scene.Done(), 3, 16, QColor(0, 0, 255), 0)) << "no colour key for other graphics";

  TD2DGraphic graphic;
  graphic.LoadFromStream(Png(SmallPicture()));
  TImageScene raster(40, 20);
  TCanvas canvas(&raster.Painter);
  // An engine graphic drawn on the raster canvas: 40 x 20 over a 4 x 2 picture, so (20, 3) is
  // source (2, 0), red, and (20, 16) is source (2, 1), green.
  graphic.Draw(canvas, TRect{0, 0, 40, 20});
  // The canvas is unbound before the scene finishes, so it no longer uses the painter when the
  // scene ends it.
  canvas.Unbind();
  const QImage& image = raster.Finish();
  EXPECT_TRUE(PixelNear(image, 20, 3, QColor(255, 0, 0), 0)) << "plain mode shows the picture";
  EXPECT_TRUE(PixelNear(image, 20, 16, QColor(0, 255, 0), 0));
}

}  // namespace
