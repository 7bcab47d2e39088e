/*
 * Draws the dotted rubber-band rectangle inverted on the feedback canvas, and on release selects
 * what it meets. TInvertedRect erases the shown rectangle by drawing it again, then draws the new
 * one, tracking with FFeedback whether a repaint has wiped it.
 */
#include "interaction/RubberBand.h"

#include "interaction/ClickSelection.h"
#include "elements/BlockPaintGuards.h"

#include <algorithm>

namespace {

// Only the all-zero rectangle counts as empty; FCurRect is reset to it whenever nothing is shown.
bool IsEmpty(const TRect& r) { return r == TRect{}; }

}  // namespace

TRect TInvertedRect::Spanned(int x, int y) const {
  const int ax = Round(FStart.X), ay = Round(FStart.Y);
  // For example, a start of (50, 40) and a mouse at (20, 60) give (20, 40, 50, 60).
  return {std::min(ax, x), std::min(ay, y), std::max(ax, x), std::max(ay, y)};
}

void TInvertedRect::Draw(TCanvas& canvas) const {
  TPenBrushSaver saver(canvas);
  canvas.Brush()->SetStyle(bsClear);
  canvas.Pen()->SetStyle(psDot);
  canvas.Pen()->SetMode(pmNot);
  canvas.Pen()->SetWidth(1);
  canvas.Rectangle(FCurRect);
}

void TInvertedRect::Update(int x, int y, bool show) {
  const bool erase = !IsEmpty(FCurRect) && FFeedback.StillShown(FDiagram);
  if (!erase && !show) {
    // A rectangle that is recorded but no longer shown is cleared by a repaint rather than by an
    // erase.
    if (!IsEmpty(FCurRect)) FDiagram.Repaint();
    FCurRect = {};
    FFeedback.Hidden();
    return;
  }
  TFeedbackCanvas feedback(FDiagram);
  if (erase) Draw(*feedback.Canvas());
  FCurRect = {};
  FFeedback.Hidden();
  if (!show) return;
  FCurRect = Spanned(x, y);
  Draw(*feedback.Canvas());
  FFeedback.Shown(FDiagram);
}

TCursor TRubberBandGesture::Step(TShiftState, int x, int y, TCursor cursor) {
  FRect.Update(x, y, true);
  return cursor;
}

void TRubberBandGesture::Finish(TShiftState, int x, int y) {
  FRect.Update(x, y, false);
  const TRect r = FRect.Spanned(x, y);
  const TSquare canvasRect{double(r.Left), double(r.Top), double(r.Right), double(r.Bottom)};
  // The final rectangle is converted to client units before selecting.
  SelectByRect(FDiagram, FDiagram.CanvasToClient(canvasRect));
}
