// The metadata walk: a metadata document's field tree appended to a
// questionnaire (chapters, questions, loops and table loops with their
// responses and localised captions), each response's category name and
// value kept in a table for the case-data reading.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "tools/dimensions/DimensionsNames.h"
#include "tools/dimensions/MdmDocument.h"

namespace nuvratools::dimensions {

struct SMdmReadOptions {
  std::string context;                  // the connection's label context ("" the document's)
  std::set<std::string> noAnswerCaptions;
  bool groupNoAnswers = false;
  int maxLoopDepth = 0;                 // 0: every loop with level data holds levels
  std::set<std::string> leaveOut;       // field names skipped
};

class CMdmReader {
 public:
  CMdmReader(const SMdmDocument& doc, CQuestionnaire& q, CDimensionsCategoryTable& categories,
             const SMdmReadOptions& options)
      : m_doc(doc), m_q(q), m_categories(categories), m_options(options) {}

  // Appends the document's fields at `level` (1 at the top).
  void ReadFields(const std::vector<SMdmField>& fields, int level);
  // One variable; true when an element was added.
  bool ReadVariable(const SMdmField& field, int level);

 private:
  std::string Label(const CMdmLabels& labels) const;
  std::unique_ptr<CQuestion> NewElement(std::int16_t element, std::int16_t type, const SMdmField& field, int level);
  void ReadCategories(CQuestion& question, const std::vector<SMdmElement>& elements, bool entryCodes,
                      bool readFactors, const std::vector<SMdmElement>* extra, const std::set<std::string>& noAnswer,
                      bool group);
  void ReadSimpleCategories(CQuestion& question, const std::vector<SMdmElement>& elements);
  std::unique_ptr<CModalite> NewResponse(CQuestion& question, const SMdmElement& e,
                                         const std::set<std::string>& noAnswer, bool group);
  int EnclosingLoopCount(int level) const;
  void TagAddedQuestions(int from, const std::string& loop, bool chaptersToo);

  const SMdmDocument& m_doc;
  CQuestionnaire& m_q;
  CDimensionsCategoryTable& m_categories;
  const SMdmReadOptions& m_options;
  std::vector<int> m_loopLevels;  // levels of the loops being read, outermost first
};

}  // namespace nuvratools::dimensions
