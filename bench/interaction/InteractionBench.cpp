// The mouse over large generated diagrams (seed 1, as many lines as blocks), on a
// 1920 x 1080 view at 100 %:
// - MouseMove: one mouse move in the browsing state (element, handle and link point hit
//   tests) over a diagram of N elements, the mouse going back and forth across the view.
// - DragStep / DragRelease: 1,000 selected blocks among N elements dragged with the outline
//   style: one step (erase and draw the outlines), and the release (move, re-route of
//   attached lines, keeping in bounds, undo snapshot).
// - RubberBand: a rubber band over the top left quarter of the view, press to release.
// - LinkDragStep: one mouse move of a line pulled out of a link point, its end going back
//   and forth between empty space and a link point that accepts it (link point search,
//   acceptance, feedback erase and draw, the mark on the target).
// - LinkHover: one mouse move in the browsing state over a link point (whether a line
//   could start there, tested with the kept probe line).
// - FollowingLinesStep: one step of dragging a block with 100 side lines attached to it (to
//   100 blocks around it) with the outline style, lines following the drag (arg 1) or not
//   (arg 0): the routes of all the lines, and their outlines erased and drawn.
// Each size of diagram is generated once per run and shared by the benchmarks.
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "interaction/MouseInteraction.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

struct TFixture {
  QWidget owner;
  TvxDiagram* diagram = nullptr;
  IDiagramInteraction* mouse = nullptr;

  explicit TFixture(int elements) {
    InitializeDiagramLibrary();
    InstallMouseInteraction();
    diagram = Create<TvxDiagram>(&owner);
    owner.resize(1920, 1080);
    diagram->resize(1920, 1080);
    TGenerateOptions options;
    options.Blocks = elements / 2;
    options.Lines = elements / 2;
    GenerateDiagram(diagram, &owner, options);
    diagram->ClearUndoStack();
    mouse = diagram->Interaction();
  }
  // The first count blocks in the view, selected.
  void SelectBlocks(int count) {
    diagram->UnselectAll();
    int selected = 0;
    for (int i = 0; i < diagram->BlockCount() && selected < count; ++i) {
      TDiagramControl* block = diagram->Blocks(i);
      if (block->IsMember() || block->IsGroup()) continue;
      block->SetSelected(true);
      ++selected;
    }
  }
  // A block in front of everything with one link point at (orX, 50); answers its canvas point.
  TPoint AddLinkPoint(double left, double top, double orX) {
    auto* block = Create<TDiagramBlock>(&owner);
    block->SetBoundsRect({left, top, left + 60, top + 40});
    block->SetDiagram(diagram);
    TLinkPoint* point = block->LinkPoints()->Add(orX, 50, aoNone);
    const TDot at = diagram->ClientToCanvas(point->DiagramPoint());
    return {Round(at.X), Round(at.Y)};
  }
  TDot CentreOnCanvas(TDiagramControl* control) const {
    const TSquare r = control->ControlRect();
    return diagram->ClientToCanvas(TDot{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
  }
};

// Freed at the end of main, while the application and the class registry still exist.
std::map<int, std::unique_ptr<TFixture>> gFixtures;

TFixture& FixtureOf(int elements) {
  std::unique_ptr<TFixture>& fixture = gFixtures[elements];
  if (!fixture) fixture = std::make_unique<TFixture>(elements);
  fixture->diagram->UnselectAll();
  return *fixture;
}

void MouseMove(benchmark::State& state) {
  TFixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
  fixture.SelectBlocks(50);
  int x = 0;
  for (auto _ : state) {
    x = (x + 37) % 1900;
    fixture.mouse->MouseMove({}, x, 300 + x % 400);
  }
}
BENCHMARK(MouseMove)->Arg(100000)->Unit(benchmark::kMicrosecond);

void DragStep(benchmark::State& state) {
  TFixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
  fixture.SelectBlocks(1000);
  TDiagramControl* first = fixture.diagram->Selecteds(0);
  const TDot start = fixture.CentreOnCanvas(first);
  fixture.mouse->MouseDown(mbLeft, TShiftState(ssLeft), int(start.X), int(start.Y));
  int step = 0;
  for (auto _ : state) {
    ++step;
    fixture.mouse->MouseMove(TShiftState(ssLeft), int(start.X) + step % 50, int(start.Y) + step % 30);
  }
  fixture.mouse->CancelDrag();
}
BENCHMARK(DragStep)->Arg(10000)->Unit(benchmark::kMillisecond);

void DragRelease(benchmark::State& state) {
  TFixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
  fixture.SelectBlocks(1000);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TDiagramControl* first = fixture.diagram->Selecteds(0);
    const TDot start = fixture.CentreOnCanvas(first);
    fixture.mouse->MouseDown(mbLeft, TShiftState(ssLeft), int(start.X), int(start.Y));
    const int dx = (++round % 2) ? 20 : -20;
    fixture.mouse->MouseMove(TShiftState(ssLeft), int(start.X) + dx, int(start.Y) + 10);
    state.ResumeTiming();
    fixture.mouse->MouseUp(mbLeft, {}, int(start.X) + dx, int(start.Y) + 10);
  }
}
BENCHMARK(DragRelease)->Arg(10000)->Unit(benchmark::kMillisecond);

void RubberBand(benchmark::State& state) {
  TFixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    fixture.mouse->MouseDown(mbLeft, TShiftState(ssLeft), 1, 1);
    fixture.mouse->MouseMove(TShiftState(ssLeft), 500, 300);
    fixture.mouse->MouseMove(TShiftState(ssLeft), 960, 540);
    fixture.mouse->MouseUp(mbLeft, {}, 960, 540);
    state.PauseTiming();
    state.counters["selected"] = fixture.diagram->SelectedCount();
    fixture.diagram->UnselectAll();
    state.ResumeTiming();
  }
}
BENCHMARK(RubberBand)->Arg(100000)->Unit(benchmark::kMillisecond);

void LinkDragStep(benchmark::State& state) {
  TFixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
  fixture.diagram->SetConnectionLineId(QStringLiteral("TDiagramLine"));
  const TPoint source = fixture.AddLinkPoint(300, 500, 100);
  const TPoint target = fixture.AddLinkPoint(900, 500, 0);
  fixture.mouse->MouseDown(mbLeft, TShiftState(ssLeft), source.X, source.Y);
  if (fixture.diagram->MouseState() != msInserting) state.SkipWithError("no link drag started");
  int step = 0;
  for (auto _ : state) {
    ++step;
    if (step % 2) fixture.mouse->MouseMove(TShiftState(ssLeft), target.X + step % 3, target.Y);
    else fixture.mouse->MouseMove(TShiftState(ssLeft), 600 + step % 200, 800);
  }
  fixture.mouse->CancelDrag();
}
BENCHMARK(LinkDragStep)->Arg(100000)->Unit(benchmark::kMillisecond);

void LinkHover(benchmark::State& state) {
  TFixture& fixture = FixtureOf(static_cast<int>(state.range(0)));
  fixture.diagram->SetConnectionLineId(QStringLiteral("TDiagramLine"));
  const TPoint source = fixture.AddLinkPoint(300, 500, 100);
  int step = 0;
  for (auto _ : state) fixture.mouse->MouseMove({}, source.X + ++step % 3, source.Y);
}
BENCHMARK(LinkHover)->Arg(100000)->Unit(benchmark::kMicrosecond);

void FollowingLinesStep(benchmark::State& state) {
  InitializeDiagramLibrary();
  InstallMouseInteraction();
  QWidget owner;
  auto* diagram = Create<TvxDiagram>(&owner);
  owner.resize(1920, 1080);
  diagram->resize(1920, 1080);
  auto addBlock = [&](double left, double top, double size) {
    auto* block = Create<TDiagramBlock>(&owner);
    block->SetBoundsRect({left, top, left + size, top + size});
    block->SetDiagram(diagram);
    return block;
  };
  TDiagramBlock* hub = addBlock(800, 400, 200);
  constexpr int Lines = 100;
  for (int i = 0; i < Lines; ++i) {
    const bool top = i < Lines / 2;
    const double along = (i % (Lines / 2)) * 2.0 + 1;  // percent along the hub's side
    TLinkPoint* from = hub->LinkPoints()->Add(along, top ? 0 : 100, top ? aoUp : aoDown);
    TDiagramBlock* other = addBlock(40 + (i % (Lines / 2)) * 36, top ? 60 : 900, 24);
    TLinkPoint* to = other->LinkPoints()->Add(50, top ? 100 : 0, top ? aoDown : aoUp);
    auto* line = Create<TDiagramLine>(&owner);
    line->SetDiagram(diagram);
    line->SetLineStyle(lsSideLine);
    line->SourceLinkPoint()->SetAnchorLink(from);
    line->TargetLinkPoint()->SetAnchorLink(to);
  }
  auto* mouse = dynamic_cast<TMouseInteraction*>(diagram->Interaction());
  mouse->Options().LinesFollowDrags = state.range(0) != 0;
  const TDot start = diagram->ClientToCanvas(TDot{900, 500});
  mouse->MouseDown(mbLeft, TShiftState(ssLeft), int(start.X), int(start.Y));
  int step = 0;
  for (auto _ : state) {
    ++step;
    mouse->MouseMove(TShiftState(ssLeft), int(start.X) + step % 120, int(start.Y) + step % 70);
  }
  mouse->CancelDrag();
}
BENCHMARK(FollowingLinesStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gFixtures.clear();
  return 0;
}
