#pragma once
// One input of the whole-diagram fuzz target, also replayed by the test suite: arbitrary bytes
// loaded as a diagram (the binary form when they start with its signature, else the text
// form), painted in both drawing modes, saved as text, and the saved text loaded again.

#include "FuzzSupport.h"
#include "document/DiagramLibrary.h"
#include "families/DiagramFamilies.h"
#include "document/vxDiagram.h"
#include "platform/Canvas.h"

#include <QByteArray>
#include <QList>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <stdexcept>
#include <string>

// A finding: the program's own output is not accepted again, or changes on the way.
class EDiagramFinding : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

// The first line where two texts differ, for messages.
inline std::string TextDifference(const QByteArray& a, const QByteArray& b) {
  const QList<QByteArray> x = a.split('\n'), y = b.split('\n');
  for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i) {
    const QByteArray left = i < x.size() ? x[i].trimmed() : QByteArray("(end)");
    const QByteArray right = i < y.size() ? y[i].trimmed() : QByteArray("(end)");
    if (left != right) return "line " + std::to_string(i + 1) + ": " + left.toStdString() + " / " + right.toStdString();
  }
  return "no difference";
}

inline void LoadPaintSaveDiagram(const QByteArray& input) {
  InitializeDiagramLibrary();  // every element class a stream may name
  RegisterDiagramFamilies();
  QWidget form;
  form.resize(320, 240);
  TvxDiagram* diagram = Create<TvxDiagram>(&form);
  diagram->resize(320, 240);
  const bool binary = input.startsWith("TPF0");
  if (!RunCleanly([&] { diagram->LoadFromBytes(input, !binary); })) return;

  QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
  for (TDgrGraphicLib lib : {dglGDI, dglGDIPlus}) {
    diagram->SetGraphicLib(lib);
    for (TPaintStyle style : {psScreen, psBitmap}) {
      TCanvas canvas(&image);
      diagram->PaintTo(&canvas, style, {0, 0});
    }
  }

  const QByteArray saved = diagram->SaveToBytes(true);
  QWidget otherForm;  // elements belong to the form: the same names must be free
  otherForm.resize(320, 240);
  TvxDiagram* again = Create<TvxDiagram>(&otherForm);
  again->resize(320, 240);
  try {
    again->LoadFromBytes(saved, true);
  } catch (const std::exception& e) {
    throw EDiagramFinding(std::string("the saved text does not load again: ") + e.what());
  }
  const QByteArray resaved = again->SaveToBytes(true);
  if (resaved != saved)
    throw EDiagramFinding("the saved text changes when loaded and saved again: " + TextDifference(saved, resaved));
}
