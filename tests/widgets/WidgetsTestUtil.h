#pragma once
// Fixture parts of the widget tests: a diagram on a form, a library manager on a scratch
// folder, and answering modal dialogs.

#include "ScriptedPrompts.h"
#include "document/ControlRegistry.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "library/LibraryManager.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

struct TFreeObject {
  void operator()(QObject* object) const { Free(object); }
};
template <class T>
using TFreeing = std::unique_ptr<T, TFreeObject>;

// Once the next modal dialog runs, steps get it, then its button is pressed.
inline void AnswerNextModal(QDialogButtonBox::StandardButton button, std::function<void(QDialog&)> steps = {}) {
  QTimer::singleShot(0, [button, steps] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    if (steps) steps(*dialog);
    dialog->findChild<QDialogButtonBox*>()->button(button)->click();
  });
}

struct LibraryFixture : ::testing::Test {
  static void SetUpTestSuite() { InitializeDiagramLibrary(); }
  QTemporaryDir temp;
  QString base = temp.path() + QStringLiteral("/Libraries");
  TFreeing<TDgrLibraryFolderFiler> filer{Create<TDgrLibraryFolderFiler>()};
  TFreeing<TDgrLibraryManager> manager{Create<TDgrLibraryManager>()};
  QWidget form;
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  ScriptedPrompts::Guard prompts;

  LibraryFixture() {
    filer->SetBaseFolder(base);
    manager->SetFiler(filer.get());
  }
  ~LibraryFixture() override {
    manager.reset();
    for (int i = DControlRegistry().Count() - 1; i >= 0; --i)
      if (DControlRegistry().Items(i)->DControlID().startsWith(QLatin1String("LIB_")))
        DControlRegistry().Remove(DControlRegistry().Items(i)->DControlID());
  }

  TDiagramBlock* AddBlock(const TSquare& bounds) {
    auto* block = Create<TDiagramBlock>(&form);
    block->SetDiagram(diagram);
    block->SetBoundsRect(bounds);
    return block;
  }
  // An item saved into library through the manager.
  TDgrLibraryItem* AddItem(const QString& library, const QString& caption, const QString& category) {
    return manager->AddControl(AddBlock({10, 10, 60, 40}), library, caption, category);
  }
};
