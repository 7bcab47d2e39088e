// Moving the selection with the mouse: snapping, Ctrl, link snapping, undo.
#include "InteractionFixture.h"

#include "document/DiagramSettings.h"

namespace {

using MoveDrag = InteractionTest;

// Left and top of the block's bounds; the tests compare these before and after a move.
TDot TopLeft(const TCustomDiagramBlock* block) { return {block->BoundsRect().Left, block->BoundsRect().Top}; }

// Drag displacements are scaled by zoom, rounded to whole grid steps with ties to even, and kept
// to one axis with Ctrl.
TEST_F(MoveDrag, DisplacementsSnapToTheGridInWholeStepsWithTiesToEven) {
  struct Case {
    int zoom;
    bool grid;
    QPoint drag;  // canvas pixels
    Qt::KeyboardModifiers mods;
    TDot moved;  // client units
  };
  // With the grid on at zoom 100, the results imply a step of 8 units. 13 gives 16 and 11 gives 8.
  // 12 is 1.5 steps and rounds to 2 (16), while 4 is 0.5 and rounds to 0. (-13, 20) gives (-16,
  // 16), since 2.5 rounds to 2. At zoom 200, 16 pixels are 8 units. Ctrl keeps only the larger
  // component, so (5, -9) gives (0, -9).
  const Case cases[] = {
      {100, true, {13, 0}, Qt::NoModifier, {16, 0}},     {100, true, {11, 0}, Qt::NoModifier, {8, 0}},
      {100, true, {12, 0}, Qt::NoModifier, {16, 0}},     {100, true, {4, 0}, Qt::NoModifier, {0, 0}},
      {100, true, {-13, 20}, Qt::NoModifier, {-16, 16}}, {200, false, {16, 0}, Qt::NoModifier, {8, 0}},
      {200, false, {16, 6}, Qt::ControlModifier, {8, 0}}, {100, false, {5, -9}, Qt::ControlModifier, {0, -9}},
      {100, false, {7, 3}, Qt::NoModifier, {7, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("zoom %1 grid %2 drag %3,%4").arg(c.zoom).arg(c.grid).arg(c.drag.x()).arg(c.drag.y()).toStdString());
    // Each case starts from an empty diagram and undo stack, so the undo check sees only its own
    // drag.
    diagram->Clear();
    diagram->ClearUndoStack();
    diagram->SetZoom(c.zoom);
    diagram->SnapGrid()->SetActive(c.grid);
    auto* block = AddBlock(43, 45);  // off the grid: it moves in grid steps and stays off it
    const TDot before = TopLeft(block);
    const QPoint start = At({60, 60});
    const int undo = UndoCount();
    Drag(start, start + c.drag, c.mods);
    EXPECT_EQ(diagram->MouseState(), msBrowsing);
    EXPECT_DOUBLE_EQ(TopLeft(block).X - before.X, c.moved.X);
    EXPECT_DOUBLE_EQ(TopLeft(block).Y - before.Y, c.moved.Y);
    const bool moved = c.moved.X != 0 || c.moved.Y != 0;
    // A drag that moves nothing pushes no step; a real move pushes exactly one, named move.
    EXPECT_EQ(UndoCount(), undo + (moved ? 1 : 0));
    if (moved) {
      EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("move"));
    }
  }
}

// Each press fires one before-move. After-move fires only for a press that ends in a real move,
// and only that pushes an undo step.
TEST_F(MoveDrag, MoveEventsFireOnceAndReleaseWithoutMovingPushesNothing) {
  auto* block = AddBlock(40, 40);
  int before = 0, moving = 0, after = 0;
  diagram->OnBeforeMove = [&](TvxDiagram*) { ++before; };
  diagram->OnMoving = [&](TvxDiagram*, int, int) { ++moving; };
  diagram->OnAfterMove = [&](TvxDiagram*) { ++after; };
  const QPoint start = At({60, 60});
  Press(start);
  // A press on the block enters the move state at once, before any motion.
  EXPECT_EQ(diagram->MouseState(), msMoving);
  Release(start);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  // The press and release pushed nothing; the no-op drag below is checked against the same count.
  EXPECT_EQ(UndoCount(), 1);

  // Dragged away and brought back: the release point decides, nothing moved.
  Press(start);
  held = true;
  Move(start + QPoint(30, 0));
  // Back at the press point: the displacement comes from the release, so nothing moves although
  // the drag went 30 pixels away.
  Move(start);
  held = false;
  Release(start);
  EXPECT_EQ(TopLeft(block).X, 40);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(UndoCount(), 1);

  Drag(start, start + QPoint(30, 10));
  EXPECT_EQ(after, 1);
  // Drag sends more than one motion, and each fires OnMoving; x goes from 40 to 70.
  EXPECT_GE(moving, 2);
  EXPECT_EQ(TopLeft(block).X, 70);
}

// A drag that moves a block and the line anchored to it is one undo step. Undo and redo restore
// the serialised diagram exactly.
TEST_F(MoveDrag, ACompletedMoveUndoesAndRedoesByteForByte) {
  auto* a = AddBlock(40, 40);
  auto* b = AddBlock(140, 40);
  TLinkPoint* pa = a->LinkPoints()->Add(100, 50, aoRight);
  TLinkPoint* pb = b->LinkPoints()->Add(0, 50, aoLeft);
  auto* line = AddLine(pa->DiagramPoint(), pb->DiagramPoint());
  line->SourceLinkPoint()->SetAnchorLink(pa);
  line->TargetLinkPoint()->SetAnchorLink(pb);
  // Cleared so one Undo takes back exactly the drag.
  diagram->ClearUndoStack();
  const QByteArray before = Bytes();

  Drag(At({60, 60}), At({60, 60}) + QPoint(25, 35));
  // 40 + 25.
  ASSERT_EQ(TopLeft(a).X, 65);
  EXPECT_EQ(line->Handles()->Handle(0)->DiagramPoint().X, pa->DiagramPoint().X);  // the line followed
  const QByteArray after = Bytes();
  ASSERT_NE(after, before);

  diagram->Undo();
  EXPECT_EQ(Bytes(), before);
  diagram->Redo();
  EXPECT_EQ(Bytes(), after);
}

// With moving out of bounds forbidden, a block at x 20 dragged 40 to the left stops at 0. Undo and
// redo return to exactly that place.
TEST_F(MoveDrag, ABlockKeptInBoundsUndoesAndRedoesToWhereItWasKept) {
  diagram->SetCanMoveOutOfBounds(false);
  auto* block = AddBlock(20, 40);
  diagram->ClearUndoStack();
  const QByteArray before = Bytes();
  Drag(At({30, 50}), At({30, 50}) - QPoint(40, 0));
  EXPECT_EQ(TopLeft(block).X, 0);
  const QByteArray after = Bytes();
  // Undo rebuilds the elements, so the block is found again by this name rather than through
  // block.
  const QString name = block->Name();
  diagram->Undo();
  EXPECT_EQ(Bytes(), before);
  diagram->Redo();
  EXPECT_EQ(Bytes(), after);
  // Undo and redo rebuild the elements from their snapshots.
  EXPECT_EQ(qobject_cast<TCustomDiagramBlock*>(diagram->FindDControl(name))->BoundsRect().Left, 0);
}

// A plug that may anchor while moving, brought near a dock, pulls the whole selection onto it and
// is anchored on release.
TEST_F(MoveDrag, ALinkPointDraggedNearAnotherLandsOnItAndAnchorsOnRelease) {
  auto* target = AddBlock(200, 100);
  TLinkPoint* dock = target->LinkPoints()->Add(0, 50, aoLeft);  // at (200, 120)
  auto* moving = AddBlock(40, 40);
  TLinkPoint* plug = moving->LinkPoints()->Add(100, 50, aoRight);  // at (80, 60)
  plug->SetCanAnchor(true);
  plug->SetCanAnchorInMove(true);
  diagram->SnapGrid()->SetActive(true);  // the search follows the raw mouse, not the grid

  // The mouse goes to within 3 units of the dock: the selection lands exactly on it.
  const QPoint start = At({60, 60});
  Press(start);
  held = true;
  // The plug starts at (80, 60). The drag of (117, 63) would put it at (197, 123), 3 units from
  // the dock at (200, 120) in each axis.
  Move(start + QPoint(117, 63));
  // While a dock is in reach, the cursor already shows the link cursor.
  EXPECT_EQ(diagram->ControlCursor(), diagram->LinkCursor());
  held = false;
  Release(start + QPoint(117, 63));

  EXPECT_EQ(plug->DiagramPoint().X, dock->DiagramPoint().X);
  EXPECT_EQ(plug->DiagramPoint().Y, dock->DiagramPoint().Y);
  EXPECT_EQ(plug->Anchor(), target);
  EXPECT_EQ(plug->AnchorIndex(), dock->Index());
  EXPECT_EQ(UndoCount(), 2);
}

// When the plug snaps, a selected block restricted from moving stays where it was.
TEST_F(MoveDrag, LinkSnappingMovesOnlyWhatCanMove) {
  auto* target = AddBlock(200, 100);
  target->LinkPoints()->Add(0, 50, aoLeft);
  auto* moving = AddBlock(40, 40);
  TLinkPoint* plug = moving->LinkPoints()->Add(100, 50, aoRight);
  plug->SetCanAnchor(true);
  plug->SetCanAnchorInMove(true);
  auto* pinned = AddBlock(40, 200);
  pinned->SetRestrictions(crNoMove);
  moving->SetSelected(true);
  pinned->SetSelected(true);
  // (118, 62) brings the plug to (198, 122), 2 units off the dock in each axis.
  Drag(At({60, 60}), At({60, 60}) + QPoint(118, 62));
  EXPECT_EQ(plug->Anchor(), target);
  EXPECT_EQ(TopLeft(pinned).X, 40);
  EXPECT_EQ(TopLeft(pinned).Y, 200);
}

// With the shape drag style, the block paints in cursor mode from a cache during the drag. It
// lands where a normal drag would put it.
TEST_F(MoveDrag, ShapeDragStyleMovesTheSameWay) {
  diagram->SetDragStyle(dsShape);
  auto* block = AddBlock(40, 40);
  const QPoint start = At({60, 60});
  Press(start);
  held = true;
  Move(start + QPoint(10, 0));
  EXPECT_TRUE(diagram->UsingCache());
  EXPECT_EQ(block->IntPaintMode(), pmNormalCursor);
  Move(start + QPoint(20, 5));
  held = false;
  Release(start + QPoint(20, 5));
  // 40 + 20 across and 40 + 5 down.
  EXPECT_EQ(TopLeft(block).X, 60);
  EXPECT_EQ(TopLeft(block).Y, 45);
  EXPECT_EQ(block->IntPaintMode(), pmNormal);
  EXPECT_FALSE(diagram->UsingCache());
}

// Each Ctrl arrow is one undoable move of one grid step along its axis, or one unit without the
// grid.
TEST_F(MoveDrag, CtrlArrowsMoveTheSelectionAsAnUndoableEdit) {
  auto* block = AddBlock(40, 40);
  block->SetSelected(true);
  int modified = 0;
  diagram->OnModified = [&](TvxDiagram*) { ++modified; };
  diagram->SnapGrid()->SetActive(true);
  diagram->SnapGrid()->SetSizeX(8);
  diagram->SnapGrid()->SetSizeY(10);
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_Down, Qt::ControlModifier);
  // 40 + 8 across and 40 + 10 down, the grid's size on each axis.
  EXPECT_EQ(TopLeft(block).X, 48);
  EXPECT_EQ(TopLeft(block).Y, 50);
  EXPECT_EQ(modified, 2);
  // Two keys, two steps above the entry already there.
  EXPECT_EQ(UndoCount(), 3);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("move"));
  diagram->SnapGrid()->SetActive(false);
  Key(Qt::Key_Left, Qt::ControlModifier);
  // Grid off: one unit, from 48 to 47.
  EXPECT_EQ(TopLeft(block).X, 47);
}

// MoveBlocks shifts every element by the given amounts exactly once, grouped or not. It fires no
// OnModified and pushes no undo step.
TEST_F(MoveDrag, MoveBlocksMovesEveryElementOnceAndPushesNothing) {
  auto* a = AddBlock(20, 20);
  auto* b = AddBlock(100, 20);
  auto* c = AddBlock(200, 20);
  TGroupBlock* group = Group({a, b});
  ASSERT_NE(group, nullptr);
  int modified = 0;
  diagram->OnModified = [&](TvxDiagram*) { ++modified; };
  const int undo = UndoCount();

  // A zero move changes nothing.
  diagram->MoveBlocks(0, 0, false, false);
  EXPECT_EQ(TopLeft(a).X, 20);
  // Group members move once, not once alone and again with their group.
  diagram->MoveBlocks(10, 5, false, false);
  EXPECT_EQ(TopLeft(a).X, 30);
  EXPECT_EQ(TopLeft(b).X, 110);
  EXPECT_EQ(TopLeft(c).X, 210);
  EXPECT_EQ(TopLeft(a).Y, 25);

  // With the selection frame in use each selected element still moves once.
  diagram->SetSelectionMode(slmGroup);
  group->SetSelected(true);
  c->SetSelected(true);
  ASSERT_TRUE(diagram->UsesSelectionBlock());
  // -10 takes a from 30 back to 20 and c from 210 to 200, so neither the frame nor the group adds
  // a second shift.
  diagram->MoveBlocks(-10, 0, true, true);
  EXPECT_EQ(TopLeft(a).X, 20);
  EXPECT_EQ(TopLeft(c).X, 200);
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(UndoCount(), undo);
}

}  // namespace

namespace {

// With the selection frame, every selected block takes the displacement that puts the plug on the
// dock, not the mouse's.
TEST_F(MoveDrag, WithTheSelectionFrameTheWholeSelectionTakesThePairDisplacement) {
  diagram->SetSelectionMode(slmGroup);
  auto* target = AddBlock(200, 100);
  TLinkPoint* dock = target->LinkPoints()->Add(0, 50, aoLeft);
  auto* moving = AddBlock(40, 40);
  TLinkPoint* plug = moving->LinkPoints()->Add(100, 50, aoRight);
  plug->SetCanAnchor(true);
  plug->SetCanAnchorInMove(true);
  auto* other = AddBlock(40, 200);
  moving->SetSelected(true);
  other->SetSelected(true);
  ASSERT_TRUE(diagram->UsesSelectionBlock());
  Drag(At({60, 60}), At({60, 60}) + QPoint(118, 62));
  EXPECT_EQ(plug->DiagramPoint().X, dock->DiagramPoint().X);
  EXPECT_EQ(plug->DiagramPoint().Y, dock->DiagramPoint().Y);
  // The plug goes from (80, 60) to (200, 120), a shift of (120, 60). So other goes from (40, 200)
  // to (160, 260), though the mouse moved (118, 62).
  EXPECT_EQ(TopLeft(other).X, 160);
  EXPECT_EQ(TopLeft(other).Y, 260);
  EXPECT_EQ(plug->Anchor(), target);
}

}  // namespace
