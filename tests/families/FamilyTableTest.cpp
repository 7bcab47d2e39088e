// Every registered family kind, row by row (FamilyKindsTable): the registry entry, what a
// new element is, its pictures against stored references in both drawing routes, a hit-test
// grid against its outline and byte-equal text and binary round trips.
//
// Reference pictures live in references/; DIAGRAM_UPDATE_REFERENCES=1 rewrites them (look at
// every changed one before committing it).

#include "FamilyKindsTable.h"

#include "document/ControlRegistry.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/Lines.h"
#include "elements/StretchHandles.h"
#include "families/DiagramFamilies.h"
#include "library/PaletteImages.h"
#include "platform/Published.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTransform>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string RowName(const ::testing::TestParamInfo<TKindRow>& info) { return info.param.Id; }

// Rows set ClassName only when the class differs from the ID, so the ID serves as the expected
// class name otherwise.
const char* ClassNameOf(const TKindRow& row) { return row.ClassName ? row.ClassName : row.Id; }

struct FamilyKinds : ::testing::TestWithParam<TKindRow> {
  static void SetUpTestSuite() { RegisterDiagramFamilies(); }
  QWidget form;
  TvxDiagram* diagram = Create<TvxDiagram>(&form);

  // The diagram gets a fixed 400 by 400 size before each test, for the elements inserted at the
  // default points.
  void SetUp() override { diagram->resize(400, 400); }

  // A new element of the row's kind, inserted by a click at (x, y) (a line: dragged to x2, y2).
  TDiagramControl* Insert(double x = 40, double y = 40, double x2 = 200, double y2 = 120) {
    TDiagramControl* element = CreateDControlByID(diagram, QString::fromLatin1(GetParam().Id));
    element->SetDiagram(diagram);
    TControlInsertInfo info;
    info.Action = iaInserted;
    // Blocks are placed by a click at P1 and take their kind's default size; lines are dragged
    // from P1 to P2, which is how both kinds are inserted.
    info.Clicked = !GetParam().IsLine;
    info.P1 = {x, y};
    info.P2 = {x2, y2};
    element->ControlInserting(info);
    return element;
  }
  TCustomDiagramBlock* InsertBlock(double x = 40, double y = 40) {
    auto* block = qobject_cast<TCustomDiagramBlock*>(Insert(x, y));
    // A kind that is not a block yields nullptr and a failed expectation instead of a crash here.
    EXPECT_NE(block, nullptr);
    return block;
  }
};

TEST_P(FamilyKinds, RegistryEntryAndPalettePlace) {
  const TKindRow& row = GetParam();
  const TRegDControl* entry = DControlRegistry().FindByID(QString::fromLatin1(row.Id));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->DControlID(), QLatin1String(row.Id));
  EXPECT_EQ(QLatin1String(entry->DControlClass()->className()), QLatin1String(ClassNameOf(row)));
  EXPECT_EQ(entry->Caption(), QLatin1String(row.Caption));
  EXPECT_EQ(entry->Category(), QLatin1String(row.Category));
  int tabPosition = 0;
  // The palette place counts the entries of the same category that come before this one in
  // registry order: the third flowchart entry gets 2. The loop ends because the entry was found
  // above.
  for (int i = 0; DControlRegistry().Items(i) != entry; ++i)
    if (DControlRegistry().Items(i)->Category() == entry->Category()) ++tabPosition;
  EXPECT_EQ(tabPosition, row.TabPosition);
  const QImage glyph = PaletteImage(*entry);
  EXPECT_FALSE(glyph.isNull());
  // Comparing with the generic block glyph catches a kind that registered without a glyph of its
  // own.
  EXPECT_NE(glyph, GlyphResource(QStringLiteral("BLK_TCUSTOMDIAGRAMBLOCK"))) << "a glyph of its own";
}

TEST_P(FamilyKinds, NewElementLayout) {
  const TKindRow& row = GetParam();
  TDiagramControl* element = Insert();
  EXPECT_EQ(element->DControlID(), QLatin1String(row.Id));
  if (!row.IsLine) {
    auto* block = qobject_cast<TCustomDiagramBlock*>(element);
    ASSERT_NE(block, nullptr);
    // A click at (40, 40) puts the top-left corner there, so a row with Width 80 and Height 60
    // expects {40, 40, 120, 100}.
    EXPECT_EQ(block->BoundsRect(), (TSquare{40, 40, 40 + row.Width, 40 + row.Height}));
    EXPECT_EQ(block->Drawer()->OriginalRect(), row.OriginalRect);
  }
  ASSERT_EQ(element->LinkPoints()->Count(), int(row.LinkPoints.size()));
  for (size_t i = 0; i < row.LinkPoints.size(); ++i) {
    SCOPED_TRACE(i);
    const TLinkPoint* point = element->LinkPoints()->Point(int(i));
    EXPECT_EQ(point->OrPoint(), (TDot{row.LinkPoints[i].X, row.LinkPoints[i].Y}));
    EXPECT_EQ(point->Orientation(), row.LinkPoints[i].Orientation);
  }
  ASSERT_EQ(element->TextCells()->Count(), int(row.Cells.size()));
  // For lines only the cell count is compared; their cells are placed by the route.
  for (size_t i = 0; i < row.Cells.size() && !row.IsLine; ++i) EXPECT_EQ(element->TextCells()->Cell(int(i))->BoundsRect(), row.Cells[i]) << i;
  // The handles are read in the selected state, the state the row's list of visible handles
  // describes.
  element->SetSelected(true);
  std::vector<int> visible;
  for (int i = 0; i < element->Handles()->Count(); ++i)
    if (element->Handles()->Handle(i)->Visible()) visible.push_back(element->Handles()->Handle(i)->Data());
  // Lines compare only how many handles show, since their Data depends on the route.
  if (row.IsLine) EXPECT_EQ(visible.size(), row.VisibleHandles.size());
  else EXPECT_EQ(visible, row.VisibleHandles);
  std::string names;
  for (const TPublishedProperty& p : PublishedProperties(element->metaObject())) names += p.Name.toStdString() + ' ';
  std::string expected;
  for (const char* name : *row.Published) expected += std::string(name) + ' ';
  // Both lists are joined into one space-separated string, so the comparison checks order as well
  // as membership, and the failure message shows both lists side by side.
  EXPECT_EQ(names, expected);
}

// --- Pictures -------------------------------------------------------------------------------

struct TPictureCase {
  TDgrGraphicLib Lib;
  int Zoom;
  double Angle;
};

QString ReferencePath(const TKindRow& row, const TPictureCase& c) {
  // The file name joins ID, route, zoom and whole degrees: a path-route picture at zoom 150 turned
  // 30 degrees is TFlowActionBlock-path-150-30.png.
  return QStringLiteral(DIAGRAM_TEST_DATA "/references/%1-%2-%3-%4.png")
      .arg(QLatin1String(row.Id), c.Lib == dglGDI ? QStringLiteral("plain") : QStringLiteral("path"))
      .arg(c.Zoom)
      .arg(int(c.Angle));
}

// Pixels whose channels differ by more than tolerance; -1 when the sizes differ.
int DifferingPixels(const QImage& a, const QImage& b, int tolerance) {
  // -1 lets the caller tell a size mismatch from a count; the path-route branch checks for it with
  // EXPECT_GE.
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      // A pixel differs by its largest channel difference, alpha included.
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      if (d > tolerance) ++count;
    }
  return count;
}

TEST_P(FamilyKinds, PicturesMatchTheReferences) {
  const TKindRow& row = GetParam();
  // Blocks are clicked in at (20, 20); lines are dragged from there to (120, 70).
  TDiagramControl* element = Insert(20, 20, 120, 70);
  auto* block = qobject_cast<TCustomDiagramBlock*>(element);
  const bool update = qEnvironmentVariableIsSet("DIAGRAM_UPDATE_REFERENCES");
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus})
    for (const int zoom : {100, 150})
      for (const double angle : {0.0, 30.0}) {
        // Turned cases are drawn only for blocks whose row allows turning; the other kinds get
        // just the unturned pictures.
        if (angle != 0 && (!row.Turns || !block)) continue;
        const TPictureCase c{lib, zoom, angle};
        SCOPED_TRACE(ReferencePath(row, c).toStdString());
        diagram->SetGraphicLib(lib);
        diagram->SetZoom(zoom);
        if (block) block->SetAngle(angle);
        TExportFrame frame;
        // Blocks that draw beyond their bounds (stems, receding faces) are pictured whole.
        const TSquare area = block ? block->ControlRect() : TSquare{0, 0, row.Width, row.Height};
        // The square frame is the larger side times 1.3 plus 50, scaled by the zoom and rounded
        // up: a 100 by 60 area at zoom 150 gives (130 + 50) * 1.5 = 270.
        const int extent = int(std::ceil((std::max(area.Width(), area.Height()) * 1.3 + 50) * zoom / 100.0));
        // Lines get a fixed 150 by 100 frame, scaled with integer division: 225 by 150 at zoom
        // 150.
        frame.Width = row.IsLine ? 150 * zoom / 100 : extent;
        frame.Height = row.IsLine ? 100 * zoom / 100 : extent;
        if (block) {
          // The block's centre in the middle of the picture.
          const TSquare b = area;
          const double cx = (b.Left + b.Right) / 2 * zoom / 100.0;
          const double cy = (b.Top + b.Bottom) / 2 * zoom / 100.0;
          // Example at zoom 100: an area spanning 20 to 120 has its centre at 70 and an extent of
          // 180, so the offset is 90 - 70 = 20.
          frame.Offset = {int(std::lround(extent / 2.0 - cx)), int(std::lround(extent / 2.0 - cy))};
        }
        const QImage image = diagram->RenderExportImage(frame).convertToFormat(QImage::Format_ARGB32);
        const QString path = ReferencePath(row, c);
        // In update mode every picture is written and no comparison is made, so the test passes
        // whatever is drawn.
        if (update) {
          QDir().mkpath(QFileInfo(path).path());
          ASSERT_TRUE(image.save(path));
          continue;
        }
        const QImage reference(path);
        ASSERT_FALSE(reference.isNull()) << "no reference picture";
        const QImage expected = reference.convertToFormat(QImage::Format_ARGB32);
        if (lib == dglGDI) {
          // The plain route must reproduce the reference exactly.
          EXPECT_EQ(DifferingPixels(image, expected, 0), 0);
        } else {
          // Anti-aliased edges may move by a step of the blend.
          const int differing = DifferingPixels(image, expected, 24);
          EXPECT_GE(differing, 0);
          // At most one pixel in 500 may differ by more than 24 in a channel: a 270 by 270 picture
          // allows 145.
          EXPECT_LE(differing, image.width() * image.height() / 500);
        }
      }
}

// --- Hit tests ------------------------------------------------------------------------------

TEST_P(FamilyKinds, HitTestGridFollowsTheOutline) {
  const TKindRow& row = GetParam();
  if (row.IsLine) GTEST_SKIP() << "lines are hit along their route";
  TCustomDiagramBlock* block = InsertBlock(40, 40);
  for (const TDgrGraphicLib lib : {dglGDI, dglGDIPlus})
    for (const double angle : {0.0, 30.0}) {
      if (angle != 0 && !row.Turns) continue;
      const bool pathMode = lib != dglGDI;
      SCOPED_TRACE(pathMode ? "path" : "plain");
      SCOPED_TRACE(angle);
      diagram->SetGraphicLib(lib);
      block->SetAngle(angle);
      const TSquare b = block->BoundsRect();
      const QRectF r(b.Left, b.Top, b.Width(), b.Height());
      // The oracle describes the outline for the unturned bounds and the chosen route; the grid is
      // mapped into that frame instead of turning the outline.
      const TExpectedOutline outline = row.Outline(r, pathMode);
      QTransform turn;
      turn.translate(r.center().x(), r.center().y());
      turn.rotate(angle);
      turn.translate(-r.center().x(), -r.center().y());
      // turn rotates about the bounds' centre, as the block turns; its inverse carries a screen
      // point back into the unturned frame.
      const QTransform unturn = turn.inverted();
      int checked = 0;
      // The grid steps by 3 units over the bounds plus a margin of 30 on each side.
      for (int y = int(b.Top) - 30; y <= int(b.Bottom) + 30; y += 3)
        for (int x = int(b.Left) - 30; x <= int(b.Right) + 30; x += 3) {
          // The pixel's centre, in the unturned block, and its neighbourhood for the slack
          // of whole-pixel outlines.
          const QPointF centre = unturn.map(QPointF(x + 0.5, y + 0.5));
          bool surelyIn = true;
          bool surelyOut = true;
          // A point is decided only when it and its four diagonal neighbours two units away all
          // lie inside Inner (a hit) or all lie outside Outer (a miss); others fall in the slack
          // and are skipped.
          for (const QPointF d : {QPointF(0, 0), QPointF(-2, -2), QPointF(2, -2), QPointF(-2, 2), QPointF(2, 2)}) {
            surelyIn = surelyIn && outline.Inner.contains(centre + d);
            surelyOut = surelyOut && !outline.Outer.contains(centre + d);
          }
          if (!surelyIn && !surelyOut) continue;
          ++checked;
          // The turned screen point goes to the block, which must hit exactly the points judged
          // surely inside.
          EXPECT_EQ(block->PointInControl({x, y}), surelyIn) << x << ", " << y;
        }
      // Requiring more than 100 decided points keeps an empty or misplaced outline from passing
      // with nothing checked.
      EXPECT_GT(checked, 100);
    }
}

// --- Round trips ----------------------------------------------------------------------------

TEST_P(FamilyKinds, TextAndBinaryRoundTripsAreByteEqual) {
  TDiagramControl* element = Insert();
  if (auto* block = qobject_cast<TCustomDiagramBlock*>(element)) {
    // A turn and a text make the saved bytes carry more than defaults.
    block->SetAngle(30);
    if (block->HasDefaultTextCell()) block->DefaultTextCell()->SetText(QStringLiteral("Text"));
  }
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "binary");
    const QByteArray saved = diagram->SaveToBytes(text);
    QWidget otherForm;
    auto* other = Create<TvxDiagram>(&otherForm);
    other->LoadFromBytes(saved, text);
    ASSERT_EQ(other->DControlCount(), 1);
    EXPECT_EQ(QLatin1String(other->DControls(0)->metaObject()->className()), QLatin1String(ClassNameOf(GetParam())));
    EXPECT_EQ(other->DControls(0)->DControlID(), QLatin1String(GetParam().Id));
    // Saving the loaded diagram must reproduce the saved bytes exactly, so nothing is lost, added
    // or reordered on reading.
    EXPECT_EQ(other->SaveToBytes(text), saved);
  }
}

INSTANTIATE_TEST_SUITE_P(Registered, FamilyKinds, ::testing::ValuesIn(FamilyKindRows()), RowName);

TEST(FamilyRegistry, FamiliesFollowTheCoreKindsInPaletteOrder) {
  RegisterDiagramFamilies();
  RegisterDiagramFamilies();  // a second start registers nothing twice
  int previous = -1;
  // Registry indexes must rise strictly along the rows, so the table and the palette share one
  // order.
  for (const TKindRow& row : FamilyKindRows()) {
    const int index = DControlRegistry().IndexOfID(QString::fromLatin1(row.Id));
    EXPECT_GT(index, previous) << row.Id;
    previous = index;
  }
  EXPECT_EQ(DControlRegistry().IndexOfID(QStringLiteral("TFlowDecisionBlock")),
            DControlRegistry().IndexOfID(QStringLiteral("TDiagramBezier")) + 1)
      << "the flowchart family comes right after the core kinds";
  EXPECT_EQ(DControlCategories().mid(0, 3), (QStringList{"All objects", "Lines", "Flowchart"}));
}

}  // namespace
