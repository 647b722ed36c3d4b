// The invert run and the readers that use its files: every level's key file,
// every closed or free numeric question's file, then the stamp. While the
// stamp holds the interview count, answers come from the files; a stale,
// short or missing stamp, or a file that does not read, sends the reader to
// the response tables.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/data/TablesReponses.h"

namespace zizuzoz {

// One loop around a question: its responses' codes (by position) and, for
// every record of the question's level, the position of the loop response
// that leads to it (-5 for none).
struct LoopAxis {
  std::vector<std::int32_t> codes;
  std::vector<std::int16_t> positions;
};

struct LevelInfo {
  std::int32_t code = 0;  // the loop's code, -1 or 0 for the interviews
  int table = 1;          // the response table of its records
  int depth = 0;
};

struct InvertPlan {
  std::vector<LevelInfo> levels;  // [0] the interviews
  struct Question {
    const CQuestionAna* question = nullptr;
    int level = 0;
    // For a question inside loops: the loops around it, outermost first, and
    // the records of its level under each interview (LoopAxis below).
    std::vector<LoopAxis> loops;
    std::vector<std::int32_t> childCounts;
  };
  std::vector<Question> questions;
  bool completedOnly = false;
};

// `progress` (may be empty) gets each item's number and may stop the run by
// returning false; the stamp is written only when every item was.
// `loadedKeys[l]`, when given (not null), is the key map of level l the study
// holds loaded: the run reads it instead of making a second copy (a loop
// level's only without the completed-only rule).
// A computed variable of the first level whose file cannot be written does
// not stop the run: its file is left out (the readers then take the survey's
// tables) and `recompute`, when given, is set.
bool InvertDatabase(CTablesReponses& tables, const std::string& folder, const InvertPlan& plan,
                    SMessage& error, const std::function<bool(std::size_t)>& progress = {},
                    const std::vector<const KeyMap*>& loadedKeys = {}, bool* recompute = nullptr);

// A numeric loop of maximum m: responses 1..m, then don't know (-1) at m and
// not asked (-2) at m + 1; a value x goes to position trunc(x - 1) when
// 0 < x <= m, don't know and 0 or nothing stored to theirs, others nowhere.
LoopAxis NumericLoopAxis(const CVecteur& values, int maximum);
// For every combination of the loops' responses (don't know and not asked
// left out), the question's answers re-expressed per interview: file
// "<question>;<code>...;<code>.<max>". `childCounts[i]`: the records of the
// question's level under interview i, in order. Closed questions give
// `closed`, free numeric ones `numeric` (the other null).
bool WriteLoopCombinationFiles(const std::string& folder, const CQuestionAna& question,
                               const CMatriceReponses* closed, const CVecteur* numeric,
                               const std::vector<LoopAxis>& axes,
                               const std::vector<std::int32_t>& childCounts, SMessage& error);

// Answers from the data folder while it is valid, else from the tables.
class CLecteurReponses {
 public:
  CLecteurReponses(CTablesReponses& tables, std::string folder, const InvertPlan& plan,
                   bool checkInversion);
  bool UsesDataFolder() const { return m_useFolder; }
  // The interviews of the tables (counted on first need).
  std::int32_t GetInterviewCount();
  bool BuildKeyMap(int level, KeyMap& keys);
  bool ReadClosed(const CQuestionAna& question, int level, CMatriceReponses& answers);
  bool ReadNumeric(const CQuestionAna& question, int level, CVecteur& answers);
  const SMessage& GetError() const { return m_tables.GetError(); }

 private:
  CTablesReponses& m_tables;
  std::string m_folder;
  const InvertPlan& m_plan;
  bool m_useFolder = false;
  std::int32_t m_interviews = -1;  // -1: not counted yet
};

}  // namespace zizuzoz
