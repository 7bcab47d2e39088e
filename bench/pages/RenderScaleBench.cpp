// Headless rendering of generated diagrams (N blocks and N lines, seed 1, the grid layout:
// labelled, filled blocks joined by orthogonal connectors with arrows) at 100 % to PNG, as
// `dgr render` does it, split into its phases: loading the file, painting the bands, encoding
// them, and the whole. The picture is the whole drawing, fitted to 32767 pixels a side.
//
// Counters: "pixels" of the picture; "peak_rss_MB" the peak resident set of the process so far
// (getrusage; it only grows, so run one size per process to read it per size:
// --benchmark_filter=/10000).
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "pages/ExportFiles.h"
#include "pages/PngWriter.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

struct TFixture {
  QWidget owner;
  QByteArray File;
  TvxDiagram* diagram = nullptr;
  TExportFrame Frame;
};

std::map<int, std::unique_ptr<TFixture>> gFixtures;

// Each load into an owner of its own, as `dgr render` does: in the fixture's owner every
// element's name would clash with the fixture diagram's and be renamed.
TvxDiagram* Load(const QByteArray& file, QWidget& owner) {
  auto* diagram = Create<TvxDiagram>(&owner);
  diagram->LoadFromBytes(file, false);
  return diagram;
}

TFixture& Fixture(int count) {
  std::unique_ptr<TFixture>& fixture = gFixtures[count];
  if (!fixture) {
    InitializeDiagramLibrary();
    fixture = std::make_unique<TFixture>();
    {
      QWidget scratch;
      auto* generated = Create<TvxDiagram>(&scratch);
      TGenerateOptions options;
      options.Blocks = count;
      options.Lines = count;
      options.Seed = 1;
      options.Layout = TGenerateLayout::Grid;
      GenerateDiagram(generated, &scratch, options);
      fixture->File = generated->SaveToBytes(false);
      Free(generated);
    }
    fixture->diagram = Load(fixture->File, fixture->owner);
    const double width = fixture->diagram->DiagramWidth() + 1.0, height = fixture->diagram->DiagramHeight() + 1.0;
    fixture->Frame = FitRasterFrame(
        [&](double scale, int64_t& w, int64_t& h) {
          TExportFrame frame;
          frame.Scale = scale;
          w = std::max<int64_t>(1, std::llround(width * scale));
          h = std::max<int64_t>(1, std::llround(height * scale));
          return frame;
        },
        TExportOptions{});
  }
  return *fixture;
}

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

constexpr int kBandRows = 512;

void Report(benchmark::State& state, const TFixture& fixture) {
  state.counters["pixels"] = static_cast<double>(fixture.Frame.Width) * fixture.Frame.Height;
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

void BM_Load(benchmark::State& state) {
  TFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QWidget owner;
    Free(Load(fixture.File, owner));
  }
  Report(state, fixture);
}

void BM_PaintBands(benchmark::State& state) {
  TFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  const TExportFrame& frame = fixture.Frame;
  for (auto _ : state)
    for (int top = 0; top < frame.Height; top += kBandRows)
      benchmark::DoNotOptimize(fixture.diagram->RenderExportBand(frame, top, std::min(kBandRows, frame.Height - top)));
  Report(state, fixture);
}

// Encoding alone: one band from the middle of the picture, given as often as the picture has bands.
void BM_EncodeBands(benchmark::State& state) {
  TFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  const TExportFrame& frame = fixture.Frame;
  const int rows = std::min(kBandRows, frame.Height);
  const QImage band = fixture.diagram->RenderExportBand(frame, (frame.Height - rows) / 2, rows);
  for (auto _ : state) {
    QFile sink(QStringLiteral("/dev/null"));
    sink.open(QIODevice::WriteOnly);
    TPngWriter writer(sink, frame.Width, frame.Height, false);
    for (int top = 0; top < frame.Height; top += rows)
      writer.AddRows(top + rows <= frame.Height ? band : band.copy(0, 0, frame.Width, frame.Height - top));
    writer.Finish();
  }
  Report(state, fixture);
}

// What `dgr render` does after loading: bands painted and streamed into the writer.
void BM_RenderPng(benchmark::State& state) {
  TFixture& fixture = Fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QFile sink(QStringLiteral("/dev/null"));
    sink.open(QIODevice::WriteOnly);
    WritePngPicture(*fixture.diagram, fixture.Frame, sink, false);
  }
  Report(state, fixture);
}

BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaintBands)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EncodeBands)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RenderPng)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
