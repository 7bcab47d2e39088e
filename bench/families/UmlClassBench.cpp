// A generated diagram of 1,000 UML class blocks with 5 attributes and 5 operations (each with
// two parameters) apiece: loading it from its text form, laying every block out, saving it,
// and editing one attribute. Aim: load, layout and save under 1 s together; an edit costs
// the layout of one block (the tests count the layouts).
#include "document/vxDiagram.h"
#include "families/DiagramFamilies.h"
#include "families/UmlClassBlocks.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kBlocks = 1000;
constexpr int kColumns = 40;

void FillClass(TUMLClassBlock& block, int n) {
  block.SetItemName(QStringLiteral("Class%1").arg(n));
  for (int i = 0; i < 5; ++i) {
    TUMLAttribute* a = block.Attributes()->Add();
    a->SetName(QStringLiteral("field%1").arg(i));
    a->SetTypeName(QStringLiteral("Integer"));
    a->SetVisibility(uvProtected);
    TUMLOperation* op = block.Operations()->Add();
    op->SetName(QStringLiteral("Method%1").arg(i));
    op->SetReturnType(QStringLiteral("Boolean"));
    op->SetVisibility(uvPublic);
    for (int p = 0; p < 2; ++p) {
      TUMLParameter* parameter = op->Parameters()->Add();
      parameter->SetName(QStringLiteral("arg%1").arg(p));
      parameter->SetParamType(QStringLiteral("String"));
    }
  }
}

// The generated diagram's text form.
const QByteArray& GeneratedDiagram() {
  static const QByteArray text = [] {
    QWidget form;
    auto* diagram = Create<TvxDiagram>(&form);
    for (int n = 0; n < kBlocks; ++n) {
      auto* block = Create<TUMLClassBlock>(&form);
      block->SetLeft(20 + (n % kColumns) * 300);
      block->SetTop(20 + (n / kColumns) * 250);
      block->SetDiagram(diagram);
      FillClass(*block, n);
    }
    return diagram->SaveToBytes(true);
  }();
  return text;
}

struct TLoaded {
  QWidget form;
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  TLoaded() { diagram->LoadFromBytes(GeneratedDiagram(), true); }
};

void BM_LoadUmlClasses(benchmark::State& state) {
  const QByteArray& text = GeneratedDiagram();
  for (auto _ : state) {
    QWidget form;
    auto* diagram = Create<TvxDiagram>(&form);
    diagram->LoadFromBytes(text, true);
    benchmark::DoNotOptimize(diagram->DControlCount());
  }
}
BENCHMARK(BM_LoadUmlClasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayoutUmlClasses(benchmark::State& state) {
  TLoaded loaded;
  for (auto _ : state)
    for (int i = 0; i < loaded.diagram->DControlCount(); ++i)
      static_cast<TUMLBaseClassBlock*>(loaded.diagram->DControls(i))->RebuildLayout();
}
BENCHMARK(BM_LayoutUmlClasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveUmlClasses(benchmark::State& state) {
  TLoaded loaded;
  for (auto _ : state) {
    // A change of every block, so no kept record is reused.
    for (int i = 0; i < loaded.diagram->DControlCount(); ++i) loaded.diagram->DControls(i)->Redraw();
    benchmark::DoNotOptimize(loaded.diagram->SaveToBytes(true).size());
  }
}
BENCHMARK(BM_SaveUmlClasses)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditOneAttribute(benchmark::State& state) {
  TLoaded loaded;
  auto* block = static_cast<TUMLClassBlock*>(loaded.diagram->DControls(kBlocks / 2));
  TUMLAttribute* attribute = block->Attributes()->Item(2);
  int n = 0;
  for (auto _ : state) attribute->SetName(QStringLiteral("renamed%1").arg(++n));
}
BENCHMARK(BM_EditOneAttribute)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterDiagramFamilies();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
