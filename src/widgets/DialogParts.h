#pragma once
// Small parts the editor dialogs share: a paint box, a colour swatch, the OK/Cancel row.

#include "platform/GraphicsTypes.h"

#include <QFrame>
#include <QImage>
#include <QWidget>
#include <functional>

class QDialog;
class QDialogButtonBox;
class TCanvas;

// A widget whose picture a function draws on a raster canvas; Picture() gives the same
// pixels to tests.
class TPaintBox : public QWidget {
  Q_OBJECT
public:
  using TPaintFunction = std::function<void(TCanvas& canvas, const QRect& client)>;
  TPaintBox(QSize size, QWidget* parent = nullptr);
  TPaintFunction OnPaint;
  QImage Picture() const;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// A panel filled with its colour; a click on it tells Clicked.
class TColorSwatch : public QFrame {
  Q_OBJECT
public:
  explicit TColorSwatch(QWidget* parent = nullptr);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);

Q_SIGNALS:
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  TColor FColor = clWhite;
};

// "OK" (default) and "Cancel" wired to accept and reject.
QDialogButtonBox* NewOkCancelButtons(QDialog* dialog);

// The font the editor dialogs are laid out for.
void SetDialogFont(QWidget* widget, const QString& family);

// text between double quotes, as the panes' questions name things.
QString Quoted(const QString& text);
