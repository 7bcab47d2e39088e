/*
 * Runs a modal tool window that edits a private TBlockShadow copy through a colour swatch, two
 * offset up-downs and a painted preview. EditShadow loads the caller's shadow with LoadShadow,
 * runs the dialog, and assigns the copy back only when the dialog is accepted. Each control writes
 * into the copy and repaints the preview. PaintPreview draws the preview as a white block over the
 * shadow colour, shifted by the two offsets. TUpDown is a spin box limited to ±100 whose arrows
 * can be reversed.
 */
#include "widgets/ShadowDialog.h"

#include "platform/Canvas.h"
#include "widgets/DialogParts.h"
#include "widgets/DiagramPrompts.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr TColor kFrameColor = static_cast<TColor>(0xC0C0C0);
// Both up-downs use this as their limit in each direction, so the spin boxes hold -100 to 100.
constexpr int kOffsetLimit = 100;
}  // namespace

TUpDown::TUpDown(bool upDecreases, QWidget* parent) : QSpinBox(parent), FUpDecreases(upDecreases) {
  setRange(-kOffsetLimit, kOffsetLimit);
}

// With reversed arrows the step count is negated before the base class applies it. One up-arrow
// click on the vertical up-down therefore lowers VOffset by one, which moves the shadow up in the
// preview.
void TUpDown::stepBy(int steps) { QSpinBox::stepBy(FUpDecreases ? -steps : steps); }

// Reversed arrows also swap which arrow greys out at a limit. At the minimum of -100 the up arrow
// is disabled, because it would go lower, while the down arrow stays enabled.
QAbstractSpinBox::StepEnabled TUpDown::stepEnabled() const {
  if (!FUpDecreases) return QSpinBox::stepEnabled();
  StepEnabled enabled = StepNone;
  if (value() > minimum()) enabled |= StepUpEnabled;
  if (value() < maximum()) enabled |= StepDownEnabled;
  return enabled;
}

TShadowEditor::TShadowEditor(QWidget* parent)
    : QDialog(parent, Qt::Tool), FShadow(std::make_unique<TBlockShadow>()) {
  setWindowTitle(QStringLiteral("ShadowEditor"));
  SetDialogFont(this, QStringLiteral("MS Sans Serif"));
  setMinimumSize(215, 257);
  FPreview = new TPaintBox(QSize(153, 97), this);
  FPreview->OnPaint = [this](TCanvas& canvas, const QRect& client) { PaintPreview(canvas, client); };
  FSwatch = new TColorSwatch(this);
  FSwatch->setFixedHeight(22);
  FVertical = new TUpDown(true, this);
  FHorizontal = new TUpDown(false, this);

  auto* controls = new QGridLayout;
  controls->addWidget(new QLabel(QStringLiteral("Shadow color"), this), 0, 0);
  controls->addWidget(FSwatch, 0, 1);
  controls->addWidget(new QLabel(QStringLiteral("Vertical offset"), this), 1, 0);
  controls->addWidget(FVertical, 1, 1);
  controls->addWidget(new QLabel(QStringLiteral("Horizontal offset"), this), 2, 0);
  controls->addWidget(FHorizontal, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPreview, 0, Qt::AlignHCenter);
  layout->addLayout(controls);
  layout->addWidget(NewOkCancelButtons(this));

  connect(FSwatch, &TColorSwatch::Clicked, this, &TShadowEditor::PickColor);
  // Each edit goes straight into the working copy and repaints the preview; the caller's shadow is
  // touched only after EditShadow sees Accepted.
  connect(FVertical, &QSpinBox::valueChanged, this, [this](int value) {
    FShadow->SetVOffset(value);
    FPreview->update();
  });
  connect(FHorizontal, &QSpinBox::valueChanged, this, [this](int value) {
    FShadow->SetHOffset(value);
    FPreview->update();
  });
}

TShadowEditor::~TShadowEditor() = default;

bool TShadowEditor::EditShadow(TBlockShadow* shadow) {
  LoadShadow(shadow);
  if (exec() != QDialog::Accepted) return false;
  shadow->Assign(FShadow.get());
  return true;
}

void TShadowEditor::LoadShadow(const TBlockShadow* shadow) {
  FShadow->Assign(shadow);
  if (!FShadow->Visible()) FShadow->SetColor(kHiddenShadowColor);
  // Offsets outside the up-downs' range stay as they are until the user moves them.
  const int vertical = FShadow->VOffset();
  const int horizontal = FShadow->HOffset();
  {
    // Signals are blocked so that setValue, which clamps to ±100, fires no valueChanged and so
    // does not write the clamped value into the copy through the lambdas above.
    const QSignalBlocker blockVertical(FVertical);
    const QSignalBlocker blockHorizontal(FHorizontal);
    FVertical->setValue(vertical);
    FHorizontal->setValue(horizontal);
  }
  FSwatch->SetColor(FShadow->Color());
  FPreview->update();
}

TColor TShadowEditor::SwatchColor() const { return FSwatch->Color(); }

void TShadowEditor::PickColor() {
  const std::optional<TColor> color = DiagramPrompts().ChooseColor(FSwatch->Color());
  // A cancelled chooser leaves the swatch, the copy and the preview unchanged.
  if (!color) return;
  FSwatch->SetColor(*color);
  FShadow->SetColor(*color);
  FPreview->update();
}

QImage TShadowEditor::PreviewPicture() const { return FPreview->Picture(); }

void TShadowEditor::PaintPreview(TCanvas& canvas, const QRect& client) const {
  canvas.Pen()->SetColor(kFrameColor);
  canvas.Pen()->SetWidth(1);
  canvas.Brush()->SetStyle(bsClear);
  // For a 153×97 client the frame is {1,1,152,96} and the inner block is {16,16,137,81}. With
  // HOffset 5 and VOffset -3 the shadow is drawn at {21,13,142,78}.
  const TRect frame{1, 1, client.width() - 1, client.height() - 1};
  canvas.Rectangle(frame);
  const TRect inner{frame.Left + 15, frame.Top + 15, frame.Right - 15, frame.Bottom - 15};
  canvas.Pen()->SetColor(FShadow->Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(FShadow->Color());
  canvas.Rectangle(inner.Left + FShadow->HOffset(), inner.Top + FShadow->VOffset(),
                   inner.Right + FShadow->HOffset(), inner.Bottom + FShadow->VOffset());
  // The white block is drawn last, over the shadow, so only the part of the shadow shifted out
  // from under it stays visible.
  canvas.Pen()->SetColor(kFrameColor);
  canvas.Brush()->SetColor(clWhite);
  canvas.Rectangle(inner);
}
