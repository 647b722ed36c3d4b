// The analysis commands of the main window as one table: what each needs of
// the question selected in the tree (its enabling rule), whether it asks to
// change the study's level, which definition dialog it opens, whether a
// column question is chosen first, and which choices it remembers. A dialog
// answering OK hands its table definition to RunTraitement.
#pragma once

#include "analysis/mvresults/Requests.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zizuzoz {

class CQuestionAna;
class CTraitement;

// The commands whose windows exist: the independence test, the significant
// cross-tabs, the typologies, the factorial analyses, the regression and the classifications.
inline constexpr unsigned kAllAnswersCommand = 32856, kAnswersByQuestionCommand = 32857;
inline constexpr unsigned kIndependenceCommand = 32884, kCrossTabsCommand = 32893, kTypologyCommand = 32847,
                          kNumericTypologyCommand = 32861, kPcaCommand = 32863, kDisjunctiveCommand = 32864,
                          kRegressionCommand = 32886, kClassificationCommand = 32848,
                          kNumericClassificationCommand = 32862;

enum class ESelectionRule {
  kNone,             // always enabled
  kClosed,           // the selected question is closed
  kRegrouping,       // the selected derived entry carries a regrouping of responses
  kNumeric,          // the selected question is numeric
  kNumericClosed,    // numeric and closed
  kClosedMultiple,   // closed with several answers
  kOpen,             // an open question
  kFreeNumericOrDate,   // numeric without responses, or a date
  kFreeNumeric,         // numeric without responses
  kOtherLevelClosed,    // closed, at a level other than the first
  kOtherLevelNumeric,   // numeric, at a level other than the first
  kOtherLevelOpen,      // open, at a level other than the first
  kModifiable,          // a derived entry with a computed definition or a recode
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

// The other study commands of the main window: what follows their dialog.
enum class EStudyAction {
  kDialog,          // the dialog, nothing follows
  kQuestionDialog,  // the dialog on the selected entry and its parent (SQuestionRequest)
  kWindow,          // a window of its own, opened through the factory of the command's id
  kColumnWindow,    // dialog 166 in `columnMode` first, then the command's window
  kModify,          // the dialog of the selected derived entry's definition
  kRecalculate,     // every computed variable rebuilt
  kLevel,           // dialog 258 on the current level (SChoiceRequest)
  kSubPopulation,   // dialog 171 on the current sub-population
  kWeighting,       // dialog 176 on the current weighting
  kInterviewNames,  // dialog 166 in mode 6 on the interview-name question
  kGeneralOptions,  // dialog 291 on the total type (SChoiceRequest)
};

struct SStudyCommand {
  unsigned id;
  ESelectionRule rule;
  EStudyAction action;
  int dialog;
  int columnMode;
  bool flag;  // the window's variant (numeric typology, PCA rather than MCA...)
};

const std::vector<SStudyCommand>& StudyCommands();
const SStudyCommand* FindStudyCommand(unsigned id);
// The commands that change the survey: its recodes, created variables and
// their rebuild, sub-populations (one a response too), weightings, and
// Modify and Delete on them.
bool WritesToSurvey(unsigned id);
// The dialog that edits a derived entry: its computed definition first, then its recode's kind; 0 for none.
int ModifyDialogOf(const CQuestionAna& entry);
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

// What a question's dialog or window receives.
struct SQuestionRequest {
  unsigned command = 0;
  CQuestionAna* question = nullptr;  // the selected entry (null when none is needed)
  CQuestionAna* parent = nullptr;    // its parent item's entry
  CQuestionAna* column = nullptr;    // the crossing question of dialog 166
  bool flag = false;
};


}  // namespace zizuzoz
