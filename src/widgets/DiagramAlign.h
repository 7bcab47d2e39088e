#pragma once
// Lines up, sizes and spaces the selected blocks against the first of them (the champion).

#include "widgets/DiagramActions.h"

#include <QPointer>
#include <vector>

namespace DiagramAlignEnums {
Q_NAMESPACE
enum TBlocksAlignment {
  baLeft, baRight, baTop, baBottom, baHorzCenter, baVertCenter, baSameWidth, baSameHeight, baSameSize,
  baSameSpaceHorz, baSameSpaceVert, baIncHorzSpace, baIncrVertSpace, baDecHorzSpace, baDecVertSpace
};
Q_ENUM_NS(TBlocksAlignment)
}  // namespace DiagramAlignEnums
using DiagramAlignEnums::TBlocksAlignment;
using enum DiagramAlignEnums::TBlocksAlignment;

// "Align left edges", ...: the caption and hint of each alignment.
QString BlocksAlignmentCaption(TBlocksAlignment alignment);
// The six alignments that space blocks and so need three of them.
bool IsSpacingAlignment(TBlocksAlignment alignment);

// The blocks an alignment works on; the champion is the first.
class TBlockList {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TCustomDiagramBlock* Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
  TCustomDiagramBlock* Champion() const { return FItems.empty() ? nullptr : FItems.front(); }
  void Clear() { FItems.clear(); }
  void Add(TCustomDiagramBlock* block) { FItems.push_back(block); }
  // Stable: equal values keep their order.
  void SortByLeft();
  void SortByTop();

private:
  std::vector<TCustomDiagramBlock*> FItems;
};

// Applies an alignment to the blocks (at least two) in place, without undo step. stepX and
// stepY: how far the increment and decrement alignments move, diagram units.
void AlignBlocks(TBlockList& blocks, TBlocksAlignment alignment, double stepX, double stepY);

class TDiagramAlign : public TDiagramAction {
  Q_OBJECT
  Q_PROPERTY(DiagramAlignEnums::TBlocksAlignment BlockAlignment READ BlockAlignment WRITE SetBlockAlignment)
  Q_PROPERTY(TDiagramAlign* DefaultAlignment READ DefaultAlignment WRITE SetDefaultAlignment)
public:
  explicit TDiagramAlign(QObject* parent = nullptr);
  TBlocksAlignment BlockAlignment() const { return FBlockAlignment; }
  // Caption and hint follow the alignment.
  void SetBlockAlignment(TBlocksAlignment alignment);
  // An action that takes over the last alignment used (weak).
  TDiagramAlign* DefaultAlignment() const { return FDefaultAlignment; }
  void SetDefaultAlignment(TDiagramAlign* action) { FDefaultAlignment = action; }
  const TBlockList& Blocks() const { return FBlocks; }

protected:
  void ExecuteTarget(TvxDiagram& diagram) override;
  void UpdateTarget(TvxDiagram& diagram) override;

private:
  void CollectBlocks(const TvxDiagram& diagram);
  void ShowAlignment();
  TBlocksAlignment FBlockAlignment;
  QPointer<TDiagramAlign> FDefaultAlignment;
  TBlockList FBlocks;
};
