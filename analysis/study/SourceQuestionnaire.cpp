/*
 * Builds a study's question and level lists from a questionnaire. Load drives the sequence:
 * ReadQuestionnaire filters and converts the elements, BuildAnalysisQuestions lays them out with
 * their loops as levels and developed copies, then computed questions, recodes and bindings are
 * added in that order. The recursive walk shares one Walk object, whose overflow message stops it
 * and becomes m_error. Elements form a flat list in which nesting is told by the level number, so
 * a loop's content is the run of deeper elements right after it.
 */
#include "analysis/study/SourceQuestionnaire.h"

#include "analysis/study/Etude.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/Recodage.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

constexpr unsigned kStrInterviews = 63407;
constexpr unsigned kStrCalculatedQuestion = 63210;
constexpr std::int32_t kCalculatedChapterCode = -100000;

std::string CaptionIn(const CModalite& response, std::uint32_t language) {
  return response.GetShortCaption(language);
}

}  // namespace

// The state of one walk over the questionnaire's elements.
struct CSourceQuestionnaire::Walk {
  // The input of the walk; `questions` and `levels` below are the lists Load was given, extended
  // in place.
  ObArray<CQuestionAna>& elements;
  ObArray<CQuestionAna>& questions;
  ObArray<CNiveau>& levels;
  // Shortcuts of the non-loop questions placed so far, used to notice when a name made from
  // responses is already taken.
  std::set<std::string> names;
  // Entry j is the response currently chosen in the j-th developed loop, and `placeholders` holds
  // at the same index the text it replaces. Only the first `k` entries have a meaning in a call.
  // The pointers are borrowed from the elements or from a vector local to the walk.
  std::vector<const CModalite*> combination;
  std::vector<std::string> placeholders;
  std::uint32_t language;
  SMessage overflow;  // why the walk stopped early
};

// Always refuses with its message and leaves the array as it was.
bool CSourceQuestionnaire::ReadSubPopulationList(ObArray<CChampEtude>&) {
  m_error = {64391, {}, {}};
  return false;
}

// Refuses in the same way, with a message of its own.
bool CSourceQuestionnaire::GetWeightingList(ObArray<CRedressement>&) {
  m_error = {64392, {}, {}};
  return false;
}

// The lists are appended to and `levels` must come in empty, since the walk takes index 0 for the
// interviews level. After a failure they may be partly filled.
bool CSourceQuestionnaire::Load(ObArray<CLanguage>& languages, ObArray<CQuestionAna>& questions,
                                ObArray<CNiveau>& levels, ObArray<CVersion>& versions,
                                ObArray<CQuestionClass>& classes, std::int32_t& language, std::int32_t& fileVersion) {
  ObArray<CQuestionAna> elements;
  if (!ReadQuestionnaire(languages, elements, versions, classes, language, fileVersion)) return false;

  // The root level, to which questions outside loops are attached. It has to be in place before
  // the walk, which reads its code.
  auto interviews = std::make_unique<CNiveau>(m_etude);
  interviews->SetShortcut(platform::strings::LoadString(kStrInterviews));
  interviews->m_typeElement = nuv::kElementLoop;
  interviews->m_typeQuestion = 1;
  interviews->m_level = 0;
  interviews->m_responseTable = 1;
  levels.push_back(std::move(interviews));

  Walk w{elements, questions, levels, {}, {}, {}, static_cast<std::uint32_t>(language), {}};
  // Starts with no developed loop (k = 0), at depth 1, on level 0, with both passes enabled. An
  // empty questionnaire gives last = -1 and the walk ends at once.
  BuildAnalysisQuestions(w, 0, static_cast<int>(elements.size()) - 1, 0, false, 1, 0, true, true);
  // The walk's combinations may point into these elements; from here on only its overflow message
  // is read.
  elements.clear();
  if (!w.overflow.Empty()) {
    m_error = w.overflow;
    return false;
  }

  // Computed questions join the list before the recodes are loaded. Binding comes last because the
  // stored keys include a regrouping code, which AddRecodedQuestions sets on the questions it
  // derives.
  AddComputedQuestions(questions, language);
  LoadRecodes(questions, levels);
  BindComputedQuestions(questions);
  return true;
}

// Appends the special responses of a closed question in a fixed order: "other" with the semi-open
// ones, then "don't know", then "not asked".
void CSourceQuestionnaire::AddSpecialResponses(CQuestionAna& q) {
  CEtude& study = *m_etude;
  auto special = [&](std::int32_t code) {
    auto r = std::make_unique<CModaliteAna>(m_etude);
    r->SetCode(code);
    return r;
  };
  if (q.GetSemiOpenCount() > 0) {
    auto other = special(nuv::kCodeOtherSpecify);
    study.SetOtherCaptions(*other);
    // Kept as an index, since more responses are added while it is in use.
    int otherIndex = q.AddResponse(std::move(other));
    auto target = [&](const CSemiOpen& s) -> CModaliteAna& {
      // A semi-open item of link kind 1 goes to the response it names; if that code is not found,
      // it falls back to "other".
      int linked = s.m_linkKind == 1 ? q.FindResponseByCode(s.m_linkedResponseCode) : -1;
      return q.ResponseAt(linked >= 0 ? linked : otherIndex);
    };
    // Semi-open items are known by their negated identifier: item 12 is code -12. When grouped,
    // each one is folded into its target response.
    if (study.m_groupSemiOpens) {
      for (const auto& s : q.GetSemiOpens()) target(*s).AddSemiOpenCode(-s->GetId());
    } else {
      // When not grouped, an unlinked item becomes a response of its own, while a linked one is
      // still folded into its target by the second loop.
      for (const auto& s : q.GetSemiOpens())
        if (s->m_linkKind != 1) {
          auto own = CModaliteAna::FromModalite(m_etude, static_cast<const CModalite&>(*s));
          own->SetCode(-s->GetId());
          q.AddResponse(std::move(own));
        }
      for (const auto& s : q.GetSemiOpens())
        if (s->m_linkKind == 1) target(*s).AddSemiOpenCode(-s->GetId());
    }
  }
  if (q.m_allowDK) {
    auto dk = special(nuv::kCodeNoAnswer);
    study.SetDontKnowCaptions(*dk);
    q.AddResponse(std::move(dk));
  }
  auto notAsked = special(nuv::kCodeEmpty);
  notAsked->m_ticked = false;
  study.SetNotAskedCaptions(*notAsked);
  q.AddResponse(std::move(notAsked));
  // Runs last so that the special responses are already in the list.
  if (q.EstNumerique()) q.AssignResponseValues();
}

bool CSourceQuestionnaire::ReadQuestionnaire(ObArray<CLanguage>& languages, ObArray<CQuestionAna>& elements,
                                             ObArray<CVersion>& versions, ObArray<CQuestionClass>& classes,
                                             std::int32_t& language, std::int32_t& fileVersion) {
  // Local to this method: what the caller keeps has to be built as separate objects before it
  // returns.
  CQuestionnaire questionnaire;
  if (!LoadQuestionnaire(questionnaire)) return false;
  fileVersion = questionnaire.GetFileVersion();
  language = static_cast<std::int32_t>(questionnaire.GetDefaultLanguage());
  for (int i = 0; i < questionnaire.GetLanguageCount(); ++i)
    languages.push_back(std::make_unique<CLanguage>(questionnaire.GetLanguage(i)));

  for (int i = 0; i < questionnaire.GetNbreQuestion();) {
    const CQuestion& e = questionnaire.GetQuestion(i);
    // The storage flag serves as the second inclusion flag: an element kept
    // out of the data has nothing to analyse.
    if (!e.m_visibleAnalysis || (!e.EstChapitre() && !e.m_storageFlag)) {
      // Leaves out the element with its sub-questions: one at index 4 with 3 sub-questions moves
      // on to 8. An element that is kept advances by one, so its content is examined piece by
      // piece.
      i += 1 + questionnaire.DonnerNbreSousQuestion(i);
      continue;
    }
    std::unique_ptr<CQuestionAna> q;
    if (e.m_linkType != 0) {
      // A linked question's answers are also its source's responses (the
      // favourite among the brands drunk): they are its lines too.
      CQuestion linked(e);
      // The gathered responses go into a copy because `e` is a constant reference to the
      // questionnaire's own element.
      e.DonnerModalites(linked.GetAdrModalities(), true);
      q = std::make_unique<CQuestionAna>(m_etude, linked);
    } else {
      q = std::make_unique<CQuestionAna>(m_etude, e);
    }
    if (q->IsClosed()) AddSpecialResponses(*q);
    elements.push_back(std::move(q));
    ++i;
  }
  for (int i = 0; i < questionnaire.GetVersionCount(); ++i)
    versions.push_back(std::make_unique<CVersion>(questionnaire.GetVersion(i)));
  for (int i = 0; i < questionnaire.GetQuestionClassCount(); ++i)
    classes.push_back(std::make_unique<CQuestionClass>(questionnaire.GetQuestionClass(i)));
  return true;
}

// Places elements `first` to `last`. `k` is the number of developed loops already fixed in the
// combination, `single` tells that the enclosing loop holds one element, and `levelIndex` is the
// level to attach to. Two kinds of recursive call exist: one places a loop's content once on the
// loop's own level, with `k` still 0; the other repeats it for each response on the enclosing
// level, with `k` one higher and `descend` off.
void CSourceQuestionnaire::BuildAnalysisQuestions(Walk& w, int first, int last, int k, bool single,
                                                  int levelDepth, int levelIndex, bool unroll, bool descend) {
  // Applies the current combination to a question: "Q1" with Red and Monday becomes "Q1 (Red)
  // (Monday)", its placeholders are replaced and both response codes are added as values. With k =
  // 0 nothing changes.
  auto suffixAll = [&](CQuestionAna& copy) {
    std::string name = copy.GetShortcut();
    for (int j = 0; j < k; ++j) {
      name += " (" + CaptionIn(*w.combination[j], w.language) + ")";
      copy.ReplaceInCaptions(w.placeholders[j], *w.combination[j], w.language);
      copy.AddValue(w.combination[j]->GetCode());
    }
    copy.SetShortcut(name);
  };
  auto levelCode = [&](int index) { return w.levels[static_cast<std::size_t>(index)]->GetCodeQuestion(); };

  // Developed loops multiply their questions and every loop nests a level:
  // a questionnaire beyond the limits is refused rather than exhausting the
  // memory or the stack.
  for (int i = first; i <= last && w.overflow.Empty();) {
    // Tested before each element: with a limit of 1000, the walk stops if an element is still to
    // be placed when the list holds 1000. The loop condition then makes the enclosing calls end
    // too.
    if (w.questions.size() >= m_entryLimit) {
      w.overflow = {64393, {std::to_string(m_entryLimit)}, {}};
      return;
    }
    const CQuestionAna& e = *w.elements[static_cast<std::size_t>(i)];
    // Counts the deeper elements that follow: from the first of levels 1, 2, 3, 2, 1, n is 3.
    int n = 0;
    while (i + n + 1 <= last && w.elements[static_cast<std::size_t>(i + n + 1)]->GetLevel() > e.GetLevel()) ++n;

    // Advances by one only, so the content of a chapter is visited next in this same loop.
    if (e.GetTypeElement() != nuv::kElementLoop) {
      auto copy = std::make_unique<CQuestionAna>(e);
      copy->m_levelCode = levelCode(levelIndex);
      if (unroll) {
        // The only question of a developed loop is named after the responses alone, such as "Red x
        // Monday". If that name is taken, its own shortcut goes in front: "Q1 (Red x Monday)".
        if (single) {
          std::string name;
          for (int j = 0; j < k; ++j) {
            name += CaptionIn(*w.combination[j], w.language);
            if (j + 1 < k) name += " x ";
          }
          if (w.names.count(name)) name = e.GetShortcut() + " (" + name + ")";
          copy->SetShortcut(name);
          for (int j = 0; j < k; ++j) {
            copy->ReplaceInCaptions(w.placeholders[j], *w.combination[j], w.language);
            copy->AddValue(w.combination[j]->GetCode());
          }
        } else {
          suffixAll(*copy);
        }
      }
      w.names.insert(copy->GetShortcut());
      w.questions.push_back(std::move(copy));
      ++i;
      continue;
    }

    // A table loop gets no level and its content is not placed. Only when it holds a single
    // numeric question does it leave an entry: a "(P)" question with the loop's responses and a
    // copy of the numeric question as its source.
    if (e.m_tableLoop) {
      const CQuestionAna* only = n == 1 ? w.elements[static_cast<std::size_t>(i + 1)].get() : nullptr;
      if (only && only->EstNumerique()) {
        auto profile = std::make_unique<CQuestionAna>(e);
        profile->SetShortcut(e.GetShortcut() + " (P)");
        profile->m_typeElement = nuv::kElementQuestion;
        profile->m_loopFlag = true;
        profile->m_levelCode = levelCode(levelIndex);
        profile->m_typeQuestion = 8;
        profile->m_multiple = false;
        profile->m_maxResponses = 1;
        profile->SetSourceQuestion(std::make_unique<CQuestionAna>(*only));
        suffixAll(*profile);
        w.questions.push_back(std::move(profile));
      }
      i += 1 + n;
      continue;
    }

    // Only loops that need a level get this far. Depth starts at 1, so kMaxLoopDepth nested loops
    // pass and the next one is refused.
    if (levelDepth > kMaxLoopDepth) {
      w.overflow = {64394, {std::to_string(kMaxLoopDepth)}, {}};
      return;
    }
    int b = 0;
    // Tries the linked loop's level first, then the loop's own code. A developed pass meets the
    // same loop again, and the lookup keeps it from adding a second level.
    bool found = e.m_levelLink && e.m_linkedLoopCode != 0 && FindLevelByCode(e.m_linkedLoopCode, b, *m_etude);
    if (!found) found = FindLevelByCode(e.GetCodeQuestion(), b, *m_etude);
    if (!found) {
      auto level = std::make_unique<CNiveau>(m_etude, e);
      level->m_level = static_cast<std::int16_t>(levelDepth);
      // The loop's records live in its level table.
      if (e.m_levelTable > 0) level->m_responseTable = e.m_levelTable;
      w.levels.push_back(std::move(level));
      // An index, because the list of levels can grow during the recursion.
      b = static_cast<int>(w.levels.size()) - 1;
    }
    if (static_cast<int>(w.placeholders.size()) <= k) w.placeholders.resize(static_cast<std::size_t>(k) + 1);
    if (static_cast<int>(w.combination.size()) <= k) w.combination.resize(static_cast<std::size_t>(k) + 1);
    if (unroll) w.placeholders[static_cast<std::size_t>(k)] = "??" + e.GetShortcut() + "??";

    auto loopQuestion = std::make_unique<CQuestionAna>(e);
    // The loop itself becomes a question on its level: numeric from 0 to the maximum for a
    // counter, otherwise closed with the loop's responses.
    bool numeric = e.GetTypeQuestion() == nuv::kLoopCounter;
    loopQuestion->m_typeElement = nuv::kElementQuestion;
    loopQuestion->m_loopFlag = true;
    loopQuestion->m_levelCode = levelCode(b);
    loopQuestion->m_typeQuestion = numeric ? nuv::kTypeNumeric : nuv::kTypeClosed;
    if (numeric) {
      loopQuestion->m_minimum = 0;
      loopQuestion->m_maximum = e.GetNbMaxReponse();
    }
    loopQuestion->m_maxResponses = 1;
    loopQuestion->m_multiple = false;
    suffixAll(*loopQuestion);
    w.questions.push_back(std::move(loopQuestion));

    // Comes before the development below so that the original names are already in w.names when
    // the developed ones are checked against them.
    if (descend) BuildAnalysisQuestions(w, i + 1, i + n, k, n == 1, levelDepth + 1, b, false, true);

    if (e.m_developLevels && unroll) {
      // Owns the responses made for a counter loop; `items` only borrows them, so it must live
      // until the recursion below is over. A maximum of 3 gives responses 1, 2 and 3.
      std::vector<std::unique_ptr<CModalite>> counted;
      std::vector<const CModalite*> items;
      if (numeric) {
        for (int v = 1; v <= e.GetNbMaxReponse(); ++v) {
          counted.push_back(std::make_unique<CModalite>(v, std::to_string(v)));
          counted.back()->SetLocalisedShortCaption(w.language, std::to_string(v));
          items.push_back(counted.back().get());
        }
      } else {
        // No copy is made for "no answer" or "not asked", which are not iterations of the loop.
        for (const auto& r : e.GetModalites())
          if (r->GetCode() != nuv::kCodeNoAnswer && r->GetCode() != nuv::kCodeEmpty) items.push_back(r.get());
      }
      // Copies multiply with nesting: a question inside two developed loops of 3 and 4 responses
      // gets 12 copies, besides its single entry on the inner loop's level.
      for (const CModalite* r : items) {
        w.combination[static_cast<std::size_t>(k)] = r;
        BuildAnalysisQuestions(w, i + 1, i + n, k + 1, n == 1, levelDepth + 1, levelIndex, unroll, false);
      }
    }
    i += 1 + n;
  }
}

void CSourceQuestionnaire::AddComputedQuestions(ObArray<CQuestionAna>& questions, std::int32_t language) {
  if (!HasComputedVariables()) return;
  auto chapter = std::make_unique<CQuestionAna>(m_etude);
  std::string caption = platform::strings::LoadString(kStrCalculatedQuestion);
  chapter->m_typeElement = nuv::kElementChapter;
  chapter->m_level = 1;
  chapter->SetCodeQuestion(kCalculatedChapterCode);
  chapter->SetShortcut(caption);
  chapter->SetLocalisedLongCaption(static_cast<std::uint32_t>(language), caption);
  // Goes in ahead of the questions it introduces; without computed variables, no chapter is added.
  questions.push_back(std::move(chapter));
  std::vector<std::unique_ptr<CQuestionCalculee>> definitions;
  ReadComputedVariables(definitions);
  for (const auto& d : definitions) {
    questions.push_back(d->BuildQuestion(*m_etude));
    // Leaves the study's counter at the code of the last definition read.
    m_etude->m_idCounter = d->m_code;
  }
}

// Adds a derived question after each one the recode applies to. The search does not stop at the
// first match, because developed loops leave several questions with the same code. Comparing the
// regrouping code with the recode's source lets a recode start from an already recoded question.
void CSourceQuestionnaire::AddRecodedQuestions(const CRecodage& recode, ObArray<CQuestionAna>& questions) {
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const CQuestionAna& q = *questions[i];
    if (q.GetCodeQuestion() != recode.m_questionCode || q.m_regroupingCode != recode.m_sourceId ||
        !recode.AppliesTo(q))
      continue;
    auto copy = std::make_unique<CQuestionAna>(q);
    // A source allowing 3 answers with a factor of 2 gives a limit of 6 and a multiple question.
    std::int32_t answers = q.GetNbMaxReponse() * recode.GetAnswerFactor(q);
    copy->m_maxResponses = static_cast<std::int16_t>(answers);
    copy->m_multiple = answers != 1;
    copy->NameAsRecodeOf(q, recode.m_label);
    copy->m_level = static_cast<std::int16_t>(q.GetLevel() + 1);
    copy->m_regroupingCode = recode.m_id;
    copy->SetRecodage(&recode);
    copy->m_allowDK = false;
    // Receives the source's "don't know" flag, since the copy's own has just been cleared.
    recode.PrepareDerived(*copy, q.m_allowDK ? 1 : 0);
    questions.insert(questions.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(copy));
    // Steps over the copy just inserted, so the loop goes on with the next original entry.
    ++i;
  }
}

// Works on the definition held by each question, the copy attached by BuildResponses. For kind 13
// the responses are filled from the source first; Bind then resolves both sources for whatever
// kind.
void CSourceQuestionnaire::BindComputedQuestions(ObArray<CQuestionAna>& questions) {
  for (auto& q : questions) {
    CQuestionCalculee* d = q->GetQuestionCalculee();
    if (!d) continue;
    if (d->m_kind == 13) d->PrepareResponses(*q);
    d->Bind(*m_etude);
  }
}

}  // namespace zizuzoz
