// dgr generate: writes a synthetic but realistic diagram file (for benchmarks, demos and
// end-to-end tests). The same seed always gives the same file.
#include "Commands.h"
#include "DocumentOwner.h"

#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "families/DiagramFamilies.h"
#include "document/vxDiagram.h"
#include "platform/Exceptions.h"

#include <QWidget>
#include <optional>

namespace {

// Printed with every usage error, including a missing value or an unknown option.
const char kUsage[] =
    "Usage: dgr generate --blocks N --lines M [--seed S] [--layout scattered|grid] OUT.dgr\n"
    "  --layout scattered (default): varied blocks, gradients and shadows, straight and routed lines\n"
    "  --layout grid: 80 x 50 blocks with labels and fills on a 123 x 122 grid, each line an\n"
    "  orthogonal connector with an arrow to the next block\n";

// Counts default to zero and the seed to 1; Output is filled only from the single positional
// argument.
struct TGenerateArguments {
  int Blocks = 0;
  int Lines = 0;
  quint32 Seed = 1;
  TGenerateLayout Layout = TGenerateLayout::Scattered;
  QString Output;
};

// Accepts whole numbers from 0 to 1000000; text that is not a number, a negative or a larger
// value, e.g. "-5" or "2000000", gives nullopt.
std::optional<int> ParseCount(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < 0 || value > 1000000) return std::nullopt;
  return value;
}

std::optional<TGenerateArguments> ParseArguments(const QStringList& args, QTextStream& err) {
  TGenerateArguments parsed;
  QStringList positional;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--blocks") || arg == QLatin1String("--lines") || arg == QLatin1String("--seed") ||
        arg == QLatin1String("--layout")) {
      if (i + 1 >= args.size()) {
        err << "dgr generate: " << arg << " needs a value\n" << kUsage;
        return std::nullopt;
      }
      // Taken by ++i so the loop does not read it again.
      const QString value = args[++i];
      if (arg == QLatin1String("--layout")) {
        if (value == QLatin1String("scattered")) parsed.Layout = TGenerateLayout::Scattered;
        else if (value == QLatin1String("grid")) parsed.Layout = TGenerateLayout::Grid;
        else {
          err << "dgr generate: unknown layout '" << value << "' (scattered or grid)\n";
          return std::nullopt;
        }
        // Skip the count parsing below, which only --blocks and --lines reach.
        continue;
      }
      if (arg == QLatin1String("--seed")) {
        bool ok = false;
        // toUInt takes any quint32 value; "-1" or "4294967296" fails the check.
        parsed.Seed = value.toUInt(&ok);
        if (!ok) {
          err << "dgr generate: the seed must be a whole number from 0 to 4294967295\n";
          return std::nullopt;
        }
        continue;
      }
      const auto count = ParseCount(value);
      if (!count) {
        err << "dgr generate: " << arg << " must be a whole number from 0 to 1000000\n";
        return std::nullopt;
      }
      (arg == QLatin1String("--blocks") ? parsed.Blocks : parsed.Lines) = *count;
    } else if (!TakePositional("dgr generate", arg, positional, err, kUsage)) {
      return std::nullopt;
    }
  }
  // Only the output file is positional; none or several print the usage and give exit code 2.
  if (positional.size() != 1) {
    err << kUsage;
    return std::nullopt;
  }
  parsed.Output = positional[0];
  return parsed;
}

}  // namespace

int RunGenerateCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  const auto parsed = ParseArguments(args, err);
  if (!parsed) return 2;
  try {
    // Both registrations run before the diagram is created and generated.
    InitializeDiagramLibrary();
    RegisterDiagramFamilies();
    QWidget& owner = DocumentOwner();
    auto* diagram = Create<TvxDiagram>(&owner);
    // The result holds what was actually made, which can be fewer lines than asked; the file is
    // saved either way.
    const TGenerateResult made = GenerateDiagram(diagram, &owner, {parsed->Blocks, parsed->Lines, parsed->Seed, parsed->Layout});
    diagram->SaveToFile(parsed->Output);
    out << "Generated " << made.Blocks << " blocks and " << made.Lines << " lines: " << parsed->Output << "\n";
    // A shortfall is only a warning: the file is written and the command still returns 0.
    if (made.Lines < parsed->Lines) err << "dgr generate: no line class is registered; lines were left out\n";
    return 0;
  } catch (const Exception& e) {
    err << "dgr generate: " << e.Message() << "\n";
    return 1;
  }
}
