// The .xlsx sheet read as a stream: hand-made workbooks with what writers
// really put in them (prefixes, entities, CDATA, rows left out, inline and
// shared strings) and hostile ones (document types, unknown entities,
// unclosed tags, oversized cells), each read twice alike or refused with
// a message that says why.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "nuvcmn/Zip.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/interchange/DataImporter.h"
#include "tools/interchange/XlsxSheet.h"

using namespace nuvratools;
using platform::jet::Value;

namespace {

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be read straight after. An existing file is replaced; binary mode keeps the zip bytes
// unchanged.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the smallest workbook the tests need, in memory. The reader gets to the sheet by
// following rId1 from workbook.xml through the relationships to worksheets/sheet1.xml, so the id
// and the target must agree in all three places. With `shared` empty, the shared strings part is
// left out altogether.
std::string Workbook(const std::string& sheet, const std::string& shared = "") {
  HZIP zip = CreateZipZ(0);
  ZipAdd(zip, "xl/workbook.xml",
         "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
  ZipAdd(zip, "xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
  if (!shared.empty()) ZipAdd(zip, "xl/sharedStrings.xml", shared);
  ZipAdd(zip, "xl/worksheets/sheet1.xml", sheet);
  std::string bytes;
  // The bytes are copied out while the handle is still open; closing it comes last.
  ZipGetMemory(zip, bytes);
  CloseZipZ(zip);
  return bytes;
}

// The data goes in unescaped, so a test can pass broken markup on purpose or add text around the
// result, as the case with two roots does.
std::string Sheet(const std::string& data) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet><sheetData>" + data + "</sheetData></worksheet>";
}

// Every row as text cells ("" for empty, "#n" for numbers).
std::vector<std::vector<std::string>> AsText(CXlsxSheetStream& s, std::string& error) {
  std::vector<std::vector<std::string>> out;
  std::vector<Value> cells;
  // NextRow returns false at the end of the sheet and on an error alike, so the caller must look
  // at `error` to tell a complete result from a cut one.
  while (s.NextRow(cells, error)) {
    std::vector<std::string> row;
    for (const Value& v : cells) {
      double d = 0;
      std::string text;
      CDataImporter::Kind k = CDataImporter::KindOf(v, d, text);
      // The mark keeps a number apart from a text with the same digits: the number 2 becomes
      // \"#2\", the text 2 stays \"2\".
      row.push_back(k == CDataImporter::Kind::number ? "#" + text : text);
    }
    out.push_back(row);
  }
  return out;
}

TEST(XlsxStream, WhatWritersPutInASheetReadsTheSameOnEachPass) {
  // Both ways of writing é are here, decimal 233 and hexadecimal E9. The second string is split
  // into two runs that must be joined, and its phonetic text must not be added to them.
  const std::string shared =
      "<x:sst xmlns:x=\"m\"><x:si><x:t>Montr&#233;al</x:t></x:si>"
      "<x:si><x:r><x:t>Qu&#xE9;</x:t></x:r><x:r><x:t xml:space=\"preserve\">bec &amp; co</x:t></x:r>"
      "<x:rPh><x:t>phonetic</x:t></x:rPh></x:si></x:sst>";
  // Row 1 skips B1, rows 2 and 3 are absent, row 4 starts at column B and row 5 has no cells. C4
  // carries both a formula and its stored result.
  const std::string sheet =
      "<?xml version=\"1.0\"?><!-- a comment --><x:worksheet xmlns:x=\"m\"><x:sheetData>"
      "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t><![CDATA[a<b]]></x:t>"
      "</x:is></x:c></x:row>"
      "<x:row r=\"4\"><x:c r=\"B4\" t=\"s\"><x:v>1</x:v></x:c><x:c r=\"C4\"><x:f>1+1</x:f><x:v>2</x:v></x:c></x:row>"
      "<x:row r=\"5\"/></x:sheetData></x:worksheet>";
  CXlsxSheetStream s;
  std::string error;
  std::vector<std::string> names;
  ASSERT_TRUE(s.OpenBytes(Workbook(sheet, shared), "", &names, error)) << error;
  EXPECT_EQ(names, std::vector<std::string>{"S"});
  // Gaps are filled up to the last cell present: B1 and A4 become empty texts, rows 2 and 3 become
  // empty rows. C4 gives its stored 2 and not the formula. Rows are not padded to a common width
  // here.
  const std::vector<std::vector<std::string>> expected = {
      {"Montréal", "", "a<b"}, {}, {}, {"", "Québec & co", "#2"}, {}};
  EXPECT_EQ(AsText(s, error), expected);
  EXPECT_EQ(error, "");
  // The first pass ran to the end, so the stream has to go back to the start before it can give
  // the same rows again.
  ASSERT_TRUE(s.Rewind(error)) << error;
  EXPECT_EQ(AsText(s, error), expected);
  // The whole-sheet reader pads the rows to the widest.
  std::vector<std::vector<Value>> rows;
  ASSERT_TRUE(ReadXlsxSheet(Workbook(sheet, shared), "", rows, nullptr, error)) << error;
  ASSERT_EQ(rows.size(), 5u);
  // Rows 1 and 4 reach column C, so even the three empty rows come back with three cells.
  for (const auto& r : rows) EXPECT_EQ(r.size(), 3u);
}

TEST(XlsxStream, HostileSheetsAreRefusedWithTheirReason) {
  // One character over the limit, the smallest text that must be refused; it is used both in a
  // cell and as a shared string.
  const std::string big(CXlsxSheetStream::kMaxCellText + 1, 'x');
  // Each case breaks one rule and names a fragment of the message expected for it. The range cases
  // sit just past the edge: XFD is the last column, number 16384, so XFE1 is one too far, as row
  // 1048577 is after 1048576.
  const struct {
    const char* what;
    std::string sheet, shared, said;
  } cases[] = {
      {"document type", "<!DOCTYPE w [<!ENTITY a \"aaaa\">]>" + Sheet("<row><c t=\"str\"><v>&a;</v></c></row>"), "",
       "type de document"},
      {"unknown entity", Sheet("<row><c t=\"str\"><v>&nbsp;</v></c></row>"), "", "entité qu'elle ne définit pas"},
      {"bad reference", Sheet("<row><c t=\"str\"><v>&#0;</v></c></row>"), "", "référence de caractère invalide"},
      {"unclosed", "<worksheet><sheetData><row><c><v>1</v></c></row></sheetData>", "", "pas un XML bien formé"},
      {"crossed", Sheet("<row><c><v>1</c></v></row>"), "", "pas un XML bien formé"},
      {"two roots", Sheet("") + "<worksheet/>", "", "plus d'un élément racine"},
      {"rows out of order", Sheet("<row r=\"3\"/><row r=\"2\"/>"), "", "Lignes dans le désordre"},
      {"cells out of order", Sheet("<row><c r=\"B1\"/><c r=\"A1\"/></row>"), "", "Cellules dans le désordre"},
      {"cell past the columns", Sheet("<row><c r=\"XFE1\"/></row>"), "", "Référence de cellule invalide"},
      {"row past the rows", Sheet("<row r=\"1048577\"/>"), "", "Numéro de ligne invalide"},
      {"oversized cell", Sheet("<row><c t=\"str\"><v>" + big + "</v></c></row>"), "", "plus de 1 Mo"},
      {"oversized shared string", Sheet(""), "<sst><si><t>" + big + "</t></si></sst>", "plus de 1 Mo"},
      {"deep nesting", Sheet(Repeat("<a>", 300)), "", "trop profondément"},
  };
  for (const auto& c : cases) {
    // Adds the name of the case to a failure, since all cases share the same checks.
    SCOPED_TRACE(c.what);
    std::string error;
    std::vector<std::vector<Value>> rows;
    EXPECT_FALSE(ReadXlsxSheet(Workbook(c.sheet, c.shared), "", rows, nullptr, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    // Holds even where good rows come before the fault, as in the unclosed sheet with one complete
    // row: a refused sheet gives no partial result.
    EXPECT_TRUE(rows.empty());
  }
}

TEST(XlsxStream, TheImporterCountsAndReadsTheSheetWithoutHoldingIt) {
  nuvtest::CTempFolder dir;
  std::string data = "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c t=\"inlineStr\"><is><t>b</t></is></c></row>";
  // Row 1 holds the names a and b. Rows 2 to 40 put r % 3 in A and r in C, leaving B out, so the
  // data is wider than the names.
  for (int r = 2; r <= 40; ++r)
    data += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r % 3) +
            "</v></c><c r=\"C" + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c></row>";
  const std::string path = dir.File("book.xlsx");
  Write(path, Workbook(Sheet(data)));
  CExcelImporter importer(path, "");
  ASSERT_TRUE(importer.IsOpen()) << importer.GetLastError();
  // Forty rows less the row of names.
  EXPECT_EQ(importer.GetRecordCount(), 39);
  EXPECT_EQ(importer.GetColumnCount(), 3);  // the widest row, wider than its names
  EXPECT_EQ(importer.GetColumnName(1), "b");
  for (int pass = 0; pass < 2; ++pass) {
    int n = 0;
    double sum = 0;
    // Columns count from 0, so 2 is column C, which holds the row number. The second pass shows
    // that MoveFirst really starts the sheet again.
    for (importer.MoveFirst(); !importer.IsEOF(); importer.MoveNext(), ++n) sum += importer.GetValue(2).ToDouble();
    EXPECT_EQ(n, 39);
    // The numbers 2 to 40 add up to 820 - 1 = 819; the 1 taken off is the row of names.
    EXPECT_EQ(sum, 40 * 41 / 2 - 1);
  }
  // The loop ends on IsEOF, which by itself does not tell a finished sheet from a failed read, so
  // the error is checked separately.
  EXPECT_EQ(importer.GetReadError(), "");
  const std::string target = dir.File("book.qes");
  ASSERT_TRUE(importer.ImportIntoNewSurvey(target, false, 20, 10, nullptr)) << importer.GetLastError();
  // A sheet that breaks part-way fails at opening, before anything is built.
  Write(path, Workbook(Sheet(data + "<row r=\"2\"/>")));
  // The stray row 2 comes after row 40, so the fault is found only by an opening that reads the
  // sheet through to its end.
  CExcelImporter broken(path, "");
  EXPECT_FALSE(broken.IsOpen());
  EXPECT_NE(broken.GetLastError().find("Lignes dans le désordre"), std::string::npos) << broken.GetLastError();
}

}  // namespace

// A name that leads nowhere is told apart from a file that is no workbook,
// in the program's language, and the import says the same.
TEST(XlsxStream, AMissingWorkbookIsToldApartFromAFileThatIsNone) {
  nuvtest::CTempFolder dir;
  const std::string missing = dir.File("absent.xlsx"), text = dir.File("texte.xlsx");
  // Plain text under an .xlsx name: the file exists and can be read, so only its content can give
  // it away.
  Write(text, "ident;sexe\n1;2\n");
  // The language is shared by the whole process. It is saved here and put back at the end, and the
  // checks between are all EXPECT, which do not leave the test early and skip that.
  const int language = platform::strings::GetLanguage();
  const struct {
    int language;
    const char *missing, *notWorkbook;
  } cases[] = {{platform::strings::kLangFrench, "n'existe pas", "n'est pas un classeur .xlsx"},
               {platform::strings::kLangEnglish, "does not exist", "is not an .xlsx workbook"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    platform::strings::SetLanguage(c.language);
    // Each language goes through both paths, four combinations in all, each with its own fragment
    // of the message.
    for (const auto& [path, said] : {std::pair{missing, c.missing}, std::pair{text, c.notWorkbook}}) {
      CXlsxSheetStream s;
      std::string error;
      EXPECT_FALSE(s.OpenFile(path, "", nullptr, error));
      EXPECT_NE(error.find(said), std::string::npos) << error;
      // The message must also name the file, not just the reason.
      EXPECT_NE(error.find(path), std::string::npos) << error;
      CExcelImporter importer(path, "");
      // The import is tried on an importer whose source could not be opened; it must return false
      // and leave the same reason in GetLastError.
      EXPECT_FALSE(importer.ImportIntoNewSurvey(dir.File("s.qes"), false, 20, 10, nullptr));
      EXPECT_NE(importer.GetLastError().find(said), std::string::npos) << importer.GetLastError();
    }
  }
  platform::strings::SetLanguage(language);
}
