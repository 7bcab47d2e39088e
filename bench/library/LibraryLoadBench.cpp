// Loading a library folder of 1,000 items (ten libraries of 100, each item a text block with
// a caption, as "Add to Library" stores it) and rebuilding the registry of element kinds
// from it. Aim: under 1 s wall for the whole load.
//
// Counters: "items" is how many items the load registered.
#include "document/ControlRegistry.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/StretchHandles.h"
#include "elements/PolygonBlocks.h"
#include "library/LibraryManager.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kLibraries = 10;
constexpr int kItemsPerLibrary = 100;

struct TLibraryFolder {
  QTemporaryDir temp;
  TDgrLibraryFolderFiler* filer = Create<TDgrLibraryFolderFiler>();

  TLibraryFolder() {
    InitializeDiagramLibrary();
    filer->SetBaseFolder(temp.path());
    QWidget form;
    auto* diagram = Create<TvxDiagram>(&form);
    auto* block = Create<TTextBlock>(&form);
    block->SetDiagram(diagram);
    block->SetBoundsRect({10, 10, 110, 60});
    auto* manager = Create<TDgrLibraryManager>();
    manager->SetFiler(filer);
    for (int l = 0; l < kLibraries; ++l)
      for (int i = 0; i < kItemsPerLibrary; ++i)
        manager->AddControl(block, QStringLiteral("Lib%1").arg(l), QStringLiteral("Item %1 %2").arg(l).arg(i),
                            QStringLiteral("Category %1").arg(l));
    Free(manager);
  }
  ~TLibraryFolder() { Free(filer); }
};

void BM_LoadLibraryFolder(benchmark::State& state) {
  static TLibraryFolder folder;
  int items = 0;
  for (auto _ : state) {
    auto* manager = Create<TDgrLibraryManager>();
    manager->SetFiler(folder.filer);
    manager->LoadLibraries();
    items = 0;
    for (int i = 0; i < DControlRegistry().Count(); ++i)
      if (DControlRegistry().Items(i)->DControlID().startsWith(QLatin1String("LIB_"))) ++items;
    Free(manager);
  }
  state.counters["items"] = items;
}
BENCHMARK(BM_LoadLibraryFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
