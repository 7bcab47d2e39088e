#pragma once
// What printing and preview change on the diagram for their passes (the preview zoom and
// scale factors) comes back when the guard goes, also after a failure. The user's own zoom
// and scroll position are never touched.

#include "document/vxDiagram.h"

class QPainter;
struct TPageGrid;

class TPrintPassGuard {
public:
  explicit TPrintPassGuard(TvxDiagram& diagram)
      : FDiagram(diagram), FPreviewZoom(diagram.PreviewZoom()), FAdjust(diagram.AdjustRatio()) {
    diagram.SetPreviewZoom(1);
    diagram.SetAdjustRatio(1, 1);
  }
  ~TPrintPassGuard() {
    FDiagram.SetPreviewZoom(FPreviewZoom);
    FDiagram.SetAdjustRatio(FAdjust.X, FAdjust.Y);
  }
  TPrintPassGuard(const TPrintPassGuard&) = delete;
  TPrintPassGuard& operator=(const TPrintPassGuard&) = delete;

private:
  TvxDiagram& FDiagram;
  double FPreviewZoom;
  TDot FAdjust;
};

// Draws page (from 1) of the grid in the print style onto painter, whose device is a sheet
// in printer pixels: the printable rectangle of the sheet shows the page's part of the
// diagram, clipped to it.
void PaintPrintedPage(TvxDiagram& diagram, QPainter& painter, int page, const TPageGrid& grid, const TSquare& printable);
