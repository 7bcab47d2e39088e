/*
 * Tests the registry of diagram element kinds that InitializeDiagramLibrary fills: the core
 * entries in palette order, lookup that ignores case, re-registration in place, the category list,
 * creating elements by ID, and choosing the connection line class. Entries registered here stay in
 * the registry, except the library entry that its test removes. For that reason the tests use
 * their own RegTest_ IDs and check counts loosely where other tests may have added kinds. Each
 * test gets a fresh form that owns a diagram.
 */
#include "document/ControlRegistry.h"
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/LineJoin.h"
#include "elements/Lines.h"
#include "elements/PolygonBlocks.h"
#include "platform/Exceptions.h"
#include "platform/Pictures.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct ControlRegistryTest : ::testing::Test {
  // Runs once for the suite, so the core kinds are registered before any test reads the registry.
  static void SetUpTestSuite() { InitializeDiagramLibrary(); }
  QWidget form;
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
};

// A kind registered only by the tests below.
class TRegistryTestBlock : public TDiagramBlock {
  Q_OBJECT
public:
  explicit TRegistryTestBlock(QObject* owner = nullptr) : TDiagramBlock(owner) {}
};

TEST_F(ControlRegistryTest, CoreKindsComeFirstInPaletteOrder) {
  struct TExpected {
    const char* Id;
    const QMetaObject* Class;
    const char* Caption;
    const char* Category;
  };
  // Lists the nine core kinds in palette order. Only the line kinds carry the Lines category, and
  // the first two keep their class name as caption.
  const TExpected expected[] = {
      {"TDiagramBlock", &TDiagramBlock::staticMetaObject, "TDiagramBlock", ""},
      {"TDiagramLineJoin", &TDiagramLineJoin::staticMetaObject, "TDiagramLineJoin", ""},
      {"TTextBlock", &TTextBlock::staticMetaObject, "Text", ""},
      {"TDiagramLine", &TDiagramLine::staticMetaObject, "Line", "Lines"},
      {"TDiagramSideLine", &TDiagramSideLine::staticMetaObject, "Side line", "Lines"},
      {"TDiagramPolyLine", &TDiagramPolyLine::staticMetaObject, "Poly line", "Lines"},
      {"TPolygonBlock", &TPolygonBlock::staticMetaObject, "Polygon", ""},
      {"TDiagramArc", &TDiagramArc::staticMetaObject, "Arc", "Lines"},
      {"TDiagramBezier", &TDiagramBezier::staticMetaObject, "Bezier", "Lines"},
  };
  const TRegDControls& registry = DControlRegistry();
  // Other tests append kinds, so only the core prefix is checked.
  ASSERT_GE(registry.Count(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
    const TRegDControl* entry = registry.Items(i);
    SCOPED_TRACE(expected[i].Id);
    EXPECT_EQ(entry->DControlID(), expected[i].Id);
    EXPECT_EQ(entry->DControlClass(), expected[i].Class);
    EXPECT_EQ(entry->Caption(), expected[i].Caption);
    EXPECT_EQ(entry->Category(), expected[i].Category);
    EXPECT_TRUE(entry->Data().isEmpty());
    EXPECT_TRUE(IsClassRegistered(entry->DControlID()));
  }
  InitializeDiagramLibrary();  // a second start registers nothing twice
  // TDiagramBezier, the ninth core kind, is still at index 8 after the repeated start.
  EXPECT_EQ(registry.IndexOfID(QStringLiteral("TDiagramBezier")), 8);
  // The category list starts with the All objects entry, then lists categories in registry order,
  // here Lines first.
  EXPECT_EQ(DControlCategories().mid(0, 2), (QStringList{"All objects", "Lines"}));
}

TEST_F(ControlRegistryTest, LookupIgnoresLetterCase) {
  // A lower-case ID finds the entry, which still reports the spelling it was registered with.
  const TRegDControl* line = DControlRegistry().FindByID(QStringLiteral("tdiagramline"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->DControlID(), "TDiagramLine");
  EXPECT_EQ(DControlRegistry().FindByID(QStringLiteral("NoSuchKind")), nullptr);
}

TEST_F(ControlRegistryTest, EmptyIdAndCaptionBecomeTheClassName) {
  // With no arguments, the class name serves as both ID and caption, and the category stays empty.
  TRegDControl* entry = RegisterDControl<TRegistryTestBlock>();
  EXPECT_EQ(entry->DControlID(), "TRegistryTestBlock");
  EXPECT_EQ(entry->Caption(), "TRegistryTestBlock");
  EXPECT_EQ(entry->Category(), "");
  EXPECT_TRUE(IsClassRegistered(QStringLiteral("TRegistryTestBlock"))) << "the stream can create it by name";
}

TEST_F(ControlRegistryTest, ReRegisteringUpdatesInPlaceAndKeepsGlyphAndData) {
  TRegDControl* first = RegisterDControl<TRegistryTestBlock>(QStringLiteral("RegTest_Kind"), QStringLiteral("One"),
                                                             QStringLiteral("Cat A"));
  const int index = DControlRegistry().IndexOfID(QStringLiteral("RegTest_Kind"));
  const int count = DControlRegistry().Count();
  TBitmap bitmap(4, 4);
  TPicture glyph;
  glyph.SetGraphic(&bitmap);
  first->SetGlyph(&glyph);
  first->SetUseGlyph(true);

  // The same ID in other letter case, with another class and an empty caption and category,
  // returns the existing entry at the same index. The ID spelling and the class are replaced, and
  // the caption falls back to the new ID. The glyph set above and UseGlyph survive.
  TRegDControl* again = RegisterDControl<TDiagramArc>(QStringLiteral("REGTEST_KIND"), QString(), QString());
  EXPECT_EQ(again, first);
  EXPECT_EQ(DControlRegistry().Count(), count);
  EXPECT_EQ(DControlRegistry().IndexOfID(QStringLiteral("regtest_kind")), index);
  EXPECT_EQ(again->DControlID(), "REGTEST_KIND");
  EXPECT_EQ(again->DControlClass(), &TDiagramArc::staticMetaObject);
  EXPECT_EQ(again->Caption(), "REGTEST_KIND");
  EXPECT_EQ(again->Category(), "") << "an empty category is stored as empty";
  EXPECT_TRUE(again->UseGlyph());
  EXPECT_EQ(again->Glyph()->Width(), 4);
}

TEST_F(ControlRegistryTest, CategoriesInFirstOccurrenceOrderWithoutDuplicates) {
  // Categories are merged ignoring case and keep the first spelling seen, listed in order of first
  // occurrence. So lines joins the core Lines, ZETA joins Zeta, and Zeta comes before Alpha
  // although it sorts after it.
  RegisterDControl<TRegistryTestBlock>(QStringLiteral("RegTest_C1"), {}, QStringLiteral("Zeta"));
  RegisterDControl<TRegistryTestBlock>(QStringLiteral("RegTest_C2"), {}, QStringLiteral("lines"));
  RegisterDControl<TRegistryTestBlock>(QStringLiteral("RegTest_C3"), {}, QStringLiteral("ZETA"));
  RegisterDControl<TRegistryTestBlock>(QStringLiteral("RegTest_C4"), {}, QStringLiteral("Alpha"));
  const QStringList categories = DControlCategories();
  EXPECT_EQ(categories.first(), "All objects");
  EXPECT_EQ(categories.count(QStringLiteral("Lines")), 1);
  EXPECT_FALSE(categories.contains(QStringLiteral("lines")));
  EXPECT_FALSE(categories.contains(QStringLiteral("ZETA")));
  EXPECT_LT(categories.indexOf(QStringLiteral("Zeta")), categories.indexOf(QStringLiteral("Alpha")));
}

TEST_F(ControlRegistryTest, LinesCategoryHoldsExactlyTheCoreLines) {
  QStringList captions;
  // The comparison is case-sensitive and walks the whole registry, so the expected list is the
  // core line captions in palette order.
  for (int i = 0; i < DControlRegistry().Count(); ++i)
    if (DControlRegistry().Items(i)->Category() == QLatin1String("Lines"))
      captions << DControlRegistry().Items(i)->Caption();
  EXPECT_EQ(captions, (QStringList{"Line", "Side line", "Poly line", "Arc", "Bezier"}));
}

TEST_F(ControlRegistryTest, CreatingByIdUsesTheEntryClassAndFallsBackToABlock) {
  struct TCase {
    QString Id;
    const QMetaObject* Class;
    QString Name;
  };
  // TComponent is registered as a kind although it is not a diagram element.
  RegisterDControl<TComponent>(QStringLiteral("RegTest_NotAnElement"), {}, {});
  // Lookup ignores case, but the made element keeps the ID as asked. Unknown IDs, and kinds whose
  // class is not an element, both give a TDiagramBlock. Names are the class name without its
  // leading T plus a number, and the form owns the element before it is placed on a diagram.
  const TCase cases[] = {
      {QStringLiteral("tdiagramarc"), &TDiagramArc::staticMetaObject, QStringLiteral("DiagramArc1")},
      {QStringLiteral("NoSuchKind"), &TDiagramBlock::staticMetaObject, QStringLiteral("DiagramBlock1")},
      {QStringLiteral("RegTest_NotAnElement"), &TDiagramBlock::staticMetaObject, QStringLiteral("DiagramBlock1")},
  };
  for (const TCase& c : cases) {
    TDiagramControl* made = CreateDControlByID(diagram, c.Id);
    ASSERT_NE(made, nullptr) << c.Id.toStdString();
    EXPECT_EQ(made->metaObject(), c.Class) << c.Id.toStdString();
    EXPECT_EQ(made->DControlID(), c.Id);
    EXPECT_EQ(made->Name(), c.Name);
    EXPECT_EQ(made->parent(), &form);
    EXPECT_EQ(made->Diagram(), nullptr);
    // Freeing each element is what lets the third case get DiagramBlock1 again after the second.
    Free(made);
  }
  EXPECT_THROW(CreateDControlByID(nullptr, QStringLiteral("TDiagramBlock")), EInvalidOperation);
}

TEST_F(ControlRegistryTest, CreatingAsksTheDiagramForTheBaseName) {
  QString askedFor;
  // The handler gets the requested ID and may rewrite the base name, to which the number is then
  // appended.
  diagram->OnBeforeCreateControl = [&](TvxDiagram*, const QString& id, QString& base) {
    askedFor = id;
    base = QStringLiteral("Connector");
  };
  TDiagramControl* made = CreateDControlByID(diagram, QStringLiteral("TDiagramLine"));
  EXPECT_EQ(askedFor, "TDiagramLine");
  EXPECT_EQ(made->Name(), "Connector1");
  Free(made);
}

TEST_F(ControlRegistryTest, LibraryEntriesCreateTheStoredElement) {
  QWidget sourceForm;
  auto* source = Create<TvxDiagram>(&sourceForm);
  auto* block = Create<TTextBlock>(&sourceForm);
  block->SetDiagram(source);
  block->SetBoundsRect({10, 10, 60, 40});
  // The entry's class is TDiagramBlock, but its data holds the text block's stream text. The
  // element made from it is a TTextBlock, so stored data takes precedence over the entry class.
  TRegDControl* entry = RegisterDControl<TDiagramBlock>(QStringLiteral("LIB_RegTestText"), {}, {});
  entry->SetData(source->GetControlAsText(block));

  TDiagramControl* made = CreateDControlByID(diagram, QStringLiteral("lib_regtesttext"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->metaObject(), &TTextBlock::staticMetaObject);
  EXPECT_EQ(made->DControlID(), "lib_regtesttext");
  // Once it joins the diagram, the element is named after its own class, TextBlock1, and is the
  // diagram's only control.
  made->SetDiagram(diagram);
  EXPECT_EQ(made->Name(), "TextBlock1");
  EXPECT_EQ(diagram->DControlCount(), 1);

  // Data that holds no element gives nothing; damaged data fails and leaves nothing behind.
  entry->SetData(QString::fromUtf8(Create<TvxDiagram>(&sourceForm)->SaveToBytes(true)));
  EXPECT_EQ(CreateDControlByID(diagram, QStringLiteral("LIB_RegTestText")), nullptr);
  const auto childrenBefore = form.children().size();
  entry->SetData(QStringLiteral("object TvxDiagram\n  object B: TTextBlock\n    Left = \n"));
  EXPECT_ANY_THROW(CreateDControlByID(diagram, QStringLiteral("LIB_RegTestText")));
  EXPECT_EQ(form.children().size(), childrenBefore);
  // Removed so the entry does not stay in the shared registry for later tests.
  DControlRegistry().Remove(QStringLiteral("LIB_RegTestText"));
}

TEST_F(ControlRegistryTest, ConnectionLineClassFollowsTheRegistry) {
  struct TCase {
    QString Id;
    const QMetaObject* Class;
  };
  RegisterDControl<TRegistryTestBlock>(QStringLiteral("RegTest_Connector"), {}, {});
  // Only IDs whose registered class is a line yield a class, and lookup ignores case. A line class
  // never registered as a kind, a non-line kind and an empty ID all give null.
  const TCase cases[] = {
      {QStringLiteral("TDiagramLine"), &TDiagramLine::staticMetaObject},
      {QStringLiteral("tdiagramsideline"), &TDiagramSideLine::staticMetaObject},
      {QStringLiteral("TDiagramBlock"), nullptr},                 // not a line
      {QStringLiteral("RegTest_Connector"), nullptr},             // registered, not a line
      {QStringLiteral("TCustomDiagramLine"), nullptr},            // a class, but no kind
      {QString(), nullptr},
  };
  for (const TCase& c : cases) {
    diagram->SetConnectionLineId(c.Id);
    EXPECT_EQ(diagram->ConnectionLineClass(), c.Class) << c.Id.toStdString();
  }
}

}  // namespace

#include "ControlRegistryTest.moc"
