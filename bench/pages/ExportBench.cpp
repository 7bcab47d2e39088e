// Export of generated diagrams (N blocks and N lines, seed 1) in each format, against the
// cost of encoding an empty picture of the same size to PNG. The diagram is zoomed so its
// netto picture is at most 4096 pixels on its longer side.
//
// Thumbnails of 256 pixels of the same diagrams: the whole work of "dgr thumbnail" after
// process start (read the file's text, draw, encode PNG) and the drawing alone. The aim is
// under 0.2 s for a 1,000-element file (Arg 500), process start included (measure that with
// time dgr thumbnail IN OUT.png --size 256).
//
// Counters: "bytes" is the size of one picture; "peak_rss_MB" the peak resident set of the
// process so far (getrusage).
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "pages/ExportFiles.h"
#include "pages/Thumbnails.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

struct TFixture {
  QWidget owner;
  TvxDiagram* diagram = nullptr;
};

// Freed at the end of main, while the application and the class registry still exist.
std::map<int, std::unique_ptr<TFixture>> gFixtures;

TvxDiagram* Diagram(int count) {
  std::unique_ptr<TFixture>& fixture = gFixtures[count];
  if (!fixture) {
    InitializeDiagramLibrary();
    fixture = std::make_unique<TFixture>();
    fixture->diagram = Create<TvxDiagram>(&fixture->owner);
    TGenerateOptions options;
    options.Blocks = count;
    options.Lines = count;
    options.Seed = 1;
    GenerateDiagram(fixture->diagram, &fixture->owner, options);
    // A sixteenth of the picture: its full size may be beyond the picture limits.
    const TExportFrame small = fixture->diagram->ExportFrame(esNetto, 1.0 / 16);
    const int longer = std::max(small.Width, small.Height) * 16;
    fixture->diagram->SetZoom(std::clamp(4096 * 100 / std::max(1, longer), 1, 100));
  }
  return fixture->diagram;
}

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Export(benchmark::State& state, TPictureFormat format) {
  TvxDiagram* diagram = Diagram(static_cast<int>(state.range(0)));
  TExportOptions options;
  options.Size = esNetto;
  qsizetype bytes = 0;
  for (auto _ : state) bytes = ExportPictureBytes(*diagram, format, options).size();
  const TExportFrame frame = diagram->ExportFrame(esNetto);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["pixels"] = static_cast<double>(frame.Width) * frame.Height;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

void BM_ExportPng(benchmark::State& state) { Export(state, TPictureFormat::Png); }
void BM_ExportSvg(benchmark::State& state) { Export(state, TPictureFormat::Svg); }
void BM_ExportPdf(benchmark::State& state) { Export(state, TPictureFormat::Pdf); }
void BM_ExportEmf(benchmark::State& state) { Export(state, TPictureFormat::Emf); }

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  return bytes;
}

// Drawing the picture alone, into an image of its size (no encoding).
void BM_RenderOnly(benchmark::State& state) {
  TvxDiagram* diagram = Diagram(static_cast<int>(state.range(0)));
  const TExportFrame frame = diagram->ExportFrame(esNetto);
  for (auto _ : state) benchmark::DoNotOptimize(diagram->RenderExportImage(frame));
}

// The yardstick of the PNG export: a white picture of the same size, encoded.
void BM_EmptyCanvasPng(benchmark::State& state) {
  const TExportFrame frame = Diagram(static_cast<int>(state.range(0)))->ExportFrame(esNetto);
  for (auto _ : state) {
    QImage image(frame.Width, frame.Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    benchmark::DoNotOptimize(Png(image).data());
  }
}

constexpr int kThumbnailSize = 256;

void BM_ThumbnailOfFile(benchmark::State& state) {
  const QByteArray text = Diagram(static_cast<int>(state.range(0)))->SaveToBytes(true);
  for (auto _ : state) {
    QWidget owner;
    auto* diagram = Create<TvxDiagram>(&owner);
    diagram->LoadFromBytes(text, true);
    benchmark::DoNotOptimize(Png(DiagramThumbnail(*diagram, kThumbnailSize)).size());
  }
  state.counters["file_kB"] = text.size() / 1024.0;
}

void BM_ThumbnailDrawing(benchmark::State& state) {
  TvxDiagram* diagram = Diagram(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(DiagramThumbnail(*diagram, kThumbnailSize).constBits());
}

BENCHMARK(BM_EmptyCanvasPng)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPng)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSvg)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportEmf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailOfFile)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailDrawing)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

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
