/*
 * Keeps each element's last rendering as pixels on shared atlas pages, so a screen pass can copy
 * the pixels instead of drawing the element again. BeginPass checks the view key and resolution
 * and drops every picture when they change; the first pass at a key only records pictures, and
 * later passes may use them. For each element, Reserve clears its area on the view-sized scratch
 * image, the element draws through ScratchCanvas, and Finish crops the drawn pixels, packs them
 * onto a shelf of a page and records where they go back in the view. Find reads the entries in the
 * order they were made with a cursor, falling back to the index by element.
 */
#include "document/ElementPictures.h"

#include "platform/Canvas.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Cells of about the same height share a shelf (a row of a page), so a tall cell does not
// leave the space above a row of short ones empty.
int ShelfHeight(int height) { return height <= 64 ? (height + 3) / 4 * 4 : (height + 15) / 16 * 16; }

// Four bytes per ARGB32 pixel, and zero bytes are transparent; area must lie inside the image,
// which is why callers clip it first.
void ClearArea(QImage& image, const QRect& area) {
  const size_t bytes = static_cast<size_t>(area.width()) * 4;
  for (int y = area.top(); y <= area.bottom(); ++y)
    std::memset(image.scanLine(y) + static_cast<ptrdiff_t>(area.left()) * 4, 0, bytes);
}

// The smallest rectangle holding every pixel of area that is not fully transparent (empty
// when there is none).
QRect InkBounds(const QImage& image, const QRect& area) {
  // The bounds start inverted so the first inked row sets them; with no ink, left stays greater
  // than right and the result is an empty rectangle.
  int left = area.right() + 1;
  int right = area.left() - 1;
  int top = area.bottom() + 1;
  int bottom = area.top() - 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
    int x = area.left();
    while (x <= area.right() && row[x] == 0) ++x;
    if (x > area.right()) continue;
    int last = area.right();
    while (row[last] == 0) --last;
    left = std::min(left, x);
    right = std::max(right, last);
    top = std::min(top, y);
    // Rows are visited top to bottom, so the last inked row is the bottom.
    bottom = y;
  }
  return left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

TElementPictures::TElementPictures() = default;

TElementPictures::~TElementPictures() = default;

void TElementPictures::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  Clear();
}

bool TElementPictures::BeginPass(const TPictureViewKey& key, const QPaintDevice& view) {
  if (!FEnabled) return false;
  // Logical DPI is converted to dots per metre; for example, 96 dpi gives qRound(3779.5) = 3780.
  const QSize dotsPerMeter(qRound(view.logicalDpiX() / 0.0254), qRound(view.logicalDpiY() / 0.0254));
  if (dotsPerMeter != FDotsPerMeter || FScratch.size() != QSize(view.width(), view.height())) {
    FDotsPerMeter = dotsPerMeter;
    // The canvas paints on the old scratch image, so it is dropped before the image is replaced.
    FScratchCanvas.reset();
    FScratch = NewImage(QSize(view.width(), view.height()));
  }
  if (!FHaveKey || !(key == FKey)) {
    Clear();
    FKey = key;
    FHaveKey = true;
    FPassesAtKey = 0;
    FOverflowed = false;
  }
  ++FPassesAtKey;
  FNextEntry = 0;
  // At a new key, pass 1 answers false and only records pictures; pass 2 and later answer true
  // unless the pages overflowed.
  return FPassesAtKey >= 2 && !FOverflowed;
}

void TElementPictures::EndPass() {
  FScratchCanvas.reset();
  FDrawing = nullptr;
}

QImage TElementPictures::NewImage(const QSize& size) const {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.setDotsPerMeterX(FDotsPerMeter.width());
  image.setDotsPerMeterY(FDotsPerMeter.height());
  image.fill(Qt::transparent);
  return image;
}

const TElementPicture* TElementPictures::Find(const void* element) const {
  // In repeated paint order the entry under the cursor is usually the one asked for, so the hash
  // lookup is skipped.
  if (FNextEntry < FEntries.size() && FEntries[FNextEntry].Element == element)
    return &FEntries[FNextEntry++].Picture;
  const auto it = FIndex.find(element);
  if (it == FIndex.end()) return nullptr;
  // After an index hit, the cursor moves past that entry so the following lookups are sequential
  // again.
  FNextEntry = it->second + 1;
  return &FEntries[it->second].Picture;
}

TElementPicture& TElementPictures::Entry(const void* element) {
  // A new element takes the next slot, while a known one keeps its slot; the reference returned is
  // valid only until FEntries grows.
  const auto [it, added] = FIndex.try_emplace(element, FEntries.size());
  if (added) FEntries.push_back(TEntry{element, {}});
  return FEntries[it->second].Picture;
}

void TElementPictures::Forget(const void* element) {
  if (FDrawing == element) FDrawing = nullptr;
  const auto it = FIndex.find(element);
  if (it == FIndex.end()) return;
  // The entry is blanked, not erased, so the positions stored in FIndex stay valid.
  FEntries[it->second] = TEntry{};
  FIndex.erase(it);
  // Entries of removed elements are dropped once they are most of the list.
  if (++FForgotten <= FEntries.size() / 2) return;
  std::erase_if(FEntries, [](const TEntry& entry) { return entry.Element == nullptr; });
  // Erasing shifts the positions, so the index is rebuilt and the cursor rewound.
  for (size_t i = 0; i < FEntries.size(); ++i) FIndex[FEntries[i].Element] = i;
  FForgotten = 0;
  FNextEntry = 0;
}

void TElementPictures::Clear() {
  FEntries.clear();
  FIndex.clear();
  FForgotten = 0;
  FNextEntry = 0;
  FShelves.clear();
  // FKey, FPassesAtKey and FOverflowed survive Clear, and FPages stays allocated for reuse.
  FPage = FShelfTop = 0;
  FDrawing = nullptr;
}

void TElementPictures::StartOver() {
  Clear();
  FOverflowed = true;
}

bool TElementPictures::Place(const QSize& size, int& page, QRect& cell) {
  // Heights are rounded up to shelf sizes; for example, 10 becomes 12 and 100 becomes 112.
  const int height = ShelfHeight(size.height());
  TShelf& shelf = FShelves[height];
  if (shelf.Height == 0 || shelf.Column + size.width() > PageSide) {
    if (FShelfTop + height > PageSide) {
      ++FPage;
      FShelfTop = 0;
    }
    if (FPage >= MaxPages) return false;
    // The previous row of this height is abandoned, leaving its unused right part empty.
    shelf = TShelf{FPage, FShelfTop, height, 0};
    FShelfTop += height;
  }
  while (static_cast<int>(FPages.size()) <= shelf.Page)
    FPages.push_back(NewScreenImage(PageSide, PageSide, QImage::Format_ARGB32_Premultiplied));
  page = shelf.Page;
  cell = QRect(QPoint(shelf.Column, shelf.Top), size);
  shelf.Column += size.width();
  return true;
}

bool TElementPictures::Reserve(const void* element, const TElementPictureState& state, const QRect& area) {
  FDrawing = nullptr;
  if (FOverflowed) return false;
  // The entry is replaced, so any older picture of the element is gone.
  if (area.width() > MaxAreaSide || area.height() > MaxAreaSide) {
    TElementPicture& picture = Entry(element);
    picture = TElementPicture{};
    picture.State = state;
    picture.Direct = true;
    return false;
  }
  if (!FScratch.rect().intersects(area)) return false;
  // Clearing the area leaves the element's own ink as the only pixels InkBounds finds there.
  ClearArea(FScratch, area & FScratch.rect());
  FDrawing = element;
  FDrawingState = state;
  FReserved = area;
  return true;
}

// The part of area the element's ink must keep to: clear of the area's edges inside the
// view; where the area reaches beyond the view, up to the view's edge, which cuts the element
// in the view as it does here.
QRect TElementPictures::InnerArea(const QRect& area) const {
  const QRect view = FScratch.rect();
  // With EdgeWidth 3, area (0,0)-(99,99) lying inside the view gives (3,3)-(96,96).
  QRect inner = area.adjusted(EdgeWidth, EdgeWidth, -EdgeWidth, -EdgeWidth);
  if (area.left() < view.left()) inner.setLeft(view.left());
  if (area.top() < view.top()) inner.setTop(view.top());
  if (area.right() > view.right()) inner.setRight(view.right());
  if (area.bottom() > view.bottom()) inner.setBottom(view.bottom());
  return inner;
}

TCanvas& TElementPictures::ScratchCanvas() {
  if (!FScratchCanvas) FScratchCanvas = std::make_unique<TCanvas>(&FScratch);
  return *FScratchCanvas;
}

bool TElementPictures::Finish(const void* element) {
  // Only the element reserved last can finish.
  if (element != FDrawing) return false;
  FDrawing = nullptr;
  const QRect ink = InkBounds(FScratch, FReserved & FScratch.rect());
  TElementPicture picture;
  picture.State = FDrawingState;
  picture.Area = FReserved;
  // Ink outside the inner area may have been cut off, so the element is noted to be drawn
  // directly.
  if (!ink.isEmpty() && !InnerArea(FReserved).contains(ink)) {
    picture.Direct = true;
    Entry(element) = picture;
    return false;
  }
  // An element that drew nothing keeps a picture with an empty cell, which Copy skips.
  if (!ink.isEmpty()) {
    if (!Place(ink.size(), picture.Page, picture.Cell)) {
      StartOver();
      return false;
    }
    QImage& page = FPages[static_cast<size_t>(picture.Page)];
    const size_t bytes = static_cast<size_t>(ink.width()) * 4;
    for (int y = 0; y < ink.height(); ++y)
      std::memcpy(page.scanLine(picture.Cell.top() + y) + static_cast<ptrdiff_t>(picture.Cell.left()) * 4,
                  FScratch.constScanLine(ink.top() + y) + static_cast<ptrdiff_t>(ink.left()) * 4, bytes);
  }
  // ViewAt is the ink's view position, so Copy returns the pixels exactly where they were drawn.
  picture.ViewAt = ink.topLeft();
  Entry(element) = picture;
  return true;
}

void TElementPictures::Copy(QPainter& painter, const TElementPicture& picture) const {
  if (picture.Cell.isEmpty()) return;
  painter.drawImage(picture.ViewAt, FPages[static_cast<size_t>(picture.Page)], picture.Cell);
}

QImage TElementPictures::CellPixels(const TElementPicture& picture) const {
  if (picture.Cell.isEmpty()) return QImage();
  return FPages[static_cast<size_t>(picture.Page)].copy(picture.Cell);
}

size_t TElementPictures::DirectCount() const {
  // Forgotten entries have a null element and are not counted.
  return static_cast<size_t>(std::count_if(FEntries.begin(), FEntries.end(), [](const TEntry& entry) {
    return entry.Element != nullptr && entry.Picture.Direct;
  }));
}
