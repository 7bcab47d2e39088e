/*
 * Tests the component layer with gtest: published-property listing, declared defaults and stored
 * predicates, two-phase construction, name validation and case-folded lookup, the per-owner name
 * index, bulk release and readmission of children, assignment errors and the class registry.
 * TBaseThing and TDerivedThing declare Qt properties with default and stored annotations.
 * TBrushOwner gives a sub-object path defaults that differ from TBrush's own. The templated checks
 * run once with a QObject owner and once with a QWidget owner, so both kinds of owner go through
 * the same sequences. The moc output is included at the end because the Q_OBJECT classes are
 * declared in this source file.
 */
#include "platform/Component.h"
#include "platform/Exceptions.h"
#include "platform/FoldedNames.h"
#include "platform/OwnedComponents.h"
#include "platform/Graphics.h"
#include "platform/Published.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace TestEnums {
// Q_NAMESPACE gives the namespace a meta-object, so Q_ENUM_NS and Q_FLAG_NS can register TShade
// and TOptions with Qt's meta-object system. The listing test relies on this when it expects the
// Enumeration and Set kinds.
Q_NAMESPACE
enum TShade { shLight, shDark };
Q_ENUM_NS(TShade)
enum TOption { opA = 0x1, opB = 0x2, opC = 0x4 };
// TOptions becomes QFlags<TOption>, so values combine with |, as FOptions's initializer does.
Q_DECLARE_FLAGS(TOptions, TOption)
Q_FLAG_NS(TOptions)
}  // namespace TestEnums

// AfterConstruction stores Describe() in Initialised, which lets a test see which override ran
// once construction had finished.
class TBaseThing : public TComponent {
  Q_OBJECT
  Q_PROPERTY(int Count READ Count WRITE SetCount)
  Q_PROPERTY(bool Flag READ Flag WRITE SetFlag)
  DGR_DEFAULT(Flag, true)
public:
  explicit TBaseThing(QObject* owner = nullptr) : TComponent(owner) {}
  int Count() const { return FCount; }
  void SetCount(int v) { FCount = v; }
  bool Flag() const { return FFlag; }
  void SetFlag(bool v) { FFlag = v; }
  // Runs after the whole constructor chain, as the two-phase test shows. By then the virtual
  // Describe reaches the most derived class, which a call from TBaseThing's constructor could not.
  void AfterConstruction() override { Initialised = Describe(); }
  virtual QString Describe() const { return QStringLiteral("base"); }
  QString Initialised;

private:
  // No DGR_DEFAULT names Count, so it has no declared default and is never reported as default.
  int FCount = 0;
  // Matches DGR_DEFAULT(Flag, true), so a fresh object reports Flag as default.
  bool FFlag = true;
};

// Adds enumeration, set and string properties; the listing test expects them after the base's
// properties.
class TDerivedThing : public TBaseThing {
  Q_OBJECT
  Q_PROPERTY(TestEnums::TShade Shade READ Shade WRITE SetShade)
  Q_PROPERTY(TestEnums::TOptions Options READ Options WRITE SetOptions)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  DGR_DEFAULT(Shade, shDark)
  DGR_DEFAULT(Options, [opA, opC])
  DGR_STORED(Caption, IsCaptionStored)
public:
  explicit TDerivedThing(QObject* owner = nullptr) : TBaseThing(owner) {}
  TestEnums::TShade Shade() const { return FShade; }
  void SetShade(TestEnums::TShade v) { FShade = v; }
  TestEnums::TOptions Options() const { return FOptions; }
  void SetOptions(TestEnums::TOptions v) { FOptions = v; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v) { FCaption = v; }
  // The predicate named by DGR_STORED, invokable by name through the meta-object. It is false only
  // for the caption "hidden" and true for any other value, including empty.
  Q_INVOKABLE bool IsCaptionStored() const { return FCaption != QStringLiteral("hidden"); }
  QString Describe() const override { return QStringLiteral("derived"); }

private:
  // This value and the one below equal the declared defaults shDark and [opA, opC], so a new
  // object starts at its defaults for both.
  TestEnums::TShade FShade = TestEnums::shDark;
  TestEnums::TOptions FOptions = TestEnums::TOptions(TestEnums::opA) | TestEnums::opC;
  QString FCaption;
};

// An owner whose brush starts unlike a brush's own declared defaults (white, solid).
class TBrushOwner : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TBrush* Brush READ Brush)
  DGR_DEFAULT(Brush.Color, 0)
  DGR_DEFAULT(Brush.Style, bsClear)
public:
  // These starting values are what the owner's Brush.Color and Brush.Style path defaults must
  // match for the first two checks of the test below to pass.
  TBrushOwner() {
    FBrush.SetColor(clBlack);
    FBrush.SetStyle(bsClear);
  }
  TBrush* Brush() const { return const_cast<TBrush*>(&FBrush); }

private:
  TBrush FBrush;
};

// Under the owner, the path default outranks TBrush's own default. White and solid count as
// default for a lone brush but not for the brush inside TBrushOwner.
TEST(Published, OwnerPathDefaultsOverrideTheSubObjectTypeDefaults) {
  TBrushOwner owner;
  const auto& props = PublishedProperties(owner.Brush()->metaObject());
  // Both records come from the brush's meta-object, then get checked against the owner's
  // meta-object under a dotted path, so one record serves both rules.
  const TPublishedProperty* color = FindPublishedProperty(owner.Brush()->metaObject(), QStringLiteral("Color"));
  const TPublishedProperty* style = FindPublishedProperty(owner.Brush()->metaObject(), QStringLiteral("Style"));
  ASSERT_TRUE(color && style && !props.empty());
  const QMetaObject* meta = owner.metaObject();
  EXPECT_TRUE(IsDefaultValueAt(meta, QStringLiteral("Brush.Color"), owner.Brush(), *color));
  EXPECT_TRUE(IsDefaultValueAt(meta, QStringLiteral("Brush.Style"), owner.Brush(), *style));
  owner.Brush()->SetColor(clWhite);
  owner.Brush()->SetStyle(bsSolid);
  // The type's defaults, but not what this owner starts with: written, so they survive.
  EXPECT_FALSE(IsDefaultValueAt(meta, QStringLiteral("Brush.Color"), owner.Brush(), *color));
  EXPECT_FALSE(IsDefaultValueAt(meta, QStringLiteral("Brush.Style"), owner.Brush(), *style));
  // With no path the brush type's own rule applies, and white is its default.
  EXPECT_TRUE(IsDefaultValue(owner.Brush(), *color));
  TBrush plain;
  EXPECT_TRUE(IsDefaultValueAt(plain.metaObject(), QStringLiteral("Color"), &plain, *color))
      << "without a path default the type's own rule holds";
}

// Name comes first from the component base, then TBaseThing's properties, then TDerivedThing's.
// QObject's objectName is absent.
TEST(Published, ListsBaseFirstInDeclarationOrderWithoutQtProperties) {
  const auto& props = PublishedProperties(&TDerivedThing::staticMetaObject);
  QStringList names;
  for (const auto& p : props) names << p.Name;
  EXPECT_EQ(names, (QStringList{"Name", "Count", "Flag", "Shade", "Options", "Caption"}));
  EXPECT_EQ(props[0].Kind, TPropertyKind::String);
  // Name is published but its meta property is not stored.
  EXPECT_FALSE(props[0].Meta.isStored());
  EXPECT_EQ(props[1].Kind, TPropertyKind::Integer);
  EXPECT_EQ(props[2].Kind, TPropertyKind::Boolean);
  EXPECT_EQ(props[3].Kind, TPropertyKind::Enumeration);
  EXPECT_EQ(props[4].Kind, TPropertyKind::Set);
  EXPECT_EQ(props[5].Kind, TPropertyKind::String);
}

TEST(Published, DeclaredDefaultsAndStoredPredicates) {
  QObject owner;
  // Create is used rather than new so that AfterConstruction runs.
  auto* thing = Create<TDerivedThing>(&owner);
  const auto& all = PublishedProperties(thing->metaObject());
  // Skipping Name leaves props[0..4] as Count, Flag, Shade, Options and Caption.
  const std::vector<TPublishedProperty> props(all.begin() + 1, all.end());  // past Name
  EXPECT_FALSE(DeclaredDefaultValue(props[0]).has_value());  // no default: always written
  EXPECT_FALSE(IsDefaultValue(thing, props[0]));
  EXPECT_TRUE(IsDefaultValue(thing, props[1]));
  EXPECT_TRUE(IsDefaultValue(thing, props[2]));
  EXPECT_TRUE(IsDefaultValue(thing, props[3]));
  // shLight and opB differ from the declared shDark and opA|opC, so both stop being default.
  thing->SetShade(TestEnums::shLight);
  thing->SetOptions(TestEnums::opB);
  EXPECT_FALSE(IsDefaultValue(thing, props[2]));
  EXPECT_FALSE(IsDefaultValue(thing, props[3]));
  // The caption starts empty, which the predicate accepts; "hidden" then makes it unstored.
  EXPECT_TRUE(IsPropertyStored(thing, props[4]));
  thing->SetCaption(QStringLiteral("hidden"));
  EXPECT_FALSE(IsPropertyStored(thing, props[4]));
}

TEST(Component, TwoPhaseConstructionSeesTheDerivedClass) {
  QObject owner;
  // "derived" shows the hook ran after TDerivedThing's constructor had finished.
  EXPECT_EQ(Create<TDerivedThing>(&owner)->Initialised, "derived");
  EXPECT_EQ(Create<TBaseThing>(&owner)->Initialised, "base");
}

TEST(Component, NamesAreUniqueAndValidUnderOneOwner) {
  QObject owner;
  auto* a = Create<TBaseThing>(&owner);
  auto* b = Create<TBaseThing>(&owner);
  a->SetName(QStringLiteral("Block1"));
  // Comparison ignores case, so "block1" clashes with a's "Block1"; "1abc" fails because it starts
  // with a digit.
  EXPECT_THROW(b->SetName(QStringLiteral("block1")), EComponentError);
  EXPECT_THROW(b->SetName(QStringLiteral("1abc")), EComponentError);
  b->SetName(QStringLiteral("Block2"));
  // The lookup folds case too, so "BLOCK2" finds b.
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("BLOCK2")), b);
}

TEST(Component, NamesMayUseLettersAndDigitsOfAnyScript) {
  struct TCase {
    QString Name;
    bool Valid;
  };
  const TCase cases[] = {
      {QStringLiteral("Block1"), true},
      {QStringLiteral("_x"), true},
      {QString::fromUtf8("Bloc\xC3\x89tape1"), true},  // BlocÉtape1
      {QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e"), true},  // Größe
      {QString::fromUtf8("\xC3\x84pfel"), true},  // Äpfel
      {QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"), true},  // two CJK letters
      {QString::fromUtf8("x\xD9\xA3"), true},  // Arabic-Indic digit three after a letter
      {QString::fromUtf8("\xF0\x9D\x90\x80" "1"), true},  // a letter outside the BMP (surrogate pair)
      {QString(), false},
      {QStringLiteral("1abc"), false},
      {QString::fromUtf8("\xD9\xA3x"), false},  // a digit first
      {QStringLiteral("a b"), false},
      {QStringLiteral("a.b"), false},
      {QString::fromUtf8("a\xE2\x82\xAC"), false},  // a currency sign
      {QStringLiteral("a") + QChar(0xD835), false},  // a lone high surrogate at the end
      {QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"), false},  // a lone low surrogate
      {QStringLiteral("a") + QChar(0xD835) + QStringLiteral("b"), false},
      {QStringLiteral("a") + QChar(0xFFFD), false},  // what invalid UTF-8 decodes to
  };
  // The name is streamed into the message so a failing case can be identified.
  for (const TCase& c : cases) EXPECT_EQ(IsValidIdent(c.Name), c.Valid) << c.Name.toStdString();
  QObject owner;
  auto* thing = Create<TBaseThing>(&owner);
  thing->SetName(QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e"));
  // An upper-case spelling finds the component, so folding covers non-ASCII letters as well as
  // ASCII.
  EXPECT_EQ(FindOwnedComponent(&owner, QString::fromUtf8("GR\xC3\x96\xC3\x9F" "E")), thing);
  // SetName applies the same surrogate rule as IsValidIdent.
  EXPECT_THROW(thing->SetName(QStringLiteral("a") + QChar(0xDC00)), EComponentError);
}

// The quick ASCII folding must agree with Qt's for every name, ASCII or not.
TEST(ComponentNames, FoldedNamesAreTheLowerCaseForms) {
  // "@", "[", "`" and "{" sit just outside A-Z and a-z, so a folding range that is off by one
  // would change them and fail.
  const QString names[] = {QString(),
                           QStringLiteral("Block1"),
                           QStringLiteral("already_lower9"),
                           QStringLiteral("AZaz@[`{_"),
                           QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "E"),
                           QString::fromUtf8("\xC3\x84RGER")};
  // Qt's toLower is the reference each folded form must equal.
  for (const QString& name : names) EXPECT_EQ(FoldedName(name), name.toLower()) << name.toStdString();
}

// count components named Thing0, Thing1... owned by owner.
std::vector<TBaseThing*> NamedThings(QObject& owner, int count) {
  std::vector<TBaseThing*> things;
  for (int i = 0; i < count; ++i) {
    // The owner becomes each thing's parent, so the things are deleted with the owner and need no
    // cleanup.
    things.push_back(Create<TBaseThing>(&owner));
    things.back()->SetName(QStringLiteral("Thing%1").arg(i));
  }
  return things;
}

// Owners with many children answer look-ups from a name index; it must follow every way a
// child's name or membership changes, for plain and for widget owners.
template <class TOwner>
void CheckNameIndexFollowsChildren() {
  TOwner owner;
  const std::vector<TBaseThing*> things = NamedThings(owner, 100);
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("THING42")), things[42]);
  // "thing42" matches things[42]'s Thing42 once case is ignored.
  EXPECT_THROW(things[1]->SetName(QStringLiteral("thing42")), EComponentError);

  things[42]->SetName(QStringLiteral("Renamed"));
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("Thing42")), nullptr);
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("renamed")), things[42]);

  // The index must still follow the rename, so the old name Thing43 disappears.
  things[43]->setObjectName(QStringLiteral("Raw"));  // bypasses SetName
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("RAW")), things[43]);
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("Thing43")), nullptr);

  // After Free the name is unused and a new child can take it.
  Free(things[44]);
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("Thing44")), nullptr);
  auto* successor = Create<TBaseThing>(&owner);
  successor->SetName(QStringLiteral("Thing44"));
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("thing44")), successor);

  QObject elsewhere;
  // Reparenting moves the name from one owner's lookup to the other's, and moving back restores
  // it.
  things[45]->setParent(&elsewhere);
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("Thing45")), nullptr);
  EXPECT_EQ(FindOwnedComponent(&elsewhere, QStringLiteral("Thing45")), things[45]);
  things[45]->setParent(&owner);
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("Thing45")), things[45]);

  // Equal names can only come from setObjectName; the first child in order is found.
  things[47]->setObjectName(QStringLiteral("Twin"));
  // Named after things[47], yet things[46] is found because it comes first among the children, not
  // because it was named last.
  things[46]->setObjectName(QStringLiteral("twin"));
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("TWIN")), things[46]);
}

TEST(Component, NameIndexOfPlainOwnerFollowsRenamesRemovalsAndMoves) { CheckNameIndexFollowsChildren<QObject>(); }

TEST(Component, NameIndexOfWidgetOwnerFollowsRenamesRemovalsAndMoves) { CheckNameIndexFollowsChildren<QWidget>(); }

// Plain QWidget children with no component type must be found as well.
TEST(Component, NameIndexOfWidgetOwnerSeesWidgetChildren) {
  QWidget owner;
  std::vector<QWidget*> widgets;
  for (int i = 0; i < 50; ++i) {
    widgets.push_back(new QWidget(&owner));
    widgets.back()->setObjectName(QStringLiteral("Pane%1").arg(i));
  }
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("pane7")), widgets[7]);
  delete widgets[7];
  // Named while parentless, so the index learns of it only through setParent.
  auto* late = new QWidget();
  late->setObjectName(QStringLiteral("Pane7"));
  late->setParent(&owner);
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("PANE7")), late);
}

// Children released in bulk leave the owner's list (the others keep their order) and its name
// index at once, are deleted later without a search, and can be put back when they stay.
template <class TOwner>
void CheckReleasedChildrenLeaveTheOwner() {
  TOwner owner;
  const std::vector<TBaseThing*> things = NamedThings(owner, 60);
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("Thing10")), things[10]);
  std::vector<QObject*> leaving, staying;
  // Indices divisible by three stay (20 things) and the other 40 leave. Thing9 stays, while
  // Thing10, Thing11 and Thing13 leave.
  for (int i = 0; i < 60; ++i) (i % 3 == 0 ? staying : leaving).push_back(things[std::size_t(i)]);
  // A counter that must grow once the bulk release has taken place.
  const quint64 releases = ComponentNameReleases();
  ReleaseOwnedObjects(&owner, leaving);
  EXPECT_GT(ComponentNameReleases(), releases);
  // The 20 staying children remain in their original order.
  EXPECT_EQ(owner.children(), QObjectList(staying.begin(), staying.end()));
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("Thing10")), nullptr);
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("Thing9")), things[9]);
  // A released child keeps its parent pointer even though it has left the owner's children list.
  EXPECT_EQ(things[10]->parent(), &owner);

  const std::vector<QObject*> back{things[10], things[11]};
  ReadmitOwnedObjects(&owner, back);
  // The second readmission adds nothing, so the count stays at 20 + 2.
  ReadmitOwnedObjects(&owner, back);  // once only
  EXPECT_EQ(owner.children().size(), qsizetype(staying.size() + 2));
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("thing11")), things[11]);
  for (QObject* object : leaving)
    if (object != things[10] && object != things[11]) Free(object);
  EXPECT_EQ(owner.children().size(), qsizetype(staying.size() + 2));
  auto* successor = Create<TBaseThing>(&owner);
  // Thing13 was released and then freed, so its name can be taken again.
  successor->SetName(QStringLiteral("Thing13"));
  EXPECT_EQ(FindOwnedComponent(&owner, QStringLiteral("THING13")), successor);
}

TEST(Component, ReleasedChildrenOfPlainOwnerLeaveItAtOnce) { CheckReleasedChildrenLeaveTheOwner<QObject>(); }

TEST(Component, ReleasedChildrenOfWidgetOwnerLeaveItAtOnce) { CheckReleasedChildrenLeaveTheOwner<QWidget>(); }

TEST(Component, NameIndexOfOwnerDestroyedAndReplacedStartsAfresh) {
  // Each round's owner is destroyed at the end of the loop body. In round 0 the earlier name is
  // "r-1x39", which was never registered.
  for (int round = 0; round < 3; ++round) {
    auto owner = std::make_unique<QObject>();
    for (int i = 0; i < 40; ++i) Create<TBaseThing>(owner.get())->SetName(QStringLiteral("R%1x%2").arg(round).arg(i));
    EXPECT_NE(FindOwnedComponent(owner.get(), QStringLiteral("r%1x39").arg(round)), nullptr);
    EXPECT_EQ(FindOwnedComponent(owner.get(), QStringLiteral("r%1x39").arg(round - 1)), nullptr);
  }
}

TEST(Component, AssignBetweenUnrelatedClassesIsAConversionError) {
  TPersistent a, b;
  try {
    a.Assign(&b);
    // Reached only if Assign returns instead of throwing.
    FAIL();
  } catch (const EConvertError& e) {
    // The message names the source class and then the target class, which here are the same.
    EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TPersistent.");
  }
}

TEST(Component, RegistryFindsClassesByName) {
  RegisterClass<TDerivedThing>();
  // Lookup uses the class name as RegisterClass recorded it.
  const TRegisteredClass* entry = FindClass(QStringLiteral("TDerivedThing"));
  ASSERT_NE(entry, nullptr);
  QObject owner;
  QObject* made = entry->Factory(&owner);
  // The static_cast holds because this entry was registered for TDerivedThing. "derived" shows
  // that the factory ran AfterConstruction.
  EXPECT_EQ(static_cast<TDerivedThing*>(made)->Initialised, "derived");
  // A name that was never registered gives nullptr rather than throwing.
  EXPECT_EQ(FindClass(QStringLiteral("TNoSuchThing")), nullptr);
}

#include "ComponentTest.moc"
