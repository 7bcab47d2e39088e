/*
 * Applies one of fifteen alignment operations to the selected blocks of a diagram. TDiagramAlign
 * collects the selected blocks into its TBlockList, runs AlignBlocks between BeginUpdate and
 * EndUpdate, then recalculates the extent and commits one change; the list is emptied afterwards,
 * also when AlignBlocks throws. Edge, centre and size cases go through MoveEach, which measures
 * against the first block in the list and skips blocks that may not move or resize. Spacing cases
 * go through SpaceEqually and ShiftLast, which sort the list by position first. After running, the
 * action can pass its alignment, caption and icon on to a default action.
 */
#include "widgets/DiagramAlign.h"

#include "elements/Blocks.h"
#include "geometry/DiagramUtils.h"

#include <algorithm>
#include <array>

namespace {

// Indexed by the enum value, so the order must match TBlocksAlignment; at() throws
// std::out_of_range for a value outside 0..14.
const std::array<const char*, 15> AlignmentCaptions = {
    "Align left edges", "Align right edges", "Align top edges", "Align bottom edges",
    "Align horizontal centers", "Align vertical centers", "Make same width", "Make same height",
    "Make same size", "Space equally horizontally", "Space equally vertically", "Increment horizontal space",
    "Increment vertical space", "Decrement horizontal space", "Decrement vertical space"};

bool Movable(const TCustomDiagramBlock* block) { return block->CanMove(); }
bool Resizable(const TCustomDiagramBlock* block) {
  // A block restricted to keep its ratio is left alone by the size cases even when it can resize.
  return block->CanResize() && !block->Restrictions().testFlag(crKeepRatio);
}

// Repeats passes until one makes no swap. The strict comparison never swaps equal keys, which
// gives the stable order that SortByLeft and SortByTop promise.
template <class Key>
void BubbleSort(std::vector<TCustomDiagramBlock*>& items, Key key) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 0; i + 1 < items.size(); ++i)
      if (key(items[i]) > key(items[i + 1])) {
        std::swap(items[i], items[i + 1]);
        exchanged = true;
      }
  }
}

// Equal gaps between the blocks along one axis; the first and last stay.
void SpaceEqually(TBlockList& blocks, bool horizontal) {
  // After sorting, the first and last items are the extreme blocks on the axis; only they keep
  // their places.
  horizontal ? blocks.SortByLeft() : blocks.SortByTop();
  const int n = blocks.Count();
  auto start = [&](const TCustomDiagramBlock* b) { return horizontal ? b->Left() : b->Top(); };
  auto extent = [&](const TCustomDiagramBlock* b) { return horizontal ? b->Width() : b->Height(); };
  double total = 0;
  for (int i = 0; i < n; ++i) total += extent(blocks.Items(i));
  const TCustomDiagramBlock* last = blocks.Items(n - 1);
  // Example: widths 10, 10 and 20 at lefts 0, 30 and 100 give a span of 120 and a total of 40, so
  // the gap is (120 - 40) / 2 = 40 and the middle block moves to 0 + 10 + 40 = 50. Dividing by n -
  // 1 needs n >= 2, which AlignBlocks ensures.
  const double gap = (start(last) + extent(last) - start(blocks.Items(0)) - total) / (n - 1);
  // Each inner block is placed after its already moved predecessor, so the gaps chain; with two
  // blocks the loop does not run.
  for (int k = 1; k <= n - 2; ++k) {
    const TCustomDiagramBlock* previous = blocks.Items(k - 1);
    const double place = start(previous) + extent(previous) + gap;
    horizontal ? blocks.Items(k)->SetLeft(place) : blocks.Items(k)->SetTop(place);
  }
}

void MoveEach(TBlockList& blocks, const std::function<void(TCustomDiagramBlock*, const TCustomDiagramBlock*)>& move,
              bool (*allowed)(const TCustomDiagramBlock*)) {
  // The champion is also passed to move for itself, and in every case this sets it to its own
  // value.
  const TCustomDiagramBlock* champion = blocks.Champion();
  for (int i = 0; i < blocks.Count(); ++i)
    if (allowed(blocks.Items(i))) move(blocks.Items(i), champion);
}

// Sorts first so that the block moved is the farthest one along the axis.
void ShiftLast(TBlockList& blocks, bool horizontal, double delta) {
  horizontal ? blocks.SortByLeft() : blocks.SortByTop();
  TCustomDiagramBlock* last = blocks.Items(blocks.Count() - 1);
  horizontal ? last->SetLeft(last->Left() + delta) : last->SetTop(last->Top() + delta);
}

}  // namespace

QString BlocksAlignmentCaption(TBlocksAlignment alignment) {
  return QString::fromLatin1(AlignmentCaptions.at(static_cast<size_t>(alignment)));
}

// Relies on baSameSpaceHorz and the five values after it being the last members of the enum.
bool IsSpacingAlignment(TBlocksAlignment alignment) { return alignment >= baSameSpaceHorz; }

void TBlockList::SortByLeft() { BubbleSort(FItems, [](const TCustomDiagramBlock* b) { return b->Left(); }); }
void TBlockList::SortByTop() { BubbleSort(FItems, [](const TCustomDiagramBlock* b) { return b->Top(); }); }

void AlignBlocks(TBlockList& blocks, TBlocksAlignment alignment, double stepX, double stepY) {
  // With fewer than two blocks there is nothing to measure against, and SpaceEqually would divide
  // by zero.
  if (blocks.Count() < 2) return;
  using B = TCustomDiagramBlock;
  switch (alignment) {
    case baLeft: MoveEach(blocks, [](B* b, const B* c) { b->SetLeft(c->Left()); }, Movable); break;
    case baRight: MoveEach(blocks, [](B* b, const B* c) { b->SetLeft(c->Right() - b->Width()); }, Movable); break;
    case baTop: MoveEach(blocks, [](B* b, const B* c) { b->SetTop(c->Top()); }, Movable); break;
    case baBottom: MoveEach(blocks, [](B* b, const B* c) { b->SetTop(c->Bottom() - b->Height()); }, Movable); break;
    case baHorzCenter:
      MoveEach(blocks, [](B* b, const B* c) { b->SetLeft(c->Left() + c->Width() / 2 - b->Width() / 2); }, Movable);
      break;
    case baVertCenter:
      MoveEach(blocks, [](B* b, const B* c) { b->SetTop(c->Top() + c->Height() / 2 - b->Height() / 2); }, Movable);
      break;
    case baSameWidth: MoveEach(blocks, [](B* b, const B* c) { b->SetWidth(c->Width()); }, Resizable); break;
    case baSameHeight: MoveEach(blocks, [](B* b, const B* c) { b->SetHeight(c->Height()); }, Resizable); break;
    case baSameSize:
      MoveEach(blocks, [](B* b, const B* c) { b->SetWidth(c->Width()); b->SetHeight(c->Height()); }, Resizable);
      break;
    case baSameSpaceHorz: SpaceEqually(blocks, true); break;
    case baSameSpaceVert: SpaceEqually(blocks, false); break;
    // The span grows by one step and the inner blocks spread over it; with three blocks and stepX
    // 10, each gap grows by 5.
    case baIncHorzSpace:
      ShiftLast(blocks, true, stepX);
      SpaceEqually(blocks, true);
      break;
    case baIncrVertSpace:
      ShiftLast(blocks, false, stepY);
      SpaceEqually(blocks, false);
      break;
    case baDecHorzSpace:
      ShiftLast(blocks, true, -stepX);
      // If the last block reaches or passes the first, every movable block takes the left edge of
      // Items(0) instead. After the sort, Items(0) is the block that was leftmost.
      if (blocks.Items(0)->Left() >= blocks.Items(blocks.Count() - 1)->Left()) AlignBlocks(blocks, baLeft, stepX, stepY);
      else SpaceEqually(blocks, true);
      break;
    case baDecVertSpace:
      ShiftLast(blocks, false, -stepY);
      // Same rule on the vertical axis, using top edges.
      if (blocks.Items(0)->Top() >= blocks.Items(blocks.Count() - 1)->Top()) AlignBlocks(blocks, baTop, stepX, stepY);
      else SpaceEqually(blocks, false);
      break;
  }
}

TDiagramAlign::TDiagramAlign(QObject* parent) : TDiagramAction(parent) {
  FBlockAlignment = baHorzCenter;
  // Called directly, because SetBlockAlignment returns early for an unchanged value and the
  // caption would stay empty.
  ShowAlignment();
}

void TDiagramAlign::SetBlockAlignment(TBlocksAlignment alignment) {
  if (alignment == FBlockAlignment) return;
  FBlockAlignment = alignment;
  ShowAlignment();
}

void TDiagramAlign::ShowAlignment() {
  setText(BlocksAlignmentCaption(FBlockAlignment));
  SetHints(text());
}

void TDiagramAlign::CollectBlocks(const TvxDiagram& diagram) {
  FBlocks.Clear();
  // Keeps only diagram blocks whose AsMember() is false; other selected controls are ignored.
  for (TDiagramControl* control : DiagramSelection::Selected(diagram))
    if (auto* block = qobject_cast<TCustomDiagramBlock*>(control); block && !block->AsMember()) FBlocks.Add(block);
}

void TDiagramAlign::ExecuteTarget(TvxDiagram& diagram) {
  CollectBlocks(diagram);
  if (FBlocks.Count() < 2) return;
  // Steps in diagram units, at least one, whatever the zoom.
  const double stepX = std::max(1.0, diagram.SnapGrid()->SizeX());
  const double stepY = std::max(1.0, diagram.SnapGrid()->SizeY());
  // Every BeginUpdate is matched by an EndUpdate: the catch block ends the update and clears the
  // list before it rethrows.
  diagram.BeginUpdate();
  try {
    AlignBlocks(FBlocks, FBlockAlignment, stepX, stepY);
  } catch (...) {
    diagram.EndUpdate();
    FBlocks.Clear();
    throw;
  }
  diagram.EndUpdate();
  FBlocks.Clear();
  diagram.RecalcExtent();
  CommitDiagramChange(diagram, QStringLiteral("Align"));
  // FDefaultAlignment is a QPointer, so it reads null once that action is destroyed; handing the
  // values to itself is skipped.
  if (FDefaultAlignment && FDefaultAlignment != this) {
    FDefaultAlignment->SetBlockAlignment(FBlockAlignment);
    FDefaultAlignment->setIcon(icon());
    FDefaultAlignment->setText(text());
    FDefaultAlignment->SetHints(toolTip(), statusTip());
  }
}

void TDiagramAlign::UpdateTarget(TvxDiagram& diagram) {
  // The count must exceed needed: at least two blocks for plain alignments and at least three for
  // the spacing ones.
  const int needed = IsSpacingAlignment(FBlockAlignment) ? 2 : 1;
  setEnabled(diagram.SelectedBlockCount(cfIgnoreAsMembers) > needed);
}
