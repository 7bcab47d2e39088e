/*
 * Builds synthetic diagrams from one seeded number stream. GenerateDiagram picks the layout and
 * makes every block first, then lines anchored to the blocks' side link points; the scattered
 * layout also adds layers before the blocks and groups after the lines. Each helper wraps its
 * additions in BeginUpdate/EndUpdate, and blocks and lines are made with the given owner and then
 * attached to the diagram. All randomness comes from one TRandom passed by reference, so the
 * result depends on the seed and on the exact order and number of draws. Reordering a draw, or
 * adding one, changes every later element for the same seed.
 */
#include "document/DiagramGenerator.h"

#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"

#include <cmath>
#include <vector>

namespace {

// The generator keeps its own arithmetic so a seed gives the same file with any library.
class TRandom {
public:
  // The seed is multiplied and offset by one, so seed 0 starts from state 1 rather than from zero,
  // a state the shifts below could never leave.
  explicit TRandom(quint32 seed) : FState(seed * 2654435761u + 1) {}
  // Three xor-shift steps (13 left, 17 right, 5 left) update the 32-bit state in place, and the
  // new state is the result.
  quint32 Next() {
    FState ^= FState << 13;
    FState ^= FState >> 17;
    FState ^= FState << 5;
    return FState;
  }
  // Maps a draw to 0..n-1 by remainder: Next() = 10 with n = 3 gives 1. For n <= 0 it answers 0
  // without drawing, so the stream does not advance.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<quint32>(n)); }

private:
  quint32 FState;
};

const TColor kPalette[] = {TColor(0xF0D0A0), TColor(0xA0D0F0), TColor(0xC0F0C0), TColor(0xE0C0F0),
                           TColor(0xFFFFFF), TColor(0x80C0FF), TColor(0xD0D0D0)};
// A block's label is one of these words followed by its 1-based index, e.g. "Order 3" for index 2.
const char* const kWords[] = {"Start", "Check", "Order", "Invoice", "Approve", "Ship", "Archive", "Retry",
                              "Notify", "Review", "Store", "Report"};

// Takes exactly one draw.
TColor PickColor(TRandom& random) { return kPalette[random.Below(static_cast<int>(std::size(kPalette)))]; }

// Draws in this order: shape, colour, word, the gradient test, and only when that passes (one in
// three) the direction and the start and end colours, then the shadow test (one in four). A block
// with a gradient therefore takes three more draws than one without.
void StyleBlock(TDiagramBlock* block, TRandom& random, int index) {
  static const ElementEnums::TBlockShape shapes[] = {ElementEnums::bsRectangle, ElementEnums::bsEllipse,
                                                     ElementEnums::bsRoundRect, ElementEnums::bsDiamond,
                                                     ElementEnums::bsSquareRound};
  block->SetShape(shapes[random.Below(static_cast<int>(std::size(shapes)))]);
  block->SetColor(PickColor(random));
  block->Strings()->SetText(QStringLiteral("%1 %2").arg(QLatin1String(kWords[random.Below(static_cast<int>(std::size(kWords)))])).arg(index + 1));
  if (random.Below(3) == 0) {
    block->Gradient()->SetVisible(true);
    // Any direction value from 0 through grVertOutIn.
    block->Gradient()->SetDirection(static_cast<TGradientDirection>(random.Below(grVertOutIn + 1)));
    block->Gradient()->SetStartColor(PickColor(random));
    block->Gradient()->SetEndColor(PickColor(random));
  }
  if (random.Below(4) == 0) {
    block->Shadow()->SetVisible(true);
    // Shadows always use the same 4 by 4 offset, so they take no draws.
    block->Shadow()->SetHOffset(4);
    block->Shadow()->SetVOffset(4);
  }
}

// Connection points in the middle of each side (up, right, down, left), as drawn diagrams have them.
enum TSidePoint { kUpPoint, kRightPoint, kDownPoint, kLeftPoint };

// The call order gives these points the indexes 0..3 that TSidePoint names, and GridLink uses
// those indexes as anchor indexes. Reordering the calls would anchor grid lines to the wrong
// sides.
void AddSidePoints(TDiagramBlock* block) {
  block->LinkPoints()->Add(50, 0, aoUp);
  block->LinkPoints()->Add(100, 50, aoRight);
  block->LinkPoints()->Add(50, 100, aoDown);
  block->LinkPoints()->Add(0, 50, aoLeft);
}

std::vector<TDiagramBlock*> AddBlocks(TvxDiagram* diagram, QObject* owner, int count, int layers, TRandom& random) {
  std::vector<TDiagramBlock*> blocks;
  blocks.reserve(static_cast<size_t>(count));
  // Columns are ceil(sqrt(count)), at least 1. With 10 blocks there are 4 columns, so index 5 sits
  // in column 1, row 1, at left 180 and top 140, plus up to 29 units of jitter on each axis.
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(double(count)))));
  diagram->BeginUpdate();
  for (int i = 0; i < count; ++i) {
    auto* block = Create<TDiagramBlock>(owner);
    block->SetName(QStringLiteral("Block%1").arg(i + 1));
    block->SetLeft(20 + (i % columns) * 160 + random.Below(30));
    block->SetTop(20 + (i / columns) * 120 + random.Below(30));
    // Width 90..129 and height 50..69 units.
    block->SetWidth(90 + random.Below(40));
    block->SetHeight(50 + random.Below(20));
    StyleBlock(block, random, i);
    // Picks a layer in 0..layers, and takes no draw when the diagram has no layers.
    if (layers > 0) block->SetLayer(random.Below(layers + 1));
    AddSidePoints(block);
    // The block is attached only after its style and link points are set.
    block->SetDiagram(diagram);
    blocks.push_back(block);
  }
  diagram->EndUpdate();
  return blocks;
}

// Anchors one line end to a random link point of the block. A block without points leaves the end
// free and takes no draw.
void AnchorEnd(TLinkPoint* end, TDiagramBlock* block, TRandom& random) {
  const int points = block->LinkPoints()->Count();
  if (points == 0) return;
  end->SetAnchor(block);
  end->SetAnchorIndex(random.Below(points));
}

// Lines come from the registered line classes; each joins two blocks by their link points.
int AddLines(TvxDiagram* diagram, QObject* owner, const std::vector<TDiagramBlock*>& blocks, int count,
             TRandom& random) {
  // Both classes are looked up by name in the stream's class registry. The side-routed class is
  // optional and the straight one is required.
  const TRegisteredClass* straightClass = FindClass(QStringLiteral("TDiagramLine"));
  const TRegisteredClass* sideClass = FindClass(QStringLiteral("TDiagramSideLine"));
  if (!straightClass || blocks.size() < 2) return 0;
  int made = 0;
  diagram->BeginUpdate();
  for (int i = 0; i < count; ++i) {
    // One line in three routes itself around the sides; the others are straight.
    const TRegisteredClass* lineClass = (sideClass && random.Below(3) == 0) ? sideClass : straightClass;
    // The side-class test draws only when that class is registered, so its presence shifts the
    // rest of the stream. The loop stops at the first object that is not a diagram element, and
    // lines made before it are kept and counted.
    auto* line = qobject_cast<TDiagramControl*>(lineClass->Factory(owner));
    if (!line) break;
    line->SetName(QStringLiteral("Line%1").arg(i + 1));
    // The line is attached before its ends are anchored.
    line->SetDiagram(diagram);
    const size_t from = static_cast<size_t>(random.Below(static_cast<int>(blocks.size())));
    // A neighbour in the grid most of the time, so lines stay short like in drawn diagrams.
    size_t to = (from + 1 + static_cast<size_t>(random.Below(3))) % blocks.size();
    // With two blocks, from = 0 and a draw of 1 give to = 2 % 2 = 0, which is moved to 1, so a
    // line never joins a block to itself.
    if (to == from) to = (from + 1) % blocks.size();
    TLinkPoints* ends = line->LinkPoints();
    // Only the first and last link points are anchored. A line with fewer than two points is still
    // counted but left free.
    if (ends->Count() >= 2) {
      AnchorEnd(ends->Point(0), blocks[from], random);
      AnchorEnd(ends->Point(ends->Count() - 1), blocks[to], random);
    }
    ++made;
  }
  diagram->EndUpdate();
  return made;
}

// A few groups of two neighbouring blocks, spread over the diagram (one per hundred blocks).
int AddGroups(TvxDiagram* diagram, const std::vector<TDiagramBlock*>& blocks) {
  // Diagrams with fewer than 20 blocks get no groups.
  if (blocks.size() < 20) return 0;
  // For 250 blocks this makes 3 groups with stride 83, pairing blocks 0/1, 83/84 and 166/167.
  // Groups take no draws.
  const size_t groups = blocks.size() / 100 + 1;
  const size_t stride = blocks.size() / groups;
  int made = 0;
  diagram->BeginUpdate();
  for (size_t k = 0; k < groups; ++k) {
    const size_t first = k * stride;
    if (first + 1 >= blocks.size()) break;
    TGroupBlock* group = diagram->AddGroup();
    // Stops at the first group the diagram does not make, so made counts only filled groups.
    if (!group) break;
    group->Members()->Add(blocks[first]);
    group->Members()->Add(blocks[first + 1]);
    ++made;
  }
  diagram->EndUpdate();
  return made;
}

// --- Grid layout ------------------------------------------------------------------------------

constexpr int kGridPitchX = 123, kGridPitchY = 122, kGridMargin = 20;

// The same column rule as AddBlocks. AddGridLines recomputes it from the block count so that rows
// line up with AddGridBlocks.
int GridColumns(int count) { return std::max(1, static_cast<int>(std::ceil(std::sqrt(double(count))))); }

// Takes three draws per block (shape, colour, word). There are no gradients, shadows or layers.
std::vector<TDiagramBlock*> AddGridBlocks(TvxDiagram* diagram, QObject* owner, int count, TRandom& random) {
  static const ElementEnums::TBlockShape shapes[] = {ElementEnums::bsRectangle, ElementEnums::bsRoundRect,
                                                     ElementEnums::bsEllipse, ElementEnums::bsDiamond};
  std::vector<TDiagramBlock*> blocks;
  blocks.reserve(static_cast<size_t>(count));
  const int columns = GridColumns(count);
  diagram->BeginUpdate();
  for (int i = 0; i < count; ++i) {
    auto* block = Create<TDiagramBlock>(owner);
    block->SetName(QStringLiteral("Block%1").arg(i + 1));
    // Index 5 of 10 blocks (4 columns) gets left 20 + 123 = 143 and top 20 + 122 = 142, giving
    // bounds 143,142 to 223,192.
    const double left = kGridMargin + (i % columns) * kGridPitchX, top = kGridMargin + (i / columns) * kGridPitchY;
    block->SetBoundsRect({left, top, left + 80, top + 50});
    block->SetShape(shapes[random.Below(static_cast<int>(std::size(shapes)))]);
    block->SetColor(PickColor(random));
    block->Strings()->SetText(QStringLiteral("%1 %2").arg(QLatin1String(kWords[random.Below(static_cast<int>(std::size(kWords)))])).arg(i + 1));
    AddSidePoints(block);
    block->SetDiagram(diagram);
    blocks.push_back(block);
  }
  diagram->EndUpdate();
  return blocks;
}

// Indexes into the block vector, and the TSidePoint indexes where the two ends anchor.
struct TGridLink {
  size_t From, To;
  TSidePoint FromPoint, ToPoint;
};

// Line k joins a block to its right neighbour, or to the block below at the end of a row (and
// the last block back to its left neighbour). Lines beyond one per block join each block to the
// block below instead, then start over.
TGridLink GridLink(int k, int count, int columns) {
  // With 5 blocks in 3 columns (rows 0 1 2 / 3 4): k = 0 gives 0 to 1 rightwards. k = 2 ends row 0
  // with no block below, so it goes from 2 left to 1. k = 5 starts the downward pass and gives 0
  // to 3. k = 8 gives 3 up to 0. k = 10 repeats k = 0.
  const int from = k % count;
  // Odd passes over the blocks go down and even passes go right.
  const bool down = (k / count) % 2 == 1;
  const bool lastInRow = from % columns == columns - 1 || from + 1 == count;
  const auto index = [](int i) { return static_cast<size_t>(i); };
  if (!down && !lastInRow) return {index(from), index(from + 1), kRightPoint, kLeftPoint};
  if (from + columns < count) return {index(from), index(from + columns), kDownPoint, kUpPoint};
  if (from % columns > 0) return {index(from), index(from - 1), kLeftPoint, kRightPoint};
  return {index(from), index(from - columns), kUpPoint, kDownPoint};
}

int AddGridLines(TvxDiagram* diagram, QObject* owner, const std::vector<TDiagramBlock*>& blocks, int count) {
  // Grid lines need the side-routed class; without it no lines are made.
  const TRegisteredClass* lineClass = FindClass(QStringLiteral("TDiagramSideLine"));
  if (!lineClass || blocks.size() < 2) return 0;
  const int columns = GridColumns(static_cast<int>(blocks.size()));
  int made = 0;
  diagram->BeginUpdate();
  for (int k = 0; k < count; ++k) {
    // Stops at the first object that is not a TCustomDiagramLine, and earlier lines stay.
    auto* line = qobject_cast<TCustomDiagramLine*>(lineClass->Factory(owner));
    if (!line) break;
    line->SetName(QStringLiteral("Line%1").arg(k + 1));
    line->TargetArrow()->SetShape(LineEnums::asSolidArrow);
    line->SetDiagram(diagram);
    // Grid links take no draws, so they depend only on k and the block count.
    const TGridLink link = GridLink(k, static_cast<int>(blocks.size()), columns);
    TLinkPoints* ends = line->LinkPoints();
    if (ends->Count() >= 2) {
      ends->Point(0)->SetAnchor(blocks[link.From]);
      ends->Point(0)->SetAnchorIndex(link.FromPoint);
      ends->Point(ends->Count() - 1)->SetAnchor(blocks[link.To]);
      ends->Point(ends->Count() - 1)->SetAnchorIndex(link.ToPoint);
    }
    ++made;
  }
  diagram->EndUpdate();
  return made;
}

}  // namespace

TGenerateResult GenerateDiagram(TvxDiagram* diagram, QObject* owner, const TGenerateOptions& options) {
  TRandom random(options.Seed);
  // Grid diagrams have no layers and no groups, so Groups stays 0.
  if (options.Layout == TGenerateLayout::Grid) {
    const std::vector<TDiagramBlock*> blocks = AddGridBlocks(diagram, owner, options.Blocks, random);
    return {static_cast<int>(blocks.size()), AddGridLines(diagram, owner, blocks, options.Lines), 0};
  }
  // Scattered diagrams of 20 or more blocks get two layers, which are added and activated before
  // blocks are put on them.
  const int layers = options.Blocks >= 20 ? 2 : 0;
  for (int i = 0; i < layers; ++i) diagram->Layers()->Add(QStringLiteral("Layer%1").arg(i + 1));
  for (int i = 1; i <= layers; ++i) diagram->ActivateLayer(i);
  // Blocks draw before lines, so the number of lines asked for does not change a seed's blocks.
  const std::vector<TDiagramBlock*> blocks = AddBlocks(diagram, owner, options.Blocks, layers, random);
  TGenerateResult result;
  result.Blocks = static_cast<int>(blocks.size());
  result.Lines = AddLines(diagram, owner, blocks, options.Lines, random);
  result.Groups = AddGroups(diagram, blocks);
  return result;
}
