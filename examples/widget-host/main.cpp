// A Qt program that embeds the diagram widget: a main window with a diagram, the file named
// on the command line loaded into it, and a flowchart block inserted from code.
//   widget-host [FILE.dgr] [--quit]     (--quit: report what the diagram holds and leave)
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "families/DiagramFamilies.h"
#include "families/FlowchartBlocks.h"
#include "interaction/MouseInteraction.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QMainWindow>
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
  window.show();
  if (quit) {
    QTextStream(stdout) << "The diagram holds " << diagram->DControlCount() << " elements\n";
    QTimer::singleShot(0, &app, &QApplication::quit);
  }
  return app.exec();
}
