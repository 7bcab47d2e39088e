/*
 * Builds and caches a description of each class's published properties for the object-stream
 * writer and reader, and gives them fast property access. StreamClassOf builds a TStreamClass once
 * per meta-object through Build and keeps it for the rest of the program, so references it returns
 * stay valid. Find resolves names that streams give in declaration order, and PathDefaultsFor
 * parses owner-declared defaults for sub-object paths against those properties. The read and write
 * helpers call the declaring class's static metacall with the stored relative index and fall back
 * to the meta-object system; VariantToInt64 and Int64ToVariant move ordinal values between
 * variants and 64-bit integers.
 */
#include "streaming/StreamClass.h"

#include "platform/Collection.h"
#include "platform/Component.h"

#include <QMetaEnum>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Compares byte by byte, folding only ASCII A to Z to lower case, so names of different byte
// length never match and non-ASCII UTF-8 bytes must match exactly.
bool SameNameIgnoringCase(std::string_view a, const QByteArray& b) {
  if (a.size() != static_cast<size_t>(b.size())) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[static_cast<qsizetype>(i)];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::vector<TSetMember> SetMembersOf(const QMetaProperty& meta) {
  std::vector<TSetMember> members;
  const QMetaEnum e = meta.enumerator();
  for (int i = 0; i < e.keyCount(); ++i) {
    // The value goes through uint32_t, so a key with the top bit set, stored as a negative int,
    // becomes the positive bit 2147483648 rather than a negative number.
    const int64_t bit = static_cast<uint32_t>(e.value(i));
    // The test bit & (bit - 1) clears the lowest set bit, so it is zero only for a power of two: 4
    // & 3 == 0 keeps 4, while 6 & 5 == 4 skips the combination 6.
    if (bit == 0 || (bit & (bit - 1)) != 0) continue;  // only single members
    members.push_back({bit, QByteArray(e.key(i))});
  }
  // Sorting by bit gives the ascending order the header promises; two keys with the same bit both
  // stay, in no fixed order between them.
  std::sort(members.begin(), members.end(), [](const TSetMember& a, const TSetMember& b) { return a.Bit < b.Bit; });
  return members;
}

// One entry per published property, in the order PublishedProperties gives, each recording its
// position in IndexByName; flags, type and relative index are read once here so that per-object
// writes skip those meta-object calls.
TStreamClass Build(const QMetaObject* meta) {
  TStreamClass result;
  for (const TPublishedProperty& p : PublishedProperties(meta)) {
    TStreamProperty s;
    s.Meta = p.Meta;
    s.Kind = p.Kind;
    s.Name = p.Name.toUtf8();
    s.TypeName = QByteArray(p.Meta.typeName());
    s.OrdinalDefault = DeclaredDefaultValue(p);
    s.StoredMethod = p.StoredMethod;
    s.Published = &p;
    if (p.Kind == TPropertyKind::Set) s.SetMembers = SetMembersOf(p.Meta);
    s.Readable = p.Meta.isReadable();
    s.Writable = p.Meta.isWritable();
    s.StoredFlag = p.Meta.isStored();
    // The key matches what DGR_ALWAYS_WRITTEN declares, e.g. "written:Color" for a property named
    // Color; only its presence counts, not its value.
    s.AlwaysWritten = meta->indexOfClassInfo(QByteArray("written:" + s.Name).constData()) >= 0;
    s.Type = p.Meta.metaType();
    s.Declaring = p.Meta.enclosingMetaObject();
    s.RelativeIndex = p.Meta.relativePropertyIndex();
    // QHash::insert replaces an earlier entry, so if two properties share a name the hash points
    // at the later one while Properties keeps both.
    result.IndexByName.insert(s.Name, static_cast<int>(result.Properties.size()));
    result.Properties.push_back(std::move(s));
  }
  // A persistent that is also a component is excluded, so only non-component persistents are
  // written under their owner's path.
  result.OwnedSubObject = meta->inherits(&TPersistent::staticMetaObject) && !meta->inherits(&TComponent::staticMetaObject);
  result.Collection = meta->inherits(&TCollection::staticMetaObject);
  return result;
}

TDefaultOverride ParseOverride(const TStreamProperty& property, const QString& declared) {
  TDefaultOverride result;
  if (declared.isEmpty()) return result;
  switch (property.Kind) {
    case TPropertyKind::Float: {
      bool ok = false;
      result.Float = declared.toDouble(&ok);
      result.Declared = ok;
      return result;
    }
    case TPropertyKind::String:
      result.Text = declared;
      result.Declared = true;
      return result;
    default: {
      // Swapping the declared text into a copy reuses the property's own default parsing, so
      // enumeration, set and integer texts are read as class-declared defaults are.
      TPublishedProperty copy = *property.Published;
      copy.DeclaredDefault = declared;
      const auto value = DeclaredDefaultValue(copy);
      result.Declared = value.has_value();
      result.Ordinal = value.value_or(0);
      return result;
    }
  }
}

}  // namespace

// The map is looked up again only when IntIdentMapsGeneration changes, so maps registered after
// the first call are still found; the starting generation of -1 forces a lookup on the first call
// unless the generation itself is -1.
const TIdentMapFunctions* TStreamProperty::IdentMap() const {
  const int generation = IntIdentMapsGeneration();
  if (generation != FMapGeneration) {
    FMap = FindIntIdentMap(TypeName);
    FMapGeneration = generation;
  }
  return FMap;
}

const TStreamProperty* TStreamClass::Find(std::string_view name) const {
  // Streams name properties in declaration order, and the parts of dotted names ask for
  // the same sub-object several times in a row: try the last one found, then the next ones.
  constexpr size_t kGuesses = 32;
  const size_t count = Properties.size();
  for (size_t i = 0; i < kGuesses && i < count; ++i) {
    // Starts at the last hit, FNextGuess - 1, and wraps: with 10 properties and FNextGuess 4 the
    // order is 3, 4, ... 9, 0, 1, 2; with FNextGuess 0 it starts at the last property. The i <
    // count bound keeps an empty list out of the modulo.
    const size_t at = (FNextGuess + count - 1 + i) % count;
    const QByteArray& candidate = Properties[at].Name;
    if (static_cast<size_t>(candidate.size()) == name.size() && std::memcmp(candidate.constData(), name.data(), name.size()) == 0) {
      FNextGuess = at + 1;
      return &Properties[at];
    }
  }
  // fromRawData wraps the name without copying it; the hash only reads it during this call.
  auto it = IndexByName.constFind(QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size())));
  if (it != IndexByName.constEnd()) {
    FNextGuess = static_cast<size_t>(it.value()) + 1;
    return &Properties[static_cast<size_t>(it.value())];
  }
  // This case-insensitive fallback leaves FNextGuess where it was.
  for (const auto& p : Properties)
    if (SameNameIgnoringCase(name, p.Name)) return &p;
  return nullptr;
}

const TStreamClass& StreamClassOf(const QMetaObject* meta) {
  // Classes are held by shared_ptr so their addresses survive the hash growing, which lets the
  // recent table keep raw pointers; nothing is ever removed.
  static QHash<const QMetaObject*, std::shared_ptr<TStreamClass>> cache;
  // Streams ask for the same few classes over and over (an element, its font, its pen...):
  // a small direct-mapped table in front of the hash answers most of them.
  struct TRecent {
    const QMetaObject* Meta = nullptr;
    const TStreamClass* Class = nullptr;
  };
  static std::array<TRecent, 64> recent;
  // Drops the low four address bits, then takes the slot modulo 64; two classes sharing a slot
  // simply overwrite each other and fall back to the hash.
  TRecent& slot = recent[(reinterpret_cast<quintptr>(meta) >> 4) % recent.size()];
  if (slot.Meta == meta) return *slot.Class;
  auto it = cache.constFind(meta);
  if (it == cache.constEnd()) it = cache.insert(meta, std::make_shared<TStreamClass>(Build(meta)));
  slot = {meta, it.value().get()};
  return *slot.Class;
}

const std::vector<TDefaultOverride>& PathDefaultsFor(const QMetaObject* ownerMeta, const QMetaObject* subMeta,
                                                      const QByteArray& prefix) {
  using TKey = std::tuple<const QMetaObject*, const QMetaObject*, QByteArray>;
  // A std::map keeps its values in place as later keys are added, so the references returned stay
  // valid.
  static std::map<TKey, std::vector<TDefaultOverride>> cache;
  TKey key{ownerMeta, subMeta, prefix};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::vector<TDefaultOverride> overrides;
  // Each path joins prefix and name, e.g. prefix "Brush." and property Color give "Brush.Color";
  // the vector stays index-aligned with the sub-class's Properties.
  for (const TStreamProperty& p : StreamClassOf(subMeta).Properties)
    overrides.push_back(ParseOverride(p, PathDefault(ownerMeta, QString::fromUtf8(prefix + p.Name))));
  return cache.emplace(std::move(key), std::move(overrides)).first->second;
}

namespace {

// A property call through its declaring class's static metacall; false when the class has none.
bool CallStaticMetacall(QObject* instance, const TStreamProperty& property, QMetaObject::Call call, void** argv) {
  // The static metacall takes the index relative to the declaring class, so the call skips the
  // qt_metacall chain of derived classes.
  if (!property.Declaring || !property.Declaring->d.static_metacall) return false;
  property.Declaring->d.static_metacall(instance, call, property.RelativeIndex, argv);
  return true;
}

// Reads a property into storage of its type; false when the class has no static metacall.
bool ReadThroughStaticMetacall(QObject* instance, const TStreamProperty& property, void* storage, QVariant* variant) {
  int status = -1;
  // Argument layout for ReadProperty: the value's storage, the variant, and a status int.
  void* argv[] = {storage, variant, &status};
  return CallStaticMetacall(instance, property, QMetaObject::ReadProperty, argv);
}

}  // namespace

QVariant ReadPropertyValue(QObject* instance, const TStreamProperty& property) {
  // A property whose type is QVariant itself is read through QMetaProperty::read instead.
  if (property.Type == QMetaType::fromType<QVariant>()) return property.Meta.read(instance);
  // A default-constructed value of the property's type gives the getter storage of the right type
  // to write into.
  QVariant value(property.Type);
  if (!ReadThroughStaticMetacall(instance, property, value.data(), &value)) return property.Meta.read(instance);
  return value;
}

QObject* ReadObjectProperty(QObject* instance, const TStreamProperty& property) {
  // moc needs QObject as the first base of every class it knows, so the getter's pointer
  // is the QObject's.
  QObject* value = nullptr;
  // Only QObject-pointer types are read into a raw pointer; other types, or a class without a
  // static metacall, go through a variant.
  if (!(property.Type.flags() & QMetaType::PointerToQObject) ||
      !ReadThroughStaticMetacall(instance, property, &value, nullptr))
    return property.Meta.read(instance).value<QObject*>();
  return value;
}

void WritePropertyValue(QObject* instance, const TStreamProperty& property, void* value) {
  int status = -1;
  int flags = 0;
  // WriteProperty takes the value, no variant, a status and flags; the fallback uses the absolute
  // property index rather than the relative one.
  void* argv[] = {value, nullptr, &status, &flags};
  if (!CallStaticMetacall(instance, property, QMetaObject::WriteProperty, argv))
    QMetaObject::metacall(instance, QMetaObject::WriteProperty, property.Meta.propertyIndex(), argv);
}

// Known integral types are read as themselves; a ULongLong above INT64_MAX wraps to negative.
// Enums and flags are read sign-extended by storage size, so a 4-byte 0xFFFFFFFF gives -1, and any
// other size falls back to toLongLong.
int64_t VariantToInt64(const QVariant& value) {
  const QMetaType type = value.metaType();
  const void* data = value.constData();
  switch (type.id()) {
    case QMetaType::Bool: return *static_cast<const bool*>(data) ? 1 : 0;
    case QMetaType::Int: return *static_cast<const int*>(data);
    case QMetaType::UInt: return *static_cast<const unsigned*>(data);
    case QMetaType::Short: return *static_cast<const short*>(data);
    case QMetaType::UShort: return *static_cast<const unsigned short*>(data);
    case QMetaType::SChar: return *static_cast<const signed char*>(data);
    case QMetaType::UChar: return *static_cast<const unsigned char*>(data);
    case QMetaType::Char: return *static_cast<const char*>(data);
    case QMetaType::LongLong: return *static_cast<const qlonglong*>(data);
    case QMetaType::ULongLong: return static_cast<int64_t>(*static_cast<const qulonglong*>(data));
    case QMetaType::QChar: return static_cast<const QChar*>(data)->unicode();
    default: break;
  }
  switch (type.sizeOf()) {  // enum types and flags
    case 1: return *static_cast<const int8_t*>(data);
    case 2: return *static_cast<const int16_t*>(data);
    case 4: return *static_cast<const int32_t*>(data);
    case 8: return *static_cast<const int64_t*>(data);
    default: return value.toLongLong();
  }
}

namespace {
template <class T>
std::optional<QVariant> Fitting(QMetaType type, int64_t value, int64_t low, int64_t high) {
  // Narrowing happens only for values inside [low, high]; anything outside gives nullopt.
  if (value < low || value > high) return std::nullopt;
  const T stored = static_cast<T>(value);
  return QVariant(type, &stored);
}
}  // namespace

std::optional<QVariant> Int64ToVariant(QMetaType type, int64_t value) {
  using L = std::numeric_limits<int64_t>;
  switch (type.id()) {
    case QMetaType::Int: return Fitting<int32_t>(type, value, INT32_MIN, INT32_MAX);
    case QMetaType::UInt: return Fitting<uint32_t>(type, value, 0, UINT32_MAX);
    case QMetaType::Short: return Fitting<int16_t>(type, value, INT16_MIN, INT16_MAX);
    case QMetaType::UShort: return Fitting<uint16_t>(type, value, 0, UINT16_MAX);
    case QMetaType::SChar: return Fitting<int8_t>(type, value, INT8_MIN, INT8_MAX);
    case QMetaType::UChar: return Fitting<uint8_t>(type, value, 0, UINT8_MAX);
    case QMetaType::Char: return Fitting<char>(type, value, CHAR_MIN, CHAR_MAX);
    case QMetaType::LongLong: return Fitting<int64_t>(type, value, L::min(), L::max());
    // The upper bound is INT64_MAX because the input is signed; negative values are rejected, not
    // wrapped.
    case QMetaType::ULongLong: return Fitting<uint64_t>(type, value, 0, L::max());
    case QMetaType::Bool: return Fitting<bool>(type, value, 0, 1);
    default: break;
  }
  // Any other type that is not an enumeration gives nullopt.
  if (!(type.flags() & QMetaType::IsEnumeration)) return std::nullopt;
  switch (type.sizeOf()) {
    // Enumerations accept from the signed minimum to the unsigned maximum of their size and keep
    // the bit pattern: a 4-byte enum given 4294967295 stores -1.
    case 1: return Fitting<int8_t>(type, value, INT8_MIN, UINT8_MAX);
    case 2: return Fitting<int16_t>(type, value, INT16_MIN, UINT16_MAX);
    case 4: return Fitting<int32_t>(type, value, INT32_MIN, UINT32_MAX);
    case 8: return Fitting<int64_t>(type, value, L::min(), L::max());
    default: return std::nullopt;
  }
}
