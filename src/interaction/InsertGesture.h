#pragma once
// Placing a new element from its template: by one press-drag-release (TInsertGesture, also
// a line pulled out of a link point) or point by point (TDrawGesture, polylines and
// polygons). The element draws its own feedback; on completion it joins the diagram,
// is selected and the diagram pushes one "insert" undo step.
//
// Link points a line end lands on pass the diagram's acceptance (DoAcceptAnchor,
// DoAcceptLink) with the point the line will really anchor to. On blocks that create link
// points automatically the point is created only when the insert completes and is accepted;
// a rejected or cancelled attempt leaves the block as it was.

#include "interaction/DragGesture.h"
#include "interaction/FeedbackCanvas.h"

#include <QPointer>
#include <functional>

class TCustomDiagramLine;

// Told when an insert or a drawing ends; completed false: the template is to be discarded.
using TInsertEnded = std::function<void(bool completed)>;

// Where a line being inserted starts: a link point, or a point a block will create.
struct TLinkStart {
  QPointer<TLinkPoint> Point;
  QPointer<TDiagramControl> AutoBlock;  // creates a link point at AutoPos on completion
  TDot AutoPos;
  bool Found() const { return Point || AutoBlock; }
};

// The link points and acceptance rules the inserting code shares.
namespace InsertRules {
// A link point near pos (client) that accepts the line's source end, or nullptr.
TLinkPoint* AcceptedStartPoint(TvxDiagram& diagram, TCustomDiagramLine& line, const TDot& pos);
// The start of a line template pressed at pos: an accepted link point, or a block under
// pos (ignoring lines) that creates link points and allows links.
TLinkStart FindLinkStart(TvxDiagram& diagram, TDiagramControl* templ, const TDot& pos);
// Whether the element under pos (ignoring lines) creates link points for a line that needs
// its ends connected.
bool AutoPointFor(TvxDiagram& diagram, TDiagramControl* templ, const TDot& pos);
// The block's own 0..100 coordinates of a client point, in whole numbers.
TDot BlockPointOf(TDiagramControl& block, const TDot& pos);
// Frees a template that was not placed, with the members of a group template.
void DiscardTemplate(TDiagramControl* templ);
// The template joins the diagram, is selected, and one "insert" step is pushed.
void CompleteInsert(TvxDiagram& diagram, TDiagramControl& control, TCursor savedCursor);
}  // namespace InsertRules

// What inserting and drawing share: the template, where its line starts, the rules for its
// far end, and the end of the gesture.
class TPlacingGesture : public IDragGesture {
public:
  void Cancel() override;

protected:
  TPlacingGesture(TvxDiagram& diagram, TDiagramControl* templ, const TLinkStart& start, const TDot& dragStart,
                  TCursor oldCursor, TInsertEnded ended);
  // The link point near client the line's far end would attach to (every rule passed).
  TLinkPoint* AcceptedTarget(const TDot& client, TLinkPoint* start) const;
  // The element under the far end (lines with implicit ends never end on lines).
  TDiagramControl* ElementAt(const TDot& client) const;
  // Ends the gesture once: when complete, the automatic link points are made (they may
  // still be refused), place gives the template its final geometry, and it joins the
  // diagram; otherwise the interaction discards it.
  void Conclude(bool complete, TDiagramControl* endBlock, const TDot& p1, TDot& p2, TLinkPoint*& a1, TLinkPoint*& a2,
                const std::function<void()>& place);
  virtual void EraseFeedback() = 0;

  TvxDiagram& FDiagram;
  QPointer<TDiagramControl> FTemplate;
  TCustomDiagramLine* FLine;
  TLinkStart FStart;
  TDot FDragStart;
  TFeedbackTracker FFeedback;

private:
  TCursor FOldCursor;
  TInsertEnded FEnded;
  bool FDone = false;
};

class TInsertGesture : public TPlacingGesture {
public:
  // dragStart: canvas point where the element starts; linking: a line pulled out of a link
  // point, which a plain click does not insert.
  TInsertGesture(TvxDiagram& diagram, TDiagramControl* templ, const TLinkStart& start, const TDot& dragStart,
                 TCursor oldCursor, bool linking, TInsertEnded ended);

  TMouseState State() const override { return msInserting; }
  TCursor Step(TShiftState shift, int x, int y, TCursor cursor) override;
  void Finish(TShiftState shift, int x, int y) override;

private:
  TControlInsertInfo Info(TControlInsertAction action, int x, int y) const;
  void DrawFeedback(TControlInsertAction action);
  void EraseFeedback() override;

  bool FLinking;
  TControlInsertInfo FLastInfo;
};

class TDrawGesture : public TPlacingGesture {
public:
  TDrawGesture(TvxDiagram& diagram, TDiagramControl* templ, const TLinkStart& start, const TDot& dragStart,
               TCursor oldCursor, TInsertEnded ended);
  // Passes the template the start of the drawing.
  void Start();

  TMouseState State() const override { return msDrawing; }
  TCursor Step(TShiftState shift, int x, int y, TCursor cursor) override;
  bool PressEnds(TMouseButton button, TShiftState shift, int x, int y) override;
  bool ReleaseContinues(TMouseButton button, TShiftState shift, int x, int y) override;
  void Finish(TShiftState shift, int x, int y) override;

private:
  TControlDrawInfo Info(TControlDrawAction action, int x, int y) const;
  void Pass(TControlDrawAction action, int x, int y);
  void EraseFeedback() override;
  // Whether the line's end at (x, y) reaches a point it attaches to (drawing then ends).
  bool ReachesLinkPoint(int x, int y) const;

  TDot FOldDragPos = NullDot;
  int FPoints = 1;
};
