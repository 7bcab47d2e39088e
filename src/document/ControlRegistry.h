#pragma once
// The process-wide registry of element kinds: every kind a user can place, by identifier.
// An entry ties a control ID (compared without regard to case) to an element class, a
// palette caption and category, an optional glyph and, for library items, the stored text
// of a ready-made element. Palettes walk the entries in registration order.

#include "platform/Component.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TPicture;
class TDiagramControl;
class TvxDiagram;

class TRegDControl {
public:
  TRegDControl();
  ~TRegDControl();
  TRegDControl(const TRegDControl&) = delete;
  TRegDControl& operator=(const TRegDControl&) = delete;

  // Defaults to the ID while no caption was given.
  QString Caption() const { return FCaption.isEmpty() ? FDControlID : FCaption; }
  void SetCaption(const QString& caption) { FCaption = caption; }
  const QMetaObject* DControlClass() const { return FDControlClass; }
  void SetDControlClass(const QMetaObject* elementClass) { FDControlClass = elementClass; }
  QString DControlID() const { return FDControlID; }
  void SetDControlID(const QString& id) { FDControlID = id; }
  QString Category() const { return FCategory; }
  void SetCategory(const QString& category) { FCategory = category; }
  // The text of a diagram holding the ready-made element (library entries only).
  QString Data() const { return FData; }
  void SetData(const QString& data) { FData = data; }
  TPicture* Glyph() const { return FGlyph.get(); }
  // Copies the given picture (nullptr empties the glyph).
  void SetGlyph(const TPicture* glyph);
  bool UseGlyph() const { return FUseGlyph; }
  void SetUseGlyph(bool useGlyph) { FUseGlyph = useGlyph; }

private:
  QString FCaption;
  const QMetaObject* FDControlClass = nullptr;
  QString FDControlID;
  QString FCategory;
  QString FData;
  std::unique_ptr<TPicture> FGlyph;
  bool FUseGlyph = false;
};

class TRegDControls {
public:
  // Appends a new empty entry.
  TRegDControl* Add();
  // The first entry whose ID equals id without regard to case, or nullptr.
  TRegDControl* FindByID(const QString& id) const;
  int IndexOfID(const QString& id) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError for an index outside 0..Count-1.
  TRegDControl* Items(int index) const;
  // Removes the entry with this ID, if any; answers whether there was one.
  bool Remove(const QString& id);

private:
  std::vector<std::unique_ptr<TRegDControl>> FItems;
};

// The one registry of the process.
TRegDControls& DControlRegistry();

// Registers a kind: an empty ID becomes the class name, an empty caption the ID. An existing
// entry of that ID (any letter case) keeps its place and gets the new class, caption and
// category; its glyph and data stay. The class joins the stream's class registry when it is
// not known there yet (factory: how to make one, used only then).
TRegDControl* RegisterDControl(const QMetaObject* elementClass, const TComponentFactory& factory, const QString& id,
                               const QString& caption, const QString& category);
template <class T>
TRegDControl* RegisterDControl(const QString& id = {}, const QString& caption = {}, const QString& category = {}) {
  return RegisterDControl(
      &T::staticMetaObject, [](QObject* owner) -> QObject* { return Create<T>(owner); }, id, caption, category);
}

// A new element of the kind registered as id, named, owned by the diagram's child owner and
// in no diagram yet: a library entry's stored element, or an element of the entry's class
// (TDiagramBlock for unknown IDs and for classes that are no elements). nullptr when a
// library entry's data holds no element.
TDiagramControl* CreateDControlByID(TvxDiagram* diagram, const QString& id);

// The element class registered as id when it is a line class, else nullptr.
const QMetaObject* RegisteredLineClass(const QString& id);

// "All objects", then each category in order of first appearance (letter case ignored).
QStringList DControlCategories();
QString AllObjectsCategory();

// The core kinds, in palette order. Called once at start-up.
void RegisterCoreDControls();
