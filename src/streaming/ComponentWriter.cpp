// Objects -> binary object stream, by their published properties.
#include "streaming/ComponentStream.h"

#include "platform/Collection.h"
#include "platform/Component.h"
#include "streaming/StreamClass.h"
#include "streaming/StreamErrors.h"
#include "streaming/StreamPrototypes.h"
#include "streaming/ValueWriter.h"

#include <QMetaEnum>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Writes a root object as one record stream: WriteStream emits the signature, then WriteObject
// recurses through child records. The writer is also the TWriter and TFiler handed to each
// object's DefineProperties hook, so custom properties share the same value buffer and the same
// current path prefix.
class TComponentWriter final : public TWriter, public TFiler {
public:
  // The lookup root falls back to the root when the options give none; it decides which reference
  // target is written as "Owner" and which references leave a record keepable.
  TComponentWriter(QByteArray& out, QObject* root, const TComponentStreamOptions& options)
      : FValues(out), FRoot(root), FLookupRoot(options.LookupRoot ? options.LookupRoot : root),
        FCacheKey(options.RecordCacheKey), FKeepsReferenceTo(options.KeepsReferenceTo),
        FRootDefaultsToo(options.RootDefaultsToo) {}

  void WriteStream() {
    FValues.WriteSignature();
    WriteObject(FRoot);
  }

  // ---- TWriter: values of custom properties ----
  void WriteInteger(int64_t value) override { FValues.WriteInteger(value); }
  // Custom float values take the same extended form that WriteScalar uses for Float properties.
  void WriteFloat(double value) override { FValues.WriteExtended(value); }
  void WriteString(const QString& value) override { FValues.WriteText(value); }
  void WriteBoolean(bool value) override { FValues.WriteBoolean(value); }
  void WriteIdent(const QString& ident) override {
    // The UTF-8 copy must outlive the WriteIdent call, because the pointer and length passed there
    // point into it.
    const QByteArray utf8 = ident.toUtf8();
    FValues.WriteIdent({utf8.constData(), static_cast<size_t>(utf8.size())});
  }
  void WriteListBegin() override { FValues.WriteListBegin(); }
  void WriteListEnd() override { FValues.WriteListEnd(); }
  // A collection written through TWriter has no prototype item, so its items' properties are
  // compared with class defaults only.
  void WriteCollection(const TCollection* collection) override { WriteCollectionValue(collection, nullptr); }

  // ---- TFiler: custom properties are written when they have data ----
  void DefineProperty(const QString& name, const std::function<void(TReader&)>&,
                      const std::function<void(TWriter&)>& writeData, bool hasData) override {
    // Without data or a write callback nothing is written, not even the name.
    if (!hasData || !writeData) return;
    // The name goes through WritePropertyName, so a custom property of an owned sub-object gets
    // the dotted path prefix.
    WritePropertyName(name.toUtf8());
    writeData(*this);
  }
  void DefineBinaryProperty(const QString& name, const std::function<void(const QByteArray&)>&,
                            const std::function<QByteArray()>& writeData, bool hasData) override {
    if (!hasData || !writeData) return;
    WritePropertyName(name.toUtf8());
    FValues.WriteBinary(writeData());
  }

private:
  // Sub-object paths and collection items change the current path, owner and prototype
  // (what a new owner holds there); this restores them.
  class TPathScope {
  public:
    // The old path is moved into FSavedPath before the new one is installed, so neither is copied;
    // the destructor moves it back.
    TPathScope(TComponentWriter& writer, std::string path, const QMetaObject* ownerMeta, QObject* prototype)
        : FWriter(writer), FSavedPath(std::move(writer.FPath)), FSavedOwner(writer.FOwnerMeta),
          FSavedPrototype(writer.FPrototype) {
      FWriter.FPath = std::move(path);
      FWriter.FOwnerMeta = ownerMeta;
      FWriter.FPrototype = prototype;
      if (++FWriter.FDepth > kMaxNestingDepth) ThrowWriteError();  // a cycle of sub-objects
    }
    // Restoring in the destructor brings the outer path, owner and prototype back whether the
    // scope's body ends normally or by an exception.
    ~TPathScope() {
      FWriter.FPath = std::move(FSavedPath);
      FWriter.FOwnerMeta = FSavedOwner;
      FWriter.FPrototype = FSavedPrototype;
      --FWriter.FDepth;
    }
    // A copy would restore the saved state and decrement FDepth a second time.
    TPathScope(const TPathScope&) = delete;
    TPathScope& operator=(const TPathScope&) = delete;

  private:
    TComponentWriter& FWriter;
    std::string FSavedPath;
    const QMetaObject* FSavedOwner;
    QObject* FSavedPrototype;
  };

  // The cache is used only when a cache key was given, the object is not the root and it
  // implements IStreamRecordCache. A non-empty kept record is appended verbatim, after an optional
  // freshness check; otherwise the record is written anew and kept only if nothing inside it made
  // it unkeepable.
  void WriteObject(QObject* object) {
    auto* cache = FCacheKey && object != FRoot ? dynamic_cast<IStreamRecordCache*>(object) : nullptr;
    if (!cache) {
      WriteObjectRecord(object);
      return;
    }
    const QByteArrayView kept = cache->KeptStreamRecord(FCacheKey);
    if (!kept.isEmpty()) {
      if (StreamRecordCheck()) CheckKeptRecord(object, kept);
      FValues.Buffer().append(kept);
      return;
    }
    QByteArray& out = FValues.Buffer();
    const qsizetype start = out.size();
    // The outer flag is saved and this record starts keepable. The AND below passes unkeepability
    // outward: if a nested record writes a reference that is not kept, both it and every enclosing
    // record are left uncached.
    const bool outerKeepable = std::exchange(FRecordKeepable, true);
    WriteObjectRecord(object);
    // out.mid(start) holds exactly this object's bytes, from its header through the end marker of
    // its children.
    if (FRecordKeepable) cache->KeepStreamRecord(FCacheKey, out.mid(start));
    FRecordKeepable = outerKeepable && FRecordKeepable;
  }

  // A fresh write of the object must give the bytes it kept.
  void CheckKeptRecord(QObject* object, QByteArrayView kept) {
    // A separate writer with no cache key rebuilds the record from the object itself, sharing the
    // root, lookup root and reference predicate; any difference from the kept bytes throws.
    QByteArray fresh;
    TComponentStreamOptions options;
    options.LookupRoot = FLookupRoot;
    options.KeepsReferenceTo = FKeepsReferenceTo;
    TComponentWriter check(fresh, FRoot, options);
    check.WriteObjectRecord(object);
    if (QByteArrayView(fresh) != kept)
      throw std::logic_error("kept stream record of " + object->objectName().toStdString() + " (" +
                             object->metaObject()->className() + ") is stale");
  }

  // Record layout: header with class and object name, the property list, an end marker, the
  // children's records, and a second end marker. csWriting stays set for the whole record and is
  // cleared on both normal and exceptional exit.
  void WriteObjectRecord(QObject* object) {
    auto* hooks = dynamic_cast<TStreamHooks*>(object);
    if (hooks) hooks->SetComponentState(csWriting);
    try {
      const QByteArray className(object->metaObject()->className());
      const QByteArray name = object->objectName().toUtf8();
      FValues.WriteObjectHeader(0, 0, {className.constData(), static_cast<size_t>(className.size())},
                                {name.constData(), static_cast<size_t>(name.size())});
      {
        // With RootDefaultsToo, the root gets no prototype, and FWritingDefaults turns off the
        // default test in WriteProperty, so every stored property is written. Other objects
        // compare with their class's stream prototype.
        const bool everySetting = FRootDefaultsToo && object == FRoot;
        TPathScope scope(*this, std::string(), object->metaObject(), everySetting ? nullptr : StreamPrototype(object->metaObject()));
        // The flag stays set while the root's owned sub-objects are written through
        // WriteAllProperties, and is back to the outer value before the children's records start.
        const bool outerDefaults = std::exchange(FWritingDefaults, everySetting);
        WriteAllProperties(object);
        FWritingDefaults = outerDefaults;
      }
      FValues.WriteEndOfList();
      if (hooks)
        hooks->GetChildren(
            [this, object](QObject* child) {
              // The root is exempt because WriteObject never caches it.
              if (object != FRoot) FRecordKeepable = false;  // a record holding children is not kept
              WriteObject(child);
            },
            FRoot);
      FValues.WriteEndOfList();
    } catch (...) {
      if (hooks) hooks->ClearComponentState(csWriting);
      throw;
    }
    if (hooks) hooks->ClearComponentState(csWriting);
  }

  // Published properties, then the define-properties hook, at the current path.
  void WriteAllProperties(QObject* instance) {
    const QMetaObject* meta = instance->metaObject();
    const TStreamClass& streamClass = StreamClassOf(meta);
    const std::vector<TDefaultOverride>* overrides = nullptr;
    if (!FPath.empty())
      overrides = FPrototype ? &PrototypeDefaults(FPrototype) : &PathDefaultsFor(FOwnerMeta, meta, QByteArray::fromStdString(FPath));
    for (size_t i = 0; i < streamClass.Properties.size(); ++i)
      WriteProperty(instance, streamClass.Properties[i], overrides ? &(*overrides)[i] : nullptr);
    if (auto* hooks = dynamic_cast<TStreamHooks*>(instance)) hooks->DefineProperties(*this);
  }

  // Under a sub-object the path prefix is prepended, e.g. path "Font." and name "Size" give
  // "Font.Size". FNameBuffer is reused across calls, so its capacity carries over.
  void WritePropertyName(const QByteArray& name) {
    if (FPath.empty()) {
      FValues.WriteShortString({name.constData(), static_cast<size_t>(name.size())});
      return;
    }
    FNameBuffer.assign(FPath);
    FNameBuffer.append(name.constData(), static_cast<size_t>(name.size()));
    FValues.WriteShortString(FNameBuffer);
  }

  // Ordinal kinds compare with the declared override if any, else with the class's OrdinalDefault;
  // with neither, the value never counts as default and is always written. Float and Int64 default
  // to 0 and String to empty unless overridden; an object counts as default only when null.
  static bool HoldsDefault(const TStreamProperty& p, const QVariant& value, const TDefaultOverride* override) {
    const bool overridden = override && override->Declared;
    switch (p.Kind) {
      case TPropertyKind::Integer:
      case TPropertyKind::Char:
      case TPropertyKind::Enumeration:
      case TPropertyKind::Set:
      case TPropertyKind::Boolean: {
        const std::optional<int64_t> declared = overridden ? std::optional<int64_t>(override->Ordinal) : p.OrdinalDefault;
        return declared && VariantToInt64(value) == *declared;
      }
      case TPropertyKind::Float: return value.toDouble() == (overridden ? override->Float : 0.0);
      case TPropertyKind::String: return overridden ? value.toString() == override->Text : value.toString().isEmpty();
      case TPropertyKind::Int64: return VariantToInt64(value) == (overridden ? override->Ordinal : 0);
      case TPropertyKind::Object: return value.value<QObject*>() == nullptr;
      default: return true;  // kinds the stream does not carry
    }
  }

  // A float without a declared default is left out at 0, which a reader gets back only when
  // a new object holds 0 too: a block made 0 wide (new blocks are 50 wide) keeps its width.
  bool ZeroThatANewObjectLacks(QObject* instance, const TStreamProperty& p, const QVariant& value,
                               const TDefaultOverride* override) const {
    // Only a Float with no declared default that holds exactly 0 qualifies. It must still be
    // written when the class prototype, which is not the instance itself, reads non-zero.
    if (p.Kind != TPropertyKind::Float || (override && override->Declared) || value.toDouble() != 0) return false;
    QObject* prototype = StreamPrototype(instance->metaObject());
    return prototype && prototype != instance && ReadPropertyValue(prototype, p).toDouble() != 0;
  }

  // A false stored flag always excludes the property; with no stored method (index below 0) the
  // flag alone decides, otherwise IsPropertyStored asks the instance.
  bool IsStored(QObject* instance, const TStreamProperty& p) const {
    if (!p.StoredFlag) return false;
    return p.StoredMethod < 0 || IsPropertyStored(instance, *p.Published);
  }

  void WriteProperty(QObject* instance, const TStreamProperty& p, const TDefaultOverride* override) {
    if (!p.Readable || p.Kind == TPropertyKind::Other || p.Kind == TPropertyKind::Method) return;
    if (!IsStored(instance, p)) return;
    // Object properties are handled before the Writable test, because owned sub-objects are
    // written through their own properties even when the owner's property is read-only;
    // WriteObjectProperty checks Writable only for references.
    if (p.Kind == TPropertyKind::Object) {
      WriteObjectProperty(p, ReadObjectProperty(instance, p));
      return;
    }
    if (!p.Writable) return;
    const QVariant value = ReadPropertyValue(instance, p);
    // The default test is skipped entirely while writing the root's defaults or for properties
    // marked AlwaysWritten.
    if (!FWritingDefaults && !p.AlwaysWritten && HoldsDefault(p, value, override) &&
        !ZeroThatANewObjectLacks(instance, p, value, override))
      return;
    WritePropertyName(p.Name);
    WriteScalar(p, value);
  }

  void WriteScalar(const TStreamProperty& p, const QVariant& value) {
    switch (p.Kind) {
      case TPropertyKind::Integer: {
        const int64_t number = VariantToInt64(value);
        // An integer is written as an identifier only if the property has an ident map, the value
        // lies in the checked range, and the map names it; otherwise it goes out as a plain
        // integer.
        if (const TIdentMapFunctions* map = p.IdentMap(); map && map->ToIdent && number >= INT32_MIN && number <= UINT32_MAX) {
          if (const auto ident = map->ToIdent(static_cast<int32_t>(number))) {
            WriteIdent(*ident);
            return;
          }
        }
        FValues.WriteInteger(number);
        return;
      }
      case TPropertyKind::Boolean: FValues.WriteBoolean(VariantToInt64(value) != 0); return;
      // The value is written as one-character text holding that UTF-16 code unit.
      case TPropertyKind::Char: FValues.WriteText(QString(QChar(static_cast<char16_t>(VariantToInt64(value))))); return;
      case TPropertyKind::Enumeration: {
        const int64_t number = VariantToInt64(value);
        // A value with no enumerator key falls back to its number.
        if (const char* key = p.Meta.enumerator().valueToKey(static_cast<int>(number))) FValues.WriteIdent(key);
        else FValues.WriteInteger(number);
        return;
      }
      case TPropertyKind::Set: {
        const int64_t bits = VariantToInt64(value);
        FValues.WriteSetBegin();
        // Each member whose bit is set is written by name, and bits that match no member are
        // dropped. Example: members A=1 and B=4 with value 5 give [A, B]; value 2 gives [].
        for (const TSetMember& member : p.SetMembers)
          if (bits & member.Bit) FValues.WriteSetElement({member.Name.constData(), static_cast<size_t>(member.Name.size())});
        FValues.WriteSetEnd();
        return;
      }
      case TPropertyKind::Float: FValues.WriteExtended(value.toDouble()); return;
      case TPropertyKind::String: FValues.WriteText(value.toString()); return;
      case TPropertyKind::Int64: FValues.WriteInteger(VariantToInt64(value)); return;
      default: return;
    }
  }

  // An owned sub-object is written inline as dotted-path properties of its owner, with a prototype
  // sub-object supplying defaults; if it is a collection, its items follow under the property
  // name. Any other target is a reference by name.
  void WriteObjectProperty(const TStreamProperty& p, QObject* target) {
    if (!target) return;  // an empty object property holds its default
    const TStreamClass& targetClass = StreamClassOf(target->metaObject());
    if (targetClass.OwnedSubObject) {
      QObject* prototype = PrototypeSubObject(FPrototype, p, target->metaObject());
      {
        // The path grows by the property name plus a dot, e.g. "" to "Font.". The owner's
        // metaobject is kept, so path defaults are always looked up from the record's own class.
        TPathScope scope(*this, FPath + p.Name.toStdString() + '.', FOwnerMeta, prototype);
        WriteAllProperties(target);
      }
      if (targetClass.Collection) {
        const auto* collection = static_cast<const TCollection*>(target);
        // The collection's items come after the sub-object's own dotted properties, under the
        // property name with the current path prefix.
        WritePropertyName(p.Name);
        WriteCollectionValue(collection, PrototypeItem(prototype));
      }
      return;
    }
    if (!p.Writable) return;
    const QString reference = ReferenceName(target);
    if (reference.isEmpty()) return;  // an unnamed component cannot be referenced
    // A reference to anything other than the lookup root makes the enclosing records unkeepable,
    // unless the KeepsReferenceTo predicate accepts the target.
    if (target != FLookupRoot && !(FKeepsReferenceTo && FKeepsReferenceTo(target))) FRecordKeepable = false;
    WritePropertyName(p.Name);
    WriteIdent(reference);
  }

  // The lookup root gives "Owner" and an unnamed target gives empty, so nothing is written. A
  // target whose parent is the lookup root, null or unnamed gives its bare name; otherwise the
  // parent's name is prefixed, e.g. "Panel1.Edit1".
  QString ReferenceName(QObject* target) const {
    if (target == FLookupRoot) return QStringLiteral("Owner");
    const QString name = target->objectName();
    if (name.isEmpty()) return {};
    QObject* owner = target->parent();
    if (owner == FLookupRoot || !owner || owner->objectName().isEmpty()) return name;
    return owner->objectName() + u'.' + name;
  }

  // prototypeItem: an item as a new owner's collection adds one (its sub-objects' defaults).
  void WriteCollectionValue(const TCollection* collection, QObject* prototypeItem) {
    // Layout: a collection tag, then for each item a list byte, the item's properties and an end
    // marker, and a final end marker after all items.
    FValues.WriteTag(vaCollection);
    for (int i = 0; i < collection->Count(); ++i) {
      TCollectionItem* item = collection->Items(i);
      FValues.WriteByte(vaList);
      {
        // The prototype item applies only when the item's class matches it exactly. With the empty
        // path, the item's own properties use class defaults, and FPrototype reaches its
        // sub-objects through PrototypeSubObject.
        QObject* prototype = prototypeItem && prototypeItem->metaObject() == item->metaObject() ? prototypeItem : nullptr;
        TPathScope scope(*this, std::string(), item->metaObject(), prototype);
        WriteAllProperties(item);
      }
      FValues.WriteEndOfList();
    }
    FValues.WriteEndOfList();
  }

  TValueWriter FValues;
  QObject* FRoot;
  QObject* FLookupRoot;
  const void* FCacheKey;
  std::function<bool(QObject*)> FKeepsReferenceTo;
  bool FRootDefaultsToo = false;
  bool FWritingDefaults = false;  // writing the root's own properties with RootDefaultsToo
  bool FRecordKeepable = true;
  std::string FPath;
  std::string FNameBuffer;
  const QMetaObject* FOwnerMeta = nullptr;
  QObject* FPrototype = nullptr;
  int FDepth = 0;
};

}  // namespace

QByteArray WriteComponent(QObject* root, const TComponentStreamOptions& options) {
  QByteArray out;
  // At least 64 bytes are reserved, or ReserveBytes if that is larger.
  out.reserve(std::max<qsizetype>(options.ReserveBytes, 64));
  TComponentWriter(out, root, options).WriteStream();
  return out;
}
