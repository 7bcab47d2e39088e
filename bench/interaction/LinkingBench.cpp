// A line pulled out of a link point over a large generated diagram (seed 1, as many lines as
// blocks) on a 1920 x 1080 view at 100 %:
// - LinkDragStep: one mouse move of the drag, the end going back and forth between empty
//   space and a link point that accepts it (link point search, acceptance, feedback erase
//   and draw, the mark on the target).
// - LinkHover: one mouse move in the browsing state over a link point (the test whether a
//   line could start there, with the kept probe line).
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/LinkPoints.h"
#include "interaction/MouseInteraction.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct TLinkFixture {
  QWidget owner;
  TvxDiagram* diagram = nullptr;
  IDiagramInteraction* mouse = nullptr;
  TPoint source, target;

  explicit TLinkFixture(int elements) {
    InitializeDiagramLibrary();
    InstallMouseInteraction();
    diagram = Create<TvxDiagram>(&owner);
    owner.resize(1920, 1080);
    diagram->resize(1920, 1080);
    TGenerateOptions options;
    options.Blocks = elements / 2;
    options.Lines = elements / 2;
    GenerateDiagram(diagram, nullptr, options);
    diagram->SetConnectionLineId(QStringLiteral("TDiagramLine"));
    source = AddPoint(300, 500, 100);
    target = AddPoint(900, 500, 0);
    diagram->ClearUndoStack();
    mouse = diagram->Interaction();
  }
  // A block in front of everything with one link point at (orX, 50).
  TPoint AddPoint(double left, double top, double orX) {
    auto* block = Create<TDiagramBlock>(&owner);
    block->SetBoundsRect({left, top, left + 60, top + 40});
    block->SetDiagram(diagram);
    TLinkPoint* point = block->LinkPoints()->Add(orX, 50, aoNone);
    const TDot at = diagram->ClientToCanvas(point->DiagramPoint());
    return {Round(at.X), Round(at.Y)};
  }
};

void LinkDragStep(benchmark::State& state) {
  TLinkFixture fixture(static_cast<int>(state.range(0)));
  fixture.mouse->MouseDown(mbLeft, TShiftState(ssLeft), fixture.source.X, fixture.source.Y);
  if (fixture.diagram->MouseState() != msInserting) state.SkipWithError("no link drag started");
  int step = 0;
  for (auto _ : state) {
    ++step;
    if (step % 2) fixture.mouse->MouseMove(TShiftState(ssLeft), fixture.target.X + step % 3, fixture.target.Y);
    else fixture.mouse->MouseMove(TShiftState(ssLeft), 600 + step % 200, 800);
  }
  fixture.mouse->CancelDrag();
}
BENCHMARK(LinkDragStep)->Arg(100000)->Unit(benchmark::kMillisecond);

void LinkHover(benchmark::State& state) {
  TLinkFixture fixture(static_cast<int>(state.range(0)));
  int step = 0;
  for (auto _ : state) {
    ++step;
    fixture.mouse->MouseMove({}, fixture.source.X + step % 3, fixture.source.Y);
  }
}
BENCHMARK(LinkHover)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
