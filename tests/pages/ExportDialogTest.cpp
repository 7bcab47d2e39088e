// The export dialog: the format follows the file name and the reverse, options the format
// cannot take are off, bad fields are reported before anything is written, and accepting
// writes the picture.
#include "document/DiagramLibrary.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "pages/ExportDialog.h"
#include "platform/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Fixture in which each test gets a diagram and a block created with form passed in, plus a
// temporary directory that receives any written file and is removed with the fixture.
struct ExportDialog : ::testing::Test {
  QWidget form;
  TvxDiagram* diagram = nullptr;
  QTemporaryDir dir;

  // The library is initialised before any element is created. One red block at (20, 20)–(120, 80)
  // gives the exported picture something to show.
  void SetUp() override {
    InitializeDiagramLibrary();
    diagram = Create<TvxDiagram>(&form);
    diagram->resize(400, 300);
    auto* block = Create<TDiagramBlock>(&form);
    block->SetBoundsRect({20, 20, 120, 80});
    block->SetColor(clRed);
    block->SetDiagram(diagram);
  }
  // Searches the model's format list for the format and returns its position, or -1 if it is
  // absent, so the tests do not depend on the order of the list.
  int IndexOf(TExportDialogModel& model, TPictureFormat format) {
    for (int i = 0; i < int(model.Formats().size()); ++i)
      if (model.Formats()[size_t(i)].Format == format) return i;
    return -1;
  }
};

TEST_F(ExportDialog, FormatAndFileNameFollowEachOther) {
  TExportDialogModel model(*diagram);
  model.SetFileName(QStringLiteral("/tmp/plan.SVG"));
  // The upper-case extension is still recognised, and as a vector format SVG offers no scale.
  EXPECT_EQ(model.Format().Format, TPictureFormat::Svg);
  EXPECT_FALSE(model.CanScale());
  model.SetFormatIndex(IndexOf(model, TPictureFormat::Pdf));
  EXPECT_EQ(model.FileName(), "/tmp/plan.pdf");
  EXPECT_TRUE(model.CanBePaged());
  model.SetFileName(QStringLiteral("/tmp/plan.wmf"));
  // .wmf is one of the EMF format's extensions.
  EXPECT_EQ(model.Format().Format, TPictureFormat::Emf);
  model.SetFormatIndex(IndexOf(model, TPictureFormat::Emf));
  EXPECT_EQ(model.FileName(), "/tmp/plan.wmf") << "a name with one of the format's extensions keeps it";
  // A name without an extension gets the chosen format's extension appended.
  model.SetFileName(QStringLiteral("/tmp/plan"));
  model.SetFormatIndex(IndexOf(model, TPictureFormat::Png));
  EXPECT_EQ(model.FileName(), "/tmp/plan.png");
  EXPECT_TRUE(model.CanBeTransparent());
  model.SetFormatIndex(IndexOf(model, TPictureFormat::Bmp));
  EXPECT_FALSE(model.CanBeTransparent());
  EXPECT_FALSE(model.CanBePaged());
}

TEST_F(ExportDialog, FieldsAreCheckedBeforeAnythingIsWritten) {
  TExportDialogModel model(*diagram);
  // Each row gives the fields to enter and the message Check must return; an empty message means
  // the fields are valid.
  struct Case {
    const char* file;
    const char* scale;
    bool paged;
    const char* pages;
    const char* message;
  } cases[] = {
      {"", "1", false, "", "Choose the file to export to."},
      {"x.png", "0", false, "", "The scale must be a number above 0 and at most 100."},
      {"x.png", "abc", false, "", "The scale must be a number above 0 and at most 100."},
      {"x.png", "101", false, "", "The scale must be a number above 0 and at most 100."},
      {"x.svg", "abc", false, "", ""},  // vector pictures take no scale
      {"x.pdf", "1", true, "7-5", "The page selection chooses no page."},
      {"x.pdf", "1", true, "1-x", "'x' is not a valid integer value"},
      {"x.pdf", "1", true, "1", ""},
      {"x.png", "2.5", true, "7-5", ""},  // only PDF is paged
  };
  for (const Case& c : cases) {
    // An empty name stays empty so that the first row sees no file. Every other name points into
    // dir, so an export that wrote anything would show up in the check after the loop.
    model.SetFileName(QString::fromLatin1(c.file).isEmpty() ? QString() : dir.filePath(QString::fromLatin1(c.file)));
    model.SetScaleText(QString::fromLatin1(c.scale));
    model.SetPaged(c.paged);
    model.SetPagesText(QString::fromLatin1(c.pages));
    // The same model is reused, so every field is set again on each row and no row inherits
    // another's values.
    EXPECT_EQ(model.Check(), QString::fromLatin1(c.message)) << c.file << " " << c.scale << " " << c.pages;
    // Only rows with a message try Export, and each must throw. Valid rows are never exported,
    // which keeps dir empty.
    if (*c.message) {
      EXPECT_THROW(model.Export(), Exception);
    }
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  // The model keeps the last row: scale 2.5 is parsed, and paging is off because PNG cannot be
  // paged even though it was asked for.
  EXPECT_EQ(model.Options().Scale, 2.5);
  EXPECT_FALSE(model.Options().Paged);
}

// A label with a mnemonic shows its "&" unless it leads to a field.
TEST_F(ExportDialog, EveryMnemonicLabelLeadsToItsField) {
  TExportDialogModel model(*diagram);
  TfmDgrExport dialog(model);
  int mnemonics = 0;
  // Counts every label whose text holds an ampersand and requires each one to have a buddy field.
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->text().contains(QLatin1Char('&'))) continue;
    ++mnemonics;
    EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
  }
  EXPECT_GE(mnemonics, 5);
  const auto files = dialog.findChildren<QLabel*>();
  EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const QLabel* label) {
    // The file label in particular must lead to the file name edit.
    return label->text() == QLatin1String("&File:") && label->buddy() == dialog.FileNameEdit();
  }));
}

TEST_F(ExportDialog, TheDialogShowsTheModelAndWritesOnAccept) {
  TExportDialogModel model(*diagram);
  TfmDgrExport dialog(model);
  QStringList errors;
  // Errors are collected here instead of being shown, so accept never waits on a message box.
  dialog.ShowError = [&](const QString& text) { errors << text; };
  dialog.show();
  // The window must really be shown, so the isVisible checks after accept mean something.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  // Accepting with no file name shows the problem and keeps the dialog open.
  dialog.accept();
  // The error text is the same message Check gives for a missing file name.
  EXPECT_EQ(errors, QStringList{"Choose the file to export to."});
  EXPECT_TRUE(dialog.isVisible());

  const QString path = dir.filePath(QStringLiteral("plan.bmp"));
  dialog.FileNameEdit()->setFocus();
  // Typing the path key by key drives the edit's own signals, and the .bmp extension selects BMP
  // in the format box, which turns off transparency and paging.
  QTest::keyClicks(dialog.FileNameEdit(), path);
  EXPECT_EQ(dialog.FormatBox()->currentIndex(), IndexOf(model, TPictureFormat::Bmp));
  EXPECT_FALSE(dialog.TransparentBox()->isEnabled());
  EXPECT_FALSE(dialog.PagedBox()->isEnabled());
  EXPECT_TRUE(dialog.SizeLabel()->text().endsWith(QLatin1String(" pixels"))) << dialog.SizeLabel()->text().toStdString();

  // Changing the format in the box rewrites the file name's extension.
  dialog.FormatBox()->setCurrentIndex(IndexOf(model, TPictureFormat::Png));
  EXPECT_EQ(dialog.FileNameEdit()->text(), dir.filePath(QStringLiteral("plan.png")));
  EXPECT_TRUE(dialog.TransparentBox()->isEnabled());
  dialog.ScaleEdit()->selectAll();
  // selectAll first, so typing replaces the old scale with 2.
  QTest::keyClicks(dialog.ScaleEdit(), QStringLiteral("2"));
  // The size shown for scale 2 is kept so it can be compared with the dimensions of the written
  // file.
  const QString twice = dialog.SizeLabel()->text();
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const QImage written(dir.filePath(QStringLiteral("plan.png")));
  ASSERT_FALSE(written.isNull());
  EXPECT_EQ(QStringLiteral("%1 x %2 pixels").arg(written.width()).arg(written.height()), twice);
  // Only the first accept, the one with no file name, reported an error.
  EXPECT_EQ(errors.size(), 1);
}

}  // namespace
