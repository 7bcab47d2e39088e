#pragma once
// The rubber band: a dotted rectangle drawn inverted on the backing image from the press
// point to the mouse, and on release the selection of what it meets.

#include "interaction/DragGesture.h"
#include "interaction/FeedbackCanvas.h"

class TRubberBandGesture : public IDragGesture {
public:
  TRubberBandGesture(TvxDiagram& diagram, const TDot& dragStart) : FDiagram(diagram), FDragStart(dragStart) {}

  TMouseState State() const override { return msSelecting; }
  TCursor Step(TShiftState shift, int x, int y, TCursor cursor) override;
  void Finish(TShiftState shift, int x, int y) override;
  void Cancel() override { Update(0, 0, false); }
  // The rectangle on screen (canvas pixels); empty when none.
  TRect CurrentRect() const { return FCurRect; }

private:
  // Erases the rectangle shown, then shows the one up to (x, y) when show is set.
  void Update(int x, int y, bool show);
  void Draw(TCanvas& canvas) const;

  TvxDiagram& FDiagram;
  TDot FDragStart;
  TRect FCurRect;
  TFeedbackTracker FFeedback;
};
