// The quota tables read through ODBC; the survey and cell ids are bound
// parameters, never pasted into the statements.
#include <algorithm>
#include <cmath>

#include "platform/odbc/Odbc.h"
#include "tools/edits/QuotaTables.h"

namespace nuvratools {

namespace odbc = platform::odbc;
namespace jet = platform::jet;

namespace {

// The tables' texts hold 255 characters; longer ones are cut, never inside a letter.
std::string Text(const jet::Value& v) {
  // In UTF-8 a byte of the form 10xxxxxx continues a letter, so only the other bytes are counted.
  // The cut falls at the first byte of the 256th character: 300 two-byte letters (600 bytes) come
  // out as 255 letters in 510 bytes.
  std::string text = v.ToText();
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++characters > 255) {
      text.resize(i);
      break;
    }
  }
  return text;
}

// A number column; NULL or not a number gives 0, as a new row holds.
std::int32_t Long(const jet::Value& v) {
  const double d = v.IsNumeric() ? v.ToDouble(0) : 0;
  // This must come before the clamp, which lets a NaN through; converting a NaN to an integer is
  // undefined.
  if (!std::isfinite(d)) return 0;
  // The fraction is dropped and the range enforced: 2.9 gives 2, and 3000000000 gives 2147483647.
  return static_cast<std::int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
}

// The limit of 3.0e38 lies just under the largest float (about 3.4e38), so the narrowing cannot
// leave the range.
float Single(const jet::Value& v) {
  const double d = v.IsNumeric() ? v.ToDouble(0) : 0;
  return std::isfinite(d) ? static_cast<float>(std::clamp(d, -3.0e38, 3.0e38)) : 0.0f;
}

// A bound that is missing or not a number becomes -999999.99 instead of 0, because 0 can be a real
// end of a range.
double Bound(const jet::Value& v) {
  if (v.IsNull() || !v.IsNumeric()) return -999999.99;
  const double d = v.ToDouble(-999999.99);
  return std::isfinite(d) ? d : -999999.99;
}

// QuotaRow reads these 26 columns by position, so a column added or moved here needs the same
// change there and in the count given to ReadRows. The ascending order matters too: LoadQuotaRows
// takes the first row as the root and looks for a parent only among cells loaded earlier.
const char kQuotaColumns[] =
    "SELECT "
    "[SurveyId],[QuotaToken],[QuotaParentToken],[QuestionId],[QuestionType],[QuestionShortcut],"
    "[QuestionImport],[QuestionImportType],[QuestionClosedImportType],[ResponseId],[ResponseText],"
    "[MinimumTargetCount],[MinimumTargetPercentage],[MinimumTargetType],[MaximumTargetCount],"
    "[MaximumTargetPercentage],[MaximumTargetType],[Priority],[AllowOverQuota],[CompletedCount],"
    "[IncompletedCount],[AppointmentCount],[AppointmentInQuotaCount],[AvailableForTelephonyCount],"
    "[AvailableForWebCount],[AvailableCount] FROM [SurveysQuota] WHERE [SurveyId]=? ORDER BY "
    "[QuotaToken] ASC";

// Twelve columns, read by position in AllocationRow. The order by token lets TakeAllocations hand
// the rows out in one pass alongside the cells.
const char kAllocationColumns[] =
    "SELECT "
    "[SurveyId],[QuotaToken],[AgentId],[Mode],[MinimumTargetCount],[MinimumTargetPercentage],"
    "[MinimumTargetType],[MaximumTargetCount],[MaximumTargetPercentage],[MaximumTargetType],["
    "CompletedCount],"
    "[IncompletedCount] FROM [SurveysQuotaAllocated] WHERE [SurveyId]=? ORDER BY [QuotaToken] ASC";

SQuotaRow QuotaRow(const std::vector<jet::Value>& c) {
  SQuotaRow r;
  r.surveyId = Long(c[0]);
  r.token = Long(c[1]);
  r.parentToken = Long(c[2]);
  r.questionId = Long(c[3]);
  r.questionType = Long(c[4]);
  r.questionShortcut = Text(c[5]);
  r.questionImport = Text(c[6]);
  r.questionImportType = Long(c[7]);
  r.questionClosedImportType = Long(c[8]);
  r.responseId = Long(c[9]);
  r.responseText = Text(c[10]);
  r.minimumCount = Long(c[11]);
  r.minimumPercentage = Single(c[12]);
  r.minimumType = Long(c[13]);
  r.maximumCount = Long(c[14]);
  r.maximumPercentage = Single(c[15]);
  r.maximumType = Long(c[16]);
  r.priority = Long(c[17]);
  r.allowOverQuota = Long(c[18]);
  r.counts.m_completed = Long(c[19]);
  r.counts.m_incompleted = Long(c[20]);
  r.counts.m_appointment = Long(c[21]);
  r.counts.m_appointmentInQuota = Long(c[22]);
  r.counts.m_availableForTelephony = Long(c[23]);
  r.counts.m_availableForWeb = Long(c[24]);
  r.counts.m_available = Long(c[25]);
  return r;
}

SAllocationRow AllocationRow(const std::vector<jet::Value>& c) {
  SAllocationRow r;
  r.surveyId = Long(c[0]);
  r.token = Long(c[1]);
  r.agentId = Long(c[2]);
  r.mode = Long(c[3]);
  r.minimumCount = Long(c[4]);
  r.minimumPercentage = Single(c[5]);
  r.minimumType = Long(c[6]);
  r.maximumCount = Long(c[7]);
  r.maximumPercentage = Single(c[8]);
  r.maximumType = Long(c[9]);
  r.completed = Long(c[10]);
  r.incompleted = Long(c[11]);
  return r;
}

// Runs one statement with the survey id as its only parameter and turns each record into a Row
// through `make`, which may index the values unchecked because the column count is tested first.
// After a failure `rows` may hold the records read so far.
template <class Row, class Make>
bool ReadRows(odbc::Connection& db, const char* sql, std::int32_t surveyId, std::size_t columns,
              Make make, std::vector<Row>& rows, std::string& error) {
  odbc::Cursor cursor;
  odbc::Error e;
  if (!db.Execute(sql, {jet::Value::Long(surveyId)}, cursor, e)) {
    error = e.Text();
    return false;
  }
  std::vector<jet::Value> row;
  while (cursor.Next(row, e)) {
    if (row.size() < columns) {
      error = "the field database's quota tables lack columns";
      return false;
    }
    // Tested before the push, so 100000 rows still pass and the next one ends the read. The limit
    // holds for each table separately.
    if (rows.size() >= kMaxQuotaCells) {
      error = "the field database holds more than " + std::to_string(kMaxQuotaCells) +
              " quota rows for survey " + std::to_string(surveyId);
      return false;
    }
    rows.push_back(make(row));
  }
  // Next returns false at the end of the data and on a failure alike; only `e` tells a complete
  // table from one cut short.
  if (e.number != 0 || !e.description.empty()) {
    error = e.Text();
    return false;
  }
  return true;
}

}  // namespace

bool LoadQuotas(const std::string& connection, std::int32_t surveyId, CQuota& quota,
                std::string& error) {
  error.clear();
  odbc::Connection db;
  odbc::Error e;
  if (!db.Open(connection, true, e)) {
    error = e.Text();
    return false;
  }
  std::vector<SQuotaRow> rows;
  std::vector<SAllocationRow> allocations;
  if (!ReadRows(db, kQuotaColumns, surveyId, 26, QuotaRow, rows, error)) return false;
  if (!ReadRows(db, kAllocationColumns, surveyId, 12, AllocationRow, allocations, error))
    return false;
  // LoadQuotaRows calls this for each numeric cell, after both tables are in memory. It captures
  // the connection and the survey id by reference, so it may be used only while this function
  // runs.
  auto bounds = [&](std::int32_t token, std::int32_t responseId) {
    // Only the first row counts: a cursor, so a table of duplicates costs nothing.
    odbc::Cursor cursor;
    odbc::Error be;
    std::vector<jet::Value> row;
    if (!db.Execute(
            "SELECT [Minimum],[Maximum] FROM [SurveysQuotaNumeric] WHERE [SurveyId]=? AND "
            "[QuotaToken]=? AND "
            "[ResponseId]=? ",
            {jet::Value::Long(surveyId), jet::Value::Long(token), jet::Value::Long(responseId)},
            cursor, be) ||
        !cursor.Next(row, be) || row.size() < 2)
      return std::pair{-999999.99, -999999.99};
    return std::pair{Bound(row[0]), Bound(row[1])};
  };
  return LoadQuotaRows(rows, allocations, bounds, quota, &error);
}

}  // namespace nuvratools
