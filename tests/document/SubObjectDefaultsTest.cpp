// Properties of owned sub-objects (pens, brushes, fonts, arrows, cell frames...) survive a save
// and load whatever value they hold, in particular their type's declared default and what the
// owner's constructor gives them, which may differ.
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Lines.h"
#include "platform/ClassRegistry.h"
#include "platform/Collection.h"
#include "platform/Exceptions.h"
#include "streaming/StreamClass.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// One step from an object to an owned sub-object: a property, then optionally an item of the
// collection it holds.
struct TStep {
  int Property;
  int Item = -1;
};

struct TLeaf {
  std::vector<TStep> Path;
  int Property;
  std::string Name;  // for messages: Pen.Color, TextCells[0].Font.Pitch
};

bool IsScalar(TPropertyKind kind) {
  switch (kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Char:
    case TPropertyKind::Enumeration:
    case TPropertyKind::Set:
    case TPropertyKind::Boolean:
    case TPropertyKind::Float:
    case TPropertyKind::String:
    case TPropertyKind::Int64: return true;
    default: return false;
  }
}

bool IsStoredOn(QObject* object, const TStreamProperty& p) {
  return p.StoredFlag && (p.StoredMethod < 0 || IsPropertyStored(object, *p.Published));
}

const TStreamProperty& PropertyOf(QObject* object, int index) {
  return StreamClassOf(object->metaObject()).Properties[static_cast<size_t>(index)];
}

QObject* Walk(QObject* object, const std::vector<TStep>& path) {
  for (const TStep& step : path) {
    if (!object) return nullptr;
    object = ReadObjectProperty(object, PropertyOf(object, step.Property));
    if (object && step.Item >= 0) {
      auto* collection = qobject_cast<TCollection*>(object);
      object = collection && step.Item < collection->Count() ? collection->Items(step.Item) : nullptr;
    }
  }
  return object;
}

// Every stored scalar property of every owned sub-object under object (items of collections
// included: their own properties are not a sub-object's, their sub-objects' are).
void CollectLeaves(QObject* object, std::vector<TStep>& path, const std::string& prefix, bool inSubObject,
                   std::vector<TLeaf>& leaves) {
  if (path.size() > 6) return;
  const auto& properties = StreamClassOf(object->metaObject()).Properties;
  for (int i = 0; i < static_cast<int>(properties.size()); ++i) {
    const TStreamProperty& p = properties[static_cast<size_t>(i)];
    if (!p.Readable || !IsStoredOn(object, p)) continue;
    const std::string name = prefix + p.Name.toStdString();
    if (IsScalar(p.Kind)) {
      if (inSubObject && p.Writable) leaves.push_back({path, i, name});
      continue;
    }
    if (p.Kind != TPropertyKind::Object) continue;
    QObject* sub = ReadObjectProperty(object, p);
    if (!sub || !StreamClassOf(sub->metaObject()).OwnedSubObject) continue;
    path.push_back({i});
    CollectLeaves(sub, path, name + ".", true, leaves);
    path.pop_back();
    if (auto* collection = qobject_cast<TCollection*>(sub)) {
      for (int k = 0; k < std::min(collection->Count(), 2); ++k) {
        path.push_back({i, k});
        CollectLeaves(collection->Items(k), path, name + "[" + std::to_string(k) + "].", false, leaves);
        path.pop_back();
      }
    }
  }
}

// The value the type gives when nothing is declared for it: nullopt for an ordinal without a
// declared default (such properties are always written).
std::optional<QVariant> TypeDefault(const TStreamProperty& p) {
  switch (p.Kind) {
    case TPropertyKind::Float: return QVariant(p.Type.id() == QMetaType::Float ? QVariant(0.0f) : QVariant(0.0));
    case TPropertyKind::String: return QVariant(QString());
    case TPropertyKind::Int64: return Int64ToVariant(p.Type, 0);
    default: return p.OrdinalDefault ? Int64ToVariant(p.Type, *p.OrdinalDefault) : std::nullopt;
  }
}

bool SameValue(const TStreamProperty& p, const QVariant& a, const QVariant& b) {
  switch (p.Kind) {
    case TPropertyKind::Float: return a.toDouble() == b.toDouble();
    case TPropertyKind::String: return a.toString() == b.toString();
    default: return VariantToInt64(a) == VariantToInt64(b);
  }
}

std::string Shown(const TStreamProperty& p, const QVariant& value) {
  if (p.Kind == TPropertyKind::Float || p.Kind == TPropertyKind::String) return value.toString().toStdString();
  return std::to_string(VariantToInt64(value));
}

class SubObjectDefaultsTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeDiagramLibrary();
    diagram = Create<TvxDiagram>(&form);
  }

  // Sets the leaf of target (reached through the element or the diagram) to value, saves the
  // diagram, loads it into the other one and compares the leaf there with what target holds.
  void CheckRoundTrip(const std::function<QObject*(TvxDiagram*)>& owner, const TLeaf& leaf, const QVariant& value,
                      const char* what) {
    QObject* sub = Walk(owner(diagram), leaf.Path);
    ASSERT_TRUE(sub) << leaf.Name;
    const TStreamProperty& p = PropertyOf(sub, leaf.Property);
    QVariant typed = value;
    if (!typed.convert(p.Type)) typed = value;
    try {
      p.Meta.write(sub, typed);
    } catch (const Exception&) {
      return;  // a value the setter refuses cannot be stored either
    }
    const QVariant held = ReadPropertyValue(sub, p);
    const QByteArray text = diagram->SaveToBytes(true);
    // Loading keeps the settings a file leaves out: load onto a new diagram every time.
    if (loaded) Free(loaded);
    loaded = Create<TvxDiagram>(&otherForm);
    loaded->LoadFromBytes(text, true);
    QObject* target = owner(loaded) ? Walk(owner(loaded), leaf.Path) : nullptr;
    ASSERT_TRUE(target) << className << " " << leaf.Name;
    const QVariant read = ReadPropertyValue(target, PropertyOf(target, leaf.Property));
    EXPECT_TRUE(SameValue(p, held, read)) << className << " " << leaf.Name << " set to its " << what << " "
                                          << Shown(p, held) << " comes back as " << Shown(p, read) << "\n"
                                          << text.toStdString();
  }

  void CheckEveryLeaf(const std::function<QObject*(TvxDiagram*)>& owner) {
    QObject* fresh = owner(diagram);
    std::vector<TLeaf> leaves;
    std::vector<TStep> path;
    CollectLeaves(fresh, path, std::string(), false, leaves);
    for (const TLeaf& leaf : leaves) {
      QObject* sub = Walk(owner(diagram), leaf.Path);
      const TStreamProperty& p = PropertyOf(sub, leaf.Property);
      const QVariant constructed = ReadPropertyValue(sub, p);
      // A paper of size 0 is replaced by the default paper when a diagram is loaded.
      const bool loadingReplacesZero = leaf.Name == "PageSettings.PaperWidth" || leaf.Name == "PageSettings.PaperHeight";
      if (const auto typeDefault = TypeDefault(p); typeDefault && !loadingReplacesZero)
        CheckRoundTrip(owner, leaf, *typeDefault, "type's default");
      CheckRoundTrip(owner, leaf, constructed, "constructor value");
    }
  }

  QWidget form, otherForm;
  TvxDiagram* diagram = nullptr;
  TvxDiagram* loaded = nullptr;
  std::string className;
};

TEST_F(SubObjectDefaultsTest, EveryElementClassKeepsEverySubObjectValue) {
  int classes = 0;
  for (const TRegisteredClass* registered : RegisteredClasses()) {
    if (!InheritsFrom(registered->MetaObject, &TDiagramControl::staticMetaObject)) continue;
    className = registered->MetaObject->className();
    diagram->Clear();
    auto* element = qobject_cast<TDiagramControl*>(registered->Factory(&form));
    ASSERT_TRUE(element) << className;
    element->SetDiagram(diagram);
    const QString name = element->Name();
    CheckEveryLeaf([name](TvxDiagram* d) -> QObject* { return d->FindDControl(name); });
    ++classes;
  }
  EXPECT_GE(classes, 10);
}

TEST_F(SubObjectDefaultsTest, TheDiagramKeepsEverySubObjectValue) {
  className = "TvxDiagram";
  CheckEveryLeaf([](TvxDiagram* d) -> QObject* { return d; });
}

TEST_F(SubObjectDefaultsTest, AWhiteArrowStaysWhite) {
  auto* line = Create<TDiagramLine>(&form);
  line->SetDiagram(diagram);
  line->TargetArrow()->SetShape(asSolidArrow);
  line->TargetArrow()->Brush()->SetColor(clWhite);
  const QByteArray text = diagram->SaveToBytes(true);
  EXPECT_TRUE(text.contains("TargetArrow.Brush.Color = clWhite\r\n")) << text.toStdString();
  EXPECT_FALSE(text.contains("SourceArrow.Brush.Color")) << "a new arrow's black is left out";
  loaded = Create<TvxDiagram>(&otherForm);
  loaded->LoadFromBytes(text, true);
  auto* copy = qobject_cast<TDiagramLine*>(loaded->FindDControl(line->Name()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->TargetArrow()->Brush()->Color(), clWhite);
  EXPECT_EQ(copy->SourceArrow()->Brush()->Color(), line->SourceArrow()->Brush()->Color());
}

}  // namespace
