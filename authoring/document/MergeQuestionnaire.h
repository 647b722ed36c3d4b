// The one merge of a questionnaire into another: paste, drop, structure paste,
// the library and the import of changes all append through it. It only
// appends: what the target held keeps its place, so a caller counts the
// target's objects before and treats everything above as new.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "nuvcmn/Objet.h"

class CEcran;
class CQuestion;
class CQuestionnaire;
class CScreenGroup;

// Builds the screen of a target group from a source screen (the group's
// generation settings applied); the result still names the source's objects
// and is remapped by the merge. Null: nothing made.
class CScreenRegenerator {
 public:
  virtual ~CScreenRegenerator() = default;
  virtual std::unique_ptr<CEcran> Regenerate(CQuestionnaire& target, const CScreenGroup& group,
                                             const CQuestionnaire& source,
                                             const CEcran& screen) = 0;
};

class CMergeQuestionnaire {
 public:
  // Source resource index to the target resource that stands for it.
  using ResourceMap = std::map<int, int>;
  // Source question index to target question index (-1 none).
  using QuestionMap = std::vector<int>;
  // Ids of questions that are not in the source but stand for target
  // questions (source id to target id), as a structure paste has them.
  using OutsideIds = std::map<std::int32_t, std::int32_t>;

  // A copied routing whose target lay outside the source and became the end
  // (-1, "{Fin}"): its index in the target and the target id it had.
  struct SEndedRouting {
    int routing = -1;
    std::int32_t formerTarget = 0;
  };

  CMergeQuestionnaire() = default;
  virtual ~CMergeQuestionnaire() = default;

  // The routings that the last merge sent to the end, in target order.
  const std::vector<SEndedRouting>& EndedRoutings() const { return m_ended; }

  // The whole merge. False, with nothing changed and the target's last error
  // set, when the target has no question or response ids left.
  bool Merge(CQuestionnaire& target, const CQuestionnaire& source, bool createMissingGroups,
             const OutsideIds* outside = nullptr, CScreenRegenerator* regenerator = nullptr);

  void MergeResources(CQuestionnaire& target, const CQuestionnaire& source, ResourceMap& resources);
  void AppendQuestions(CQuestionnaire& target, const CQuestionnaire& source,
                       const ResourceMap& resources);
  int CopyRoutings(CQuestionnaire& target, const CQuestionnaire& source,
                   const QuestionMap& questions, const OutsideIds* outside = nullptr);
  void CopyScreens(CQuestionnaire& target, const CQuestionnaire& source, int firstNew,
                   const ResourceMap& resources, bool createMissingGroups,
                   const OutsideIds* outside = nullptr, CScreenRegenerator* regenerator = nullptr);
  void RemapScreen(CEcran& screen, const CQuestionnaire& target, const CQuestionnaire& source,
                   int firstNew, const ResourceMap& resources, const OutsideIds* outside = nullptr);
  // The list's codes by their position among the source question's codes,
  // turned into the target question's codes at the same positions.
  static std::string RemapResponseCodes(const std::string& list, const CQuestion& source,
                                        const CQuestion& target);
  // Question references of a script: ids between "??", "%%" and "^" pairs,
  // and shortcuts as "X" or "X:". Every occurrence is replaced once, in one
  // pass, so chained renames (A to B, B to C) leave A's reference as B.
  static std::string RemapScript(const std::string& text, const CQuestionnaire& target,
                                 const CQuestionnaire& source, const QuestionMap& questions,
                                 const OutsideIds* outside = nullptr);
  // Source shortcut to target shortcut of every mapped question, made once
  // for the scripts of one merge.
  using ShortcutMap = std::unordered_map<std::string, std::string>;
  static ShortcutMap RenamedShortcuts(const CQuestionnaire& target, const CQuestionnaire& source,
                                      const QuestionMap& questions);
  static std::string RemapScript(const std::string& text, const CQuestionnaire& target,
                                 const CQuestionnaire& source, const QuestionMap& questions,
                                 const OutsideIds* outside, const ShortcutMap& renamed);

 private:
  std::vector<SEndedRouting> m_ended;
};

// Appends the source languages the target lacks.
void MergeLanguages(CQuestionnaire& target, const CQuestionnaire& source);
