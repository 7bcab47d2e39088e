// Text form -> binary form: grammar, value encodings, errors with line numbers, round trips.
#include "StreamTestUtil.h"
#include "streaming/ObjectText.h"
#include "streaming/StreamErrors.h"
#include "streaming/ValueReader.h"
#include "streaming/ValueWriter.h"

#include <QBuffer>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// The bytes of the value of the single property P in "object A: TB / P = <value> / end".
QByteArray ValueBytes(const std::string& valueText) {
  // Wraps the value in a one-property text and converts it; the value's bytes are whatever lies
  // between the fixed head and the two closing zero bytes. For "127" the stream is 11 + 2 + 2 = 15
  // bytes and the slice is mid(11, 2).
  const QByteArray bin = ObjectTextToBinary(QByteArray::fromStdString("object A: TB\r\n  P = " + valueText + "\r\nend\r\n"));
  const QByteArray head = Hex("54 50 46 30 02 54 42 01 41 01 50");  // TPF0, TB, A, P
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // on a failed check the whole stream is printed in hex and the slice is still taken.
  EXPECT_TRUE(bin.startsWith(head)) << ToHex(bin);
  EXPECT_TRUE(bin.endsWith(QByteArray(2, '\0'))) << ToHex(bin);
  return bin.mid(head.size(), bin.size() - head.size() - 2);
}

QString ParseError(const std::string& text) {
  // Answers the message of the EParserError that the conversion throws, so the error cases below
  // compare only text.
  return MessageOf<EParserError>([&] { ObjectTextToBinary(QByteArray::fromStdString(text)); });
}

}  // namespace

// Each text goes through ValueBytes and both sides are compared as hex text, so a mismatch prints
// two readable byte runs.
TEST(TextToBinary, ValueEncodings) {
  struct TCase {
    const char* Text;
    const char* Bytes;
  };
  // Neighbouring numbers such as 127 and 128, or -2147483648 and 2147483648, sit on either side of
  // a change in encoding, so a misplaced limit shows as a wrong leading byte.
  const TCase cases[] = {
      {"127", "02 7F"},
      {"128", "03 80 00"},
      {"32768", "04 00 80 00 00"},
      {"-2147483648", "04 00 00 00 80"},
      {"2147483648", "13 00 00 00 80 00 00 00 00"},
      {"$FF", "03 FF 00"},
      {"$FFFFFFFF", "13 FF FF FF FF 00 00 00 00"},
      {"+7", "02 07"},
      {"1.0", "05 00 00 00 00 00 00 00 80 FF 3F"},
      {"120.000000000000000000", "05 00 00 00 00 00 00 00 F0 05 40"},
      {"-2.", "05 00 00 00 00 00 00 00 80 00 C0"},
      {"1E2", "05 00 00 00 00 00 00 00 C8 05 40"},
      {"1.5s", "0F 00 00 C0 3F"},
      {"3S", "0F 00 00 40 40"},
      {"12.5c", "10 48 E8 01 00 00 00 00 00"},
      {"0.00005c", "10 00 00 00 00 00 00 00 00"},  // half a unit: ties to even
      {"0.00015c", "10 02 00 00 00 00 00 00 00"},
      {"-0.0001C", "10 FF FF FF FF FF FF FF FF"},
      {"1d", "11 00 00 00 00 00 00 F0 3F"},
      {"False", "08"},
      {"true", "09"},
      {"nil", "0D"},
      {"null", "00"},
      {"clRed", "07 05 63 6C 52 65 64"},
      {"Form1.Panel1", "07 0C 46 6F 72 6D 31 2E 50 61 6E 65 6C 31"},
      {"[]", "0B 00"},
      {"[fsBold, fsItalic]", "0B 06 66 73 42 6F 6C 64 08 66 73 49 74 61 6C 69 63 00"},
      {"()", "01 00"},
      {"(\r\n    1\r\n    'a')", "01 02 01 06 01 61 00"},
      {"<>", "0E 00"},
      {"<\r\n    item [2]\r\n      X = 1\r\n    end\r\n    item\r\n    end>", "0E 02 02 01 01 58 02 01 00 01 00 00"},
      {"{}", "0A 00 00 00 00"},
      {"{0aFF\r\n  10 }", "0A 03 00 00 00 0A FF 10"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(ValueBytes(c.Text)), ToHex(Hex(c.Bytes))) << c.Text;
}

// Quoting, doubled quotes, # codes and + joins must all give the same bytes as the one literal
// they spell.
TEST(TextToBinary, StringValues) {
  struct TCase {
    const char* Text;
    const char* Bytes;
  };
  const TCase cases[] = {
      {"''", "12 00 00 00 00"},  // the empty text takes the wide form by the text rule
      {"'Hi'", "06 02 48 69"},
      {"'it''s'", "06 04 69 74 27 73"},
      {"'it'#39's'", "06 04 69 74 27 73"},
      {"'a'#13#10'b'", "06 04 61 0D 0A 62"},
      {"#$41#66", "06 02 41 42"},
      {"'ab' +\r\n    'cd' + #69", "06 05 61 62 63 64 45"},
      {"'caf'#233", "14 05 00 00 00 63 61 66 C3 A9"},
      {"'caf\xC3\xA9'", "14 05 00 00 00 63 61 66 C3 A9"},
      {"#233", "12 01 00 00 00 E9 00"},
      {"#55357#56832", "12 02 00 00 00 3D D8 00 DE"},  // one non-BMP character: wide (4 bytes >= 4)
      {"'a'#55357#56832'b'", "14 06 00 00 00 61 F0 9F 98 80 62"},
      {"#55357'abc'", "12 04 00 00 00 3D D8 61 00 62 00 63 00"},  // unpaired surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(ToHex(ValueBytes(c.Text)), ToHex(Hex(c.Bytes))) << c.Text;
  // 255 characters still take vaString, so the short form reaches at least that far.
  EXPECT_EQ(static_cast<uint8_t>(ValueBytes("'" + std::string(255, 'x') + "'")[0]), vaString);
  // 200 + 56 = 256 characters joined by + give vaLString: the length is judged after the pieces
  // are joined, not per piece.
  EXPECT_EQ(static_cast<uint8_t>(ValueBytes("'" + std::string(200, 'x') + "' + '" + std::string(56, 'x') + "'")[0]),
            vaLString);
}

TEST(TextToBinary, HeadersFlagsAndKeywordCase) {
  // Keywords in upper, lower and mixed case; an inherited child with an index in brackets and an
  // inline child without a name.
  const QByteArray bin = ObjectTextToBinary(
      "OBJECT Root: TRoot\r\n"
      "  inherited Kid: TKid [5]\r\n"
      "  END\r\n"
      "  Inline TOther\r\n"
      "  end\r\n"
      "End\r\n");
  EXPECT_EQ(ToHex(bin), ToHex(Hex("54 50 46 30  05 54 52 6F 6F 74 04 52 6F 6F 74 00"
                                  "  F3 02 05 04 54 4B 69 64 03 4B 69 64 00 00"
                                  "  F4 06 54 4F 74 68 65 72 00 00 00"
                                  "  00")));
}

TEST(TextToBinary, DottedNamesBomAndLineEnds) {
  // The CR LF text is the reference for the other line-end styles.
  const QByteArray crlf = ObjectTextToBinary("object A: TB\r\n  Brush.Color = clRed\r\n  Left = 10\r\nend\r\n");
  // LF line ends with a leading UTF-8 byte order mark must give the same bytes, so neither the
  // mark nor the line-end style reaches the output.
  EXPECT_EQ(ObjectTextToBinary("\xEF\xBB\xBF" "object A: TB\n  Brush.Color = clRed\n  Left = 10\nend\n"), crlf);
  // Bare CR, without a line end after the last "end", also matches.
  EXPECT_EQ(ObjectTextToBinary("object A: TB\r  Brush.Color = clRed\r  Left = 10\rend"), crlf);
  // The dotted name is stored whole as one property name.
  EXPECT_TRUE(crlf.contains(Hex("0B 42 72 75 73 68 2E 43 6F 6C 6F 72 07 05 63 6C 52 65 64")));
  // Keywords followed by '=' are property names.
  const QByteArray keywordNames = ObjectTextToBinary("object A: TB\r\n  End = 1\r\n  Object.X = 2\r\nend\r\n");
  EXPECT_TRUE(keywordNames.contains(Hex("03 45 6E 64 02 01 08 4F 62 6A 65 63 74 2E 58 02 02"))) << ToHex(keywordNames);
}

TEST(TextToBinary, ErrorsNameTheLine) {
  struct TCase {
    std::string Text;
    const char* Message;
  };
  const std::string head = "object A: TB\r\n";
  const TCase cases[] = {
      {"thing A: TB\r\nend\r\n", "''object'' expected on line 1"},
      {"", "''object'' expected on line 1"},
      {"object : TB\r\nend", "Identifier expected on line 1"},
      {"object A: TB [x]\r\nend", "Number expected on line 1"},
      {"object A: TB [1\r\nend", "'']'' expected on line 2"},
      {head + "  P 5\r\nend", "''='' expected on line 2"},
      {head + "  P = 'abc\r\nend", "Invalid string constant on line 2"},
      {head + "  P = #\r\nend", "Invalid string constant on line 2"},
      {head + "  P = #65536\r\nend", "Invalid string constant on line 2"},
      {head + "  P = 'a\xFF'\r\nend", "Invalid string constant on line 2"},
      {head + "  P = 'a' +\r\n    5\r\nend", "String expected on line 3"},
      {head + "  P = {0G}\r\nend", "Invalid binary value on line 2"},
      {head + "  P = {ABC}\r\nend", "Invalid binary value on line 2"},
      {head + "  P = {AB\r\n", "Invalid binary value on line 2"},
      {head + "  P = )\r\nend", "Invalid property value on line 2"},
      {head + "  P = \r\n", "Invalid property value on line 3"},
      {head + "  P = 99999999999999999999\r\nend", "Invalid property value on line 2"},
      {head + "  P = 1e99999\r\nend", "Invalid property value on line 2"},
      {head + "  P = 1e50s\r\nend", "Invalid property value on line 2"},
      {head + "  P = 1e30c\r\nend", "Invalid property value on line 2"},
      {head + "  P = [a b]\r\nend", "'']'' expected on line 2"},
      {head + "  P = [1]\r\nend", "Identifier expected on line 2"},
      {head + "  P = (1 2\r\n", "'')'' expected on line 3"},
      {head + "  P = <\r\n    foo\r\n  >\r\nend", "''item'' expected on line 3"},
      {head + "  P = <\r\n    item\r\n", "''end'' expected on line 4"},
      {head + "  P = 1\r\n", "''end'' expected on line 3"},
      {head + "  P = 1\r\n  object B: TC\r\n  end\r\n  Q = 2\r\nend", "''end'' expected on line 5"},
      {head + "  " + std::string(256, 'L') + " = 1\r\nend", "Line too long on line 2"},
      {"object A: " + std::string(240, 'T') + "\r\nend", "Stream write error on line 1"},
      {head + "  P = " + std::string(300, '(') + "\r\nend", "Nesting too deep on line 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(ParseError(c.Text)), c.Message) << c.Text;
}

TEST(TextToBinary, DeepObjectNestingFailsCleanly) {
  // Each header is one LF-ended line.
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "object TA\n";
  EXPECT_EQ(Str(ParseError(text)), "Nesting too deep on line 201");
}

// Every tag survives binary -> text -> binary (vaDouble comes back as vaExtended).
TEST(TextToBinary, BinaryTextBinaryKeepsTheTree) {
  // Written by hand, so that each tag appears once and the round trip must carry every one.
  QByteArray bin;
  TValueWriter w(bin);
  w.WriteSignature();
  w.WriteObjectHeader(0, 0, "TRoot", "Root");
  // Integers chosen to need each width, up to the int64 minimum.
  w.WriteShortString("I8"); w.WriteInteger(-7);
  w.WriteShortString("I16"); w.WriteInteger(1000);
  w.WriteShortString("I32"); w.WriteInteger(-100000);
  w.WriteShortString("I64"); w.WriteInteger(std::numeric_limits<int64_t>::min());
  // Floats whose 16 digits are exact: extended values come back bit for bit.
  w.WriteShortString("F"); w.WriteExtended(0.375);
  w.WriteShortString("Big"); w.WriteExtended(1234567890123456.0);
  w.WriteShortString("Tiny"); w.WriteExtended(-0.0000152587890625);
  w.WriteShortString("S"); w.WriteSingle(0.1f);
  w.WriteShortString("C"); w.WriteCurrency(std::numeric_limits<int64_t>::min());
  w.WriteShortString("D"); w.WriteDate(45123.75);
  // More than 255 characters, with a quote and CR LF that the text form has to escape.
  w.WriteShortString("T1"); w.WriteText(QString(300, u'q') + QStringLiteral("'\r\n"));
  // Ends in a lone low surrogate; T3 holds a character outside the BMP and T4 is empty.
  w.WriteShortString("T2"); w.WriteText(QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC") + QChar(0xDC00));
  w.WriteShortString("T3"); w.WriteText(QString::fromUtf8("na\xC3\xAFve \xF0\x9F\x98\x80 text"));
  w.WriteShortString("T4"); w.WriteText(QString());
  w.WriteShortString("Id"); w.WriteIdent("clBtnFace");
  w.WriteShortString("B"); w.WriteBoolean(true);
  w.WriteShortString("N"); w.WriteNil();
  // An identifier that reads like the null keyword must come back as an identifier.
  w.WriteShortString("Nu"); w.WriteIdent("Null");
  w.WriteShortString("Set"); w.WriteSetBegin(); w.WriteSetElement("a"); w.WriteSetElement("b"); w.WriteSetEnd();
  w.WriteShortString("Bin"); w.WriteBinary(QByteArray(100, '\x5A'));
  w.WriteShortString("L"); w.WriteListBegin(); w.WriteListBegin(); w.WriteInteger(1); w.WriteListEnd(); w.WriteListEnd();
  // The collection is written from raw tags: an integer before the first item, then two items, the
  // second with no properties.
  w.WriteShortString("Col"); w.WriteTag(vaCollection);
  w.WriteInteger(7); w.WriteByte(vaList); w.WriteShortString("X"); w.WriteText(QStringLiteral("x")); w.WriteEndOfList();
  w.WriteByte(vaList); w.WriteEndOfList();
  w.WriteEndOfList();
  w.WriteEndOfList();
  // A child with both flags, a negative position and a UTF-8 name.
  w.WriteObjectHeader(ofChildPos | ofInline, -3, "TKid", "K\xC3\xBC");
  w.WriteEndOfList();
  w.WriteEndOfList();
  w.WriteEndOfList();

  const QByteArray text = ObjectBinaryToText(bin);
  EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF"));
  // The text must give back the exact bytes, and converting those bytes again must give back the
  // same text.
  EXPECT_EQ(ToHex(ObjectTextToBinary(text)), ToHex(bin));
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);

  QByteArray withDouble;
  TValueWriter d(withDouble);
  d.WriteSignature();
  d.WriteObjectHeader(0, 0, "TA", "");
  d.WriteShortString("X");
  d.WriteDouble(0.75);
  d.WriteEndOfList();
  d.WriteEndOfList();
  QByteArray expected = withDouble;
  // A double comes back as an extended of the same value, so the expected stream swaps only that
  // value's bytes.
  expected.replace(Hex("15 00 00 00 00 00 00 E8 3F"), Hex("05 00 00 00 00 00 00 00 C0 FE 3F"));
  EXPECT_EQ(ToHex(ObjectTextToBinary(ObjectBinaryToText(withDouble))), ToHex(expected));
}

// Large texts convert in pieces on several threads: the result and the errors are those of
// one pass, also where a line that looks like a piece start is not one.
TEST(TextToBinary, LargeTextsGiveTheResultAndErrorsOfOnePass) {
  constexpr int Children = 30000;
  // 30000 children make the text pass 2 << 20 = 2097152 bytes, large enough to be converted in
  // pieces.
  const QByteArray bin = ManyChildren(Children);
  const QByteArray text = ObjectBinaryToText(bin);
  ASSERT_GT(text.size(), 2 << 20);
  // Compared as a bool so that a failure does not print megabytes.
  EXPECT_EQ(ObjectTextToBinary(text) == bin, true);

  // The same tree with the root's children indented by a tab and their own children by two
  // spaces, so every line that starts like a root child is a grandchild.
  QByteArray shifted = text;
  // A root child now starts with a tab, and a grandchild starts with the two spaces a root child
  // had before.
  shifted.replace("\n  object K", "\n\tobject K").replace("\n    object I", "\n  object I");
  EXPECT_EQ(ObjectTextToBinary(shifted) == bin, true);

  // Errors early, in the middle and near the end carry their line in the whole text.
  const auto lineOf = [](const QByteArray& t, qsizetype at) { return t.left(at).count('\n') + 1; };
  for (const int child : {3, Children / 2, Children - 2}) {
    SCOPED_TRACE(child);
    QByteArray broken = text;
    const QByteArray property = QStringLiteral("Left = %1").arg(child * 0.5).toLatin1();
    // The first "  Left = " after that child's header; inserting at + 9, just past those nine
    // characters, makes ')' the start of the value.
    const qsizetype at = broken.indexOf("  Left = ", broken.indexOf("object K" + QByteArray::number(child) + ":"));
    ASSERT_GE(at, 0);
    broken.insert(at + 9, ")");
    EXPECT_EQ(Str(ParseError(broken.toStdString())),
              "Invalid property value on line " + std::to_string(lineOf(broken, at)));
  }
}

// The workers let go of the text once every piece converted, and keep it when one failed:
// the reader then converts it in one pass for the failure's true line.
TEST(TextToBinary, PiecesLetGoOfTheTextOnlyWhenEveryPieceConverted) {
  const QByteArray text = ObjectBinaryToText(ManyChildren(30000));
  QByteArray broken = text;
  broken.insert(broken.lastIndexOf("  Left = ") + 9, ")");
  QByteArray piece;
  {
    // Next is called until it answers false, so every piece is taken.
    TTextToBinaryPieces pieces(text, 2);
    ASSERT_FALSE(pieces.Empty());
    while (pieces.Next(piece)) {
    }
    // The last worker lets go just after it hands over the last piece.
    for (int wait = 0; wait < 500 && !pieces.Text().isNull(); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(pieces.Text().isNull());
  }
  // The ')' sits in the last Left, so the failure comes late, out of Next.
  TTextToBinaryPieces pieces(broken, 2);
  ASSERT_FALSE(pieces.Empty());
  EXPECT_THROW(
      while (pieces.Next(piece)) {}, EParserError);
  // After the failure the text is still held, unchanged, for the pass that finds the line.
  EXPECT_EQ(pieces.Text(), broken);
}

TEST(TextToBinary, DeviceFormsWriteOnlyAfterSuccess) {
  QBuffer badInput;
  badInput.setData("object A: TB\r\n  P = 1\r\n");
  badInput.open(QIODevice::ReadOnly);
  QByteArray target("untouched");
  QBuffer output(&target);
  // Opened for appending, so a successful conversion lands after "untouched" and a failed one must
  // leave the buffer as it was.
  output.open(QIODevice::WriteOnly | QIODevice::Append);
  EXPECT_THROW(ObjectTextToBinary(badInput, output), EParserError);
  EXPECT_EQ(target, "untouched");

  QBuffer goodInput;
  goodInput.setData("object A: TB\r\nend\r\n");
  goodInput.open(QIODevice::ReadOnly);
  ObjectTextToBinary(goodInput, output);
  EXPECT_EQ(ToHex(target), ToHex(QByteArray("untouched") + Hex("54 50 46 30 02 54 42 01 41 00 00")));

  QBuffer binaryInput;
  // The same rule holds the other way: binary that fails to read writes no text at all.
  binaryInput.setData(Hex("54 50 46 30 02 54 42 01 41 00"));  // child list end missing
  binaryInput.open(QIODevice::ReadOnly);
  QByteArray textTarget;
  QBuffer textOutput(&textTarget);
  textOutput.open(QIODevice::WriteOnly);
  EXPECT_THROW(ObjectBinaryToText(binaryInput, textOutput), EReadError);
  EXPECT_TRUE(textTarget.isEmpty());
}
