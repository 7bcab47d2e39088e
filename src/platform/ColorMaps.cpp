/*
 * Converts colour, cursor and charset values between integers, identifier strings and Qt colours,
 * so they can be read and written as text. Each identifier table pairs a value with its name.
 * Writing searches a table linearly by value. Reading goes through a TIdentIndex built once per
 * table on first use: it tries the exact spelling in a hash, then a case-insensitive scan. A
 * colour with a top byte of all ones is an index into SystemColorPalette; any other colour is a
 * packed blue-green-red value in its low 24 bits.
 */
#include "platform/ColorMaps.h"
#include "platform/Exceptions.h"
#include "platform/IdentMaps.h"

#include <QHash>
#include <cstring>

namespace {

// Red goes in the low byte and blue in the third, so Bgr(1, 2, 3) is 0x030201.
constexpr uint32_t Bgr(uint8_t r, uint8_t g, uint8_t b) { return r | (g << 8) | (b << 16); }

struct TIdentEntry {
  int32_t Value;
  const char* Ident;
};

// Returns the first entry with that value, so where two identifiers share a value the earlier one
// is written; ident is left untouched on a miss.
bool ValueToIdent(const TIdentEntry* begin, const TIdentEntry* end, int32_t value, QString& ident) {
  for (const TIdentEntry* e = begin; e != end; ++e)
    if (e->Value == value) {
      ident = QString::fromLatin1(e->Ident);
      return true;
    }
  return false;
}

// The length test rejects most entries before the case-insensitive comparison, so "CLRED" still
// finds the "clRed" entry; value is left untouched on a miss.
bool IdentToValue(const TIdentEntry* begin, const TIdentEntry* end, const QString& ident, int32_t& value) {
  for (const TIdentEntry* e = begin; e != end; ++e)
    if (ident.size() == static_cast<qsizetype>(std::strlen(e->Ident)) &&
        ident.compare(QLatin1String(e->Ident), Qt::CaseInsensitive) == 0) {
      value = e->Value;
      return true;
    }
  return false;
}

// Order matters only for a value or spelling listed twice, since both lookups return the first
// match.
constexpr TIdentEntry ColorIdents[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuBar, "clMenuBar"},
};

// crNone and crSize have no identifier: they are written as numbers.
constexpr TIdentEntry CursorIdents[] = {
    {crDefault, "crDefault"}, {crArrow, "crArrow"}, {crCross, "crCross"}, {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"}, {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"}, {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"},
    {crAppStart, "crAppStart"}, {crHelp, "crHelp"}, {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
};

constexpr TIdentEntry CharsetIdents[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"}, {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"}, {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"}, {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"}, {HEBREW_CHARSET, "HEBREW_CHARSET"},
    {ARABIC_CHARSET, "ARABIC_CHARSET"}, {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"}, {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"}, {OEM_CHARSET, "OEM_CHARSET"},
};

// N comes from the array type, so callers pass a table and never its size.
template <size_t N>
bool ToIdent(const TIdentEntry (&table)[N], int32_t value, QString& ident) {
  return ValueToIdent(table, table + N, value, ident);
}
// Identifiers as a table spells them, for the common case: streams write them that way.
// Other spellings (any case) are looked up one by one.
class TIdentIndex {
public:
  // Keeps pointers into the table, which must outlive the index; every table here is a static
  // constant.
  template <size_t N>
  explicit TIdentIndex(const TIdentEntry (&table)[N]) : FBegin(table), FEnd(table + N) {
    for (const TIdentEntry& entry : table) {
      const QString ident = QString::fromLatin1(entry.Ident);
      if (!FExact.contains(ident)) FExact.insert(ident, entry.Value);  // the first of a spelling wins
    }
  }

  // An exact spelling such as "clRed" costs one hash probe; "CLRED" misses the hash and falls back
  // to the linear case-insensitive scan.
  bool ToValue(const QString& ident, int32_t& value) const {
    if (const auto it = FExact.constFind(ident); it != FExact.cend()) {
      value = *it;
      return true;
    }
    return IdentToValue(FBegin, FEnd, ident, value);
  }

private:
  const TIdentEntry* FBegin;
  const TIdentEntry* FEnd;
  QHash<QString, int32_t> FExact;
};

// A colour whose top byte is all ones names a system colour by the index in its low 24 bits.
constexpr uint32_t SystemColorMask = 0xFF000000u;
// Returned for a system index at or past SystemColorCount.
constexpr uint32_t FallbackSystemColor = Bgr(0, 0, 0);

}  // namespace

// A light desktop palette. Index 25 has no named colour; it resolves like an unknown index.
const uint32_t SystemColorPalette[SystemColorCount] = {
    Bgr(200, 200, 200),  // 0 clScrollBar
    Bgr(58, 110, 165),   // 1 clBackground
    Bgr(153, 180, 209),  // 2 clActiveCaption
    Bgr(191, 205, 219),  // 3 clInactiveCaption
    Bgr(240, 240, 240),  // 4 clMenu
    Bgr(255, 255, 255),  // 5 clWindow
    Bgr(100, 100, 100),  // 6 clWindowFrame
    Bgr(0, 0, 0),        // 7 clMenuText
    Bgr(0, 0, 0),        // 8 clWindowText
    Bgr(0, 0, 0),        // 9 clCaptionText
    Bgr(180, 180, 180),  // 10 clActiveBorder
    Bgr(244, 247, 252),  // 11 clInactiveBorder
    Bgr(171, 171, 171),  // 12 clAppWorkSpace
    Bgr(51, 153, 255),   // 13 clHighlight
    Bgr(255, 255, 255),  // 14 clHighlightText
    Bgr(240, 240, 240),  // 15 clBtnFace
    Bgr(160, 160, 160),  // 16 clBtnShadow
    Bgr(109, 109, 109),  // 17 clGrayText
    Bgr(0, 0, 0),        // 18 clBtnText
    Bgr(67, 78, 84),     // 19 clInactiveCaptionText
    Bgr(255, 255, 255),  // 20 clBtnHighlight
    Bgr(105, 105, 105),  // 21 cl3DDkShadow
    Bgr(227, 227, 227),  // 22 cl3DLight
    Bgr(0, 0, 0),        // 23 clInfoText
    Bgr(255, 255, 225),  // 24 clInfoBk
    FallbackSystemColor, // 25 (unnamed)
    Bgr(0, 102, 204),    // 26 clHotLight
    Bgr(185, 209, 234),  // 27 clGradientActiveCaption
    Bgr(215, 228, 242),  // 28 clGradientInactiveCaption
    Bgr(51, 153, 255),   // 29 clMenuHighlight
    Bgr(240, 240, 240),  // 30 clMenuBar
};

// Gives the packed blue-green-red value to paint with, resolving special and system colours first.
TColor ColorToRGB(TColor color) {
  const uint32_t value = static_cast<uint32_t>(color);
  // clNone and clDefault are settled before the mask test, whatever bits they carry.
  if (color == clNone) return clWhite;
  // clDefault paints like the palette entry that clWindowText indexes.
  if (color == clDefault) return static_cast<TColor>(SystemColorPalette[clWindowText & 0xFF]);
  if ((value & SystemColorMask) == SystemColorMask) {
    const uint32_t index = value & 0x00FFFFFFu;
    // For example 0xFF000005 gives index 5, the white of clWindow; an index the palette does not
    // cover gives black.
    return static_cast<TColor>(index < SystemColorCount ? SystemColorPalette[index] : FallbackSystemColor);
  }
  // Any other top byte is dropped, so 0x02112233 paints as 0x112233.
  return static_cast<TColor>(value & 0x00FFFFFFu);
}

QColor ColorToQColor(TColor color) {
  // clNone becomes fully transparent here, not the white ColorToRGB gives it.
  if (color == clNone) return QColor(0, 0, 0, 0);
  const TColor rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& color) {
  // toRgb first converts colours held in other specs such as HSV; the alpha channel is not carried
  // over.
  const QColor rgb = color.toRgb();
  return RGBColor(static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()),
                  static_cast<uint8_t>(rgb.blue()));
}

bool ColorToIdent(int32_t color, QString& ident) { return ToIdent(ColorIdents, color, ident); }
bool IdentToColor(const QString& ident, int32_t& color) {
  // Built on the first call only; C++ runs a function-local static's initialisation once even when
  // several threads make that first call.
  static const TIdentIndex index(ColorIdents);
  return index.ToValue(ident, color);
}

QString ColorToString(TColor color) {
  QString ident;
  if (ColorToIdent(color, ident)) return ident;
  // A colour without an identifier is written as a signed decimal, so 0x00FF8000 becomes
  // "16744448" and an unnamed system colour comes out negative.
  return QString::number(static_cast<int32_t>(color));
}

TColor StringToColor(const QString& text) {
  int32_t value = 0;
  // Identifiers are matched against the text as given; numbers are parsed from the trimmed text.
  if (IdentToColor(text, value)) return static_cast<TColor>(value);
  const QString trimmed = text.trimmed();
  bool ok = false;
  qint64 number = 0;
  // "$" and "0x" (either case) select hexadecimal, anything else decimal; text that does not
  // parse, or lies outside INT32_MIN to UINT32_MAX, raises EConvertError.
  if (trimmed.startsWith(u'$')) number = trimmed.mid(1).toLongLong(&ok, 16);
  else if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) number = trimmed.mid(2).toLongLong(&ok, 16);
  else number = trimmed.toLongLong(&ok, 10);
  // Both the signed and the unsigned spelling of a 32-bit value are accepted.
  if (!ok || number < INT32_MIN || number > static_cast<qint64>(UINT32_MAX))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  // "$FF000005" parses as 4278190085 and "-16777211" as itself; the two casts turn both into the
  // same bits, 0xFF000005.
  return static_cast<TColor>(static_cast<int32_t>(static_cast<uint32_t>(number)));
}

bool CursorToIdent(int32_t cursor, QString& ident) { return ToIdent(CursorIdents, cursor, ident); }
bool IdentToCursor(const QString& ident, int32_t& cursor) {
  static const TIdentIndex index(CursorIdents);
  return index.ToValue(ident, cursor);
}

bool CharsetToIdent(int32_t charset, QString& ident) { return ToIdent(CharsetIdents, charset, ident); }
bool IdentToCharset(const QString& ident, int32_t& charset) {
  static const TIdentIndex index(CharsetIdents);
  return index.ToValue(ident, charset);
}

// The maps are function-local statics, so the pointers returned stay valid for the program's life;
// a null or unknown name gives nullptr.
const TIntIdentMap* IntIdentMapFor(const char* typeName) {
  static const TIntIdentMap colorMap{ColorToIdent, IdentToColor};
  static const TIntIdentMap cursorMap{CursorToIdent, IdentToCursor};
  static const TIntIdentMap charsetMap{CharsetToIdent, IdentToCharset};
  if (!typeName) return nullptr;
  const char* name = typeName;
  // Only the part after the last colon counts, so "Graphics::TColor" and "TColor" both find the
  // colour map.
  if (const char* qualifier = std::strrchr(typeName, ':')) name = qualifier + 1;
  if (std::strcmp(name, "TColor") == 0) return &colorMap;
  if (std::strcmp(name, "TCursor") == 0) return &cursorMap;
  if (std::strcmp(name, "TFontCharset") == 0) return &charsetMap;
  return nullptr;
}
