/*
 * Drives TDiagramAlign through a fixture that places blocks from boxes, selects them in a given
 * order and runs one alignment. The first selected block is the champion the others follow. The
 * tests check the captions, when the action is enabled, the resulting geometry for each alignment,
 * and that restricted blocks and locked layers are respected. They also check spacing by the grid
 * step, the stable left-to-right sort, and that the last alignment is copied to a default action.
 */
#include "ActionFixture.h"

#include "document/UndoStack.h"
#include "widgets/DiagramAlign.h"

#include <array>

namespace {

struct Box {
  double Left, Top, Width, Height;
};

class AlignTest : public ActionTest {
public:
  std::vector<TDiagramBlock*> Place(std::initializer_list<Box> boxes) {
    std::vector<TDiagramBlock*> blocks;
    for (const Box& box : boxes) blocks.push_back(AddBlock(box.Left, box.Top, box.Width, box.Height));
    return blocks;
  }
  void SelectInOrder(const std::vector<TDiagramBlock*>& blocks) {
    diagram->UnselectAll();
    for (TDiagramBlock* block : blocks) block->SetSelected(true);
  }
  // Update runs before trigger so that the action's enabled state reflects the current selection.
  void Run(TBlocksAlignment alignment) {
    align.SetDiagram(diagram);
    align.SetBlockAlignment(alignment);
    align.Update();
    align.trigger();
  }
  TDiagramAlign align;
};

}  // namespace

TEST_F(AlignTest, CaptionFollowsTheAlignment) {
  TDiagramAlign fresh;
  EXPECT_EQ(fresh.BlockAlignment(), baHorzCenter);
  EXPECT_EQ(fresh.text(), QStringLiteral("Align horizontal centers"));
  fresh.SetBlockAlignment(baIncrVertSpace);
  EXPECT_EQ(fresh.text(), QStringLiteral("Increment vertical space"));
  EXPECT_EQ(fresh.toolTip(), QStringLiteral("Increment vertical space"));
}

// Equal spacing needs at least three selected blocks, while edge alignment works with two but not
// with one.
TEST_F(AlignTest, SpacingNeedsThreeBlocksTheOthersTwo) {
  auto blocks = Place({{0, 0, 20, 20}, {50, 50, 20, 20}});
  SelectInOrder(blocks);
  align.SetDiagram(diagram);
  align.SetBlockAlignment(baSameSpaceHorz);
  align.Update();
  EXPECT_FALSE(align.isEnabled());
  align.SetBlockAlignment(baLeft);
  align.Update();
  EXPECT_TRUE(align.isEnabled());
  diagram->UnselectAll();
  blocks[0]->SetSelected(true);
  align.Update();
  EXPECT_FALSE(align.isEnabled());
}

// B is selected first, so A, which lies left of B, is moved right to B's left edge of 40.
TEST_F(AlignTest, FirstSelectedBlockIsTheChampion) {
  auto blocks = Place({{10, 0, 20, 20}, {40, 30, 30, 20}, {90, 60, 10, 40}});  // A, B, C
  SelectInOrder({blocks[1], blocks[0], blocks[2]});
  Run(baLeft);
  for (TDiagramBlock* block : blocks) EXPECT_DOUBLE_EQ(block->Left(), 40);
  EXPECT_EQ(diagram->NextUndoAction(), QStringLiteral("Align"));
  EXPECT_EQ(diagram->UndoStack()->Current(), 1) << "one step for the whole alignment";
}

TEST_F(AlignTest, EdgeCentreAndSizeAlignments) {
  const struct {
    TBlocksAlignment Alignment;
    // Worked values: right is 10 + 40 − 20 = 30. Bottom is 20 + 30 − 10 = 40. The horizontal
    // centre is 30 − 10 = 20, and the vertical centre is 35 − 5 = 30.
    Box Expected;  // of the second block; the champion is (10, 20, 40, 30)
  } cases[] = {
      {baLeft, {10, 100, 20, 10}},         {baRight, {30, 100, 20, 10}},
      {baTop, {200, 20, 20, 10}},          {baBottom, {200, 40, 20, 10}},
      {baHorzCenter, {20, 100, 20, 10}},   {baVertCenter, {200, 30, 20, 10}},
      {baSameWidth, {200, 100, 40, 10}},   {baSameHeight, {200, 100, 20, 30}},
      {baSameSize, {200, 100, 40, 30}},
  };
  for (const auto& c : cases) {
    auto blocks = Place({{10, 20, 40, 30}, {200, 100, 20, 10}});
    SelectInOrder(blocks);
    Run(c.Alignment);
    const TDiagramBlock* moved = blocks[1];
    const Box& e = c.Expected;
    EXPECT_EQ((std::array{moved->Left(), moved->Top(), moved->Width(), moved->Height()}),
              (std::array{e.Left, e.Top, e.Width, e.Height}))
        << BlocksAlignmentCaption(c.Alignment).toStdString();
    // The case's blocks are freed so that the next case starts on an empty diagram.
    for (TDiagramBlock* block : blocks) Free(block);
  }
}

// A block marked crNoMove keeps its place but is still resized to the champion's width. A block
// marked crKeepRatio is moved but not resized.
TEST_F(AlignTest, RestrictedBlocksStayPutButAreSpaced) {
  auto blocks = Place({{0, 0, 20, 20}, {50, 40, 20, 20}, {300, 80, 20, 20}});
  blocks[1]->SetRestrictions(crNoMove);
  blocks[2]->SetRestrictions(crKeepRatio);
  SelectInOrder(blocks);
  Run(baLeft);
  EXPECT_DOUBLE_EQ(blocks[1]->Left(), 50);
  EXPECT_DOUBLE_EQ(blocks[2]->Left(), 0);
  blocks[0]->SetWidth(60);
  Run(baSameWidth);
  EXPECT_DOUBLE_EQ(blocks[2]->Width(), 20) << "a block that keeps its ratio is not resized";
  EXPECT_DOUBLE_EQ(blocks[1]->Width(), 60);

  blocks[0]->SetWidth(20);
  blocks[1]->SetWidth(20);
  blocks[2]->SetLeft(300);
  Run(baSameSpaceHorz);
  // The ends span 0 to 320 and the widths sum to 60, which leaves two gaps of 130, so the middle
  // block starts at 20 + 130.
  EXPECT_DOUBLE_EQ(blocks[1]->Left(), 150) << "gap (320 - 0 - 60) / 2 = 130";
}

// A block on a layer that is not editable keeps its left edge under baLeft.
TEST_F(AlignTest, LockedLayerKeepsItsBlocks) {
  auto blocks = Place({{0, 0, 20, 20}, {50, 40, 20, 20}});
  TDiagramLayer* layer = diagram->Layers()->Add(QStringLiteral("Locked"));
  layer->SetEditable(false);
  blocks[1]->SetLayerObj(layer);
  SelectInOrder(blocks);
  Run(baLeft);
  EXPECT_DOUBLE_EQ(blocks[1]->Left(), 50);
}

// The blocks span 0 to 120 and their widths sum to 60. Increasing by the step of 10 widens the
// span to 130, giving gaps of 35, so the middle block lands at 55. Decreasing narrows the span to
// 120, giving gaps of 30, so it lands at 50.
TEST_F(AlignTest, IncrementAndDecrementMoveByTheGridStep) {
  diagram->SnapGrid()->SetSizeX(10);
  diagram->SetZoom(200);  // the step does not depend on the zoom
  auto blocks = Place({{0, 0, 20, 20}, {40, 0, 20, 20}, {100, 0, 20, 20}});
  SelectInOrder(blocks);
  Run(baIncHorzSpace);
  EXPECT_DOUBLE_EQ(blocks[2]->Left(), 110);
  EXPECT_DOUBLE_EQ(blocks[1]->Left(), 55);
  Run(baDecHorzSpace);
  EXPECT_DOUBLE_EQ(blocks[2]->Left(), 100);
  EXPECT_DOUBLE_EQ(blocks[1]->Left(), 50);

  // The right-most block comes within one step of the first: all left edges line up.
  auto close = Place({{0, 200, 20, 20}, {3, 230, 20, 20}, {6, 260, 20, 20}});
  SelectInOrder(close);
  Run(baDecHorzSpace);
  for (TDiagramBlock* block : close) EXPECT_DOUBLE_EQ(block->Left(), 0);

  // A step of 0.25 is raised to one unit, so the right-most block moves from 100 to 101.
  diagram->SnapGrid()->SetSizeX(0.25);
  auto tiny = Place({{0, 300, 20, 20}, {40, 300, 20, 20}, {100, 300, 20, 20}});
  SelectInOrder(tiny);
  Run(baIncHorzSpace);
  EXPECT_DOUBLE_EQ(tiny[2]->Left(), 101) << "at least one unit";
}

// The two blocks at left 30 keep the order in which they were added, blocks[0] before blocks[2].
// Here Champion is the left-most block, not the one added first.
TEST_F(AlignTest, SortingIsStable) {
  TBlockList list;
  auto blocks = Place({{30, 0, 5, 5}, {10, 0, 5, 5}, {30, 10, 5, 5}, {0, 0, 5, 5}});
  for (TDiagramBlock* block : blocks) list.Add(block);
  list.SortByLeft();
  EXPECT_EQ(list.Items(0), blocks[3]);
  EXPECT_EQ(list.Items(1), blocks[1]);
  EXPECT_EQ(list.Items(2), blocks[0]);
  EXPECT_EQ(list.Items(3), blocks[2]);
  EXPECT_EQ(list.Champion(), blocks[3]);
}

// After a run, the default action takes on the same alignment and caption. Destroying the default
// resets the pointer to null, and the next run goes ahead without it.
TEST_F(AlignTest, DefaultAlignmentRepeatsTheLastOne) {
  TDiagramAlign repeat;
  align.SetDefaultAlignment(&repeat);
  auto blocks = Place({{0, 0, 20, 20}, {50, 40, 20, 20}});
  SelectInOrder(blocks);
  Run(baTop);
  EXPECT_EQ(repeat.BlockAlignment(), baTop);
  EXPECT_EQ(repeat.text(), QStringLiteral("Align top edges"));
  {
    TDiagramAlign gone;
    align.SetDefaultAlignment(&gone);
  }
  EXPECT_EQ(align.DefaultAlignment(), nullptr);
  Run(baBottom);  // no default left to copy to
}
