// The file types the installation defines for the desktop: a file manager tells diagram
// files and library items by name and by their first bytes, whatever their name.
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kDiagram = QStringLiteral("application/x-diagram");
const QString kLibraryItem = QStringLiteral("application/x-diagram-library-item");

class MimeTypesTest : public ::testing::Test {
protected:
  // The definition is read from a data folder of its own, as the installation places it;
  // this must happen before anything in the process asks for a MIME type.
  static void SetUpTestSuite() {
    Folder = new QTemporaryDir;
    const QString packages = Folder->path() + QStringLiteral("/data/mime/packages");
    ASSERT_TRUE(QDir().mkpath(packages));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DIAGRAM_MIME_XML), packages + QStringLiteral("/diagram.xml")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(Folder->path() + QStringLiteral("/data")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(Folder->path() + QStringLiteral("/home")));
  }
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  static inline QTemporaryDir* Folder = nullptr;
};

struct TContentCase {
  const char* Description;
  QByteArray Bytes;
  bool Diagram;
};

TEST_F(MimeTypesTest, TellsDiagramsByTheirFirstBytes) {
  const QByteArray bom("\xEF\xBB\xBF", 3);
  const TContentCase cases[] = {
      {"named root", "object Diagram1: TvxDiagram\n  Left = 0\nend\n", true},
      {"root without name", "object TvxDiagram\nend\n", true},
      {"byte-order mark", bom + "object Diagramme\xC3\xA9: TvxDiagram\nend\n", true},
      {"binary form", "TPF0" + QByteArray(1, 10) + "TvxDiagram" + QByteArray(1, 8) + "Diagram1" + QByteArray(2, 0), true},
      {"another root class", "object Form1: TForm\nend\n", false},
      {"plain text", "The object of this note: TvxDiagram\n", false},
      {"other binary stream", "TPF0" + QByteArray(1, 6) + "TBlock" + QByteArray(2, 0), false},
  };
  QMimeDatabase database;
  for (const TContentCase& c : cases) {
    EXPECT_EQ(database.mimeTypeForData(c.Bytes).name() == kDiagram, c.Diagram) << c.Description;
  }
}

TEST_F(MimeTypesTest, TellsLibraryItemsByTheirResourceHeader) {
  QByteArray item("\xFF\x0A\x00TDGRLIBRARYITEM\x00\x30\x10\x04\x00\x00\x00TPF0", 29);
  QMimeDatabase database;
  EXPECT_EQ(database.mimeTypeForData(item).name(), kLibraryItem);
  item[3] = 'X';
  EXPECT_NE(database.mimeTypeForData(item).name(), kLibraryItem);
}

TEST_F(MimeTypesTest, TellsBothByTheirExtension) {
  QMimeDatabase database;
  EXPECT_EQ(database.mimeTypeForFile(QStringLiteral("flow.dgr"), QMimeDatabase::MatchExtension).name(), kDiagram);
  EXPECT_EQ(database.mimeTypeForFile(QStringLiteral("Switch.DGO"), QMimeDatabase::MatchExtension).name(), kLibraryItem);
}

TEST_F(MimeTypesTest, ADiagramFileWithoutItsExtensionIsStillADiagram) {
  QFile sample(QStringLiteral(DIAGRAM_TEST_DATA "/../tools/data/two-blocks.dgr"));
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  QMimeDatabase database;
  EXPECT_EQ(database.mimeTypeForData(sample.readAll()).name(), kDiagram);
}

}  // namespace
