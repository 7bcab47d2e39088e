/*
 * Runs a tool dialog that edits a copy of a gradient. EditGradient loads the given gradient into
 * the dialog's own FGradient, shows the dialog modally and copies the edited values back only on
 * OK. Clicking a colour swatch asks for a colour and stores it in both the swatch and FGradient.
 * Choosing a direction sets FGradient's direction from the combo index. Every change repaints the
 * preview, which draws FGradient over the whole paint box.
 */
#include "widgets/GradientDialog.h"

#include "platform/Canvas.h"
#include "widgets/DialogParts.h"
#include "widgets/DiagramPrompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TGradientEditor::TGradientEditor(QWidget* parent)
    : QDialog(parent, Qt::Tool), FGradient(std::make_unique<TDiagramGradient>()) {
  setWindowTitle(QStringLiteral("Diagram gradient selection"));
  SetDialogFont(this, QStringLiteral("MS Sans Serif"));
  FStartSwatch = new TColorSwatch(this);
  FEndSwatch = new TColorSwatch(this);
  FStartSwatch->setFixedHeight(22);
  FEndSwatch->setFixedHeight(22);
  FPreview = new TPaintBox(QSize(337, 153), this);
  FPreview->OnPaint = [this](TCanvas& canvas, const QRect& client) {
    // Draws the dialog's own gradient, not the caller's, so edits show in the preview before OK.
    FGradient->DrawGradient(&canvas, TSquare{0, 0, double(client.width()), double(client.height())}, 0);
  };
  FDirectionBox = new QComboBox(this);
  // The caption order must match TGradientDirection's values: the combo index is cast straight to
  // a direction, and the direction back to an index when loading.
  FDirectionBox->addItems(DirectionCaptions());

  auto* colours = new QGridLayout;
  colours->addWidget(new QLabel(QStringLiteral("Gradient start color"), this), 0, 0);
  colours->addWidget(new QLabel(QStringLiteral("Gradient end color"), this), 0, 1);
  colours->addWidget(FStartSwatch, 1, 0);
  colours->addWidget(FEndSwatch, 1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(colours);
  layout->addWidget(new QLabel(QStringLiteral("Preview"), this));
  layout->addWidget(FPreview);
  layout->addWidget(new QLabel(QStringLiteral("Gradient type"), this));
  layout->addWidget(FDirectionBox);
  layout->addWidget(NewOkCancelButtons(this));
  setFixedSize(353, 314);

  connect(FStartSwatch, &TColorSwatch::Clicked, this, &TGradientEditor::PickStartColor);
  connect(FEndSwatch, &TColorSwatch::Clicked, this, &TGradientEditor::PickEndColor);
  connect(FDirectionBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 means the box has no current item and is ignored.
    if (index < 0) return;
    FGradient->SetDirection(static_cast<TGradientDirection>(index));
    FPreview->update();
  });
  // Fills the controls from the default gradient; passing FGradient itself skips the copy.
  LoadGradient(FGradient.get());
}

TGradientEditor::~TGradientEditor() = default;

QStringList TGradientEditor::DirectionCaptions() {
  return {QStringLiteral("Top Bottom"),     QStringLiteral("Bottom Top"),    QStringLiteral("Left Right"),
          QStringLiteral("Right Left"),     QStringLiteral("Left Top"),      QStringLiteral("Right Top"),
          QStringLiteral("Left Bottom"),    QStringLiteral("Right Bottom"),  QStringLiteral("In Out"),
          QStringLiteral("Out In"),         QStringLiteral("Horz. In Out"),  QStringLiteral("Horz. Out In"),
          QStringLiteral("Vert. In Out"),   QStringLiteral("Vert. Out In")};
}

bool TGradientEditor::EditGradient(TDiagramGradient* gradient) {
  LoadGradient(gradient);
  // On Cancel the caller's gradient is not changed; FGradient keeps the edits until the next load.
  if (exec() != QDialog::Accepted) return false;
  gradient->Assign(FGradient.get());
  return true;
}

void TGradientEditor::LoadGradient(const TDiagramGradient* gradient) {
  // Copying a gradient onto itself is skipped.
  if (gradient != FGradient.get()) FGradient->Assign(gradient);
  // A changed index fires currentIndexChanged, which writes the same direction back and repaints.
  FDirectionBox->setCurrentIndex(static_cast<int>(FGradient->Direction()));
  FStartSwatch->SetColor(FGradient->StartColor());
  FEndSwatch->SetColor(FGradient->EndColor());
  FPreview->update();
}

TColor TGradientEditor::StartSwatchColor() const { return FStartSwatch->Color(); }
TColor TGradientEditor::EndSwatchColor() const { return FEndSwatch->Color(); }
int TGradientEditor::DirectionIndex() const { return FDirectionBox->currentIndex(); }
void TGradientEditor::SetDirectionIndex(int index) { FDirectionBox->setCurrentIndex(index); }
void TGradientEditor::PickStartColor() { PickColor(FStartSwatch, &TDiagramGradient::SetStartColor); }
void TGradientEditor::PickEndColor() { PickColor(FEndSwatch, &TDiagramGradient::SetEndColor); }
QImage TGradientEditor::PreviewPicture() const { return FPreview->Picture(); }

void TGradientEditor::PickColor(TColorSwatch* swatch, void (TDiagramGradient::*store)(TColor)) {
  // When no colour is chosen, the swatch and the gradient stay as they are.
  const std::optional<TColor> color = DiagramPrompts().ChooseColor(swatch->Color());
  if (!color) return;
  swatch->SetColor(*color);
  (FGradient.get()->*store)(*color);
  FPreview->update();
}
