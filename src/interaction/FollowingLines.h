#pragma once
// Lines that follow a drag: while elements are being moved, the lines anchored to them that
// do not move themselves are routed as they will be once the move is applied, and shown at
// that route (an inverted outline, or their cursor geometry in the shape drag style).

#include "elements/DiagramControl.h"

#include <QPointer>
#include <unordered_set>
#include <vector>

class TCanvas;
class TCustomDiagramLine;

class TFollowingLines {
public:
  // Collects the lines anchored to moving (and to the members of moving groups).
  void Collect(const std::vector<TDiagramControl*>& moving);
  bool Empty() const { return FLines.empty(); }
  int Count() const { return static_cast<int>(FLines.size()); }
  // Routes every line's temporary handles with its anchored ends moved by delta where the
  // anchor belongs to a moving element.
  void Route(const TDot& delta);
  // Inverts the routes last computed (drawing twice erases).
  void DrawOutlines(TCanvas* canvas) const;
  void SetPaintMode(TDControlPaintMode mode) const;

private:
  bool Moves(const TLinkPoint* anchor) const;

  std::unordered_set<const TDiagramControl*> FMoving;
  std::vector<QPointer<TCustomDiagramLine>> FLines;
};
