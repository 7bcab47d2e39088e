/*
 * Implements IDiagramPrompts with scripted answers: each request logs its text, title or preset
 * and takes its answer from a deque, a fixed optional or a callback. Unscripted requests decline:
 * Ask gives Cancel, text input nullopt, file dialogs an empty name, font, gradient and shadow
 * edits false. Colour requests return the current Color. Tests hold a Guard, which installs a
 * fresh instance and reaches it through operator->, as in prompts->Answers.
 */
#pragma once
// Prompts with prepared answers, installed for the life of the object; every question asked
// is recorded.

#include "drawing/Gradient.h"
#include "platform/Graphics.h"
#include "widgets/DiagramPrompts.h"

#include <QStringList>
#include <deque>
#include <functional>

class ScriptedPrompts : public IDiagramPrompts {
public:
  // Installs a fresh set and puts the previous one back when the returned guard dies.
  struct Guard {
    // Prompts is declared before Previous, so it is set before Previous's initializer hands it to
    // InstallDiagramPrompts; the Guard keeps only this raw pointer to the installed object.
    Guard() : Prompts(new ScriptedPrompts), Previous(InstallDiagramPrompts(std::unique_ptr<IDiagramPrompts>(Prompts))) {}
    ~Guard() { InstallDiagramPrompts(std::move(Previous)); }
    ScriptedPrompts* operator->() const { return Prompts; }
    ScriptedPrompts* Prompts;
    std::unique_ptr<IDiagramPrompts> Previous;
  };

  std::deque<TPromptAnswer> Answers;
  std::deque<QString> FileNames;
  // Returned for every colour request and never consumed; nullopt means the dialog was cancelled.
  std::optional<TColor> Color;
  std::function<bool(TFont&)> FontEdit;
  std::function<bool(TDiagramGradient&)> GradientEdit;
  std::function<bool(TBlockShadow&)> ShadowEdit;
  QStringList Questions;
  QStringList Errors;
  QStringList Informations;
  QStringList FileDialogs;
  QStringList SavePresets;
  // Answers to text inputs (nullopt: cancelled) and the texts each input started from.
  std::deque<std::optional<QString>> Texts;
  QStringList TextPresets;
  // Counts ChooseColor calls, including those answered with an empty Color.
  int ColorRequests = 0;

  TPromptAnswer Ask(const QString& text, TPromptButtons) override {
    Questions << text;
    if (Answers.empty()) return TPromptAnswer::Cancel;
    const TPromptAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  void ShowError(const QString& text) override { Errors << text; }
  void ShowInformation(const QString& title, const QString& text) override { Informations << title + ": " + text; }
  std::optional<QString> InputText(const QString&, const QString&, const QString& preset) override {
    TextPresets << preset;
    if (Texts.empty()) return std::nullopt;
    std::optional<QString> answer = Texts.front();
    Texts.pop_front();
    return answer;
  }
  QString OpenFileName(const QString& title, const QString&) override { return NextFile(title); }
  QString SaveFileName(const QString& title, const QString&, const QString& preset) override {
    SavePresets << preset;
    return NextFile(title);
  }
  std::optional<TColor> ChooseColor(TColor) override {
    ++ColorRequests;
    return Color;
  }
  // An unset callback means the dialog was cancelled; otherwise the callback edits the value in
  // place and its result says whether to apply it.
  bool ChooseFont(TFont& font) override { return FontEdit && FontEdit(font); }
  bool EditGradient(TDiagramGradient& gradient) override { return GradientEdit && GradientEdit(gradient); }
  bool EditShadow(TBlockShadow& shadow) override { return ShadowEdit && ShadowEdit(shadow); }

private:
  // Open and save dialogs both log their title here and take the next queued name, or an empty
  // name when none is left.
  QString NextFile(const QString& title) {
    FileDialogs << title;
    if (FileNames.empty()) return {};
    const QString name = FileNames.front();
    FileNames.pop_front();
    return name;
  }
};
