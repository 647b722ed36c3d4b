// CDataMap: where each question's and loop's answers sit in the survey's
// fixed-column data file, as the questionnaire file (.qes) records it
// (ExpDebut, ExpLongueur, ExpEspacement of the table Questionnaire), with
// how often each repeats inside its loops. Read-only: the designer never
// writes a data map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CQuestion;
class CQuestionnaire;

namespace duvodi {

struct CDataMapCol {
  const CQuestion* m_question = nullptr;
  std::vector<const CQuestion*> m_loops;  // enclosing loops, outermost first
  bool m_positioned = false;
  std::int32_t m_start = 0;
  std::int32_t m_width = 0;
  bool m_spacingMissing = false;
  std::int32_t m_spacing = 0;
  std::int32_t m_repetitions = 0;
  std::int16_t m_maxResponses = 0;
  std::int32_t m_codeCount = 0;
};

class CDataMap {
 public:
  CDataMap(const CQuestionnaire& questionnaire, std::string path);
  virtual ~CDataMap();

  // False after "Erreur de base de données :'%s' in '%s'" (the columns read
  // before the error stay).
  bool ReadColumnsDefinition();
  // The first column of this question (same object): its positioned flag.
  bool FindColumn(const CQuestion& question, const CDataMapCol*& column) const;
  const std::vector<std::unique_ptr<CDataMapCol>>& GetColumns() const { return m_columns; }

 private:
  int GetRepeatCount(const CQuestion& loop);
  int GetRepeatCount(const std::vector<const CQuestion*>& loops);

  std::string m_path;
  const CQuestionnaire& m_questionnaire;
  std::vector<std::unique_ptr<CDataMapCol>> m_columns;
  std::unordered_map<std::int32_t, int> m_repeatCounts;  // by loop id, for one read
  std::unordered_map<const CQuestion*, const CDataMapCol*>
      m_first;  // the first column of each question
  void Append(std::unique_ptr<CDataMapCol> column);
};

}  // namespace duvodi
