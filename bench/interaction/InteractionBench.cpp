// The mouse over large generated diagrams (seed 1, as many lines as blocks), on a
// 1920 x 1080 view at 100 %:
// - MouseMove: one mouse move in the browsing state (element, handle and link point hit
//   tests) over a diagram of N elements, the mouse going back and forth across the view.
// - DragStep / DragRelease: 1,000 selected blocks among N elements dragged with the outline
//   style: one step (erase and draw the outlines), and the release (move, re-route of
//   attached lines, keeping in bounds, undo snapshot).
// - RubberBand: a rubber band over the top left quarter of the view, press to release.
// Each size of diagram is generated once per run and shared by the benchmarks.
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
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
