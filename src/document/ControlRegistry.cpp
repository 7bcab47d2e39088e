/*
 * A single process-wide registry of element kinds, each entry keyed by an id that is compared
 * without regard to case and holding a class, caption, category, glyph and optional stored data.
 * RegisterDControl adds an entry or updates one in place, and registers the element class by name
 * when that has not been done yet. CreateDControlByID builds an element on a diagram, either from
 * the entry's stored data or from its class, and falls back to TDiagramBlock. Lookups scan the
 * owned vector linearly, so entries keep their registration order, and category lists follow that
 * order.
 */
#include "document/ControlRegistry.h"

#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/LineJoin.h"
#include "elements/Lines.h"
#include "elements/PolygonBlocks.h"
#include "platform/Exceptions.h"
#include "platform/Pictures.h"

#include <QSet>
#include <algorithm>

TRegDControl::TRegDControl() : FGlyph(std::make_unique<TPicture>()) {}

TRegDControl::~TRegDControl() = default;

// A null glyph empties the kept picture instead of freeing it, so FGlyph is never null after
// construction.
void TRegDControl::SetGlyph(const TPicture* glyph) {
  if (glyph)
    FGlyph->Assign(glyph);
  else
    FGlyph->SetGraphic(nullptr);
}

TRegDControl* TRegDControls::Add() {
  FItems.push_back(std::make_unique<TRegDControl>());
  return FItems.back().get();
}

int TRegDControls::IndexOfID(const QString& id) const {
  // Linear and case-insensitive, so "lib_a" finds "LIB_A"; the first match wins, and the result is
  // -1 when nothing matches.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->DControlID().compare(id, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

TRegDControl* TRegDControls::FindByID(const QString& id) const {
  const int index = IndexOfID(id);
  return index < 0 ? nullptr : FItems[static_cast<size_t>(index)].get();
}

TRegDControl* TRegDControls::Items(int index) const {
  // Unlike FindByID, a bad index throws instead of returning null.
  if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FItems[static_cast<size_t>(index)].get();
}

bool TRegDControls::Remove(const QString& id) {
  const int index = IndexOfID(id);
  if (index < 0) return false;
  // Entries are held by unique_ptr, so erasing destroys this entry, while pointers to the other
  // entries stay valid.
  FItems.erase(FItems.begin() + index);
  return true;
}

TRegDControls& DControlRegistry() {
  static TRegDControls registry;
  return registry;
}

TRegDControl* RegisterDControl(const QMetaObject* elementClass, const TComponentFactory& factory, const QString& id,
                               const QString& caption, const QString& category) {
  const QString className = QString::fromLatin1(elementClass->className());
  // An empty id keys the entry by class name, so TTextBlock registered without an id gets the id
  // "TTextBlock".
  const QString key = id.isEmpty() ? className : id;
  TRegDControls& registry = DControlRegistry();
  TRegDControl* entry = registry.FindByID(key);
  // Registering an existing id again overwrites that entry's fields and keeps its position.
  if (!entry) entry = registry.Add();
  entry->SetDControlID(key);
  entry->SetDControlClass(elementClass);
  entry->SetCaption(caption.isEmpty() ? key : caption);
  entry->SetCategory(category);
  if (!IsClassRegistered(className)) RegisterClass(elementClass, factory);
  return entry;
}

TDiagramControl* CreateDControlByID(TvxDiagram* diagram, const QString& id) {
  if (!diagram) throw EInvalidOperation(QStringLiteral("Diagram not specified."));
  const TRegDControl* entry = DControlRegistry().FindByID(id);
  // Stored data, when present, wins over the entry's class.
  if (entry && !entry->Data().isEmpty()) return diagram->CreateControlFromData(entry->Data(), id);
  const QMetaObject* elementClass = &TDiagramBlock::staticMetaObject;
  // An unknown id, or a class not derived from TDiagramControl, gives a plain block.
  if (entry && entry->DControlClass() && InheritsFrom(entry->DControlClass(), &TDiagramControl::staticMetaObject))
    elementClass = entry->DControlClass();
  if (!IsClassRegistered(QString::fromLatin1(elementClass->className()))) RegisterClass<TDiagramBlock>();
  return diagram->CreateControl(elementClass, id);
}

const QMetaObject* RegisteredLineClass(const QString& id) {
  const TRegDControl* entry = DControlRegistry().FindByID(id);
  if (!entry || !entry->DControlClass()) return nullptr;
  // Only line classes are returned; an id registered for a block yields null.
  return InheritsFrom(entry->DControlClass(), &TCustomDiagramLine::staticMetaObject) ? entry->DControlClass() : nullptr;
}

QString AllObjectsCategory() { return QStringLiteral("All objects"); }

QStringList DControlCategories() {
  QStringList categories{AllObjectsCategory()};
  QSet<QString> seen;
  const TRegDControls& registry = DControlRegistry();
  for (int i = 0; i < registry.Count(); ++i) {
    const QString category = registry.Items(i)->Category();
    if (category.isEmpty()) continue;
    // Duplicates are detected case-folded and the first spelling is kept, so "Lines" followed by
    // "lines" lists only "Lines".
    if (!seen.contains(category.toCaseFolded())) {
      seen.insert(category.toCaseFolded());
      categories << category;
    }
  }
  return categories;
}

void RegisterCoreDControls() {
  // Only the line kinds get a category here; the other kinds are registered with none.
  const QString lines = QStringLiteral("Lines");
  RegisterDControl<TDiagramBlock>();
  RegisterDControl<TDiagramLineJoin>();
  RegisterDControl<TTextBlock>({}, QStringLiteral("Text"));
  RegisterDControl<TDiagramLine>({}, QStringLiteral("Line"), lines);
  RegisterDControl<TDiagramSideLine>({}, QStringLiteral("Side line"), lines);
  RegisterDControl<TDiagramPolyLine>({}, QStringLiteral("Poly line"), lines);
  RegisterDControl<TPolygonBlock>({}, QStringLiteral("Polygon"));
  RegisterDControl<TDiagramArc>({}, QStringLiteral("Arc"), lines);
  RegisterDControl<TDiagramBezier>({}, QStringLiteral("Bezier"), lines);
}
