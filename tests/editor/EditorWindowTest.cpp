/*
 * Exercises the designer window that the EditorTest fixture builds. It covers shortcut ownership,
 * the action lists and menu bar, undo captions, text formatting, the layer popup, icon rendering,
 * the shortcut table, and the modal TDiagramEditor and TDiagramEditorHost wrappers. Most tests
 * change state through Run or a triggered QAction, then read it back through Act, Actions and
 * Diagram. Where the diagram is changed directly, Update is called before action states or
 * captions are read. File names and answers are scripted through the fixture's prompts object,
 * which also records every question and message shown.
 */
#include "EditorFixture.h"

#include "editor/EditorIcons.h"
#include "editor/RecentFiles.h"
#include "platform/WindowApplication.h"
#include "elements/DiagramLayers.h"
#include "elements/TextCells.h"
#include "platform/Graphics.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <map>
#include <set>

// Maps each shortcut's text to the action that holds it. emplace refuses a second holder of the
// same key, and the failure message then names both actions.
TEST_F(EditorTest, EveryShortcutIsUniqueInTheWindow) {
  std::map<QString, QString> owners;
  for (QAction* action : form->actions())
    for (const QKeySequence& key : action->shortcuts()) {
      // PortableText gives a locale-independent form such as "Ctrl+Shift+S", which is the form the
      // expected table below uses.
      const QString text = key.toString(QKeySequence::PortableText);
      const auto [it, inserted] = owners.emplace(text, action->objectName());
      EXPECT_TRUE(inserted) << text.toStdString() << " on " << it->second.toStdString() << " and "
                            << action->objectName().toStdString();
    }
  // Each pair binds a key to the one action expected to own it. acOpenDiagram appears twice
  // because it carries both Ctrl+O and Ctrl+F11.
  const std::pair<const char*, const char*> expected[] = {
      {"Ctrl+O", "acOpenDiagram"}, {"Ctrl+F11", "acOpenDiagram"}, {"Ctrl+Shift+S", "acSaveDiagramAs"},
      {"Ctrl+P", "acPrintDiagram"}, {"Ctrl+Y", "DiagramRedoAction1"}, {"Del", "DiagramDelete1"},
      {"Ctrl+G", "acGroup"}, {"Ctrl+Shift+G", "acUngroup"}, {"Ctrl+=", "acZoomIn"}, {"Ctrl+-", "acZoomOut"},
      {"Ctrl+0", "DiagramSetZoom3"}, {"Ctrl+Z", "DiagramUndoAction1"}, {"F2", "DiagramEditText1"}};
  // operator[] inserts an empty name for a key that no action holds, so an unbound shortcut fails
  // the comparison instead of dereferencing a missing entry.
  for (const auto& [key, name] : expected) EXPECT_EQ(owners[QString::fromLatin1(key)], QString::fromLatin1(name));
}

TEST_F(EditorTest, ActionListsHoldTheDesignersCommands) {
  // The lists are compared only by size. Adding an action to, or removing one from, group 2 or
  // group 3 changes these counts.
  EXPECT_EQ(Actions()->List(2).size(), 15u);
  EXPECT_EQ(Actions()->List(3).size(), 9u);
  std::set<QString> names;
  // set::insert returns false for a repeated objectName, so every action name across all the lists
  // must be distinct.
  for (QAction* action : Actions()->AllActions()) EXPECT_TRUE(names.insert(action->objectName()).second);
  EXPECT_EQ(Act("DiagramDelete1")->toolTip(), QStringLiteral("Delete objects"));
  EXPECT_EQ(Act("DiagramDelete1")->statusTip(), QStringLiteral("Delete selected objects"));
  EXPECT_EQ(Act("DiagramSetZoom2")->text(), QStringLiteral("150%"));
  EXPECT_EQ(Act("DiagramAlign16")->text(), QStringLiteral("Decrement vertical space"));
  EXPECT_EQ(Diagram()->ConnectionLineId(), QStringLiteral("TDiagramLine"));
  QStringList menus;
  // The top-level menu titles are compared with their mnemonic ampersands and in menu bar order.
  for (QAction* top : form->menuBar()->actions()) menus << top->text();
  EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&View"),
                                QStringLiteral("&Object")}));
}

TEST_F(EditorTest, UndoCaptionNamesTheStep) {
  AddBlock(10, 10);
  Update();
  // Adding a block leaves an "insert" step on top. The undo caption names the step that Undo would
  // take back, and after undoing it the caption falls back to plain "Undo" while redo takes the
  // step's name.
  EXPECT_EQ(Act("DiagramUndoAction1")->text(), QStringLiteral("Undo insert"));
  Run("DiagramUndoAction1");
  EXPECT_EQ(Act("DiagramUndoAction1")->text(), QStringLiteral("Undo"));
  EXPECT_EQ(Act("DiagramRedoAction1")->text(), QStringLiteral("Redo insert"));
}

TEST_F(EditorTest, TextFormattingActsOnTheCurrentCellAndIsUndoable) {
  Update();
  EXPECT_FALSE(Act("acBold")->isEnabled()) << "nothing selected, nothing edited";
  TDiagramBlock* block = AddBlock(10, 10);
  // Giving the default cell a font of its own lets the test check that bold reaches the block's
  // font and the cell's separate font alike.
  block->DefaultTextCell()->SetDControlFont(false);
  block->SetSelected(true);
  Update();
  EXPECT_TRUE(Act("acBold")->isEnabled());
  EXPECT_FALSE(Act("acBold")->isChecked());
  // The checked state mirrors the current cell's alignment, which is centered on a fresh block.
  EXPECT_TRUE(Act("acAlignCenter")->isChecked());
  Run("acBold");
  EXPECT_TRUE(block->Font()->Style().testFlag(fsBold));
  EXPECT_TRUE(block->TextCells()->Cell(0)->Font()->Style().testFlag(fsBold)) << "a cell with its own font too";
  EXPECT_TRUE(Act("acBold")->isChecked());
  // NextUndoAction names the step that the next Undo would take back, so each formatting command
  // is recorded as a single named step.
  EXPECT_EQ(Diagram()->NextUndoAction(), QStringLiteral("font style"));
  Run("acVertAlignBottom");
  EXPECT_EQ(block->TextCells()->Cell(0)->VertAlign(), ElementEnums::vaBottom);
  EXPECT_TRUE(Act("acVertAlignBottom")->isChecked());
  EXPECT_FALSE(Act("acVertAlignTop")->isChecked());
  EXPECT_EQ(Diagram()->NextUndoAction(), QStringLiteral("text alignment"));
  EXPECT_TRUE(Actions()->Modified());
  // Running acBold a second time clears the style again, so the action toggles based on the
  // current font rather than always setting bold.
  Run("acBold");
  EXPECT_FALSE(block->Font()->Style().testFlag(fsBold));
}

TEST_F(EditorTest, LayerSubmenuIsBuiltWhenThePopupOpens) {
  Diagram()->Layers()->Add(QStringLiteral("Walls"));
  Diagram()->Layers()->Add(QStringLiteral("Doors"));
  QMenu* layers = form->PopupMenu()->findChild<QMenu*>(QStringLiteral("LayerMenu"));
  ASSERT_NE(layers, nullptr);
  // The submenu's items and enabled state are built in a handler of aboutToShow, so the signal is
  // emitted by hand instead of opening the popup.
  Q_EMIT form->PopupMenu()->aboutToShow();
  EXPECT_FALSE(layers->menuAction()->isEnabled()) << "nothing selected";
  TDiagramBlock* a = AddBlock(10, 10);
  TDiagramBlock* b = AddBlock(100, 10);
  a->SetSelected(true);
  b->SetSelected(true);
  Q_EMIT form->PopupMenu()->aboutToShow();
  ASSERT_TRUE(layers->menuAction()->isEnabled());
  QStringList captions;
  for (QAction* item : layers->actions()) captions << item->text();
  // The entry that clears the layer comes first, followed by the layers in the order they were
  // added.
  EXPECT_EQ(captions, (QStringList{QStringLiteral("(no layer)"), QStringLiteral("Walls"), QStringLiteral("Doors")}));
  // Index 2 is "Doors". Triggering it changes both selected blocks in one undo step named "layer".
  layers->actions()[2]->trigger();
  EXPECT_EQ(a->LayerName(), QStringLiteral("Doors"));
  EXPECT_EQ(b->LayerName(), QStringLiteral("Doors"));
  EXPECT_EQ(Diagram()->NextUndoAction(), QStringLiteral("layer"));
  // Index 0, "(no layer)", detaches the block from any layer object.
  layers->actions()[0]->trigger();
  EXPECT_EQ(a->LayerObj(), nullptr);
}

TEST_F(EditorTest, IconsAreDrawnSharpAtEveryScale) {
  for (const QString& name : EditorIconNames()) {
    const QIcon icon = EditorIcon(name);
    // A 16x16 icon asked for at scale 2.0 must come back as 32x32 physical pixels and carry the
    // ratio 2, so it is rendered at the high resolution.
    const QPixmap twice = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(twice.size(), QSize(32, 32)) << name.toStdString();
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    const QImage image = twice.toImage();
    bool drawn = false;
    // The scan stops at the first pixel with nonzero alpha. An entirely transparent pixmap means
    // the icon painted nothing.
    for (int y = 0; y < image.height() && !drawn; ++y)
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn) << name.toStdString();
  }
  // An unknown name yields a null icon rather than a placeholder.
  EXPECT_TRUE(EditorIcon(QStringLiteral("no such icon")).isNull());
}

TEST_F(EditorTest, ShortcutTableListsEveryActionWithItsMenu) {
  const auto entries = ShortcutEntries(*form);
  // There is one entry for each action in the window, including actions that have no shortcut.
  EXPECT_EQ(entries.size(), form->actions().size());
  const auto open = std::find_if(entries.begin(), entries.end(),
                                 [](const TShortcutEntry& e) { return e.Name == QStringLiteral("acOpenDiagram"); });
  ASSERT_NE(open, entries.end());
  // The entry lists every key bound to the action. MenuPath drops the mnemonic ampersand from
  // "&File" and joins the levels with " > ".
  EXPECT_EQ(open->Shortcuts, (QStringList{QStringLiteral("Ctrl+F11"), QStringLiteral("Ctrl+O")}));
  EXPECT_EQ(open->MenuPath, QStringLiteral("File > Open diagram..."));
  const QString text = ShortcutTableText(entries);
  // Each line holds tab-separated columns: name, text, shortcut, scope and menu path. Here the
  // path leads through the diagram popup.
  EXPECT_TRUE(text.contains(QStringLiteral("acGroup\tGroup\tCtrl+G\tdesigner window\tDiagram popup > Group")));
}

TEST_F(EditorTest, DesignerRunsModallyAndLeavesAHandedInDiagram) {
  QWidget host;
  // The diagram and its block are parented to a local widget, so the last checks can see whether
  // the diagram outlived the editor window.
  TvxDiagram* given = Create<TvxDiagram>(&host);
  TDiagramBlock* block = Create<TDiagramBlock>(&host);
  block->SetDiagram(given);
  TDiagramEditor editor;
  editor.SetDiagram(given);
  editor.SetTitle(QStringLiteral("Host Designer"));
  int created = 0, shown = 0, closed = 0;
  QString caption;
  editor.OnCreateDesigner = [&](QObject* sender) {
    ++created;
    // Each callback receives the designer window as sender. At creation the window must already
    // show the diagram that was handed in.
    EXPECT_EQ(static_cast<TfmDiagramEditor*>(sender)->Diagram(), given);
  };
  editor.OnShowDesigner = [&](QObject* sender) {
    ++shown;
    auto* window = static_cast<TfmDiagramEditor*>(sender);
    caption = window->Caption();
    // The zero-delay timer fires from the event loop that Execute runs, so the window closes from
    // inside that loop after it has been shown.
    QTimer::singleShot(0, window, [window] { window->close(); });
  };
  editor.OnCloseDesigner = [&](QObject*) { ++closed; };
  editor.Execute();
  EXPECT_EQ(created, 1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(caption, QStringLiteral("Host Designer"));
  // Once Execute returns, the editor holds no form, and the handed-in diagram is back under its
  // original parent with its block.
  EXPECT_EQ(editor.Form(), nullptr);
  ASSERT_EQ(given->parentWidget(), &host) << "the host's diagram survives the window";
  EXPECT_EQ(given->BlockCount(), 1);
}

TEST_F(EditorTest, HostConfiguresTheDesignerAndAddsTheAboutMenu) {
  TDiagramEditorHost host;
  host.Prepare(dir.path());  // an empty library folder: no libraries, no message
  EXPECT_EQ(host.DgrLibraryManager1->LibraryCount(), 0);
  QList<QUrl> opened;
  host.OpenUrl = [&](const QUrl& url) { opened << url; };
  TfmDiagramEditor designer;
  // DesignerCreated applies the host's configuration to the designer's diagram. The rulers, grid,
  // wheel, handle and drag settings below are what it sets.
  host.DesignerCreated(&designer);
  TvxDiagram* d = designer.Diagram();
  EXPECT_TRUE(d->LeftRuler()->Visible());
  EXPECT_TRUE(d->TopRuler()->Visible());
  EXPECT_EQ(d->SnapGrid()->Style(), gsRuler);
  EXPECT_TRUE(d->SnapGrid()->SnapToRuler());
  EXPECT_EQ(d->MouseWheelMode(), mwVertical);
  EXPECT_EQ(d->HandlesStyle(), hsVisio);
  EXPECT_EQ(d->DragStyle(), dsShape);
  // A single undo step with no modification means the configuration is the base state, not an
  // undoable change.
  EXPECT_EQ(d->UndoStack()->Count(), 1);
  EXPECT_FALSE(designer.Actions()->Modified());
  QMenu* about = designer.menuBar()->findChild<QMenu*>(QStringLiteral("AboutMenu"));
  ASSERT_NE(about, nullptr);
  // The about text reaches the user as an information message, which prompts records.
  host.ShowAbout();
  ASSERT_EQ(prompts->Informations.size(), 1);
  EXPECT_TRUE(prompts->Informations[0].contains(TEditorProgramInfo::Version()));
  EXPECT_TRUE(prompts->Informations[0].contains(QStringLiteral("Diagram Editor")));
  EXPECT_TRUE(prompts->Informations[0].contains(
      QStringLiteral("Licence: GNU Lesser General Public License, version 3 or later")));
  // Triggering acUserGuide hands a URL to the host's OpenUrl callback, which is captured here.
  for (QAction* item : about->actions())
    if (item->objectName() == QStringLiteral("acUserGuide")) item->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0].isLocalFile()) << "the program's own documentation";
  designer.Actions()->DocumentState()->Reset(false);
}

TEST_F(EditorTest, QuitWhenIdleClosesTheDesignerOnceShownAndConfigured) {
  TDiagramEditorHost host;
  host.Prepare(dir.path());
  host.RecoveryFolder = FilePath(QStringLiteral("recovery"));
  host.QuitWhenIdle = true;
  int shown = 0, closed = 0;
  bool configured = false, timedOut = false;
  // Forwarding creation to DesignerCreated reproduces the host's own wiring, so the WheelZoom
  // value read at show time reflects that configuration.
  host.DiagramEditor1->OnCreateDesigner = [&](QObject* sender) { host.DesignerCreated(sender); };
  host.DiagramEditor1->OnShowDesigner = [&](QObject* sender) {
    ++shown;
    configured = static_cast<TfmDiagramEditor*>(sender)->Diagram()->WheelZoom();
  };
  host.DiagramEditor1->OnCloseDesigner = [&](QObject*) { ++closed; };
  // The 20-second timer closes a designer that is still open and records the time-out, so a host
  // that never quits fails the test instead of hanging it.
  QTimer::singleShot(20000, &host, [&] {
    if (TfmDiagramEditor* open = host.DiagramEditor1->Form()) {
      timedOut = true;
      open->close();
    }
  });
  host.DiagramEditor1->Execute();
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(configured);
  // No question was asked, so the designer closed without a prompt to save.
  EXPECT_TRUE(prompts->Questions.isEmpty());
}

TEST_F(EditorTest, RecentFilesFollowOpeningAndSaving) {
  TDiagramEditorHost host;
  host.RecentFiles = std::make_shared<TRecentFiles>(FilePath(QStringLiteral("settings.ini")));
  // AddRecentFiles hooks the form's save and open commands to the recent list and adds a
  // RecentFilesMenu to the menu bar.
  host.AddRecentFiles(*form);
  AddBlock(10, 10);
  const QString first = FilePath(QStringLiteral("first.dgr"));
  const QString second = FilePath(QStringLiteral("second.dgr"));
  prompts->FileNames = {first};
  Run("acSaveDiagram");
  prompts->FileNames = {second};
  Run("acSaveDiagramAs");
  // The list is newest first: second.dgr was saved last.
  EXPECT_EQ(host.RecentFiles->Files(), (QStringList{second, first}));
  QMenu* recent = form->menuBar()->findChild<QMenu*>(QStringLiteral("RecentFilesMenu"));
  ASSERT_NE(recent, nullptr);
  // The recent menu fills its items when aboutToShow is emitted.
  Q_EMIT recent->aboutToShow();
  ASSERT_EQ(recent->actions().size(), 2);
  // Items are numbered with a mnemonic and show only the file name, not the folder.
  EXPECT_EQ(recent->actions()[1]->text(), QStringLiteral("&2 first.dgr"));
  QFile::remove(first);
  // A handler that does nothing absorbs the error raised by opening the deleted file. The previous
  // handler is restored right after the trigger.
  const TExceptionHandler previous = SetApplicationExceptionHandler([](const std::exception&) {});
  recent->actions()[1]->trigger();
  SetApplicationExceptionHandler(previous);
  EXPECT_EQ(host.RecentFiles->Files(), QStringList{second}) << "a file that is gone leaves the list";
  // After the failed open, the current document is still the one last saved, second.dgr.
  EXPECT_EQ(Actions()->CurrentDiagramFileName(), second);
}

TEST_F(EditorTest, SettingsCommandsAreUndoableSteps) {
  const QString picture = FilePath(QStringLiteral("back.png"));
  // The 6x4 size lets the width check confirm that this very file was loaded.
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(picture));
  prompts->FileNames = {picture};
  Run("acBackgroundLoad");
  EXPECT_EQ(Diagram()->Background()->Picture()->Width(), 6);
  EXPECT_TRUE(Diagram()->Background()->Visible());
  EXPECT_EQ(Diagram()->NextUndoAction(), QStringLiteral("background picture"));
  EXPECT_TRUE(Act("acBackgroundClear")->isEnabled());
  Run("acBackgroundClear");
  EXPECT_TRUE(Diagram()->Background()->Picture()->Empty());
  EXPECT_FALSE(Act("acBackgroundClear")->isEnabled());
  Run("acAutomaticNodes");
  EXPECT_TRUE(Diagram()->AutomaticNodes());
  EXPECT_TRUE(Act("acAutomaticNodes")->isChecked());
  EXPECT_EQ(Diagram()->NextUndoAction(), QStringLiteral("automatic nodes"));
  EXPECT_TRUE(Actions()->Modified());
  // Each undo takes back one of the three steps: automatic nodes, then the clear, then the load.
  // After the third the picture is empty and nothing is left modified.
  Run("DiagramUndoAction1");
  EXPECT_FALSE(Diagram()->AutomaticNodes());
  Run("DiagramUndoAction1");
  Run("DiagramUndoAction1");
  EXPECT_TRUE(Diagram()->Background()->Picture()->Empty());
  EXPECT_FALSE(Actions()->Modified()) << "every step taken back";
}
