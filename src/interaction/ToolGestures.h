#pragma once
// The drags of the two tools: the hand that pans the view, and the magnifier's rectangle
// that zooms in or out. Each ends back in its tool's waiting state (told through back).

#include "interaction/DragGesture.h"
#include "interaction/RubberBand.h"

#include <functional>

class TPanGesture : public IDragGesture {
public:
  // dragStart: canvas point of the press; back: returns the machine to the panning tool.
  TPanGesture(TvxDiagram& diagram, const TDot& dragStart, std::function<void()> back);

  TMouseState State() const override { return msPanning; }
  TCursor Step(TShiftState shift, int x, int y, TCursor cursor) override;
  void Finish(TShiftState shift, int x, int y) override;
  void Cancel() override { Finish({}, 0, 0); }

private:
  TvxDiagram& FDiagram;
  TDot FDragStart;
  TDot FOldPosition;
  std::function<void()> FBack;
};

class TZoomGesture : public IDragGesture {
public:
  TZoomGesture(TvxDiagram& diagram, const TDot& dragStart, TZoomingState zooming, std::function<void()> back);

  TMouseState State() const override { return msZooming; }
  TCursor Step(TShiftState shift, int x, int y, TCursor cursor) override;
  void Finish(TShiftState shift, int x, int y) override;
  void Cancel() override;

private:
  TvxDiagram& FDiagram;
  TInvertedRect FRect;
  TZoomingState FZooming;
  std::function<void()> FBack;
};
