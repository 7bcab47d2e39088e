#pragma once
// Every question the editing commands put to the user goes through one interface: message
// questions, errors, typed texts, file names, colours, fonts, gradients and shadows. The program runs
// with the Qt dialogs; tests install scripted answers.

#include "platform/GraphicsTypes.h"

#include <QString>
#include <memory>
#include <optional>

class TFont;
class TDiagramGradient;
class TBlockShadow;
class QWidget;

enum class TPromptAnswer { Yes, No, Cancel };
enum class TPromptButtons { YesNo, YesNoCancel };

class IDiagramPrompts {
public:
  virtual ~IDiagramPrompts() = default;
  // An information question; the answer is one of the offered buttons.
  virtual TPromptAnswer Ask(const QString& text, TPromptButtons buttons) = 0;
  virtual void ShowError(const QString& text) = 0;
  virtual void ShowInformation(const QString& title, const QString& text) = 0;
  // One line of text, starting from preset; nullopt when cancelled.
  virtual std::optional<QString> InputText(const QString& title, const QString& prompt, const QString& preset) = 0;
  // filter: a Qt file dialog filter ("Pictures (*.png);;All files (*)"). Empty when cancelled.
  virtual QString OpenFileName(const QString& title, const QString& filter) = 0;
  // preset: the file name the dialog starts with.
  virtual QString SaveFileName(const QString& title, const QString& filter, const QString& preset) = 0;
  virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
  // Edits font in place; false when cancelled (font unchanged).
  virtual bool ChooseFont(TFont& font) = 0;
  virtual bool EditGradient(TDiagramGradient& gradient) = 0;
  virtual bool EditShadow(TBlockShadow& shadow) = 0;
};

// The prompts of the process: the Qt dialogs unless another set was installed.
IDiagramPrompts& DiagramPrompts();
// Installs prompts (nullptr: back to the Qt dialogs); returns the previous ones.
std::unique_ptr<IDiagramPrompts> InstallDiagramPrompts(std::unique_ptr<IDiagramPrompts> prompts);

// The Qt dialogs, parented to the active window.
class TQtDiagramPrompts : public IDiagramPrompts {
public:
  TPromptAnswer Ask(const QString& text, TPromptButtons buttons) override;
  void ShowError(const QString& text) override;
  void ShowInformation(const QString& title, const QString& text) override;
  std::optional<QString> InputText(const QString& title, const QString& prompt, const QString& preset) override;
  QString OpenFileName(const QString& title, const QString& filter) override;
  QString SaveFileName(const QString& title, const QString& filter, const QString& preset) override;
  std::optional<TColor> ChooseColor(TColor initial) override;
  bool ChooseFont(TFont& font) override;
  bool EditGradient(TDiagramGradient& gradient) override;
  bool EditShadow(TBlockShadow& shadow) override;
};

// "Diagram files (*.dgr)|*.dgr|All files (*.*)|*.*" as a Qt file dialog filter.
QString QtFileFilter(const QString& pairs);
