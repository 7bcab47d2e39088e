#pragma once
// A square diagram on a form with the families registered: blocks are added by rectangle and
// the diagram is painted in the bitmap style onto a white image.

#include "document/vxDiagram.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "families/DiagramFamilies.h"
#include "elements/StretchHandles.h"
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
  // A straight line from one client point to another whose target end is anchored to link
  // point index of block.
  TDiagramLine* AddLineTo(const TDot& from, const TDot& to, TDiagramControl* block, int index) {
    auto* line = Create<TDiagramLine>(&form);
    line->SetDiagram(diagram);
    TControlInsertInfo insert;
    insert.Action = iaInserted;
    insert.P1 = from;
    insert.P2 = to;
    line->ControlInserting(insert);
    line->TargetLinkPoint()->SetAnchor(block);
    line->TargetLinkPoint()->SetAnchorIndex(index);
    return line;
  }
  static TDot LineEnd(const TDiagramLine& line) {
    return line.Handles()->Handle(line.Handles()->Count() - 1)->DiagramPoint();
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
