// Selection, groups, paint order and deleting the selection.
#include "document/DiagramLibrary.h"
#include "document/SelectionBlock.h"
#include "document/UndoStack.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "streaming/ObjectText.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// SetUp runs before each test. It names the diagram Diagram1, a name that the hand-edited file
// test refers to.
class GroupsTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeDiagramLibrary();
    diagram = Create<TvxDiagram>(&form);
    diagram->SetName(QStringLiteral("Diagram1"));
  }
  // Places a block with its top-left at (left, top) and adds it to the diagram; it is 40 x 40
  // unless told otherwise.
  TDiagramBlock* AddBlock(double left, double top, double width = 40, double height = 40) {
    auto* block = Create<TDiagramBlock>(&form);
    block->SetBoundsRect({left, top, left + width, top + height});
    block->SetDiagram(diagram);
    return block;
  }
  // Grouping acts on the selection, so the selection is cleared and the members selected first.
  // The result is null when no group is made, as with a single element.
  TGroupBlock* Group(std::initializer_list<TDiagramControl*> members) {
    diagram->UnselectAll();
    for (TDiagramControl* member : members) member->SetSelected(true);
    return diagram->GroupSelectedBlocks();
  }
  // Names in the diagram's element list order, which is the paint order the PaintOrderOperations
  // test checks.
  std::vector<QString> Order() const {
    std::vector<QString> names;
    for (int i = 0; i < diagram->DControlCount(); ++i) names.push_back(diagram->DControls(i)->Name());
    return names;
  }
  QWidget form;
  TvxDiagram* diagram = nullptr;
};

// The midpoint of the bounds rectangle, used to follow members as their group rotates.
TDot CentreOf(const TCustomDiagramBlock* block) {
  const TSquare r = block->BoundsRect();
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// --- Selection ---------------------------------------------------------------------------------

TEST_F(GroupsTest, SelectingAGroupSelectsItsMembersBetweenOneChangingAndChangedPair) {
  auto* a = AddBlock(0, 0);
  auto* b = AddBlock(100, 0);
  TGroupBlock* group = Group({a, b});
  ASSERT_NE(group, nullptr);
  diagram->UnselectAll();

  std::vector<QString> events;
  diagram->OnSelectionChanging = [&](TvxDiagram*) { events.push_back("changing"); };
  // Records both members' state when the changed event fires, to show they are already selected by
  // then.
  diagram->OnSelectionChanged = [&](TvxDiagram*) {
    events.push_back(QStringLiteral("changed a=%1 b=%2").arg(a->Selected()).arg(b->Selected()));
  };
  diagram->OnSelectDControl = [&](TvxDiagram*, TDiagramControl* c) { events.push_back("select " + c->Name()); };
  group->SetSelected(true);

  // One changing event, then the group and each member, then a single changed event.
  const std::vector<QString> expected{"changing", "select " + group->Name(), "select " + a->Name(),
                                      "select " + b->Name(), "changed a=1 b=1"};
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(a->AsMember());
  // Members selected through their group are AsMember, so with that filter only the group is
  // counted.
  EXPECT_EQ(diagram->SelectedCount(cfIgnoreAsMembers), 1);
}

TEST_F(GroupsTest, SelectAllReachesMembersOnlyThroughTheirGroup) {
  auto* a = AddBlock(0, 0);
  auto* b = AddBlock(100, 0);
  auto* loose = AddBlock(200, 0);
  TGroupBlock* group = Group({a, b});
  diagram->UnselectAll();
  std::vector<TDiagramControl*> announced;
  diagram->OnSelectDControl = [&](TvxDiagram*, TDiagramControl* c) { announced.push_back(c); };
  diagram->SelectAll();
  // Members come right after their group, never on their own before it.
  const std::vector<TDiagramControl*> expected{loose, group, a, b};
  std::vector<TDiagramControl*> sorted = announced;
  EXPECT_EQ(announced.size(), 4u);
  // a must be announced right after its group.
  EXPECT_EQ(std::find(announced.begin(), announced.end(), a) - std::find(announced.begin(), announced.end(), group), 1);
  // The count includes both members as well as the group and the loose block.
  EXPECT_EQ(diagram->SelectedCount(), 4);
  diagram->UnselectAll();
  EXPECT_EQ(diagram->SelectedCount(), 0);
  EXPECT_FALSE(a->Selected());
}

TEST_F(GroupsTest, GroupModeShowsOneFrameForSeveralAndTheBlocksOwnGripsForOne) {
  diagram->SetSelectionMode(slmGroup);
  auto* a = AddBlock(0, 0);
  auto* b = AddBlock(100, 50);
  a->SetSelected(true);
  EXPECT_FALSE(diagram->UsesSelectionBlock());
  EXPECT_TRUE(a->Handles()->Handle(0)->Visible());

  b->SetSelected(true);
  ASSERT_TRUE(diagram->UsesSelectionBlock());
  EXPECT_FALSE(a->Handles()->Handle(0)->Visible());
  EXPECT_FALSE(b->Handles()->Handle(0)->Visible());
  TSelectionBlock* frame = diagram->SelectionBlock();
  EXPECT_TRUE(frame->Handles()->Handle(0)->Visible());
  // The union of a (0,0,40,40) and b (100,50,140,90).
  EXPECT_EQ(frame->BoundsRect(), (TSquare{0, 0, 140, 90}));
  EXPECT_EQ(diagram->DControlCount(), 2) << "the frame is never listed";
  EXPECT_FALSE(a->IsMember()) << "members of the frame do not take it as their group";
}

TEST_F(GroupsTest, TheFrameTakesTheAngleOfTheOneSelectedBlock) {
  auto* a = AddBlock(0, 0);
  a->SetAngle(30);
  a->SetSelected(true);
  // With one block selected, the frame takes that block's angle; with none selected it returns to
  // 0.
  EXPECT_EQ(diagram->SelectionBlock()->Angle(), 30);
  diagram->UnselectAll();
  EXPECT_EQ(diagram->SelectionBlock()->Angle(), 0);
  EXPECT_EQ(diagram->SelectionBlock()->RotationCenter(), (TDot{50, 50}));
}

// --- Grouping ---------------------------------------------------------------------------------

TEST_F(GroupsTest, GroupingOneElementLeavesNoGroupAndPushesNothing) {
  auto* a = AddBlock(0, 0);
  // Counts undo snapshots so that the test can tell if grouping pushed one.
  const int snapshots = diagram->UndoStack()->Count();
  EXPECT_EQ(Group({a}), nullptr);
  EXPECT_EQ(diagram->DControlCount(), 1);
  EXPECT_FALSE(a->IsMember());
  EXPECT_EQ(diagram->UndoStack()->Count(), snapshots);
}

TEST_F(GroupsTest, GroupAndUngroupPushTheirStepsAndKeepTheMembers) {
  auto* a = AddBlock(0, 0);
  auto* b = AddBlock(100, 0);
  TGroupBlock* group = Group({a, b});
  ASSERT_NE(group, nullptr);
  // Group names come from a fixed prefix plus a counter; this is the first group, so its number is
  // 1.
  EXPECT_EQ(group->Name(), "___dgrGroup___1");
  EXPECT_EQ(diagram->NextUndoAction(), "group");
  EXPECT_EQ(a->GroupBlock(), group);
  // a spans 0..40 and b spans 100..140, both 40 high.
  EXPECT_EQ(group->BoundsRect(), (TSquare{0, 0, 140, 40}));

  const int snapshots = diagram->UndoStack()->Count();
  diagram->UnselectAll();
  a->SetSelected(true);  // a member, not a group: nothing to ungroup
  diagram->UngroupSelectedBlocks();
  EXPECT_EQ(diagram->UndoStack()->Count(), snapshots);

  diagram->UnselectAll();
  group->SetSelected(true);
  diagram->UngroupSelectedBlocks();
  EXPECT_EQ(diagram->NextUndoAction(), "ungroup");
  EXPECT_EQ(diagram->DControlCount(), 2);
  EXPECT_FALSE(a->IsMember());
  // Ungrouping removes only the group; the members stay in the diagram.
  EXPECT_EQ(a->Diagram(), static_cast<TCustomDiagram*>(diagram)) << "members stay in the diagram";
}

TEST_F(GroupsTest, GroupRectangleCountsNegativePositionsAndAnEmptyGroupKeepsItsRectangle) {
  // Outside a diagram nothing shifts the blocks into the positive area.
  auto* a = Create<TDiagramBlock>(&form);
  a->SetBoundsRect({-100, -50, -60, -10});
  auto* b = Create<TDiagramBlock>(&form);
  b->SetBoundsRect({-30, -20, -20, -10});
  // The union of both rectangles, with negative coordinates kept as they are.
  EXPECT_EQ(TBaseGroupBlock::GroupRect({a, b}, 0, false), (TSquare{-100, -50, -20, -10}));
  b->SetAngle(90);  // a 10 x 10 square turned about its centre covers the same box
  const TSquare box = *TBaseGroupBlock::GroupRect({b}, 0, false);
  EXPECT_NEAR(box.Left, -30, 1e-9);
  EXPECT_NEAR(box.Bottom, -10, 1e-9);
  // No members gives no rectangle at all, not an empty one.
  EXPECT_EQ(TBaseGroupBlock::GroupRect({}, 0, false), std::nullopt);

  // A group without members keeps its rectangle when it is recalculated.
  TGroupBlock* empty = diagram->AddGroup();
  const TSquare before = empty->BoundsRect();
  empty->RecalculateRect();
  EXPECT_EQ(empty->BoundsRect(), before);
}

TEST_F(GroupsTest, AGroupAtAnAngleFitsItsMembersInItsOwnFrame) {
  // Two blocks turned with the group: in the group's frame they sit side by side.
  auto* a = Create<TDiagramBlock>(&form);
  a->SetBoundsRect({0, 0, 40, 40});
  const double step = 100 / std::sqrt(2.0);  // 100 along the axis turned by 45 degrees
  auto* b = Create<TDiagramBlock>(&form);
  b->SetBoundsRect({step, step, step + 40, step + 40});
  a->SetAngle(45);
  b->SetAngle(45);
  // In the 45° frame, b's centre lies 100 along the axis from a's, so the box is 100 + 40 = 140
  // long and 40 high.
  const TSquare box = *TBaseGroupBlock::GroupRect({a, b}, 45, false);
  EXPECT_NEAR(box.Width(), 140, 1e-9);
  EXPECT_NEAR(box.Height(), 40, 1e-9);
  // The box is centred on the pair.
  EXPECT_NEAR((box.Left + box.Right) / 2, 20 + step / 2, 1e-9);
  EXPECT_NEAR((box.Top + box.Bottom) / 2, 20 + step / 2, 1e-9);
}

TEST_F(GroupsTest, NestedGroupRectanglesFollowTheirMembers) {
  auto* a = AddBlock(0, 0);
  auto* b = AddBlock(100, 0);
  auto* c = AddBlock(0, 200);
  TGroupBlock* inner = Group({a, b});
  TGroupBlock* outer = Group({inner, c});
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(inner->GroupBlock(), outer);
  EXPECT_EQ(a->MasterGroup(), outer);
  b->SetLeft(300);  // a member moved on its own: both rectangles refit, nothing else moves
  // The inner group covers a at 0..40 and b at 300..340; the outer one adds c, whose bottom is at
  // 240.
  EXPECT_EQ(inner->BoundsRect(), (TSquare{0, 0, 340, 40}));
  EXPECT_EQ(outer->BoundsRect(), (TSquare{0, 0, 340, 240}));
  EXPECT_EQ(a->BoundsRect(), (TSquare{0, 0, 40, 40}));
  EXPECT_EQ(c->BoundsRect(), (TSquare{0, 200, 40, 240}));
}

// --- Members follow their group -----------------------------------------------------------------

struct TResizeCase {
  const char* Name;
  TControlRestrictions Restrictions;
  // The fields give a name for the test, the restrictions put on member b, and b's expected
  // rectangle.
  TSquare Expected;  // member b after the group doubles its width
};

// Derives from GroupsTest, so each case runs the same SetUp.
class GroupResizeTest : public GroupsTest, public ::testing::WithParamInterface<TResizeCase> {};

TEST_P(GroupResizeTest, DoublingTheGroupWidthMapsTheMember) {
  auto* a = AddBlock(0, 0, 40, 40);
  auto* b = AddBlock(60, 0, 40, 20);
  b->SetRestrictions(GetParam().Restrictions);
  TGroupBlock* group = Group({a, b});
  // a is 40 high and b only 20, so the group is 100 x 40.
  ASSERT_EQ(group->BoundsRect(), (TSquare{0, 0, 100, 40}));
  group->SetWidth(200);
  EXPECT_EQ(a->BoundsRect(), (TSquare{0, 0, 80, 40}));
  EXPECT_EQ(b->BoundsRect(), GetParam().Expected);
}

// Doubling the width maps x by 2: a goes to 0..80 and a free b goes from 60..100 to 120..200.
// NoResize keeps 40 x 20 around the mapped centre 160. KeepRatio fits 2:1 into the mapped 80 x 20,
// which also gives 40 x 20. NoMove keeps b's centre at 80 and takes the mapped 80 width, so b
// spans 40..120.
INSTANTIATE_TEST_SUITE_P(
    Restrictions, GroupResizeTest,
    ::testing::Values(TResizeCase{"Free", {}, {120, 0, 200, 20}},
                      // Keeps its size, centred on the mapped centre (160, 10).
                      TResizeCase{"NoResize", crNoResize, {140, 0, 180, 20}},
                      // Keeps 2:1 inside the mapped 80 x 20.
                      TResizeCase{"KeepRatio", crKeepRatio, {140, 0, 180, 20}},
                      TResizeCase{"NoMove", crNoMove, {40, 0, 120, 20}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(GroupsTest, RotatingAGroupTurnsMembersAboutItsCentreAndTheirOwnAngles) {
  auto* a = AddBlock(0, 0, 40, 40);
  auto* b = AddBlock(160, 0, 40, 40);
  TGroupBlock* group = Group({a, b});
  // a's centre is (20, 20) and b's is (180, 20), so the group's centre is (100, 20).
  ASSERT_EQ(CentreOf(group), (TDot{100, 20}));
  group->SetAngle(90);
  EXPECT_EQ(a->Angle(), 90);
  EXPECT_EQ(b->Angle(), 90);
  // Clockwise on screen: the left member goes up, the right one down.
  EXPECT_NEAR(CentreOf(a).X, 100, 1e-9);
  // a's offset from the centre, (-80, 0), turns 90° to (0, -80), which puts a's centre at (100,
  // -60); b's offset (80, 0) becomes (0, 80).
  EXPECT_NEAR(CentreOf(a).Y, -60, 1e-9);
  EXPECT_NEAR(CentreOf(b).X, 100, 1e-9);
  EXPECT_NEAR(CentreOf(b).Y, 100, 1e-9);
}

TEST_F(GroupsTest, AGroupOfZeroWidthIsMovedNotScaled) {
  // Creates the line through the class registry by its name, not directly.
  auto* line = qobject_cast<TCustomDiagramLine*>(FindClass(QStringLiteral("TDiagramLine"))->Factory(&form));
  line->SetDiagram(diagram);
  line->Handles()->Handle(0)->SetOrPoint({50, 0});
  // Both end handles are at x = 50, so the line has zero width.
  line->Handles()->Handle(line->Handles()->Count() - 1)->SetOrPoint({50, 100});
  TGroupBlock* group = diagram->AddGroup();
  group->Members()->Add(line);
  ASSERT_EQ(group->BoundsRect().Width(), 0);
  // Scaling by a zero width would divide by zero; instead every point is moved to the new left
  // edge, 60, and stays finite.
  group->SetBoundsRect({60, 0, 80, 100});
  for (const TDot& p : line->Points()) {
    EXPECT_TRUE(std::isfinite(p.X));
    EXPECT_EQ(p.X, 60);
  }
}

TEST_F(GroupsTest, SelectedCountsAgreeWithTheElementListsInEveryState) {
  auto* a = AddBlock(0, 0);
  auto* b = AddBlock(100, 0);
  auto* c = AddBlock(200, 0);
  auto* d = AddBlock(300, 0);
  auto* line = qobject_cast<TCustomDiagramLine*>(FindClass(QStringLiteral("TDiagramLine"))->Factory(&form));
  line->SetDiagram(diagram);
  auto* other = qobject_cast<TCustomDiagramLine*>(FindClass(QStringLiteral("TDiagramLine"))->Factory(&form));
  other->SetDiagram(diagram);
  TGroupBlock* group = Group({a, b});
  // Applies each filter's rule block by block, to compare with the diagram's own count.
  auto countBlocks = [&](TDiagramControlFilter filter) {
    int count = 0;
    for (int i = 0; i < diagram->BlockCount(); ++i) {
      TDiagramControl* block = diagram->Blocks(i);
      const bool passes = filter == cfAll || (filter == cfIgnoreMembers && !block->IsMember()) ||
                          (filter == cfIgnoreGroups && !block->IsGroup()) ||
                          (filter == cfIgnoreAsMembers && !block->AsMember());
      if (block->Selected() && passes) ++count;
    }
    return count;
  };
  auto countLinks = [&] {
    int count = 0;
    for (int i = 0; i < diagram->LinkCount(); ++i) count += diagram->Links(i)->Selected() ? 1 : 0;
    return count;
  };
  // The states run in order and build on one another. The deletions remove elements that were
  // selected by "everything".
  const std::vector<std::pair<const char*, std::function<void()>>> states = {
      {"nothing", [&] { diagram->UnselectAll(); }},
      {"the group and its members", [&] { group->SetSelected(true); }},
      {"one member", [&] { diagram->UnselectAll(); a->SetSelected(true); }},
      {"a line and a loose block", [&] { diagram->UnselectAll(); line->SetSelected(true); c->SetSelected(true); }},
      {"everything", [&] { diagram->SelectAll(); }},
      {"a selected block deleted", [&] { Free(d); }},
      {"a selected line deleted", [&] { Free(other); }},
      {"after ungrouping", [&] { diagram->UnselectAll(); group->SetSelected(true); diagram->UngroupSelectedBlocks(); }},
  };
  for (const auto& [name, apply] : states) {
    apply();
    for (TDiagramControlFilter filter : {cfAll, cfIgnoreMembers, cfIgnoreGroups, cfIgnoreAsMembers})
      EXPECT_EQ(diagram->SelectedBlockCount(filter), countBlocks(filter)) << name << " filter " << int(filter);
    EXPECT_EQ(diagram->SelectedLinkCount(), countLinks()) << name;
  }
  // After ungrouping and reselecting only the group, no line is selected.
  EXPECT_EQ(diagram->SelectedLinkCount(), 0);
}

// --- Membership rules and files ------------------------------------------------------------------

TEST_F(GroupsTest, AnElementJoinsOneGroupAndNoGroupJoinsItself) {
  auto* a = AddBlock(0, 0);
  TGroupBlock* first = diagram->AddGroup();
  TGroupBlock* second = diagram->AddGroup();
  first->Members()->Add(a);
  // An element joins only its first group; the second Add is ignored.
  second->Members()->Add(a);
  EXPECT_EQ(a->GroupBlock(), first);
  EXPECT_EQ(second->Members()->Controls().size(), 0u);
  // A group may join another group.
  second->Members()->Add(first);
  // Adding second to first would make a cycle and is refused; adding first to itself is refused
  // too.
  first->Members()->Add(second);  // would close a cycle
  first->Members()->Add(first);
  EXPECT_EQ(first->GroupBlock(), second);
  EXPECT_EQ(second->GroupBlock(), nullptr);
  EXPECT_EQ(first->Members()->Controls(), std::vector<TDiagramControl*>{a});
}

TEST_F(GroupsTest, GroupsSurviveSaveAndLoadByteForByte) {
  auto* a = AddBlock(100, 100);
  auto* b = AddBlock(200, 130);
  TGroupBlock* group = Group({a, b});
  group->SetAngle(20);
  const QByteArray saved = diagram->SaveToBytes(true);
  // The group is saved after its members, so it comes back at index 2.
  diagram->LoadFromBytes(saved, true);
  ASSERT_EQ(diagram->DControlCount(), 3);
  auto* loaded = qobject_cast<TGroupBlock*>(diagram->DControls(2));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Members()->Controls().size(), 2u);
  EXPECT_EQ(diagram->DControls(0)->GroupBlock(), loaded);
  // Identical bytes show that the angle and membership came back in full.
  EXPECT_EQ(diagram->SaveToBytes(true), saved);
}

TEST_F(GroupsTest, MembershipFromAFileNeverMakesCyclesOrSharedMembers) {
  auto* a = AddBlock(0, 0);
  auto* b = AddBlock(100, 0);
  TGroupBlock* first = Group({a, b});
  TGroupBlock* second = diagram->AddGroup();
  QString text = QString::fromUtf8(diagram->SaveToBytes(true));
  // Hand-edit: the second group claims a block of the first, the first group and the
  // diagram itself (not an element).
  const QString secondHeader = QStringLiteral("object %1: TGroupBlock").arg(second->Name());
  // The second group's header must appear in the saved text so that its empty member list can be
  // found after it.
  ASSERT_TRUE(text.contains(secondHeader)) << text.toStdString();
  const QString members = QStringLiteral("Members = <\r\n      item\r\n        DControl = %1\r\n      end\r\n      item\r\n        DControl = %2\r\n      end\r\n      item\r\n        DControl = Diagram1\r\n      end>")
                              .arg(a->Name(), first->Name());
  const QString emptyList = QStringLiteral("Members = <>");
  // Searching from the second group's header makes the edit hit its member list and not the first
  // group's.
  const int at = text.indexOf(emptyList, text.indexOf(secondHeader));
  ASSERT_GT(at, 0);
  text.replace(at, emptyList.size(), members);
  const QString firstName = first->Name();
  diagram->LoadFromBytes(text.toUtf8(), true);

  auto* loadedFirst = qobject_cast<TGroupBlock*>(diagram->FindDControl(firstName));
  // The second group made in this diagram is numbered 2.
  auto* loadedSecond = qobject_cast<TGroupBlock*>(diagram->FindDControl(QStringLiteral("___dgrGroup___2")));
  ASSERT_NE(loadedFirst, nullptr);
  ASSERT_NE(loadedSecond, nullptr);
  EXPECT_EQ(loadedFirst->Members()->Controls().size(), 2u);
  // The block stays with its first group; the group may nest; the diagram is refused.
  const std::vector<TDiagramControl*> expected{loadedFirst};
  EXPECT_EQ(loadedSecond->Members()->Controls(), expected);
  // Only the first group is kept: a already belongs to a group, and the diagram is not an element.
  EXPECT_EQ(loadedSecond->Members()->Count(), 1) << "refused entries are dropped";
}

// --- Painting ----------------------------------------------------------------------------------

TEST_F(GroupsTest, AGroupPaintsItsMembersAndShowsADottedFrameWhileAMemberIsSelected) {
  diagram->resize(400, 300);
  diagram->SetGraphicLib(dglGDI);
  auto* a = AddBlock(100, 100);
  auto* b = AddBlock(200, 100);
  for (TDiagramBlock* block : {a, b}) {
    block->SetShape(ElementEnums::bsRectangle);
    // The TColor value 0x0000FF is painted as the QColor red checked below.
    block->SetColor(TColor(0x0000FF));
  }
  TGroupBlock* group = Group({a, b});
  // a spans 100..140 and b spans 200..240.
  ASSERT_EQ(group->BoundsRect(), (TSquare{100, 100, 240, 140}));
  diagram->UnselectAll();
  b->SetSelected(true);  // a member on its own: the group is not selected

  QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    TCanvas canvas(&image);
    diagram->PaintTo(&canvas, psScreen, {0, 0});
  }
  EXPECT_EQ(image.pixelColor(120, 120), QColor(Qt::red)) << "members are painted";
  int grey = 0;
  // Scans the frame's top edge in the gap between the members, which lie at 100..140 and 200..240.
  for (int x = 150; x < 190; ++x)
    if (image.pixelColor(x, 100) == QColor(0x80, 0x80, 0x80)) ++grey;
  EXPECT_GT(grey, 5) << "the dotted grey frame between the members";
  EXPECT_LT(grey, 40) << "dotted, not solid";
  // (170, 120) is inside the group but in the gap between the members.
  EXPECT_EQ(image.pixelColor(170, 120), QColor(Qt::white)) << "the group itself has no fill";
}

// --- Paint order ----------------------------------------------------------------------------------

TEST_F(GroupsTest, PaintOrderOperations) {
  auto* a = AddBlock(0, 0);
  auto* b = AddBlock(50, 0);
  auto* c = AddBlock(100, 0);
  a->SetName("A");
  b->SetName("B");
  c->SetName("C");
  const int snapshots = diagram->UndoStack()->Count();
  a->SetSelected(true);
  b->SetSelected(true);
  diagram->SendToBack();  // in selection order: a, then b before it
  // a goes to the back first, then b goes to the back in front of it, giving B, A, C.
  EXPECT_EQ(Order(), (std::vector<QString>{"B", "A", "C"}));
  diagram->BringToFront();
  // Bringing a and then b to the front gives C, A, B.
  EXPECT_EQ(Order(), (std::vector<QString>{"C", "A", "B"}));
  diagram->MoveControlIndex(b, 0);
  // Moving b to index 0 shifts the others up.
  EXPECT_EQ(Order(), (std::vector<QString>{"B", "C", "A"}));
  // With three elements, valid indices are 0 to 2; both out-of-range calls throw and leave the
  // order unchanged.
  EXPECT_THROW(diagram->MoveControlIndex(b, 3), EListError);
  EXPECT_THROW(diagram->MoveControlIndex(b, -1), EListError);
  EXPECT_EQ(Order(), (std::vector<QString>{"B", "C", "A"}));
  EXPECT_EQ(diagram->UndoStack()->Count(), snapshots) << "paint order pushes no undo step";

  TGroupBlock* group = Group({a, b});
  // Members follow the diagram's order at the time of grouping, which is B before A.
  ASSERT_EQ(group->Members()->Controls(), (std::vector<TDiagramControl*>{b, a}));
  diagram->BringToFront(b);  // a member moves inside its group
  EXPECT_EQ(group->Members()->Controls(), (std::vector<TDiagramControl*>{a, b}));
  // b stays first in the diagram's own list even though it moved to the end of its group.
  EXPECT_EQ(diagram->DControls(0), b) << "the diagram's own order is untouched";
}

// --- Deleting --------------------------------------------------------------------------------------

TEST_F(GroupsTest, DeleteSkipsRestrictedElementsAndAlwaysPushesItsStep) {
  auto* a = AddBlock(0, 0);
  auto* kept = AddBlock(50, 0);
  kept->SetRestrictions(crNoDelete);
  // Pushes a marker step so that the next check shows whether the delete pushed its own step.
  diagram->PushUndoStack(QStringLiteral("setup"));
  a->SetSelected(true);
  kept->SetSelected(true);
  diagram->DeleteSelecteds();
  ASSERT_EQ(diagram->DControlCount(), 1);
  EXPECT_EQ(diagram->DControls(0), kept);
  // The undeletable element stays and stays selected.
  EXPECT_TRUE(kept->Selected());
  EXPECT_EQ(diagram->NextUndoAction(), "delete");

  diagram->UnselectAll();
  diagram->PushUndoStack(QStringLiteral("other"));
  diagram->DeleteSelecteds();
  EXPECT_EQ(diagram->NextUndoAction(), "delete") << "pushed even with nothing selected";

  // In a non-editable diagram the delete pushes no step, so the marker is still the latest action.
  diagram->SetDesignMode(ddmNonEditable);
  diagram->PushUndoStack(QStringLiteral("locked"));
  diagram->DeleteSelecteds();
  EXPECT_EQ(diagram->NextUndoAction(), "locked");
}

TEST_F(GroupsTest, DeletingASelectedGroupDeletesItsMembersAndUndoBringsThemBack) {
  auto* a = AddBlock(0, 0);
  auto* b = AddBlock(100, 0);
  AddBlock(300, 0);
  TGroupBlock* group = Group({a, b});
  // Saved before the delete, so that the restored diagram can be compared byte for byte.
  const QByteArray before = diagram->SaveToBytes(false);
  diagram->UnselectAll();
  group->SetSelected(true);
  diagram->DeleteSelecteds();
  // The group and both members are deleted; only the loose block is left.
  EXPECT_EQ(diagram->DControlCount(), 1);
  diagram->Undo();
  // Undo brings back three blocks and the group.
  EXPECT_EQ(diagram->DControlCount(), 4);
  EXPECT_EQ(diagram->SaveToBytes(false), before);
}

}  // namespace
