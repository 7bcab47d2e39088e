// Images of the Cairo engine.
#include "drawing/Direct2dClasses.h"
#include "drawing/ImageDecoding.h"

// -------------------------------------------------------------------------------- TD2DGraphic

const QImage& TD2DGraphic::WICBitmap() const {
  if (!FDecoded) {
    FWICBitmap = Empty() ? QImage() : DecodeImageBytes(Data());
    FDecoded = true;
  }
  return FWICBitmap;
}

// The key is worked out once and kept beside the decoded image, so drawing with and without
// it in turn gives each its own result.
const QImage& TD2DGraphic::D2DBitmap() const {
  WICBitmap();
  if (!FBitmapTransparent || FWICBitmap.isNull()) return FWICBitmap;
  if (FKeyedBitmap.isNull()) FKeyedBitmap = ColorKeyedImage(FWICBitmap);
  return FKeyedBitmap;
}

void TD2DGraphic::Changed() {
  FWICBitmap = QImage();
  FKeyedBitmap = QImage();
  FDecoded = false;
  TDgrGraphic::Changed();
}

bool TD2DGraphic::ReadImageSizes() {
  const QSize size = ReadImageBytesSize(Data());
  if (!size.isValid()) {
    SetImageSize(0, 0);
    return false;
  }
  SetImageSize(size.width(), size.height());
  return true;
}

void TD2DGraphic::DrawInRect(TCanvas& canvas, const TRect& rect) const {
  DrawDecodedImage(canvas, rect, WICBitmap(), Transparent());
}

// -------------------------------------------------------------------------------- TD2DPicture

const QImage& TD2DPicture::D2DImage() const {
  if (FDecoded) return FImage;
  FDecoded = true;
  FImage = TextureImage(Graphic(), Transparency());
  return FImage;
}

void TD2DPicture::PictureChanged() {
  FImage = QImage();
  FDecoded = false;
  TDgrPicture::PictureChanged();
}
