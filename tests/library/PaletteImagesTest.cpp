/*
 * Tests how the palette picks an image for a registered element kind and where the program looks
 * for library folders. PaletteImage tries its sources in this order: a tool-bar image chosen by
 * index, the entry's own glyph when UseGlyph is set, a resource named after the ID, one named
 * after the class, and finally the generic block glyph. The test adds the sources one at a time
 * and checks that each added source wins over those already present. The folder tests build
 * program, user and shared folders under a temporary directory.
 */
#include "LibraryTestUtil.h"
#include "document/ControlRegistry.h"
#include "document/DiagramLibrary.h"
#include "elements/Lines.h"
#include "library/LibraryFolders.h"
#include "library/PaletteImages.h"

#include <QTemporaryDir>

namespace {

QImage Filled(QRgb color, int size = 8) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  return image;
}

struct PaletteImagesTest : ::testing::Test {
  static void SetUpTestSuite() { InitializeDiagramLibrary(); }
  TRegDControl entry;
  PaletteImagesTest() {
    entry.SetDControlID(QStringLiteral("PaletteTest_Kind"));
    entry.SetDControlClass(&TDiagramLine::staticMetaObject);
  }
};

TEST_F(PaletteImagesTest, TheFirstSourceThatHasAnImageWins) {
  const QImage generic = GlyphResource(QStringLiteral("BLK_TCUSTOMDIAGRAMBLOCK"));
  const QImage lineGlyph = GlyphResource(QStringLiteral("blk_tdiagramline"));
  ASSERT_FALSE(generic.isNull());
  ASSERT_FALSE(lineGlyph.isNull());
  EXPECT_NE(generic, lineGlyph);

  EXPECT_EQ(PaletteImage(entry), lineGlyph) << "by class name";
  // The resource is registered in upper case and still matches the mixed-case ID, so the lookup
  // ignores letter case.
  RegisterGlyphResource(QStringLiteral("BLK_PALETTETEST_KIND"), Filled(0xFF0000FF));
  EXPECT_EQ(PaletteImage(entry).pixel(1, 1), 0xFF0000FFu) << "by ID before the class";

  TPicture glyph;
  TBitmap bitmap(5, 5);
  QImage green(5, 5, QImage::Format_RGB32);
  green.fill(qRgb(0, 255, 0));
  bitmap.SetImage(green);
  glyph.SetGraphic(&bitmap);
  entry.SetGlyph(&glyph);
  EXPECT_EQ(PaletteImage(entry).pixel(1, 1), 0xFF0000FFu) << "a glyph counts only with UseGlyph";
  entry.SetUseGlyph(true);
  EXPECT_EQ(PaletteImage(entry).size(), QSize(5, 5));
  EXPECT_EQ(PaletteImage(entry).pixel(1, 1), qRgb(0, 255, 0));

  // Yellow with its first column fully transparent.
  QImage halfClear = Filled(0xFFFFFF00);
  for (int y = 0; y < 8; ++y) halfClear.setPixel(0, y, 0);
  // The callback maps this entry to index 1, the half-transparent image, and every other entry to
  // -1.
  TToolBarImages toolBar{[](const TRegDControl& e) { return e.DControlID() == "PaletteTest_Kind" ? 1 : -1; },
                         {Filled(0xFF000000), halfClear}};
  const QImage fromToolBar = PaletteImage(entry, &toolBar);
  EXPECT_EQ(fromToolBar.pixel(3, 3), 0xFFFFFF00u);
  // Transparent pixels come out magenta, so the tool-bar image is drawn onto a magenta background.
  EXPECT_EQ(fromToolBar.pixel(0, 3), 0xFFFF00FFu) << "drawn on magenta";
  // Index 7 is beyond the two-image list, so the next source, the glyph, is used.
  toolBar.OnGetImageIndex = [](const TRegDControl&) { return 7; };  // outside the list
  EXPECT_EQ(PaletteImage(entry, &toolBar).pixel(1, 1), qRgb(0, 255, 0));

  TRegDControl unknown;
  unknown.SetDControlID(QStringLiteral("PaletteTest_Unknown"));
  EXPECT_EQ(PaletteImage(unknown), generic);
}

TEST_F(PaletteImagesTest, EveryCoreKindAndToolBarButtonHasAGlyph) {
  const TRegDControls& registry = DControlRegistry();
  // Each of the first nine registry entries needs a BLK_ resource named after its ID, and so do
  // the two tool-bar buttons below.
  for (int i = 0; i < 9; ++i) {
    const QString name = QStringLiteral("BLK_") + registry.Items(i)->DControlID();
    EXPECT_FALSE(GlyphResource(name).isNull()) << name.toStdString();
  }
  EXPECT_FALSE(GlyphResource(QStringLiteral("BLK_CANCELINSERT")).isNull());
  EXPECT_FALSE(GlyphResource(QStringLiteral("BLK_DELETE")).isNull());
}

TEST(LibraryFolders, UserFolderAlwaysOthersWhenTheyExist) {
  QTemporaryDir temp;
  const QString exe = temp.path() + QStringLiteral("/bin");
  const QString user = temp.path() + QStringLiteral("/user");
  const QString shared = temp.path() + QStringLiteral("/share");
  QDir().mkpath(exe);

  // The user folder's Libraries subfolder is always the writable folder, even before it exists.
  // The program's and the shared folders are added only when their Libraries folder exists. The
  // user folder, though also passed among the shared folders, is not repeated among the others.
  TLibraryFolders folders = LibraryFoldersFor(exe, user, {shared, user});
  EXPECT_EQ(folders.UserFolder, user + QStringLiteral("/Libraries"));
  EXPECT_TRUE(folders.Others.empty()) << "neither the program's nor the shared folder exists";

  QDir().mkpath(exe + QStringLiteral("/Libraries"));
  QDir().mkpath(shared + QStringLiteral("/Libraries"));
  QDir().mkpath(user + QStringLiteral("/Libraries"));
  folders = LibraryFoldersFor(exe, user, {shared, user});
  ASSERT_EQ(folders.Others.size(), 2u);
  EXPECT_EQ(folders.Others[0].Path, exe + QStringLiteral("/Libraries"));
  EXPECT_EQ(folders.Others[1].Path, shared + QStringLiteral("/Libraries"));
  // The shared folder's libraries are marked read-only.
  EXPECT_TRUE(folders.Others[1].ReadOnly);

  TFreeing<TDgrLibraryFolderFiler> filer{Create<TDgrLibraryFolderFiler>()};
  // UseLibraryFolders creates the missing user folder, makes it the filer's base folder and passes
  // the program's folder as the one extra folder.
  UseLibraryFolders(*filer, LibraryFoldersFor(exe, temp.path() + QStringLiteral("/new-user"), {}));
  EXPECT_TRUE(QFileInfo(temp.path() + QStringLiteral("/new-user/Libraries")).isDir());
  EXPECT_EQ(filer->BaseFolder(), temp.path() + QStringLiteral("/new-user/Libraries"));
  EXPECT_EQ(filer->ExtraFolders().size(), 1u);
}

TEST(LibraryFolders, TheInstallationsDataFolderIsBesideTheProgramsFolder) {
  // For a program folder ending in bin, the data folder is share/diagram beside it.
  EXPECT_EQ(InstalledDataFolder(QStringLiteral("/opt/diagram/bin")), QStringLiteral("/opt/diagram/share/diagram"));
}

}  // namespace
