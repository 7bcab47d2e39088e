// Alignment guides: a moved block's edges and centres snap to other blocks' in view, and a
// guide line shows each alignment while the drag lasts.
#include "InteractionFixture.h"

#include "document/DiagramSettings.h"

#include <QImage>

namespace {

class AlignmentGuides : public InteractionTest {
public:
  void Guides(bool on) { dynamic_cast<TMouseInteraction*>(diagram->Interaction())->Options().AlignmentGuides = on; }
  // Presses on block's centre, moves by each step in turn and answers the block's bounds
  // after the release.
  TSquare DragBy(TDiagramBlock* block, QPoint by, bool release = true) {
    const TSquare r = block->BoundsRect();
    const QPoint start = At({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    Press(start);
    held = true;
    Move(start + by / 2);
    Move(start + by);
    if (!release) return {};
    held = false;
    Release(start + by);
    return block->BoundsRect();
  }
  bool Darkened(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }
};

TEST_F(AlignmentGuides, EdgesAndCentresSnapWithinAFewPixels) {
  // The other block's edges and centre: x 200, 220, 240 and y 100, 120, 140.
  struct Case {
    const char* what;
    QPoint by;
    TDot topLeft;
  } const cases[] = {
      {"left edge onto a left edge", {157, 0}, {200, 300}},
      {"right edge onto a left edge", {118, 0}, {160, 300}},
      {"centre onto the centre, both axes", {158, -202}, {200, 100}},
      {"too far: nothing snaps", {100, 0}, {140, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    diagram->Clear();
    AddBlock(200, 100, 40, 40);
    auto* moved = AddBlock(40, 300, 40, 40);
    Guides(true);
    const TSquare r = DragBy(moved, c.by);
    EXPECT_DOUBLE_EQ(r.Left, c.topLeft.X);
    EXPECT_DOUBLE_EQ(r.Top, c.topLeft.Y);
  }
}

TEST_F(AlignmentGuides, OffByDefaultAndAGuideIsDrawnAcrossTheView) {
  AddBlock(200, 100, 40, 40);
  auto* classic = AddBlock(40, 300, 40, 40);
  EXPECT_DOUBLE_EQ(DragBy(classic, {157, 0}).Left, 197) << "the classic drag has no guides";

  for (TDiagramDragStyle style : {dsShape, dsOutline}) {
    SCOPED_TRACE(style);
    diagram->Clear();
    diagram->SetDragStyle(style);
    AddBlock(200, 100, 40, 40);
    auto* moved = AddBlock(40, 300, 40, 40);
    Guides(true);
    DragBy(moved, {157, 0}, false);
    const QImage screen = diagram->ClientArea()->grab().toImage();
    const QPoint guide = At({200, 30});
    EXPECT_TRUE(Darkened(screen, guide.x(), guide.y())) << "the guide runs through empty space";
    EXPECT_FALSE(Darkened(screen, guide.x() + 3, guide.y()));
    held = false;
    Release(At({60, 320}) + QPoint(157, 0));
    EXPECT_DOUBLE_EQ(moved->BoundsRect().Left, 200);
  }
}

}  // namespace
