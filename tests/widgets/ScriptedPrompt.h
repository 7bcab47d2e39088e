/*
 * Implements TUserPrompt for tests: each call appends what it was shown to Questions, Errors,
 * Presets or ColorPresets and pops the next answer from the matching deque. An empty deque yields
 * the fallback, so an unscripted yes/no question answers false and text, colour and file requests
 * return nullopt, read as cancelled.
 */
#pragma once
// A prompt that answers from queues the test fills and records what it was asked.

#include "widgets/UserPrompt.h"

#include <QStringList>
#include <deque>

struct TScriptedPrompt : TUserPrompt {
  std::deque<bool> YesNoAnswers;
  std::deque<std::optional<QString>> TextAnswers;
  std::deque<std::optional<TColor>> ColorAnswers;
  std::deque<std::optional<QString>> FileAnswers;
  QStringList Questions;
  QStringList Errors;
  QStringList Presets;
  std::vector<TColor> ColorPresets;

  bool AskYesNo(const QString& text, TBoxKind) override {
    Questions << text;
    return Take(YesNoAnswers, false);
  }
  void ShowError(const QString& text) override { Errors << text; }
  std::optional<QString> InputText(const QString&, const QString&, const QString& preset) override {
    Presets << preset;
    return Take(TextAnswers, std::optional<QString>());
  }
  std::optional<TColor> PickColor(TColor initial) override {
    ColorPresets.push_back(initial);
    return Take(ColorAnswers, std::optional<TColor>());
  }
  std::optional<QString> OpenPictureFile() override { return Take(FileAnswers, std::optional<QString>()); }

  template <class T>
  static T Take(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
  }
};
