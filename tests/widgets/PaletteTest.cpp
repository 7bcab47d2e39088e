/*
 * Tests the kind glyphs, the diagram toolbar and the categorised palette. Glyphs come from
 * TKindGlyphCache at a given scale and are checked for size, pixel ratio, painted pixels and
 * captions that keep words whole. The toolbar tests cover button order and geometry, filtering by
 * mode, and how a click sets the diagram's insert or connection state, which UpdateActions then
 * shows as checked buttons. The palette tests check category order and content and which button
 * InitiateAction shows pressed. Diagram families and mouse interaction are registered once for the
 * suite before any fixture is built.
 */
#include "WidgetsTestUtil.h"
#include "elements/Lines.h"
#include "elements/PolygonBlocks.h"
#include "elements/TextCells.h"
#include "families/DiagramFamilies.h"
#include "interaction/MouseInteraction.h"
#include "library/PaletteImages.h"
#include "widgets/DiagramButtons.h"
#include "widgets/DiagramToolBar.h"
#include "widgets/ElementGlyphs.h"

#include <QFontMetricsF>
#include <QTest>

namespace {

// Returns true at the first pixel with non-zero alpha; converting to ARGB32 first lets qAlpha read
// any source format the same way.
bool HasPaintedPixels(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(argb.pixel(x, y)) != 0) return true;
  return false;
}

// Runs of rows with ink, separated by empty rows: the lines of text in a picture.
int InkBands(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // A row counts as ink only if some pixel's alpha exceeds 64, and a band is counted where an
  // inked row follows a blank one: rows ink, ink, blank, ink give two bands.
  int bands = 0;
  bool inBand = false;
  for (int y = 0; y < argb.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < argb.width() && !ink; ++x) ink = qAlpha(argb.pixel(x, y)) > 64;
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands;
}

struct PaletteTest : LibraryFixture {
  // Runs once before the suite, so the registry holds the diagram families' kinds and mouse
  // interaction is installed for every test.
  static void SetUpTestSuite() {
    RegisterDiagramFamilies();
    InstallMouseInteraction();
  }
  PaletteTest() {
    form.resize(800, 600);
    diagram->setGeometry(0, 0, 600, 400);
    form.show();
  }
  QStringList ButtonNames(const TDiagramToolBar& bar) const {
    QStringList names;
    for (TDiagramButton* button : bar.ButtonList()) names << button->objectName();
    return names;
  }
  // Registry IDs whose category matches exactly, in registry order, for comparison with toolbar
  // buttons.
  static QStringList IdsOfCategory(const QString& category) {
    QStringList ids;
    for (int i = 0; i < DControlRegistry().Count(); ++i)
      if (DControlRegistry().Items(i)->Category() == category) ids << DControlRegistry().Items(i)->DControlID();
    return ids;
  }
};

// Scale 1 gives 24x24 pixels and scale 2 gives 48x48 with a device pixel ratio of 2, the same
// logical size; every kind must paint something at both.
TEST_F(PaletteTest, EveryRegisteredKindHasAGlyphAtOneAndTwoTimesScale) {
  TKindGlyphCache normal(1), doubled(2);
  for (int i = 0; i < DControlRegistry().Count(); ++i) {
    const TRegDControl& entry = *DControlRegistry().Items(i);
    const QImage one = normal.Glyph(entry);
    const QImage two = doubled.Glyph(entry);
    EXPECT_EQ(one.size(), QSize(24, 24)) << entry.DControlID().toStdString();
    EXPECT_EQ(two.size(), QSize(48, 48)) << entry.DControlID().toStdString();
    EXPECT_EQ(two.devicePixelRatio(), 2);
    EXPECT_TRUE(HasPaintedPixels(one)) << entry.DControlID().toStdString();
    EXPECT_TRUE(HasPaintedPixels(two)) << entry.DControlID().toStdString();
  }
}

TEST_F(PaletteTest, GlyphCaptionsShrinkRatherThanBreakInsideAWord) {
  struct TCase {
    const char* Caption;
    int MostLines;
  };
  for (const TCase& c : {TCase{"Text", 1}, TCase{"Text block", 2}, TCase{"Start here", 2}}) {
    SCOPED_TRACE(c.Caption);
    // A glyph-sized diagram; the block starts at 120x40, FitLastBlock(1) fits it to the glyph at
    // scale 1, then KeepCaptionWordsWhole adjusts the caption.
    TGlyphDiagram glyph(kGlyphSize);
    auto* block = Create<TTextBlock>(glyph.Diagram());
    block->SetBoundsRect({0, 0, 120, 40});
    block->SetDiagram(glyph.Diagram());
    TTextCell* cell = block->TextCells()->Cell(0);
    cell->SetText(QString::fromLatin1(c.Caption));
    glyph.FitLastBlock(1);
    KeepCaptionWordsWhole(*block);
    const QFontMetricsF metrics(cell->Font()->ToQFont());
    // No word may be wider than the block, so the caption is shrunk instead of a word being split
    // across lines.
    for (const QString& word : cell->Text().split(QLatin1Char(' ')))
      EXPECT_LE(metrics.horizontalAdvance(word), block->Width()) << word.toStdString();
    // Ink bands in the scale-2 render count the caption's text lines: one-word Text must take one
    // line, the two-word captions at most two.
    const int bands = InkBands(glyph.Render(2, true));
    EXPECT_GE(bands, 1);
    EXPECT_LE(bands, c.MostLines);
  }
}

TEST_F(PaletteTest, BlockAndLineGlyphsAreDrawnAtTheScaleNotEnlarged) {
  for (const char* id : {"TDiagramBlock", "TDiagramLine", "TDiagramSideLine", "TDiagramPolyLine", "TDiagramArc",
                         "TDiagramBezier"}) {
    SCOPED_TRACE(id);
    const TRegDControl& kind = *DControlRegistry().FindByID(QString::fromLatin1(id));
    TKindGlyphCache normal(1), doubled(2);
    // The 2x glyph must differ from the 1x glyph enlarged by either filter and from the scaled
    // palette picture, so it was painted at 48 pixels.
    const QImage drawn = doubled.Glyph(kind).convertToFormat(QImage::Format_ARGB32);
    for (const auto mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
      const QImage enlarged = normal.Glyph(kind).scaled(48, 48, Qt::IgnoreAspectRatio, mode);
      EXPECT_NE(drawn, enlarged.convertToFormat(QImage::Format_ARGB32));
    }
    // Not the picture of the palette resources either: the kind painted itself.
    const QImage picture = PaletteImage(kind).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    EXPECT_NE(drawn, picture.convertToFormat(QImage::Format_ARGB32));
    // Two calls return images over the same pixel buffer, so the cache draws each kind once.
    EXPECT_EQ(&normal.Glyph(kind).constBits()[0], &normal.Glyph(kind).constBits()[0]);  // drawn once, shared
  }
}

TEST_F(PaletteTest, ObjectsToolBarLaysOutFixedButtonsThenKinds) {
  TDiagramToolBar bar(&form);
  bar.SetDiagram(diagram);
  const QStringList names = ButtonNames(bar);
  ASSERT_GE(names.size(), 4);
  // Delete and CancelInsert come first, then the kinds in registry order, starting with
  // TDiagramBlock.
  EXPECT_EQ(names.mid(0, 3), QStringList({QStringLiteral("Delete"), QStringLiteral("CancelInsert"),
                                          QStringLiteral("TDiagramBlock")}));
  EXPECT_TRUE(names.contains(QStringLiteral("TDiagramSideLine")));
  // Buttons are 29 pixels: the fixed ones sit at 0 and 34, leaving 5 pixels before the kinds at
  // 68, which then pack edge to edge (68 + 29 = 97).
  EXPECT_EQ(bar.ButtonList()[0]->geometry(), QRect(0, 0, 29, 29));
  EXPECT_EQ(bar.ButtonList()[1]->geometry(), QRect(34, 0, 29, 29));
  EXPECT_EQ(bar.ButtonList()[2]->geometry(), QRect(68, 0, 29, 29));
  EXPECT_EQ(bar.ButtonList()[3]->geometry(), QRect(97, 0, 29, 29));
  // One action per registered kind plus the two fixed ones.
  EXPECT_EQ(bar.ActionList().size(), size_t(DControlRegistry().Count() + 2));
  EXPECT_EQ(bar.ButtonList()[2]->toolTip(), DControlRegistry().Items(0)->Caption());

  // The lowercase name still selects the nine Flowchart kinds, and only those follow the two fixed
  // buttons, in registry order.
  bar.SetCategory(QStringLiteral("flowchart"));
  const QStringList flowchart = ButtonNames(bar);
  EXPECT_EQ(flowchart.size(), 2 + IdsOfCategory(QStringLiteral("Flowchart")).size());
  EXPECT_EQ(IdsOfCategory(QStringLiteral("Flowchart")).size(), 9);
  EXPECT_EQ(flowchart.mid(2), IdsOfCategory(QStringLiteral("Flowchart")));

  // Aligned to the left edge the bar runs vertically: the first kind moves from x 68 to y 68.
  bar.SetAlign(Qt::LeftEdge);
  EXPECT_EQ(bar.ButtonList()[2]->geometry(), QRect(0, 68, 29, 29));

  // The fixed buttons show a picture too, also after their actions changed.
  bar.UpdateActions();
  for (TDiagramButton* button : {bar.ButtonList()[0], bar.ButtonList()[1]}) {
    SCOPED_TRACE(button->objectName().toStdString());
    const QPixmap pixmap = button->icon().pixmap(QSize(24, 24));
    ASSERT_FALSE(pixmap.isNull());
    const QImage image = pixmap.toImage();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) != 0;
    // Each fixed button's 24x24 icon must have more than 40 painted pixels.
    EXPECT_GT(painted, 40);
  }
}

TEST_F(PaletteTest, ModeDecidesWhetherBlocksShow) {
  TDiagramToolBar bar(&form);
  // In the default mode asking for lines alone also turns blocks on; in connections mode blocks
  // are dropped even when asked for.
  bar.SetButtons(dbLines);
  EXPECT_EQ(bar.Buttons(), TDiagramBarButtons(dbLines | dbBlocks));
  bar.SetMode(tmConnections);
  EXPECT_EQ(bar.Buttons(), TDiagramBarButtons(dbLines));
  bar.SetButtons(dbLines | dbBlocks);
  EXPECT_EQ(bar.Buttons(), TDiagramBarButtons(dbLines));
}

TEST_F(PaletteTest, ConnectionsToolBarPicksTheLineKindOfNewLinks) {
  TDiagramToolBar bar(&form);
  bar.SetMode(tmConnections);
  bar.SetButtons(dbLines);
  bar.SetDiagram(diagram);
  // A connections bar holds only kinds registered as line classes.
  for (TDiagramButton* button : bar.ButtonList())
    EXPECT_NE(RegisteredLineClass(button->objectName()), nullptr) << button->objectName().toStdString();
  TDiagramButton* side = bar.FindButton(QStringLiteral("TDiagramSideLine"));
  ASSERT_NE(side, nullptr);
  // Clicking a line button sets the diagram's line kind for new connections, UpdateActions shows
  // it checked, and a second click clears the kind to empty.
  side->click();
  EXPECT_EQ(diagram->ConnectionLineId(), QStringLiteral("TDiagramSideLine"));
  bar.UpdateActions();
  EXPECT_TRUE(side->isChecked());
  side->click();
  EXPECT_TRUE(diagram->ConnectionLineId().isEmpty());
}

TEST_F(PaletteTest, AKindButtonStartsInsertingAndShowsPressed) {
  TDiagramToolBar bar(&form);
  bar.SetDiagram(diagram);
  TDiagramButton* block = bar.FindButton(QStringLiteral("TDiagramBlock"));
  TDiagramButton* cancel = bar.FindButton(QStringLiteral("CancelInsert"));
  // With nothing being inserted CancelInsert is the pressed button; clicking a kind starts
  // inserting it, and the check marks follow only after UpdateActions.
  EXPECT_TRUE(cancel->isChecked());
  block->click();
  ASSERT_NE(diagram->InsertDControl(), nullptr);
  bar.UpdateActions();
  EXPECT_TRUE(block->isChecked());
  EXPECT_FALSE(cancel->isChecked());
  cancel->click();
  EXPECT_EQ(diagram->InsertDControl(), nullptr);
  bar.UpdateActions();
  EXPECT_FALSE(block->isChecked());
  EXPECT_TRUE(cancel->isChecked());
}

TEST_F(PaletteTest, LibraryChangesRebuildActionsEvenAtTheSameCount) {
  TDiagramToolBar bar(&form);
  bar.SetDiagram(diagram);
  TDgrLibraryItem* first = AddItem(QStringLiteral("Parts"), QStringLiteral("Gear"), QStringLiteral("My parts"));
  diagram->RefreshToolbars();
  ASSERT_NE(bar.FindButton(first->ControlID()), nullptr);
  const size_t count = bar.ActionList().size();

  // Swapping one library item for another keeps the action count equal, yet the bar must rebuild:
  // the old ID loses its button and the new one gets a button that inserts it.
  first->UnregisterItem();
  TDgrLibraryItem* second = AddItem(QStringLiteral("Parts"), QStringLiteral("Wheel"), QStringLiteral("My parts"));
  diagram->RefreshToolbars();
  EXPECT_EQ(bar.ActionList().size(), count);
  EXPECT_EQ(bar.FindButton(first->ControlID()), nullptr);
  TDiagramButton* button = bar.FindButton(second->ControlID());
  ASSERT_NE(button, nullptr);
  button->click();
  ASSERT_NE(diagram->InsertDControl(), nullptr);
  EXPECT_EQ(diagram->InsertDControl()->DControlID(), second->ControlID());
  // Ends the insertion so the diagram is left idle.
  diagram->CancelInsertingBlock();
}

TEST_F(PaletteTest, PaletteCategoriesAreSortedWithBasicAndLibraryCategories) {
  AddItem(QStringLiteral("Parts"), QStringLiteral("Gear"), QStringLiteral("My parts"));
  TDiagramButtons palette(&form);
  palette.SetDiagram(diagram);
  const QStringList categories = palette.DiagramCategories();
  // Categories come sorted without regard to case, so the library's My parts sits straight after
  // Lines; All Objects is absent by default.
  QStringList sorted = categories;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(categories, sorted);
  for (const QString& name : {QStringLiteral("Basic"), QStringLiteral("Data Flow"), QStringLiteral("Electric"),
                              QStringLiteral("Flowchart"), QStringLiteral("Lines"), QStringLiteral("My parts")})
    EXPECT_TRUE(categories.contains(name)) << name.toStdString();
  EXPECT_EQ(categories.indexOf(QStringLiteral("My parts")), categories.indexOf(QStringLiteral("Lines")) + 1);
  EXPECT_FALSE(categories.contains(QStringLiteral("All Objects")));
  ASSERT_EQ(palette.Categories().size(), size_t(categories.size()));

  QStringList basic;
  // Basic holds these four kinds in this order, and its section starts collapsed.
  for (TDiagramButtonItem* item : palette.FindCategory(QStringLiteral("Basic"))->Items()) basic << item->DControlID();
  EXPECT_EQ(basic, QStringList({QStringLiteral("TDiagramBlock"), QStringLiteral("TDiagramLineJoin"),
                                QStringLiteral("TTextBlock"), QStringLiteral("TPolygonBlock")}));
  EXPECT_TRUE(palette.FindCategory(QStringLiteral("Basic"))->Collapsed());
  TDiagramButtonItem* item = palette.FindCategory(QStringLiteral("Basic"))->Items().front();
  // Palette buttons share the toolbar's 29-pixel size and 24-pixel icons, and the tooltip is the
  // kind's ID.
  EXPECT_EQ(item->size(), QSize(29, 29));
  EXPECT_EQ(item->iconSize(), QSize(24, 24));
  EXPECT_EQ(item->toolTip(), QStringLiteral("TDiagramBlock"));
  EXPECT_TRUE(HasPaintedPixels(item->Glyph()));

  // With All Objects shown and empty categories hidden, Populate rebuilds: All Objects leads and
  // holds every registered kind, and no Basic section is expected.
  palette.SetShowAllObjects(true);
  palette.SetShowEmptyCategory(false);
  palette.Populate();
  EXPECT_EQ(palette.DiagramCategories().first(), QStringLiteral("All Objects"));
  EXPECT_EQ(palette.FindCategory(QStringLiteral("All Objects"))->Items().size(), size_t(DControlRegistry().Count()));
  EXPECT_EQ(palette.FindCategory(QStringLiteral("Basic")), nullptr);
}

TEST_F(PaletteTest, PaletteClickInsertsAndTheLastButtonOfTheKindShowsPressed) {
  TDiagramButtons palette(&form);
  palette.SetShowAllObjects(true);
  palette.SetKeepInsertingMode(dkmAlways);
  palette.SetDiagram(diagram);
  palette.ExpandAll();
  TDiagramButtonItem* basicBlock = palette.FindCategory(QStringLiteral("Basic"))->Items().front();
  basicBlock->click();
  ASSERT_NE(diagram->InsertDControl(), nullptr);
  EXPECT_EQ(diagram->InsertDControl()->DControlID(), QStringLiteral("TDiagramBlock"));
  // InitiateAction runs the idle sync that picks the pressed button from the kind the diagram is
  // inserting.
  palette.InitiateAction();
  ASSERT_NE(palette.SelectedItem(), nullptr);
  EXPECT_EQ(palette.SelectedItem()->DControlID(), QStringLiteral("TDiagramBlock"));
  // "Basic" sorts after "All Objects": the later button of the kind is the pressed one.
  EXPECT_EQ(palette.SelectedItem(), basicBlock);
  EXPECT_FALSE(palette.FindCategory(QStringLiteral("All Objects"))->Items().front()->isChecked());
  // Once the insertion is cancelled, the next sync leaves no button selected.
  diagram->CancelInsertingBlock();
  palette.InitiateAction();
  EXPECT_EQ(palette.SelectedItem(), nullptr);
}

}  // namespace
