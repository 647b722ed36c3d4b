// The analysis commands of the main window as one table: what each needs of
// the question selected in the tree (its enabling rule), whether it asks to
// change the study's level, which definition dialog it opens, whether a
// column question is chosen first, and which choices it remembers. A dialog
// answering OK hands its table definition to RunTraitement.
#pragma once

#include <memory>
#include <vector>

namespace zizuzoz {

class CQuestionAna;
class CTraitement;

enum class ESelectionRule {
  kNone,             // always enabled
  kClosed,           // the selected question is closed
  kRegrouping,       // the selected derived entry carries a regrouping of responses
  kNumeric,          // the selected question is numeric
  kNumericClosed,    // numeric and closed
  kClosedMultiple,   // closed with several answers
  kOpen,             // an open question
};

enum class ERemember { kNothing, kCount, kCross, kStatistics, kCrossStatistics };

struct SAnalysisCommand {
  unsigned id;
  ESelectionRule rule;
  bool levelCheck;
  int dialog;        // the definition dialog
  int columnMode;    // -1: no column question; else dialog 166's mode
  int kind;          // what dialog 167 is opened for (2 counts, 16 mention rate), else 0
  bool rememberRows, rememberColumns;
  ERemember calculations;
};

const std::vector<SAnalysisCommand>& AnalysisCommands();
const SAnalysisCommand* FindAnalysisCommand(unsigned id);
bool SelectionAllows(ESelectionRule rule, const CQuestionAna* question, const CQuestionAna* parent);

// What a definition dialog's factory receives and fills.
struct SDefinitionRequest {
  const SAnalysisCommand* command = nullptr;
  int dialog = 0;
  int columnMode = -1;
  int kind = 0;
  CQuestionAna* row = nullptr;
  CQuestionAna* column = nullptr;     // dialog 166 sets it
  std::unique_ptr<CTraitement> definition;  // the definition dialog sets it on OK
};

}  // namespace zizuzoz
