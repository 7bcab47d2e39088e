// Lines attached to a dragged selection follow it during the drag and end where the move
// puts them.
#include "InteractionFixture.h"

#include "document/DiagramSettings.h"

namespace {

// Fixture with two blocks and a line whose ends are anchored to a link point on each block. The
// tests drag block a and compare the line's handle positions.
class FollowingLines : public InteractionTest {
public:
  // Building in SetUp gives every test the scene; tests that loop call Build again to reset it.
  void SetUp() override {
    InteractionTest::SetUp();
    Build();
  }
  // Two blocks and a line between their link points, on an empty diagram.
  void Build() {
    diagram->Clear();
    a = AddBlock(40, 40);
    b = AddBlock(240, 140);
    pa = a->LinkPoints()->Add(100, 50, aoRight);
    pb = b->LinkPoints()->Add(0, 50, aoLeft);
    line = AddLine(pa->DiagramPoint(), pb->DiagramPoint());
    line->SourceLinkPoint()->SetAnchorLink(pa);
    line->TargetLinkPoint()->SetAnchorLink(pb);
  }
  void Follow(bool on) { dynamic_cast<TMouseInteraction*>(diagram->Interaction())->Options().LinesFollowDrags = on; }
  // Collects each handle's OrPoint in order, giving the line's route for comparison; it is empty
  // when there are no handles.
  static std::vector<TDot> Route(const TStretchHandles* handles) {
    std::vector<TDot> route;
    for (int i = 0; i < handles->Count(); ++i) route.push_back(handles->Handle(i)->OrPoint());
    return route;
  }

  TDiagramBlock* a = nullptr;
  TDiagramBlock* b = nullptr;
  TLinkPoint* pa = nullptr;
  TLinkPoint* pb = nullptr;
  TDiagramLine* line = nullptr;
};

// The press lands inside a, so a is dragged. The previewed route must start at pa moved by (30,
// 50), keep its far end at pb, and become the committed route on release.
TEST_F(FollowingLines, AnAttachedLineIsRoutedAtEveryStepAndEndsWhereThePreviewShowedIt) {
  for (TDiagramLineStyle style : {lsLine, lsSideLine})
    for (TDiagramDragStyle drag : {dsOutline, dsShape}) {
      SCOPED_TRACE(testing::Message() << "line style " << style << ", drag style " << drag);
      Build();
      line->SetLineStyle(style);
      diagram->SetDragStyle(drag);
      Follow(true);
      const TDot sourceBefore = pa->DiagramPoint();
      const QPoint start = At({60, 60});
      Press(start);
      held = true;
      Move(start + QPoint(15, 20));
      Move(start + QPoint(30, 50));
      const std::vector<TDot> preview = Route(line->TempHandles());
      ASSERT_GE(preview.size(), 2u);
      EXPECT_EQ(preview.front().X, sourceBefore.X + 30);
      EXPECT_EQ(preview.front().Y, sourceBefore.Y + 50);
      EXPECT_EQ(preview.back().X, pb->DiagramPoint().X) << "the end on the block that stays stays";
      EXPECT_EQ(line->IntPaintMode(), drag == dsShape ? pmNormalCursor : pmNormal);
      held = false;
      Release(start + QPoint(30, 50));
      EXPECT_EQ(Route(line->Handles()), preview);
      EXPECT_EQ(line->IntPaintMode(), pmNormal);
    }
}

// First pass with following off: Escape cancels, so the later pass starts from the same route.
TEST_F(FollowingLines, OffByDefaultAndCancelledDragsLeaveTheLineAlone) {
  diagram->SetDragStyle(dsShape);
  const std::vector<TDot> before = Route(line->Handles());
  const QPoint start = At({60, 60});
  Press(start);
  held = true;
  Move(start + QPoint(30, 50));
  EXPECT_EQ(line->IntPaintMode(), pmNormal) << "the classic drag shows only the selection";
  const std::vector<TDot> untouched = Route(line->TempHandles());
  // Without following, the temporary route is either absent or not moved by the drag.
  EXPECT_TRUE(untouched.empty() || untouched.front().Y != pa->DiagramPoint().Y + 50);
  Key(Qt::Key_Escape);
  held = false;
  Release(start + QPoint(30, 50));

  // Second pass with following on: the line is drawn as moving, and Escape restores its paint mode
  // and its original route.
  Follow(true);
  Press(start);
  held = true;
  Move(start + QPoint(30, 50));
  EXPECT_EQ(line->IntPaintMode(), pmNormalCursor);
  Key(Qt::Key_Escape);
  held = false;
  Release(start + QPoint(30, 50));
  EXPECT_EQ(line->IntPaintMode(), pmNormal);
  EXPECT_EQ(Route(line->Handles()), before);
}

// Selected with a, the line moves as part of the selection instead of being rerouted, and
// afterwards its first handle is at pa's new x.
TEST_F(FollowingLines, LinesThatMoveThemselvesAreNotFollowers) {
  Follow(true);
  diagram->SetDragStyle(dsShape);
  line->SetSelected(true);
  a->SetSelected(true);
  const QPoint start = At({60, 60});
  Press(start, Qt::NoModifier);
  held = true;
  Move(start + QPoint(30, 50));
  EXPECT_EQ(line->IntPaintMode(), pmNormalCursor) << "moved as part of the selection";
  held = false;
  Release(start + QPoint(30, 50));
  EXPECT_EQ(Route(line->Handles()).front().X, pa->DiagramPoint().X);
}

}  // namespace
