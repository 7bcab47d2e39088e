// dgr thumbnail: a small PNG preview of a diagram file for file managers (the thumbnailer
// entry calls it with the size they want).
#include "Commands.h"
#include "DocumentOwner.h"

#include "document/vxDiagram.h"
#include "pages/ExportFiles.h"
#include "pages/Thumbnails.h"
#include "platform/Exceptions.h"

#include <QWidget>
#include <optional>

namespace {

// Also used as the tail of the --size error message.
const char kUsage[] = "Usage: dgr thumbnail IN.dgr OUT.png [--size N]\n";
// Used when --size is absent; the result fits this many pixels on each side.
constexpr int kDefaultSize = 256;
// The upper bound for --size, checked in ParseArguments.
constexpr int kMaxSize = 4096;

struct TThumbnailArguments {
  QString Input;
  QString Output;
  int Size = kDefaultSize;
};

std::optional<TThumbnailArguments> ParseArguments(const QStringList& args, QTextStream& err) {
  TThumbnailArguments parsed;
  QStringList positional;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--size")) {
      bool ok = false;
      // A trailing --size with no value yields 0 with ok false, which fails the check below.
      parsed.Size = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
      if (!ok || parsed.Size < 1 || parsed.Size > kMaxSize) {
        err << "dgr thumbnail: --size must be a whole number of pixels from 1 to " << kMaxSize << "\n" << kUsage;
        return std::nullopt;
      }
    } else if (!TakePositional("dgr thumbnail", arg, positional, err, kUsage)) {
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

}  // namespace

int RunThumbnailCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  const auto parsed = ParseArguments(args, err);
  if (!parsed) return 2;
  try {
    QWidget& owner = DocumentOwner();
    // Always uses GDI+ at zoom 100; the size alone controls the output.
    TvxDiagram* diagram = LoadDiagramFile(parsed->Input, owner, dglGDIPlus, 100);
    const QImage image = DiagramThumbnail(*diagram, parsed->Size);
    WriteImageFile(image, parsed->Output, "png");
    out << "Thumbnail of " << image.width() << " x " << image.height() << " pixels: " << parsed->Output << "\n";
    return 0;
  } catch (const Exception& e) {
    err << "dgr thumbnail: " << e.Message() << "\n";
    return 1;
  }
}
