/*
 * Sends the editing commands' questions to the installed prompts or to the built-in Qt dialogs,
 * and implements those dialogs. DiagramPrompts reads a function-local slot that
 * InstallDiagramPrompts swaps, so tests can replace the set and later restore it. Each Qt dialog
 * is parented to the active window. Each maps its result to the interface's answer types, with
 * cancellation giving nullopt, false or an empty name.
 */
#include "widgets/DiagramPrompts.h"

#include "widgets/GradientDialog.h"
#include "widgets/ShadowDialog.h"

#include "drawing/Gradient.h"
#include "platform/ColorMaps.h"
#include "platform/Graphics.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// A function-local static exists before any install or lookup, whatever the order of static
// initialisation.
std::unique_ptr<IDiagramPrompts>& InstalledPrompts() {
  static std::unique_ptr<IDiagramPrompts> prompts;
  return prompts;
}

QWidget* DialogParent() { return QApplication::activeWindow(); }

QFont ToDialogFont(const TFont& font) {
  QFont result = font.ToQFont();
  result.setFamily(font.Name());
  return result;
}

void TakeDialogFont(const QFont& chosen, TFont& font) {
  font.SetName(chosen.family());
  // A pixel size wins over a point size and is stored negated, e.g. a 12-pixel font gives height
  // -12. When neither is positive, the font's size is left untouched.
  if (chosen.pixelSize() > 0) font.SetHeight(-chosen.pixelSize());
  else if (chosen.pointSize() > 0) font.SetSize(chosen.pointSize());
  // The style is rebuilt from the dialog's four flags and replaces the font's previous style.
  TFontStyles style;
  if (chosen.bold()) style |= fsBold;
  if (chosen.italic()) style |= fsItalic;
  if (chosen.underline()) style |= fsUnderline;
  if (chosen.strikeOut()) style |= fsStrikeOut;
  font.SetStyle(style);
}

}  // namespace

IDiagramPrompts& DiagramPrompts() {
  static TQtDiagramPrompts qtPrompts;
  IDiagramPrompts* installed = InstalledPrompts().get();
  return installed ? *installed : static_cast<IDiagramPrompts&>(qtPrompts);
}

std::unique_ptr<IDiagramPrompts> InstallDiagramPrompts(std::unique_ptr<IDiagramPrompts> prompts) {
  // The swap hands the caller the previous set, e.g. a test keeps it and reinstalls it afterwards.
  // Passing nullptr empties the slot, so lookups fall back to the Qt dialogs.
  std::swap(InstalledPrompts(), prompts);
  return prompts;
}

QString QtFileFilter(const QString& pairs) {
  const QStringList parts = pairs.split(QLatin1Char('|'));
  QStringList filters;
  // Walks description/pattern pairs, and an odd trailing part without patterns is ignored. E.g.
  // "Diagram files (*.dgr)|*.dgr" gives "Diagram files (*.dgr)": the description's own parenthesis
  // is cut, then the patterns are appended with semicolons turned into spaces.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString description = parts[i];
    const qsizetype open = description.indexOf(QLatin1Char('('));
    if (open >= 0) description = description.left(open).trimmed();
    filters << QStringLiteral("%1 (%2)").arg(description, patterns);
  }
  return filters.join(QStringLiteral(";;"));
}

TPromptAnswer TQtDiagramPrompts::Ask(const QString& text, TPromptButtons buttons) {
  QMessageBox::StandardButtons offered = QMessageBox::Yes | QMessageBox::No;
  if (buttons == TPromptButtons::YesNoCancel) offered |= QMessageBox::Cancel;
  const auto answer = QMessageBox::information(DialogParent(), QApplication::applicationName(), text, offered);
  if (answer == QMessageBox::Yes) return TPromptAnswer::Yes;
  if (answer == QMessageBox::No) return TPromptAnswer::No;
  // Any other result counts as Cancel.
  return TPromptAnswer::Cancel;
}

void TQtDiagramPrompts::ShowError(const QString& text) {
  QMessageBox::critical(DialogParent(), QApplication::applicationName(), text);
}

void TQtDiagramPrompts::ShowInformation(const QString& title, const QString& text) {
  QMessageBox::about(DialogParent(), title, text);
}

std::optional<QString> TQtDiagramPrompts::InputText(const QString& title, const QString& prompt,
                                                     const QString& preset) {
  bool ok = false;
  const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, preset, &ok);
  if (!ok) return std::nullopt;
  return text;
}

QString TQtDiagramPrompts::OpenFileName(const QString& title, const QString& filter) {
  return QFileDialog::getOpenFileName(DialogParent(), title, {}, filter);
}

QString TQtDiagramPrompts::SaveFileName(const QString& title, const QString& filter, const QString& preset) {
  // The overwrite question is the caller's, so that it goes through these prompts too.
  return QFileDialog::getSaveFileName(DialogParent(), title, preset, filter, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

std::optional<TColor> TQtDiagramPrompts::ChooseColor(TColor initial) {
  const QColor chosen = QColorDialog::getColor(ColorToQColor(initial), DialogParent());
  // An invalid colour means the dialog was cancelled.
  if (!chosen.isValid()) return std::nullopt;
  return QColorToColor(chosen);
}

bool TQtDiagramPrompts::ChooseFont(TFont& font) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, ToDialogFont(font), DialogParent());
  if (ok) TakeDialogFont(chosen, font);
  return ok;
}

bool TQtDiagramPrompts::EditGradient(TDiagramGradient& gradient) {
  TGradientEditor dialog(DialogParent());
  return dialog.EditGradient(&gradient);
}

bool TQtDiagramPrompts::EditShadow(TBlockShadow& shadow) {
  TShadowEditor dialog(DialogParent());
  return dialog.EditShadow(&shadow);
}
