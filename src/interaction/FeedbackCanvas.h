#pragma once
// A raster canvas on the diagram's backing image for drag feedback drawn outside a paint
// pass (inverted outlines and the rubber band): the touched image reaches the screen when
// the canvas goes out of scope.

#include "document/vxDiagram.h"
#include "platform/Canvas.h"

class TFeedbackCanvas {
public:
  explicit TFeedbackCanvas(TvxDiagram& diagram) : FDiagram(diagram), FCanvas(diagram.BeginFeedbackPainting()) {}
  ~TFeedbackCanvas() {
    FCanvas.Unbind();
    FDiagram.EndFeedbackPainting();
  }
  TFeedbackCanvas(const TFeedbackCanvas&) = delete;
  TFeedbackCanvas& operator=(const TFeedbackCanvas&) = delete;
  TCanvas* Canvas() { return &FCanvas; }

private:
  TvxDiagram& FDiagram;
  TCanvas FCanvas;
};

// Whether inverted feedback drawn on the backing image is still there: any repaint of the
// control since (an element asked for a redraw, the view scrolled) has wiped it, and drawing
// it again to erase it would leave a ghost.
class TFeedbackTracker {
public:
  void Shown(const TvxDiagram& diagram) { FInvalidations = diagram.InvalidationCount(); FShown = true; }
  void Hidden() { FShown = false; }
  bool StillShown(const TvxDiagram& diagram) const {
    return FShown && diagram.InvalidationCount() == FInvalidations;
  }
  bool Shown() const { return FShown; }

private:
  int FInvalidations = 0;
  bool FShown = false;
};
