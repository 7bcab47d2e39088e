/*
 * Builds, for each test, a designer window configured as the program does it, shown and activated,
 * with scripted prompts answering dialogs and a temporary directory for files. Suite setup
 * initialises the library, registers the diagram families, installs mouse interaction and points
 * pane-layout persistence at a QSettings scope named with the process id. SetUp clears that scope
 * before each window and TearDown resets the document state, while suite teardown clears the scope
 * and deletes its file. AddBlock, Update and Run drive the window the way the tests expect: each
 * insertion pushes an undo step and each action runs between idle updates.
 */
#pragma once
// A designer window as the program configures it, shown offscreen, with scripted prompts.

#include "document/DiagramLibrary.h"
#include "document/UndoStack.h"
#include "document/vxDiagram.h"
#include "editor/DiagramEditor.h"
#include "editor/EditorHost.h"
#include "elements/Blocks.h"
#include "elements/Lines.h"
#include "families/DiagramFamilies.h"
#include "interaction/MouseInteraction.h"
#include "widgets/ScriptedPrompts.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class EditorTest : public ::testing::Test {
public:
  static void SetUpTestSuite() {
    InitializeDiagramLibrary();
    RegisterDiagramFamilies();
    InstallMouseInteraction();
    // Pane layouts go to a scope of the tests', emptied before each window.
    TfmDiagramEditor::SetLayoutSettingsScope(QStringLiteral("DiagramTests"),
                                             QStringLiteral("Designer%1").arg(QCoreApplication::applicationPid()));
  }
  static void TearDownTestSuite() {
    // Must name the same scope as SetLayoutSettingsScope above and as SetUp, or the wrong settings
    // would be cleared.
    QSettings settings(QStringLiteral("DiagramTests"), QStringLiteral("Designer%1").arg(QCoreApplication::applicationPid()));
    settings.clear();
    settings.sync();
    QFile::remove(settings.fileName());
  }
  void SetUp() override {
    QSettings(QStringLiteral("DiagramTests"), QStringLiteral("Designer%1").arg(QCoreApplication::applicationPid())).clear();
    form = NewForm();
  }
  void TearDown() override {
    // form can be null when a test has already destroyed the window.
    if (form) form->Actions()->DocumentState()->Reset(false);  // no question on the way out
  }

  // OnConfigureDiagram gives any diagram the actions create later the same configuration as the
  // current one. The state reset after configuration lets a new window start unmodified.
  std::unique_ptr<TfmDiagramEditor> NewForm() {
    auto result = std::make_unique<TfmDiagramEditor>();
    result->SetTitle(QStringLiteral("Diagram Designer"));
    result->Actions()->OnConfigureDiagram = [](TvxDiagram& d) { ConfigureDesignerDiagram(d); };
    ConfigureDesignerDiagram(*result->Diagram());
    result->Actions()->DocumentState()->Reset(true);
    result->show();
    QApplication::setActiveWindow(result.get());
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that
    // returns a value. A window that fails to activate is still returned.
    EXPECT_TRUE(QTest::qWaitForWindowActive(result.get()));
    return result;
  }

  TvxDiagram* Diagram() const { return form->Diagram(); }
  TdmDgrEditorActions* Actions() const { return form->Actions(); }
  QAction* Act(const char* name) const { return Actions()->Action(QString::fromLatin1(name)); }
  void Update() { Actions()->UpdateActions(); }
  // Runs an action as a menu would: after the idle update.
  void Run(const char* name) {
    Update();
    Act(name)->trigger();
    Update();
  }
  // A 60 by 40 block at the given top-left corner, so (10,10) gives {10,10,70,50}. The form owns
  // it, and the "insert" undo step makes it count as a modification.
  TDiagramBlock* AddBlock(double left, double top) {
    auto* block = Create<TDiagramBlock>(form.get());
    block->SetBoundsRect({left, top, left + 60, top + 40});
    block->SetDiagram(Diagram());
    Diagram()->PushUndoStack(QStringLiteral("insert"));
    return block;
  }
  QString FilePath(const QString& name) const { return dir.filePath(name); }
  // Returns an empty array when the file cannot be opened, so a missing file and an empty one look
  // the same.
  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static void WriteContents(const QString& path, const QByteArray& contents) {
    QFile file(path);
    // A failing ASSERT ends only this helper; the calling test continues unless it checks for a
    // fatal failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
  }

  // Members are destroyed in reverse order, so the window goes first, then the temporary
  // directory, then the prompt guard.
  ScriptedPrompts::Guard prompts;
  QTemporaryDir dir;
  std::unique_ptr<TfmDiagramEditor> form;
};
