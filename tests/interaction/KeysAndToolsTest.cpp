// Keyboard actions (Page keys, Ctrl+arrows, selecting neighbours) and the panning and zoom
// tools.
#include "InteractionFixture.h"

#include "document/DiagramSettings.h"

#include <QImage>

namespace {

using KeysAndTools = InteractionTest;

// Each case leaves only centre selected and presses one arrow, and the selection must move to
// exactly that key's block. Down picks lowRight, whose top is 11 below centre's bottom, over
// below, whose top is 60 below.
TEST_F(KeysAndTools, ArrowsSelectTheNearestBlockInTheirCone) {
  auto* centre = AddBlock(200, 200);
  auto* levelRight = AddBlock(270, 200);     // 30 to the right, level
  auto* lowRight = AddBlock(250, 251);       // 10 to the right, top 11 below the bottom
  auto* above = AddBlock(200, 100);
  auto* left = AddBlock(100, 210);
  auto* below = AddBlock(190, 300);
  struct Case {
    Qt::Key key;
    TDiagramBlock* expected;
  };
  const Case cases[] = {{Qt::Key_Right, levelRight}, {Qt::Key_Up, above}, {Qt::Key_Left, left}, {Qt::Key_Down, lowRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.key));
    diagram->UnselectAll();
    centre->SetSelected(true);
    Key(c.key);
    EXPECT_TRUE(c.expected->Selected());
    EXPECT_FALSE(centre->Selected());
    EXPECT_EQ(diagram->SelectedCount(), 1);
  }
  (void)below;
}

// With nothing selected, an arrow selects nothing. The locked block next to centre is skipped in
// favour of further. Once key actions are limited to kaMove, Left no longer changes the selection.
TEST_F(KeysAndTools, NeighboursAreOnlySelectableBlocksAndNeedASelection) {
  auto* centre = AddBlock(200, 200);
  auto* locked = AddBlock(260, 200);
  auto* further = AddBlock(340, 200);
  locked->SetRestrictions(TControlRestrictions(crNoSelect));
  Key(Qt::Key_Right);
  EXPECT_EQ(diagram->SelectedCount(), 0);
  centre->SetSelected(true);
  Key(Qt::Key_Right);
  EXPECT_FALSE(locked->Selected());
  EXPECT_TRUE(further->Selected());

  diagram->SetKeyActions(TDiagramKeyActions(kaMove));
  Key(Qt::Key_Left);
  EXPECT_TRUE(further->Selected());
}

// With an 8 by 10 grid, the two Ctrl+arrows move the block from (40, 40) to (48, 50). With the
// grid off, Ctrl+Left moves it one unit to 47, so the right edge is 47 + 40 = 87.
TEST_F(KeysAndTools, CtrlArrowsMoveTheSelectionByAGridStep) {
  auto* block = AddBlock(40, 40);
  block->SetSelected(true);
  diagram->SnapGrid()->SetActive(true);
  diagram->SnapGrid()->SetSizeX(8);
  diagram->SnapGrid()->SetSizeY(10);
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(block->BoundsRect().Left, 48);
  EXPECT_EQ(block->BoundsRect().Top, 50);
  diagram->SnapGrid()->SetActive(false);
  Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(block->BoundsRect().Left, 47);
  // Shift+arrows resize nothing.
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(block->BoundsRect().Right, 87);
}

// The block at y 3000 gives the view a vertical extent to scroll. PageDown moves the bar by one
// client height and PageUp returns it to 0; with key actions set to kaEscape, the page keys do
// nothing.
TEST_F(KeysAndTools, PageKeysScrollByTheClientHeight) {
  AddBlock(40, 3000);
  diagram->RecalcExtent();
  TDiagramScrollBar* bar = diagram->VertScrollBar();
  Key(Qt::Key_PageDown);
  EXPECT_EQ(bar->Position(), diagram->ClientHeight());
  Key(Qt::Key_PageUp);
  EXPECT_EQ(bar->Position(), 0);
  diagram->SetKeyActions(TDiagramKeyActions(kaEscape));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(bar->Position(), 0);
}

// The view follows the hand. From position 100, moving the hand 50 to the right gives 50, and
// moving it 200 would give −100, which is clamped at 0. Releasing keeps the tool in msToPan until
// CancelPanning.
TEST_F(KeysAndTools, ThePanningToolMovesTheViewWithTheHand) {
  AddBlock(2000, 40);
  diagram->RecalcExtent();
  diagram->HorzScrollBar()->SetPosition(100);
  diagram->StartPanning();
  EXPECT_EQ(diagram->MouseState(), msToPan);
  Move({200, 200});
  EXPECT_EQ(diagram->ControlCursor(), diagram->PanCursor());
  Press({200, 200});
  EXPECT_EQ(diagram->MouseState(), msPanning);
  held = true;
  Move({250, 200});
  EXPECT_EQ(diagram->HorzScrollBar()->Position(), 50);
  Move({400, 200});
  EXPECT_EQ(diagram->HorzScrollBar()->Position(), 0);  // clamped
  held = false;
  Release({400, 200});
  EXPECT_EQ(diagram->MouseState(), msToPan);
  diagram->CancelPanning();
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(diagram->ControlCursor(), crDefault);
}

// From 100, one zoom-in click gives 125 and the tool stays active. A 200 by 100 rectangle dragged
// at zoom 100 zooms past 200, and a zoom-out click lowers the zoom.
TEST_F(KeysAndTools, TheZoomToolStepsOnAClickAndZoomsToARectangle) {
  diagram->StartZooming(zsZoomIn);
  EXPECT_EQ(diagram->MouseState(), msToZoom);
  Press({200, 200});
  Release({200, 200});
  EXPECT_EQ(diagram->Zoom(), 125);
  EXPECT_EQ(diagram->MouseState(), msToZoom);

  diagram->SetZoom(100);
  Drag({100, 100}, {300, 200});
  EXPECT_GT(diagram->Zoom(), 200);
  diagram->StartZooming(zsZoomOut);
  const int before = diagram->Zoom();
  Press({200, 200});
  Release({200, 200});
  EXPECT_LT(diagram->Zoom(), before);
  diagram->CancelZooming();
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
}

// The rubber rectangle changes the backing image while it is dragged. Cancelling mid-drag and then
// releasing must leave the image identical to the one before the press, with the zoom still at
// 100.
TEST_F(KeysAndTools, TheZoomRectangleErasesCleanly) {
  AddBlock(300, 300);
  diagram->StartZooming(zsZoomIn);
  diagram->EnsureBackingPainted();
  const QImage before = diagram->BackingImage().copy();
  Press({20, 20});
  held = true;
  Move({120, 80});
  diagram->EnsureBackingPainted();
  EXPECT_NE(diagram->BackingImage(), before);
  Move({150, 100});
  diagram->CancelZooming();
  held = false;
  Release({150, 100});
  diagram->EnsureBackingPainted();
  EXPECT_EQ(diagram->BackingImage(), before);
  EXPECT_EQ(diagram->Zoom(), 100);
}

// Starting the panning tool frees the pending template, which the QPointer sees as cleared, so the
// click that follows places nothing.
TEST_F(KeysAndTools, StartingAToolDropsAPendingInsertion) {
  diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), false);
  QPointer<TDiagramControl> templ = diagram->InsertDControl();
  diagram->StartPanning();
  EXPECT_FALSE(templ);
  Press({100, 100});
  Release({100, 100});
  EXPECT_EQ(diagram->DControlCount(), 0);
  diagram->CancelPanning();
}

}  // namespace

namespace {

// A middle-button press pans straight from browsing without the tool, moving the view by 50 just
// as the hand does. Its release returns to browsing without selecting anything.
TEST_F(KeysAndTools, TheMiddleButtonPansFromBrowsing) {
  AddBlock(2000, 40);
  diagram->RecalcExtent();
  diagram->HorzScrollBar()->SetPosition(100);
  Press({200, 200}, Qt::NoModifier, Qt::MiddleButton);
  EXPECT_EQ(diagram->MouseState(), msPanning);
  Move({250, 200});
  EXPECT_EQ(diagram->HorzScrollBar()->Position(), 50);
  Release({250, 200}, Qt::NoModifier, Qt::MiddleButton);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(diagram->SelectedCount(), 0);
}

// While Space is down the state is msToPan with the pan cursor, and a left press on the block pans
// instead of selecting. Releasing Space mid-pan lets the pan finish, after which the state returns
// to browsing rather than msToPan. Space alone, with no press, changes nothing, and a pending
// insertion is not switched to panning.
TEST_F(KeysAndTools, SpaceHeldTurnsALeftDragIntoPanning) {
  auto* block = AddBlock(200, 200);
  AddBlock(2000, 40);
  diagram->RecalcExtent();
  diagram->HorzScrollBar()->SetPosition(100);
  QTest::keyPress(diagram, Qt::Key_Space);
  QTest::keyPress(diagram, Qt::Key_Space, Qt::NoModifier, -1);  // nothing changes on repeats either
  EXPECT_EQ(diagram->MouseState(), msToPan);
  EXPECT_EQ(diagram->ControlCursor(), diagram->PanCursor());
  Press({210, 210});
  EXPECT_EQ(diagram->MouseState(), msPanning);
  held = true;
  Move({260, 210});
  EXPECT_EQ(diagram->HorzScrollBar()->Position(), 50);
  QTest::keyRelease(diagram, Qt::Key_Space);
  EXPECT_EQ(diagram->MouseState(), msPanning) << "the pan under way goes on";
  held = false;
  Release({260, 210});
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_EQ(diagram->ControlCursor(), crDefault);
  EXPECT_FALSE(block->Selected()) << "the press panned, it did not select";

  QTest::keyPress(diagram, Qt::Key_Space);
  QTest::keyRelease(diagram, Qt::Key_Space);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  diagram->StartInsertingControl(QStringLiteral("TDiagramBlock"), false);
  QTest::keyPress(diagram, Qt::Key_Space);
  EXPECT_EQ(diagram->MouseState(), msToInsert) << "an insert in progress is not interrupted";
  QTest::keyRelease(diagram, Qt::Key_Space);
}

}  // namespace
