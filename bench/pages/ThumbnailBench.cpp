// Thumbnails of generated diagrams of N elements (N/2 blocks and N/2 lines, seed 1) at
// 256 pixels: the whole work of "dgr thumbnail" after process start (read the file's text,
// draw, encode PNG) and the drawing alone. The aim is under 0.2 s for a 1,000-element file,
// process start included (measure that with: time dgr thumbnail IN OUT.png --size 256).
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "pages/Thumbnails.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kSize = 256;

struct TFixture {
  QWidget owner;
  TvxDiagram* diagram = nullptr;
  QByteArray text;  // the diagram's file
};

// Freed at the end of main, while the application and the class registry still exist.
std::map<int, std::unique_ptr<TFixture>> gFixtures;

TFixture& Fixture(int count) {
  std::unique_ptr<TFixture>& fixture = gFixtures[count];
  if (!fixture) {
    InitializeDiagramLibrary();
    fixture = std::make_unique<TFixture>();
    fixture->diagram = Create<TvxDiagram>(&fixture->owner);
    GenerateDiagram(fixture->diagram, &fixture->owner, {count / 2, count / 2, 1});
    fixture->text = fixture->diagram->SaveToBytes(true);
  }
  return *fixture;
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  return bytes;
}

void BM_ThumbnailOfFile(benchmark::State& state) {
  const QByteArray& text = Fixture(static_cast<int>(state.range(0))).text;
  for (auto _ : state) {
    QWidget owner;
    auto* diagram = Create<TvxDiagram>(&owner);
    diagram->LoadFromBytes(text, true);
    benchmark::DoNotOptimize(Png(DiagramThumbnail(*diagram, kSize)).size());
  }
  state.counters["file_kB"] = text.size() / 1024.0;
}

void BM_ThumbnailDrawing(benchmark::State& state) {
  TvxDiagram* diagram = Fixture(static_cast<int>(state.range(0))).diagram;
  for (auto _ : state) benchmark::DoNotOptimize(DiagramThumbnail(*diagram, kSize).constBits());
}

BENCHMARK(BM_ThumbnailOfFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailDrawing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gFixtures.clear();
  return 0;
}
