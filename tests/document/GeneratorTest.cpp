/*
 * Checks what GenerateDiagram builds when asked for a grid layout: where the blocks stand, how
 * they look, which blocks the lines join, and whether the output can be repeated. The fixture owns
 * a form and a diagram created on it. Generate fills the block and line counts, picks the grid
 * layout and runs the generator into that diagram. Blocks and Lines walk the diagram's element
 * list, keep only blocks or only lines, and preserve list order, so positions in the expected
 * tables are list positions.
 */
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/LinkPoints.h"
#include "elements/Lines.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct GridGenerator : ::testing::Test {
  // Runs once before any test in the suite, so the library is set up before the first fixture
  // creates its diagram.
  static void SetUpTestSuite() { InitializeDiagramLibrary(); }
  QWidget form;
  // Each test gets its own fixture, so every test starts from a fresh form and an empty diagram.
  TvxDiagram* diagram = Create<TvxDiagram>(&form);

  // Only the counts and the layout are set; every other option keeps its default.
  TGenerateResult Generate(int blocks, int lines) {
    TGenerateOptions options;
    options.Blocks = blocks;
    options.Lines = lines;
    options.Layout = TGenerateLayout::Grid;
    return GenerateDiagram(diagram, &form, options);
  }
  // Element list order is kept, so index i in the tests means the i-th block the generator added.
  std::vector<TDiagramBlock*> Blocks() const {
    std::vector<TDiagramBlock*> blocks;
    for (int i = 0; i < diagram->DControlCount(); ++i)
      if (auto* block = qobject_cast<TDiagramBlock*>(diagram->DControls(i))) blocks.push_back(block);
    return blocks;
  }
  std::vector<TCustomDiagramLine*> Lines() const {
    std::vector<TCustomDiagramLine*> lines;
    for (int i = 0; i < diagram->DControlCount(); ++i)
      if (auto* line = qobject_cast<TCustomDiagramLine*>(diagram->DControls(i))) lines.push_back(line);
    return lines;
  }
};

TEST_F(GridGenerator, BlocksStandOnTheGridWithLabelsAndPlainFills) {
  // 30 blocks: 6 columns, 5 rows.
  const TGenerateResult made = Generate(30, 30);
  EXPECT_EQ(made.Blocks, 30);
  EXPECT_EQ(made.Groups, 0);
  const auto blocks = Blocks();
  ASSERT_EQ(blocks.size(), 30u);
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    // Columns are 123 apart and rows 122 apart, starting at 20: block 7 is column 1, row 1, so it
    // sits at Left 143, Top 142.
    EXPECT_DOUBLE_EQ(blocks[i]->Left(), 20 + double(i % 6) * 123);
    EXPECT_DOUBLE_EQ(blocks[i]->Top(), 20 + double(i / 6) * 122);
    EXPECT_DOUBLE_EQ(blocks[i]->Width(), 80);
    EXPECT_DOUBLE_EQ(blocks[i]->Height(), 50);
    EXPECT_FALSE(blocks[i]->Strings()->Text().isEmpty());
    EXPECT_FALSE(blocks[i]->Gradient()->Visible());
    EXPECT_FALSE(blocks[i]->Shadow()->Visible());
  }
  // The rightmost column starts at 20 + 5 * 123 = 635, and a block is 80 wide, so the diagram is
  // 715 wide.
  EXPECT_EQ(diagram->DiagramWidth(), 20 + 5 * 123 + 80);
}

TEST_F(GridGenerator, EachLineIsAnOrthogonalArrowToANeighbour) {
  // 7 blocks in 3 columns: rows 0-2, 3-5, 6. Lines beyond one per block go down.
  const TGenerateResult made = Generate(7, 14);
  ASSERT_EQ(made.Lines, 14);
  const auto blocks = Blocks();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 14u);
  // Gives a block's position in the list, or the list size when the control is not one of the
  // blocks.
  const auto index = [&](const TDiagramControl* c) { return std::find(blocks.begin(), blocks.end(), c) - blocks.begin(); };
  // The first seven lines give each block one neighbour, right where one exists: block 2 ends row
  // 0 and goes down to 5, block 5 has no right neighbour and goes left to 4, and block 6 is alone
  // in its row and goes up to 3. The second seven go down: 3 goes to 6, while 4 and 5 have nothing
  // below and go left instead.
  const std::pair<int, int> expected[] = {{0, 1}, {1, 2}, {2, 5}, {3, 4}, {4, 5}, {5, 4}, {6, 3},
                                          {0, 3}, {1, 4}, {2, 5}, {3, 6}, {4, 3}, {5, 4}, {6, 3}};
  for (size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(k);
    TCustomDiagramLine* line = lines[k];
    EXPECT_TRUE(line->IsSideLine());
    EXPECT_EQ(line->TargetArrow()->Shape(), LineEnums::asSolidArrow);
    ASSERT_NE(line->SourceLinkPoint(), nullptr);
    ASSERT_NE(line->TargetLinkPoint(), nullptr);
    EXPECT_EQ(index(line->SourceLinkPoint()->Anchor()), expected[k].first);
    EXPECT_EQ(index(line->TargetLinkPoint()->Anchor()), expected[k].second);
    const TDotArray& points = line->Points();
    ASSERT_GE(points.size(), 2u);
    // Each pair of consecutive points shares an X or a Y, so every segment is horizontal or
    // vertical.
    for (size_t p = 1; p < points.size(); ++p)
      EXPECT_TRUE(points[p].X == points[p - 1].X || points[p].Y == points[p - 1].Y) << "segment " << p;
  }
}

TEST_F(GridGenerator, TheSameSeedGivesTheSameDiagram) {
  // The fixture's diagram uses the default options apart from counts and layout; the second
  // diagram passes 1 explicitly in the third option field.
  Generate(50, 50);
  QWidget otherForm;
  auto* other = Create<TvxDiagram>(&otherForm);
  TGenerateOptions options{50, 50, 1, TGenerateLayout::Grid};
  GenerateDiagram(other, &otherForm, options);
  // The saved bytes match only if the default in the first call gives the same blocks, lines and
  // order as the explicit 1.
  EXPECT_EQ(diagram->SaveToBytes(true), other->SaveToBytes(true));
}

}  // namespace
