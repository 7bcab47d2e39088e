/*
 * Implements the message-box prompt by mapping each question onto a Qt static dialog parented to
 * FParent, and turns each way of cancelling into false or nullopt.
 */
#include "widgets/UserPrompt.h"

#include "platform/ColorMaps.h"
#include "platform/Pictures.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

bool TMessageBoxPrompt::AskYesNo(const QString& text, TBoxKind kind) {
  // Only the Warning kind gets the warning box; any other kind shows the question box. Any answer
  // but Yes gives false.
  const auto answer = kind == TBoxKind::Warning
                          ? QMessageBox::warning(FParent, QString(), text, QMessageBox::Yes | QMessageBox::No)
                          : QMessageBox::question(FParent, QString(), text, QMessageBox::Yes | QMessageBox::No);
  return answer == QMessageBox::Yes;
}

void TMessageBoxPrompt::ShowError(const QString& text) { QMessageBox::critical(FParent, QString(), text); }

std::optional<QString> TMessageBoxPrompt::InputText(const QString& title, const QString& prompt,
                                                    const QString& preset) {
  // The ok flag, not the text, tells a cancel apart, so an accepted empty line still returns an
  // empty string.
  bool ok = false;
  const QString text = QInputDialog::getText(FParent, title, prompt, QLineEdit::Normal, preset, &ok);
  if (!ok) return std::nullopt;
  return text;
}

std::optional<TColor> TMessageBoxPrompt::PickColor(TColor initial) {
  const QColor color = QColorDialog::getColor(ColorToQColor(initial), FParent);
  if (!color.isValid()) return std::nullopt;
  return QColorToColor(color);
}

std::optional<QString> TMessageBoxPrompt::OpenPictureFile() {
  const QString path = QFileDialog::getOpenFileName(FParent, QString(), QString(), GraphicFileFilter());
  if (path.isEmpty()) return std::nullopt;
  return path;
}

// A single instance with no parent is shared by all callers; it is built on the first call and
// lives until the program exits.
TUserPrompt& DefaultUserPrompt() {
  static TMessageBoxPrompt prompt;
  return prompt;
}
