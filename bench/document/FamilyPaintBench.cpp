// Full repaints (1920 x 1080, screen style) of 10,000 family blocks (flowchart, electric and
// data-flow kinds in turn) against the same number of general blocks in the same places: at
// 100 % and at the zoom that shows the whole diagram, plainly and through the path engine.
// Args: family blocks (0: general blocks, 1: family blocks), whole-diagram view (0/1),
// engine (0 gdi, 1 default path engine).
#include "document/ControlRegistry.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "families/DiagramFamilies.h"
#include "platform/Canvas.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;
// DIAGRAM_BENCH_BLOCKS overrides the count, e.g. for a smaller fixture under a profiler.
int BlockCount() {
  bool ok = false;
  const int count = qEnvironmentVariableIntValue("DIAGRAM_BENCH_BLOCKS", &ok);
  return ok && count > 0 ? count : 10000;
}
constexpr int kColumns = 100;

const char* const kFamilyKinds[] = {
    "TFlowDecisionBlock", "TFlowActionBlock", "TFlowTerminalBlock", "TFlowDataBlock",   "TFlowDocumentBlock",
    "TFlowInputBlock",    "TFlowCommentBlock", "TDatabaseBlock",    "TResistorBlock",   "TCapacitorBlock",
    "TDiodeBlock",        "TLampBlock",        "TNPNTransistorBlock", "TInductorBlock", "TGroundBlock",
    "TDFDProcessBlock",   "TDFDInterfaceBlock", "TDFDDataStoreBlock"};

struct TFamilyPaintFixture {
  QWidget owner;
  TvxDiagram* diagram = nullptr;
  QImage image{kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied};

  explicit TFamilyPaintFixture(bool families) {
    InitializeDiagramLibrary();
    RegisterDiagramFamilies();
    diagram = Create<TvxDiagram>(&owner);
    diagram->resize(kViewWidth, kViewHeight);
    diagram->BeginUpdate();
    for (int i = 0, count = BlockCount(); i < count; ++i) {
      const QString id = families ? QString::fromLatin1(kFamilyKinds[i % std::size(kFamilyKinds)])
                                  : QStringLiteral("TDiagramBlock");
      auto* block = qobject_cast<TCustomDiagramBlock*>(CreateDControlByID(diagram, id));
      const double left = 20 + (i % kColumns) * 140;
      const double top = 20 + (i / kColumns) * 90;
      block->SetBoundsRect({left, top, left + 100, top + 50});
      block->DefaultTextCell()->SetText(QStringLiteral("Block %1").arg(i));
      block->SetDiagram(diagram);
    }
    diagram->EndUpdate();
  }

  int FitZoom() const {
    const double ratio = std::min(double(diagram->ViewWidth()) / std::max(1, diagram->DiagramWidth()),
                                  double(diagram->ViewHeight()) / std::max(1, diagram->DiagramHeight()));
    return std::max(1, static_cast<int>(ratio * 100));
  }

  void Show(bool wholeDiagram, int64_t engine) {
    diagram->SetGraphicLib(engine == 1 ? DefaultGraphicLib : dglGDI);
    diagram->SetZoom(wholeDiagram ? FitZoom() : 100);
    diagram->HorzScrollBar()->SetPosition(0);
    diagram->VertScrollBar()->SetPosition(0);
  }

  void Repaint() {
    TCanvas canvas(&image);
    diagram->PaintTo(&canvas, psScreen, {0, 0});
  }
};

std::map<bool, std::unique_ptr<TFamilyPaintFixture>>& FamilyFixtures() {
  static std::map<bool, std::unique_ptr<TFamilyPaintFixture>> fixtures;
  return fixtures;
}

TFamilyPaintFixture& FamilyFixture(bool families) {
  // The fixtures own widgets: they must go while the application still exists.
  static const bool cleanupRegistered = (qAddPostRoutine([] { FamilyFixtures().clear(); }), true);
  (void)cleanupRegistered;
  auto& fixture = FamilyFixtures()[families];
  if (!fixture) fixture = std::make_unique<TFamilyPaintFixture>(families);
  return *fixture;
}

void BM_RepaintFamilyBlocks(benchmark::State& state) {
  TFamilyPaintFixture& fixture = FamilyFixture(state.range(0) != 0);
  fixture.Show(state.range(1) != 0, state.range(2));
  // The steady state of an unchanged view: the path engine pictures a view's elements in its
  // second pass and copies them from the third on.
  fixture.Repaint();
  fixture.Repaint();
  for (auto _ : state) fixture.Repaint();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["painted"] = fixture.diagram->LastPaintedCount();
  state.counters["pictured"] = static_cast<double>(fixture.diagram->ElementPictures().Count());
  state.counters["direct"] = static_cast<double>(fixture.diagram->ElementPictures().DirectCount());
  state.SetLabel(std::string(state.range(0) ? "family blocks, " : "general blocks, ") +
                 (state.range(1) ? "whole diagram" : "100 %") + (state.range(2) ? ", path engine" : ", gdi"));
}
BENCHMARK(BM_RepaintFamilyBlocks)
    ->ArgNames({"families", "whole", "engine"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
