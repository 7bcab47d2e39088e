#pragma once
// Alignment guides of a move: the left edge, centre and right edge (and top, middle and
// bottom) of the moving elements snap to those of the blocks in view when they come within
// a few pixels, and a guide line across the view shows each alignment found.

#include "document/vxDiagram.h"

#include <optional>
#include <unordered_set>
#include <vector>

class TCanvas;

class TAlignmentGuides {
public:
  // Screen pixels within which an edge or centre snaps.
  static constexpr double SnapPixels = 5;

  // Takes the bounds of the moving elements and the edges and centres of every other visible
  // block in view.
  void Collect(const TvxDiagram& diagram, const std::vector<TDiagramControl*>& moving);
  // The displacement (client units) moved onto the nearest alignment on each axis, and the
  // guides of the alignments found. With constrain only an axis the displacement moves
  // along snaps.
  TDot Snap(const TDot& delta, bool constrain);
  void Clear() {
    FGuideX.reset();
    FGuideY.reset();
  }
  std::optional<double> GuideX() const { return FGuideX; }
  std::optional<double> GuideY() const { return FGuideY; }
  // Inverts the guide lines across the view (drawing twice erases).
  void Draw(const TvxDiagram& diagram, TCanvas& canvas) const;

private:
  // The shift (at most tolerance) that puts one of edges onto the nearest of lines.
  static std::optional<double> Nearest(const std::vector<double>& lines, const double (&edges)[3], double tolerance,
                                       double& guide);

  bool FActive = false;
  TSquare FMoving;
  std::vector<double> FLinesX;  // sorted edges and centres of the other blocks
  std::vector<double> FLinesY;
  std::optional<double> FGuideX;
  std::optional<double> FGuideY;
  double FTolerance = SnapPixels;
};
