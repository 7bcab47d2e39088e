#pragma once
// A square diagram on a form with the families registered: blocks are added by rectangle and
// the diagram is painted in the bitmap style onto a white image.

#include "document/vxDiagram.h"
#include "families/DiagramFamilies.h"
#include "platform/Canvas.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

class FamilyDiagramFixture : public ::testing::Test {
protected:
  explicit FamilyDiagramFixture(int side) : FSide(side) {}
  static void SetUpTestSuite() { RegisterDiagramFamilies(); }
  void SetUp() override {
    diagram->resize(FSide, FSide);
    diagram->SetGraphicLib(dglGDI);
  }
  template <class T>
  T* Add(const TSquare& rect) {
    T* block = Create<T>(&form);
    block->SetBoundsRect(rect);
    block->SetDiagram(diagram);
    return block;
  }
  QImage Paint(TDgrGraphicLib lib, TDot offset = {0, 0}) {
    diagram->SetGraphicLib(lib);
    QImage image(FSide, FSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    diagram->PaintTo(&canvas, psBitmap, offset);
    canvas.Unbind();
    return image;
  }

  const int FSide;
  QWidget form;
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
};
