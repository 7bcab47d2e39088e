#pragma once
// The rubber band: a dotted rectangle drawn inverted on the backing image from the press
// point to the mouse, and on release the selection of what it meets. The zoom tool draws
// its rectangle the same way (TInvertedRect).

#include "interaction/DragGesture.h"
#include "interaction/FeedbackCanvas.h"

// A dotted rectangle from a start point to the mouse, drawn twice in an inverting mode to
// erase it; a repaint in between has wiped it already and it is then not drawn again.
class TInvertedRect {
public:
  TInvertedRect(TvxDiagram& diagram, const TDot& start) : FDiagram(diagram), FStart(start) {}
  // Erases the rectangle shown, then shows the one up to (x, y) when show is set.
  void Update(int x, int y, bool show);
  // The rectangle on screen (canvas pixels); empty when none.
  TRect Current() const { return FCurRect; }
  // The rectangle spanned by the start and (x, y), normalised, in canvas pixels.
  TRect Spanned(int x, int y) const;

private:
  void Draw(TCanvas& canvas) const;

  TvxDiagram& FDiagram;
  TDot FStart;
  TRect FCurRect;
  TFeedbackTracker FFeedback;
};

class TRubberBandGesture : public IDragGesture {
public:
  TRubberBandGesture(TvxDiagram& diagram, const TDot& dragStart) : FDiagram(diagram), FRect(diagram, dragStart) {}

  TMouseState State() const override { return msSelecting; }
  TCursor Step(TShiftState shift, int x, int y, TCursor cursor) override;
  void Finish(TShiftState shift, int x, int y) override;
  void Cancel() override { FRect.Update(0, 0, false); }
  TRect CurrentRect() const { return FRect.Current(); }

private:
  TvxDiagram& FDiagram;
  TInvertedRect FRect;
};
