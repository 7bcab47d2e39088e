/*
 * Tests the folder filer, which keeps each diagram library as a prefixed subfolder of a base
 * folder and each item as one file, together with the manager that drives it. Each test gets a
 * fresh temporary folder, a filer pointed at it and a manager using that filer. No libraries are
 * loaded up front, so each test decides when loading happens. StoreItem writes item files straight
 * to disk, which lets a test set up libraries without the manager. The destructor frees the
 * manager and then drops every LIB_ entry, because loading and saving items add entries to the
 * process-wide control registry that later tests would otherwise see.
 */
#include "LibraryTestUtil.h"
#include "document/ControlRegistry.h"
#include "document/DiagramLibrary.h"
#include "elements/Blocks.h"
#include "library/DgoFile.h"
#include "library/LibraryManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

struct LibraryFolderTest : ::testing::Test {
  // Runs once before the first test of the suite, so the setup is shared rather than repeated in
  // every fixture.
  static void SetUpTestSuite() { InitializeDiagramLibrary(); }
  QTemporaryDir temp;
  // The base folder sits one level below the temporary folder, so a test can check whether the
  // filer ever created it.
  QString base = temp.path() + QStringLiteral("/Libraries");
  // Declared before the manager, so that with members destroyed in reverse order the filer
  // outlives the manager that points at it.
  TFreeing<TDgrLibraryFolderFiler> filer{Create<TDgrLibraryFolderFiler>()};
  TFreeing<TDgrLibraryManager> manager{Create<TDgrLibraryManager>()};

  LibraryFolderTest() {
    filer->SetBaseFolder(base);
    manager->SetFiler(filer.get());
  }
  ~LibraryFolderTest() override {
    // Leave no entries of this test's items behind for the next test.
    manager.reset();
    // Walks backwards because Remove shrinks the registry; walking forwards would skip the entry
    // that slides into the removed slot.
    for (int i = DControlRegistry().Count() - 1; i >= 0; --i)
      if (DControlRegistry().Items(i)->DControlID().startsWith(QLatin1String("LIB_")))
        DControlRegistry().Remove(DControlRegistry().Items(i)->DControlID());
  }

  // A stored item file with this caption, written as the program writes it.
  void StoreItem(const QString& folder, const QString& fileName, const QString& caption,
                 const QString& storedName = QString()) {
    auto item = NewItem();
    // The name stored inside the file defaults to the file name without its extension, so
    // MYBLOCK.dgo gives MYBLOCK; a separate storedName lets a test make the two disagree.
    item->SetItemName(storedName.isEmpty() ? QFileInfo(fileName).completeBaseName() : storedName);
    item->SetCaption(caption);
    item->SetData(QStringLiteral("object TvxDiagram\nend\n"));
    // WriteBytes creates missing folders, so storing an item is enough to make its library appear
    // on disk.
    WriteBytes(base + u'/' + folder + u'/' + fileName, WriteDgoFile(item.get()));
  }
};

TEST_F(LibraryFolderTest, LibrariesAreThePrefixedFolders) {
  // Only directories whose names start with dlib_, in any letter case, and have something after
  // the prefix count, and the library name is what follows the prefix. dlib_ alone, other and the
  // plain file dlib_file are all left out.
  for (const char* folder : {"dlib_A", "DLIB_b", "dlib_", "other"}) QDir().mkpath(base + u'/' + QLatin1String(folder));
  WriteBytes(base + QStringLiteral("/dlib_file"), "not a folder");
  // The list starts non-empty to show that GetLibraryNames replaces its contents instead of
  // appending to them.
  QStringList names{QStringLiteral("stale")};
  filer->GetLibraryNames(names);
  EXPECT_EQ(names, (QStringList{"A", "b"}));

  // An empty base folder and a nonexistent one both give an empty list, not an exception, unlike
  // the item and library operations in the next test.
  filer->SetBaseFolder(QString());
  filer->GetLibraryNames(names);
  EXPECT_TRUE(names.isEmpty()) << "no base folder: no libraries, no error";
  filer->SetBaseFolder(temp.path() + QStringLiteral("/missing"));
  filer->GetLibraryNames(names);
  EXPECT_TRUE(names.isEmpty());
}

// Every item and library operation raises the same message when no base folder is set; the library
// here belongs to no manager, so the filer is called directly.
TEST_F(LibraryFolderTest, OperationsNeedABaseFolder) {
  filer->SetBaseFolder(QString());
  TDgrLibrary library;
  library.SetLibraryName(QStringLiteral("L"));
  TDgrLibraryItem* item = library.NewItem();
  item->SetItemName(QStringLiteral("I"));
  const QString expected = QStringLiteral("Base folder not specified in library filer component.");
  const std::function<void()> operations[] = {
      [&] { filer->LoadItem(item); },       [&] { filer->SaveItem(item); },
      [&] { filer->DeleteItem(item); },     [&] { filer->LoadLibrary(&library); },
      [&] { filer->CreateLibrary(&library); }, [&] { filer->DeleteLibrary(&library); },
  };
  for (const auto& operation : operations) {
    try {
      operation();
      // Reached only if the operation returned normally; otherwise the catch checks the message.
      ADD_FAILURE() << "no error";
    } catch (const EDiagramException& e) {
      EXPECT_EQ(e.Message(), expected);
    }
  }
}

TEST_F(LibraryFolderTest, SavingDerivesTheItemNameFromTheCaption) {
  TDgrLibrary* library = manager->CreateLibrary(QStringLiteral("Default"));
  TDgrLibraryItem* item = library->NewItem();
  item->SetCaption(QStringLiteral("Process step 2"));
  // An unnamed item takes its name from the caption with the spaces dropped, so Process step 2
  // becomes Processstep2, saved as dlib_Default/Processstep2.dgo.
  item->Save();
  EXPECT_EQ(item->ItemName(), "Processstep2");
  const QString path = base + QStringLiteral("/dlib_Default/Processstep2.dgo");
  ASSERT_TRUE(QFileInfo(path).isFile());
  // Only the leading header bytes and the class name are compared, not the item body.
  EXPECT_TRUE(FileBytes(path).startsWith(QByteArray("\xFF\x0A\x00TDGRLIBRARYITEM", 18)));
  // The folder must hold exactly this one file, so nothing written along the way may remain.
  EXPECT_EQ(QDir(base + QStringLiteral("/dlib_Default")).entryList(QDir::Files), QStringList{"Processstep2.dgo"})
      << "no temporary file is left";

  item->SetCaption(QStringLiteral("Renamed"));
  // Once an item has a name, a changed caption does not rename it.
  item->Save();
  EXPECT_EQ(item->ItemName(), "Processstep2") << "an item keeps its name once it has one";

  // With neither a caption nor a name there is nothing to derive a name from, so the save throws.
  TDgrLibraryItem* nameless = library->NewItem();
  try {
    nameless->Save();
    ADD_FAILURE() << "saved without caption";
  } catch (const EDiagramException& e) {
    EXPECT_EQ(e.Message(), "Item caption cannot be empty.");
  }
}

TEST_F(LibraryFolderTest, DerivedNamesNeverOverwriteAnotherItem) {
  StoreItem(QStringLiteral("dlib_Other"), QStringLiteral("MYBLOCK.dgo"), QStringLiteral("Elsewhere"));
  TDgrLibrary* library = manager->CreateLibrary(QStringLiteral("Default"));
  QStringList names;
  for (const char* caption : {"My Block", "My block", "  ", "1 2 3", "My Block"}) {
    TDgrLibraryItem* item = library->NewItem();
    item->SetCaption(QString::fromLatin1(caption));
    item->Save();
    names << item->ItemName();
  }
  // MYBLOCK already exists in another library and clashes regardless of letter case, so My Block
  // becomes MyBlock2. My block gives Myblock, which clashes with MYBLOCK and with MyBlock2, so it
  // becomes Myblock3. A caption of only spaces passes the empty check but leaves no characters, so
  // it falls back to Item. 1 2 3 also falls back to Item, which is now taken, so it becomes Item2.
  // The last My Block skips 2 and 3 and becomes MyBlock4.
  EXPECT_EQ(names, (QStringList{"MyBlock2", "Myblock3", "Item", "Item2", "MyBlock4"}));
  // Five separate files show that no save overwrote an earlier one.
  EXPECT_EQ(QDir(base + QStringLiteral("/dlib_Default")).entryList(QDir::Files).size(), 5);
}

TEST_F(LibraryFolderTest, NamesAreCheckedBeforeTheyBecomePaths) {
  // The rejected names are: empty, the dot names, either path separator, a control character, a
  // leading or trailing space, a leading or trailing dot, and 101 characters.
  const QString bad[] = {QStringLiteral(""),      QStringLiteral("."),        QStringLiteral(".."),
                         QStringLiteral("a/b"),   QStringLiteral("..\\x"),    QStringLiteral("tab\there"),
                         QStringLiteral(" lead"), QStringLiteral("trail "),   QStringLiteral(".hidden"),
                         QStringLiteral("dot."),  QString(101, u'x')};
  for (const QString& name : bad) {
    // The same names are refused when creating a library and by CheckStorageName called directly.
    EXPECT_THROW(manager->CreateLibrary(name), EDiagramException) << name.toStdString();
    EXPECT_THROW(CheckStorageName(name, QStringLiteral("item")), EDiagramException) << name.toStdString();
  }
  // Rejection comes before any disk access, so the base folder was never made.
  EXPECT_FALSE(QFileInfo::exists(base)) << "nothing was created";
  EXPECT_EQ(manager->LibraryCount(), 0);
  // Inner spaces and digits are allowed; only the ends of a name are restricted.
  CheckStorageName(QStringLiteral("Ok name 1"), QStringLiteral("item"));

  TDgrLibrary* library = manager->CreateLibrary(QStringLiteral("Default"));
  TDgrLibraryItem* item = library->NewItem();
  // A name set directly skips caption derivation, so saving and deleting check it again, and
  // neither may reach a file outside the library folder.
  item->SetItemName(QStringLiteral("../../escape"));
  EXPECT_THROW(item->Save(), EDiagramException);
  EXPECT_THROW(library->DeleteItem(item), EDiagramException);
  EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/escape.dgo")));
}

TEST_F(LibraryFolderTest, FoldersAndFilesKeepTheLetterCaseFoundOnDisk) {
  // Library lookup ignores letter case, so B finds DLIB_b and the reload below uses b. Saving
  // writes back into the folder and file as they were found, instead of creating dlib_B or X.dgo
  // beside them.
  StoreItem(QStringLiteral("DLIB_b"), QStringLiteral("X.DGO"), QStringLiteral("Old"));
  manager->LoadLibraries();
  ASSERT_EQ(manager->LibraryCount(), 1);
  TDgrLibrary* library = manager->LibraryByName(QStringLiteral("B"));
  ASSERT_NE(library, nullptr);
  ASSERT_EQ(library->Count(), 1);
  TDgrLibraryItem* item = library->Items(0);
  // The item name is the file's base name, and the upper-case .DGO extension is still recognised.
  EXPECT_EQ(item->ItemName(), "X");
  EXPECT_EQ(item->Caption(), "Old");
  item->SetCaption(QStringLiteral("New"));
  item->Save();
  EXPECT_EQ(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"DLIB_b"});
  EXPECT_EQ(QDir(base + QStringLiteral("/DLIB_b")).entryList(QDir::Files), QStringList{"X.DGO"});
  // The reload reads the file again, so the new caption proves that the save went into X.DGO.
  manager->ReloadLibrary(QStringLiteral("b"));
  EXPECT_EQ(library->Items(0)->Caption(), "New");

  library->DeleteItem(library->Items(0));
  EXPECT_TRUE(QDir(base + QStringLiteral("/DLIB_b")).entryList(QDir::Files).isEmpty());
}

// Three files are set up: a good item, a valid item cut four bytes short, and plain text with no
// item header. Loading keeps going past the bad ones, lists and registers only the good item, and
// records one problem for each bad file.
TEST_F(LibraryFolderTest, DamagedItemsAreLeftOutAndReported) {
  StoreItem(QStringLiteral("dlib_L"), QStringLiteral("Good.dgo"), QStringLiteral("Good one"));
  QByteArray cut;
  {
    auto item = NewItem();
    item->SetItemName(QStringLiteral("Cut"));
    item->SetCaption(QStringLiteral("Cut short"));
    cut = WriteDgoFile(item.get());
  }
  const QString cutPath = base + QStringLiteral("/dlib_L/Cut.dgo");
  WriteBytes(cutPath, cut.left(cut.size() - 4));
  WriteBytes(base + QStringLiteral("/dlib_L/Text.dgo"), "object Item\nend\n");

  manager->LoadLibraries();
  TDgrLibrary* library = manager->LibraryByName(QStringLiteral("L"));
  ASSERT_NE(library, nullptr);
  ASSERT_EQ(library->Count(), 1);
  EXPECT_EQ(library->Items(0)->ItemName(), "Good");
  EXPECT_NE(DControlRegistry().FindByID(QStringLiteral("LIB_Good")), nullptr);
  EXPECT_EQ(DControlRegistry().FindByID(QStringLiteral("LIB_Cut")), nullptr);
  EXPECT_EQ(DControlRegistry().FindByID(QStringLiteral("LIB_Text")), nullptr);
  const QStringList problems = manager->LoadProblems();
  ASSERT_EQ(problems.size(), 2);
  // Each problem starts with the file path and a colon; for the cut file only this prefix is
  // checked, not the message.
  EXPECT_TRUE(problems[0].startsWith(cutPath + QStringLiteral(": "))) << problems[0].toStdString();
  EXPECT_TRUE(problems[1].contains(QStringLiteral("Text.dgo: Invalid stream format"))) << problems[1].toStdString();
  // Loading does not rewrite or repair a file it could not read.
  EXPECT_EQ(FileBytes(cutPath), cut.left(cut.size() - 4)) << "a damaged item is not modified";

  // Loading one item over another: a damaged file leaves it as it was.
  TDgrLibraryItem* good = library->Items(0);
  // The good item is pointed at the cut file. The failed load throws a filer error and the caption
  // keeps its old value, so the item is not left half-overwritten.
  good->SetItemName(QStringLiteral("Cut"));
  good->SetStoragePath(cutPath);
  EXPECT_THROW(filer->LoadItem(good), EFilerError);
  EXPECT_EQ(good->Caption(), "Good one");
}

// The registry ID comes from the file name, LIB_FileName, not from the name stored in the file.
// The entry carries the caption, the block class, the item's data and no glyph.
TEST_F(LibraryFolderTest, ReadingAnItemRegistersItUnderItsFileNameOnly) {
  StoreItem(QStringLiteral("dlib_L"), QStringLiteral("FileName.dgo"), QStringLiteral("C"), QStringLiteral("Stored"));
  manager->LoadLibraries();
  EXPECT_EQ(DControlRegistry().FindByID(QStringLiteral("LIB_Stored")), nullptr);
  const TRegDControl* entry = DControlRegistry().FindByID(QStringLiteral("LIB_FileName"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Caption(), "C");
  EXPECT_EQ(entry->DControlClass(), &TDiagramBlock::staticMetaObject);
  EXPECT_FALSE(entry->Data().isEmpty());
  EXPECT_FALSE(entry->UseGlyph());
}

TEST_F(LibraryFolderTest, ReadOnlyFoldersAreListedButNotWritten) {
  const QString shared = temp.path() + QStringLiteral("/shared");
  // Each extra folder is a path with a read-only flag; this one is read-only.
  filer->SetExtraFolders({{shared, true}});
  {
    auto item = NewItem();
    item->SetItemName(QStringLiteral("Shipped"));
    item->SetCaption(QStringLiteral("Shipped"));
    WriteBytes(shared + QStringLiteral("/dlib_Basic/Shipped.dgo"), WriteDgoFile(item.get()));
  }
  StoreItem(QStringLiteral("dlib_Mine"), QStringLiteral("Own.dgo"), QStringLiteral("Own"));
  manager->LoadLibraries();
  QStringList names;
  manager->GetLibraryNames(names);
  // Libraries from the base folder are listed first, then those from the extra folder.
  EXPECT_EQ(names, (QStringList{"Mine", "Basic"}));
  TDgrLibrary* basic = manager->LibraryByName(QStringLiteral("basic"));
  ASSERT_NE(basic, nullptr);
  EXPECT_TRUE(basic->ReadOnly());
  ASSERT_EQ(basic->Count(), 1);
  EXPECT_NE(DControlRegistry().FindByID(QStringLiteral("LIB_Shipped")), nullptr);
  // Saving an item, deleting an item and deleting a library all throw for the read-only library,
  // and its file stays in place.
  EXPECT_THROW(basic->Items(0)->Save(), EDiagramException);
  EXPECT_THROW(basic->DeleteItem(basic->Items(0)), EDiagramException);
  EXPECT_THROW(manager->DeleteLibrary(QStringLiteral("Basic")), EDiagramException);
  EXPECT_TRUE(QFileInfo::exists(shared + QStringLiteral("/dlib_Basic/Shipped.dgo")));
  TDgrLibrary* made = manager->CreateLibrary(QStringLiteral("New"));
  // New libraries always go to the base folder, even when extra folders are set.
  EXPECT_TRUE(QFileInfo(base + QStringLiteral("/dlib_New")).isDir()) << "new libraries go to the writable folder";
  EXPECT_FALSE(made->ReadOnly());
}

}  // namespace
