/*
 * Keeps one maker slot per graphic library for block drawers and one for paint engines, and
 * creates drawers and engines from those slots. The first lookup registers the built-in engines
 * through EnsureBuiltInEngines, and later registrations replace a slot. dglGDI needs no maker: it
 * always counts as available and its paint engine is nullptr. The second half registers the two
 * engine graphic classes and links the picture file extensions to the class of the default
 * library.
 */
#include "drawing/DgrClasses.h"
#include "drawing/Direct2dClasses.h"
#include "drawing/GdipClasses.h"

#include "platform/Canvas.h"
#include "platform/ColorMaps.h"

#include <array>

namespace {

constexpr size_t EngineCount = 3;

// The arrays are function-local statics, so they are built on first use, whatever order
// registrations from other units run in.
std::array<TBlockDrawerMaker, EngineCount>& DrawerMakers() {
  static std::array<TBlockDrawerMaker, EngineCount> makers;
  return makers;
}

std::array<TPaintEngineMaker, EngineCount>& PaintEngineMakers() {
  static std::array<TPaintEngineMaker, EngineCount> makers;
  return makers;
}

// Registration ignores any library at or past EngineCount, and creation answers nullptr for it.
bool ValidLib(TDgrGraphicLib lib) { return static_cast<size_t>(lib) < EngineCount; }

void EnsureBuiltInEngines() {
  // A function-local static initializer runs once, even with concurrent callers, so the built-in
  // makers are registered a single time.
  static const bool registered = [] {
    RegisterBuiltInEngines();
    return true;
  }();
  (void)registered;
}

}  // namespace

QColor DgrColorWithAlpha(TColor color, uint8_t alpha) {
  QColor result = ColorToQColor(color);
  // A colour with alpha 0 stays fully clear; only a visible colour takes the given alpha.
  if (result.alpha() != 0) result.setAlpha(alpha);
  return result;
}

void RegisterBlockDrawerMaker(TDgrGraphicLib lib, TBlockDrawerMaker maker) {
  if (ValidLib(lib)) DrawerMakers()[static_cast<size_t>(lib)] = std::move(maker);
}

std::unique_ptr<TDgrBlockDrawer> CreateBlockDrawer(TDgrGraphicLib lib) {
  EnsureBuiltInEngines();
  if (!ValidLib(lib) || !DrawerMakers()[static_cast<size_t>(lib)]) return nullptr;
  return DrawerMakers()[static_cast<size_t>(lib)]();
}

void RegisterPaintEngineMaker(TDgrGraphicLib lib, TPaintEngineMaker maker) {
  if (ValidLib(lib)) PaintEngineMakers()[static_cast<size_t>(lib)] = std::move(maker);
}

bool IsGraphicLibAvailable(TDgrGraphicLib lib) {
  EnsureBuiltInEngines();
  if (lib == dglGDI) return true;
  return ValidLib(lib) && PaintEngineMakers()[static_cast<size_t>(lib)] != nullptr;
}

std::unique_ptr<TDgrPaintEngine> CreatePaintEngine(TDgrGraphicLib lib, QPainter* painter, const TRect& rect) {
  if (lib == dglGDI) return nullptr;
  // Both an empty slot and an out-of-range library throw, with the same Direct2D message.
  if (!IsGraphicLibAvailable(lib)) throw EDirect2DException(QStringLiteral("Direct2D not supported."));
  return PaintEngineMakers()[static_cast<size_t>(lib)](painter, rect);
}

std::unique_ptr<TDgrPaintEngine> CreatePaintEngine(TDgrGraphicLib lib, TCanvas* canvas, const TRect& rect) {
  if (lib == dglGDI) return nullptr;
  // A null canvas passes a null painter on to the engine maker.
  return CreatePaintEngine(lib, canvas ? canvas->Handle() : nullptr, rect);
}

void RegisterBuiltInEngines() {
  RegisterGdipEngine();
  RegisterDirect2dEngine();
}

namespace {

template <class TEngineGraphic>
void RegisterGraphicFormats(const QString& className, bool forFiles) {
  const TGraphicFactory factory = [] { return std::make_unique<TEngineGraphic>(); };
  RegisterGraphicClass(className, factory);
  if (!forFiles) return;
  RegisterFileFormat(QStringLiteral("jpg"), QStringLiteral("JPG Image File"), className, factory);
  RegisterFileFormat(QStringLiteral("gif"), QStringLiteral("GIF Image File"), className, factory);
  RegisterFileFormat(QStringLiteral("png"), QStringLiteral("PNG Image File"), className, factory);
  RegisterFileFormat(QStringLiteral("tif"), QStringLiteral("TIFF Image File"), className, factory);
  RegisterFileFormat(QStringLiteral("tiff"), QStringLiteral("TIFF Image File"), className, factory);
}

}  // namespace

// Both graphic classes can be read from streams; picture files load into the default
// engine's class.
void RegisterDgrPictureFormats() {
  // The two conditions are complementary, so exactly one class gets the jpg, gif, png, tif and
  // tiff formats.
  RegisterGraphicFormats<TGdipGraphic>(QStringLiteral("TGdipGraphic"), DefaultGraphicLib != dglDirect2D);
  RegisterGraphicFormats<TD2DGraphic>(QStringLiteral("TD2DGraphic"), DefaultGraphicLib == dglDirect2D);
}
