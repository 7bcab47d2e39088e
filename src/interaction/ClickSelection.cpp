/*
 * Carries out the selection rules of clicks and the rubber band. Each public rule runs its changes
 * through InSelectionUpdate, which keeps BeginUpdateSel and EndUpdateSel paired and redraws when
 * the rule returns normally. ClickTarget decides which level of nested groups a Ctrl or Shift
 * click acts on. SelectByRect takes candidates from the diagram's spatial index and tests blocks
 * against their outline and lines against their handle points.
 */
#include "interaction/ClickSelection.h"

#include "drawing/DgrCanvas.h"
#include "drawing/DgrPath.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "elements/StretchHandles.h"

#include <QPolygon>
#include <QRegion>

namespace {

bool ContainsSelectedDeep(const TDiagramControl* group) {
  // qobject_cast gives null for anything that is not a group block, and that counts as containing
  // nothing selected.
  auto* asGroup = qobject_cast<const TGroupBlock*>(group);
  return asGroup && asGroup->ContainsSelected();
}

// Runs a rule inside one selection update; the bracket closes also when the rule throws.
template <class Rule>
void InSelectionUpdate(TvxDiagram& diagram, Rule&& rule) {
  diagram.BeginUpdateSel();
  try {
    rule();
  } catch (...) {
    diagram.EndUpdateSel();
    throw;
  }
  diagram.EndUpdateSel();
  diagram.Redraw();
}

TDiagramControl* OutermostOrSelf(TDiagramControl* control) {
  // Falls back to control when it is no member or has no master group.
  TDiagramControl* master = control->IsMember() ? control->MasterGroup() : nullptr;
  return master ? master : control;
}

bool BlockMeets(TvxDiagram& diagram, TCustomDiagramBlock& block, const TSquare& rect) {
  // QRect takes its bottom-right corner as inclusive, hence the minus one after rounding.
  const QRect box(QPoint(Round(rect.Left), Round(rect.Top)), QPoint(Round(rect.Right) - 1, Round(rect.Bottom) - 1));
  const TDotArray& outline = block.SurroundPoints();
  // A block with a surround outline is tested by odd-even polygon fill. Otherwise only path
  // drawing mode with a block drawer can answer; without both, the block does not meet the rect.
  if (!outline.empty()) {
    QPolygon polygon;
    polygon.reserve(static_cast<int>(outline.size()));
    for (const TDot& p : outline) polygon.append(QPoint(Round(p.X), Round(p.Y)));
    return QRegion(polygon, Qt::OddEvenFill).intersects(box);
  }
  if (!diagram.PathDrawingMode()) return false;
  TDgrBlockDrawer* drawer = block.DgrDrawer();
  if (!drawer) return false;
  block.SetupDgrDrawer(drawer);
  const std::unique_ptr<TDgrGraphicsPath> path = drawer->CreatePath();
  block.GetSurroundPath(*path, *drawer);
  const std::unique_ptr<TDgrRegion> region = path->CreateRegion();
  return region && region->IsVisible(rect);
}

// Only the handle points count: a line that crosses the rect with none of its points inside is not
// selected. The test is half-open after rounding.
bool LineMeets(TDiagramControl& line, const TSquare& rect) {
  const int left = Round(rect.Left), top = Round(rect.Top), right = Round(rect.Right), bottom = Round(rect.Bottom);
  TStretchHandles& points = *line.Handles();
  for (int i = 0; i < points.Count(); ++i) {
    const TDot p = points.Handle(i)->DiagramPoint();
    const int x = Round(p.X), y = Round(p.Y);
    if (x >= left && x < right && y >= top && y < bottom) return true;
  }
  return false;
}

}  // namespace

// Example: block B in group G. With nothing selected, G is untouched, so the target is G. Once G
// is selected on its own (not as a member), the loop stops at once and the target is B, so a
// second click reaches the member.
TDiagramControl* ClickTarget(TDiagramControl* control) {
  TDiagramControl* target = control;
  while (TDiagramControl* group = target->GroupBlock()) {
    const bool untouched = !group->Selected() && !ContainsSelectedDeep(group);
    const bool selectedWithin = group->Selected() && group->AsMember();
    if (!untouched && !selectedWithin) break;
    target = group;
  }
  return target;
}

void ApplyPlainClick(TvxDiagram& diagram, TDiagramControl* control) {
  // Returns before any update bracket, so nothing is redrawn.
  if (control->Selected()) return;
  InSelectionUpdate(diagram, [&] {
    diagram.UnselectAll();
    diagram.SelectDeep(OutermostOrSelf(control), true);
  });
}

void ApplyCtrlClick(TvxDiagram& diagram, TDiagramControl* control) {
  InSelectionUpdate(diagram, [&] {
    TDiagramControl* target = ClickTarget(control);
    diagram.UnselectAll();
    if (target->IsMember() && target->Selected()) diagram.SelectDeep(target->GroupBlock(), false);
    diagram.SelectDeep(target, true);
  });
}

void ApplyShiftClick(TvxDiagram& diagram, TDiagramControl* control) {
  InSelectionUpdate(diagram, [&] {
    TDiagramControl* target = ClickTarget(control);
    if (target->IsMember() && target->Selected()) {
      // The group is deselected deep first and the member reselected, so the member ends up
      // selected without its group.
      diagram.SelectDeep(target->GroupBlock(), false);
      diagram.SelectDeep(target, true);
    } else {
      diagram.SelectDeep(target, !target->Selected());
    }
  });
}

void SelectByRect(TvxDiagram& diagram, const TSquare& rect) {
  // Candidates from the index, in paint order; each gets the exact test below.
  const std::vector<TDiagramControl*> candidates =
      diagram.SpatialIndex().Candidates({rect.Left - 1, rect.Top - 1, rect.Right + 1, rect.Bottom + 1});
  InSelectionUpdate(diagram, [&] {
    // Blocks are done first, then lines; groups themselves are skipped and only become selected
    // through a member via OutermostOrSelf.
    for (TDiagramControl* control : candidates) {
      auto* block = qobject_cast<TCustomDiagramBlock*>(control);
      if (!block || !block->IsBlock() || block->IsGroup() || !block->IsVisible()) continue;
      if (BlockMeets(diagram, *block, rect)) diagram.SelectDeep(OutermostOrSelf(block), true);
    }
    for (TDiagramControl* control : candidates) {
      if (!control->IsLine() || !control->IsVisible()) continue;
      if (LineMeets(*control, rect)) diagram.SelectDeep(OutermostOrSelf(control), true);
    }
  });
}
