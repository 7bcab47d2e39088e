/*
 * Tests the library manager's own rules on top of the folder filer. It refuses storage work
 * without a filer and keeps its library and item lists in step with frees, moves and deletes. It
 * turns a diagram element into a stored and registered item, and it keeps the control registry in
 * line with what is on disk. Each test gets a diagram owned by a form, a filer over a temporary
 * folder and a counter bumped by OnLibrariesChanged. AddText places text blocks, and AddItem
 * stores one through AddControl without a dialog. The destructor frees the manager, then removes
 * every LIB_ registry entry so no test sees another's items.
 */
#include "LibraryTestUtil.h"
#include "document/ControlRegistry.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/GroupBlocks.h"
#include "elements/StretchHandles.h"
#include "elements/PolygonBlocks.h"
#include "library/LibraryManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

namespace {

struct LibraryManagerTest : ::testing::Test {
  static void SetUpTestSuite() { InitializeDiagramLibrary(); }
  QTemporaryDir temp;
  QString base = temp.path() + QStringLiteral("/Libraries");
  TFreeing<TDgrLibraryFolderFiler> filer{Create<TDgrLibraryFolderFiler>()};
  TFreeing<TDgrLibraryManager> manager{Create<TDgrLibraryManager>()};
  QWidget form;
  // The diagram and the test blocks are created with the form as their owner.
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  int changes = 0;

  LibraryManagerTest() {
    filer->SetBaseFolder(base);
    manager->SetFiler(filer.get());
    // Counts change notifications, so tests can check how many the manager sends.
    manager->OnLibrariesChanged = [this] { ++changes; };
  }
  ~LibraryManagerTest() override {
    manager.reset();
    // Removal runs backwards because each Remove shrinks the registry.
    for (int i = DControlRegistry().Count() - 1; i >= 0; --i)
      if (DControlRegistry().Items(i)->DControlID().startsWith(QLatin1String("LIB_")))
        DControlRegistry().Remove(DControlRegistry().Items(i)->DControlID());
  }

  TTextBlock* AddText(double left) {
    auto* block = Create<TTextBlock>(&form);
    block->SetDiagram(diagram);
    // Each block is 50 by 30 at the given left edge, so blocks at 10 and 100 do not overlap.
    block->SetBoundsRect({left, 10, left + 50, 40});
    return block;
  }
  // An item saved through the manager without a dialog.
  TDgrLibraryItem* AddItem(const QString& library, const QString& caption) {
    // Each call makes a fresh text block, so no two items share an element.
    return manager->AddControl(AddText(10), library, caption, QStringLiteral("Mine"));
  }
  static bool Registered(const QString& itemName) {
    // Items are registered under LIB_ followed by the item name.
    return DControlRegistry().FindByID(QStringLiteral("LIB_") + itemName) != nullptr;
  }
};

// Once the filer is cleared, every storage operation throws the same message, listing names
// included; the library and item here are standalone objects.
TEST_F(LibraryManagerTest, WithoutFilerEveryStorageOperationFails) {
  manager->SetFiler(nullptr);
  TDgrLibrary library;
  TDgrLibraryItem* item = library.NewItem();
  const std::function<void()> operations[] = {
      [&] { manager->LoadLibraries(); },
      [&] { manager->CreateLibrary(QStringLiteral("L")); },
      [&] { manager->DeleteLibrary(QStringLiteral("L")); },
      [&] { manager->ReloadLibrary(QStringLiteral("L")); },
      [&] { QStringList names; manager->GetLibraryNames(names); },
      [&] { manager->SaveItem(item); },
      [&] { manager->DeleteItem(item); },
  };
  for (const auto& operation : operations) {
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const EDiagramException& e) {
      EXPECT_EQ(e.Message(), "Filer object not specified for diagram library manager.");
    }
  }
}

TEST_F(LibraryManagerTest, TheFilerReferenceIsClearedWhenTheFilerGoes) {
  filer.reset();
  // Freeing the filer clears the manager's reference, so the manager is not left pointing at a
  // freed object.
  EXPECT_EQ(manager->Filer(), nullptr);
}

// A name matching an existing library in any letter case returns the listed object without
// touching the disk, so the deleted folder is not remade.
TEST_F(LibraryManagerTest, CreatingAnExistingLibraryReturnsItAndTouchesNoStorage) {
  TDgrLibrary* library = manager->CreateLibrary(QStringLiteral("Shapes"));
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("/dlib_Shapes")).isDir());
  QDir(base + QStringLiteral("/dlib_Shapes")).removeRecursively();
  EXPECT_EQ(manager->CreateLibrary(QStringLiteral("SHAPES")), library);
  EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/dlib_Shapes")));
  EXPECT_EQ(manager->LibraryCount(), 1);
}

// Freeing an item or a library takes it off its owner's list with no explicit remove.
TEST_F(LibraryManagerTest, ItemsAndLibrariesLeaveTheirListsWhenDestroyed) {
  TDgrLibrary* library = manager->CreateLibrary(QStringLiteral("L"));
  TDgrLibraryItem* first = library->NewItem();
  TDgrLibraryItem* second = library->NewItem();
  EXPECT_EQ(first->OwnerLibrary(), library);
  Free(first);
  ASSERT_EQ(library->Count(), 1);
  EXPECT_EQ(library->Items(0), second);
  // The library came from the manager, yet freeing it directly still takes it off the manager's
  // list.
  Free(library);
  EXPECT_EQ(manager->LibraryCount(), 0);
}

TEST_F(LibraryManagerTest, AnItemMovedToAnotherLibraryIsSavedThere) {
  TDgrLibraryItem* item = AddItem(QStringLiteral("From"), QStringLiteral("Moving"));
  TDgrLibrary* to = manager->CreateLibrary(QStringLiteral("To"));
  // Adding the item to another library takes it out of its old list. The next save writes into the
  // new folder and leaves the old file, so the item then exists on disk twice.
  to->AddItem(item);
  EXPECT_EQ(manager->LibraryByName(QStringLiteral("From"))->Count(), 0);
  item->Save();
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("/dlib_To/Moving.dgo")).isFile());
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("/dlib_From/Moving.dgo")).isFile()) << "the old file is not touched";
}

// Assign copies the name, caption, category and data but leaves the copy without a library.
// Assigning from an object that is not an item changes nothing.
TEST_F(LibraryManagerTest, AssignCopiesEverythingButTheLibrary) {
  TDgrLibrary* library = manager->CreateLibrary(QStringLiteral("L"));
  TDgrLibraryItem* source = library->NewItem();
  source->SetItemName(QStringLiteral("N"));
  source->SetCaption(QStringLiteral("C"));
  source->SetCategory(QStringLiteral("K"));
  source->SetData(QStringLiteral("D"));
  auto copy = NewItem();
  copy->Assign(source);
  EXPECT_EQ(copy->ItemName(), "N");
  EXPECT_EQ(copy->Caption(), "C");
  EXPECT_EQ(copy->Category(), "K");
  EXPECT_EQ(copy->Data(), "D");
  EXPECT_EQ(copy->OwnerLibrary(), nullptr);
  TPicture notAnItem;
  copy->Assign(&notAnItem);
  EXPECT_EQ(copy->ItemName(), "N");
}

TEST_F(LibraryManagerTest, AddToLibraryStoresRegistersAndRecreatesTheElement) {
  TDiagramControl* block = AddText(10);
  TDgrLibrary* chosen = nullptr;
  // CreateItemDlg calls this hook with a proposed library, Default, which is created when no
  // library exists. The hook may swap the library through the reference and fill in the caption
  // and category. Returning true accepts the item.
  manager->ItemDialog = [&](TDgrLibraryItem* item, TDgrLibraryManager* asking, TDgrLibrary*& library) {
    EXPECT_EQ(asking, manager.get());
    EXPECT_EQ(library->LibraryName(), "Default") << "the first library, created when there is none";
    library = chosen = asking->CreateLibrary(QStringLiteral("Shapes"));
    item->SetCaption(QStringLiteral("Text box"));
    item->SetCategory(QStringLiteral("Boxes"));
    return true;
  };
  TDgrLibraryItem* item = manager->CreateItemDlg(block);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->OwnerLibrary(), chosen);
  // Once accepted, the item is saved under a name derived from the caption and registered with
  // that caption and category.
  EXPECT_EQ(item->ItemName(), "Textbox");
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("/dlib_Shapes/Textbox.dgo")).isFile());
  const TRegDControl* entry = DControlRegistry().FindByID(QStringLiteral("LIB_Textbox"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Caption(), "Text box");
  EXPECT_EQ(entry->Category(), "Boxes");
  // Creating Default and Shapes and adding the item together send one notification.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(DControlCategories().contains(QStringLiteral("Boxes")));

  // The registry entry alone rebuilds an element of the original class; CreateControl also places
  // it in the diagram under the item's ID.
  TDiagramControl* made = CreateDControlByID(diagram, QStringLiteral("LIB_Textbox"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->metaObject(), &TTextBlock::staticMetaObject);
  Free(made);
  TDiagramControl* placed = item->CreateControl(diagram);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Diagram(), static_cast<TCustomDiagram*>(diagram));
  EXPECT_EQ(placed->DControlID(), "LIB_Textbox");
}

TEST_F(LibraryManagerTest, AddToLibraryTakesTheOutermostGroup) {
  AddText(10)->SetSelected(true);
  AddText(100)->SetSelected(true);
  TGroupBlock* group = diagram->GroupSelectedBlocks();
  ASSERT_NE(group, nullptr);
  // Passing a member of a group stores the whole outermost group, so the rebuilt element is a
  // group.
  TDgrLibraryItem* item =
      manager->AddControl(group->Members()->Controls()[0], QStringLiteral("L"), QStringLiteral("Pair"), QString());
  ASSERT_NE(item, nullptr);
  TDiagramControl* made = CreateDControlByID(diagram, QStringLiteral("LIB_Pair"));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsGroup());
  made->SetDiagram(diagram);
  // The diagram already held two blocks and their group; placing the rebuilt group adds it and its
  // two members, which makes 6.
  EXPECT_EQ(diagram->DControlCount(), 6);
}

TEST_F(LibraryManagerTest, AddToLibraryAddsNothingWhenCancelledOrWithoutElement) {
  TDiagramControl* block = AddText(10);
  manager->ItemDialog = [](TDgrLibraryItem* item, TDgrLibraryManager*, TDgrLibrary*&) {
    item->SetCaption(QStringLiteral("Never"));
    return false;
  };
  // A cancelled dialog, a null element and an element in no diagram each return nullptr, and
  // nothing is stored or registered.
  EXPECT_EQ(manager->CreateItemDlg(block), nullptr);
  EXPECT_EQ(manager->CreateItemDlg(nullptr), nullptr);
  auto* loose = Create<TTextBlock>(&form);
  EXPECT_EQ(manager->CreateItemDlg(loose), nullptr) << "an element in no diagram";
  // The proposed Default library is still created even though every attempt was refused.
  ASSERT_EQ(manager->LibraryCount(), 1);
  EXPECT_EQ(manager->Libraries(0)->Count(), 0);
  EXPECT_FALSE(Registered(QStringLiteral("Never")));
  EXPECT_TRUE(QDir(base + QStringLiteral("/dlib_Default")).entryList(QDir::Files).isEmpty());

  // A failing save leaves no item behind either.
  manager->ItemDialog = [](TDgrLibraryItem*, TDgrLibraryManager*, TDgrLibrary*&) { return true; };
  // The dialog accepts but sets no caption, so the save throws and the new item is taken off the
  // list again.
  EXPECT_THROW(manager->CreateItemDlg(block), EDiagramException) << "no caption";
  EXPECT_EQ(manager->Libraries(0)->Count(), 0);
}

TEST_F(LibraryManagerTest, DeletedItemsStayListedUntilReloadThenLeaveTheRegistry) {
  TDgrLibraryItem* item = AddItem(QStringLiteral("L"), QStringLiteral("Gone"));
  AddItem(QStringLiteral("L"), QStringLiteral("Kept"));
  TDgrLibrary* library = manager->LibraryByName(QStringLiteral("L"));
  // DeleteItem removes the file but keeps the item listed. Only ReloadLibrary, matched here in
  // lower case, rebuilds the list from disk, drops the deleted item's entry and sends a
  // notification.
  library->DeleteItem(item);
  EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/dlib_L/Gone.dgo")));
  EXPECT_EQ(library->Count(), 2);
  const int changesBefore = changes;
  manager->ReloadLibrary(QStringLiteral("l"));
  ASSERT_EQ(library->Count(), 1);
  EXPECT_EQ(library->Items(0)->ItemName(), "Kept");
  EXPECT_FALSE(Registered(QStringLiteral("Gone")));
  EXPECT_TRUE(Registered(QStringLiteral("Kept")));
  EXPECT_GT(changes, changesBefore);
}

TEST_F(LibraryManagerTest, DeletingOrLosingALibraryUnregistersItsItems) {
  AddItem(QStringLiteral("A"), QStringLiteral("InA"));
  AddItem(QStringLiteral("B"), QStringLiteral("InB"));
  AddItem(QStringLiteral("C"), QStringLiteral("InC"));
  // Deleting library A removes its folder, its listing and its entries, and leaves the other
  // libraries alone.
  manager->DeleteLibrary(QStringLiteral("a"));
  EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/dlib_A")));
  EXPECT_EQ(manager->LibraryByName(QStringLiteral("A")), nullptr);
  EXPECT_FALSE(Registered(QStringLiteral("InA")));
  EXPECT_TRUE(Registered(QStringLiteral("InB")));

  ASSERT_TRUE(QDir(base + QStringLiteral("/dlib_B")).removeRecursively());  // gone behind our back
  // LoadLibraries notices B's missing folder, so it drops B and unregisters B's item.
  manager->LoadLibraries();
  EXPECT_EQ(manager->LibraryCount(), 1);
  EXPECT_FALSE(Registered(QStringLiteral("InB")));
  EXPECT_TRUE(Registered(QStringLiteral("InC")));

  manager->DeleteLibrary(QStringLiteral("NoSuchLibrary"));  // nothing to do
  EXPECT_EQ(manager->LibraryCount(), 1);
}

TEST_F(LibraryManagerTest, FailedDeletesAreReported) {
  TDgrLibraryItem* item = AddItem(QStringLiteral("L"), QStringLiteral("Stuck"));
  AddItem(QStringLiteral("L"), QStringLiteral("Free"));
  // A folder where the item's file should be cannot be deleted as a file.
  const QString stuck = base + QStringLiteral("/dlib_L/Stuck.dgo");
  ASSERT_TRUE(QFile::remove(stuck));
  ASSERT_TRUE(QDir().mkpath(stuck + QStringLiteral("/inside")));
  TDgrLibrary* library = manager->LibraryByName(QStringLiteral("L"));
  try {
    library->DeleteItem(item);
    ADD_FAILURE() << "the failure was not reported";
  } catch (const EDiagramException& e) {
    // The failure message names the path that could not be deleted.
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot delete file \"%1\".").arg(stuck));
  }
  // DeleteLibrary fails as well, but the library stays listed and is reloaded from what remains.
  // No readable item is left there, so both entries leave the registry.
  EXPECT_THROW(manager->DeleteLibrary(QStringLiteral("L")), EDiagramException);
  ASSERT_EQ(manager->LibraryByName(QStringLiteral("L")), library) << "what is left stays listed";
  EXPECT_EQ(library->Count(), 0) << "reloaded from what is left on disk";
  EXPECT_FALSE(Registered(QStringLiteral("Free")));
  EXPECT_FALSE(Registered(QStringLiteral("Stuck")));
}

TEST_F(LibraryManagerTest, AutoLoadLoadsWhenTheManagerIsReadFromAStream) {
  AddItem(QStringLiteral("L"), QStringLiteral("Loaded"));
  TFreeing<TDgrLibraryManager> other{Create<TDgrLibraryManager>()};
  other->SetFiler(filer.get());
  // Loaded runs after a manager is read from a stream. With AutoLoad at its default it loads the
  // libraries; with AutoLoad turned off, as for idle, it loads none.
  other->Loaded();
  EXPECT_EQ(other->LibraryCount(), 1);
  other->SetAutoLoad(false);
  TFreeing<TDgrLibraryManager> idle{Create<TDgrLibraryManager>()};
  idle->SetAutoLoad(false);
  idle->SetFiler(filer.get());
  idle->Loaded();
  EXPECT_EQ(idle->LibraryCount(), 0);
}

}  // namespace
