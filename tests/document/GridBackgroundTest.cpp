/*
 * Covers how the snap grid rounds points, how the grid and the diagram background are painted at
 * different zooms and scroll positions, the order in which background, grid, page lines, elements
 * and rulers cover one another, and whether these settings survive copying, clearing and a
 * save-load-save round trip. The SurfacePainting fixture paints the whole diagram into a 300 x 200
 * image. Tests then read that image back by colour. SetUp gives the scroll bars a very large range
 * so that scrolled cases can reach far positions. ScrollTo asserts that each position actually
 * took effect before anything is painted.
 */
#include "document/Rulers.h"
#include "document/vxDiagram.h"
#include "platform/Canvas.h"
#include "platform/ColorMaps.h"
#include "elements/Blocks.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace {

struct SurfacePainting : ::testing::Test {
  QWidget form;
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  // Every painting test reads its results from this image, which is the same size as the diagram.
  QImage image{300, 200, QImage::Format_ARGB32_Premultiplied};

  void SetUp() override {
    diagram->resize(300, 200);
    diagram->SetGraphicLib(dglGDI);
    diagram->SetAutoScroll(false);
    // The large range lets ScrollTo reach positions such as 999000; without it the asserts in
    // ScrollTo would fail.
    diagram->HorzScrollBar()->SetRange(1000000);
    diagram->VertScrollBar()->SetRange(1000000);
  }
  void Paint(TPaintStyle style = psScreen) {
    TCanvas canvas(&image);
    diagram->PaintTo(&canvas, style, {0, 0});
  }
  void ScrollTo(int x, int y) {
    diagram->HorzScrollBar()->SetPosition(x);
    diagram->VertScrollBar()->SetPosition(y);
    ASSERT_EQ(diagram->HorzScrollBar()->Position(), x);
    ASSERT_EQ(diagram->VertScrollBar()->Position(), y);
  }
  bool IsColor(int x, int y, TColor color) const {
    // Forcing the alpha byte to full on both sides compares only the RGB channels.
    return (image.pixel(x, y) | 0xFF000000u) == (ColorToQColor(color).rgb() | 0xFF000000u);
  }
  int CountColor(TColor color) const {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += IsColor(x, y, color);
    return count;
  }
  // Blocks are lime, so a lime pixel can only come from an element.
  void AddBlock(const TSquare& rect) {
    auto* block = Create<TDiagramBlock>(&form);
    block->SetBoundsRect(rect);
    block->SetColor(clLime);
    block->SetDiagram(diagram);
  }
  void ShowGrid(TGridStyle style, double size) {
    TSnapGrid& grid = *diagram->SnapGrid();
    grid.SetStyle(style);
    grid.SetSizeX(size);
    grid.SetSizeY(size);
    // Grid lines and dots are red, so counting red pixels counts grid pixels.
    grid.Pen()->SetColor(clRed);
    grid.SetVisible(true);
  }
  // A 10 x 10 blue bitmap whose top-left pixel is red.
  static std::unique_ptr<TBitmap> MarkedTile(int side = 10) {
    // The side can be changed; with a side of 1 the single pixel is red, so every copy of the tile
    // is red.
    QImage pixels(side, side, QImage::Format_RGB32);
    pixels.fill(ColorToQColor(clBlue));
    pixels.setPixel(0, 0, ColorToQColor(clRed).rgb());
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(pixels);
    return bitmap;
  }
};

// --- Snap rule ------------------------------------------------------------------------------

TEST(SnapGrid, SnapRuleRoundsHalvesToEvenAndLeavesUnusableAxes) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  TSnapGrid& grid = *diagram->SnapGrid();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double sizeX, sizeY;
    TDot in, out;
  };
  // Halves round to even, for example 20 / 8 = 2.5 gives 2 and so 16, 12 / 8 = 1.5 gives 2, 4 / 8
  // = 0.5 gives 0, and -13 / 8 = -1.625 gives -2, which is -16. Axes are rounded separately: 7
  // snaps to 5 on a 5 grid and to 10 on a 10 grid. A zero, negative, NaN or infinite size leaves
  // that coordinate as it was.
  const Case cases[] = {
      {8, 8, {13, 20}, {16, 16}}, {8, 8, {12, 12}, {16, 16}},   {8, 8, {4, 4}, {0, 0}},      {8, 8, {-13, 3}, {-16, 0}},
      {5, 10, {7, 7}, {5, 10}},   {0, 8, {13, 13}, {13, 16}},   {-8, 8, {13, 13}, {13, 16}}, {nan, inf, {13, 13}, {13, 13}},
  };
  for (const Case& c : cases) {
    grid.SetSizeX(c.sizeX);
    grid.SetSizeY(c.sizeY);
    const TDot snapped = grid.SnapPoint(c.in);
    EXPECT_EQ(snapped.X, c.out.X) << c.sizeX << " " << c.in.X;
    EXPECT_EQ(snapped.Y, c.out.Y) << c.sizeY << " " << c.in.Y;
  }
}

TEST(SnapGrid, AssignCopiesAllButForceAndSnapToRuler) {
  QWidget form;
  auto* a = Create<TvxDiagram>(&form);
  auto* b = Create<TvxDiagram>(&form);
  TSnapGrid& source = *a->SnapGrid();
  source.SetActive(true);
  source.SetForce(true);
  source.SetVisible(true);
  source.SetSizeX(5);
  source.SetSizeY(7);
  source.SetStyle(gsLines);
  source.Pen()->SetColor(clRed);
  source.SetSnapToRuler(true);
  // Copies the source grid into b's own grid; Force and SnapToRuler keep b's defaults, which are
  // false.
  b->SetSnapGrid(&source);
  const TSnapGrid& copy = *b->SnapGrid();
  EXPECT_TRUE(copy.Active());
  EXPECT_TRUE(copy.Visible());
  EXPECT_EQ(copy.SizeX(), 5);
  EXPECT_EQ(copy.SizeY(), 7);
  EXPECT_EQ(copy.Style(), gsLines);
  EXPECT_EQ(copy.Pen()->Color(), clRed);
  EXPECT_FALSE(copy.Force());
  EXPECT_FALSE(copy.SnapToRuler());
}

// --- Grid drawing ---------------------------------------------------------------------------

TEST_F(SurfacePainting, DotGridAtThreeZoomsAndScrolled) {
  ShowGrid(gsDots, 8);
  struct Case {
    int zoom, scrollX, scrollY;
    int spacing, firstX, firstY;
  };
  // The first dot on an axis is the spacing minus the scroll position modulo the spacing, or 0
  // when the remainder is 0. For example, 100 % 8 = 4 gives 4, 37 % 8 = 5 gives 3, and at zoom 200
  // 250 % 16 = 10 gives 6.
  const Case cases[] = {{100, 0, 0, 8, 0, 0}, {50, 0, 0, 4, 0, 0}, {200, 0, 0, 16, 0, 0}, {100, 100, 37, 8, 4, 3},
                        {200, 100000, 250, 16, 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scrollX << "," << c.scrollY);
    diagram->SetZoom(c.zoom);
    ScrollTo(c.scrollX, c.scrollY);
    Paint();
    // Rounds up to count the dots from the first one to the edge; at zoom 100 with no scroll that
    // is (300 + 7) / 8 = 38 columns and (200 + 7) / 8 = 25 rows, so 950 red pixels.
    const int columns = (300 - c.firstX + c.spacing - 1) / c.spacing;
    const int rows = (200 - c.firstY + c.spacing - 1) / c.spacing;
    EXPECT_EQ(CountColor(clRed), columns * rows);
    EXPECT_TRUE(IsColor(c.firstX, c.firstY, clRed));
    EXPECT_TRUE(IsColor(c.firstX + c.spacing, c.firstY + c.spacing, clRed));
    // The pixel right beside a dot is not red, so each dot is a single pixel.
    EXPECT_FALSE(IsColor(c.firstX + 1, c.firstY, clRed));
  }
}

TEST_F(SurfacePainting, LineGridAndItsPlaceUnderElementsAndRulers) {
  ShowGrid(gsLines, 10);
  Paint();
  for (int y : {0, 5, 199}) EXPECT_TRUE(IsColor(20, y, clRed)) << "a vertical line through the whole view";
  for (int x : {0, 5, 299}) EXPECT_TRUE(IsColor(x, 30, clRed)) << "a horizontal one";
  // (15, 15) lies on no multiple of 10 in either direction, so it is off every line.
  EXPECT_FALSE(IsColor(15, 15, clRed));

  AddBlock({15, 15, 55, 55});
  diagram->TopRuler()->SetVisible(true);
  Paint();
  // The ruler's height moves the client area down, so diagram y maps to image y + top.
  const int top = diagram->TopRuler()->Size();
  EXPECT_TRUE(IsColor(30, top + 30, clLime)) << "elements cover the grid";
  EXPECT_TRUE(IsColor(20, top + 80, clRed)) << "the grid starts below the ruler";
  // The grid's origin moves down with the ruler, so its first horizontal line lies on the first
  // row below it.
  EXPECT_TRUE(IsColor(5, top, clRed));
  EXPECT_FALSE(IsColor(20, top / 2, clRed)) << "the ruler covers the grid";
}

TEST_F(SurfacePainting, GridAxesTooDenseOrUnusableAreLeftOut) {
  ShowGrid(gsLines, 8);
  // 8 units at 20% zoom is 1.6 pixels, too close for the axis to be drawn, so no red pixel is
  // expected.
  diagram->SetZoom(20);  // 1.6 pixels apart
  Paint();
  EXPECT_EQ(CountColor(clRed), 0);
  diagram->SetZoom(100);
  // With SizeX unusable, vertical lines are left out: (50, 16) lies on the horizontal line at 16,
  // and (16, 50) would lie only on a vertical line.
  for (double bad : {0.0, -8.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    diagram->SnapGrid()->SetSizeX(bad);
    Paint();
    EXPECT_TRUE(IsColor(50, 16, clRed)) << "the other axis keeps its lines";
    EXPECT_FALSE(IsColor(16, 50, clRed));
    diagram->SnapGrid()->SetStyle(gsDots);
    Paint();
    EXPECT_EQ(CountColor(clRed), 0) << "dots need both axes";
    diagram->SnapGrid()->SetStyle(gsLines);
    // NaN never compares equal, so it is checked with isnan; all other values must be stored
    // exactly as set.
    EXPECT_TRUE(std::isnan(bad) ? std::isnan(diagram->SnapGrid()->SizeX()) : diagram->SnapGrid()->SizeX() == bad)
        << "the stored value stays";
  }
  // 1e-12 units at 1000% zoom is far below a pixel, so no axis is drawn; the only check is that
  // Paint returns.
  diagram->SnapGrid()->SetSizeX(1e-12);
  diagram->SnapGrid()->SetSizeY(1e-12);
  diagram->SetZoom(1000);
  ScrollTo(900000, 900000);
  Paint();  // finishes at once: nothing to draw
  diagram->SnapGrid()->SetSizeX(0.2);
  diagram->SnapGrid()->SetSizeY(0.2);
  diagram->SnapGrid()->SetStyle(gsDots);
  // 0.2 units at 1000% zoom is 2 pixels, and 900000 is even, so there is a dot on every second
  // pixel: 150 by 100.
  Paint();  // 2-pixel spacing far out: only the visible dots
  EXPECT_EQ(CountColor(clRed), 150 * 100);
}

// --- Background -----------------------------------------------------------------------------

TEST_F(SurfacePainting, TiledBackgroundFollowsZoomAndScroll) {
  TDiagramBackground& background = *diagram->Background();
  background.SetBitmap(MarkedTile().get());
  background.SetVisible(true);
  struct Case {
    int zoom, scroll;
    std::vector<TPoint> red, blue;
  };
  // The tile is 10 pixels at zoom 100, 5 at zoom 50 and 20 at zoom 200, where its red pixel covers
  // 2 x 2. A scroll of 35 moves the red pixels to 5, 15 and so on. At zoom 200, 100005 % 20 = 5,
  // so red is at 15 and 16 and 17 is blue.
  const Case cases[] = {
      {100, 0, {{0, 0}, {10, 0}, {290, 190}}, {{1, 1}, {5, 5}, {299, 199}}},
      {50, 0, {{0, 0}, {5, 5}, {295, 195}}, {{1, 1}, {4, 4}}},
      {200, 0, {{0, 0}, {1, 1}, {20, 20}, {21, 21}}, {{2, 2}, {10, 10}}},
      {100, 35, {{5, 5}, {15, 15}}, {{0, 0}, {4, 5}}},
      {200, 100005, {{15, 15}, {16, 16}}, {{0, 0}, {17, 17}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll);
    diagram->SetZoom(c.zoom);
    ScrollTo(c.scroll, c.scroll);
    Paint();
    for (const TPoint& p : c.red) EXPECT_TRUE(IsColor(p.X, p.Y, clRed)) << p.X << "," << p.Y;
    for (const TPoint& p : c.blue) EXPECT_TRUE(IsColor(p.X, p.Y, clBlue)) << p.X << "," << p.Y;
  }
  diagram->SetZoom(100);
  ScrollTo(35, 35);
  // With scrolling off, the tile is anchored to the window; the scroll of 35 no longer moves the
  // red pixels off 0 and 10.
  background.SetScroll(false);
  Paint();
  EXPECT_TRUE(IsColor(0, 0, clRed)) << "an unscrolled background stays in the window";
  EXPECT_TRUE(IsColor(10, 10, clRed));
  EXPECT_TRUE(IsColor(5, 5, clBlue));

  // Tiles with a transparent colour over every pixel still show the diagram's colour through.
  background.SetScroll(true);
  ScrollTo(100000, 100000);
  // Filling with black first means a yellow pixel can only come from painting the diagram's colour
  // under the transparent tile.
  image.fill(Qt::black);
  diagram->SetColor(clYellow);
  TBitmap* tile = background.Bitmap();
  tile->SetTransparentColor(clBlue);
  tile->SetTransparent(true);
  Paint();
  EXPECT_TRUE(IsColor(5, 5, clYellow));
  // 100000 is a multiple of 10, so each of the 30 x 20 tile copies shows its red corner pixel.
  EXPECT_EQ(CountColor(clRed), 30 * 20);
}

// Copies a fraction of a pixel wide: along a row, a pixel is red where its centre falls in
// the left half of a copy (halves split a 10-pixel tile), checked where the centre is clear
// of the halves' edges.
TEST_F(SurfacePainting, TilesOfFractionalSizeKeepTheirPlaceAcrossTheView) {
  QImage halves(10, 10, QImage::Format_RGB32);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) halves.setPixel(x, y, ColorToQColor(x < 5 ? clRed : clBlue).rgb());
  TBitmap tile;
  tile.SetImage(halves);
  TDiagramBackground& background = *diagram->Background();
  background.SetBitmap(&tile);
  background.SetVisible(true);
  for (int zoom : {37, 64, 125, 133}) {
    for (int scroll : {0, 7, 100003}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " scroll " << scroll);
      diagram->SetZoom(zoom);
      ScrollTo(scroll, scroll);
      Paint();
      // The width of one tile copy in pixels; at zoom 37 it is 3.7, so copies do not line up with
      // pixel edges.
      const double width = 10 * diagram->ZoomRatio();
      const double start = diagram->ClientToCanvas(TDot{0, 0}).X;
      int checked = 0, wrong = 0;
      for (int x = 0; x < 300; ++x) {
        // Where the pixel centre falls inside its copy, from 0 to 1; fmod can return a negative
        // value, which the next line wraps.
        double phase = std::fmod((x + 0.5 - start) / width, 1.0);
        if (phase < 0) phase += 1;
        const double fromEdge = std::min({phase, std::abs(phase - 0.5), 1 - phase}) * width;
        // Skips centres within 0.35 pixel of a copy's edge or its red/blue split, where either
        // colour is accepted.
        if (fromEdge < 0.35) continue;
        ++checked;
        wrong += !IsColor(x, 100, phase < 0.5 ? clRed : clBlue);
      }
      // At least half of the 300 columns must be checked, so the skip cannot leave the test empty.
      EXPECT_GT(checked, 150);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(SurfacePainting, FixedBackgroundPictureBeforeBitmapAndHidden) {
  TDiagramBackground& background = *diagram->Background();
  background.SetBitmap(MarkedTile().get());
  background.SetStyle(biFixed);
  background.SetVisible(true);
  // At 200% zoom the 10 x 10 tile is stretched once to 20 x 20 at the top-left, so pixel 19 is
  // still blue and 20 is past it.
  diagram->SetZoom(200);
  Paint();
  EXPECT_TRUE(IsColor(1, 1, clRed));
  EXPECT_TRUE(IsColor(19, 19, clBlue));
  EXPECT_FALSE(IsColor(20, 20, clBlue)) << "stretched once, not tiled";
  EXPECT_FALSE(IsColor(21, 1, clRed));

  QImage green(4, 4, QImage::Format_RGB32);
  green.fill(ColorToQColor(clLime));
  TBitmap greenBitmap;
  greenBitmap.SetImage(green);
  // A 4 x 4 picture at 200% zoom covers 8 x 8 pixels: 7 is inside, 9 is outside.
  background.Picture()->SetGraphic(&greenBitmap);
  Paint();
  EXPECT_TRUE(IsColor(1, 1, clLime)) << "the picture wins over the bitmap";
  EXPECT_TRUE(IsColor(7, 7, clLime));
  EXPECT_FALSE(IsColor(9, 9, clLime));

  background.SetVisible(false);
  Paint();
  EXPECT_EQ(CountColor(clLime), 0);
}

TEST_F(SurfacePainting, BackgroundGradientInScreenAndBitmapPasses) {
  TDiagramBackground& background = *diagram->Background();
  // Both ends are red, so every pixel of the gradient is red whatever its direction.
  background.Gradient()->SetStartColor(clRed);
  background.Gradient()->SetEndColor(clRed);
  background.Gradient()->SetVisible(true);
  background.SetVisible(true);
  Paint();
  EXPECT_TRUE(IsColor(150, 100, clRed));
  image.fill(Qt::white);
  Paint(psBitmap);
  EXPECT_TRUE(IsColor(150, 100, clRed));
}

TEST_F(SurfacePainting, EmptyOrTinyTilesFinish) {
  TDiagramBackground& background = *diagram->Background();
  background.SetVisible(true);
  TBitmap flat;
  // The bitmap is zero wide and ten high.
  flat.SetSize(0, 10);
  background.SetBitmap(&flat);
  Paint();
  EXPECT_EQ(background.Image(), nullptr) << "an image without width draws nothing";
  background.SetBitmap(MarkedTile(1).get());
  // At 1% zoom a 1-pixel tile is a hundredth of a pixel per copy; since every copy is red, any
  // painted pixel is red.
  diagram->SetZoom(1);
  ScrollTo(999000, 999000);
  Paint();  // a hundredth of a pixel per copy, far out
  EXPECT_TRUE(IsColor(150, 100, clRed));
}

TEST(Background, ClearHidesAndEmptiesAndAssignLeavesScrollVisibilityAndPrintGradient) {
  QWidget form;
  auto* a = Create<TvxDiagram>(&form);
  auto* b = Create<TvxDiagram>(&form);
  TDiagramBackground& source = *a->Background();
  TBitmap bitmap(3, 4);
  source.SetBitmap(&bitmap);
  source.Picture()->SetGraphic(&bitmap);
  source.SetStyle(biFixed);
  source.Gradient()->SetVisible(true);
  source.SetScroll(false);
  source.SetVisible(true);
  source.SetPrintGradient(true);
  // Copies bitmap, picture, style and gradient. Scroll, Visible and PrintGradient keep b's own
  // values, which are true, false and false.
  b->SetBackground(&source);
  const TDiagramBackground& copy = *b->Background();
  EXPECT_EQ(copy.Bitmap()->Width(), 3);
  EXPECT_EQ(copy.Picture()->Height(), 4);
  EXPECT_EQ(copy.Style(), biFixed);
  EXPECT_TRUE(copy.Gradient()->Visible());
  EXPECT_TRUE(copy.Scroll());
  EXPECT_FALSE(copy.Visible());
  EXPECT_FALSE(copy.PrintGradient());

  // Clearing the diagram hides its background and empties both the bitmap and the picture.
  a->Clear();
  EXPECT_FALSE(source.Visible());
  EXPECT_TRUE(source.Bitmap()->Empty());
  EXPECT_TRUE(source.Picture()->Empty());
}

// --- Whole diagram and files ----------------------------------------------------------------

TEST_F(SurfacePainting, EverythingTogetherInPaintOrder) {
  TDiagramBackground& background = *diagram->Background();
  background.SetBitmap(MarkedTile().get());
  background.SetVisible(true);
  ShowGrid(gsDots, 10);
  diagram->SnapGrid()->Pen()->SetColor(clYellow);
  diagram->TopRuler()->SetVisible(true);
  diagram->LeftRuler()->SetVisible(true);
  // A small sheet, so page lines cross the view: 60 x 40 mm with 10 mm margins, a page of
  // 40 x 20 mm (151 x 76 units at 300 dpi without a printer).
  TDiagramPageSettings& page = *diagram->PageSettings();
  page.SetPaperWidth(60);
  page.SetPaperHeight(40);
  for (auto setMargin : {&TDiagramPageSettings::SetLeftMargin, &TDiagramPageSettings::SetTopMargin,
                         &TDiagramPageSettings::SetRightMargin, &TDiagramPageSettings::SetBottomMargin})
    (page.*setMargin)(10);
  diagram->PageLines()->SetVisible(true);
  diagram->PageLines()->Pen()->SetColor(clFuchsia);
  diagram->PageLines()->Pen()->SetStyle(psSolid);
  // 20 mm is 20 / 25.4 inches, which is 236.2 device units at 300 dpi. Dividing by 300 / 96 gives
  // about 75.6 diagram units per page height.
  const double pageHeight = 20 / 25.4 * 300 / (300.0 / 96);
  AddBlock({40, 40, 80, 80});
  for (int zoom : {50, 100, 200}) {
    for (int scroll : {0, 30}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " scroll " << scroll);
      diagram->SetZoom(zoom);
      ScrollTo(scroll, scroll);
      for (TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
        diagram->SetGraphicLib(lib);
        Paint();
        const TDot origin = diagram->ClientToCanvas(TDot{0, 0});
        const int w = diagram->LeftRulerWidth(), h = diagram->TopRulerHeight();
        // The square where the two rulers meet is painted white, on top of everything else.
        EXPECT_TRUE(IsColor(w / 2, h / 2, clWhite)) << "the corner over everything";
        // Grid dots over the background's tile corners: each dot at a multiple of 10 units;
        // one away from the block, near the view's far corner.
        const int step = Round(10 * zoom / 100.0);
        // The last dot column at or left of x = 270, counted from the diagram origin; the same for
        // y at 170.
        const int dotX = Round(origin.X + std::floor((270 - origin.X) / step) * step);
        const int dotY = Round(origin.Y + std::floor((170 - origin.Y) / step) * step);
        EXPECT_TRUE(IsColor(dotX, dotY, clYellow)) << dotX << "," << dotY;
        if (zoom >= 100) {
          EXPECT_TRUE(IsColor(dotX + step / 2, dotY + step / 2, clBlue)) << "inside a tile";
        }
        // (60, 61) is inside the block at 40..80, so lime there means the element covers the grid
        // and background.
        const TPoint middle = diagram->ClientToCanvas(TPoint{60, 61});
        EXPECT_TRUE(IsColor(middle.X, middle.Y, clLime)) << "the element over grid and background";
        // The first page line across: between two grid dots over the background, under the
        // left ruler.
        const int lineY = Round(diagram->ClientToCanvas(TDot{0, pageHeight}).Y);
        // The page line must land inside the view and below the top ruler, or the two checks that
        // follow would test nothing.
        ASSERT_GT(lineY, h);
        ASSERT_LT(lineY, 200);
        EXPECT_TRUE(IsColor(dotX + step / 2, lineY, clFuchsia)) << "page line at " << lineY;
        // Half the ruler width is inside the left ruler, which covers the page line.
        EXPECT_FALSE(IsColor(w / 2, lineY, clFuchsia)) << "the ruler over the page line";
      }
    }
  }
}

// Sets every grid, background and ruler property away from its default. Then saves, loads into a
// new diagram and saves again, expecting identical text.
TEST(SurfaceFiles, EverySettingChangedLoadsAndSavesByteForByte) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  TSnapGrid& grid = *diagram->SnapGrid();
  grid.SetActive(true);
  grid.SetForce(true);
  grid.SetVisible(true);
  grid.SetSizeX(6.5);
  grid.SetSizeY(12);
  grid.SetStyle(gsRuler);
  grid.Pen()->SetColor(clMaroon);
  grid.Pen()->SetStyle(psDash);
  grid.SetSnapToRuler(true);
  TDiagramBackground& background = *diagram->Background();
  background.SetBitmap(SurfacePainting::MarkedTile().get());
  QImage pixels(3, 2, QImage::Format_RGB32);
  pixels.fill(Qt::green);
  TBitmap pictureBitmap;
  pictureBitmap.SetImage(pixels);
  background.Picture()->SetGraphic(&pictureBitmap);
  background.SetScroll(false);
  background.SetStyle(biFixed);
  background.SetVisible(true);
  background.Gradient()->SetVisible(true);
  background.Gradient()->SetStartColor(clAqua);
  background.SetPrintGradient(true);
  for (TDiagramRuler* ruler : {diagram->TopRuler(), diagram->LeftRuler()}) {
    ruler->SetUnits(unInch);
    ruler->SetDivisions(3);  // after the units: a file lists it before them
    ruler->SetVisible(true);
    ruler->Font()->SetName(QStringLiteral("DejaVu Sans"));
    ruler->Font()->SetSize(9);
    ruler->SetMinorTickLength(3);
    ruler->SetMajorTickLength(9);
    ruler->SetColor(clSilver);
    ruler->SetTickColor(clNavy);
    ruler->SetSize(ruler->MinimumSize() + 5);
    ruler->SetAutoFactor(false);
    ruler->SetGridColor(clTeal);
  }
  QBuffer first;
  first.open(QIODevice::WriteOnly);
  diagram->SaveToStream(first, true);
  const QByteArray text = first.data();
  // The saved text lists properties as name = value lines.
  EXPECT_TRUE(text.contains("Divisions = 3")) << text.constData();

  auto* loaded = Create<TvxDiagram>(&form);
  // QBuffer takes a non-const array; the buffer is only opened for reading.
  QBuffer in(const_cast<QByteArray*>(&text));
  in.open(QIODevice::ReadOnly);
  loaded->LoadFromStream(in, true);
  EXPECT_EQ(loaded->TopRuler()->Divisions(), 3);
  EXPECT_EQ(loaded->LeftRuler()->Units(), unInch);
  EXPECT_EQ(loaded->Background()->Picture()->Width(), 3);
  // 10 is the width of MarkedTile's default side.
  EXPECT_EQ(loaded->Background()->Bitmap()->Width(), 10);
  QBuffer second;
  second.open(QIODevice::WriteOnly);
  loaded->SaveToStream(second, true);
  // Identical bytes on the second save mean that every changed setting was read back.
  EXPECT_EQ(second.data(), text);
}

}  // namespace
