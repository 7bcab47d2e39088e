/*
 * Creates and caches one prototype object per class, whose property values become the writer's
 * defaults. StreamPrototype finds a factory through FactoryFor, lets a derived class without its
 * own factory share its base's prototype, and owns what it creates until the application's post
 * routine runs FreePrototypes. PrototypeSubObject and PrototypeItem reach a prototype's
 * sub-objects and one collection item, and PrototypeDefaults reads their properties once into
 * lists aligned with the class's property list.
 */
#include "streaming/StreamPrototypes.h"

#include "platform/ClassRegistry.h"
#include "platform/Collection.h"
#include "platform/Component.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <unordered_map>
#include <utility>

namespace {

struct TPrototypes {
  QHash<const QMetaObject*, TPrototypeFactory> Factories;
  // QPointer turns a prototype destroyed elsewhere into null, which StreamPrototype treats as
  // absent and creates again.
  QHash<const QMetaObject*, QPointer<QObject>> Objects;
  QSet<const QMetaObject*> Creating;
  // Classes without a prototype, while the registries have not grown.
  QSet<const QMetaObject*> Without;
  // Compared with RegisteredClassCount; a change empties Without so that newly registered classes
  // are looked up again.
  int WithoutGeneration = -1;
  QHash<QObject*, QObject*> Items;  // prototype collection -> its prototype item
  // Node-based: writers hold references to these lists while nested writes add more.
  std::unordered_map<QObject*, std::vector<TDefaultOverride>> Defaults;
  std::vector<QPointer<QObject>> Owned;  // freed with the application
  bool CleanupRegistered = false;
};

TPrototypes& Prototypes() {
  // Never destroyed: the application's post routine frees what the prototypes own, and a
  // program whose application object is itself static runs it after function statics are
  // gone.
  static TPrototypes* prototypes = new TPrototypes;
  return *prototypes;
}

void FreePrototypes() {
  TPrototypes& p = Prototypes();
  p.Defaults.clear();
  p.Items.clear();
  p.Objects.clear();
  // Loops over a moved-out list so that whatever Free does to the registry cannot disturb the
  // loop; frees in reverse creation order and skips objects already destroyed.
  std::vector<QPointer<QObject>> owned = std::move(p.Owned);
  p.Owned.clear();
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    if (*it) Free(*it);
  // Cleared so that a later prototype registers the post routine again.
  p.CleanupRegistered = false;
}

// The class whose prototype stands for meta, and how to create it.
std::pair<const QMetaObject*, TPrototypeFactory> FactoryFor(const QMetaObject* meta) {
  // A class registered for streams stands for exactly that class.
  if (const TRegisteredClass* registered = FindClass(QString::fromLatin1(meta->className()));
      registered && registered->MetaObject == meta) {
    TComponentFactory factory = registered->Factory;
    // The registered factory is called with a null argument, and the class stands for itself.
    return {meta, [factory] { return factory(nullptr); }};
  }
  const TPrototypes& p = Prototypes();
  // Otherwise the nearest class up the inheritance chain with a prototype factory supplies it,
  // e.g. a subclass of a registered base uses the base's prototype; {nullptr, {}} when there is
  // none.
  for (const QMetaObject* base = meta; base; base = base->superClass())
    if (auto it = p.Factories.constFind(base); it != p.Factories.constEnd()) return {base, it.value()};
  return {nullptr, {}};
}

TDefaultOverride PrototypeValue(QObject* prototype, const TStreamProperty& property) {
  TDefaultOverride result;
  switch (property.Kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Char:
    case TPropertyKind::Enumeration:
    case TPropertyKind::Set:
    case TPropertyKind::Boolean:
      // Int64 is read regardless, but the other ordinal kinds without a declared default stay
      // undeclared.
      if (!property.OrdinalDefault) return result;  // always written
      result.Ordinal = VariantToInt64(ReadPropertyValue(prototype, property));
      break;
    case TPropertyKind::Int64: result.Ordinal = VariantToInt64(ReadPropertyValue(prototype, property)); break;
    case TPropertyKind::Float: result.Float = ReadPropertyValue(prototype, property).toDouble(); break;
    case TPropertyKind::String: result.Text = ReadPropertyValue(prototype, property).toString(); break;
    default: return result;
  }
  // A value counts as a default only when the property is readable.
  result.Declared = property.Readable;
  return result;
}

}  // namespace

void RegisterStreamPrototype(const QMetaObject* meta, TPrototypeFactory factory) {
  TPrototypes& p = Prototypes();
  // Replaces any earlier factory for meta, and forgets every class cached as having none, since it
  // may now resolve to this one.
  p.Factories.insert(meta, std::move(factory));
  p.Without.clear();
}

QObject* StreamPrototype(const QMetaObject* meta) {
  TPrototypes& p = Prototypes();
  if (auto it = p.Objects.constFind(meta); it != p.Objects.constEnd() && it.value()) return it.value();
  if (p.WithoutGeneration != RegisteredClassCount()) {
    p.Without.clear();
    p.WithoutGeneration = RegisteredClassCount();
  }
  if (p.Without.contains(meta)) return nullptr;
  const auto [prototypeClass, factory] = FactoryFor(meta);
  if (!factory) {
    p.Without.insert(meta);
    return nullptr;
  }
  // A class that borrows a base's prototype caches that same object under its own meta-object; a
  // null result is not cached.
  if (prototypeClass != meta) {
    QObject* prototype = StreamPrototype(prototypeClass);
    if (prototype) p.Objects.insert(meta, prototype);
    return prototype;
  }
  if (p.Creating.contains(meta)) return nullptr;  // a constructor that writes itself
  // The guard entry is removed both on return and on an exception, so a failed construction can be
  // tried again.
  p.Creating.insert(meta);
  QObject* prototype = nullptr;
  try {
    prototype = factory();
  } catch (...) {
    p.Creating.remove(meta);
    throw;
  }
  p.Creating.remove(meta);
  // A null prototype is neither cached nor put in Without, so the factory runs again on the next
  // call.
  if (!prototype) return nullptr;
  p.Owned.emplace_back(prototype);
  p.Objects.insert(meta, prototype);
  // The post routine is registered only once an application exists; prototypes made before that
  // wait for a later creation to register it.
  if (!p.CleanupRegistered && QCoreApplication::instance()) {
    qAddPostRoutine(FreePrototypes);
    p.CleanupRegistered = true;
  }
  return prototype;
}

QObject* PrototypeSubObject(QObject* prototype, const TStreamProperty& p, const QMetaObject* actual) {
  if (!prototype) return nullptr;
  QObject* sub = ReadObjectProperty(prototype, p);
  // Only a sub-object of exactly the class being written is used; a subclass or another class
  // gives null.
  return sub && sub->metaObject() == actual ? sub : nullptr;
}

QObject* PrototypeItem(QObject* prototypeCollection) {
  auto* collection = qobject_cast<TCollection*>(prototypeCollection);
  if (!collection) return nullptr;
  TPrototypes& p = Prototypes();
  if (auto it = p.Items.constFind(collection); it != p.Items.constEnd()) return it.value();
  // The first request adds one item to the prototype collection and returns that same item to
  // every later request.
  QObject* item = collection->Add();
  p.Items.insert(collection, item);
  return item;
}

const std::vector<TDefaultOverride>& PrototypeDefaults(QObject* prototypeSubObject) {
  TPrototypes& p = Prototypes();
  auto it = p.Defaults.find(prototypeSubObject);
  // Computed once per sub-object pointer; the list is index-aligned with the Properties of its
  // class.
  if (it != p.Defaults.end()) return it->second;
  std::vector<TDefaultOverride> defaults;
  for (const TStreamProperty& property : StreamClassOf(prototypeSubObject->metaObject()).Properties)
    defaults.push_back(PrototypeValue(prototypeSubObject, property));
  return p.Defaults.emplace(prototypeSubObject, std::move(defaults)).first->second;
}
