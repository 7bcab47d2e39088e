/*
 * Tests the diagram's rulers in three ways: the arithmetic of tick steps, label factors, zoom
 * factors and labels; how units, divisions, size and zoom settings carry through; and the pixels
 * they paint. The RulerPainting fixture paints the diagram into a 400x300 image with screen DPI
 * ignored and both scroll ranges widened. Each painting test changes a setting, calls Paint, then
 * scans a row or column of the image for one colour. It compares the result with positions worked
 * out by TickPlaces. The image holds only the last paint, so Paint must follow every change before
 * pixels are read.
 */
#include "document/Rulers.h"
#include "document/vxDiagram.h"
#include "platform/Canvas.h"
#include "platform/ColorMaps.h"

#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Pixels per centimetre at 96 per inch (37.8), divided by the default five divisions, is one minor
// tick of the centimetre ruler at zoom 100.
constexpr double CentimetreStep = 96 / 5.0 / 2.54;  // 7.559 pixels at 96 pixels per inch

struct RulerPainting : ::testing::Test {
  QWidget form;
  // Created with form as its parent so the diagram has a window; a size test below shows that the
  // size minimum only applies once there is one.
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  QImage image{400, 300, QImage::Format_ARGB32_Premultiplied};

  void SetUp() override {
    diagram->resize(400, 300);
    diagram->SetGraphicLib(dglGDI);
    // With screen DPI ignored the steps rest on the 96 pixels per inch that CentimetreStep
    // assumes, whatever the test machine reports.
    diagram->SetIgnoreScreenDPI(true);
    diagram->SetAutoScroll(false);
    // The large range lets positions such as 1234 and 90000 stand without being clamped; the
    // painting test asserts the position it set.
    diagram->HorzScrollBar()->SetRange(100000);
    diagram->VertScrollBar()->SetRange(100000);
  }
  TDiagramRuler& Top() { return *diagram->TopRuler(); }
  TDiagramRuler& Left() { return *diagram->LeftRuler(); }
  void Paint() {
    TCanvas canvas(&image);
    diagram->PaintTo(&canvas, psScreen, {0, 0});
  }
  // Forcing full alpha makes two pixels compare by colour alone, whatever alpha the premultiplied
  // image stores.
  QRgb At(int x, int y) const { return image.pixel(x, y) | 0xFF000000u; }
  bool IsColor(int x, int y, TColor color) const { return At(x, y) == (ColorToQColor(color).rgb() | 0xFF000000u); }
  // Columns (along a row) or rows (along a column) in [from, to) painted in color.
  std::vector<int> Painted(bool alongRow, int fixed, int from, int to, TColor color) const {
    std::vector<int> found;
    for (int i = from; i < to; ++i)
      if (alongRow ? IsColor(i, fixed, color) : IsColor(fixed, i, color)) found.push_back(i);
    return found;
  }
  bool AnyNotWhite(int left, int top, int right, int bottom) const {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (!IsColor(x, y, clWhite)) return true;
    return false;
  }
  // Where ticks of step pixels stand inside [0, end) when the ruler starts at start and is
  // scrolled by offset.
  static std::vector<int> TickPlaces(double start, double step, int offset, int from, int end) {
    std::vector<int> places;
    for (int n = 0;; ++n) {
      // Each place is computed from n in double and rounded on its own, so rounding never
      // accumulates: step 7.559 gives 0, 8, 15, 23, 30, 38.
      const double p = start - offset + n * step;
      if (p >= end) break;
      // With a scroll offset the first places are negative and are skipped, but the loop goes on
      // until a place reaches end.
      if (Round(p) >= from && Round(p) < end) places.push_back(Round(p));
    }
    return places;
  }
};

TEST(RulerArithmetic, StepFactorAndLabelsFollowUnitsAndZoom) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  diagram->SetIgnoreScreenDPI(true);
  TDiagramRuler& ruler = *diagram->TopRuler();
  struct Case {
    TRulerUnits units;
    int zoom;
    double step;
    double labelFactor;
  };
  // At cm zoom 75 ZoomFactor is 1, so the step shrinks to 0.75 of a centimetre tick. At zoom 10
  // factor 10 scales it back up while labels count ten per centimetre. Pixels at zoom 100 step 5
  // with labels every 50.
  const Case cases[] = {
      {unCenti, 100, CentimetreStep, 1},   {unCenti, 10, CentimetreStep, 10}, {unCenti, 200, CentimetreStep, 0.5},
      {unCenti, 75, CentimetreStep * 0.75, 1}, {unMili, 100, CentimetreStep, 10}, {unInch, 100, 12, 1},
      {unPixel, 100, 5, 50},               {unPixel, 1000, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units << " zoom " << c.zoom);
    ruler.SetUnits(c.units);
    ruler.SetZoom(c.zoom);
    EXPECT_NEAR(ruler.TickStep(), c.step, 1e-9);
    EXPECT_DOUBLE_EQ(ruler.LabelFactor(), c.labelFactor);
  }
  // Without the auto factor the tick simply shrinks with zoom: zoom 10 gives a tenth of
  // CentimetreStep.
  ruler.SetAutoFactor(false);
  ruler.SetUnits(unCenti);
  ruler.SetZoom(10);
  EXPECT_NEAR(ruler.TickStep(), CentimetreStep / 10, 1e-9);
}

TEST(RulerArithmetic, FactorTableAtItsBoundaries) {
  // Each band of zooms is given at both its ends; 0, negative values and anything above 1000 fall
  // back to factor 1.
  const std::pair<int, double> table[] = {
      {1, 100},  {2, 50},  {3, 25},   {5, 25},   {6, 20},    {8, 20},    {9, 10},    {12, 10},  {13, 5},
      {25, 5},   {26, 4},  {35, 4},   {36, 2},   {50, 2},    {51, 1},    {125, 1},   {126, 0.5}, {300, 0.5},
      {301, 0.25}, {400, 0.25}, {401, 0.2}, {500, 0.2}, {501, 0.1}, {1000, 0.1}, {0, 1},     {1001, 1}, {-5, 1}};
  for (const auto& [zoom, factor] : table) EXPECT_DOUBLE_EQ(TCustomRuler::ZoomFactor(zoom), factor) << zoom;
}

TEST(RulerArithmetic, LabelsAreWrittenWithAtMostTwoDecimals) {
  EXPECT_EQ(TCustomRuler::FormatLabel(0), "0");
  EXPECT_EQ(TCustomRuler::FormatLabel(20), "20");
  // Trailing zeros are dropped: 0.5 and 20, not 0.50 and 20.00.
  EXPECT_EQ(TCustomRuler::FormatLabel(0.5), "0.5");
  EXPECT_EQ(TCustomRuler::FormatLabel(1.25), "1.25");
  EXPECT_EQ(TCustomRuler::FormatLabel(1.0 / 3), "0.33");
}

TEST(RulerSettings, UnitsResetDivisionsAndAssignSetsThemFirst) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  TDiagramRuler& ruler = *diagram->TopRuler();
  EXPECT_EQ(ruler.Divisions(), 5);
  // Setting units resets divisions to that unit's own count (inch 8, pixel 10), discarding the
  // earlier SetDivisions(3).
  ruler.SetUnits(unInch);
  EXPECT_EQ(ruler.Divisions(), 8);
  ruler.SetDivisions(3);
  ruler.SetUnits(unPixel);
  EXPECT_EQ(ruler.Divisions(), 10);

  // Assign sets the units first, so the divisions copied after them stay.
  auto* other = Create<TvxDiagram>(&form);
  other->TopRuler()->SetUnits(unInch);
  other->TopRuler()->SetDivisions(3);
  other->TopRuler()->SetVisible(true);
  ruler.Assign(other->TopRuler());
  EXPECT_EQ(ruler.Units(), unInch);
  EXPECT_EQ(ruler.Divisions(), 3);
  EXPECT_TRUE(ruler.Visible());
}

TEST(RulerSettings, UnitsFollowTheDiagramWithRulerAutoUnit) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  diagram->TopRuler()->SetUnits(unPixel);
  diagram->SetMeasUnit(duInch);
  EXPECT_EQ(diagram->TopRuler()->Units(), unPixel);
  // Until auto unit is on, MeasUnit leaves the ruler alone; switching it on applies the current
  // unit at once, and later unit changes follow.
  diagram->SetRulerAutoUnit(true);
  EXPECT_EQ(diagram->TopRuler()->Units(), unInch);
  diagram->SetMeasUnit(duMili);
  EXPECT_EQ(diagram->TopRuler()->Units(), unMili);
}

TEST(RulerSettings, SizeNeverGoesBelowTheTextHeightOnceTheDiagramHasAWindow) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  TDiagramRuler& ruler = *diagram->TopRuler();
  // The minimum is one line of the ruler's font plus the minor tick length.
  const int minimum = QFontMetrics(ruler.Font()->ToQFont()).height() + ruler.MinorTickLength();
  EXPECT_EQ(ruler.MinimumSize(), minimum);
  EXPECT_EQ(ruler.Size(), 0) << "a ruler nobody touched keeps its size unset";
  // A request below the minimum is raised to it; one above it is kept.
  ruler.SetSize(1);
  EXPECT_EQ(ruler.Size(), minimum);
  ruler.SetSize(minimum + 7);
  EXPECT_EQ(ruler.Size(), minimum + 7);
  ruler.SetMinorTickLength(20);
  EXPECT_EQ(ruler.Size(), ruler.MinimumSize()) << "a longer tick raises the minimum";
  ruler.Font()->SetSize(30);
  EXPECT_GT(ruler.Size(), minimum + 7) << "so does a larger font";

  // Created without a parent, so it is freed here by hand.
  auto* alone = Create<TvxDiagram>(nullptr);
  alone->LeftRuler()->SetSize(1);
  EXPECT_EQ(alone->LeftRuler()->Size(), 1) << "nothing to measure with before the diagram has a window";
  Free(alone);

  auto* fresh = Create<TvxDiagram>(&form);
  fresh->LeftRuler()->SetVisible(true);
  EXPECT_EQ(fresh->LeftRuler()->Size(), fresh->LeftRuler()->MinimumSize()) << "showing a ruler sizes it";
  EXPECT_EQ(fresh->LeftRulerWidth(), fresh->LeftRuler()->Size());
}

TEST(RulerSettings, ZoomOfTheDiagramReachesBothRulers) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  diagram->SetZoom(250);
  EXPECT_EQ(diagram->TopRuler()->Zoom(), 250);
  EXPECT_EQ(diagram->LeftRuler()->Zoom(), 250);
  EXPECT_EQ(diagram->TopRuler()->Size(), 0) << "zooming sets no size";
}

TEST_F(RulerPainting, TopRulerTicksLabelsAndScrollAtThreeZooms) {
  Top().SetVisible(true);
  const int size = Top().Size();
  // The painting tests read rows down to size - 6, so the ruler must be taller than that.
  ASSERT_GT(size, 8);
  for (int zoom : {50, 100, 200}) {
    for (int scroll : {0, 1234}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " scroll " << scroll);
      diagram->SetZoom(zoom);
      diagram->HorzScrollBar()->SetPosition(scroll);
      ASSERT_EQ(diagram->HorzScrollBar()->Position(), scroll);
      Paint();
      // Zoom 50, 100 and 200 take factors 2, 1 and 0.5: the ticks keep their spacing.
      const int end = diagram->ClientWidth();
      // The top ruler starts at x 0 because the left ruler is hidden.
      const std::vector<int> ticks = TickPlaces(0, CentimetreStep, scroll, 0, end);
      // Row size is the ruler's inner edge, where every tick ends.
      const std::vector<int> painted = Painted(true, size, 0, end, clBlack);
      ASSERT_EQ(painted.size(), ticks.size());
      for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(painted[i], ticks[i]) << "every tick reaches the inner edge";
      std::vector<int> majors;
      for (int x : ticks)
        if (std::lround((x + scroll) / CentimetreStep) % 5 == 0) majors.push_back(x);
      // This row lies one pixel past a minor tick's length, so only longer ticks cross it.
      EXPECT_EQ(Painted(true, size - Top().MinorTickLength() - 1, 0, end, clBlack), majors)
          << "only major ticks are longer than minor ones (5 divisions have no half ticks)";
      ASSERT_GE(majors.size(), 2u);
      // The second major is taken so that the 12 pixels before it stay inside the image; the first
      // may sit at x 0.
      const int major = majors[1];
      EXPECT_TRUE(AnyNotWhite(major + 2, 0, major + 12, size - 6)) << "a label beside the major tick";
      EXPECT_FALSE(AnyNotWhite(major - 12, 0, major - 1, size - 6)) << "no label before it";
    }
  }
  diagram->SetZoom(100);
  diagram->HorzScrollBar()->SetPosition(0);
  Paint();
  // Rounded multiples of 7.559: 7.56, 15.12, 22.68, 30.24 and 37.8 land on 8, 15, 23, 30 and 38.
  EXPECT_EQ(Painted(true, size, 0, 40, clBlack), (std::vector<int>{0, 8, 15, 23, 30, 38}));
}

TEST_F(RulerPainting, InchesHaveHalfTicksAndTheLeftRulerRunsDown) {
  Left().SetVisible(true);
  Left().SetUnits(unInch);
  const int size = Left().Size();
  Paint();
  // Ticks every 12 pixels; the fourth of eight divisions is a half tick.
  EXPECT_EQ(Painted(false, size, 0, 100, clBlack), (std::vector<int>{0, 12, 24, 36, 48, 60, 72, 84, 96}));
  EXPECT_EQ(Painted(false, size - Left().MinorTickLength() - 1, 0, 100, clBlack), (std::vector<int>{0, 48, 96}));
  // The half tick at 48 reaches the row MajorTickLength from the edge but not the row beyond it,
  // where only the majors at 0 and 96 remain.
  EXPECT_EQ(Painted(false, size - Left().MajorTickLength(), 0, 100, clBlack), (std::vector<int>{0, 48, 96}));
  EXPECT_EQ(Painted(false, size - Left().MajorTickLength() - 1, 0, 100, clBlack), (std::vector<int>{0, 96}));
  EXPECT_TRUE(AnyNotWhite(0, 98, size - 8, 112)) << "the turned label below the major tick";
  // Column size + 3 lies inside the view, to the right of the left ruler.
  EXPECT_FALSE(IsColor(size + 3, 50, clBlack)) << "nothing of the ruler reaches into the view";
}

TEST_F(RulerPainting, CornerBetweenBothRulers) {
  Top().SetVisible(true);
  Left().SetVisible(true);
  Top().SetColor(clYellow);
  Top().SetTickColor(clRed);
  Left().SetTickColor(clBlue);
  const int w = Left().Size(), h = Top().Size();
  Paint();
  // The square where both rulers meet is filled with the top ruler's colour.
  EXPECT_TRUE(IsColor(1, 1, clYellow));
  EXPECT_TRUE(IsColor(w - 1, h - 1, clYellow));
  EXPECT_EQ(Painted(false, w, 0, h + 1, clRed).size(), size_t(h)) << "right border in the top ruler's tick colour";
  // The bottom border runs w + 1 pixels, across the corner pixel at column w, which is why the top
  // ruler's ticks are searched from w + 1.
  EXPECT_EQ(Painted(true, h, 0, w + 1, clBlue).size(), size_t(w + 1)) << "bottom border in the left ruler's";
  EXPECT_EQ(Painted(true, h, w + 1, 400, clRed), TickPlaces(w, CentimetreStep, 0, w + 1, diagram->ClientWidth()))
      << "the top ruler starts right of the left one";
}

TEST_F(RulerPainting, ARepaintShowsEveryChangedSettingAndOnlyThen) {
  Top().SetVisible(true);
  Left().SetVisible(true);
  Paint();
  // Copied because Paint draws into the same image in place.
  QImage previous = image.copy();
  Paint();
  EXPECT_EQ(image, previous) << "the same view again gives the same pixels";
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"tick colour", [&] { Top().SetTickColor(clRed); }},
      {"colour", [&] { Left().SetColor(clYellow); }},
      {"font", [&] { Top().Font()->SetStyle(TFontStyles(fsBold)); }},
      {"divisions", [&] { Top().SetDivisions(2); }},
      {"tick length", [&] { Left().SetMinorTickLength(2); }},
      {"scroll", [&] { diagram->VertScrollBar()->SetPosition(37); }},
      {"zoom", [&] { diagram->SetZoom(150); }},
  };
  // Each change is compared with the image just before it, so every single setting must alter the
  // pixels on its own.
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    Paint();
    EXPECT_NE(image, previous);
    previous = image.copy();
  }
}

TEST_F(RulerPainting, RulerStyleGridDrawsDottedLinesFromTheRulers) {
  Top().SetVisible(true);
  diagram->SnapGrid()->SetStyle(gsRuler);
  diagram->SnapGrid()->SetVisible(true);
  diagram->SnapGrid()->Pen()->SetColor(clGreen);
  const int size = Top().Size();
  // The ruler-style grid draws lines from the ruler ticks in the grid pen's colour.
  Paint();
  EXPECT_EQ(Top().GridColor(), clGreen) << "the rulers take the grid pen's colour";
  // 7.559-pixel ticks: grid lines would be under 10 pixels apart, and 2 does not divide 5
  // divisions, so they stand at the major ticks and half-way between them.
  for (int x : {0, 19, 38, 57, 76}) EXPECT_FALSE(Painted(false, x, size + 1, 300, clGreen).empty()) << x;
  for (int x : {8, 15, 23, 30, 45}) EXPECT_TRUE(Painted(false, x, size + 1, 300, clGreen).empty()) << x;
  const std::vector<int> dots = Painted(false, 38, size + 1, 300, clGreen);
  // Fewer green pixels than rows scanned means gaps, so the line is dotted; more than 50 means it
  // is a line and not stray pixels.
  EXPECT_LT(dots.size(), size_t(300 - size - 1)) << "dotted";
  EXPECT_GT(dots.size(), size_t(50));

  Top().SetUnits(unInch);  // 12-pixel ticks: every tick carries a line
  Paint();
  for (int x : {12, 24, 36}) EXPECT_FALSE(Painted(false, x, size + 1, 300, clGreen).empty()) << x;
  diagram->SnapGrid()->SetVisible(false);
  Paint();
  // Hiding the grid removes its lines even at a tick that carried one.
  EXPECT_TRUE(Painted(false, 12, size + 1, 300, clGreen).empty());
}

// Zero, negative, single and huge division counts at extreme zooms, with the view scrolled to
// 90000, must all paint and return.
TEST_F(RulerPainting, HostileDivisionsAndZoomsFinish) {
  Top().SetVisible(true);
  Left().SetVisible(true);
  diagram->SnapGrid()->SetStyle(gsRuler);
  diagram->SnapGrid()->SetVisible(true);
  diagram->HorzScrollBar()->SetPosition(90000);
  for (int divisions : {0, -7, 1, 1000000000}) {
    for (int zoom : {1, 1000}) {
      for (bool autoFactor : {true, false}) {
        SCOPED_TRACE(testing::Message() << divisions << " divisions, zoom " << zoom << ", factor " << autoFactor);
        Top().SetDivisions(divisions);
        Left().SetDivisions(divisions);
        Top().SetAutoFactor(autoFactor);
        diagram->SetZoom(zoom);
        Paint();
        EXPECT_EQ(Top().Divisions(), divisions) << "the stored value stays";
      }
    }
  }
  Top().SetDivisions(0);
  diagram->SnapGrid()->SetVisible(false);
  diagram->SetZoom(100);
  diagram->HorzScrollBar()->SetPosition(0);
  Paint();
  // The 39 pixels hold five 7.559-pixel ticks, so zero divisions is drawn with the centimetre's
  // five.
  EXPECT_EQ(Painted(true, Top().Size(), Left().Size() + 1, Left().Size() + 40, clBlack).size(), 5u)
      << "drawn with the unit's five divisions";
}

}  // namespace
