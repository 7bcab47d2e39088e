// Binary object stream -> objects, by their published properties.
#include "streaming/ComponentStream.h"

#include "platform/Collection.h"
#include "platform/Component.h"
#include "platform/FoldedNames.h"
#include "streaming/StreamClass.h"
#include "streaming/StreamErrors.h"
#include "streaming/ValueReader.h"

#include <QHash>
#include <QMetaEnum>
#include <QPointer>
#include <QSet>
#include <climits>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace {

// Builds a QString from the UTF-8 bytes of a view taken from the stream.
QString FromUtf8(std::string_view bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

[[noreturn]] void ThrowPropertyMissing(std::string_view name) {
  throw EReadError(QStringLiteral("Property %1 does not exist").arg(FromUtf8(name)));
}
[[noreturn]] void ThrowInvalidPath() { throw EReadError(QString::fromLatin1(StreamMessages::kInvalidPropertyPath)); }

// ASCII case folding over the whole of both names: "color" matches "Color", but "Colo" does not. b
// must end with a NUL.
bool SameIgnoringCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  // Equal only when both names end at the same place.
  return i == a.size() && !b[i];
}

// The first key that matches without regard to case wins; nullopt when no key matches.
std::optional<int> EnumValue(const QMetaEnum& e, std::string_view key) {
  for (int i = 0; i < e.keyCount(); ++i)
    if (SameIgnoringCase(key, e.key(i))) return e.value(i);
  return std::nullopt;
}

void WriteOrFail(QObject* instance, const QMetaProperty& meta, const QVariant& value) {
  // A property that cannot be written and a write that is refused raise the same invalid value
  // error.
  if (!meta.isWritable() || !meta.write(instance, value)) ThrowInvalidValue();
}

// Hands a value of exactly the property's type (or an enumeration's int) straight to the
// class's setter: no variant is built or converted. Reading a diagram sets millions of these.
void WriteExact(QObject* instance, const TStreamProperty& property, void* value) {
  // value must point to a value of exactly the type the setter takes.
  if (!property.Writable) ThrowInvalidValue();
  WritePropertyValue(instance, property, value);
}

// Reads a binary stream into a given root: objects, properties, children, then references. It
// serves as TReader and TFiler for custom properties, so their hooks read from the same value
// reader.
class TComponentReader final : public TReader, public TFiler {
public:
  // The lookup root defaults to the root itself. Records are cut from FData by offset, which holds
  // only when the whole stream is in data, so a stream that arrives in pieces keeps none.
  TComponentReader(const QByteArray& data, QObject* root, const TComponentStreamOptions& options)
      : FValues(data), FData(data), FRoot(root), FLookupRoot(options.LookupRoot ? options.LookupRoot : root),
        FCacheKey(options.NextPiece ? nullptr : options.RecordCacheKey), FKeepsReferenceTo(options.KeepsReferenceTo),
        FNextPiece(options.NextPiece) {}

  // References are resolved only once the whole stream is read, Loaded runs after that, and
  // records are kept last, since the setters Loaded calls would make the children forget them.
  void ReadStream() {
    try {
      FValues.ReadSignature();
      const TObjectHeader header = FValues.ReadObjectHeader();
      BeginLoading(FRoot);
      // The root's class in the header is not looked up: the root is the object passed in.
      if (!header.ObjectName.empty()) SetObjectName(FRoot, FromUtf8(header.ObjectName));
      ReadObjectBody(FRoot);
      ResolveReferences();
    } catch (...) {
      EndLoadingAfterFailure();
      throw;
    }
    RunLoadedHooks();
    KeepReadRecords();
  }

  // ---- TReader: values of custom properties ----
  TValueType NextValue() override { return FValues.PeekTag(); }
  int32_t ReadInteger() override {
    const int64_t value = FValues.ReadInteger();
    // Custom readers of a 32-bit integer reject any value outside that range.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) ThrowInvalidValue();
    return static_cast<int32_t>(value);
  }
  int64_t ReadInt64() override { return FValues.ReadInteger(); }
  double ReadFloat() override {
    const TValueType tag = FValues.ReadTag();
    // An integer is also accepted where a float is read.
    if (IsIntegerTag(tag)) return static_cast<double>(FValues.ReadIntegerPayload(tag));
    return FValues.ReadFloatPayload(tag);
  }
  QString ReadString() override { return FValues.ReadText(); }
  bool ReadBoolean() override {
    const TValueType tag = FValues.ReadTag();
    if (tag != vaTrue && tag != vaFalse) ThrowInvalidValue();
    return tag == vaTrue;
  }
  // The keywords False, True, nil and Null count as identifiers here as well.
  QString ReadIdent() override {
    switch (FValues.ReadTag()) {
      case vaIdent: return FromUtf8(FValues.ReadShortString());
      case vaFalse: return QStringLiteral("False");
      case vaTrue: return QStringLiteral("True");
      case vaNil: return QStringLiteral("nil");
      case vaNull: return QStringLiteral("Null");
      default: ThrowInvalidValue();
    }
  }
  void ReadListBegin() override {
    if (FValues.ReadTag() != vaList) ThrowInvalidValue();
  }
  bool EndOfList() override { return FValues.EndOfList(); }
  void ReadListEnd() override { FValues.ReadEndOfList(); }
  void ReadCollection(TCollection* collection) override {
    if (FValues.ReadTag() != vaCollection) ThrowInvalidValue();
    ReadCollectionValue(collection);
  }

  // ---- TFiler: claims the custom property being read, if the hook defines it ----
  void DefineProperty(const QString& name, const std::function<void(TReader&)>& readData,
                      const std::function<void(TWriter&)>&, bool) override {
    // Only the first definition whose name matches the one being read runs its reader; every other
    // definition is passed over, so a hook can define all of its properties on each call.
    if (FClaimed || !readData || !IsClaimName(name)) return;
    FClaimed = true;
    readData(*this);
  }
  void DefineBinaryProperty(const QString& name, const std::function<void(const QByteArray&)>& readData,
                            const std::function<QByteArray()>&, bool) override {
    if (FClaimed || !readData || !IsClaimName(name)) return;
    FClaimed = true;
    // A binary property must carry a binary tag.
    if (FValues.ReadTag() != vaBinary) ThrowInvalidValue();
    const std::string_view bytes = FValues.ReadBinaryPayload();
    readData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }

private:
  bool IsClaimName(const QString& name) const {
    // A length check turns most names away before the stored name is decoded.
    return name.size() == static_cast<qsizetype>(FClaimName.size()) &&
           name.compare(FromUtf8(FClaimName), Qt::CaseInsensitive) == 0;
  }

  // ---- objects ----
  void BeginLoading(QObject* object) {
    // Each object begun is recorded in order, root first, so that Loaded and the cleanup after a
    // failure reach all of them.
    if (auto* hooks = dynamic_cast<TStreamHooks*>(object)) hooks->SetComponentState(csLoading | csReading);
    FLoaded.emplace_back(object);
  }

  static void SetObjectName(QObject* object, const QString& name) {
    if (auto* component = qobject_cast<TComponent*>(object)) component->SetName(name);
    else object->setObjectName(name);
  }

  // Reads the properties, then each child, saving and restoring FObjectName, so error messages
  // name the innermost object.
  void ReadObjectBody(QObject* object) {
    TValueReader::TNestingGuard guard(FValues);
    const QString savedName = FObjectName;
    FObjectName = object->objectName();
    while (!FValues.EndOfList()) ReadPropertyEntry(object);
    FValues.ReadEndOfList();
    for (;;) {
      // Only between the root's children can the stream go on in a next piece; checking before
      // each end-of-list test lets the root's end lie in a later piece.
      if (object == FRoot) ContinueInNextPiece();
      if (FValues.EndOfList()) break;
      ReadChild(object);
    }
    FValues.ReadEndOfList();
    // Reading ends here, but the loading state lasts until RunLoadedHooks.
    if (auto* hooks = dynamic_cast<TStreamHooks*>(object)) hooks->ClearComponentState(csReading);
    FObjectName = savedName;
  }

  // At the end of a piece, between two children of the root: on with the next piece.
  void ContinueInNextPiece() {
    if (!FNextPiece) return;
    QByteArray piece;
    // While the current piece is used up and another piece arrives, the reader moves on to it, so
    // an empty piece just fetches the next one.
    while (FValues.Remaining() == 0 && FNextPiece(piece)) {
      // A deque keeps earlier pieces where they are as it grows, so views into them stay valid.
      FPieces.push_back(std::move(piece));
      FValues.Continue(FPieces.back().constData(), static_cast<size_t>(FPieces.back().size()));
    }
  }

  void ReadChild(QObject* parent) {
    TValueReader::TNestingGuard guard(FValues);
    // Taken before the header, so a record spans the child's bytes from the very start.
    const size_t recordStart = FValues.Position();
    const TObjectHeader header = FValues.ReadObjectHeader();
    const QString className = FromUtf8(header.ClassName);
    const TRegisteredClass* registered = FindClass(className);
    const TParentFacets& facets = FacetsOf(parent);
    TStreamHooks* parentHooks = facets.Hooks;
    IChildStreamPolicy* policy = facets.Policy;
    // A class that is not registered, or one the parent's policy refuses, fails the read.
    if (!registered || (policy && !policy->AcceptsChildClass(registered->MetaObject)))
      throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));

    // The owner defaults to the root, and the parent to the object whose list holds this child.
    QObject* owner = parentHooks ? parentHooks->GetChildOwner() : nullptr;
    if (!owner) owner = FRoot;
    QObject* childParent = parentHooks ? parentHooks->GetChildParent() : nullptr;
    if (!childParent) childParent = parent;
    const QString name = FromUtf8(header.ObjectName);

    // An inherited child reuses the owner's existing component of that name, and only when its
    // class inherits from the stored one.
    QObject* existing = (header.Flags & ofInherited) ? FindOwnedComponent(owner, name) : nullptr;
    if (existing && !InheritsFrom(existing->metaObject(), registered->MetaObject)) existing = nullptr;
    // A clash is possible only for a child created here.
    const bool clashes = !existing && IsNameTaken(owner, name);
    if (clashes && !policy)
      throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));

    // Held by QPointer, so a child deleted while it is read is seen as gone.
    QPointer<QObject> child = existing ? existing : registered->Factory(owner);
    try {
      BeginLoading(child);
      if (clashes) NameClashingChild(child, owner, name, *policy);
      else if (!existing) NameCreatedChild(child, owner, name);
      if (auto* hooks = dynamic_cast<TStreamHooks*>(child.data())) hooks->SetParentComponent(childParent);
      // FCurrentChild names the innermost child being read, so references are tied to the record
      // holding them.
      const QPointer<QObject> outerChild = std::exchange(FCurrentChild, child);
      ReadObjectBody(child);
      FCurrentChild = outerChild;
    } catch (...) {
      if (!existing && child) Free(child);  // a child that failed to read is not kept half-read
      throw;
    }
    // A record is kept only with a cache key, for a child created here under its stored name,
    // whose class keeps records.
    if (FCacheKey && !existing && !clashes && dynamic_cast<IStreamRecordCache*>(child.data())) {
      FReadRecordIndex.insert(child, FReadRecords.size());
      FReadRecords.push_back({child, recordStart, FValues.Position() - recordStart});
    }
  }

  // A stream the caller wrote itself under the same key: once read, references resolved
  // and Loaded run, each child's state is the one that wrote its bytes, so it keeps them.
  // (Loaded redoes derived state such as routes and fonts; the setters it calls would make
  // the children forget records kept any earlier.) Later changes make them forget again.
  void KeepReadRecords() {
    // Records a reference has marked to be forgotten, and children that are gone, are passed over.
    for (const TReadRecord& record : FReadRecords) {
      if (!record.Child || !record.Keep) continue;
      dynamic_cast<IStreamRecordCache*>(record.Child.data())
          ->KeepStreamRecord(FCacheKey, FData.mid(static_cast<qsizetype>(record.Start), static_cast<qsizetype>(record.Size)));
    }
  }

  // A reference the child's bytes hold but its state now does not (unresolved), or one
  // whose renames the caller would not notice: the child writes itself afresh.
  void ForgetReadRecord(QObject* child) {
    const auto it = FReadRecordIndex.constFind(child);
    // A child with no record is left alone.
    if (it != FReadRecordIndex.cend()) FReadRecords[*it].Keep = false;
  }

  // Names under each owner children are created for, indexed once per read: a linear search
  // per child would make reading n children quadratic.
  bool IsNameTaken(QObject* owner, const QString& name) {
    // An empty name never clashes.
    if (name.isEmpty()) return false;
    auto it = FOwnedNames.find(owner);
    if (it == FOwnedNames.end()) {
      // Each owner's index is built the first time it is asked for, from that owner's children at
      // that moment, with folded names.
      it = FOwnedNames.insert(owner, {});
      for (QObject* child : owner->children())
        if (!child->objectName().isEmpty()) it->insert(FoldedName(child->objectName()));
    }
    return it->contains(FoldedName(name));
  }

  // The same checks as TComponent::SetName, but against the index: SetName searches the
  // owner's children one by one, which made reading a 10,000-element snapshot take seconds.
  void NameCreatedChild(QObject* child, QObject* owner, const QString& name) {
    // The name is added to the index, so later siblings see it as taken.
    if (!name.isEmpty()) {
      if (!IsValidIdent(name))
        throw EComponentError(QStringLiteral("''%1'' is not a valid component name").arg(name));
      if (IsNameTaken(owner, name))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
      FOwnedNames[owner].insert(FoldedName(name));
    }
    // setObjectName is called directly, as the checks above stand in for SetName's.
    child->setObjectName(name);
  }

  // The parent may give a child whose stored name is taken another name; references in the
  // stream to the stored name still reach this child.
  void NameClashingChild(QObject* child, QObject* owner, const QString& storedName, IChildStreamPolicy& policy) {
    const QString name = policy.NameForClashingChild(child, storedName);
    // The policy's name must be non-empty and free; NameCreatedChild then checks it as a name like
    // any other.
    if (name.isEmpty() || IsNameTaken(owner, name))
      throw EComponentError(QStringLiteral("A component named %1 already exists").arg(storedName));
    NameCreatedChild(child, owner, name);
    // Keyed by the folded stored name, so references to it reach the renamed child.
    FRenamed.insert(FoldedName(storedName), child);
  }

  // ---- properties ----
  void ReadPropertyEntry(QObject* object) {
    const std::string_view name = FValues.ReadShortString();
    try {
      ReadProperty(object, name);
    } catch (const EPropertyReadError&) {
      throw;
    } catch (const Exception& e) {
      // Any other error gets the object's and property's names.
      throw EPropertyReadError(PropertyErrorMessage(FObjectName, FromUtf8(name), e.Message()));
    }
  }

  void ReadProperty(QObject* instance, std::string_view name) {
    std::string_view rest = name;
    // A dotted path such as "Font.Size" walks each segment before the last through an object
    // property.
    for (size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
      const TStreamProperty* inner = StreamClassOf(instance->metaObject()).Find(rest.substr(0, dot));
      if (!inner) {
        FValues.SkipValue();
        ThrowPropertyMissing(name);
      }
      // Each segment before the last must name an object property whose object is not null.
      if (inner->Kind != TPropertyKind::Object) ThrowInvalidPath();
      QObject* next = ReadObjectProperty(instance, *inner);
      if (!next) ThrowInvalidPath();
      instance = next;
      rest.remove_prefix(dot + 1);
    }
    // Published properties are tried first, then those the object's hooks define.
    if (const TStreamProperty* property = StreamClassOf(instance->metaObject()).Find(rest)) {
      ReadValueInto(instance, *property);
      return;
    }
    if (ReadCustomProperty(instance, rest)) return;
    FValues.SkipValue();
    ThrowPropertyMissing(name);
  }

  bool ReadCustomProperty(QObject* instance, std::string_view name) {
    auto* hooks = dynamic_cast<TStreamHooks*>(instance);
    if (!hooks) return false;
    // The claim state is saved and restored on both paths, so a hook that reads nested objects
    // leaves the outer claim as it was.
    const std::string_view savedName = FClaimName;
    const bool savedClaimed = FClaimed;
    FClaimName = name;
    FClaimed = false;
    try {
      hooks->DefineProperties(*this);
    } catch (...) {
      FClaimName = savedName;
      FClaimed = savedClaimed;
      throw;
    }
    const bool claimed = FClaimed;
    FClaimName = savedName;
    FClaimed = savedClaimed;
    return claimed;
  }

  void ReadValueInto(QObject* instance, const TStreamProperty& p) {
    // The tag is read first, and each kind checks it.
    const TValueType tag = FValues.ReadTag();
    const QMetaType type = p.Type;
    switch (p.Kind) {
      case TPropertyKind::Integer:
      case TPropertyKind::Int64: {
        const int64_t number = ReadInteger(p, tag);
        // Int properties take the int32 range; 4-byte enumerations also take unsigned values up to
        // UINT32_MAX, as 0xFF000000 does.
        const bool intSized = type.id() == QMetaType::Int ||
                              ((type.flags() & QMetaType::IsEnumeration) && type.sizeOf() == sizeof(int32_t));
        const int64_t upper = type.id() == QMetaType::Int ? INT32_MAX : UINT32_MAX;
        if (intSized && number >= INT32_MIN && number <= upper) {
          auto narrow = static_cast<int32_t>(number);  // colours above INT32_MAX keep their bits
          WriteExact(instance, p, &narrow);
          return;
        }
        // Other types go through a variant; a value it cannot hold is an invalid value.
        const std::optional<QVariant> value = Int64ToVariant(type, number);
        if (!value) ThrowInvalidValue();
        WriteOrFail(instance, p.Meta, *value);
        return;
      }
      case TPropertyKind::Boolean:
        if (tag != vaTrue && tag != vaFalse) ThrowInvalidValue();
        if (type.id() == QMetaType::Bool) {
          bool value = tag == vaTrue;
          WriteExact(instance, p, &value);
        } else {
          WriteOrFail(instance, p.Meta, QVariant(tag == vaTrue));
        }
        return;
      case TPropertyKind::Char: {
        // A char property takes a text of exactly one UTF-16 unit; a property of integer type gets
        // that unit's code.
        if (!IsTextTag(tag)) ThrowInvalidValue();
        const QString text = FValues.ReadTextPayload(tag);
        if (text.size() != 1) ThrowInvalidValue();
        const std::optional<QVariant> value =
            type.id() == QMetaType::QChar ? std::optional<QVariant>(QVariant(text[0])) : Int64ToVariant(type, text[0].unicode());
        if (!value) ThrowInvalidValue();
        WriteOrFail(instance, p.Meta, *value);
        return;
      }
      case TPropertyKind::Enumeration: {
        int value = 0;
        // An identifier is matched without regard to case; an integer must be a key's value and
        // fit in an int.
        if (tag == vaIdent) {
          const auto found = EnumValue(p.Meta.enumerator(), FValues.ReadShortString());
          if (!found) ThrowInvalidValue();
          value = *found;
        } else if (IsIntegerTag(tag)) {
          const int64_t number = FValues.ReadIntegerPayload(tag);
          if (!p.Meta.enumerator().valueToKey(static_cast<int>(number)) || number != static_cast<int>(number)) ThrowInvalidValue();
          value = static_cast<int>(number);
        } else {
          ThrowInvalidValue();
        }
        WriteEnumLike(instance, p, value);
        return;
      }
      case TPropertyKind::Set: {
        if (tag != vaSet) ThrowInvalidValue();
        int bits = 0;
        // Elements run until an empty name, and each member's bit is ORed in, so a duplicate
        // element changes nothing.
        for (std::string_view element = FValues.ReadShortString(); !element.empty(); element = FValues.ReadShortString()) {
          const TSetMember* member = nullptr;
          for (const TSetMember& m : p.SetMembers)
            if (SameIgnoringCase(element, m.Name.constData())) member = &m;
          if (!member) ThrowInvalidValue();
          bits |= static_cast<int>(member->Bit);
        }
        WriteEnumLike(instance, p, bits);
        return;
      }
      case TPropertyKind::Float: {
        double value = 0;
        if (IsIntegerTag(tag)) value = static_cast<double>(FValues.ReadIntegerPayload(tag));  // hand-edited "Left = 10"
        else if (IsFloatTag(tag)) value = FValues.ReadFloatPayload(tag);
        else ThrowInvalidValue();
        // A double too large for a float turns infinite and is rejected: 1e300 fails here.
        if (type.id() == QMetaType::Float) {
          const float narrow = static_cast<float>(value);
          if (!std::isfinite(narrow)) ThrowInvalidValue();
          WriteOrFail(instance, p.Meta, QVariant(narrow));
        } else if (type.id() == QMetaType::Double) {
          WriteExact(instance, p, &value);
        } else {
          WriteOrFail(instance, p.Meta, QVariant(value));
        }
        return;
      }
      case TPropertyKind::String: {
        if (!IsTextTag(tag)) ThrowInvalidValue();
        QString text = FValues.ReadTextPayload(tag);
        // A QString property gets the text through its setter directly.
        if (type.id() == QMetaType::QString) WriteExact(instance, p, &text);
        else WriteOrFail(instance, p.Meta, QVariant(text));
        return;
      }
      case TPropertyKind::Object: ReadObjectValue(instance, p, tag); return;
      default: ThrowInvalidValue();
    }
  }

  // Enumerations and sets travel as ints; types of another size go through a variant.
  static void WriteEnumLike(QObject* instance, const TStreamProperty& p, int value) {
    // A property as wide as an int takes the value directly; any other size goes through a
    // variant.
    if (p.Type.sizeOf() == sizeof(int)) WriteExact(instance, p, &value);
    else WriteOrFail(instance, p.Meta, QVariant(p.Type, &value));
  }

  int64_t ReadInteger(const TStreamProperty& p, TValueType tag) {
    // Integers pass as they are; an Integer property, but not an Int64 one, also takes an
    // identifier its ident map turns into a number.
    if (IsIntegerTag(tag)) return FValues.ReadIntegerPayload(tag);
    if (tag == vaIdent && p.Kind == TPropertyKind::Integer) {
      const std::string_view ident = FValues.ReadShortString();
      if (const TIdentMapFunctions* map = p.IdentMap(); map && map->FromIdent)
        if (const auto value = map->FromIdent(FromUtf8(ident))) return *value;
    }
    ThrowInvalidValue();
  }

  void ReadObjectValue(QObject* instance, const TStreamProperty& p, TValueType tag) {
    switch (tag) {
      case vaNil: {
        QObject* none = nullptr;
        // nil writes a null pointer of the property's own type.
        WriteOrFail(instance, p.Meta, QVariant(p.Meta.metaType(), &none));
        return;
      }
      case vaIdent:
        // Components may be read later in the stream: resolved when the whole stream is read.
        FFixups.push_back({instance, p.Meta, FromUtf8(FValues.ReadShortString()), FCurrentChild});
        return;
      case vaCollection: {
        // A collection value fills the collection the property already holds.
        auto* collection = qobject_cast<TCollection*>(ReadObjectProperty(instance, p));
        if (!collection) ThrowInvalidValue();
        ReadCollectionValue(collection);
        return;
      }
      default: ThrowInvalidValue();
    }
  }

  void ReadCollectionValue(TCollection* collection) {
    TValueReader::TNestingGuard guard(FValues);
    // Update brackets the whole read, failures included, and Clear makes the stream's items
    // replace any there before.
    collection->BeginUpdate();
    try {
      collection->Clear();
      while (!FValues.EndOfList()) {
        if (IsIntegerTag(FValues.PeekTag())) FValues.ReadInteger();  // the order index is not needed
        if (FValues.ReadByte() != vaList) ThrowInvalidValue();
        TCollectionItem* item = collection->Add();
        while (!FValues.EndOfList()) ReadProperty(item, FValues.ReadShortString());
        FValues.ReadEndOfList();
      }
      FValues.ReadEndOfList();
    } catch (...) {
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
  }

  // ---- after the stream ----
  struct TFixup {
    // QPointer, so a reference whose object is gone by the end is passed over.
    QPointer<QObject> Instance;
    QMetaProperty Meta;
    QString Name;
    // The child whose record holds the reference (nullptr: the root's).
    QPointer<QObject> Child;
  };

  QObject* FindComponentNamed(const QString& name) {
    // Stored names of renamed children are checked first, so references to the stored name reach
    // them.
    if (!FRenamed.isEmpty())
      if (QObject* renamed = FRenamed.value(FoldedName(name))) return renamed;
    // Built on first need, after the whole stream is read, so it holds every object created.
    if (FNameIndex.isEmpty()) FillNameIndex(FNameIndex, false);
    // References nearly always carry the name as it is spelled; names differing only in case
    // are found through a folded index built on first need.
    if (QObject* exact = FNameIndex.value(name)) return exact;
    if (FFoldedNameIndex.isEmpty()) FillNameIndex(FFoldedNameIndex, true);
    return FFoldedNameIndex.value(FoldedName(name));
  }

  // Objects created by this read take precedence over other children of the lookup root.
  void FillNameIndex(QHash<QString, QObject*>& index, bool folded) const {
    // A later insert replaces an earlier one under the same name, which is how objects created by
    // this read win.
    auto add = [&](QObject* object) {
      if (object && !object->objectName().isEmpty())
        index.insert(folded ? FoldedName(object->objectName()) : object->objectName(), object);
    };
    for (QObject* child : FLookupRoot->children()) add(child);
    for (const QPointer<QObject>& created : FLoaded) add(created);
  }

  bool NamesLookupRoot(const QString& name) const {
    // A lookup root without a name is never matched by name.
    return !FLookupRoot->objectName().isEmpty() && name.compare(FLookupRoot->objectName(), Qt::CaseInsensitive) == 0;
  }

  // "Owner", "Name.Owner" and the lookup root's own name reach the lookup root; "Name" and
  // "Root.Name" (the lookup root's name, the form written against it) one of its components;
  // "Other.Name" a component of another owner.
  QObject* ResolveReference(const QString& name) {
    static const QLatin1String kOwner("Owner");
    // "Owner" alone reaches the lookup root.
    if (name.compare(kOwner, Qt::CaseInsensitive) == 0) return FLookupRoot;
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0) {
      if (QObject* found = FindComponentNamed(name)) return found;
      return NamesLookupRoot(name) ? FLookupRoot : nullptr;
    }
    const QString ownerName = name.left(dot);
    const QString rest = name.mid(dot + 1);
    if (rest.compare(kOwner, Qt::CaseInsensitive) == 0) return FLookupRoot;
    // "Root.Name", where Root is the lookup root's own name, is looked up as "Name".
    if (NamesLookupRoot(ownerName)) return FindComponentNamed(rest);
    QObject* owner = FindComponentNamed(ownerName);
    // An owner that is not among the lookup root's components is looked for among the components
    // of the lookup root's parent.
    if (!owner && FLookupRoot->parent()) owner = FindOwnedComponent(FLookupRoot->parent(), ownerName);
    return owner ? FindOwnedComponent(owner, rest) : nullptr;
  }

  void ResolveReferences() {
    for (const TFixup& fixup : FFixups) {
      // A reference whose object is gone by now is passed over.
      if (!fixup.Instance) continue;
      QObject* target = ResolveReference(fixup.Name);
      // A reference that cannot be resolved (or names an object of the wrong class) leaves the
      // property empty; it does not fail the load, as the referenced object may simply be gone.
      const QMetaObject* expected = fixup.Meta.metaType().metaObject();
      if (!target || (expected && !InheritsFrom(target->metaObject(), expected))) {
        ForgetReadRecord(fixup.Child);  // the child now writes no reference there
        continue;
      }
      fixup.Meta.write(fixup.Instance, QVariant(fixup.Meta.metaType(), &target));
      // A record is kept only when the caller confirms it keeps the reference to the target;
      // otherwise the child writes itself afresh.
      if (!FKeepsReferenceTo || !FKeepsReferenceTo(target)) ForgetReadRecord(fixup.Child);
    }
  }

  void RunLoadedHooks() {
    // Loaded runs in the order objects were begun: root first, then children as read.
    for (const QPointer<QObject>& object : FLoaded) {
      if (!object) continue;
      if (auto* hooks = dynamic_cast<TStreamHooks*>(object.data())) {
        hooks->Loaded();
        hooks->ClearComponentState(csLoading | csReading);
      }
    }
  }

  // Clears loading and reading on every object still alive, without running Loaded.
  void EndLoadingAfterFailure() {
    for (const QPointer<QObject>& object : FLoaded)
      if (auto* hooks = object ? dynamic_cast<TStreamHooks*>(object.data()) : nullptr)
        hooks->ClearComponentState(csLoading | csReading);
  }

  TValueReader FValues;
  // A reference: data must outlive the reader, as records and names point into it.
  const QByteArray& FData;
  QObject* FRoot;
  QObject* FLookupRoot;
  // Null when no records are kept.
  const void* FCacheKey;
  std::function<bool(QObject*)> FKeepsReferenceTo;
  std::function<bool(QByteArray&)> FNextPiece;
  std::deque<QByteArray> FPieces;  // the pieces read so far: names read point into them
  QPointer<QObject> FCurrentChild;
  // What the parent of the last child read offers: a stream's children mostly share one
  // parent, and asking a deep class hierarchy costs a thousand instructions a time.
  struct TParentFacets {
    QPointer<QObject> Parent;
    TStreamHooks* Hooks = nullptr;
    IChildStreamPolicy* Policy = nullptr;
  };
  TParentFacets FParentFacets;

  const TParentFacets& FacetsOf(QObject* parent) {
    // Looked up again when the cached parent is gone or is another object; QPointer keeps a reused
    // address from passing for the old parent.
    if (!FParentFacets.Parent || FParentFacets.Parent.data() != parent)
      FParentFacets = {parent, dynamic_cast<TStreamHooks*>(parent), dynamic_cast<IChildStreamPolicy*>(parent)};
    return FParentFacets;
  }
  struct TReadRecord {
    QPointer<QObject> Child;
    // Offset and length of the child's bytes in FData.
    size_t Start = 0;
    size_t Size = 0;
    // Cleared by ForgetReadRecord when a reference in the record will not hold.
    bool Keep = true;
  };
  std::vector<TReadRecord> FReadRecords;
  // From child to its record's position in FReadRecords.
  QHash<QObject*, size_t> FReadRecordIndex;
  QString FObjectName;
  std::vector<QPointer<QObject>> FLoaded;
  std::vector<TFixup> FFixups;
  QHash<QString, QObject*> FNameIndex;
  QHash<QString, QObject*> FFoldedNameIndex;
  QHash<QString, QPointer<QObject>> FRenamed;
  QHash<QObject*, QSet<QString>> FOwnedNames;
  // Name of the custom property being read; empty when none is.
  std::string_view FClaimName;
  bool FClaimed = false;
};

}  // namespace

void ReadComponent(const QByteArray& data, QObject* root, const TComponentStreamOptions& options) {
  TComponentReader(data, root, options).ReadStream();
}

QObject* ReadNewComponent(const QByteArray& data, QObject* owner, const TComponentStreamOptions& options) {
  // Only the header is read here to find the class; ReadComponent then reads the whole stream from
  // the start.
  TValueReader peek(data);
  peek.ReadSignature();
  const TObjectHeader header = peek.ReadObjectHeader();
  const QString className = QString::fromUtf8(header.ClassName.data(), static_cast<qsizetype>(header.ClassName.size()));
  const TRegisteredClass* registered = FindClass(className);
  if (!registered) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
  QPointer<QObject> root = registered->Factory(owner);
  try {
    ReadComponent(data, root, options);
  } catch (...) {
    // The new root is freed on failure if it still exists.
    if (root) Free(root);
    throw;
  }
  return root;
}
