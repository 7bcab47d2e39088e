// dgr render: loads a diagram file and renders it into an image through the paint pass.
#include "Commands.h"

#include "document/DiagramLibrary.h"
#include "families/DiagramFamilies.h"
#include "document/vxDiagram.h"
#include "pages/ExportFiles.h"
#include "platform/Canvas.h"
#include "platform/Exceptions.h"
#include "streaming/ObjectText.h"

#include <QFile>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace {

const char kUsage[] = "Usage: dgr render IN.dgr OUT.png [--zoom N] [--engine gdi|gdiplus|direct2d]\n";

struct TRenderArguments {
  QString Input;
  QString Output;
  int Zoom = 100;
  TDgrGraphicLib Engine = dglGDIPlus;
};

std::optional<TRenderArguments> ParseArguments(const QStringList& args, QTextStream& err) {
  TRenderArguments parsed;
  QStringList positional;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--zoom") || arg == QLatin1String("--engine")) {
      if (i + 1 >= args.size()) {
        err << "dgr render: " << arg << " needs a value\n" << kUsage;
        return std::nullopt;
      }
      const QString value = args[++i];
      if (arg == QLatin1String("--zoom") ? !ParseZoom("dgr render", value, parsed.Zoom, err)
                                         : !ParseEngine("dgr render", value, parsed.Engine, err))
        return std::nullopt;
    } else if (!TakePositional("dgr render", arg, positional, err, kUsage)) {
      return std::nullopt;
    }
  }
  if (positional.size() != 2) {
    err << kUsage;
    return std::nullopt;
  }
  parsed.Input = positional[0];
  parsed.Output = positional[1];
  return parsed;
}

QImage Render(TvxDiagram* diagram) {
  const double ratio = diagram->ZoomRatio();
  const int width = std::clamp(Round((diagram->DiagramWidth() + 1) * ratio), 1, 32767);
  const int height = std::clamp(Round((diagram->DiagramHeight() + 1) * ratio), 1, 32767);
  QImage image = NewScreenImage(width, height, QImage::Format_ARGB32_Premultiplied);
  TCanvas canvas(&image);
  diagram->PaintTo(&canvas, psBitmap, {0, 0});
  canvas.Unbind();
  return image;
}

}  // namespace

bool ParseZoom(const char* command, const QString& value, int& zoom, QTextStream& err) {
  bool ok = false;
  zoom = value.toInt(&ok);
  if (ok && zoom >= 1 && zoom <= 1000) return true;
  err << command << ": the zoom must be a whole percentage from 1 to 1000\n";
  return false;
}

bool ParseEngine(const char* command, const QString& value, TDgrGraphicLib& engine, QTextStream& err) {
  if (value == QLatin1String("gdi")) engine = dglGDI;
  else if (value == QLatin1String("gdiplus")) engine = dglGDIPlus;
  else if (value == QLatin1String("direct2d")) engine = dglDirect2D;
  else {
    err << command << ": unknown engine '" << value << "' (gdi, gdiplus or direct2d)\n";
    return false;
  }
  return true;
}

TvxDiagram* LoadDiagramFile(const QString& path, QWidget& owner, TDgrGraphicLib engine, int zoom) {
  InitializeDiagramLibrary();
  RegisterDiagramFamilies();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw EFilerError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
  const QByteArray data = file.readAll();
  auto* diagram = Create<TvxDiagram>(&owner);
  diagram->LoadFromBytes(data, !IsBinaryObjectStream(data));
  diagram->SetGraphicLib(engine);
  diagram->SetZoom(zoom);
  return diagram;
}

int RunRenderCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  const auto parsed = ParseArguments(args, err);
  if (!parsed) return 2;
  try {
    QWidget owner;
    TvxDiagram* diagram = LoadDiagramFile(parsed->Input, owner, parsed->Engine, parsed->Zoom);
    const QImage image = Render(diagram);
    WriteImageFile(image, parsed->Output, "png");
    out << "Rendered " << diagram->DControlCount() << " elements into " << image.width() << " x " << image.height()
        << " pixels: " << parsed->Output << "\n";
    return 0;
  } catch (const Exception& e) {
    err << "dgr render: " << e.Message() << "\n";
    return 1;
  }
}
