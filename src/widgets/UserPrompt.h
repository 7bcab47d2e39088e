#pragma once
// Questions the reusable windows ask the user: yes/no boxes, error boxes, a line of text,
// a colour and a picture file. Windows take the prompt to use; tests pass a scripted one,
// the program the message-box one.

#include "platform/GraphicsTypes.h"

#include <QString>
#include <optional>

class QWidget;

class TUserPrompt {
public:
  enum class TBoxKind { Confirmation, Warning };
  virtual ~TUserPrompt() = default;
  // A Yes/No box; true for Yes.
  virtual bool AskYesNo(const QString& text, TBoxKind kind) = 0;
  // An error box with OK.
  virtual void ShowError(const QString& text) = 0;
  // An input box; nullopt when cancelled.
  virtual std::optional<QString> InputText(const QString& title, const QString& prompt, const QString& preset) = 0;
  // The colour dialog preset with initial; nullopt when cancelled.
  virtual std::optional<TColor> PickColor(TColor initial) = 0;
  // The picture-open dialog; nullopt when cancelled.
  virtual std::optional<QString> OpenPictureFile() = 0;
};

// Real message boxes and common dialogs, parented to the given window.
class TMessageBoxPrompt : public TUserPrompt {
public:
  explicit TMessageBoxPrompt(QWidget* parent = nullptr) : FParent(parent) {}
  bool AskYesNo(const QString& text, TBoxKind kind) override;
  void ShowError(const QString& text) override;
  std::optional<QString> InputText(const QString& title, const QString& prompt, const QString& preset) override;
  std::optional<TColor> PickColor(TColor initial) override;
  std::optional<QString> OpenPictureFile() override;

private:
  QWidget* FParent;
};

// The prompt windows use unless they were given another (message boxes without parent).
TUserPrompt& DefaultUserPrompt();
