// Presses, clicks, the rubber band, element mouse events and hit tests.
#include "InteractionFixture.h"

#include "document/DiagramSettings.h"

#include <algorithm>
#include <vector>

namespace {

using MouseSelection = InteractionTest;

TDot CentreOf(const TDiagramControl* control) {
  const TSquare r = control->ControlRect();
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void Click(InteractionTest& t, const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  t.Press(p, mods);
  t.Release(p, mods);
}

// A plain click on a grouped block selects its group. Ctrl or Shift on a member of a selected
// group narrows the selection to that member. Shift on a loose block toggles it and keeps the
// rest.
TEST_F(MouseSelection, ClickRulesClimbGroupsAndPickMembersOutWithCtrlAndShift) {
  auto* a = AddBlock(20, 20);
  auto* b = AddBlock(100, 20);
  auto* loose = AddBlock(200, 20);
  TGroupBlock* group = Group({a, b});
  // The later checks read the group's state, so the test stops if grouping gave nothing.
  ASSERT_NE(group, nullptr);

  // The press lands on a, but the group takes the selection and both members report selected with
  // it.
  Click(*this, At(CentreOf(a)));
  EXPECT_TRUE(group->Selected());
  EXPECT_TRUE(a->Selected() && b->Selected());

  // The group is selected now: Ctrl on the member picks only the member.
  Click(*this, At(CentreOf(a)), Qt::ControlModifier);
  EXPECT_TRUE(a->Selected());
  EXPECT_FALSE(b->Selected());
  EXPECT_FALSE(group->Selected());
  // One element: the member itself, neither the group nor b.
  EXPECT_EQ(diagram->SelectedCount(), 1);

  // Shift adds the loose block, Shift again takes it away.
  Click(*this, At(CentreOf(loose)), Qt::ShiftModifier);
  EXPECT_TRUE(loose->Selected());
  // Shift kept the earlier pick.
  EXPECT_TRUE(a->Selected());
  Click(*this, At(CentreOf(loose)), Qt::ShiftModifier);
  EXPECT_FALSE(loose->Selected());

  // Shift on a member of a selected group leaves only the member of that group selected.
  diagram->UnselectAll();
  Click(*this, At(CentreOf(b)));
  // Precondition for the Shift case: the group, not b alone, is selected.
  ASSERT_TRUE(group->Selected());
  Click(*this, At(CentreOf(b)), Qt::ShiftModifier);
  EXPECT_TRUE(b->Selected());
  EXPECT_FALSE(a->Selected());
  EXPECT_FALSE(group->Selected());
}

// A plain click on one element of a multi-selection keeps the others; only a click on empty space
// clears them.
TEST_F(MouseSelection, PlainClickOnASelectedElementKeepsAMultiSelection) {
  auto* a = AddBlock(20, 20);
  auto* b = AddBlock(100, 20);
  a->SetSelected(true);
  b->SetSelected(true);
  Click(*this, At(CentreOf(a)));
  EXPECT_TRUE(a->Selected() && b->Selected());
  // This point is given in canvas pixels, not through At.
  Click(*this, QPoint(400, 300));  // empty space
  EXPECT_EQ(diagram->SelectedCount(), 0);
}

// A Ctrl press on a selected element stays in browsing instead of entering a move.
TEST_F(MouseSelection, CtrlPressOnASelectedElementStartsNoMove) {
  auto* a = AddBlock(20, 20);
  a->SetSelected(true);
  Press(At(CentreOf(a)), Qt::ControlModifier);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  Release(At(CentreOf(a)), Qt::ControlModifier);
}

// With the top ruler shown, a press inside it starts no interaction and leaves the selection
// alone.
TEST_F(MouseSelection, APressOnAVisibleRulerChangesNothing) {
  auto* a = AddBlock(60, 60);
  a->SetSelected(true);
  diagram->TopRuler()->SetVisible(true);
  diagram->TopRuler()->SetSize(20);
  // The ruler must take room at the top, or the press below would reach the canvas.
  ASSERT_GT(diagram->TopRulerHeight(), 0);
  // TopRulerHeight - 1 is the lowest row still inside the ruler.
  Press(QPoint(300, diagram->TopRulerHeight() - 1));
  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  Release(QPoint(300, diagram->TopRulerHeight() - 1));
  EXPECT_TRUE(a->Selected());
}

// Click and mouse-up go to the element under the press and the release. A double click uses up the
// click its release would otherwise fire.
TEST_F(MouseSelection, ClickDoubleClickAndMouseUpEventsFollowThePressedElement) {
  auto* a = AddBlock(20, 20);
  auto* b = AddBlock(100, 20);
  std::vector<QString> events;
  // Each handler records a tag with the element's name, so the comparisons check order and target
  // together.
  diagram->OnDControlClick = [&](TvxDiagram*, TDiagramControl* c) { events.push_back("click " + c->Name()); };
  diagram->OnDControlDblClick = [&](TvxDiagram*, TDiagramControl* c) { events.push_back("dbl " + c->Name()); };
  diagram->OnDControlMouseUp = [&](TvxDiagram*, TDiagramControl* c, TMouseButton, TShiftState, int, int) {
    events.push_back("up " + c->Name());
  };
  Click(*this, At(CentreOf(a)));
  EXPECT_EQ(events, (std::vector<QString>{"click " + a->Name(), "up " + a->Name()}));

  // Released over another element: its mouse-up, no click.
  events.clear();
  // The first click left a selected, and a Ctrl press on a selected element starts no move, so the
  // release over b does not carry a there.
  Press(At(CentreOf(a)), Qt::ControlModifier);
  Release(At(CentreOf(b)), Qt::ControlModifier);
  EXPECT_EQ(events, (std::vector<QString>{"up " + b->Name()}));

  // A double press fires the double click and leaves nothing for the release to click.
  events.clear();
  QTest::mouseDClick(Area(), Qt::LeftButton, Qt::NoModifier, At(CentreOf(b)));
  Release(At(CentreOf(b)));
  // Clicks are counted only from the double click on, since the first press of the pair may have
  // produced its own.
  const auto dbl = std::find(events.begin(), events.end(), "dbl " + b->Name());
  ASSERT_NE(dbl, events.end());
  EXPECT_EQ(std::count(dbl, events.end(), "click " + b->Name()), 0);
  EXPECT_EQ(events.back(), "up " + b->Name());
}

// Enter fires once on reaching a. Moving inside a adds nothing. Reaching empty space fires the
// leave.
TEST_F(MouseSelection, EnterAndLeaveFollowTheBlockUnderTheMouse) {
  auto* a = AddBlock(20, 20);
  std::vector<QString> events;
  diagram->OnBlockMouseEnter = [&](TvxDiagram*, TDiagramControl* c) { events.push_back("enter " + c->Name()); };
  diagram->OnBlockMouseLeave = [&](TvxDiagram*, TDiagramControl* c) { events.push_back("leave " + c->Name()); };
  Move(At(CentreOf(a)));
  // Two pixels to the right is still over a.
  Move(At(CentreOf(a)) + QPoint(2, 0));
  Move(QPoint(400, 300));
  EXPECT_EQ(events, (std::vector<QString>{"enter " + a->Name(), "leave " + a->Name()}));
}

// A band drawn from empty space selects blocks inside it, lines only when one of their points is
// inside, and groups rather than their members.
TEST_F(MouseSelection, RubberBandSelectsBlocksByOutlineLinesByPointsAndOutermostGroups) {
  auto* a = AddBlock(20, 20);
  auto* b = AddBlock(100, 20);
  auto* far = AddBlock(300, 200);
  TGroupBlock* group = Group({a, b});
  auto* crossed = AddLine({5, 150}, {300, 150});  // only its segment lies in the band
  auto* ended = AddLine({250, 150}, {400, 300});   // its first point lies in the band
  far->SetSelected(true);

  // From empty space over the corner of a, the middle of the first line and the end of the second.
  Press(At({10, 10}));
  // Moves made while held is set form the drag; it is cleared before the release.
  held = true;
  Move(At({100, 100}));
  // The press was on empty space, so the drag draws the band instead of moving anything.
  EXPECT_EQ(diagram->MouseState(), msSelecting);
  Move(At({260, 160}));
  held = false;
  Release(At({260, 160}));

  EXPECT_EQ(diagram->MouseState(), msBrowsing);
  EXPECT_TRUE(group->Selected());
  EXPECT_TRUE(a->Selected() && b->Selected());
  EXPECT_FALSE(far->Selected());  // the press on empty space cleared the selection
  // crossed runs from (5, 150) to (300, 150). The band from (10, 10) to (260, 160) covers its
  // middle but neither end: x 5 is left of 10 and x 300 is right of 260.
  EXPECT_FALSE(crossed->Selected());
  // ended starts at (250, 150), inside the band, and one point is enough.
  EXPECT_TRUE(ended->Selected());
}

// For an ellipse the band must meet its outline polygon; reaching only a corner of the bounds is
// not enough.
TEST_F(MouseSelection, RubberBandMeetingOnlyTheBoundsOfAnEllipseLeavesItUnselected) {
  auto* round = AddBlock(100, 100, 100, 100);
  round->SetShape(ElementEnums::bsEllipse);
  diagram->SetGraphicLib(dglGDI);  // outline polygon route
  Press(At({90, 90}));
  held = true;
  Move(At({108, 108}));  // the corner of the bounds, outside the ellipse
  held = false;
  Release(At({108, 108}));
  EXPECT_FALSE(round->Selected());
  // This band spans x 90 to 110 and y 140 to 160, crossing the shape's left side.
  Press(At({90, 140}));
  held = true;
  Move(At({110, 160}));  // across the left edge of the ellipse
  held = false;
  Release(At({110, 160}));
  EXPECT_TRUE(round->Selected());
}

TEST_F(MouseSelection, HandlesAreFoundFiveScreenPixelsAwayAtEveryZoom) {
  auto* a = AddBlock(20, 20, 40, 40);
  a->SetSelected(true);
  // The handle with data 1; the loop compares every hit against it.
  TStretchHandle* corner = a->Handles()->FindByData(1);
  ASSERT_NE(corner, nullptr);
  const TDot p = corner->DiagramPoint();
  struct Case {
    int zoom;
    double inside;   // client units that are within 5 pixels
    double outside;  // client units that are not
  };
  // The radius in client units is 5 * 100 / zoom. That is 5 at 100, 2.5 at 200, 10 at 50 and 0.5
  // at 1000. Each case puts one offset on or within the radius and one just past it.
  for (const Case& c : {Case{100, 5, 6}, Case{200, 2.5, 3}, Case{50, 10, 11}, Case{1000, 0.4, 0.6}}) {
    SCOPED_TRACE(c.zoom);
    diagram->SetZoom(c.zoom);
    EXPECT_EQ(diagram->HandleAtPos({p.X - c.inside, p.Y}, true), corner);
    EXPECT_EQ(diagram->HandleAtPos({p.X - c.outside, p.Y}, true), nullptr);
  }
}

// The rotation centre grip is found only in the handle style that draws it.
TEST_F(MouseSelection, GripsThatAreNotDrawnAreNotFound) {
  auto* a = AddBlock(100, 100, 100, 100);
  diagram->SetHandlesStyle(hsVisio);
  a->SetSelected(true);
  TStretchHandle* centre = a->Handles()->RotCenterHandle();
  ASSERT_NE(centre, nullptr);
  const TDot p = centre->DiagramPoint();
  EXPECT_EQ(diagram->HandleAtPos(p, true), centre);
  diagram->SetHandlesStyle(hsClassic);
  TStretchHandle* found = diagram->HandleAtPos(p, true);
  // In the classic style another handle may sit at the same point, so the check only rules out the
  // rotation centre.
  EXPECT_TRUE(found == nullptr || found->Style() != hsRotCenter);
}

// A click on a collapsable node flips it and hides and unselects what hangs from it. It records
// one undo step and starts no move.
TEST_F(MouseSelection, ClickingANodeTogglesItAsOneUndoStepAndUnselectsWhatItHides) {
  auto* root = AddBlock(20, 20);
  auto* child = AddBlock(200, 20);
  TLinkPoint* node = root->LinkPoints()->Add(100, 50, aoRight);
  node->SetCollapsable(true);
  TLinkPoint* entry = child->LinkPoints()->Add(0, 50, aoLeft);
  // Anchoring both ends of the line to link points is what makes node a node, as asserted below.
  auto* line = AddLine(node->DiagramPoint(), entry->DiagramPoint());
  line->SourceLinkPoint()->SetAnchorLink(node);
  line->TargetLinkPoint()->SetAnchorLink(entry);
  ASSERT_TRUE(node->IsNode());
  // Selected first, so the collapse has to unselect it.
  child->SetSelected(true);
  int modified = 0;
  diagram->OnModified = [&](TvxDiagram*) { ++modified; };
  // Counted before the click so exactly one new step can be asserted.
  const int undoBefore = UndoCount();

  Click(*this, At(node->DiagramPoint()));
  EXPECT_TRUE(node->Collapsed());
  EXPECT_FALSE(child->IsVisible());
  EXPECT_FALSE(child->Selected());
  EXPECT_GT(modified, 0);
  EXPECT_EQ(UndoCount(), undoBefore + 1);
  EXPECT_EQ(diagram->MouseState(), msBrowsing);

  Click(*this, At(node->DiagramPoint()));
  EXPECT_FALSE(node->Collapsed());
  EXPECT_TRUE(child->IsVisible());
}

}  // namespace
