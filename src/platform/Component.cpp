/*
 * Provides the component base: assignment between persistent objects, checked names that are
 * unique within an owner, destruction of owned components, and a registry of classes keyed by
 * lower-cased name. Name look-ups scan an owner's children. An owner with enough children gets a
 * TOwnerNameIndex instead, but only for ASCII names looked up on the owner's thread. That index
 * lives in a global map until the owner is destroyed. It follows child events and rename signals
 * and checks every hit against the live child. Two global counters, advanced when names are
 * released and when children leave indexed owners, let callers tell when cached search results may
 * be stale.
 */
#include "platform/Component.h"
#include "platform/OwnedComponents.h"
#include "platform/ClassRegistry.h"
#include "platform/Exceptions.h"
#include "platform/FoldedNames.h"

#include <QChildEvent>
#include <QHash>
#include <QMultiHash>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <optional>
#include <unordered_set>

// Double dispatch: the source decides how to copy itself into this; a null source raises
// EConvertError.
void TPersistent::Assign(const TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  throw EConvertError(QStringLiteral("Cannot assign a nil to a %1.").arg(ClassName()));
}

// The base version always raises, so a type that can be copied from must override AssignTo.
void TPersistent::AssignTo(TPersistent* dest) const {
  throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2.").arg(ClassName(), dest->ClassName()));
}

// Reports the most derived class that declares its own meta-object.
QString TPersistent::ClassName() const { return QString::fromLatin1(metaObject()->className()); }

TComponent::TComponent(QObject* owner) : TPersistent(owner) {}

namespace {
// Counters that order no other memory, so relaxed atomics suffice; only their growth is read.
std::atomic<quint64> gNameReleases{0};
std::atomic<quint64> gDepartures{0};
void NameReleased() { gNameReleases.fetch_add(1, std::memory_order_relaxed); }
void ChildDeparted() { gDepartures.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

quint64 ComponentNameReleases() { return gNameReleases.load(std::memory_order_relaxed); }
quint64 OwnedComponentDepartures() { return gDepartures.load(std::memory_order_relaxed); }

// Owned components are destroyed here, before QObject's destructor deletes the remaining children,
// so they get their BeforeDestruction hook.
TComponent::~TComponent() {
  if (!objectName().isEmpty()) NameReleased();
  DestroyComponents();
}

// Renaming "Button1" to "button1" passes the uniqueness check because the match found is this
// component itself; an empty name clears the name and skips both checks.
void TComponent::SetName(const QString& name) {
  if (name == objectName()) return;
  if (!name.isEmpty() && !IsValidIdent(name))
    throw EComponentError(QStringLiteral("''%1'' is not a valid component name").arg(name));
  if (!name.isEmpty() && Owner()) {
    QObject* other = FindOwnedComponent(Owner(), name);
    if (other && other != this)
      throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
  }
  if (!objectName().isEmpty()) NameReleased();
  setObjectName(name);
}

// Only children that are TStreamHooks are destroyed here, through Free. The scan restarts after
// each one because a destruction can change the list, and it ends once no such child remains.
void TComponent::DestroyComponents() {
  // Children may remove siblings while they are destroyed: take one at a time.
  for (;;) {
    QObject* victim = nullptr;
    for (QObject* child : children()) {
      if (dynamic_cast<TStreamHooks*>(child)) { victim = child; break; }
    }
    if (!victim) break;
    Free(victim);
  }
}

// --- Name index of an owner's children --------------------------------------------------
//
// Owners with many children (a form holding thousands of diagram elements) answer name
// look-ups from a hash of case-folded names. The index follows the owner's children through
// the ChildAdded/ChildRemoved events and each child's objectNameChanged signal, so renames
// that bypass SetName (setObjectName) are seen too. Entries are weak pointers and every hit
// is checked against the live child, so a stale entry can never be returned.

namespace {

// Owners with fewer children than this are scanned linearly and get no index.
constexpr qsizetype kIndexedChildCount = 32;

bool IsAscii(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// The lower-case form of a plain ASCII name, made without Unicode tables (a name already in
// lower case is shared, not copied); nothing for other names.
std::optional<QString> AsciiLowered(const QString& name) {
  // "Button1" gives "button1", "button1" comes back as is, and "Bütton" gives nothing.
  bool upper = false;
  for (QChar c : name) {
    if (c.unicode() >= 0x80) return std::nullopt;
    upper = upper || (c >= u'A' && c <= u'Z');
  }
  if (!upper) return name;
  QString lowered = name;
  for (QChar& c : lowered)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  return lowered;
}

// Non-ASCII names get full case folding here, which can differ from FoldedName's toLower.
QString NameKey(const QString& name) {
  std::optional<QString> lowered = AsciiLowered(name);
  return lowered ? *std::move(lowered) : name.toCaseFolded();
}

// Searches in child order, so among duplicates the first wins, the same rule Find keeps; null
// entries are skipped.
QObject* ScanOwnedComponent(const QObject* owner, const QString& name) {
  for (QObject* child : owner->children())
    if (child && child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  return nullptr;
}

// Has no parent: NameIndexOf owns it and deletes it when the owner is destroyed.
class TOwnerNameIndex : public QObject {
public:
  explicit TOwnerNameIndex(QObject* owner) : FOwner(owner) {
    Rebuild();
    owner->installEventFilter(this);
  }

  QObject* Find(const QString& name) {
    // A count that differs from the owner's list means children came or went without events, as
    // after ReadmitOwnedObjects, so every child is tracked again.
    if (FChildren.size() != FOwner->children().size()) Rebuild();
    QObject* found = nullptr;
    qsizetype foundAt = -1;
    const QString key = NameKey(name);
    // Walks every entry under the key; each must still be alive, still a child of the owner and
    // still carry the name.
    for (auto it = FByName.constFind(key); it != FByName.cend() && it.key() == key; ++it) {
      QObject* child = it.value().data();
      if (!child || child->parent() != FOwner || child->objectName().compare(name, Qt::CaseInsensitive) != 0)
        continue;
      if (!found) {
        found = child;
        continue;
      }
      // Duplicate names only arise through setObjectName; the first child in order wins.
      if (foundAt < 0) foundAt = FOwner->children().indexOf(found);
      const qsizetype at = FOwner->children().indexOf(child);
      if (at >= 0 && at < foundAt) {
        found = child;
        foundAt = at;
      }
    }
    return found;
  }

  // Children taken out of the owner without the removal event.
  void Forget(QObject* child) { Untrack(child); }

protected:
  // Returns false so the owner still receives its child events.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == FOwner) {
      // ChildAdded can arrive before a child is named; the rename connection made in Track picks
      // up a name set afterwards.
      if (event->type() == QEvent::ChildAdded)
        Track(static_cast<QChildEvent*>(event)->child());
      else if (event->type() == QEvent::ChildRemoved)
        Untrack(static_cast<QChildEvent*>(event)->child());
    }
    return false;
  }

private:
  // Key is the name key under which the child is listed in FByName, empty when it is listed under
  // none; Renamed is the connection to drop when the child leaves.
  struct TEntry {
    QString Key;
    QMetaObject::Connection Renamed;
  };

  void Rebuild() {
    // Connections are dropped first so that no stale connection calls Rename for a child tracked
    // again.
    for (TEntry& entry : FChildren) QObject::disconnect(entry.Renamed);
    FChildren.clear();
    FByName.clear();
    for (QObject* child : FOwner->children())
      if (child) Track(child);
  }

  void Track(QObject* child) {
    if (FChildren.contains(child)) return;
    TEntry entry;
    // The index is the connection's context object, so the connection goes away when the index is
    // deleted.
    entry.Renamed = connect(child, &QObject::objectNameChanged, this,
                            [this, child](const QString& name) { Rename(child, name); });
    FChildren.insert(child, entry);
    Rename(child, child->objectName());
  }

  // A child that is not tracked is ignored, so a second removal counts nothing.
  void Untrack(QObject* child) {
    auto it = FChildren.find(child);
    if (it == FChildren.end()) return;
    ChildDeparted();
    QObject::disconnect(it->Renamed);
    if (!it->Key.isEmpty()) {
      FByName.remove(it->Key, QPointer<QObject>(child));
      NameReleased();
    }
    FChildren.erase(it);
  }

  // Renaming "Shape1" to "Shape2" moves the child from key "shape1" to "shape2"; removing by
  // pointer leaves other children under the same key listed.
  void Rename(QObject* child, const QString& name) {
    auto it = FChildren.find(child);
    if (it == FChildren.end()) return;
    if (!it->Key.isEmpty()) {
      FByName.remove(it->Key, QPointer<QObject>(child));
      NameReleased();
    }
    it->Key = name.isEmpty() ? QString() : NameKey(name);
    if (!it->Key.isEmpty()) FByName.insert(it->Key, QPointer<QObject>(child));
  }

  QObject* FOwner;
  QHash<QObject*, TEntry> FChildren;
  QMultiHash<QString, QPointer<QObject>> FByName;
};

QHash<const QObject*, TOwnerNameIndex*>& NameIndexes() {
  static QHash<const QObject*, TOwnerNameIndex*> indexes;
  return indexes;
}

TOwnerNameIndex* NameIndexOf(const QObject* owner) {
  auto& indexes = NameIndexes();
  auto it = indexes.constFind(owner);
  if (it != indexes.constEnd()) return it.value();
  // An owner that already has an index keeps it even if it later drops below the threshold.
  if (owner->children().size() < kIndexedChildCount) return nullptr;
  auto* mutableOwner = const_cast<QObject*>(owner);
  auto* index = new TOwnerNameIndex(mutableOwner);
  indexes.insert(owner, index);
  // The owner is being destroyed when this runs, so the map is keyed by the captured address
  // alone.
  QObject::connect(mutableOwner, &QObject::destroyed, mutableOwner, [owner] {
    if (TOwnerNameIndex* dying = NameIndexes().take(owner)) delete dying;
  });
  return index;
}

}  // namespace

// Objects leave the index first, so they no longer count as holding names. One pass then takes
// them all out of the list: 5,000 of 10,000 children leave in one sweep, not in 5,000 searches
// from the front.
void ReleaseOwnedObjects(QObject* owner, const std::vector<QObject*>& objects) {
  if (!owner || objects.empty()) return;
  const std::unordered_set<QObject*> leaving(objects.begin(), objects.end());
  if (TOwnerNameIndex* index = NameIndexes().value(owner))
    for (QObject* object : objects) index->Forget(object);
  // children() is the owner's own list. While the owner deletes its children the entries it
  // has handled are null and stay: removing only live entries never moves the one in hand.
  auto& children = const_cast<QObjectList&>(owner->children());
  children.removeIf([&](QObject* child) { return child && child->parent() == owner && leaving.count(child); });
}

// Appends in the order given, skipping null objects, objects no longer parented to owner and
// objects already present (including repeats). No event is sent, so an index tracks everything
// again on its next Find.
void ReadmitOwnedObjects(QObject* owner, const std::vector<QObject*>& objects) {
  if (!owner) return;
  auto& children = const_cast<QObjectList&>(owner->children());
  std::unordered_set<QObject*> present(children.begin(), children.end());
  for (QObject* object : objects)
    if (object && object->parent() == owner && present.insert(object).second) children.append(object);
}

QObject* FindOwnedComponent(const QObject* owner, const QString& name) {
  // An empty name never matches, so unnamed children are never found.
  if (!owner || name.isEmpty()) return nullptr;
  // Non-ASCII names, and calls from a thread other than the owner's, skip the index.
  if (!IsAscii(name) || owner->thread() != QThread::currentThread()) return ScanOwnedComponent(owner, name);
  TOwnerNameIndex* index = NameIndexOf(owner);
  return index ? index->Find(name) : ScanOwnedComponent(owner, name);
}

QString FoldedName(const QString& name) {
  std::optional<QString> lowered = AsciiLowered(name);
  return lowered ? *std::move(lowered) : name.toLower();
}

// The first character must be a letter or underscore, later ones may also be digits: "_a1" passes,
// "1a" and "a-b" fail; Unicode letters and decimal digits of any script count.
bool IsValidIdent(const QString& name) {
  if (name.isEmpty()) return false;
  // Letters of any script (a pair of surrogates is one character; a lone one is none).
  auto isLetter = [](char32_t c) { return c == U'_' || QChar::isLetter(c); };
  auto isDigit = [](char32_t c) { return QChar::isDigit(c); };
  const qsizetype size = name.size();
  for (qsizetype i = 0; i < size; ++i) {
    const bool first = i == 0;
    char32_t c = name[i].unicode();
    if (QChar::isSurrogate(c)) {
      // A high surrogate must be followed by a low one; the pair is tested as one code point and i
      // skips its second half.
      if (!QChar::isHighSurrogate(c) || i + 1 >= size || !name[i + 1].isLowSurrogate()) return false;
      c = QChar::surrogateToUcs4(name[i], name[i + 1]);
      ++i;
    }
    if (!isLetter(c) && (first || !isDigit(c))) return false;
  }
  return true;
}

void Free(QObject* object) {
  if (!object) return;
  // The hook runs while the object is still whole, before its destructors start.
  if (auto* hooks = dynamic_cast<TStreamHooks*>(object)) hooks->BeforeDestruction();
  delete object;
}

namespace {
QHash<QString, TRegisteredClass>& Registry() {
  static QHash<QString, TRegisteredClass> registry;
  return registry;
}
}  // namespace

void RegisterClass(const QMetaObject* metaObject, TComponentFactory factory) {
  const QString name = QString::fromLatin1(metaObject->className());
  // Keyed by folded name, so "TShape" and "tshape" are one entry: a later registration replaces
  // the earlier one and the count stays the same.
  Registry().insert(FoldedName(name), TRegisteredClass{metaObject, std::move(factory)});
}

const TRegisteredClass* FindClass(const QString& className) {
  auto& registry = Registry();
  auto it = registry.constFind(FoldedName(className));
  // The pointer points into the hash, so a later RegisterClass may invalidate it, since inserting
  // can rehash.
  return it == registry.constEnd() ? nullptr : &it.value();
}

bool IsClassRegistered(const QString& className) { return FindClass(className) != nullptr; }

int RegisteredClassCount() { return static_cast<int>(Registry().size()); }

std::vector<const TRegisteredClass*> RegisteredClasses() {
  std::vector<const TRegisteredClass*> classes;
  const auto& registry = Registry();
  QStringList names = registry.keys();
  names.sort();
  // Ordered by the lower-cased key, not by the spelling the class registered with.
  for (const QString& name : names) classes.push_back(&registry.find(name).value());
  return classes;
}

// True when meta is base or derives from it; a null meta gives false.
bool InheritsFrom(const QMetaObject* meta, const QMetaObject* base) {
  for (; meta; meta = meta->superClass())
    if (meta == base) return true;
  return false;
}
