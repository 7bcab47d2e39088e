// dgr: the headless command-line tool of the diagram system.
#include "Commands.h"
#include "DocumentOwner.h"

#include <QApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// Add new sub-commands here (declared in their own source files). The bash completion
// (data/dgr.bash-completion) lists the same commands.
const TDgrCommand kCommands[] = {
    {"convert", "convert IN OUT [--to-text|--to-binary]", "Converts an object stream between its binary and text forms ('-' is stdin/stdout)", RunConvertCommand},
    {"render", "render IN.dgr OUT.png [--zoom N] [--engine gdi|gdiplus|direct2d] [--scale F] [--width N] [--height N]"
     " [--compression 0-9]", "Renders a diagram file into a PNG image, headless", RunRenderCommand},
    {"export", "export IN.dgr OUT.{png,svg,pdf,emf,bmp} [--size standard|centered|netto] [--zoom N] [--scale F]"
     " [--width N] [--height N] [--compression 0-9] [--transparent] [--engine gdi|gdiplus|direct2d] [--paged [--pages TEXT]]",
     "Writes a picture of a diagram file; the output name's extension chooses the format", RunExportCommand},
    {"generate", "generate --blocks N --lines M [--seed S] [--layout scattered|grid] OUT.dgr", "Writes a synthetic diagram file; the same seed gives the same file", RunGenerateCommand},
    {"print", "print IN.dgr --pdf OUT.pdf [--pages TEXT] [--copies N] [--paper NAME] [--landscape]", "Prints a diagram's pages into a PDF file as its page settings tile them, headless", RunPrintCommand},
    {"library", "library list FOLDER | add FOLDER LIBRARY FILE.dgr --caption TEXT [--category TEXT] | remove FOLDER LIBRARY ITEM", "Lists the block libraries of a folder, adds a diagram's elements as an item, removes items", RunLibraryCommand},
    {"info", "info FILE [--json]", "Tells a diagram file's elements by kind, its layers and the extent of its content", RunInfoCommand},
    {"thumbnail", "thumbnail IN.dgr OUT.png [--size N]", "Writes a preview of a diagram that fits N x N pixels (256 unless given), for file managers", RunThumbnailCommand},
    {"help", "help [COMMAND]", "Tells how to use dgr or one of its commands", nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// Skips the null-named sentinel at the end of kCommands; returns nullptr for unknown names.
const TDgrCommand* FindCommand(const QString& name) {
  for (const TDgrCommand& c : kCommands)
    if (c.Name && name == QLatin1String(c.Name)) return &c;
  return nullptr;
}

bool IsHelpOption(const QString& arg) { return arg == QLatin1String("--help") || arg == QLatin1String("-h"); }

// Writes to whichever stream it is given; main sends it to stderr when no arguments are given.
void PrintHelp(QTextStream& out) {
  out << "Usage: dgr <command> [arguments]\n"
         "       dgr <command> --help\n"
         "       dgr --help | --version\n\n"
         "Commands:\n";
  for (const TDgrCommand& c : kCommands) {
    if (!c.Name) continue;
    // The Usage text omits the leading "dgr", which PrintCommandHelp adds.
    out << "  " << c.Usage << "\n      " << c.Summary << "\n";
  }
  // These statuses match the returns of the Run*Command functions: 2 after failed parsing, 1 after
  // a caught Exception.
  out << "\nExit status: 0 done, 1 bad input (a file that cannot be read, is invalid or cannot be\n"
         "written), 2 wrong usage.\n";
}

void PrintCommandHelp(const TDgrCommand& command, QTextStream& out) {
  out << "Usage: dgr " << command.Usage << "\n" << command.Summary << ".\n";
}

int UnknownCommand(const QString& name, QTextStream& err) {
  err << "dgr: unknown command '" << name << "'. Try 'dgr --help'.\n";
  return 2;
}

// dgr help [COMMAND]
int RunHelp(const QStringList& args, QTextStream& out, QTextStream& err) {
  // A bare "dgr help" prints the full help and succeeds.
  if (args.isEmpty()) {
    PrintHelp(out);
    return 0;
  }
  if (args.size() > 1) {
    err << "Usage: dgr help [COMMAND]\n";
    return 2;
  }
  const TDgrCommand* command = FindCommand(args[0]);
  if (!command) return UnknownCommand(args[0], err);
  PrintCommandHelp(*command, out);
  return 0;
}

// A --help or -h anywhere in the arguments wins over running the command. For example, "dgr render
// a b --help" only prints render's usage.
int Run(const TDgrCommand& command, const QStringList& args, QTextStream& out, QTextStream& err) {
  if (std::any_of(args.begin(), args.end(), IsHelpOption)) {
    PrintCommandHelp(command, out);
    return 0;
  }
  // Only the help entry has no Run function, so it is routed to RunHelp.
  if (!command.Run) return RunHelp(args, out, err);
  try {
    return command.Run(args, out, err);
  } catch (const std::exception& e) {
    // The commands report their own errors; this is what escaped them (out of memory, ...).
    err << "dgr " << command.Name << ": " << e.what() << "\n";
    // Exceptions not derived from std::exception are not caught here.
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Headless by design: diagrams are widgets, and rendering needs fonts but no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  // mid(1) drops the program name, leaving the command and its arguments.
  QStringList args = app.arguments().mid(1);
  // Calling with no arguments is a usage error, so the help goes to stderr with exit status 2.
  if (args.isEmpty()) {
    PrintHelp(err);
    return 2;
  }
  // Only the first argument is checked here; later --help flags are handled by Run for the named
  // command.
  if (IsHelpOption(args.first())) {
    PrintHelp(out);
    return 0;
  }
  if (args.first() == QLatin1String("--version")) {
    out << "dgr " << DIAGRAM_VERSION << "\n";
    return 0;
  }
  const QString name = args.takeFirst();
  const TDgrCommand* command = FindCommand(name);
  // The command's status, or 2 for an unknown name, is passed to EndProcess together with both
  // streams.
  return EndProcess(command ? Run(*command, args, out, err) : UnknownCommand(name, err), out, err);
}
