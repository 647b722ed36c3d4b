// What deleting a selection of interviews, or marking it complete or
// incomplete, does once the interviews are chosen; shared by the selection
// dialog and the unattended verbs. Headless: failures come back as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/script/PrecompiledScript.h"

class CMasqueSaisie;
class CQuestionnaire;
class CRandomSequence;

namespace nuvratools {

class CToolsData;
class IProgress;

enum ESelectionMode : int { kDeleteSelection = 0, kMarkIncomplete = 1, kMarkComplete = 2 };

// `size` ids drawn from `ids` without replacement, each draw uniform over
// the ids still left however many there are, in the order drawn; all of
// them (shuffled) when `size` is larger, none when it is 0 or less.
std::vector<std::int32_t> DrawSample(std::vector<std::int32_t> ids, int size, CRandomSequence& rng);

// A value expression to write into one question of each interview marked.
struct SQuestionValue {
  int question = -1;  // index in the questionnaire
  std::string expression;
  CPrecompiledScript script;
};

// Checks the question and compiles the expression: 0 when ready, else the
// number of the message that refuses it (61572 no question, 64096 not an
// ordinary question outside every loop, 64097 no expression, 64098 an
// expression that does not compile).
int PrepareQuestionValue(const CQuestionnaire& q, int question, const std::string& expression, SQuestionValue& value);

// The script's value written into the interview's slot of `question`: the
// response codes of the positions a closed question gets, the number or
// day a numeric or date question gets ("no value" empties it), the text
// an open question gets. False when the slot is not found or the script
// does not run (the interview is left as it was).
bool ApplyQuestionValue(CMasqueSaisie& interview, int question, const CPrecompiledScript& script);

struct SSelectionRun {
  int changed = 0;  // interviews deleted or marked
  bool cancelled = false;
  std::string error;
};

// The interviews `ids` deleted (mode 0) or marked (modes 1 and 2, with the
// value written when `value` is given), in one transaction on a survey file:
// a failure or a stop changes nothing. The survey file's column-wise copy
// is dropped before the first change and again after; a column-wise store
// has its pending interviews written out. False with the reason.
bool ChangeSelectedInterviews(const CToolsData& data, int mode, const std::vector<std::int32_t>& ids,
                              const SQuestionValue* value, SSelectionRun& run, IProgress* progress = nullptr);

// What the selection dialog's OK does, from the dialog or unattended from
// a verb.
struct SSelectionJob {
  int mode = kDeleteSelection;
  bool completes = false, incompletes = true;
  bool useFrom = false, useTo = false;
  double from = 0, to = 0;  // OLE dates, cut to whole days when used
  std::string filter;
  bool random = false;
  int sampleSize = 0;
  std::uint32_t seed = 0;  // of the sample; 0 takes one from the clock
  bool setValue = false;
  int question = -1;
  std::string expression;
};

// A message by its number with its arguments, or a text of its own.
struct SSelectionMessage {
  unsigned id = 0;
  std::vector<std::string> args;
  std::string text;
};

class ISelectionHost {
 public:
  virtual ~ISelectionHost() = default;
  // The question before the change; false stops.
  virtual bool Confirm(const SSelectionMessage& question) = 0;
  virtual void Tell(const SSelectionMessage& message) = 0;
};

enum class ESelectionEnd { done, refused, stopped, failed };

// Validates the job, selects, draws the sample, asks (unless unattended:
// no host), changes the interviews and tells the result. `refusal` gets
// the validation message or the failure. `left`: interviews not changed.
ESelectionEnd RunSelectionJob(const CToolsData& data, const SSelectionJob& job, ISelectionHost* host,
                              SSelectionMessage& refusal, SSelectionRun& run, std::int32_t& left,
                              IProgress* progress = nullptr);

}  // namespace nuvratools
