// A Qt program that embeds the diagram widget: a main window with a diagram, the file named
// on the command line loaded into it, a flowchart block inserted from code, and a menu
// command that opens the designer on the diagram.
//   widget-host [FILE.dgr] [--quit]
// --quit: opens and closes the designer once, reports what the diagram holds and leaves.
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "editor/DiagramEditor.h"
#include "families/DiagramFamilies.h"
#include "families/FlowchartBlocks.h"
#include "interaction/MouseInteraction.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

namespace {

// Elements are owned by the diagram's owner (here the window) and join a diagram by
// being given it.
void InsertDecision(TvxDiagram* diagram, QWidget* owner) {
  auto* decision = Create<TFlowDecisionBlock>(owner);
  decision->SetLeft(40);
  decision->SetTop(40);
  decision->SetWidth(140);
  decision->SetHeight(80);
  decision->Strings()->SetText(QStringLiteral("Inserted by the host"));
  decision->SetDiagram(diagram);
  diagram->PushUndoStack(QStringLiteral("insert"));
}

// The designer borrows the diagram while it is open and hands it back hidden.
void OpenDesigner(QMainWindow& window, TvxDiagram* diagram, bool closeAtOnce) {
  TDiagramEditor editor;
  editor.SetTitle(QStringLiteral("Designer of the host's diagram"));
  editor.SetDiagram(diagram);
  if (closeAtOnce)
    editor.OnShowDesigner = [&editor, diagram](QObject*) {
      if (editor.Form()->Diagram() == diagram) QTextStream(stdout) << "The designer opened on the host's diagram\n";
      QTimer::singleShot(0, editor.Form(), [&editor] { editor.Form()->close(); });
    };
  editor.Execute();
  window.setCentralWidget(diagram);
  diagram->show();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallMouseInteraction();
  InitializeDiagramLibrary();
  RegisterDiagramFamilies();

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Diagram host"));
  auto* diagram = Create<TvxDiagram>(&window);
  window.setCentralWidget(diagram);
  window.resize(800, 600);

  QStringList arguments = QApplication::arguments().mid(1);
  const bool quit = arguments.removeAll(QStringLiteral("--quit")) > 0;
  if (!arguments.isEmpty()) {
    try {
      diagram->LoadFromFile(arguments.first());
    } catch (const Exception& error) {
      QTextStream(stderr) << error.Message() << "\n";
      if (quit) return 1;
      QMessageBox::warning(&window, window.windowTitle(), error.Message());
    }
  }
  InsertDecision(diagram, &window);
  QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Diagram"));
  menu->addAction(QStringLiteral("Open in &designer..."), &window, [&] { OpenDesigner(window, diagram, false); });
  window.show();
  if (quit) {
    OpenDesigner(window, diagram, true);
    QTextStream(stdout) << "The diagram holds " << diagram->DControlCount() << " elements\n";
    QTimer::singleShot(0, &app, &QApplication::quit);
  }
  return app.exec();
}
