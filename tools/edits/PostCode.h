// Post-coding an open question: its answers read from a survey file (.qes)
// with the codes of the coded question (the question right after it), and
// one answer's corrected text and ticks written back in one transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CQuestionnaire;

namespace platform::jet {
class Recordset;
}

namespace nuvratools {

// One answer to the open question.
struct CPostCodeValue {
  std::vector<std::int32_t> keys;   // the interview id, then one key per enclosing loop
  std::string text;
  std::vector<std::int32_t> codes;  // response ids, in the order ticked
  std::int32_t position = 0;        // index of the interview in the survey's id list

  // Stands the recordset (index "PrimaryKey") on the answer's row.
  bool SeekRow(platform::jet::Recordset& rs) const;
  // Starts a new row holding the answer's keys.
  void AddRow(platform::jet::Recordset& rs) const;
};

// The coded question of the open question at `open`: the next question,
// one level below it; -1 when there is none.
int CodedQuestionOf(const CQuestionnaire& q, int open);

// Inserts the coded question after the open question at `open`: a copy of
// it one level below, closed, without responses, a maximum of one response,
// the shortcut given; the questionnaire and response structure saved into
// the survey file. False with `error` when the save fails.
bool MakeCodedQuestion(const std::string& path, CQuestionnaire& q, int open, const std::string& shortcut,
                       std::string& error);

// The answers with a text whose interview is in the survey's list, in key
// order, each with its stored codes. False with `error` when the survey
// cannot be read; the answers read so far stay.
bool LoadPostCodeAnswers(const std::string& path, const CQuestionnaire& q, int open,
                         std::vector<CPostCodeValue>& answers, std::string& error);

// What the user changed of one answer.
struct CPostCodeEdit {
  std::string text;
  bool textChanged = false;
  std::vector<std::int32_t> codes;
  bool codesChanged = false;
};

// Writes the edit of `answer` in one transaction: the text into its row,
// the codes into the coded question's row (added when missing), the coded
// question's field count raised first when the codes need more fields.
// `beforeCommit` runs inside the transaction (the column-wise copy dropped).
// On success `answer` takes the edit; on failure nothing is written and
// `error` says why (an answer whose text row is gone is a failure).
bool SavePostCodeAnswer(const std::string& path, CQuestionnaire& q, int open, CPostCodeValue& answer,
                        const CPostCodeEdit& edit, std::string& error,
                        const std::function<void()>& beforeCommit = {});

}  // namespace nuvratools
