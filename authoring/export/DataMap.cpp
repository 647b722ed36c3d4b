/*
 * Reads where answers sit in the data file from the questionnaire database and keeps one column
 * per stored question or loop, in questionnaire order. ReadColumnsDefinition walks the elements
 * with a stack of enclosing loops, whose repeat counts multiply into each column's repetitions. It
 * has to run before FindColumn can find anything. Columns and the lookup table point at the
 * questionnaire's own question objects, so the questionnaire must outlive the map.
 */
#include "authoring/export/DataMap.h"

#include <algorithm>
#include <limits>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace jet = platform::jet;

namespace {

// A maximum of 0 counts as one response for a question, but a loop's value is passed on as it is.
std::int16_t MaxResponses(const CQuestion& q) {
  if (q.EstBoucle()) return q.GetNbMaxReponse();
  return q.GetNbMaxReponse() == 0 ? std::int16_t{1} : q.GetNbMaxReponse();
}

std::int32_t CodeCount(const CQuestion& q) {
  if (!q.EstAModalite()) return 0;
  std::vector<std::int32_t> codes;
  q.DonnerCodeModalites(codes);
  // A loop without responses of its own repeats over its source's.
  if (codes.empty() && q.EstBoucle()) q.DonnerCodeModalites(codes, true);
  auto count = static_cast<std::int32_t>(codes.size());
  // A question with five responses, an open "other" and a don't-know answer has 5 + 1 + 1 = 7
  // codes. Loops get no such extras.
  if (q.EstQuestion()) count += (q.EstSemiOuverte() ? 1 : 0) + (q.m_allowDK ? 1 : 0);
  return count;
}

// Reads the record's fields into the column; `loopSpacing` is the spacing
// of a loop whose record has none.
void ReadFields(const jet::Recordset& rs, CDataMapCol& col, std::int32_t missingSpacing) {
  const std::int32_t start = rs.GetLong("ExpDebut", -1);
  // Without a start the column keeps its defaults and m_positioned stays false, which FindColumn
  // reports.
  if (start == -1) return;
  col.m_start = start;
  col.m_positioned = true;
  col.m_width = rs.GetLong("ExpLongueur", 0);
  const std::int32_t spacing = rs.GetLong("ExpEspacement", -1);
  col.m_spacingMissing = spacing == -1;
  col.m_spacing = spacing == -1 ? missingSpacing : spacing;
}

}  // namespace

CDataMap::CDataMap(const CQuestionnaire& questionnaire, std::string path)
    : m_path(std::move(path)), m_questionnaire(questionnaire) {}

CDataMap::~CDataMap() = default;

int CDataMap::GetRepeatCount(const CQuestion& loop) {
  if (auto it = m_repeatCounts.find(loop.GetCodeQuestion()); it != m_repeatCounts.end())
    return it->second;
  int count = 0;
  if (loop.GetTypeQuestion() == 4) {
    count = loop.GetNbMaxReponse();
  } else {
    std::vector<std::int32_t> codes;
    loop.DonnerCodeModalites(codes);
    if (codes.empty()) loop.DonnerCodeModalites(codes, true);
    count = static_cast<int>(codes.size());
  }
  // A loop without codes still counts once; a zero would wipe out the product for everything
  // inside it.
  count = std::max(count, 1);
  m_repeatCounts.emplace(loop.GetCodeQuestion(), count);
  return count;
}

int CDataMap::GetRepeatCount(const std::vector<const CQuestion*>& loops) {
  // Bounded: a product past int's range would make nonsense positions.
  long long product = 1;
  // Loops of 3 and 4 repetitions give 12, and no loops give 1. Clamping at each step keeps both
  // factors within 32 bits, so the 64-bit product cannot overflow.
  for (const CQuestion* loop : loops)
    product = std::min<long long>(product * GetRepeatCount(*loop),
                                  std::numeric_limits<std::int32_t>::max());
  return static_cast<int>(product);
}

bool CDataMap::ReadColumnsDefinition() {
  m_repeatCounts.clear();
  try {
    jet::Database db = jet::Database::Open(m_path, true);
    jet::Recordset rs = db.OpenRecordset("Questionnaire", jet::dbOpenTable);
    // Seeking needs a table-type recordset with its index chosen first.
    rs.SetIndex("PrimaryKey");
    std::vector<const CQuestion*> loops;
    int multiplier = 1;
    for (int i = 0; i < m_questionnaire.GetNbreQuestion(); ++i) {
      const CQuestion& q = m_questionnaire.GetQuestion(i);
      bool popped = false;
      // A loop ends at the first element whose level is not deeper than its own: a loop at level 1
      // is popped by the next element at level 1.
      while (!loops.empty() && loops.back()->GetLevel() >= q.GetLevel()) {
        loops.pop_back();
        popped = true;
      }
      if (popped) multiplier = GetRepeatCount(loops);
      const std::int32_t key = q.GetCodeQuestion();
      const auto makeColumn = [&] {
        auto col = std::make_unique<CDataMapCol>();
        col->m_question = &q;
        col->m_loops = loops;
        col->m_repetitions = multiplier;
        col->m_maxResponses = MaxResponses(q);
        col->m_codeCount = CodeCount(q);
        return col;
      };
      const int type = q.GetTypeQuestion();
      if (q.EstQuestion() && q.m_storageFlag &&
          (type == 1 || type == 3 || type == 4 || type == 5 || type == 6 || type == 7)) {
        // A question without a record gets no column, whereas a loop of type 2, 3 or 4 gets one
        // anyway, left unpositioned.
        if (rs.SeekKeys("=", key)) {
          auto col = makeColumn();
          ReadFields(rs, *col, 0);
          Append(std::move(col));
        }
      } else if (q.EstBoucle()) {
        if (type == 2 || type == 3 || type == 4) {
          auto col = makeColumn();
          if (rs.SeekKeys("=", key)) ReadFields(rs, *col, 1);
          Append(std::move(col));
        }
        // Pushed after its own column is made, so a loop's repetitions count the loops around it
        // and not itself.
        loops.push_back(&q);
        multiplier = GetRepeatCount(loops);
      }
    }
    rs.Close();
    db.Close();
  } catch (const std::exception& e) {
    AfxMessageBox(std::string("Erreur de base de données :'") + e.what() +
                      "' in 'CDataMap::ReadColumnsDefinition'",
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

void CDataMap::Append(std::unique_ptr<CDataMapCol> column) {
  // emplace leaves an existing entry alone, which keeps the first column of a question.
  m_first.emplace(column->m_question, column.get());
  m_columns.push_back(std::move(column));
}

bool CDataMap::FindColumn(const CQuestion& question, const CDataMapCol*& column) const {
  const auto it = m_first.find(&question);
  // An unpositioned column is still handed back with the result false; an unknown question gives
  // null.
  column = it == m_first.end() ? nullptr : it->second;
  return column && column->m_positioned;
}

}  // namespace duvodi
