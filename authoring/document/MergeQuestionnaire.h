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
    // The former target's shortcut where the copy was taken, when it carried it.
    std::string formerShortcut;
  };
  // A copied routing whose scripts still name questions that were not copied:
  // its index in the target and those questions' names.
  struct SLeftReferences {
    int routing = -1;
    std::vector<std::string> names;
  };
  // Shortcuts, in the questionnaire a copy was taken from, of its questions
  // left out of the copy (id to shortcut).
  using CarriedNames = std::map<std::int32_t, std::string>;

  CMergeQuestionnaire() = default;
  virtual ~CMergeQuestionnaire() = default;

  // The routings that the last merge sent to the end, in target order.
  const std::vector<SEndedRouting>& EndedRoutings() const { return m_ended; }
  // The routings of the last merge whose scripts still name questions outside it.
  const std::vector<SLeftReferences>& LeftReferences() const { return m_left; }

  // Writes into `copy` the shortcuts of the questions of `original` that the
  // copy lacks, so that a paste elsewhere can name what the copy left behind.
  static void CarryLeftOutNames(CQuestionnaire& copy, const CQuestionnaire& original);
  static CarriedNames LeftOutNames(const CQuestionnaire& copy);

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
  // The question references of a script, read as the script language reads
  // them: every stored and written form (??#id??, ??id??, ??name??, @id, a
  // bare name, $$..$$, %%..%%, ^..^, loop items, ResponseCount("name")) that
  // names a copied question names its copy, and the response codes of a set
  // compared with it follow by position. Texts, comments and declared names
  // stay. A reference outside the copy is kept (by its carried name when the
  // target's question of that id is another) and its name added to `left`.
  // A text that does not tokenize is given back unchanged.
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
                                 const OutsideIds* outside, const ShortcutMap& renamed,
                                 const CarriedNames* carried = nullptr,
                                 std::vector<std::string>* left = nullptr);

 private:
  std::vector<SEndedRouting> m_ended;
  std::vector<SLeftReferences> m_left;
  CarriedNames m_carried;
};

// Appends the source languages the target lacks.
void MergeLanguages(CQuestionnaire& target, const CQuestionnaire& source);
