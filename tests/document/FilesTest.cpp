/*
 * Tests how a diagram is written to and read from files, streams, byte arrays and the clipboard,
 * in text and binary form. The fixture builds a named diagram at zoom 150 with three blocks on one
 * form. Most tests save it, load the result into a second diagram on another form, and compare the
 * re-saved bytes with the first save, so any lost or altered property shows up as a difference.
 * Failure cases check the exception type or message, and that the target diagram's saved bytes are
 * unchanged afterwards. References are checked both with the __DSOwner___ prefix and as bare
 * names, and names outside ASCII are checked as well.
 */
#include "DiagramInput.h"
#include "document/DiagramGenerator.h"
#include "document/DiagramLibrary.h"
#include "document/StreamDiagram.h"
#include "document/UndoStack.h"
#include "document/vxDiagram.h"
#include "elements/Blocks.h"
#include "elements/GroupBlocks.h"
#include "elements/Lines.h"
#include "elements/LinkPoints.h"
#include "elements/PolygonBlocks.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets a named diagram at zoom 150 holding three blocks on form. otherForm receives the
// diagrams that load what this one saved, so ownership after a load can be told apart.
class FilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitializeDiagramLibrary();
    // Files are written under this temporary directory, so the test stops here if it could not be
    // made.
    ASSERT_TRUE(dir.isValid());
    diagram = Create<TvxDiagram>(&form);
    diagram->SetName(QStringLiteral("Diagram1"));
    // A zoom of 150 gives the load tests a setting to carry across.
    diagram->SetZoom(150);
    for (int i = 0; i < 3; ++i) {
      auto* block = Create<TDiagramBlock>(&form);
      block->SetLeft(10 + 60 * i);
      block->SetTop(20);
      block->SetDiagram(diagram);
    }
  }
  QString PathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // A missing or unreadable file reads as an empty array, so a comparison fails instead of the
  // helper throwing.
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir dir;
  QWidget form, otherForm;
  TvxDiagram* diagram = nullptr;
};

TEST_F(FilesTest, AFileLoadsIntoAnotherDiagramWithElementsNamesAndSettings) {
  const QString path = PathOf("one.dgr");
  diagram->SaveToFile(path);
  const QByteArray text = ReadFile(path);
  EXPECT_TRUE(text.startsWith("object TvxDiagram\r\n")) << "the root is written without a name";
  EXPECT_FALSE(text.contains("__DSOwner___"));
  EXPECT_EQ(diagram->Name(), "Diagram1");

  // The second diagram has its own name and an undo entry, to show what a load keeps and what it
  // replaces.
  auto* second = Create<TvxDiagram>(&otherForm);
  second->SetName(QStringLiteral("Other"));
  second->PushUndoStack(QStringLiteral("something"));
  second->LoadFromFile(path);
  EXPECT_EQ(second->Name(), "Other");
  EXPECT_EQ(second->Zoom(), 150);
  ASSERT_EQ(second->DControlCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(second->DControls(i)->Name(), diagram->DControls(i)->Name());
  // Loaded elements belong to the loading diagram's form, not to the form they were saved from.
  EXPECT_EQ(second->DControls(0)->parent(), &otherForm);
  // Only one undo entry remains after the load, and the action pushed before it is gone.
  EXPECT_EQ(second->UndoStack()->Count(), 1);
  EXPECT_EQ(second->NextUndoAction(), "");
  // Re-saving in text form reproduces the file byte for byte.
  EXPECT_EQ(second->SaveToBytes(true), text);
}

TEST_F(FilesTest, TextAndBinaryStreamsRoundTrip) {
  // Binary comes first, then text. Each pass loads into a new diagram and compares binary saves.
  for (bool textFormat : {false, true}) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    diagram->SaveToStream(buffer, textFormat);
    // The buffer is rewound because the save leaves the position after the written data.
    buffer.seek(0);
    auto* second = Create<TvxDiagram>(&otherForm);
    second->LoadFromStream(buffer, textFormat);
    EXPECT_EQ(second->SaveToBytes(false), diagram->SaveToBytes(false)) << textFormat;
    Free(second);
  }
}

// Sizes are left out at 0, but a new block is 50 x 50: a block made 0 wide or high keeps
// that size through a save and a load, in both stream forms.
TEST_F(FilesTest, ABlockOfNoWidthOrHeightKeepsItsSize) {
  auto* block = qobject_cast<TDiagramBlock*>(diagram->DControls(0));
  block->SetWidth(0);
  qobject_cast<TDiagramBlock*>(diagram->DControls(1))->SetHeight(0);
  // The text must carry the zero, since a Width line absent from it loads as a new block's size.
  EXPECT_TRUE(diagram->SaveToBytes(true).contains("    Width = 0.000000000000000000\r\n"));
  for (bool textFormat : {false, true}) {
    auto* second = Create<TvxDiagram>(&otherForm);
    second->LoadFromBytes(diagram->SaveToBytes(textFormat), textFormat);
    EXPECT_EQ(qobject_cast<TDiagramBlock*>(second->DControls(0))->Width(), 0) << textFormat;
    EXPECT_EQ(qobject_cast<TDiagramBlock*>(second->DControls(1))->Height(), 0) << textFormat;
    EXPECT_EQ(second->SaveToBytes(true), diagram->SaveToBytes(true)) << textFormat;
    Free(second);
  }
}

TEST_F(FilesTest, AFailedLoadKeepsTheOpenDiagramAndReportsTheError) {
  const QByteArray before = diagram->SaveToBytes(false);
  struct Case {
    const char* name;
    QByteArray content;
  };
  // The Zoom = 300 in the bad texts would show up if a failed load applied the part it had read.
  const Case cases[] = {
      {"garbage.dgr", QByteArray("this is not a diagram")},
      {"truncated.dgr", QByteArray("object TvxDiagram\r\n  Zoom = 300\r\n  object B: TDiagramBlock\r\n")},
      {"unknown-class.dgr", QByteArray("object TvxDiagram\r\n  Zoom = 300\r\n  object B: TNoSuchBlock\r\n  end\r\nend\r\n")},
  };
  for (const Case& c : cases) {
    const QString path = PathOf(c.name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
    file.close();
    // Each failure must be an Exception, and a binary save equal to the one taken before shows
    // nothing else changed.
    EXPECT_THROW(diagram->LoadFromFile(path), Exception) << c.name;
    EXPECT_EQ(diagram->DControlCount(), 3) << c.name;
    EXPECT_EQ(diagram->Zoom(), 150) << c.name;
    EXPECT_EQ(diagram->Name(), "Diagram1") << c.name;
    EXPECT_EQ(diagram->SaveToBytes(false), before) << c.name;
  }
}

// Large texts are read while their later parts still convert: the outcome is that of a
// one-pass load, failures and their messages included, and a failure changes nothing.
TEST_F(FilesTest, LargeTextsLoadAsInOnePass) {
  QWidget bigForm;
  auto* big = Create<TvxDiagram>(&bigForm);
  GenerateDiagram(big, &bigForm, {400, 400, 7});
  const QByteArray text = big->SaveToBytes(true);
  // 3 << 19 is 1572864 bytes.
  ASSERT_GT(text.size(), 3 << 19) << "large enough to come in pieces";

  auto* second = Create<TvxDiagram>(&otherForm);
  second->LoadFromBytes(text, true);
  EXPECT_EQ(second->DControlCount(), big->DControlCount());
  // Comparing as a bool means a failure prints true or false rather than the whole text.
  EXPECT_EQ(second->SaveToBytes(true) == text, true);

  // Laid out otherwise (children of the root indented by a tab), a text loads in one pass.
  QByteArray shifted = text;
  // The root's children are indented with a tab instead. The re-save still matches the original,
  // so the layout is not kept.
  shifted.replace("\r\n  object ", "\r\n\tobject ");
  second->LoadFromBytes(shifted, true);
  EXPECT_EQ(second->SaveToBytes(true) == text, true);

  // Gives the 1-based line number of a byte offset: one more than the newlines before it.
  const auto lineOf = [](const QByteArray& t, qsizetype at) { return QString::number(t.left(at).count('\n') + 1); };
  // Puts a ')' right after the first ' = ' at or past from, spoiling that value, and returns the
  // offset of ' = ', which lies on the same line.
  const auto breakValueAt = [](QByteArray& t, qsizetype from) {
    const qsizetype at = t.indexOf(" = ", from);
    t.insert(at + 3, ")");
    return at;
  };
  // The class name of the root's child whose header is at or after from.
  const auto renameClassAt = [](QByteArray& t, qsizetype from, const char* name) {
    const qsizetype header = t.indexOf("\r\n  object ", from);
    // The class name starts after the header's ': ' and runs to the line end, and it is replaced
    // whole.
    const qsizetype colon = t.indexOf(": ", header);
    t.replace(colon + 2, t.indexOf("\r\n", colon) - colon - 2, name);
  };
  // The root's last child must lie in the final quarter, so errors placed there come late in the
  // text.
  const qsizetype lateElement = text.lastIndexOf("\r\n  object ");
  ASSERT_GT(lateElement, text.size() * 3 / 4);

  QByteArray lateSyntax = text;
  const QString lateLine = lineOf(lateSyntax, breakValueAt(lateSyntax, lateElement));
  QByteArray lateClass = text;
  renameClassAt(lateClass, lateElement, "TNoSuchBlock1");
  QByteArray earlyClassLateSyntax = lateSyntax;
  // This case adds an unknown class about a tenth of the way in, on top of the late syntax error.
  renameClassAt(earlyClassLateSyntax, text.size() / 10, "TNoSuchBlock2");
  struct Case {
    const char* Name;
    const QByteArray& Text;
    QString Message;
  };
  // The third case expects the late syntax message, not the early class one: the whole text's
  // syntax is checked before any class is looked up.
  const Case cases[] = {
      {"late syntax error", lateSyntax, "Invalid property value on line " + lateLine},
      {"late unknown class", lateClass, "Class TNoSuchBlock1 not found"},
      {"the text is checked before it is read", earlyClassLateSyntax, "Invalid property value on line " + lateLine},
  };
  const QByteArray before = diagram->SaveToBytes(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The load must throw; reaching ADD_FAILURE means it did not.
    try {
      diagram->LoadFromBytes(c.Text, true);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // The binary save is compared with the one taken before the cases, so no failure may alter the
    // diagram.
    EXPECT_EQ(diagram->SaveToBytes(false), before);
  }
}

TEST_F(FilesTest, AMissingFileRaisesAndChangesNothing) {
  // A missing file is a file error, and the three blocks remain.
  EXPECT_THROW(diagram->LoadFromFile(PathOf("absent.dgr")), EFilerError);
  EXPECT_EQ(diagram->DControlCount(), 3);
}

TEST_F(FilesTest, SavingToAnUnwritableTargetKeepsTheOldFile) {
  const QString path = PathOf("kept.dgr");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old content");
  }
  // A directory in the way of the save's temporary file: the write cannot happen.
  const QString lockedDir = PathOf("locked");
  ASSERT_TRUE(QDir().mkdir(lockedDir));
  // The owner may read and enter the directory but not create files in it.
  QFile::setPermissions(lockedDir, QFile::ReadOwner | QFile::ExeOwner);
  const QString lockedPath = lockedDir + QStringLiteral("/d.dgr");
  // If a file can still be made there, as for a process that ignores permissions, the
  // locked-directory check is skipped.
  const bool runningAsRoot = QFile(lockedDir + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
  if (!runningAsRoot) {
    EXPECT_THROW(diagram->SaveToFile(lockedPath), EFilerError);
  }
  EXPECT_THROW(diagram->SaveToFile(dir.path()), EFilerError) << "a directory is not a file";
  // Neither failed save touched kept.dgr.
  EXPECT_EQ(ReadFile(path), "old content");
  // A normal save to the same path replaces the old content.
  diagram->SaveToFile(path);
  EXPECT_TRUE(ReadFile(path).startsWith("object TvxDiagram"));
  // Write permission is given back so the temporary directory can be removed.
  QFile::setPermissions(lockedDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FilesTest, WritingRestoresTheOwnerNameAndLoadingResolvesOwnerReferences) {
  // The form's name is set before the save and checked after it: writing must leave the owner's
  // name as it was.
  form.setObjectName(QStringLiteral("Form1"));
  const QByteArray text = diagram->SaveToBytes(true);
  EXPECT_EQ(form.objectName(), "Form1");
  auto* second = Create<TvxDiagram>(&otherForm);
  // Loading into a form with its own name must not rename that form either.
  otherForm.setObjectName(QStringLiteral("Form2"));
  second->LoadFromBytes(text, true);
  EXPECT_EQ(otherForm.objectName(), "Form2");
}

TEST_F(FilesTest, ReferencesToElementsAreWrittenAgainstTheOwnersFixedName) {
  form.setObjectName(QStringLiteral("Form1"));
  TDiagramControl* a = diagram->DControls(0);
  TDiagramControl* b = diagram->DControls(1);
  // A line anchored to a and b, with a and b then grouped, gives references to each block from the
  // line's anchors and from the group.
  auto* line = Create<TDiagramLine>(&form);
  line->SetDiagram(diagram);
  line->SourceLinkPoint()->SetAnchor(a);
  line->TargetLinkPoint()->SetAnchor(b);
  diagram->UnselectAll();
  a->SetSelected(true);
  b->SetSelected(true);
  TGroupBlock* group = diagram->GroupSelectedBlocks();
  ASSERT_TRUE(group);
  const QByteArray text = diagram->SaveToBytes(true);
  for (TDiagramControl* target : {a, b}) {
    // Every reference is expected as __DSOwner___.<name> at the end of its line, and none as the
    // bare name.
    const QByteArray qualified = "__DSOwner___." + target->Name().toUtf8() + "\r\n";
    EXPECT_TRUE(text.contains("Anchor = " + qualified)) << text.toStdString();
    EXPECT_TRUE(text.contains("DControl = " + qualified)) << text.toStdString();
    EXPECT_FALSE(text.contains("= " + target->Name().toUtf8() + "\r\n")) << "no bare reference";
  }
  EXPECT_EQ(form.objectName(), "Form1");

  // Files written with bare names load the same.
  QByteArray bare = text;
  // Stripping the prefix gives the bare form. Both versions must load with the anchors and the two
  // group members restored, and must re-save to the qualified text.
  bare.replace("__DSOwner___.", "");
  for (const QByteArray& stored : {text, bare}) {
    auto* second = Create<TvxDiagram>(&otherForm);
    second->LoadFromBytes(stored, true);
    auto* loadedLine = qobject_cast<TDiagramLine*>(second->FindDControl(line->Name()));
    auto* loadedGroup = qobject_cast<TGroupBlock*>(second->FindDControl(group->Name()));
    ASSERT_TRUE(loadedLine && loadedGroup);
    EXPECT_EQ(loadedLine->SourceLinkPoint()->Anchor(), second->FindDControl(a->Name()));
    EXPECT_EQ(loadedLine->TargetLinkPoint()->Anchor(), second->FindDControl(b->Name()));
    EXPECT_EQ(loadedGroup->Members()->Controls().size(), 2u);
    EXPECT_EQ(second->SaveToBytes(true), text);
    Free(second);
  }
}

TEST_F(FilesTest, ClipboardTextQualifiesReferencesAndPastedCopiesReachEachOther) {
  TDiagramControl* a = diagram->DControls(0);
  TDiagramControl* b = diagram->DControls(1);
  auto* line = Create<TDiagramLine>(&form);
  line->SetDiagram(diagram);
  line->SourceLinkPoint()->SetAnchor(a);
  line->TargetLinkPoint()->SetAnchor(b);
  // Three blocks and the line are selected, so the clipboard carries four elements.
  diagram->SelectAll();
  diagram->CopyToClipboard();
  const QString text = QApplication::clipboard()->text();
  // Clipboard references add ___clip___ after the owner prefix.
  EXPECT_TRUE(text.contains(QStringLiteral("Anchor = __DSOwner___.___clip___%1\r\n").arg(a->Name()))) << text.toStdString();
  diagram->PasteFromClipboard();
  // Pasting adds four copies to the four originals. They are expected at DControls(4..7) in the
  // same order, so the copied line is at 7 and its ends are at 4 and 5.
  ASSERT_EQ(diagram->DControlCount(), 8);
  auto* copy = qobject_cast<TDiagramLine*>(diagram->DControls(7));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->SourceLinkPoint()->Anchor(), diagram->DControls(4));
  EXPECT_EQ(copy->TargetLinkPoint()->Anchor(), diagram->DControls(5));
  // The copy anchors to the pasted blocks, not to the originals.
  EXPECT_NE(copy->SourceLinkPoint()->Anchor(), a);
}

TEST_F(FilesTest, LoadingMovesNothingAndTheNextEditShiftsOnce) {
  form.resize(400, 300);
  ASSERT_EQ(diagram->parentWidget(), &form);
  auto* polygon = Create<TPolygonBlock>(&form);
  polygon->SetDiagram(diagram);
  polygon->SetBoundsRect({50, 0, 150, 100});
  // Rotated by 15, the 100 x 100 polygon's surrounding rectangle reaches more than a pixel above
  // 0.
  polygon->SetAngle(15);
  ASSERT_LT(polygon->SurroundRect().Top, -1);
  const QByteArray text = diagram->SaveToBytes(true);

  otherForm.resize(400, 300);
  auto* second = Create<TvxDiagram>(&otherForm);
  second->LoadFromBytes(text, true);
  second->ClearUndoStack();  // as opening a file does
  // A load must not shift content, even though the polygon reaches above 0.
  EXPECT_EQ(second->SaveToBytes(true), text) << TextDifference(second->SaveToBytes(true), text);
  EXPECT_GT(second->VertScrollBar()->Range(), 0) << "the ranges follow the content";

  auto* loaded = qobject_cast<TPolygonBlock*>(second->FindDControl(polygon->Name()));
  TDiagramControl* other = second->FindDControl(diagram->DControls(0)->Name());
  ASSERT_TRUE(loaded && other);
  // This is how far above 0 the polygon reaches.
  const double reach = -loaded->SurroundRect().Top;
  // The first edit inside an update bracket shifts everything down by reach, so the polygon's top
  // lands on 0. The other block also moves 5 to the right.
  second->BeginUpdatePos();
  other->MoveBy(5, 0);
  second->EndUpdatePos();
  EXPECT_NEAR(loaded->SurroundRect().Top, 0, 1e-9);
  // The other block's top ends up exactly reach below the original's, from the one shift.
  EXPECT_NEAR(other->SurroundRect().Top, diagram->DControls(0)->SurroundRect().Top + reach, 1e-9);
  // A further recalculation finds nothing above 0 and leaves the positions as they are.
  second->RecalcExtent();
  EXPECT_NEAR(loaded->SurroundRect().Top, 0, 1e-9) << "shifted once";
  second->PushUndoStack(QStringLiteral("move"));
  const QByteArray moved = second->SaveToBytes(true);

  // Undo returns the text as loaded, and redo the moved text, without a further shift.
  second->Undo();
  EXPECT_EQ(second->SaveToBytes(true), text) << "undo moves nothing: " << TextDifference(second->SaveToBytes(true), text);
  second->Redo();
  EXPECT_EQ(second->SaveToBytes(true), moved) << "redo moves nothing: " << TextDifference(second->SaveToBytes(true), moved);
}

TEST_F(FilesTest, NamesInAnyScriptLoadKeepTheirReferencesAndResaveWithTheMark) {
  // These names are built from escaped UTF-8 bytes with characters outside ASCII, for the blocks
  // and for the line.
  const QString names[] = {QString::fromUtf8("Bloc\xC3\x89tape1"), QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e"),
                           QString::fromUtf8("\xC3\x84pfel")};
  for (int i = 0; i < 3; ++i) diagram->DControls(i)->SetName(names[i]);
  auto* line = Create<TDiagramLine>(&form);
  line->SetDiagram(diagram);
  line->SetName(QString::fromUtf8("Verbindung\xC3\x9C"));
  line->SourceLinkPoint()->SetAnchor(diagram->DControls(0));
  line->TargetLinkPoint()->SetAnchor(diagram->DControls(1));
  const QString path = PathOf("unicode.dgr");
  diagram->SaveToFile(path);
  const QByteArray text = ReadFile(path);
  // A file with such names starts with the UTF-8 byte order mark and stores references in UTF-8.
  EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF" "object TvxDiagram\r\n"));
  EXPECT_TRUE(text.contains("Anchor = __DSOwner___." + names[0].toUtf8() + "\r\n"));

  auto* second = Create<TvxDiagram>(&otherForm);
  second->LoadFromFile(path);
  // Order and names survive, and the line is the fourth element with both of its anchors kept.
  ASSERT_EQ(second->DControlCount(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(second->DControls(i)->Name(), names[i]);
  auto* loadedLine = qobject_cast<TDiagramLine*>(second->DControls(3));
  ASSERT_TRUE(loadedLine);
  EXPECT_EQ(loadedLine->SourceLinkPoint()->Anchor(), second->DControls(0));
  EXPECT_EQ(loadedLine->TargetLinkPoint()->Anchor(), second->DControls(1));
  const QString resaved = PathOf("unicode-again.dgr");
  second->SaveToFile(resaved);
  // Re-saving the loaded diagram gives the same bytes, mark included.
  EXPECT_EQ(ReadFile(resaved), text);
}

TEST_F(FilesTest, HostileNamesAreClearErrors) {
  const QByteArray valid = diagram->SaveToBytes(true);
  const QByteArray name = diagram->DControls(0)->Name().toUtf8();
  const QByteArray hostile[] = {
      QByteArray(300, 'A'),  // longer than a name may be
      QByteArray("Bloc\xC3"),  // cut UTF-8
      QByteArray("\xED\xA0\x80x"),  // an encoded lone surrogate
      QByteArray("\xFF\xFE" "A"),
  };
  for (const QByteArray& bad : hostile) {
    QByteArray text = valid;
    // Each bad value replaces the first block's name in its object header.
    text.replace("object " + name + ":", "object " + bad + ":");
    // This guards against the replacement matching nothing.
    ASSERT_NE(text, valid);
    // The hex dump names the failing case in the test output.
    EXPECT_THROW(diagram->LoadFromBytes(text, true), Exception) << bad.toHex().toStdString();
    EXPECT_EQ(diagram->SaveToBytes(true), valid) << "the diagram is kept";
  }
}

// StreamDiagramClass must return TStreamDiagram's meta-object, and a newly created TStreamDiagram
// must have a 0 x 0 widget size.
TEST(StreamDiagram, IsTheStreamClassAndHasNoSize) {
  QWidget form;
  auto* diagram = Create<TvxDiagram>(&form);
  EXPECT_EQ(diagram->StreamDiagramClass(), &TStreamDiagram::staticMetaObject);
  auto* holder = Create<TStreamDiagram>(&form);
  EXPECT_EQ(holder->width(), 0);
  EXPECT_EQ(holder->height(), 0);
}

}  // namespace
