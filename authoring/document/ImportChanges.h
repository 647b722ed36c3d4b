// Bringing a section (a question and the questions under it) up to date from
// another questionnaire: the plan of what goes and what comes, built before the
// user is asked. Headless.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"

class CQuestion;
class CQuestionnaire;

namespace nuv::library {

// Matches `incoming`'s responses to `existing`'s by entry code (read as
// numbers): incoming index to existing index. Each existing response is
// matched once (its flag in `used`); a second incoming response of the same
// code stays unmatched. False, matching nothing, when either question has no
// responses or a code that is not a whole number.
bool MatchResponsesByEntryCode(const CQuestion& incoming, const CQuestion& existing,
                               std::map<int, int>& matched, std::vector<bool>& used);

// The ";" separated ids of `list` through `map`; ids the map lacks are dropped.
std::string RemapResponseIds(std::string_view list,
                             const std::map<std::int32_t, std::int32_t>& map);

// A routing of the section that the import deletes (kind 0), changes (1) or
// adds (2), named by its start question and its action ("Aller à MERCI").
struct ImportRoutingChange {
  std::int16_t kind = 0;
  std::string start, action;
  bool operator==(const ImportRoutingChange&) const = default;
};

struct ImportPlan {
  std::vector<std::int32_t> questionsToDelete;  // tree question ids the source section lacks
  std::vector<std::pair<std::int32_t, std::int32_t>>
      responsesToDelete;                     // (question id, response id)
  std::vector<std::int32_t> questionsToAdd;  // source question ids
  std::vector<std::pair<std::int32_t, std::int32_t>>
      responsesToAdd;  // (source question id, source response id)
  // One per source-section question, in source order: an updated copy under
  // the existing question's id, or a new question above `firstNewQuestionId` - 1.
  std::vector<std::unique_ptr<CQuestion>> questions;
  std::map<std::int32_t, std::int32_t> responseIds;     // source response id to edited id
  std::int32_t firstNewQuestionId = 0;                  // ids from here on are additions
  std::int32_t lastQuestionId = 0, lastResponseId = 0;  // the counters after the plan
  // The section's routings against the source's: those with the same start,
  // action and target are kept or changed, the others deleted or added.
  std::vector<ImportRoutingChange> routingChanges;
};

// Plans replacing the section of `tree` at `selected` by the source's section
// of the same shortcut. `edited` owns the id counters (it holds the tree's
// questions under the same ids). False with the message when the source has no
// such question, or one of its section's shortcuts names a question outside
// the section; nothing is changed either way.
bool PlanImportChanges(const CQuestionnaire& tree, const CQuestionnaire& edited, int selected,
                       const CQuestionnaire& source, ImportPlan& plan, std::string& error);

}  // namespace nuv::library

namespace nuv::library {

// What applying a plan changed, for the caller's tree and undo: the states
// before the change with their indexes in the edited questionnaire (an empty
// routing or screen flagged deleted stands before one that was added).
struct ImportApplied {
  std::vector<int> sectionIndexes;  // in source order, in the edited questionnaire
  std::vector<int> sectionLevels;   // relative to the section's root
  std::vector<int> addedQuestions;  // indexes of the questions added
  std::vector<std::pair<int, std::unique_ptr<CQuestion>>> questions;
  std::vector<std::pair<int, std::unique_ptr<CFiltre>>> routings;
  std::vector<std::pair<int, std::unique_ptr<CEcran>>> screens;
};

// Applies a confirmed plan to `edited`: updates and adds the questions,
// reuses the section's routing records in order for the source's routings
// (flagging the rest deleted), keeps the section's screens that the source
// has unchanged and replaces the others. `tree` and `selected` as planned.
void ApplyImportChanges(CQuestionnaire& edited, const CQuestionnaire& tree, int selected,
                        const CQuestionnaire& source, ImportPlan& plan, ImportApplied& applied);

}  // namespace nuv::library
