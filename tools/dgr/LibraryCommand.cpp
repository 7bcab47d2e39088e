// dgr library: lists the block libraries of a folder, stores the elements of a diagram file
// as a new library item, and removes items.
#include "Commands.h"

#include "document/DiagramLibrary.h"
#include "families/DiagramFamilies.h"
#include "document/vxDiagram.h"
#include "elements/DiagramControl.h"
#include "elements/GroupBlocks.h"
#include "library/LibraryManager.h"
#include "platform/Exceptions.h"
#include "streaming/ObjectText.h"

#include <QFile>
#include <QRegularExpression>
#include <QWidget>
#include <optional>
#include <utility>

namespace {

// Printed after every usage error. The positional counts checked in ParseArguments follow these
// lines: list takes a folder, while add and remove each take three words after the action.
const char kUsage[] =
    "Usage: dgr library list FOLDER\n"
    "       dgr library add FOLDER LIBRARY FILE.dgr --caption TEXT [--category TEXT]\n"
    "       dgr library remove FOLDER LIBRARY ITEM\n";

// Filled by ParseArguments. After the action word is taken out, Positional[0] is always FOLDER,
// Positional[1] is LIBRARY, and Positional[2] is FILE.dgr for add or ITEM for remove.
struct TLibraryArguments {
  QString Action;
  QStringList Positional;
  QString Caption;
  QString Category;
};

// Options may appear anywhere and take the next argument as their value; a repeated option keeps
// its last value. Every other argument is handed to TakePositional, and a false result there ends
// parsing with no result.
std::optional<TLibraryArguments> ParseArguments(const QStringList& args, QTextStream& err) {
  TLibraryArguments parsed;
  QStringList positional;
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == QLatin1String("--caption") || arg == QLatin1String("--category")) {
      if (i + 1 >= args.size()) {
        err << "dgr library: " << arg << " needs a value\n" << kUsage;
        return std::nullopt;
      }
      (arg == QLatin1String("--caption") ? parsed.Caption : parsed.Category) = args[++i];
    } else if (!TakePositional("dgr library", arg, positional, err, kUsage)) {
      return std::nullopt;
    }
  }
  // The expected count includes the action word itself. For example, "add F L x.dgr" gives 4,
  // "list F" gives 2, and an empty list or an unknown action gives -1.
  const int wanted = positional.isEmpty()                            ? -1
                     : positional[0] == QLatin1String("list")   ? 2
                     : positional[0] == QLatin1String("add")    ? 4
                     : positional[0] == QLatin1String("remove") ? 4
                                                                 : -1;
  if (wanted < 0 || positional.size() != wanted) {
    err << kUsage;
    return std::nullopt;
  }
  // An explicitly empty caption, as in --caption "", fails here just like a missing one.
  if (positional[0] == QLatin1String("add") && parsed.Caption.isEmpty()) {
    err << "dgr library add: --caption is required\n" << kUsage;
    return std::nullopt;
  }
  // Removing the action shifts the remaining words, so the other functions index Positional from
  // FOLDER.
  parsed.Action = positional.takeFirst();
  parsed.Positional = positional;
  return parsed;
}

// The classes of the elements an item's text holds, in order of first appearance.
QStringList ElementClasses(const QString& data) {
  // For "object Block1: TBlock" the optional "name :" part is skipped and TBlock is captured. For
  // "object TBlock" with no colon, the first word itself is captured.
  static const QRegularExpression objectLine(QStringLiteral(R"(^\s*(?:object|inherited|inline)\s+(?:\w*\s*:\s*)?(\w+))"),
                                             QRegularExpression::MultilineOption);
  QStringList classes;
  bool root = true;
  for (auto it = objectLine.globalMatch(data); it.hasNext();) {
    const QString className = it.next().captured(1);
    // std::exchange returns true only for the first match, which is the item's root object, and
    // then clears the flag.
    if (std::exchange(root, false)) continue;  // the diagram itself
    // Keeps the first occurrence of each class only, so the order stays that of first appearance.
    if (!classes.contains(className)) classes << className;
  }
  return classes;
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Returns 1 if any item failed to load, so a listing can print in full and still end with exit
// status 1.
int ReportProblems(const QStringList& problems, QTextStream& err) {
  for (const QString& problem : problems) err << "dgr library: damaged item " << problem << "\n";
  return problems.isEmpty() ? 0 : 1;
}

void List(TDgrLibraryManager& manager, QTextStream& out) {
  for (int i = 0; i < manager.LibraryCount(); ++i) {
    TDgrLibrary* library = manager.Libraries(i);
    out << library->LibraryName() << (library->ReadOnly() ? " (read-only)" : "") << "\n";
    for (int j = 0; j < library->Count(); ++j) {
      const TDgrLibraryItem* item = library->Items(j);
      out << "  " << item->ItemName() << ": caption " << Quoted(item->Caption()) << ", category "
          << Quoted(item->Category()) << ", elements " << ElementClasses(item->Data()).join(QStringLiteral(", "))
          << "\n";
    }
  }
}

// The one element to store: the diagram's only outermost element, or a new group of all.
TDiagramControl* ElementToStore(TvxDiagram* diagram) {
  // Outermost elements are those that are not members of a group; members travel with their group.
  std::vector<TDiagramControl*> outermost;
  for (int i = 0; i < diagram->DControlCount(); ++i)
    if (!diagram->DControls(i)->IsMember()) outermost.push_back(diagram->DControls(i));
  if (outermost.empty()) throw EInvalidOperation(QStringLiteral("The diagram holds no element."));
  if (outermost.size() == 1) return outermost.front();
  // The grouping call works on the selection, so every outermost element is selected first.
  for (TDiagramControl* control : outermost) control->SetSelected(true);
  TDiagramControl* group = diagram->GroupSelectedBlocks();
  if (!group) throw EInvalidOperation(QStringLiteral("The elements of the diagram cannot be grouped."));
  return group;
}

void Add(TDgrLibraryManager& manager, const TLibraryArguments& args, QTextStream& out) {
  // Positional[2] is the diagram file to store; Positional[1] names the target library.
  QFile file(args.Positional[2]);
  if (!file.open(QIODevice::ReadOnly))
    throw EFilerError(QStringLiteral("Cannot open file \"%1\". %2").arg(args.Positional[2], file.errorString()));
  QByteArray data = file.readAll();
  QWidget owner;
  auto* diagram = Create<TvxDiagram>(&owner);
  // The format is detected from the bytes themselves, not from the file name.
  const bool text = !IsBinaryObjectStream(data);
  diagram->LoadFromBytes(std::move(data), text);
  TDgrLibraryItem* item = manager.AddControl(ElementToStore(diagram), args.Positional[1], args.Caption, args.Category);
  out << "Added item " << item->ItemName() << " to library " << item->OwnerLibrary()->LibraryName() << ": "
      << item->StoragePath() << "\n";
}

// Both lookups throw EDiagramException when nothing matches, which RunLibraryCommand turns into
// exit status 1.
void Remove(TDgrLibraryManager& manager, const TLibraryArguments& args, QTextStream& out) {
  TDgrLibrary* library = manager.LibraryByName(args.Positional[1]);
  if (!library) throw EDiagramException(QStringLiteral("No library named \"%1\".").arg(args.Positional[1]));
  TDgrLibraryItem* item = library->FindItemByName(args.Positional[2]);
  if (!item)
    throw EDiagramException(
        QStringLiteral("No item named \"%1\" in library \"%2\".").arg(args.Positional[2], library->LibraryName()));
  // The storage path is read before DeleteItem so it can still be printed afterwards.
  const QString path = item->StoragePath();
  library->DeleteItem(item);
  out << "Removed item " << item->ItemName() << " from library " << library->LibraryName() << ": " << path << "\n";
}

}  // namespace

// Returns 2 on a usage error and 1 on any Exception. List returns 1 when items are damaged; add
// and remove return 0 on success.
int RunLibraryCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
  const auto parsed = ParseArguments(args, err);
  if (!parsed) return 2;
  try {
    InitializeDiagramLibrary();
    RegisterDiagramFamilies();
    auto* filer = Create<TDgrLibraryFolderFiler>();
    auto* manager = Create<TDgrLibraryManager>();
    // The destructor frees both objects on every way out of the try block, including thrown
    // exceptions. The manager is freed before the filer it was given.
    struct TFreeBoth {
      QObject* A;
      QObject* B;
      ~TFreeBoth() {
        Free(A);
        Free(B);
      }
    } freeBoth{manager, filer};
    filer->SetBaseFolder(parsed->Positional[0]);
    manager->SetFiler(filer);
    manager->SetAutoLoad(false);
    manager->LoadLibraries();
    // Load problems are reported for every action, but only the list action's exit status reflects
    // them.
    const int loadResult = ReportProblems(manager->LoadProblems(), err);
    if (parsed->Action == QLatin1String("list")) {
      List(*manager, out);
      return loadResult;
    }
    if (parsed->Action == QLatin1String("add"))
      Add(*manager, *parsed, out);
    else
      Remove(*manager, *parsed, out);
    return 0;
  } catch (const Exception& e) {
    err << "dgr library: " << e.Message() << "\n";
    return 1;
  }
}
