// The editor program's speed aims:
// - ProgramStart: the program run with "--quit-when-idle" on the offscreen platform, from
//   process start until the designer was shown, configured, idle and closed again (every
//   element kind registered, the libraries of the standard folders loaded), wall time. The
//   user's folders point into a fresh temporary folder, so no recovery is offered.
// - DesignerShown: in one process whose kinds are registered: a designer window made,
//   configured by the host and shown, until the events it posted are processed.
// - IdleActionUpdate: one idle update of all the designer's actions (enabled, checked and
//   visible states, captions) over a diagram of 10,000 elements (seed 1, half blocks, half
//   lines) with 1,000 blocks selected.
// - IdleHooks: every idle hook of that process at once: the actions, the tool bars, the
//   palette and the panes that follow the diagram.
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "editor/DiagramEditor.h"
#include "editor/DocumentState.h"
#include "editor/EditorActions.h"
#include "editor/EditorHost.h"
#include "families/DiagramFamilies.h"
#include "interaction/MouseInteraction.h"
#include "platform/WindowApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

void RegisterEverything() {
  static const bool registered = [] {
    InitializeDiagramLibrary();
    RegisterDiagramFamilies();
    InstallMouseInteraction();
    return true;
  }();
  (void)registered;
}

struct TDesigner {
  std::unique_ptr<TfmDiagramEditor> form = std::make_unique<TfmDiagramEditor>();

  TDesigner(int elements, int selected) {
    RegisterEverything();
    TvxDiagram* diagram = form->Diagram();
    ConfigureDesignerDiagram(*diagram);
    TGenerateOptions options;
    options.Blocks = elements / 2;
    options.Lines = elements - elements / 2;
    GenerateDiagram(diagram, form.get(), options);
    diagram->ClearUndoStack();
    int count = 0;
    for (int i = 0; i < diagram->BlockCount() && count < selected; ++i) {
      TDiagramControl* block = diagram->Blocks(i);
      if (block->IsMember() || block->IsGroup()) continue;
      block->SetSelected(true);
      ++count;
    }
    form->Actions()->DocumentState()->Reset(false);
    form->resize(1280, 800);
    form->show();
    QApplication::processEvents();
  }
  ~TDesigner() { form->Actions()->DocumentState()->Reset(false); }
};

void IdleActionUpdate(benchmark::State& state) {
  TDesigner designer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) designer.form->Actions()->UpdateActions();
  state.counters["selected"] = designer.form->Diagram()->SelectedCount();
}
BENCHMARK(IdleActionUpdate)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

void IdleHooks(benchmark::State& state) {
  TDesigner designer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) TIdleHooks::RunNow();
  state.counters["hooks"] = TIdleHooks::Count();
}
BENCHMARK(IdleHooks)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

void DesignerShown(benchmark::State& state) {
  RegisterEverything();
  QTemporaryDir folder;
  TDiagramEditorHost host;
  host.RecoveryFolder = folder.filePath(QStringLiteral("recovery"));
  for (auto _ : state) {
    auto form = std::make_unique<TfmDiagramEditor>();
    host.DesignerCreated(form.get());
    form->show();
    QApplication::processEvents();
    state.PauseTiming();
    form->Actions()->DocumentState()->Reset(false);
    form.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(DesignerShown)->Unit(benchmark::kMillisecond);

void ProgramStart(benchmark::State& state) {
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
  for (auto _ : state) {
    QProcess program;
    program.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(DIAGRAM_EDITOR_PROGRAM), {QStringLiteral("--quit-when-idle")});
    const bool finished = program.waitForFinished(30000);
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    if (!finished || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
      state.SkipWithError("the program did not start and close cleanly");
      break;
    }
  }
}
BENCHMARK(ProgramStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
