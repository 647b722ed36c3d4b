// Loop inversion around a closed question or a nested loop: the new
// questions go into a copy of the questionnaire, which is saved with every
// interview's new answers in one change of the survey.
#include "tools/dataops/MergeSurveyInvert.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "tools/dataops/Restructure.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/Progress.h"

namespace nuvratools {
namespace {

// Turns loops inside out by adding new questions behind the chosen loop and filling them from the
// existing answers. InvertLoop checks the selection and passes it to one of two methods: one for a
// closed question inside the loop, one for a loop nested in it. Each builds the new questions in a
// working copy of the questionnaire and defines a fill function that rewrites one interview, then
// hands both to RunRestructure. Old codes reach the new questions through TranslateResponseCode,
// which pairs the two code lists by position. Lists of enclosing loops run from the innermost
// outwards throughout.
constexpr const char* kPickClosedInLoop =
    "Veuillez sélectionner une question fermée appartenant à une boucle!";
constexpr const char* kPickParentLoop = "Veuillez sélectionner une boucle parente fermée!";
// A survey file's loops are stored one column per item up to this count.
constexpr int kFileLoopItems = 200;

// The item codes of a loop (a counter loop counts 1..n) or the response
// codes of a question.
std::vector<std::int32_t> ItemCodes(const CQuestion& q) {
  std::vector<std::int32_t> codes;
  if (q.EstBoucle() && q.GetTypeQuestion() == nuv::kLoopCounter) {
    // A counter loop's items are simply its iteration numbers, up to m_maxResponses.
    for (int i = 1; i <= q.m_maxResponses; ++i) codes.push_back(i);
  } else {
    q.GetAllModalityCodes(codes, true);
  }
  return codes;
}

// Responses for a new question standing for `source`'s items: copies of
// its responses, or "1".."n" for a counter loop; ids after the last. With
// `linked`, a linked loop's items (the responses of the question it is
// linked to) are copied after its own: the new question has no link.
void AddItemResponses(CQuestion& copy, const CQuestion& source, CQuestionnaire& q,
                      bool linked = false) {
  // New ids continue after the last one used in q, which must be the questionnaire that will
  // receive the copy.
  std::int32_t next = q.m_lastResponseId + 1;
  if (source.EstBoucle() && source.GetTypeQuestion() == nuv::kLoopCounter) {
    for (int i = 1; i <= source.m_maxResponses; ++i) {
      auto r = std::make_unique<CModalite>(next++, std::to_string(i));
      r->SetQuestion(&copy);
      for (int l = 0; l < q.GetLanguageCount(); ++l)
        r->SetLocalisedShortCaption(q.GetLanguage(l).GetId(), std::to_string(i));
      copy.AddModalite(std::move(r));
    }
    // next is already one too far after the loop. With a last id of 40 and three items, the ids
    // are 41 to 43, next is 44 and 43 is stored.
    q.m_lastResponseId = next - 1;
    return;
  }
  ObArray<CModalite> items;
  source.DonnerModalites(items, linked);
  // These are plain pointers into items, which therefore has to outlive the copying.
  std::vector<const CModalite*> responses;
  for (const auto& item : items) responses.push_back(item.get());
  CopyResponsesToQuestion(copy, next, responses, q);
}

// Hands out shortcuts for new questions. used must first be filled with the shortcuts already in
// the questionnaire; each result is added, so two new questions cannot get the same one.
struct SNewQuestions {
  CShortcutSet used;
  std::string Unique(const std::string& wanted) {
    std::string out;
    CQuestionnaire::MakeShortcutUnique(wanted, out, used, 50);
    used.insert(out);
    return out;
  }
};

// Whether every iteration around the slot is chosen, with the iteration
// slots (innermost first).
bool Reached(const CMasqueSaisie& m, int slot, CListe& iterations) {
  // The list is emptied first, and a slot outside any loop counts as reached with an empty list.
  // Callers therefore also compare its size with the number of loops they expect.
  iterations.clear();
  m.EstReponseDansBoucles(slot, iterations);
  for (const int it : iterations)
    if (!m.GetReponse(it).EstTypeReponseLisible()) return false;
  return true;
}

}  // namespace

// Finds the copy's code standing at the same position as code in the source's list. With source
// codes 3, 7, 9 and copy codes 21, 22, 23, the code 7 becomes 22. A code without a partner returns
// false and leaves out at kCodeEmpty.
bool TranslateResponseCode(std::int32_t code, ResponseCodeCache& cache, const CQuestion& source,
                           const CQuestion& copy, std::int32_t& out) {
  // The cache key is the copy's question code alone, so a given copy must be asked about with the
  // same source each time.
  auto found = cache.find(copy.GetCodeQuestion());
  if (found == cache.end()) {
    // The no-answer and other-specify codes stand for themselves. They go in first, and emplace
    // does not overwrite them.
    std::map<std::int32_t, std::int32_t> map{{nuv::kCodeNoAnswer, nuv::kCodeNoAnswer},
                                             {nuv::kCodeOtherSpecify, nuv::kCodeOtherSpecify}};
    const std::vector<std::int32_t> from = ItemCodes(source), to = ItemCodes(copy);
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) map.emplace(from[i], to[i]);
    found = cache.emplace(copy.GetCodeQuestion(), std::move(map)).first;
  }
  out = nuv::kCodeEmpty;
  const auto hit = found->second.find(code);
  if (hit == found->second.end()) return false;
  out = hit->second;
  return true;
}

// Requires the target to lie inside the chosen loop, at any depth. A target that is not a loop
// must have responses.
bool CMergeSurveyInvert::InvertLoop(const CToolsData& source, int target,
                                    const std::string& targetShortcut, int loop,
                                    const std::string& loopShortcut, bool hide,
                                    std::string& error) {
  m_messages.clear();
  const CQuestionnaire& q = *source.GetQuestionnaire();
  // Sets both the caller's error text and the object's last error, so the two agree.
  const auto fail = [&](const char* text) {
    error = text;
    m_lastError = text;
    return false;
  };
  if (target < 0 || target >= q.GetNbreQuestion())
    return fail("Veuillez sélectionner au moins une question!");
  if (loop < 0 || loop >= q.GetNbreQuestion() || !q.GetQuestion(loop).EstBoucle())
    return fail("Veuillez sélectionner une boucle!");
  CListe chain;
  if (!q.IsQuestionInLoop(target, chain)) return fail(kPickClosedInLoop);
  if (std::find(chain.begin(), chain.end(), loop) == chain.end()) return fail(kPickParentLoop);
  const CQuestion& t = q.GetQuestion(target);
  if (!t.EstBoucle()) {
    if (!t.EstAModalite()) return fail(kPickParentLoop);
    return InvertLoopOnClosedQuestion(source, target, targetShortcut, loop, loopShortcut, hide,
                                      error);
  }
  return InvertNestedLoops(source, target, targetShortcut, loop, loopShortcut, hide, error);
}

using FillInterview = std::function<void(CMasqueSaisie&)>;

// Makes a loop over the closed question's responses, copies any loops between the chosen one and
// the question inside it, and puts a multiple question listing the chosen loop's items innermost.
// If items 1 and 2 of the loop were both answered 5, the new iteration for 5 lists the copies of 1
// and 2.
bool CMergeSurveyInvert::InvertLoopOnClosedQuestion(const CToolsData& source, int target,
                                                    const std::string& targetShortcut, int loop,
                                                    const std::string& loopShortcut, bool hide,
                                                    std::string& error) {
  if (m_progress) m_progress->SetText("Création des questions");
  PumpMessages();
  CQuestionnaire work(*source.GetQuestionnaire());
  const CQuestionnaire& q = *source.GetQuestionnaire();
  CListe chainList;
  q.IsQuestionInLoop(target, chainList);
  const std::vector<int> chain(chainList.begin(), chainList.end());
  // chain[k] is the chosen loop, so k is also the number of loops between it and the closed
  // question. InvertLoop has checked that the loop is in the chain.
  const int k = static_cast<int>(std::find(chain.begin(), chain.end(), loop) - chain.begin());
  SNewQuestions names;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) names.used.insert(q.GetQuestion(i).GetShortcut());
  const bool file = source.GetSourceType() == CToolsData::questionnaireFile;
  // The new loops, outermost first: from the closed question, then from
  // the loops inside the chosen one; sources[j] is what new question j copies.
  std::vector<int> sources, created;
  // Inserting behind the whole block of the chosen loop keeps the positions up to its end valid in
  // both questionnaires, so target and loop can be used as they are in either.
  int at = loop + q.GetSubQuestionCount(loop) + 1;
  std::int16_t level = q.GetQuestion(loop).GetLevel();
  for (int r = k; r >= 0; --r) {
    // With k = 2 the copies are made from the target, chain[1] and chain[0], which are then
    // created[0], created[1] and created[2].
    const int from = r == k ? target : chain[static_cast<std::size_t>(r)];
    const CQuestion& original = q.GetQuestion(from);
    const std::string wanted =
        r == k && !targetShortcut.empty() ? targetShortcut : original.GetShortcut();
    auto copy =
        std::make_unique<CQuestion>(nuv::kElementLoop, nuv::kLoopPreliminary, names.Unique(wanted));
    copy->SetCodeQuestion(++work.m_lastQuestionId);
    // Each new loop is one level deeper than the one before, which nests them; the multiple
    // question then takes the next level.
    copy->SetLevel(level++);
    copy->m_created = 1;
    CopyLocalisedCaptions(*copy, original);
    AddItemResponses(*copy, original, work, true);
    // In a survey file the loop runs over at most kFileLoopItems items, even when more responses
    // were copied.
    copy->m_maxResponses = static_cast<std::int16_t>(
        file ? std::min(copy->GetNbreModalite(), kFileLoopItems) : copy->GetNbreModalite());
    work.InsertQuestion(at, std::move(copy));
    sources.push_back(from);
    created.push_back(at++);
  }
  const CQuestion& chosen = q.GetQuestion(loop);
  auto multiple = std::make_unique<CQuestion>(
      nuv::kElementQuestion, nuv::kTypeClosed,
      names.Unique(loopShortcut.empty() ? chosen.GetShortcut() : loopShortcut));
  multiple->SetCodeQuestion(++work.m_lastQuestionId);
  multiple->SetLevel(level);
  multiple->m_created = 1;
  multiple->m_multiple = true;
  CopyLocalisedCaptions(*multiple, chosen);
  AddItemResponses(*multiple, chosen, work, true);
  // The maximum is kept at 1 or more, even for a loop without items.
  multiple->m_maxResponses = static_cast<std::int16_t>(std::max(1, multiple->GetNbreModalite()));
  work.InsertQuestion(at, std::move(multiple));
  sources.push_back(loop);
  created.push_back(at);
  const int multipleIndex = at;
  if (hide) work.GetAdrQuestion(loop)->m_visibleAnalysis = false;
  work.PreparerSaisie();

  CListe multipleLoops;
  work.IsQuestionInLoop(multipleIndex, multipleLoops);
  // Shared by all interviews of the run, so each pair of code lists is matched only once.
  ResponseCodeCache cache;
  const auto copyOf = [&](std::size_t j) -> const CQuestion& {
    return work.GetQuestion(created[j]);
  };
  const FillInterview fill = [&](CMasqueSaisie& m) {
    CListe its;
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      const CReponse& answer = m.GetReponse(s);
      // Slots of the new questions, which this pass may add, have other question positions and are
      // passed over.
      if (answer.IsIteration() || answer.GetQuestionIndex() != target) continue;
      if (!answer.EstTypeReponseLisible() || answer.GetCodes().empty() || !Reached(m, s, its))
        continue;
      if (its.size() != chain.size()) continue;
      // Innermost first: the copies of the loops inside the chosen one,
      // the new loop of the closed question, then the loops outside.
      std::vector<std::int32_t> codes(chain.size());
      bool ok = true;
      for (std::size_t j = 0; j < chain.size() && ok; ++j) {
        const std::int32_t item = m.GetReponse(its[j]).m_iterationCode;
        // chain[j] was copied as created[k - j], since the copies were made from the outside in.
        // Loops from the chosen one outwards are not translated here; those outside it were not
        // copied, so their codes stay valid.
        if (static_cast<int>(j) < k)
          ok = TranslateResponseCode(item, cache, q.GetQuestion(chain[j]),
                                     copyOf(static_cast<std::size_t>(k) - j), codes[j]);
        else
          codes[j] = item;
      }
      // The code under which the multiple question lists this iteration's item of the chosen loop.
      std::int32_t record = 0;
      if (!ok ||
          !TranslateResponseCode(m.GetReponse(its[static_cast<std::size_t>(k)]).m_iterationCode,
                                 cache, chosen, copyOf(created.size() - 1), record))
        continue;
      // A copy, so the loop below does not read through answer while FindAndPrepareResponse works
      // on the interview.
      const std::vector<std::int32_t> given = answer.GetCodes();
      for (const std::int32_t c : given) {
        std::int32_t item = 0;
        if (!TranslateResponseCode(c, cache, q.GetQuestion(target), copyOf(0), item)) continue;
        CListe keys;
        // The keys follow the order of multipleLoops: the inner copies, then the response given,
        // then the outer loops. The chosen loop's own item is left out because it has become the
        // answer.
        for (int j = 0; j < k; ++j) keys.push_back(codes[static_cast<std::size_t>(j)]);
        keys.push_back(item);
        for (std::size_t j = static_cast<std::size_t>(k) + 1; j < codes.size(); ++j)
          keys.push_back(codes[j]);
        const int slot = m.FindAndPrepareResponse(multipleIndex, keys, multipleLoops);
        if (slot < 0) continue;
        CReponse& into = *m.GetAdrReponse(slot);
        // Several iterations of the chosen loop can lead to the same slot, so the codes listed so
        // far are kept and the new one is added once.
        std::vector<std::int32_t> listed = into.GetCodes();
        if (std::find(listed.begin(), listed.end(), record) == listed.end())
          listed.push_back(record);
        into.SetReponseAModalite(listed);
        into.SetState(CReponse::kAnswered);
      }
    }
  };
  dataops::SRestructure run;
  run.work = &work;
  run.created = created;
  run.caption = "Boucle en construction";
  run.fill = fill;
  // RunRestructure gets pointers and references to locals here, so the work has to be done within
  // this call.
  if (!dataops::RunRestructure(m_progress, source, run, error)) {
    m_lastError = error;
    return false;
  }
  return true;
}

// Copies the whole block of the chosen loop with the two loops exchanged: the copy of the target
// comes outermost and the copy of the chosen loop takes the target's place. The questions between
// and inside keep their order.
bool CMergeSurveyInvert::InvertNestedLoops(const CToolsData& source, int target,
                                           const std::string& targetShortcut, int loop,
                                           const std::string& loopShortcut, bool hide,
                                           std::string& error) {
  if (m_progress) m_progress->SetText("Création des questions");
  PumpMessages();
  const CQuestionnaire& q = *source.GetQuestionnaire();
  CQuestionnaire work(q);
  SNewQuestions names;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) names.used.insert(q.GetQuestion(i).GetShortcut());
  // Both ends are the position of the last question in the block, so the ranges include them.
  const int blockEnd = loop + q.GetSubQuestionCount(loop);
  const int innerEnd = target + q.GetSubQuestionCount(target);
  const std::int16_t loopLevel = q.GetQuestion(loop).GetLevel(),
                     targetLevel = q.GetQuestion(target).GetLevel();
  std::map<int, int> copyIndex;  // source position -> position of its copy
  std::vector<int> created;
  int at = blockEnd + 1;
  for (int i = loop; i <= blockEnd; ++i) {
    // In the chosen loop's place the copy is made from the target, and
    // the other way round.
    const int from = i == loop ? target : i == target ? loop : i;
    std::unique_ptr<CQuestion> copy = q.GetQuestion(from).Clone();
    copy->SetCodeQuestion(++work.m_lastQuestionId);
    std::string wanted = copy->GetShortcut();
    // The wanted shortcuts follow the question copied, not the place: targetShortcut names the new
    // outer loop, loopShortcut the new inner one.
    if (i == loop && !targetShortcut.empty()) wanted = targetShortcut;
    if (i == target && !loopShortcut.empty()) wanted = loopShortcut;
    copy->SetShortcut(names.Unique(wanted));
    // The level belongs to the place in the block, so the two exchanged copies take each other's
    // level.
    if (i == loop) copy->SetLevel(loopLevel);
    if (i == target) copy->SetLevel(targetLevel);
    while (copy->GetNbreModalite() > 0) copy->RemoveModalite(copy->GetNbreModalite() - 1);
    // The cloned responses were removed above and are added again with new ids. A counter loop
    // gets none, as its items are only numbers.
    if (!(copy->EstBoucle() && copy->GetTypeQuestion() == nuv::kLoopCounter))
      AddItemResponses(*copy, q.GetQuestion(from), work);
    // The clone still carries the source question's table and field numbers, which are cleared so
    // that the two do not share storage.
    copy->m_responseTable = 0;
    copy->m_responseField = 0;
    copy->m_levelTable = 0;
    copy->SetAdditionalTables("");
    copy->m_created = 1;
    work.InsertQuestion(at, std::move(copy));
    copyIndex[from] = at;
    created.push_back(at++);
  }
  if (hide) work.GetAdrQuestion(loop)->m_visibleAnalysis = false;
  work.PreparerSaisie();

  ResponseCodeCache cache;
  const FillInterview fill = [&](CMasqueSaisie& m) {
    CListe its, chain;
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      const CReponse& answer = m.GetReponse(s);
      const int x = answer.GetQuestionIndex();
      // Only answers to questions inside the target loop are copied. Slots of the new questions
      // lie beyond innerEnd and are passed over.
      if (answer.IsIteration() || x <= target || x > innerEnd) continue;
      if (!answer.EstTypeReponseLisible() ||
          (answer.GetCodes().empty() && answer.GetReponse().empty()))
        continue;
      // Loop questions are not copied as answers; their iterations are addressed through the keys
      // given to FindAndPrepareResponse.
      if (q.GetQuestion(x).EstBoucle() || !Reached(m, s, its)) continue;
      q.IsQuestionInLoop(x, chain);
      if (its.size() != chain.size()) continue;
      const int copyOfX = copyIndex.at(x);
      CListe newChain;
      work.IsQuestionInLoop(copyOfX, newChain);
      if (newChain.size() != chain.size()) continue;
      // The copy's loops, innermost first, are the copies of the source's
      // loops with the chosen loop and the target exchanged.
      CListe keys;
      bool ok = true;
      for (std::size_t j = 0; j < chain.size() && ok; ++j) {
        const int level = chain[j];
        // For the two exchanged loops the item comes from the other one's iteration. With item 3
        // of the target inside item 8 of the loop, the first key is the code for 8 and the second
        // the code for 3.
        const int other = level == target ? loop : level == loop ? target : level;
        std::size_t from = j;
        if (level == target || level == loop)
          from = static_cast<std::size_t>(std::find(chain.begin(), chain.end(), other) -
                                          chain.begin());
        const int sourceLoop = chain[from];
        const std::int32_t item = m.GetReponse(its[from]).m_iterationCode;
        const auto copied = copyIndex.find(sourceLoop);
        std::int32_t code = item;
        // A loop outside the block has no copy, so its item code is used unchanged.
        if (copied != copyIndex.end())
          ok = TranslateResponseCode(item, cache, q.GetQuestion(sourceLoop),
                                     work.GetQuestion(copied->second), code);
        keys.push_back(code);
      }
      if (!ok) continue;
      const int slot = m.FindAndPrepareResponse(copyOfX, keys, newChain);
      if (slot < 0) continue;
      CReponse& into = *m.GetAdrReponse(slot);
      const CQuestion& question = q.GetQuestion(x);
      if (question.EstAModalite()) {
        std::vector<std::int32_t> codes;
        // Codes with no partner in the copy are dropped, while the answer's text is carried over
        // in either branch.
        for (const std::int32_t c : answer.GetCodes()) {
          std::int32_t out = 0;
          if (TranslateResponseCode(c, cache, question, work.GetQuestion(copyOfX), out))
            codes.push_back(out);
        }
        into.SetReponseAModalite(codes);
        into.SetReponse(answer.GetReponse());
      } else {
        into.SetReponse(answer.GetReponse());
      }
      // Taking over the state keeps the difference between the kinds of answered slots.
      into.SetState(answer.GetState());
    }
    // A counter loop runs its first n iterations: one reached at item n
    // holds the items before it too.
    for (int s = 0; s < m.GetNbreReponse(); ++s) {
      CReponse& r = *m.GetAdrReponse(s);
      // Positions up to blockEnd are the original loops and what comes before them, and these are
      // left as they were.
      if (r.IsIteration() || r.GetQuestionIndex() <= blockEnd || r.GetCodes().empty()) continue;
      const CQuestion& question = work.GetQuestion(r.GetQuestionIndex());
      if (!question.EstBoucle() || question.GetTypeQuestion() != nuv::kLoopCounter) continue;
      const std::int32_t last = *std::max_element(r.GetCodes().begin(), r.GetCodes().end());
      std::vector<std::int32_t> items;
      // If only item 3 was reached, the loop ends up with items 1, 2 and 3, and the iterations of
      // 1 and 2 are marked as stored.
      for (std::int32_t item = 1; item <= last; ++item) {
        items.push_back(item);
        // Items count from 1 and iteration positions from 0.
        const int it = m.DonnerPositionIteration(s, item - 1);
        // Only iterations not yet chosen are changed, so those that already hold a state keep it.
        if (it >= 0 && !m.GetReponse(it).EstTypeReponseLisible()) {
          m.GetAdrReponse(it)->SetState(CReponse::kStored);
          m.GetAdrReponse(it)->SetReponseAModalite(m.GetReponse(it).m_iterationCode);
        }
      }
      r.SetReponseAModalite(items);
    }
  };
  dataops::SRestructure run;
  run.work = &work;
  run.created = created;
  run.caption = "Boucle en construction";
  run.fill = fill;
  if (!dataops::RunRestructure(m_progress, source, run, error)) {
    m_lastError = error;
    return false;
  }
  return true;
}

}  // namespace nuvratools
