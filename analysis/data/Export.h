// Export of a sub-population: a copy of the survey database without the
// interviews the filter leaves out. The copy is made beside the target and
// renamed over it only when whole, so a failure leaves nothing new under the
// target name.
#pragma once

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/data/TablesReponses.h"

namespace zizuzoz {

class CVecteur;

// `interviews`: level 0's key map; `filter`: one value per row of it, 0 to
// leave the interview out. Records of interviews outside the map go too.
// `afterTable` (tests) runs after each response table is filtered.
// `progress` is told the share done (0 to 1) now and then; false from it
// stops the export, which then leaves nothing and `error` empty.
bool ExportSubPopulation(const std::string& databasePath, const std::string& target,
                         const KeyMap& interviews, const CVecteur& filter, SMessage& error,
                         const std::function<void(int table)>& afterTable = {},
                         const std::function<bool(double done)>& progress = {});

// The exports' ".part" files that a process no longer running left (killed
// while it wrote them) are removed; those of a running export stay.
void RemoveAbandonedExportParts();

}  // namespace zizuzoz

namespace zizuzoz {

class CQuestionAna;
class CSourceReponses;

// Export of a set of questions: a new survey file holding copies of the
// questions (numbered from 1, or from 2 after a numeric "Version" question;
// responses renumbered from 1, without the analysis's don't-know and
// no-answer responses) and one completed interview per record of the level
// read. A question whose answers cannot be read or written is named in
// `problems` and the export goes on; a failure of the file itself ends it
// with false and nothing under the target name.
struct QuestionSetExport {
  std::vector<const CQuestionAna*> questions;
  bool addVersion = false;
  double version = 0;
  std::vector<std::uint32_t> languages;
  int depth = 0;  // of the level the answers are read at
  KeyMap keys;    // that level's records
  // The study's reader and the export level's index: a closed question
  // carrying a level recode of responses is read through it at that level,
  // and its copy takes as many answers as the widest row.
  CSourceReponses* studyReader = nullptr;
  int level = 0;
};
bool ExportQuestionSet(CTablesReponses& reader, const QuestionSetExport& what, const std::string& target,
                       std::vector<SMessage>& problems, SMessage& error,
                       const std::function<void(int question)>& afterQuestion = {});

}  // namespace zizuzoz
