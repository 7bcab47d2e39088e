/*
 * Checks line geometry and line painting. ArrowFigure turns a head shape, tip, origin, width and
 * length into a figure kind plus points. SegmentCrossing and THelperLine's distance sort are
 * checked directly. The LineDrawing fixture binds a canvas to a white 400 by 300 image and records
 * the client-to-canvas offset. Lines are then drawn either straight onto that canvas or through a
 * paint engine translated by the same offset, and PixelAt reads pixels in client coordinates on
 * both routes.
 */
#include "LineTestSupport.h"
#include "elements/SideLineRouter.h"
#include "platform/Canvas.h"

#include <QImage>
#include <QPainter>
#include "drawing/DgrClasses.h"
#include <gtest/gtest.h>

namespace {

// --- Arrow figures ------------------------------------------------------------------------------

struct FigureCase {
  TArrowShape Shape;
  TArrowFigure::TKind Kind;
  TDotArray Points;
};

class ArrowFigures : public ::testing::TestWithParam<FigureCase> {};

// For the solid arrow, the base lies 20 back from the tip at x 80, and the width of 10 spreads it
// ±5, giving (80, 55) and (80, 45). The angled diamond runs from the tip back to x 80, with its
// sides at the same ±5.
TEST_P(ArrowFigures, HeadOnARightwardLine) {
  // Tip (100, 50), coming from (0, 50); 10 across, 20 along.
  const FigureCase& c = GetParam();
  const TArrowFigure figure = ArrowFigure(c.Shape, {100, 50}, {0, 50}, 10, 20);
  EXPECT_EQ(figure.Kind, c.Kind);
  ASSERT_EQ(figure.Points.size(), c.Points.size());
  for (size_t i = 0; i < c.Points.size(); ++i) {
    EXPECT_NEAR(figure.Points[i].X, c.Points[i].X, 1e-9) << i;
    EXPECT_NEAR(figure.Points[i].Y, c.Points[i].Y, 1e-9) << i;
  }
}

// The diamond is centred on the tip, spanning 95 to 105 along the line and 40 to 60 across it. The
// rectangle and ellipse keep 95, 40 as one corner but end at 106, 61.
INSTANTIATE_TEST_SUITE_P(
    Arrows, ArrowFigures,
    ::testing::Values(FigureCase{asNone, TArrowFigure::afNone, {}},
                      FigureCase{asSolidArrow, TArrowFigure::afPolygon, {{100, 50}, {80, 55}, {80, 45}}},
                      FigureCase{asLineArrow, TArrowFigure::afLines, {{80, 55}, {100, 50}, {80, 45}, {100, 50}}},
                      FigureCase{asDiamond, TArrowFigure::afPolygon, {{95, 50}, {100, 40}, {105, 50}, {100, 60}}},
                      FigureCase{asRectangle, TArrowFigure::afRectangle, {{95, 40}, {106, 61}}},
                      FigureCase{asEllipse, TArrowFigure::afEllipse, {{95, 40}, {106, 61}}},
                      FigureCase{asHalfLine, TArrowFigure::afLines, {{80, 45}, {100, 50}}},
                      FigureCase{asAngledDiamond, TArrowFigure::afPolygon, {{90, 55}, {100, 50}, {90, 45}, {80, 50}}}));

TEST(ArrowFigure, AngledDiamondLiesAlongTheLine) {
  // Going down: the diamond's long axis is vertical, from the tip back one head length.
  const TArrowFigure figure = ArrowFigure(asAngledDiamond, {0, 100}, {0, 0}, 8, 30);
  ASSERT_EQ(figure.Points.size(), 4u);
  // The bounds start at opposite extremes, so the first point sets all four.
  double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
  for (const TDot& p : figure.Points) {
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
    left = std::min(left, p.X);
    right = std::max(right, p.X);
  }
  EXPECT_NEAR(bottom, 100, 1e-9);
  EXPECT_NEAR(top, 70, 1e-9);
  EXPECT_NEAR(right - left, 8, 1e-9);
}

// A crossing is reported only when the meeting point lies strictly inside both segments, and the
// answer does not depend on argument order. An endpoint touching the other segment, a parallel
// pair and a collinear overlap all give no result.
TEST(SegmentCrossing, OnlyStrictlyInsideBothSegments) {
  EXPECT_EQ(SegmentCrossing({0, 50}, {100, 50}, {30, 0}, {30, 100}), (TDot{30, 50}));
  EXPECT_EQ(SegmentCrossing({30, 0}, {30, 100}, {0, 50}, {100, 50}), (TDot{30, 50}));
  EXPECT_FALSE(SegmentCrossing({0, 50}, {100, 50}, {100, 0}, {100, 100})) << "touching the end";
  EXPECT_FALSE(SegmentCrossing({0, 50}, {100, 50}, {30, 50}, {30, 100})) << "starting on the segment";
  EXPECT_FALSE(SegmentCrossing({0, 50}, {100, 50}, {0, 60}, {100, 60})) << "parallel";
  EXPECT_FALSE(SegmentCrossing({0, 0}, {100, 0}, {20, 0}, {40, 0})) << "overlapping";
  const auto slanted = SegmentCrossing({0, 0}, {100, 100}, {0, 100}, {100, 0});
  ASSERT_TRUE(slanted);
  EXPECT_NEAR(slanted->X, 50, 1e-9);
}

// From (0, 0) the distances are 50, 10, 30, 30, 10 in insertion order. Ties keep insertion order:
// (10, 0) came before (0, 10), and (0, 30) before (30, 0).
TEST(HelperLine, SortsHopsNearestFirstAndStable) {
  THelperLine helper;
  for (TPoint p : {TPoint{50, 0}, TPoint{10, 0}, TPoint{0, 30}, TPoint{30, 0}, TPoint{0, 10}}) helper.Add(p);
  helper.SortByDistance({0, 0});
  EXPECT_EQ(helper.Points(), (TPointArray{{10, 0}, {0, 10}, {0, 30}, {30, 0}, {50, 0}}));
}

// --- Drawing on the raster canvas ---------------------------------------------------------------

struct LineDrawing : LineFixture {
  // RGB32 has no alpha channel, so every pixel read back is opaque.
  QImage image{400, 300, QImage::Format_RGB32};
  TCanvas canvas;
  TDot offset;

  void SetUp() override {
    image.fill(Qt::white);
    canvas.Bind(&image);
    // PixelAt adds this offset and rounds, so tests can name points in client units whatever the
    // view's scroll.
    offset = diagram->ClientToCanvas(TDot{0, 0});
  }
  void TearDown() override { canvas.Unbind(); }
  TColor PixelAt(double clientX, double clientY) {
    return canvas.Pixel(Round(clientX + offset.X), Round(clientY + offset.Y));
  }
  void Draw(TCustomDiagramLine* line) {
    TDiagramDrawInfo info;
    info.Canvas = &canvas;
    line->DrawControl(info);
  }
  // The path route: the line through the paint's engine in client units.
  void DrawThroughEngine(TCustomDiagramLine* line) {
    ASSERT_NE(line->DgrDrawer(), nullptr);
    // Only one painter may work on a QImage at a time. The fixture canvas is therefore unbound
    // while the QPainter draws and bound again afterwards.
    canvas.Unbind();
    {
      QPainter painter(&image);
      TCanvas raster(&painter);
      std::unique_ptr<TDgrPaintEngine> engine =
          CreatePaintEngine(dglGDIPlus, &painter, TRect{0, 0, image.width(), image.height()});
      engine->BeginDraw();
      engine->ResetTransform();
      // Translating by the offset makes client-unit drawing land on the same pixels PixelAt reads.
      engine->TranslateTransform(offset.X, offset.Y);
      line->DgrDrawer()->SetPaintEngine(engine.get());
      TDiagramDrawInfo info;
      info.Canvas = &raster;
      info.DgrDrawer = line->DgrDrawer();
      line->DrawControl(info);
      // The engine is destroyed at the end of this block, so the drawer's pointer to it is cleared
      // before that happens.
      line->DgrDrawer()->SetPaintEngine(nullptr);
      engine->EndDraw();
    }
    canvas.Bind(&image);
  }
};

// Head 20 long and 20 wide, tip at x 200, base at 180. At x 188 the head is 12 from the tip and 6
// wide on each side, so y 103 is inside. At x 190 it is 5 wide, so y 108 is outside. The canvas
// pen and brush set beforehand must be unchanged afterwards.
TEST_F(LineDrawing, LineWithAFilledArrowHeadAndToolsRestored) {
  auto* line = Make<TDiagramLine>();
  line->Handles()->Handle(0)->SetOrPoint({20, 100});
  line->Handles()->Handle(1)->SetOrPoint({200, 100});
  line->TargetArrow()->SetShape(asSolidArrow);
  line->TargetArrow()->SetWidth(20);
  line->TargetArrow()->SetHeight(20);
  line->TargetArrow()->Brush()->SetColor(clRed);
  canvas.Pen()->SetColor(clBlue);
  canvas.Brush()->SetColor(clLime);
  Draw(line);
  EXPECT_EQ(PixelAt(100, 100), clBlack) << "the line";
  EXPECT_EQ(PixelAt(100, 101), clWhite);
  EXPECT_EQ(PixelAt(188, 103), clRed) << "inside the head";
  EXPECT_EQ(PixelAt(190, 108), clWhite) << "outside the head";
  EXPECT_EQ(line->TargetArrow()->DrawTo(), (TDot{200 + offset.X, 100 + offset.Y}));
  EXPECT_EQ(canvas.Pen()->Color(), clBlue);
  EXPECT_EQ(canvas.Brush()->Color(), clLime);
  EXPECT_EQ(canvas.Brush()->Style(), bsSolid);
}

TEST_F(LineDrawing, SelectedLineUsesItsSelectionPen) {
  auto* line = Make<TDiagramLine>();
  line->Handles()->Handle(1)->SetOrPoint({100, 0});
  line->SelPen()->SetColor(clGreen);
  line->SetSelected(true);
  ASSERT_TRUE(line->Selected());
  Draw(line);
  EXPECT_EQ(PixelAt(50, 0), clGreen);
}

// A line whose ends coincide draws no arrow. Each DrawTo stays (0, 0), and the rectangle heads
// leave (46, 46) white.
TEST_F(LineDrawing, AllPointsEqualDrawNoArrows) {
  auto* line = Make<TDiagramLine>();
  line->Handles()->Handle(0)->SetOrPoint({50, 50});
  line->Handles()->Handle(1)->SetOrPoint({50, 50});
  line->SourceArrow()->SetShape(asRectangle);
  line->TargetArrow()->SetShape(asRectangle);
  Draw(line);
  EXPECT_EQ(line->SourceArrow()->DrawTo(), (TDot{0, 0})) << "never drawn";
  EXPECT_EQ(line->TargetArrow()->DrawTo(), (TDot{0, 0}));
  EXPECT_EQ(PixelAt(46, 46), clWhite);
}

TEST_F(LineDrawing, SideLinesHopOverEarlierSideLines) {
  // Side lines whose ends both run along one axis: straight.
  auto straightSideLine = [this](TDot from, TDot to, int data) {
    auto* line = Make<TDiagramSideLine>();
    line->Handles()->Handle(0)->SetData(data);
    line->Handles()->Handle(line->Handles()->Count() - 1)->SetData(data);
    Connect(line, nullptr, nullptr, from, to);
    return line;
  };
  auto* across = straightSideLine({10, 50}, {190, 50}, SideLine::HorizontalData);
  auto* down = straightSideLine({100, 10}, {100, 190}, SideLine::VerticalData);
  ASSERT_EQ(down->Points(), (TDotArray{{100, 10}, {100, 190}}));
  ASSERT_EQ(across->Points(), (TDotArray{{10, 50}, {190, 50}}));

  // The two lines cross at (100, 50).
  Draw(down);
  EXPECT_EQ(PixelAt(100, 50), clBlack) << "no indicators unless asked for";
  image.fill(Qt::white);
  diagram->SetShowCrossIndicators(true);
  // With indicators on, the later line (down) breaks at the crossing and bulges out to (103, 49).
  // It stays solid at y 40 and 60.
  Draw(down);
  EXPECT_EQ(PixelAt(100, 40), clBlack);
  EXPECT_EQ(PixelAt(100, 50), clWhite) << "the hop leaves the crossing free";
  EXPECT_EQ(PixelAt(103, 49), clBlack);
  EXPECT_EQ(PixelAt(100, 60), clBlack);
  image.fill(Qt::white);
  Draw(across);
  EXPECT_EQ(PixelAt(100, 50), clBlack) << "the earlier line draws straight through";
}

TEST_F(LineDrawing, DragFeedbackInvertsAndIsRestored) {
  auto* line = Make<TDiagramLine>();
  line->Handles()->Handle(1)->SetOrPoint({100, 0});
  // StartMoving gives the line the temporary handles that DrawCursor draws from.
  line->StartMoving();
  canvas.Pen()->SetStyle(psSolid);
  auto inverted = [this] {
    int count = 0;
    for (int x = 0; x < 100; ++x) count += PixelAt(x, 0) != clWhite;
    return count;
  };
  line->DrawCursor(&canvas, line->TempHandles());
  // Drawing the cursor inverts a dotted run of pixels along y 0. More than 20 but fewer than all
  // 100 pixels change. A second draw inverts them back to white, and afterwards the pen's mode is
  // pmCopy and its style is the psSolid set above.
  EXPECT_GT(inverted(), 20) << "dots of inverted white";
  EXPECT_LT(inverted(), 100) << "dotted";
  line->DrawCursor(&canvas, line->TempHandles());
  EXPECT_EQ(inverted(), 0) << "drawn twice: gone";
  EXPECT_EQ(canvas.Pen()->Mode(), pmCopy);
  EXPECT_EQ(canvas.Pen()->Style(), psSolid);
}

// The path route: the line through the paint's engine in client units.
TEST_F(LineDrawing, EngineRouteDrawsTheLineAndItsHead) {
  // Choosing this library gives the line the drawer that DrawThroughEngine asserts on.
  diagram->SetGraphicLib(dglGDIPlus);
  auto* line = Make<TDiagramLine>();
  line->Handles()->Handle(0)->SetOrPoint({20, 100});
  line->Handles()->Handle(1)->SetOrPoint({200, 100});
  line->Pen()->SetWidth(3);
  line->TargetArrow()->SetShape(asSolidArrow);
  line->TargetArrow()->SetWidth(20);
  line->TargetArrow()->SetHeight(20);
  line->TargetArrow()->Brush()->SetColor(clRed);
  DrawThroughEngine(line);
  // With a pen 3 wide, y 100 and 101 are dark and y 104 is not. At x 186 the head is 14 from the
  // tip and 7 wide on each side, so y 103 is red. At x 190 it is 5 wide, so y 109 is outside.
  auto dark = [this](double x, double y) { return PixelAt(x, y) != clWhite; };
  EXPECT_TRUE(dark(100, 100));
  EXPECT_TRUE(dark(100, 101)) << "three units wide";
  EXPECT_FALSE(dark(100, 104));
  EXPECT_EQ(PixelAt(186, 103), clRed) << "inside the head";
  EXPECT_FALSE(dark(190, 109)) << "outside the head";
  // On this route DrawTo is the bare client point (200, 100), whereas the direct canvas route adds
  // the offset.
  EXPECT_EQ(line->TargetArrow()->DrawTo(), (TDot{200, 100})) << "client units on the engine route";
}

TEST_F(LineDrawing, AClearPenDrawsNothingWhateverTheLinesTransparency) {
  diagram->SetGraphicLib(dglGDIPlus);
  // A fresh line is made for each transparency, 0 and 30, and the image is cleared between them.
  // Either way the clear pen leaves every sampled pixel white.
  for (const int transparency : {0, 30}) {
    image.fill(Qt::white);
    auto* line = Make<TDiagramLine>();
    line->Handles()->Handle(0)->SetOrPoint({20, 100});
    line->Handles()->Handle(1)->SetOrPoint({200, 100});
    line->Pen()->SetStyle(psClear);
    line->SetTransparency(transparency);
    DrawThroughEngine(line);
    for (const double x : {30.0, 100.0, 190.0}) EXPECT_EQ(PixelAt(x, 100), clWhite) << transparency << " at " << x;
  }
}

}  // namespace
