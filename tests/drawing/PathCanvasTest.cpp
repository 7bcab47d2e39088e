// Paths, regions, the shape mapping of the element drawer, transforms, clips and the
// single save slot of the path engine.

#include "DrawingTestSupport.h"
#include "drawing/Direct2dClasses.h"

#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {

// The reference dynamic_cast throws std::bad_cast for a path that is not a TGdipGraphicsPath. It
// gives the tests access to the QPainterPath underneath.
const TGdipGraphicsPath& Native(const TDgrGraphicsPath& path) { return dynamic_cast<const TGdipGraphicsPath&>(path); }

// The index counts QPainterPath elements, so curve control points count too.
QPointF ElementPoint(const TDgrGraphicsPath& path, int index) {
  const QPainterPath::Element e = Native(path).GPPath().elementAt(index);
  return QPointF(e.x, e.y);
}

void ExpectPoint(const QPointF& actual, double x, double y) {
  EXPECT_NEAR(actual.x(), x, 1e-9);
  EXPECT_NEAR(actual.y(), y, 1e-9);
}

// --- Paths -------------------------------------------------------------------------------

TEST(GdipPath, AddsJoinTheCurrentFigureUntilANewOneStarts) {
  // Point counts are QPainterPath elements. The first line adds a move and a line. The second adds
  // a joining line from (10, 0) to (10, 10) and then its end, giving 4. After StartFigure the
  // third line begins with its own move, giving 6.
  TGdipGraphicsPath path;
  EXPECT_EQ(path.GetPointCount(), 0);
  path.AddLine(0, 0, 10, 0);
  path.AddLine(10, 10, 0, 10);
  EXPECT_EQ(path.GetPointCount(), 4) << "the second line is joined by an edge from (10,0)";
  path.StartFigure();
  path.AddLine(20, 0, 30, 0);
  EXPECT_EQ(path.GetPointCount(), 6);
  EXPECT_EQ(Native(path).GPPath().elementAt(4).type, QPainterPath::MoveToElement);
}

TEST(GdipPath, CloseFigureClosesWhateverItsArgument) {
  // CloseFigure(false) must still close, so the next line starts a new figure. AddLine adds two
  // elements, hence the MoveTo at count - 2. (8, 2) lies inside the triangle.
  TGdipGraphicsPath path;
  path.AddLines({{0, 0}, {10, 0}, {10, 10}});
  path.CloseFigure(false);
  path.AddLine(100, 100, 110, 100);
  EXPECT_TRUE(path.IsVisible(8, 2));
  EXPECT_EQ(Native(path).GPPath().elementAt(path.GetPointCount() - 2).type, QPainterPath::MoveToElement);
}

TEST(GdipPath, ClosedShapesAreFiguresOfTheirOwn) {
  // The rectangle is its own closed figure, so the next line begins with a MoveTo instead of
  // joining it. (25, 15) is therefore not filled.
  TGdipGraphicsPath path;
  path.AddLine(0, 0, 5, 0);
  path.AddRectangle(TSquare{10, 10, 20, 20});
  path.AddLine(30, 30, 40, 30);
  EXPECT_EQ(Native(path).GPPath().elementAt(path.GetPointCount() - 2).type, QPainterPath::MoveToElement);
  EXPECT_TRUE(path.IsVisible(15, 15));
  EXPECT_FALSE(path.IsVisible(25, 15));
}

TEST(GdipPath, FillModeDecidesNestedFigures) {
  // The default fill is alternate, so the centre of nested squares is empty until fmWinding. Reset
  // must clear both the points and the fill mode.
  TGdipGraphicsPath path;
  path.AddRectangle(TSquare{0, 0, 30, 30});
  path.AddRectangle(TSquare{10, 10, 20, 20});
  EXPECT_FALSE(path.IsVisible(15, 15)) << "alternate filling leaves the inner square empty";
  path.SetFillMode(fmWinding);
  EXPECT_TRUE(path.IsVisible(15, 15));
  path.Reset();
  EXPECT_EQ(path.GetPointCount(), 0);
  path.AddRectangle(TSquare{0, 0, 30, 30});
  path.AddRectangle(TSquare{10, 10, 20, 20});
  EXPECT_FALSE(path.IsVisible(15, 15)) << "a reset path fills alternately again";
}

TEST(GdipPath, ArcAnglesAreClockwiseGeometricAngles) {
  TGdipGraphicsPath path;
  // Ellipse 200 x 100 centred at (100, 50); the ray at 45 degrees goes down and right.
  path.AddArc(0, 0, 200, 100, 45, 90);
  // The start must lie on the 45-degree ray, where x - 100 = y - 50. Solving t^2/100^2 + t^2/50^2
  // = 1 gives t ≈ 44.7, so about (144.7, 94.7). A parametric angle would give (170.7, 85.4), which
  // fails.
  const QPointF start = ElementPoint(path, 0);
  EXPECT_NEAR(start.x() - 100, start.y() - 50, 1e-6);
  EXPECT_GT(start.y(), 50);
  const QPointF end = Native(path).GPPath().currentPosition();
  // Qt's arc ends on its curve approximation, a hundredth of a unit off the exact point.
  EXPECT_NEAR(end.x() - 100, -(end.y() - 50), 0.05) << "ends on the ray at 135 degrees";
  EXPECT_LT(end.x(), 100);
}

// Arcs from axis to axis are built without trigonometry; they must be Qt's own arc curves.
TEST(GdipPath, ArcsBetweenAxesAreQtArcCurves) {
  // The cases include negative sweeps, full turns in both directions, and a start beyond 360
  // degrees.
  const struct {
    double Start, Sweep;
  } cases[] = {{0, 90}, {90, -90}, {180, 180}, {-90, 360}, {270, 90}, {450, -180}, {0, -360}, {-180, 270}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.Start << ", sweep " << c.Sweep);
    TGdipGraphicsPath path;
    path.AddArc(10, 20, 200, 100, c.Start, c.Sweep);
    QPainterPath expected;
    const double start = c.Start * std::numbers::pi / 180;
    // On the axes the parametric point on radii 100 and 50 about (110, 70) equals the geometric
    // one. Qt's arcTo counts positive angles counter-clockwise, so both angles are negated to
    // match the clockwise angles of AddArc.
    expected.moveTo(110 + 100 * std::cos(start), 70 + 50 * std::sin(start));
    expected.arcTo(QRectF(10, 20, 200, 100), -c.Start, -c.Sweep);
    const QPainterPath& actual = Native(path).GPPath();
    // On a count mismatch, ASSERT_EQ leaves the test, so the loop never reads past the shorter
    // path.
    ASSERT_EQ(actual.elementCount(), expected.elementCount());
    for (int i = 0; i < actual.elementCount(); ++i) {
      EXPECT_EQ(actual.elementAt(i).type, expected.elementAt(i).type) << "element " << i;
      EXPECT_NEAR(actual.elementAt(i).x, expected.elementAt(i).x, 1e-6) << "element " << i;
      EXPECT_NEAR(actual.elementAt(i).y, expected.elementAt(i).y, 1e-6) << "element " << i;
    }
  }
}

TEST(GdipPath, RoundRectIsFourCornerArcsLeftOpen) {
  // Corners 40 wide and 20 high give radii 20 and 10. So (1, 1) is cut off, while (20, 1), where
  // the top edge starts, is inside. AddRoundRect alone starts at 100 - 20 = 80 and stops at x = 20
  // after the last arc.
  TGdipGraphicsPath path;
  TGPCanvas canvas;
  canvas.AddRoundRectPath(path, 0, 0, 100, 60, 40, 20);
  EXPECT_TRUE(path.IsVisible(50, 30));
  EXPECT_TRUE(path.IsVisible(50, 1));
  EXPECT_FALSE(path.IsVisible(1, 1)) << "the corner is rounded off";
  EXPECT_TRUE(path.IsVisible(20, 1));
  TGdipGraphicsPath open;
  open.AddRoundRect(0, 0, 100, 60, 40, 20);
  ExpectPoint(ElementPoint(open, 0), 80, 0);
  const QPointF last = open.GPPath().currentPosition();
  EXPECT_NEAR(last.x(), 20, 1e-9) << "the figure ends at the top-left arc, not back at the start";
  EXPECT_NEAR(last.y(), 0, 1e-9);
}

TEST(GdipPath, InvalidInputIsRefusedWithAStatus) {
  // Each bad call returns a nonzero status and adds nothing: empty point lists, a zero-width box,
  // and a NaN start angle.
  TGdipGraphicsPath path;
  EXPECT_NE(path.AddLines({}), 0);
  EXPECT_NE(path.AddPolygon({}), 0);
  EXPECT_NE(path.AddArc(0, 0, 0, 10, 0, 90), 0);
  EXPECT_NE(path.AddArc(0, 0, 10, 10, std::nan(""), 90), 0);
  EXPECT_EQ(path.GetPointCount(), 0);
}

TEST(GdipRegion, RegionFollowsTheTransformInDevicePixels) {
  // At zoom 2 the ellipse (10, 20, 30, 40) covers device x 20 to 80 and y 40 to 120; the +1
  // compensates for QRect's inclusive right and bottom. The path is reset first, so the region
  // must stand alone. (0, 0, 12, 42) overlaps the ellipse near its leftmost point (10, 40); (0, 0,
  // 10, 19) misses it.
  TPathScene scene(200, 200, 2.0);
  auto path = scene.Drawer->CreatePath();
  path->AddEllipse(10, 20, 30, 40);
  const auto region = path->CreateRegion();
  path->Reset();
  const std::optional<QRegion> device = region->GetHRGN(scene.Canvas());
  ASSERT_TRUE(device.has_value());
  const QRect bounds = device->boundingRect();
  EXPECT_NEAR(bounds.left(), 20, 1);
  EXPECT_NEAR(bounds.top(), 40, 1);
  EXPECT_NEAR(bounds.right() + 1, 80, 1);
  EXPECT_NEAR(bounds.bottom() + 1, 120, 1);
  EXPECT_TRUE(region->IsVisible(TSquare{0, 0, 12, 42}));
  EXPECT_FALSE(region->IsVisible(TSquare{0, 0, 10, 19}));
  TGPCanvas detached;
  EXPECT_FALSE(region->GetHRGN(detached).has_value()) << "no graphics context, no platform region";
}

// --- Shape mapping --------------------------------------------------------------------------

TEST(GPBlockDrawer, TransformPathMapsSourceOntoDestThenTurns) {
  // Mapping 100 x 100 onto 200 x 100 gives scales 2 and 1. With the turn, (50, 50) lands on the
  // centre (110, 70) and stays there. (100, 50) first maps to (210, 70), and with y pointing down
  // the offset (100, 0) turns to (0, 100), giving (110, 170).
  TGPBlockDrawer drawer;
  drawer.SetSourceRect(TSquare{0, 0, 100, 100});
  drawer.SetDestRect(TSquare{10, 20, 210, 120});
  EXPECT_DOUBLE_EQ(drawer.Canvas()->ScaleX(), 2.0);
  EXPECT_DOUBLE_EQ(drawer.Canvas()->ScaleY(), 1.0);
  auto path = drawer.CreatePath();
  path->AddLines({{0, 0}, {100, 100}, {50, 50}});
  drawer.TransformPath(*path);
  ExpectPoint(ElementPoint(*path, 0), 10, 20);
  ExpectPoint(ElementPoint(*path, 1), 210, 120);

  drawer.SetRotationCenter(TDot{110, 70});
  drawer.SetAngle(90);
  path->Reset();
  path->AddLines({{50, 50}, {100, 50}});
  drawer.TransformPath(*path);
  ExpectPoint(ElementPoint(*path, 0), 110, 70);
  ExpectPoint(ElementPoint(*path, 1), 110, 170);  // a quarter turn clockwise on screen
}

TEST(GPBlockDrawer, RectanglesWithoutExtentKeepThePreviousMappingButMoveTheBrush) {
  // A zero-width dest makes the rects invalid. The canvas keeps its last valid mapping, but the
  // brush position still follows the dest. A negative-width source also keeps the old mapping
  // after a valid dest.
  TGPBlockDrawer drawer;
  drawer.SetDestRect(TSquare{0, 0, 50, 50});
  const QTransform mapping = drawer.GPCanvas()->TransMatrix();
  drawer.SetDestRect(TSquare{70, 70, 70, 90});
  EXPECT_FALSE(drawer.Canvas()->ValidRects());
  EXPECT_EQ(drawer.GPCanvas()->TransMatrix(), mapping);
  EXPECT_EQ(drawer.Canvas()->Brush()->PositionRect(), (TSquare{70, 70, 70, 90}));
  drawer.SetSourceRect(TSquare{0, 0, -1, 100});
  drawer.SetDestRect(TSquare{0, 0, 10, 10});
  EXPECT_EQ(drawer.GPCanvas()->TransMatrix(), mapping);
}

TEST(GPBlockDrawer, ZeroAngleLeavesPathsUntouched) {
  // With angle 0 the path must compare equal by operator==, even with a rotation centre set, so
  // not even rounding may change it.
  TGPBlockDrawer drawer;
  drawer.SetRotationCenter(TDot{3, 4});
  auto path = drawer.CreatePath();
  path->AddLine(0.1, 0.2, 0.3, 0.7);
  const QPainterPath before = Native(*path).GPPath();
  drawer.RotatePath(*path);
  EXPECT_EQ(Native(*path).GPPath(), before);
}

// --- Engine, attachment, transforms ---------------------------------------------------------

TEST(DrawingRegistry, EnginesByGraphicLib) {
  // dglGDI builds no engine or drawer yet counts as available. GDI+ and Direct2D build objects
  // that report their own library. A library value without an engine must throw this
  // EDirect2DException; ADD_FAILURE runs only if nothing is thrown.
  TImageScene scene(4, 4);
  EXPECT_EQ(CreatePaintEngine(dglGDI, &scene.Painter, TRect{}), nullptr);
  EXPECT_EQ(CreateBlockDrawer(dglGDI), nullptr);
  const auto engine = CreatePaintEngine(dglGDIPlus, &scene.Painter, TRect{});
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GraphicLib(), dglGDIPlus);
  const auto drawer = CreateBlockDrawer(dglGDIPlus);
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->GraphicLib(), dglGDIPlus);
  EXPECT_NE(dynamic_cast<TGPCanvas*>(drawer->Canvas()), nullptr);
  EXPECT_TRUE(IsGraphicLibAvailable(dglDirect2D));
  const auto d2dEngine = CreatePaintEngine(dglDirect2D, &scene.Painter, TRect{});
  ASSERT_NE(d2dEngine, nullptr);
  EXPECT_EQ(d2dEngine->GraphicLib(), dglDirect2D);
  EXPECT_FALSE(d2dEngine->DrawsInPlace());
  const auto d2dDrawer = CreateBlockDrawer(dglDirect2D);
  ASSERT_NE(d2dDrawer, nullptr);
  EXPECT_NE(dynamic_cast<TD2DCanvas*>(d2dDrawer->Canvas()), nullptr);
  try {
    CreatePaintEngine(static_cast<TDgrGraphicLib>(7), &scene.Painter, TRect{});
    ADD_FAILURE() << "no such engine";
  } catch (const EDirect2DException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Direct2D not supported."));
  }
  EXPECT_TRUE(IsGraphicLibAvailable(dglGDI));
}

TEST(GPBlockDrawer, DrawsOnlyWhileAPaintEngineLives) {
  // Without an engine, the drawer draws nothing and does not fail. The engine is destroyed while
  // still attached, so the right half must stay white.
  TImageScene scene(20, 20);
  TGPBlockDrawer drawer;
  drawer.Canvas()->Brush()->SetColor(clRed);
  drawer.Canvas()->Rectangle(0, 0, 20, 20);  // no engine: nothing, no failure
  {
    TGdipPaintEngine engine(&scene.Painter, TRect{});
    drawer.SetPaintEngine(&engine);
    drawer.Canvas()->Rectangle(0, 0, 10, 20);
  }
  // The engine is gone while still attached: the drawer must not reach it.
  drawer.Canvas()->Rectangle(10, 0, 20, 20);
  const QImage& image = scene.Finish();
  EXPECT_TRUE(PixelNear(image, 5, 5, QColor(255, 0, 0)));
  EXPECT_TRUE(PixelNear(image, 15, 5, White));
}

TEST(GdipPaintEngine, EngineComposesAfterAndCanvasBeforeTheExistingTransform) {
  // The scene's zoom is cleared first. Engine transforms apply after the existing one: (1, 0)
  // becomes (2, 0), then (12, 0). Canvas transforms apply before it: shifted by 5, (1, 0) becomes
  // (6, 0), then (22, 0). The 90-degree turn about (1, 1) takes (2, 1) to (1, 2), then to (6, 2),
  // (12, 4) and (22, 4).
  TPathScene scene(10, 10);
  scene.Engine->ResetTransform();
  scene.Engine->ScaleTransform(2, 2);
  scene.Engine->TranslateTransform(10, 0);
  auto* canvas = dynamic_cast<TGPCanvas*>(&scene.Canvas());
  EXPECT_EQ(canvas->GPGraphics()->WorldToDevice().map(QPointF(1, 0)), QPointF(12, 0));
  canvas->TranslateTransform(5, 0);
  EXPECT_EQ(canvas->GPGraphics()->WorldToDevice().map(QPointF(1, 0)), QPointF(22, 0));
  canvas->RotateTransform(90, TDot{1, 1});
  EXPECT_EQ(canvas->GPGraphics()->WorldToDevice().map(QPointF(2, 1)), QPointF(22, 4));
}

TEST(GdipPaintEngine, PageUnitScalesWorldUnitsByTheDeviceResolution) {
  // The image's logical DPI is the device resolution. One inch, or 72 points, maps to dpi pixels;
  // pixels map one to one.
  TImageScene fresh(10, 10);
  TGdipPaintEngine engine(&fresh.Painter, TRect{});
  const double dpi = fresh.Image.logicalDpiX();
  engine.SetPageUnit(dpuInch);
  EXPECT_NEAR(engine.GPGraphics()->WorldToDevice().map(QPointF(1, 0)).x(), dpi, 1e-9);
  engine.SetPageUnit(dpuPoint);
  EXPECT_NEAR(engine.GPGraphics()->WorldToDevice().map(QPointF(72, 0)).x(), dpi, 1e-9);
  engine.SetPageUnit(dpuPixel);
  EXPECT_NEAR(engine.GPGraphics()->WorldToDevice().map(QPointF(7, 0)).x(), 7, 1e-9);
}

TEST(GPCanvas, OneSaveSlotASecondSaveOverwritesTheFirst) {
  // There is a single save slot. The second save, holding the 3-unit shift and the clip, replaces
  // the first. So both restores bring back (0, 0) → (3, 0) with the clip.
  TPathScene scene(10, 10);
  auto* canvas = dynamic_cast<TGPCanvas*>(&scene.Canvas());
  canvas->SaveDrawingState();
  canvas->TranslateTransform(3, 0);
  canvas->SetClip(TSquare{0, 0, 5, 5});
  canvas->SaveDrawingState();
  canvas->TranslateTransform(4, 0);
  canvas->ResetClip();
  canvas->RestoreDrawingState();
  EXPECT_EQ(canvas->GPGraphics()->WorldToDevice().map(QPointF(0, 0)), QPointF(3, 0));
  EXPECT_TRUE(canvas->GPGraphics()->HasClip()) << "the clip comes back with the state";
  canvas->RestoreDrawingState();
  EXPECT_EQ(canvas->GPGraphics()->WorldToDevice().map(QPointF(0, 0)), QPointF(3, 0))
      << "the first saved state was overwritten";
}

TEST(GPCanvas, PlatformRegionClipThenResetLeavesNoClip) {
  // Both calls return 0 on success. The blue fill stays in the 10 x 10 region, so (12, 12) is
  // white. After the reset, the red square draws unclipped.
  TPathScene scene(20, 20);
  TDgrCanvas& canvas = scene.Canvas();
  EXPECT_EQ(canvas.SetClip(QRegion(0, 0, 10, 10)), 0);
  canvas.Brush()->SetColor(clBlue);
  canvas.Pen()->SetTransparency(100);
  canvas.Rectangle(0, 0, 20, 20);
  EXPECT_EQ(canvas.ResetClip(), 0);
  canvas.Brush()->SetColor(clRed);
  canvas.Rectangle(15, 15, 20, 20);
  const QImage& image = scene.Done();
  EXPECT_TRUE(PixelNear(image, 5, 5, QColor(0, 0, 255)));
  EXPECT_TRUE(PixelNear(image, 12, 12, White));
  EXPECT_TRUE(PixelNear(image, 17, 17, QColor(255, 0, 0)));
}

TEST(GPCanvas, LeavesThePaintersOwnStateAsItFoundIt) {
  // The painter's shift and clip must survive the engine, even after a Paint callback moved the
  // painter and threw. EXPECT_THROW also shows that Paint passes the exception on. Drawing starts
  // at device (10, 10), and the 3-unit clip at scale 2 ends at device 16.
  TImageScene scene(40, 40);
  scene.Painter.translate(10, 10);
  scene.Painter.setClipRect(0, 0, 20, 20);
  const QTransform before = scene.Painter.worldTransform();
  {
    TGdipPaintEngine engine(&scene.Painter, TRect{});
    engine.ScaleTransform(2, 2);
    TGPBlockDrawer drawer;
    drawer.SetPaintEngine(&engine);
    drawer.Canvas()->SetClip(TSquare{0, 0, 3, 3});
    drawer.Canvas()->Brush()->SetColor(clRed);
    drawer.Canvas()->Rectangle(0, 0, 30, 30);
    EXPECT_THROW(engine.GPGraphics()->Paint([](QPainter& painter) {
      painter.translate(100, 100);
      throw std::runtime_error("drawing failed");
    }),
                 std::runtime_error);
    drawer.SetPaintEngine(nullptr);
  }
  EXPECT_EQ(scene.Painter.worldTransform(), before);
  // clipBoundingRect is in the painter's own coordinates, so the clip reads back as (0, 0, 20, 20)
  // despite the shift.
  EXPECT_EQ(scene.Painter.clipBoundingRect(), QRectF(0, 0, 20, 20));
  const QImage& image = scene.Finish();
  EXPECT_TRUE(PixelNear(image, 12, 12, QColor(255, 0, 0))) << "engine drawing starts at the painter's origin";
  EXPECT_TRUE(PixelNear(image, 17, 17, White)) << "engine clip: 3 world units = 6 pixels";
  EXPECT_TRUE(PixelNear(image, 35, 35, White)) << "the painter's own clip still applies";
}

}  // namespace
