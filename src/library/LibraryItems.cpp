/*
 * Keeps libraries and their items linked both ways: the library lists its items, and each item
 * points back through FLibrary. Destroying an item unlinks it through Forget, which is what lets
 * Clear free items until the list is empty. AddItem moves an item from its former library instead
 * of listing it twice.
 */
#include "library/LibraryItems.h"

#include <algorithm>

// The glyph always exists, so Glyph() never returns nullptr and SetGlyph can assign into it.
TDgrLibraryItem::TDgrLibraryItem(QObject* owner) : TComponent(owner), FGlyph(std::make_unique<TPicture>()) {}

TDgrLibraryItem::~TDgrLibraryItem() {
  if (FLibrary) FLibrary->Forget(this);
}

void TDgrLibraryItem::SetGlyph(const TPicture* glyph) {
  if (glyph)
    FGlyph->Assign(glyph);
  else
    FGlyph->SetGraphic(nullptr);
}

void TDgrLibraryItem::Assign(const TPersistent* source) {
  const auto* item = qobject_cast<const TDgrLibraryItem*>(source);
  // A source that is not a library item is ignored without an error.
  if (!item) return;
  FItemName = item->FItemName;
  FCategory = item->FCategory;
  FCaption = item->FCaption;
  // The picture is copied through SetGlyph, so the two items never share one glyph.
  SetGlyph(item->FGlyph.get());
  FData = item->FData;
}

TDgrLibrary::TDgrLibrary(QObject* owner) : TComponent(owner) {}

// The manager hears of the library's end through QObject::destroyed.
TDgrLibrary::~TDgrLibrary() { Clear(); }

TDgrLibraryItem* TDgrLibrary::NewItem() {
  auto* item = Create<TDgrLibraryItem>();
  AddItem(item);
  return item;
}

void TDgrLibrary::AddItem(TDgrLibraryItem* item) {
  // Null and an item already in this library are no-ops, which keeps each item listed at most
  // once.
  if (!item || item->FLibrary == this) return;
  if (item->FLibrary) {
    item->FLibrary->Forget(item);
    item->FStoragePath.clear();  // its file belongs to the library it left
  }
  FLibItems.push_back(item);
  item->FLibrary = this;
}

TDgrLibraryItem* TDgrLibrary::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FLibItems[static_cast<size_t>(index)];
}

TDgrLibraryItem* TDgrLibrary::FindItem(const QString& category, const QString& itemName) const {
  for (TDgrLibraryItem* item : FLibItems)
    if (item->Category().compare(category, Qt::CaseInsensitive) == 0 &&
        item->ItemName().compare(itemName, Qt::CaseInsensitive) == 0)
      return item;
  return nullptr;
}

TDgrLibraryItem* TDgrLibrary::FindItemByName(const QString& itemName) const {
  for (TDgrLibraryItem* item : FLibItems)
    if (item->ItemName().compare(itemName, Qt::CaseInsensitive) == 0) return item;
  return nullptr;
}

void TDgrLibrary::Clear() {
  while (!FLibItems.empty()) Free(FLibItems.back());  // each item leaves the list as it goes
}

void TDgrLibrary::Forget(TDgrLibraryItem* item) {
  // Erase-remove drops every occurrence. An item not in the list only has its link cleared.
  FLibItems.erase(std::remove(FLibItems.begin(), FLibItems.end(), item), FLibItems.end());
  item->FLibrary = nullptr;
}
