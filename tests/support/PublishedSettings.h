#pragma once
// Every writable published setting of an object, as paths ("Font.Size", "LinkPoints.1.X"),
// and a different value for each: tests that change every setting of an element class.

#include "platform/Collection.h"
#include "platform/Component.h"
#include "platform/Published.h"

#include <QMetaEnum>
#include <QStringList>
#include <QVariant>
#include <vector>

// A value different from value for a property of this kind (clamping setters may still keep
// the old one, which is fine: the record then stays right as it is).
inline QVariant OtherValue(const TPublishedProperty& p, const QVariant& value) {
  switch (p.Kind) {
    case TPropertyKind::Boolean: return !value.toBool();
    case TPropertyKind::Integer:
    case TPropertyKind::Char:
    case TPropertyKind::Int64: {
      QVariant bumped = value.toLongLong() + 3;
      return bumped.convert(value.metaType()) ? bumped : QVariant();
    }
    case TPropertyKind::Float: return value.toDouble() + 7.25;
    case TPropertyKind::String: return value.toString() + QStringLiteral("x");
    case TPropertyKind::Enumeration: {
      const QMetaEnum e = p.Meta.enumerator();
      for (int i = 0; i < e.keyCount(); ++i)
        if (e.value(i) == value.toInt()) return e.value((i + 1) % e.keyCount());
      return e.value(0);
    }
    case TPropertyKind::Set: {
      const QMetaEnum e = p.Meta.enumerator();
      return value.toInt() ^ (e.keyCount() > 0 ? e.value(0) : 1);
    }
    default: return {};
  }
}

// Paths to every writable scalar setting below object: "Font.Size", "LinkPoints.1.X".
inline void CollectSettings(QObject* object, const QString& prefix, std::vector<QString>& into, int depth = 0) {
  if (depth > 4) return;
  for (const TPublishedProperty& p : PublishedProperties(object->metaObject())) {
    if (!p.Meta.isReadable() || p.Name == QLatin1String("Name")) continue;
    if (p.Kind == TPropertyKind::Object) {
      auto* sub = p.Meta.read(object).value<QObject*>();
      if (!sub || qobject_cast<TComponent*>(sub) || !qobject_cast<TPersistent*>(sub)) continue;
      CollectSettings(sub, prefix + p.Name + u'.', into, depth + 1);
      if (auto* collection = qobject_cast<TCollection*>(sub))
        for (int i = 0; i < collection->Count(); ++i)
          CollectSettings(collection->Items(i), prefix + p.Name + u'.' + QString::number(i) + u'.', into, depth + 1);
      continue;
    }
    if (p.Meta.isWritable() && OtherValue(p, p.Meta.read(object)).isValid()) into.push_back(prefix + p.Name);
  }
}

// Walks a path to the object holding its last name.
inline QObject* Resolve(QObject* root, const QStringList& parts) {
  QObject* object = root;
  for (qsizetype i = 0; i + 1 < parts.size() && object; ++i) {
    bool isIndex = false;
    const int index = parts[i].toInt(&isIndex);
    if (isIndex) {
      auto* collection = qobject_cast<TCollection*>(object);
      object = collection && index < collection->Count() ? collection->Items(index) : nullptr;
    } else {
      object = object->property(parts[i].toLatin1().constData()).value<QObject*>();
    }
  }
  return object;
}
