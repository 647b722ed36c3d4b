// A study held in memory for the script languages: questions with their
// kinds and answers, and readers that can be told to fail.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/variables/ScriptStudy.h"

namespace zizuzoz::test {

// Question indexes are positions in the questions deque: a script looks up a name with
// FindQuestion and passes the index on to the other calls, which use it unchecked through Q.
class CMemoryStudy : public IScriptStudy {
 public:
  enum Kind { kNumeric, kSingle, kMultiple, kDate, kText, kOpen };
  struct SQuestion {
    std::string name;
    Kind kind = kNumeric;
    // Set by hand and not compared with the codes in answers, so a test must keep those codes
    // below it itself.
    int responses = 0;
    std::vector<double> values;             // numeric
    std::vector<std::vector<int>> answers;  // closed: codes from 0 per interview
    // Makes ReadClosed and ReadNumeric return false with an error text, before they touch the
    // output.
    bool failRead = false;
  };

  // Returns the stored question so that the caller can fill in values, answers or failRead
  // afterwards.
  SQuestion& Add(std::string name, Kind kind, int responses = 0) {
    questions.push_back({std::move(name), kind, responses, {}, {}, false});
    return questions.back();
  }

  bool FindQuestion(std::string_view name, int& index) const override {
    // The match is exact, case included; of two questions with one name the first is found, and
    // index is left alone when none is.
    for (std::size_t k = 0; k < questions.size(); ++k)
      if (questions[k].name == name) return index = static_cast<int>(k), true;
    return false;
  }
  bool IsClosed(int i) const override { return Q(i).kind == kSingle || Q(i).kind == kMultiple; }
  bool IsNumeric(int i) const override { return Q(i).kind == kNumeric; }
  bool IsMultiple(int i) const override { return Q(i).kind == kMultiple; }
  int GetResponseCount(int i) const override { return Q(i).responses; }
  SScriptType GetScriptType(int i) const override {
    switch (Q(i).kind) {
      case kNumeric:
      case kSingle:
        return {kScriptNumber, false};
      case kMultiple:
        return {kScriptNumber, true};
      case kDate:
        return {kScriptDate, false};
      case kText:
        return {kScriptText, false};
      default:
        return {kScriptNoValue, false};
    }
  }
  std::int32_t GetInterviewCount() const override { return interviews; }
  bool ReadClosed(int i, CMatriceReponses& matrix, std::string& error) override {
    // Counted before the failure check, so a failed read counts too.
    ++reads;
    const SQuestion& q = Q(i);
    if (q.failRead) return error = "cannot read " + q.name, false;
    // Starting at 1 keeps one column even without answers; rows {0, 2}, {1} and {} give a width of
    // 2.
    std::size_t width = 1;
    for (const auto& row : q.answers) width = std::max(width, row.size());
    // A single question keeps only the first code of each row: the column loop below stops at this
    // width.
    if (q.kind == kSingle) width = 1;
    matrix.Reset(static_cast<std::int16_t>(width));
    matrix.SetRowCount(static_cast<std::int32_t>(q.answers.size()));
    for (std::size_t r = 0; r < q.answers.size(); ++r)
      for (std::size_t c = 0; c < q.answers[r].size() && c < width; ++c)
        matrix.SetAt(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c),
                     static_cast<std::int16_t>(q.answers[r][c]));
    return true;
  }
  bool ReadNumeric(int i, CVecteur& values, std::string& error) override {
    ++reads;
    const SQuestion& q = Q(i);
    if (q.failRead) return error = "cannot read " + q.name, false;
    values.SetSize(static_cast<std::int32_t>(q.values.size()));
    for (std::size_t r = 0; r < q.values.size(); ++r)
      values.SetAt(static_cast<std::int32_t>(r), q.values[r]);
    return true;
  }

  std::deque<SQuestion> questions;  // references stay valid as questions are added
  // Set by the test, not derived from the rows of answers or values.
  std::int32_t interviews = 0;
  int reads = 0;

 private:
  // The index must come from FindQuestion or be a known position; nothing checks its range.
  const SQuestion& Q(int i) const { return questions[static_cast<std::size_t>(i)]; }
};

}  // namespace zizuzoz::test
