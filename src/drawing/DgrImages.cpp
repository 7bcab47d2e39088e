/*
 * Keeps an image file's bytes unchanged, reads the width and height from the header when bytes
 * arrive, and decodes the bytes into a cached QImage only on first draw. Changed drops that cache,
 * so every load or assignment is decoded again when next drawn. TDgrPicture caches a texture built
 * from its graphic and its transparency percentage. Any change of the picture, of its graphic or
 * of the transparency drops that texture and fires OnPictureChange.
 */
#include "drawing/DgrImages.h"
#include "drawing/ImageDecoding.h"

// -------------------------------------------------------------------------------- TDgrGraphic

void TDgrGraphic::TakeBytes(const QByteArray& bytes) {
  FDatastream = bytes;
  // The size is reset first, so empty or unreadable bytes end up as 0 x 0.
  FIsEmpty = bytes.isEmpty();
  FWidth = 0;
  FHeight = 0;
  if (!FIsEmpty) ReadImageSizes();
}

void TDgrGraphic::LoadFromStream(const QByteArray& bytes) {
  TakeBytes(bytes);
  Changed();
}

void TDgrGraphic::ReadData(TByteReader& reader) {
  const uint32_t count = reader.ReadUInt32();
  // A count larger than the bytes left throws before anything is taken; the comparison is made in
  // 64 bits.
  if (count > static_cast<uint64_t>(reader.Remaining())) throw EReadError(QStringLiteral("Stream read error"));
  TakeBytes(reader.ReadBytes(static_cast<qsizetype>(count)));
}

void TDgrGraphic::Assign(const TPersistent* source) {
  if (!source) {
    TakeBytes(QByteArray());
    Changed();
    return;
  }
  if (const auto* graphic = qobject_cast<const TDgrGraphic*>(source)) {
    // Assigning to itself returns without signalling a change.
    if (graphic == this) return;
    TakeBytes(graphic->FDatastream);
    SetTransparent(graphic->Transparent());
    Changed();
    return;
  }
  if (const auto* picture = qobject_cast<const TPicture*>(source)) {
    Assign(picture->Graphic());
    return;
  }
  if (const auto* graphic = qobject_cast<const TGraphic*>(source)) {
    // An empty foreign graphic gives empty bytes instead of its saved form.
    TakeBytes(graphic->Empty() ? QByteArray() : graphic->SaveToStream());
    SetTransparent(graphic->Transparent());
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

bool TDgrGraphic::GetImageSizes() {
  if (Empty()) return false;
  return ReadImageSizes();
}

void TDgrGraphic::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty()) return;
  DrawInRect(canvas, rect);
}

const QImage& TDgrGraphic::DecodedImage() const {
  // A separate flag, not isNull, keeps undecodable bytes from being decoded again on every draw.
  if (!FDecoded) {
    FDecodedImage = Empty() ? QImage() : DecodeImageBytes(Data());
    FDecoded = true;
  }
  return FDecodedImage;
}

void TDgrGraphic::Changed() {
  // The cache is dropped before the base notification, so drawing done in response decodes the new
  // bytes.
  FDecodedImage = QImage();
  FDecoded = false;
  TGraphic::Changed();
}

bool TDgrGraphic::ReadImageSizes() {
  const QSize size = ReadImageBytesSize(Data());
  if (!size.isValid()) {
    SetImageSize(0, 0);
    return false;
  }
  SetImageSize(size.width(), size.height());
  return true;
}

void TDgrGraphic::DrawInRect(TCanvas& canvas, const TRect& rect) const {
  DrawDecodedImage(canvas, rect, DecodedImage(), Transparent());
}

// -------------------------------------------------------------------------------- TDgrPicture

TDgrPicture::TDgrPicture(QObject* parent) : TPicture(parent) {
  // Changes of the graphic reach PictureChanged through the picture's own OnChange.
  OnChange = [this](TPersistent*) { PictureChanged(); };
}

void TDgrPicture::SetTransparency(int value) {
  // For example, -5 becomes 0 and 150 becomes 100; an unchanged value returns without a
  // notification.
  value = value < 0 ? 0 : value > 100 ? 100 : value;
  if (value == FTransparency) return;
  FTransparency = value;
  PictureChanged();
}

void TDgrPicture::PictureChanged() {
  FTextureImage = QImage();
  FTextureMade = false;
  if (OnPictureChange) OnPictureChange(this);
}

const QImage& TDgrPicture::TextureImage() const {
  if (!FTextureMade) {
    FTextureImage = ::TextureImage(Graphic(), Transparency());
    FTextureMade = true;
  }
  return FTextureImage;
}

void TDgrPicture::Assign(const TPersistent* source) {
  if (const auto* picture = qobject_cast<const TDgrPicture*>(source)) {
    if (picture == this) return;
    TPicture::Assign(source);
    // The transparency is copied after the base assignment, so the texture is rebuilt with both.
    SetTransparency(picture->FTransparency);
    return;
  }
  TPicture::Assign(source);
}
