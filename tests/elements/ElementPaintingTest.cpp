// Grips and link point markers drawn on the raster canvas, checked pixel by pixel.

#include "document/vxDiagram.h"
#include "elements/LinkPoints.h"
#include "elements/StretchHandles.h"
#include "platform/Canvas.h"
#include "platform/ColorMaps.h"
#include "support/TestElements.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Centre of the 40 by 40 image. Every grip and marker is placed here, and each Sample offset is
// measured from it, so (dx, dy) = (-2, -2) reads pixel (18, 18).
constexpr int kX = 20;
constexpr int kY = 20;

// Draws onto a fresh 40 by 40 image filled white, so any pixel that is not white came from the
// callback. The canvas is unbound before the image is returned, so the image is read only after
// the canvas has let go of it.
QImage Render(const std::function<void(TCanvas&)>& draw) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  TCanvas canvas(&image);
  draw(canvas);
  canvas.Unbind();
  return image;
}

// Offsets from the centre and the colour expected there.
struct Sample {
  int dx, dy;
  TColor color;
};

// Colours are compared by their "#rrggbb" names, so alpha is left out of the comparison. Each
// failure names the label and the offset, not the absolute pixel.
void ExpectSamples(const QImage& image, const std::vector<Sample>& samples, const std::string& what) {
  for (const Sample& s : samples) {
    const QRgb expected = ColorToQColor(s.color).rgb();
    const QRgb actual = image.pixel(kX + s.dx, kY + s.dy);
    EXPECT_EQ(QColor(actual).name(), QColor(expected).name()) << what << " at (" << s.dx << ", " << s.dy << ")";
  }
}

// Compares full QRgb values, alpha included, against opaque white. An untouched pixel from
// fill(Qt::white) matches; any drawn pixel, even a pale one, does not.
bool Blank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
  return true;
}

// Members are initialised in declaration order, so form exists before diagram and block are
// created against it.
struct Painting : ::testing::Test {
  QWidget form;
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  TTestBlock* block = Create<TTestBlock>(&form);
  void SetUp() override {
    block->SetDiagram(diagram);
    // The sample offsets are absolute pixels around (20, 20). If the view were scrolled, every
    // ExpectSamples call would read the wrong place. An ASSERT in SetUp stops the test before any
    // sample is checked.
    ASSERT_EQ(diagram->ClientToCanvas(TDot{kX, kY}), (TDot{kX, kY})) << "samples assume an unscrolled view";
  }
  QImage Grip(THandleStyle style) {
    // Each call adds one more handle at the centre to the block's handles, and only that new
    // handle is drawn.
    TStretchHandle* handle = block->Handles()->Add(kX, kY, crSizeNWSE, 1, style);
    return Render([&](TCanvas& canvas) { block->DrawHandle({&canvas}, handle); });
  }
  QImage Markers(bool collapseOnly = false) {
    return Render([&](TCanvas& canvas) { block->DrawLinkPoints({&canvas}, nullptr, collapseOnly); });
  }
};

// --- Grips ------------------------------------------------------------------------------

TEST_F(Painting, ClassicSizeGripsAreBlackSquaresOrGreyWhenDisabled) {
  ExpectSamples(Grip(hsSize), {{0, 0, clBlack}, {-2, -2, clBlack}, {2, 2, clBlack}, {3, 0, clWhite}, {-3, 0, clWhite}},
                "enabled");
  block->SetRestrictions(crNoResize);
  ExpectSamples(Grip(hsSize), {{0, 0, clGray}, {-2, 2, clGray}, {3, 3, clWhite}}, "disabled");
}

// In the classic style the rotation grip keeps its centre white and has black at distance 2 left
// and below. After crNoRotation it draws nothing at all.
TEST_F(Painting, ClassicRotationGripIsAHollowCircleShownOnlyWhenRotating) {
  ExpectSamples(Grip(hsRotate), {{0, 0, clWhite}, {-2, 0, clBlack}, {0, 2, clBlack}, {3, 0, clWhite}}, "rotate");
  block->SetRestrictions(crNoRotation);
  EXPECT_TRUE(Blank(Grip(hsRotate)));
  EXPECT_TRUE(Blank(Grip(hsRotCenter))) << "the classic rotation centre is never drawn";
}

// With the Visio style the size grip is lime inside a black outline at offset 3, with white at
// offset 4. The rotation grip reaches 4 to the left and is white at 5. The rotation centre is a
// black cross over lime.
TEST_F(Painting, VisioGrips) {
  diagram->SetHandlesStyle(hsVisio);
  ExpectSamples(Grip(hsSize), {{0, 0, clLime}, {-3, 0, clBlack}, {3, -3, clBlack}, {4, 0, clWhite}}, "size");
  ExpectSamples(Grip(hsRotate), {{0, 0, clLime}, {-4, 0, clBlack}, {5, 0, clWhite}}, "rotate");
  ExpectSamples(Grip(hsRotCenter), {{0, 0, clBlack}, {0, -1, clBlack}, {-1, 0, clBlack}, {0, 2, clLime}, {-3, 0, clBlack}},
                "rotation centre");
  // The restrictions are OR'd together, so both grips are disabled at once. Each disabled grip is
  // filled silver instead of lime.
  block->SetRestrictions(crNoResize | crNoRotCenterMove);
  ExpectSamples(Grip(hsSize), {{0, 0, clSilver}, {-3, 0, clBlack}}, "disabled size");
  ExpectSamples(Grip(hsRotCenter), {{1, 1, clSilver}}, "disabled rotation centre");
}

// A block whose group block is set draws its size grip with a grey edge at -3. It also has a green
// cross (centre and both upper diagonals) over a lime fill, seen at (1, 0).
TEST_F(Painting, VisioMemberGripsCarryGreenCrosses) {
  diagram->SetHandlesStyle(hsVisio);
  auto* group = Create<TTestBlock>(&form);
  block->SetGroupBlock(group);
  ExpectSamples(Grip(hsSize), {{-3, 0, clGray}, {0, 0, clGreen}, {-2, -2, clGreen}, {2, -2, clGreen}, {1, 0, clLime}},
                "member size");
  block->SetGroupBlock(nullptr);
}

// The diamond's tips reach offset 3 on the axes, so (0, -3) and (3, 0) are outline. The off-axis
// point (-2, -2) lies outside the diamond and stays white.
TEST_F(Painting, CustomGripsAreYellowDiamonds) {
  ExpectSamples(Grip(hsCustom), {{0, 0, clYellow}, {0, -3, clBlack}, {3, 0, clBlack}, {-2, -2, clWhite}}, "custom");
}

// With no diagram, the handle is still added, but drawing it leaves the image blank.
TEST_F(Painting, NoGripWithoutADiagram) {
  block->SetDiagram(nullptr);
  EXPECT_TRUE(Blank(Grip(hsSize)));
}

// --- Link point markers -------------------------------------------------------------------

struct MarkerCase {
  TLinkPointStyle style;
  std::vector<Sample> samples;
};

// One link point sits at the centre, and each style is set on it in turn. The cross is blue only
// on its diagonals, so (0, -2) stays white. The rectangle and the diamond have a blue border and a
// black inside. std::to_string labels each case with the style's numeric value.
TEST_F(Painting, EachMarkerStyleHasItsShape) {
  block->LinkPoints()->Add(kX, kY, aoNone);
  const MarkerCase cases[] = {
      {ptCross, {{0, 0, clBlue}, {-2, -2, clBlue}, {2, 2, clBlue}, {2, -2, clBlue}, {-2, 2, clBlue}, {3, 3, clWhite},
                 {0, -2, clWhite}}},
      {ptRectangle, {{0, 0, clBlack}, {-2, -2, clBlue}, {2, 2, clBlue}, {3, 0, clWhite}, {1, 1, clBlack}}},
      {ptEllipse, {{0, 0, clBlack}, {-2, 0, clBlue}, {3, 0, clWhite}, {-2, -2, clWhite}}},
      {ptDiamond, {{0, 0, clBlack}, {0, -3, clBlue}, {3, 0, clBlue}, {-2, -2, clWhite}}},
  };
  for (const MarkerCase& c : cases) {
    block->SetLinkPointStyle(c.style);
    ExpectSamples(Markers(), c.samples, std::to_string(c.style));
  }
  // Neither ptNone nor ptImplicit draws anything for a visible point.
  for (TLinkPointStyle none : {ptNone, ptImplicit}) {
    block->SetLinkPointStyle(none);
    EXPECT_TRUE(Blank(Markers())) << none;
  }
}

// The marker's border takes the element's link point pen (red at -2). Its fill takes the element's
// link point brush (yellow at the centre).
TEST_F(Painting, MarkersFollowTheElementsPenAndBrush) {
  block->LinkPoints()->Add(kX, kY, aoNone);
  block->SetLinkPointStyle(ptRectangle);
  block->LinkPointPen()->SetColor(clRed);
  block->LinkPointBrush()->SetColor(clYellow);
  ExpectSamples(Markers(), {{0, 0, clYellow}, {-2, 0, clRed}}, "own colours");
}

// Anchoring a line to the point is not enough on its own; the point shows as a node only once
// automatic nodes are on. The expanded node is a grey box at ±4 holding a black horizontal bar.
// Collapse adds the vertical bar: black at (0, ±2), where the expanded node was white at (0, -2).
TEST_F(Painting, NodesShowCollapseMarkers) {
  TLinkPoint* point = block->LinkPoints()->Add(kX, kY, aoNone);
  auto* line = Create<TTestLine>(&form);
  line->SetDiagram(diagram);
  line->LinkPoints()->Point(0)->SetAnchorLink(point);
  ExpectSamples(Markers(), {{0, 0, clBlue}}, "not yet a node: a cross");
  diagram->SetAutomaticNodes(true);
  const std::vector<Sample> expanded{{-4, -4, clGray}, {4, 4, clGray}, {5, 0, clWhite}, {-3, -3, clWhite},
                                     {-2, 0, clBlack}, {2, 0, clBlack}, {3, 0, clWhite}, {0, -2, clWhite}};
  ExpectSamples(Markers(), expanded, "expanded node");
  point->Collapse();
  ASSERT_TRUE(point->Collapsed());
  ExpectSamples(Markers(), {{0, -2, clBlack}, {0, 2, clBlack}, {0, 3, clWhite}, {-2, 0, clBlack}}, "collapsed node");
}

// Markers are worked out once and kept; every change that moves one or makes it a node
// shows on the next pass.
TEST_F(Painting, MarkersFollowAnchoringAndMoves) {
  TLinkPoint* point = block->LinkPoints()->Add(kX, kY, aoNone);
  diagram->SetAutomaticNodes(true);
  const std::vector<Sample> cross{{-2, -2, clBlue}, {2, 2, clBlue}, {-4, -4, clWhite}};
  const std::vector<Sample> node{{-4, -4, clGray}, {4, 4, clGray}, {-2, 0, clBlack}};
  ExpectSamples(Markers(), cross, "no line yet");
  auto* line = Create<TTestLine>(&form);
  line->SetDiagram(diagram);
  line->LinkPoints()->Point(0)->SetAnchorLink(point);
  ExpectSamples(Markers(), node, "a line anchored: a node");
  line->LinkPoints()->Point(0)->SetAnchorLink(nullptr);
  ExpectSamples(Markers(), cross, "the line let go");
  // Moving the point to client (30, 20) puts its cross at canvas offset 10. The sample at (8, -2)
  // is that cross's upper-left arm at pixel (28, 18), and the old centre arm at (-2, -2) is now
  // white.
  point->SetOrPoint({kX + 10, kY});
  ExpectSamples(Markers(), {{8, -2, clBlue}, {-2, -2, clWhite}}, "the point moved");
  diagram->SetAutoScroll(false);
  // With auto scroll off, scrolling 10 to the right maps client x 30 back onto canvas x 20. The
  // cross then reappears at the original samples, which shows the marker follows the scroll on the
  // next pass.
  diagram->HorzScrollBar()->SetRange(1000);
  diagram->HorzScrollBar()->SetPosition(10);
  ASSERT_EQ(diagram->ClientToCanvas(TDot{kX + 10, kY}), (TDot{kX, kY}));
  ExpectSamples(Markers(), cross, "the view scrolled back onto it");
}

// The screen pass asks every element whether it has a node before it draws collapse
// markers; the answer must follow lines arriving and leaving by every path.
TEST_F(Painting, NodePointFollowsTheLinesAnchoredAtTheElement) {
  TLinkPoint* point = block->LinkPoints()->Add(kX, kY, aoNone);
  diagram->SetAutomaticNodes(true);
  EXPECT_FALSE(block->HasNodePoint()) << "no line";
  auto* first = Create<TTestLine>(&form);
  auto* second = Create<TTestLine>(&form);
  for (TTestLine* line : {first, second}) {
    line->SetDiagram(diagram);
    line->LinkPoints()->Point(0)->SetAnchorLink(point);
  }
  EXPECT_TRUE(block->HasNodePoint()) << "two lines";
  // Releasing one of two anchors keeps the node.
  first->LinkPoints()->Point(0)->SetAnchorLink(nullptr);
  EXPECT_TRUE(block->HasNodePoint()) << "one line left";
  // Freeing the last anchored line clears the node, just as releasing its anchor does.
  Free(second);
  EXPECT_FALSE(block->HasNodePoint()) << "the last line freed";
  first->LinkPoints()->Point(0)->SetAnchorLink(point);
  EXPECT_TRUE(block->HasNodePoint()) << "anchored again";
  diagram->SetAutomaticNodes(false);
  EXPECT_FALSE(block->HasNodePoint()) << "a plain point is no node without automatic nodes";
  diagram->SetAutomaticNodes(true);
  block->LinkPoints()->Delete(0);
  EXPECT_FALSE(block->HasNodePoint()) << "the point removed";
  EXPECT_EQ(first->LinkPoints()->Point(0)->AnchorLink(), nullptr);
  TLinkPoint* other = block->LinkPoints()->Add(kX + 5, kY, aoNone);
  first->LinkPoints()->Point(0)->SetAnchorLink(other);
  EXPECT_TRUE(block->HasNodePoint()) << "a new point anchored";
}

// With link points hidden, neither pass draws. Once they are shown, the normal pass draws a
// marker, but the collapse-only pass stays blank because this plain point is not a node.
TEST_F(Painting, CollapseMarkersOnlyAskForNodes) {
  block->LinkPoints()->Add(kX, kY, aoNone);
  diagram->SetShowLinkPoints(false);
  EXPECT_TRUE(Blank(Markers())) << "link points hidden";
  EXPECT_TRUE(Blank(Markers(true))) << "not a node";
  diagram->SetShowLinkPoints(true);
  EXPECT_FALSE(Blank(Markers()));
  EXPECT_TRUE(Blank(Markers(true)));
}

TEST_F(Painting, TheDiagramsHandlerMayDrawTheMarker) {
  // The point sits at (20.4, 19.6). The handler receives (20, 20), so each coordinate is rounded
  // to the nearest integer; truncating 19.6 would give 19. Setting done stops the default marker,
  // which leaves the image blank.
  TLinkPoint* point = block->LinkPoints()->Add(kX + 0.4, kY - 0.4, aoNone);
  TLinkPoint* offered = nullptr;
  TPoint offeredAt;
  diagram->OnDrawLinkPoint = [&](TvxDiagram*, TCanvas*, TLinkPoint* p, TPoint at, bool& done) {
    offered = p;
    offeredAt = at;
    done = true;
  };
  EXPECT_TRUE(Blank(Markers()));
  EXPECT_EQ(offered, point);
  EXPECT_EQ(offeredAt, (TPoint{kX, kY}));
}

// Without a handler, cross markers go out together; a handler that draws nothing makes
// them go one by one. Overlapping crosses in the element's own pen, hidden points and a node
// between them look the same either way.
TEST_F(Painting, CrossMarkersLookTheSameDrawnTogether) {
  // Of the four dots, the samples show: the one at (8, -8) as a red cross with its arm at (10,
  // -6), the one at (-9, 6) not drawn, and the centre covered by the node.
  AddMarkersAroundANode(block, &form, {TDot{kX, kY}, TDot{kX + 2, kY + 1}, TDot{kX - 9, kY + 6}, TDot{kX + 8, kY - 8}});
  diagram->SetAutomaticNodes(true);
  const QImage together = Markers();
  int offered = 0;
  // This handler never sets done, so every marker is still drawn after the call, one by one. The
  // handler is called exactly 4 times, once per marker, and QImage's operator== requires the two
  // renders to match pixel for pixel.
  diagram->OnDrawLinkPoint = [&](TvxDiagram*, TCanvas*, TLinkPoint*, TPoint, bool&) { ++offered; };
  const QImage oneByOne = Markers();
  EXPECT_EQ(offered, 4);
  EXPECT_EQ(together, oneByOne);
  // The node's box covers the first cross: it is drawn after it.
  ExpectSamples(together, {{8, -8, clRed}, {10, -6, clRed}, {-9, 6, clWhite}, {0, 0, clWhite}},
                "crosses in the element's pen, the node over the first");
}

// An invisible point draws nothing. A line's own link point drawn through the line's
// DrawLinkPoints leaves the image blank too.
TEST_F(Painting, InvisiblePointsAndLinesDrawNoMarkers) {
  TLinkPoint* point = block->LinkPoints()->Add(kX, kY, aoNone);
  point->SetVisible(false);
  EXPECT_TRUE(Blank(Markers()));
  auto* line = Create<TTestLine>(&form);
  line->SetDiagram(diagram);
  line->LinkPoints()->Point(0)->SetOrPoint({kX, kY});
  EXPECT_TRUE(Blank(Render([&](TCanvas& canvas) { line->DrawLinkPoints({&canvas}, nullptr, false); })));
}

}  // namespace
