/*
 * Drives the library pane against a fixture library manager and checks what the pane shows and
 * what its actions do. Those effects land on the manager, the control registry, the folders under
 * the library base folder and the diagram's toolbars. The fixture fills a "Parts" library with
 * three items and adds an empty library. It then wires the pane in a fixed order: manager,
 * diagram, sizing and showing, Execute, and only then the library choice. Tests script user
 * answers through the fixture's prompts and count the diagram notifier's LibraryChanged signals to
 * check that each real change refreshes the toolbars once.
 */
#include "WidgetsTestUtil.h"
#include "platform/WindowApplication.h"
#include "widgets/DiagramNotifier.h"
#include "widgets/LibraryItemDialog.h"
#include "widgets/LibraryPane.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

namespace {

struct LibraryPaneTest : LibraryFixture {
  TDgrLibraryManagerEditor* pane = new TDgrLibraryManagerEditor(&form);
  // Counts LibraryChanged emissions; tests expect 1 after one change and expect cancelled dialogs
  // to leave it where it was.
  int toolbarRefreshes = 0;

  LibraryPaneTest() {
    AddItem(QStringLiteral("Parts"), QStringLiteral("Wheel"), QStringLiteral("Mechanic"));
    AddItem(QStringLiteral("Parts"), QStringLiteral("Gear"), QStringLiteral("Mechanic"));
    AddItem(QStringLiteral("Parts"), QStringLiteral("Cable"), QStringLiteral("Electric"));
    manager->CreateLibrary(QStringLiteral("Empty"));
    QObject::connect(TDiagramNotifier::Of(diagram), &TDiagramNotifier::LibraryChanged, [this] { ++toolbarRefreshes; });
    pane->SetLibraryManager(manager.get());
    pane->SetDiagram(diagram);
    form.resize(300, 400);
    pane->resize(300, 400);
    form.show();
    // Execute throws when no manager is set (see ExecuteNeedsAManager), so SetLibraryManager must
    // come before it; Parts is selected only after Execute.
    pane->Execute();
    pane->SetSelectedLibrary(manager->LibraryByName(QStringLiteral("Parts")));
  }
  // Returns the text of one column for each top-level row, top to bottom, so a test can compare
  // the list's order with an expected sorted list.
  QStringList Column(int column) const {
    QStringList texts;
    for (int i = 0; i < pane->ObjectList()->topLevelItemCount(); ++i)
      texts << pane->ObjectList()->topLevelItem(i)->text(column);
    return texts;
  }
  // Lists every entry of the library base folder, hidden ones included and without . and .., so
  // any extra or leftover folder shows up in the comparison.
  QStringList BaseEntries() const { return QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
  // The same listing for the temporary folder, used to check that creating a library leaves it
  // unchanged.
  QStringList TempEntries() const { return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
};

// A pane on the stack with no manager must throw the library's Exception with this exact message
// instead of running.
TEST_F(LibraryPaneTest, ExecuteNeedsAManager) {
  TDgrLibraryManagerEditor lonely;
  try {
    lonely.Execute();
    FAIL() << "no exception";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("LibraryManager not specified."));
  }
}

// Libraries are listed by name, Empty before Parts; rows are sorted by caption with each category
// beside it, the first row is selected, the category column starts at width 0 and icons are 26x26.
TEST_F(LibraryPaneTest, ShowsTheLibrariesAndTheSortedObjectsOfTheChosenOne) {
  QStringList names;
  for (int i = 0; i < pane->LibraryBox()->count(); ++i) names << pane->LibraryBox()->itemText(i);
  EXPECT_EQ(names, QStringList({QStringLiteral("Empty"), QStringLiteral("Parts")}));
  EXPECT_EQ(Column(0), QStringList({QStringLiteral("Cable"), QStringLiteral("Gear"), QStringLiteral("Wheel")}));
  EXPECT_EQ(Column(1), QStringList({QStringLiteral("Electric"), QStringLiteral("Mechanic"), QStringLiteral("Mechanic")}));
  ASSERT_NE(pane->SelectedItem(), nullptr);
  EXPECT_EQ(pane->SelectedItem()->Caption(), QStringLiteral("Cable"));
  EXPECT_EQ(pane->ObjectList()->columnWidth(1), 0);
  const QIcon icon = pane->ObjectList()->topLevelItem(0)->icon(0);
  EXPECT_EQ(icon.availableSizes().value(0), QSize(26, 26));

  // An empty library has nothing to edit or delete, so those actions go disabled, while the
  // library itself can still be removed.
  pane->SetSelectedLibrary(manager->LibraryByName(QStringLiteral("Empty")));
  EXPECT_EQ(pane->ObjectList()->topLevelItemCount(), 0);
  EXPECT_FALSE(pane->EditItemAction()->isEnabled());
  EXPECT_FALSE(pane->DeleteItemAction()->isEnabled());
  EXPECT_TRUE(pane->RemoveLibraryAction()->isEnabled());
}

TEST_F(LibraryPaneTest, SortsByTheClickedColumnAndShowsCategoriesOnDemand) {
  // Sorting by category puts Electric first; a click 5 pixels into the first header section sorts
  // by caption again.
  pane->SortObjects(true);
  EXPECT_EQ(Column(1).first(), QStringLiteral("Electric"));
  QTest::mouseClick(pane->ObjectList()->header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(pane->ObjectList()->header()->sectionViewportPosition(0) + 5, 5));
  EXPECT_EQ(Column(0), QStringList({QStringLiteral("Cable"), QStringLiteral("Gear"), QStringLiteral("Wheel")}));

  // Showing categories opens the column at 80 pixels; the width it is left at, 60 here, is stored
  // in CategoryColumnWidth when the column is hidden and its width drops back to 0.
  pane->ShowCategoriesAction()->trigger();
  EXPECT_EQ(pane->ObjectList()->columnWidth(1), 80);
  pane->ObjectList()->setColumnWidth(1, 60);
  pane->ShowCategoriesAction()->trigger();
  EXPECT_EQ(pane->ObjectList()->columnWidth(1), 0);
  EXPECT_EQ(pane->CategoryColumnWidth(), 60);
}

TEST_F(LibraryPaneTest, NewLibraryAsksAgainUntilTheNameIsUsable) {
  const QStringList before = TempEntries();
  // The first eight answers are each rejected with an error and the question is asked again; the
  // ninth, trimmed to Tools, is accepted. A blank answer and one matching Parts after trimming and
  // ignoring case give the two messages checked below.
  prompts->Texts = {QStringLiteral("  "), QStringLiteral(" parts "), QStringLiteral("a/b"), QStringLiteral(".."),
           QStringLiteral("x\ty"), QStringLiteral("name."), QString(101, u'n'), QStringLiteral("..\\up"),
           QStringLiteral(" Tools ")};
  pane->NewLibraryAction()->trigger();
  ASSERT_EQ(prompts->Errors.size(), 8);
  EXPECT_EQ(prompts->Errors[0], QStringLiteral("Library name cannot be empty."));
  EXPECT_EQ(prompts->Errors[1], QStringLiteral("Library \"parts\" already exists."));
  EXPECT_EQ(prompts->TextPresets.value(2), QStringLiteral(" parts "));  // each question starts from the last answer
  EXPECT_NE(manager->LibraryByName(QStringLiteral("Tools")), nullptr);
  EXPECT_EQ(pane->SelectedLibrary(), manager->LibraryByName(QStringLiteral("Tools")));
  EXPECT_EQ(pane->LibraryBox()->count(), 3);
  // Creation makes one dlib_ folder per library in the base folder and leaves the temporary folder
  // as it was.
  EXPECT_EQ(BaseEntries(), QStringList({QStringLiteral("dlib_Empty"), QStringLiteral("dlib_Parts"),
                                        QStringLiteral("dlib_Tools")}));
  EXPECT_EQ(TempEntries(), before);
  EXPECT_EQ(toolbarRefreshes, 1);

  // A nullopt answer is a cancelled prompt, so no library is added.
  prompts->Texts = {std::nullopt};
  pane->NewLibraryAction()->trigger();
  EXPECT_EQ(manager->LibraryCount(), 3);
}

TEST_F(LibraryPaneTest, RemovingALibraryUnregistersItsItemsAndRebuildsToolbars) {
  const QString id = manager->LibraryByName(QStringLiteral("Parts"))->Items(0)->ControlID();
  ASSERT_NE(DControlRegistry().FindByID(id), nullptr);
  // The first confirmation is answered No and the second Yes; the same question is asked both
  // times, and only the second trigger removes Parts.
  prompts->Answers = {TPromptAnswer::No, TPromptAnswer::Yes};
  pane->RemoveLibraryAction()->trigger();
  EXPECT_EQ(manager->LibraryCount(), 2);
  pane->RemoveLibraryAction()->trigger();
  EXPECT_EQ(prompts->Questions, QStringList(2, QStringLiteral("Remove library \"Parts\"?")));
  EXPECT_EQ(manager->LibraryByName(QStringLiteral("Parts")), nullptr);
  // Removing the library also drops its items from the control registry and deletes its dlib_Parts
  // folder.
  EXPECT_EQ(DControlRegistry().FindByID(id), nullptr);
  EXPECT_EQ(BaseEntries(), QStringList(QStringLiteral("dlib_Empty")));
  EXPECT_EQ(pane->LibraryBox()->count(), 1);
  EXPECT_EQ(toolbarRefreshes, 1);
}

TEST_F(LibraryPaneTest, DeleteKeyInTheListDeletesTheSelectedObject) {
  form.activateWindow();
  pane->SetSelectedItem(manager->LibraryByName(QStringLiteral("Parts"))->FindItemByName(QStringLiteral("Gear")));
  const QString id = pane->SelectedItem()->ControlID();
  const QString file = pane->SelectedItem()->StoragePath();
  ASSERT_TRUE(QFile::exists(file));
  prompts->Answers = {TPromptAnswer::Yes};
  // Delete pressed in the library box must not act on the object: no question is asked.
  QTest::keyClick(pane->LibraryBox(), Qt::Key_Delete);
  EXPECT_TRUE(prompts->Questions.isEmpty());
  // In the object list the same key asks for confirmation, then removes the item's file, its
  // registry entry and its row.
  QTest::keyClick(pane->ObjectList(), Qt::Key_Delete);
  EXPECT_EQ(prompts->Questions, QStringList(QStringLiteral("Delete object \"Gear\"?")));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(DControlRegistry().FindByID(id), nullptr);
  EXPECT_EQ(Column(0), QStringList({QStringLiteral("Cable"), QStringLiteral("Wheel")}));
  EXPECT_EQ(toolbarRefreshes, 1);
}

TEST_F(LibraryPaneTest, EditingAnObjectSavesItAndKeepsItSelected) {
  pane->SetSelectedItem(manager->LibraryByName(QStringLiteral("Parts"))->FindItemByName(QStringLiteral("Gear")));
  const QString id = pane->SelectedItem()->ControlID();
  // The callback checks that the editor opened for an existing item offers no library choice, then
  // renames the caption; Ok is the button given.
  AnswerNextModal(QDialogButtonBox::Ok, [](QDialog& dialog) {
    auto& editor = static_cast<TfmLibItemEditor&>(dialog);
    EXPECT_FALSE(editor.LibraryChoosable());
    editor.SetCaptionText(QStringLiteral("Sprocket"));
  });
  // F2 in the object list opens the item editor.
  QTest::keyClick(pane->ObjectList(), Qt::Key_F2);
  EXPECT_EQ(Column(0), QStringList({QStringLiteral("Cable"), QStringLiteral("Sprocket"), QStringLiteral("Wheel")}));
  ASSERT_NE(pane->SelectedItem(), nullptr);
  EXPECT_EQ(pane->SelectedItem()->Caption(), QStringLiteral("Sprocket"));
  // Renaming keeps the item's ControlID, and the registry entry under that ID carries the new
  // caption.
  EXPECT_EQ(pane->SelectedItem()->ControlID(), id);
  EXPECT_EQ(DControlRegistry().FindByID(id)->Caption(), QStringLiteral("Sprocket"));
  EXPECT_EQ(toolbarRefreshes, 1);

  bool opened = false;
  AnswerNextModal(QDialogButtonBox::Cancel, [&opened](QDialog&) { opened = true; });
  // A double click is a press and a release followed by the double-click event.
  const QPoint first = pane->ObjectList()->visualItemRect(pane->ObjectList()->topLevelItem(0)).center();
  QTest::mouseClick(pane->ObjectList()->viewport(), Qt::LeftButton, Qt::NoModifier, first);
  QTest::mouseDClick(pane->ObjectList()->viewport(), Qt::LeftButton, Qt::NoModifier, first);
  EXPECT_TRUE(opened) << "a double click opens the item dialog";
  // The double-click dialog was cancelled, so nothing changed and the refresh count stays at 1.
  EXPECT_EQ(toolbarRefreshes, 1);
}

TEST_F(LibraryPaneTest, StorageFailuresReachTheApplicationErrorBox) {
  QStringList reported;
  // Errors from the pane's actions are collected through the application handler; the previous
  // handler is put back before the expectations run.
  const TExceptionHandler previous =
      SetApplicationExceptionHandler([&](const std::exception& error) { reported << QString::fromUtf8(error.what()); });
  // Without a filer, both removing Parts and creating Fresh fail in storage.
  manager->SetFiler(nullptr);
  prompts->Answers = {TPromptAnswer::Yes};
  pane->RemoveLibraryAction()->trigger();
  prompts->Texts = {QStringLiteral("Fresh")};
  pane->NewLibraryAction()->trigger();
  SetApplicationExceptionHandler(previous);
  EXPECT_EQ(reported.size(), 2);
  // Storage errors reach the handler, not the prompts' error list, and the failed creation leaves
  // no Fresh library.
  EXPECT_TRUE(prompts->Errors.isEmpty());
  EXPECT_EQ(manager->LibraryByName(QStringLiteral("Fresh")), nullptr);
}

TEST_F(LibraryPaneTest, IdleFollowsLibrariesAndItemsChangedElsewhere) {
  manager->CreateLibrary(QStringLiteral("Later"));
  // InitiateAction is the idle update: it picks up a library created directly on the manager and,
  // once Parts is chosen again, an item added outside the pane, which sorts first as Axle.
  pane->InitiateAction();
  EXPECT_EQ(pane->LibraryBox()->count(), 3);
  pane->SetSelectedLibrary(manager->LibraryByName(QStringLiteral("Parts")));
  AddItem(QStringLiteral("Parts"), QStringLiteral("Axle"), QStringLiteral("Mechanic"));
  pane->InitiateAction();
  EXPECT_EQ(Column(0).first(), QStringLiteral("Axle"));
}

}  // namespace
