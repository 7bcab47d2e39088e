#pragma once
// What printing and preview change on the diagram for their passes (the preview zoom and
// scale factors) comes back when the guard goes, also after a failure. The user's own zoom
// and scroll position are never touched.

#include "document/vxDiagram.h"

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
