// Repaints of an empty 1920 x 1080 view far scrolled, with and without the decorations of
// the drawing surface: both rulers, a visible dot grid of 8 units and a tiled 64 x 64
// background bitmap, at zoom 10, 100 and 400. The aim: each decorated repaint within 2 ms of
// the plain one at the same zoom.
//
// Args: zoom percent, decorations: 0 none, 1 all, and one at a time to see where the time
// goes: 2 the rulers, 4 the grid, 8 the background.
#include "document/vxDiagram.h"
#include "platform/Canvas.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

void BM_RepaintSurface(benchmark::State& state) {
  QWidget owner;
  auto* diagram = Create<TvxDiagram>(&owner);
  diagram->resize(kViewWidth, kViewHeight);
  diagram->SetGraphicLib(dglGDI);
  diagram->SetAutoScroll(false);
  diagram->HorzScrollBar()->SetRange(50000000);
  diagram->VertScrollBar()->SetRange(50000000);
  diagram->SetZoom(static_cast<int>(state.range(0)));
  // Bits: 1 rulers, 2 grid, 4 background.
  const int parts = state.range(1) == 1 ? 7 : int(state.range(1)) >> 1;
  if (parts != 0) {
    diagram->TopRuler()->SetVisible(parts & 1);
    diagram->LeftRuler()->SetVisible(parts & 1);
    diagram->SnapGrid()->SetVisible(parts & 2);
    QImage pixels(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) pixels.setPixel(x, y, qRgb(200 + x / 2, 220, 200 + y / 2));
    TBitmap tile;
    tile.SetImage(pixels);
    diagram->Background()->SetBitmap(&tile);
    diagram->Background()->SetVisible(parts & 4);
  }
  diagram->HorzScrollBar()->SetPosition(40000000);
  diagram->VertScrollBar()->SetPosition(30000000);
  QImage image(kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    TCanvas canvas(&image);
    diagram->PaintTo(&canvas, psScreen, {0, 0});
  }
  Free(diagram);
}

BENCHMARK(BM_RepaintSurface)
    ->ArgNames({"zoom", "decorated"})
    ->ArgsProduct({{10, 100, 400}, {0, 1, 2, 4, 8}})
    // The painter fills large areas on a thread pool: CPU time counts every thread.
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
