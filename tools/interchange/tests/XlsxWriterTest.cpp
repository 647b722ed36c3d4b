// A workbook written by libxlsxwriter: texts, numbers, booleans and dates
// (a number in a date format) read by the .xlsx sheet reader and imported
// both ways alike.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/interchange/DataImporter.h"
#include "tools/interchange/XlsxSheet.h"
#include "tools/datastore/DBStructureInverted.h"

using namespace nuvratools;

// Builds workbooks with libxlsxwriter in a temporary folder and checks what the sheet reader and
// the Excel importer make of them. Each workbook has to be closed before it is read back, since
// closing is what writes the file. The first test follows one sheet through the cell reader, then
// through an import into a plain and an inverted survey, whose answers must match record by
// record. The second writes the same sheet with and without ZIP64 and compares the two sets of
// rows.
TEST(XlsxWriterWorkbook, CellsOfEveryKindAndTheImport) {
  nuvtest::CTempFolder dir;
  const std::string path = dir.File("book.xlsx");
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Données");
  lxw_format* dateFormat = workbook_add_format(book);
  format_set_num_format(dateFormat, "yyyy-mm-dd");
  const char* header[] = {"name", "age", "when", "fan"};
  for (int c = 0; c < 4; ++c) worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), header[c], nullptr);
  // Row 0 holds the header, so records fill rows 1 to 30. Names are all different while ages
  // repeat over 20 to 23, which is what makes the importer choose an open and a closed question
  // below.
  for (int r = 1; r <= 30; ++r) {
    worksheet_write_string(sheet, static_cast<lxw_row_t>(r), 0, ("p" + std::to_string(r)).c_str(), nullptr);
    worksheet_write_number(sheet, static_cast<lxw_row_t>(r), 1, 20 + r % 4, nullptr);
    // The day stays within 1 to 28, so it exists in each month, February included. Record 1
    // becomes 2024-02-02.
    lxw_datetime when = {2024, 1 + r % 12, 1 + r % 28, 0, 0, 0};
    worksheet_write_datetime(sheet, static_cast<lxw_row_t>(r), 2, &when, dateFormat);
    worksheet_write_boolean(sheet, static_cast<lxw_row_t>(r), 3, r % 2, nullptr);
  }
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

  std::string bytes, error;
  ASSERT_TRUE(platform::files::ReadFile(path, bytes));
  std::vector<std::vector<platform::jet::Value>> rows;
  std::vector<std::string> sheets;
  ASSERT_TRUE(ReadXlsxSheet(bytes, "", rows, &sheets, error)) << error;
  EXPECT_EQ(sheets, std::vector<std::string>{"Données"});
  // The header row is counted: 1 + 30.
  ASSERT_EQ(rows.size(), 31u);
  double d = 0;
  std::string text;
  EXPECT_EQ(CDataImporter::KindOf(rows[1][0], d, text), CDataImporter::Kind::text);
  EXPECT_EQ(CDataImporter::KindOf(rows[1][1], d, text), CDataImporter::Kind::number);
  EXPECT_EQ(CDataImporter::KindOf(rows[1][2], d, text), CDataImporter::Kind::date);
  // KindOf writes into `text` on each call, so this check has to follow directly the call for the
  // date cell.
  EXPECT_EQ(text, "2024-02-02 00:00:00");
  EXPECT_EQ(CDataImporter::KindOf(rows[1][3], d, text), CDataImporter::Kind::number);
  // Record 1 has 1 % 2 = 1, a true cell, which is expected as the number 255.
  EXPECT_EQ(text, "255");

  for (bool inverted : {false, true}) {
    CExcelImporter importer(path, "Données");
    ASSERT_TRUE(importer.IsOpen()) << importer.GetLastError();
    const std::string target = dir.File(inverted ? "inv.qes" : "plain.qes");
    ASSERT_TRUE(importer.ImportIntoNewSurvey(target, inverted, 20, 10, nullptr)) << importer.GetLastError();
    CDBStructure::InstallQuestionnaireReader();
    CQuestionnaire q;
    q.Read(target);
    ASSERT_EQ(q.GetNbreQuestion(), 4);
    EXPECT_EQ(q.GetQuestion(0).GetTypeQuestion(), nuv::kTypeOpen);    // 30 names
    EXPECT_EQ(q.GetQuestion(1).GetTypeQuestion(), nuv::kTypeClosed);  // 4 ages
    EXPECT_EQ(q.GetQuestion(2).GetTypeQuestion(), nuv::kTypeDate);    // 28 dates
    EXPECT_EQ(q.GetQuestion(3).GetTypeQuestion(), nuv::kTypeClosed);  // 0 and 255
  }
  // The same answers in the .qes and in the inverted store.
  CQuestionnaire qa, qb;
  qa.Read(dir.File("plain.qes"));
  qb.Read(dir.File("inv.qes"));
  CDBStructure plain(dir.File("plain.qes"));
  ASSERT_TRUE(plain.Open(true));
  CDBStructureInverted inv(dir.File("inv.qes"), 2);
  inv.Open(true);
  // Flattens a record to one comparable string: each code ends with a comma, each answer with a
  // semicolon. An answer with code 2 and no text gives "2,;".
  auto answers = [](const CMasqueSaisie& m) {
    std::string out;
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      const CReponse& r = m.GetReponse(s);
      if (!r.EstTypeReponseLisible()) continue;
      for (std::int32_t c : r.m_codes) out += std::to_string(c) + ",";
      out += r.m_text + ";";
    }
    return out;
  };
  for (std::int32_t id = 1; id <= 30; ++id) {
    CMasqueSaisie a(&qa), b(&qb);
    ASSERT_TRUE(plain.ReadMasque(a, id, false));
    ASSERT_TRUE(inv.ReadMasque(b, id, false));
    EXPECT_EQ(answers(a), answers(b)) << id;
    // Equality alone would also hold for two empty strings; finding the year shows that the date
    // answer was really read.
    EXPECT_NE(answers(b).find("2024-"), std::string::npos) << id;
  }
}

// A workbook written with ZIP64 entries (what large workbooks need) reads
// as the same workbook without them, from its file and from its bytes.
TEST(XlsxWriterWorkbook, AZip64WorkbookReadsAsThePlainOne) {
  nuvtest::CTempFolder dir;
  std::vector<std::vector<std::vector<platform::jet::Value>>> read;
  for (const bool zip64 : {false, true}) {
    SCOPED_TRACE(zip64 ? "zip64" : "plain");
    const std::string path = dir.File(zip64 ? "z64.xlsx" : "plain.xlsx");
    lxw_workbook_options options = {};
    // In this mode libxlsxwriter flushes a row once a later one is started, so cells must be
    // written in row order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = zip64 ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Feuille");
    worksheet_write_string(sheet, 0, 0, "Q1", nullptr);
    worksheet_write_string(sheet, 0, 1, "Q2", nullptr);
    for (int r = 1; r <= 50; ++r) {
      worksheet_write_number(sheet, static_cast<lxw_row_t>(r), 0, 100000 + r, nullptr);
      worksheet_write_string(sheet, static_cast<lxw_row_t>(r), 1, r % 2 ? "Genève" : "Montréal", nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    std::string bytes, error;
    ASSERT_TRUE(platform::files::ReadFile(path, bytes));
    // The new element receives this pass's rows: index 0 is the plain workbook, index 1 the ZIP64
    // one.
    read.emplace_back();
    ASSERT_TRUE(ReadXlsxSheet(bytes, "", read.back(), nullptr, error)) << error;
    CExcelImporter importer(path, "");
    ASSERT_TRUE(importer.IsOpen()) << importer.GetLastError();
    // The importer leaves the header out of its count, while the raw rows checked below number 51.
    EXPECT_EQ(importer.GetRecordCount(), 50);
    EXPECT_EQ(importer.GetColumnName(1), "Q2");
  }
  // Asserted, not expected, because the indexing below needs both elements.
  ASSERT_EQ(read.size(), 2u);
  ASSERT_EQ(read[1].size(), 51u);
  EXPECT_EQ(read[0], read[1]);
  // A fixed value from the last row (100000 + 50), since two equally wrong reads would still
  // compare equal.
  EXPECT_EQ(read[1][50][0].ToDouble(), 100050);
}
