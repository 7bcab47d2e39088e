// Handle drags: resizing (also turned), rotating in steps, line ends and their anchoring.
#include "InteractionFixture.h"

#include "document/DiagramSettings.h"
#include "geometry/DiagramUtils.h"

#include <cmath>
#include <numbers>

namespace {

using HandleDrag = InteractionTest;

// Turns p about centre by the given degrees using the standard rotation formula. For example, (1,
// 0) turned about (0, 0) by 90 gives (0, 1).
TDot Turned(const TDot& p, const TDot& centre, double degrees) {
  const double r = degrees * std::numbers::pi / 180;
  const double dx = p.X - centre.X, dy = p.Y - centre.Y;
  return {centre.X + dx * std::cos(r) - dy * std::sin(r), centre.Y + dx * std::sin(r) + dy * std::cos(r)};
}

// Midpoint of the rectangle; for example, {200, 150, 300, 210} gives (250, 180).
TDot Centre(const TSquare& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The block's drawn top-left corner is the unturned corner turned 30 degrees about the centre of
// BoundsRect. After the opposite grip is dragged, the same construction on the new rectangle must
// give the same point within 1e-6. The width must grow, the angle must stay at 30, and each resize
// event must fire exactly once.
TEST_F(HandleDrag, ResizingATurnedBlockKeepsTheOppositeCornerInPlace) {
  auto* block = AddBlock(200, 150, 100, 60);
  block->SetAngle(30);
  block->SetSelected(true);
  TStretchHandle* corner = block->Handles()->FindByData(5);  // bottom right
  ASSERT_NE(corner, nullptr);
  const TSquare r = block->BoundsRect();
  const TDot fixedBefore = Turned({r.Left, r.Top}, Centre(r), 30);
  int before = 0, after = 0;
  diagram->OnBeforeResize = [&](TvxDiagram*) { ++before; };
  diagram->OnAfterResize = [&](TvxDiagram*) { ++after; };

  const QPoint from = At(corner->DiagramPoint());
  // Drag sends a halfway move before the final one, so the single before/after pair checked below
  // has to cover the whole drag, not each step.
  Drag(from, from + QPoint(20, 10));

  const TSquare now = block->BoundsRect();
  const TDot fixedAfter = Turned({now.Left, now.Top}, Centre(now), 30);
  EXPECT_NEAR(fixedAfter.X, fixedBefore.X, 1e-6);
  EXPECT_NEAR(fixedAfter.Y, fixedBefore.Y, 1e-6);
  EXPECT_GT(now.Width(), 100);
  EXPECT_DOUBLE_EQ(block->Angle(), 30);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("resize"));
}

// The corner starts at (80, 80), and with one canvas pixel per unit an unsnapped drag would leave
// it at (93, 91). The expected (96, 88) means the displacement (13, 11) was snapped to (16, 8).
// Clearing the undo stack first lets the one Undo return to the saved bytes exactly, and Redo must
// then reproduce the bytes taken after the drag.
TEST_F(HandleDrag, ResizeSnapsTheDisplacementAndUndoesByteForByte) {
  auto* block = AddBlock(40, 40, 40, 40);
  block->SetSelected(true);
  diagram->SnapGrid()->SetActive(true);
  diagram->ClearUndoStack();
  const QByteArray before = Bytes();
  TStretchHandle* corner = block->Handles()->FindByData(5);
  const QPoint from = At(corner->DiagramPoint());
  Drag(from, from + QPoint(13, 11));
  EXPECT_DOUBLE_EQ(block->BoundsRect().Right, 96);
  EXPECT_DOUBLE_EQ(block->BoundsRect().Bottom, 88);
  const QByteArray after = Bytes();
  diagram->Undo();
  EXPECT_EQ(Bytes(), before);
  diagram->Redo();
  EXPECT_EQ(Bytes(), after);
}

TEST_F(HandleDrag, RotationSnapsToTheRotationStep) {
  auto* block = AddBlock(100, 100, 100, 100);
  block->SetRotationStep(15);
  block->SetSelected(true);
  TStretchHandle* rotate = block->Handles()->RotateHandle();
  ASSERT_NE(rotate, nullptr);
  const TDot centre = block->RotationCenterPoint();
  const TDot grip = rotate->DiagramPoint();
  const double radius = Distance(grip, centre);
  // The grip's angle about the rotation centre in degrees, from atan2. The target below keeps the
  // same radius, so only the angle changes.
  const double start = std::atan2(grip.Y - centre.Y, grip.X - centre.X) * 180 / std::numbers::pi;
  // 40 degrees further round: the block turns by 45, the nearest step.
  const double to = (start + 40) * std::numbers::pi / 180;
  const TDot target{centre.X + radius * std::cos(to), centre.Y + radius * std::sin(to)};
  Drag(At(grip), At(target));
  EXPECT_DOUBLE_EQ(block->Angle(), 45);
  // A turn is recorded under the same "resize" undo label as a size change.
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("resize"));
}

// The drop point (203, 118) lies a few units from the link point, not on it. The end is still
// expected to anchor there, and the line's last handle is expected to move exactly onto the
// point's diagram position.
TEST_F(HandleDrag, ALineEndDroppedOnALinkPointAnchorsThere) {
  auto* block = AddBlock(200, 100);
  TLinkPoint* dock = block->LinkPoints()->Add(0, 50, aoLeft);
  auto* line = AddLine({20, 20}, {100, 60});
  line->SetSelected(true);
  TStretchHandle* end = line->Handles()->Handle(line->Handles()->Count() - 1);
  Drag(At(end->DiagramPoint()), At({203, 118}));
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), dock);
  const TDot last = line->Handles()->Handle(line->Handles()->Count() - 1)->DiagramPoint();
  EXPECT_EQ(last.X, dock->DiagramPoint().X);
  EXPECT_EQ(last.Y, dock->DiagramPoint().Y);
}

// Both ends start anchored. With RequiresConnections on, dropping the target end on empty canvas
// must keep its anchor to pb and put the last handle back on pb instead of leaving it at the drop
// point.
TEST_F(HandleDrag, ALineThatRequiresConnectionsSpringsBackToItsAttachment) {
  auto* a = AddBlock(20, 100);
  auto* b = AddBlock(200, 100);
  TLinkPoint* pa = a->LinkPoints()->Add(100, 50, aoRight);
  TLinkPoint* pb = b->LinkPoints()->Add(0, 50, aoLeft);
  auto* line = AddLine(pa->DiagramPoint(), pb->DiagramPoint());
  line->SourceLinkPoint()->SetAnchorLink(pa);
  line->TargetLinkPoint()->SetAnchorLink(pb);
  line->SetRequiresConnections(true);
  line->SetSelected(true);
  TStretchHandle* end = line->Handles()->Handle(line->Handles()->Count() - 1);
  Drag(At(end->DiagramPoint()), At({150, 300}));
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), pb);
  const TDot last = line->Handles()->Handle(line->Handles()->Count() - 1)->DiagramPoint();
  EXPECT_EQ(last.X, pb->DiagramPoint().X);
  EXPECT_EQ(last.Y, pb->DiagramPoint().Y);
}

// The expected offsets of the new point are the drop point's share of the block in percent: (250 −
// 200) / 100 = 50 and (130 − 100) / 100 = 30.
TEST_F(HandleDrag, ALineEndDroppedOnABlockThatMakesLinkPointsIsAnchoredToANewOne) {
  auto* block = AddBlock(200, 100, 100, 100);
  block->SetAutoCreateLinkPoints(true);
  auto* line = AddLine({20, 20}, {100, 60});
  line->SetSelected(true);
  TStretchHandle* end = line->Handles()->Handle(line->Handles()->Count() - 1);
  ASSERT_EQ(block->LinkPoints()->Count(), 0);
  Drag(At(end->DiagramPoint()), At({250, 130}));
  ASSERT_EQ(block->LinkPoints()->Count(), 1);
  TLinkPoint* made = block->LinkPoints()->Point(0);
  EXPECT_EQ(line->TargetLinkPoint()->AnchorLink(), made);
  EXPECT_DOUBLE_EQ(made->OrX(), 50);
  EXPECT_DOUBLE_EQ(made->OrY(), 30);
}

// In the shape drag style, the press on a grip switches the block to cursor-only painting until
// the release. No unselect event fires and the block stays selected, and the single 10-pixel move
// takes the right edge from 80 to 90.
TEST_F(HandleDrag, TheShapeStyleKeepsTheSelectionWhileTheCacheIsBuilt) {
  diagram->SetDragStyle(dsShape);
  auto* block = AddBlock(40, 40, 40, 40);
  block->SetSelected(true);
  int unselected = 0;
  diagram->OnUnselectDControl = [&](TvxDiagram*, TDiagramControl*) { ++unselected; };
  TStretchHandle* corner = block->Handles()->FindByData(5);
  const QPoint from = At(corner->DiagramPoint());
  Press(from);
  ASSERT_EQ(diagram->MouseState(), msResizing);
  EXPECT_EQ(block->IntPaintMode(), pmCursorOnly);
  held = true;
  Move(from + QPoint(10, 10));
  held = false;
  Release(from + QPoint(10, 10));
  EXPECT_EQ(unselected, 0);
  EXPECT_TRUE(block->Selected());
  EXPECT_EQ(block->IntPaintMode(), pmNormal);
  EXPECT_DOUBLE_EQ(block->BoundsRect().Right, 90);
}

// The handler receives the pressed handle by reference and may swap it. Here the swap makes the
// drag move the top-left corner, while the bottom-right corner stays at (140, 140).
TEST_F(HandleDrag, AHandlerMayReplaceTheHandleToDrag) {
  auto* block = AddBlock(40, 40, 100, 100);
  block->SetSelected(true);
  TStretchHandle* bottomRight = block->Handles()->FindByData(5);
  TStretchHandle* topLeft = block->Handles()->FindByData(1);
  diagram->OnDControlMouseDownEx = [&](TvxDiagram*, TDiagramControl*, TMouseButton, TShiftState, int, int,
                                       TStretchHandle*& handle) {
    if (handle == bottomRight) handle = topLeft;
  };
  // Pressed on the bottom-right grip, released at (70, 70): the top-left corner goes there.
  Drag(At(bottomRight->DiagramPoint()), At({70, 70}));
  EXPECT_DOUBLE_EQ(block->BoundsRect().Left, 70);
  EXPECT_DOUBLE_EQ(block->BoundsRect().Top, 70);
  EXPECT_DOUBLE_EQ(block->BoundsRect().Right, 140);
  EXPECT_DOUBLE_EQ(block->BoundsRect().Bottom, 140);
}

}  // namespace
