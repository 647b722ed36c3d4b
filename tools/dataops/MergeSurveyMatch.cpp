// The pairing of two questionnaires' questions and responses (by position,
// by shortcut and entry code, by internal ids), its report, and the copy of
// an interview's answers through it.
#include <algorithm>
#include <cstdio>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "tools/dataops/MergeSurvey.h"

namespace nuvratools {
namespace {

// Stores one response pair in both directions: byTarget gives the source response for a target
// one, bySource the reverse. A later call with the same key overwrites the earlier one, so with
// repeated codes the two maps need not be inverses: the pairs (0,0) then (1,0) leave bySource with
// both entries, but byTarget with 0 to 1 only.
void Pair(std::map<int, std::map<int, int>>& byTarget, std::map<int, std::map<int, int>>& bySource,
          int s, int t, int a, int b) {
  byTarget[t][b] = a;
  bySource[s][a] = b;
}

// Asks find for the source partner of a target question, a negative index meaning none, and keeps
// the pair only when the enclosing loops are paired and the kinds agree. The loop test reads
// sourceToTarget while it is being filled, so the order of the walk matters. If two target
// questions find the same source question, sourceToTarget keeps the later one and targetToSource
// keeps both.
template <class Find, class Responses>
void MatchInTwoPasses(CMergeSurvey& engine, const CQuestionnaire& source,
                      const CQuestionnaire& target, QuestionnaireMatch& match, Find find,
                      Responses responses) {
  // Loops first, so that the loop test of the questions inside finds them.
  for (const bool loops : {true, false}) {
    for (int j = 0; j < target.GetNbreQuestion(); ++j) {
      const CQuestion& t = target.GetQuestion(j);
      if (t.EstBoucle() != loops) continue;
      const int s = find(t);
      if (s < 0) continue;
      const CQuestion& from = source.GetQuestion(s);
      if (!CMergeSurvey::AreLoopsMatched(j, target, s, source, match.sourceToTarget) ||
          !CMergeSurvey::AreQuestionsCompatible(t, from))
        continue;
      match.sourceToTarget[s] = j;
      match.targetToSource[j] = s;
      // Responses are paired only once the questions are, so a rejected question leaves no entry
      // in the response maps.
      if (t.EstAModalite()) responses(s, j, from, t);
    }
  }
  (void)engine;
}

}  // namespace

// Maps entry codes to response positions. CopyMatchedAnswers later uses these positions as indexes
// into the DonnerCodeModalites lists, so both must give the responses in the same order. When two
// responses share a code, the later position stays.
void BuildEntryCodeIndex(const CQuestion& question, std::map<std::string, int>& index) {
  index.clear();
  std::vector<std::string> codes;
  int width = 0;
  const bool numeric = question.GetExportEntryCodes(codes, width, "0", "", true);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (!numeric) {
      index[codes[i]] = static_cast<int>(i);
      continue;
    }
    // A number is filed under two keys, padded and plain, so that questionnaires with different
    // code widths still meet: 7 gives "07" and "7" at width 2, "007" and "7" at width 3, and "7"
    // is common to both.
    const long v = CStaticTools::ToLong(codes[i]);
    char padded[64];
    // The cap of 40 keeps the padded text within the 64 bytes whatever width the question reports.
    std::snprintf(padded, sizeof padded, "%0*ld", std::min(width, 40), v);
    index[padded] = static_cast<int>(i);
    index[std::to_string(v)] = static_cast<int>(i);
  }
}

// Pairs index i with index i for the target's whole length, chapters and loops included, and
// responses position by position. Nothing is compared, so the result has a meaning only for
// questionnaires with the same questions in the same order. Positions beyond the source's own
// lists are harmless, since the copy starts from answers the source has.
void CMergeSurvey::MatchQuestionsByPosition(const CQuestionnaire& source,
                                            const CQuestionnaire& target,
                                            QuestionnaireMatch& match) {
  (void)source;
  for (int i = 0; i < target.GetNbreQuestion(); ++i) {
    match.sourceToTarget[i] = i;
    match.targetToSource[i] = i;
    const CQuestion& t = target.GetQuestion(i);
    if (!t.EstAModalite()) continue;
    std::vector<std::int32_t> codes;
    t.DonnerCodeModalites(codes, true);
    for (std::size_t k = 0; k < codes.size(); ++k)
      Pair(match.targetResponses, match.sourceResponses, i, i, static_cast<int>(k),
           static_cast<int>(k));
  }
}

// Questions pair by shortcut and their responses by entry code, so the internal ids and codes of
// the two questionnaires may differ.
void CMergeSurvey::MatchQuestionsByShortcut(const CQuestionnaire& source,
                                            const CQuestionnaire& target,
                                            QuestionnaireMatch& match) {
  MatchInTwoPasses(
      *this, source, target, match,
      [&](const CQuestion& t) { return source.FindQuestionByShortcut(t.GetShortcut()); },
      [&](int s, int j, const CQuestion& from, const CQuestion& t) {
        MatchResponsesByEntryCode(s, j, from, t, match);
      });
}

void CMergeSurvey::MatchQuestionsById(const CQuestionnaire& source, const CQuestionnaire& target,
                                      QuestionnaireMatch& match) {
  MatchInTwoPasses(
      *this, source, target, match,
      [&](const CQuestion& t) {
        // The index counts only when the id was found; otherwise -1 tells MatchInTwoPasses that
        // there is no partner.
        int index = -1;
        return source.FindQuestionById(t.GetCodeQuestion(), index) ? index : -1;
      },
      [&](int s, int j, const CQuestion& from, const CQuestion& t) {
        MatchResponsesByCode(s, j, from, t, match);
      });
}

// Two questions are compatible when they share at least one kind, because CopyMatchedAnswers moves
// an answer either as response codes or as a plain value and does not convert between the two.
// Chapters hold no answer and are refused first. The order of the arguments does not matter.
bool CMergeSurvey::AreQuestionsCompatible(const CQuestion& a, const CQuestion& b) {
  if (a.EstChapitre() || b.EstChapitre()) return false;
  // Counter loops have no responses, yet their questions must find their
  // partners inside them.
  if (a.EstBoucle() && b.EstBoucle() && a.GetTypeQuestion() == nuv::kLoopCounter &&
      b.GetTypeQuestion() == nuv::kLoopCounter)
    return true;
  return (a.EstOuverte() && b.EstOuverte()) || (a.EstDate() && b.EstDate()) ||
         (a.EstNumeriqueLibre() && b.EstNumeriqueLibre()) || (a.EstAModalite() && b.EstAModalite());
}

// Both questions must stand under the same number of loops, and these must be paired with each
// other level by level. With source loops 2 and 5 and target loops 3 and 7, the map must hold 2 to
// 3 and 5 to 7. Two questions outside loops pass, both lists being empty. The enclosing loops must
// already be in sourceToTarget.
bool CMergeSurvey::AreLoopsMatched(int targetIndex, const CQuestionnaire& target, int sourceIndex,
                                   const CQuestionnaire& source,
                                   const std::map<int, int>& sourceToTarget) {
  CListe targetLoops, sourceLoops;
  target.IsQuestionInLoop(targetIndex, targetLoops);
  source.IsQuestionInLoop(sourceIndex, sourceLoops);
  // Equal lengths also keep targetLoops[p] in range below.
  if (targetLoops.size() != sourceLoops.size()) return false;
  for (std::size_t p = 0; p < sourceLoops.size(); ++p) {
    const auto found = sourceToTarget.find(sourceLoops[p]);
    if (found == sourceToTarget.end() || found->second != targetLoops[p]) return false;
  }
  return true;
}

// Pairs the responses whose keys occur in both indexes. Responses without a common key get no
// entry, which makes WriteMatchReport list them and the translation drop their codes.
void CMergeSurvey::MatchResponsesByEntryCode(int sourceIndex, int targetIndex,
                                             const CQuestion& source, const CQuestion& target,
                                             QuestionnaireMatch& match) {
  std::map<std::string, int> from, to;
  BuildEntryCodeIndex(source, from);
  BuildEntryCodeIndex(target, to);
  for (const auto& [key, a] : from) {
    const auto b = to.find(key);
    if (b != to.end())
      Pair(match.targetResponses, match.sourceResponses, sourceIndex, targetIndex, a, b->second);
  }
  for (const auto& [key, b] : to) {
    const auto a = from.find(key);
    if (a != from.end())
      Pair(match.targetResponses, match.sourceResponses, sourceIndex, targetIndex, a->second, b);
  }
}

// Pairs responses by internal code, with the first equal code winning within each search. Two
// passes are needed because a code can be repeated on either side.
void CMergeSurvey::MatchResponsesByCode(int sourceIndex, int targetIndex, const CQuestion& source,
                                        const CQuestion& target, QuestionnaireMatch& match) {
  std::vector<std::int32_t> s, t;
  source.DonnerCodeModalites(s, true);
  target.DonnerCodeModalites(t, true);
  for (std::size_t a = 0; a < s.size(); ++a)
    for (std::size_t b = 0; b < t.size(); ++b)
      if (t[b] == s[a]) {
        Pair(match.targetResponses, match.sourceResponses, sourceIndex, targetIndex,
             static_cast<int>(a), static_cast<int>(b));
        break;
      }
  // Gives repeated target codes a partner too. With source codes {5} and target codes {5,5}, the
  // first pass pairs only target 0; this one adds target 1, which would otherwise be reported as
  // unmatched, and source 0 then points to target 1, the last pair written.
  for (std::size_t b = 0; b < t.size(); ++b)
    for (std::size_t a = 0; a < s.size(); ++a)
      if (s[a] == t[b]) {
        Pair(match.targetResponses, match.sourceResponses, sourceIndex, targetIndex,
             static_cast<int>(a), static_cast<int>(b));
        break;
      }
}

// Serves either side: q is the questionnaire to report on, and both maps must be keyed by its own
// question and response positions. The text is appended to report, not replaced, so the reports of
// both sides can share one string. The return value is the number of errors in this call.
int CMergeSurvey::WriteMatchReport(std::string& report, const CQuestionnaire& q,
                                   const std::map<int, int>& questions,
                                   const std::map<int, std::map<int, int>>& responses,
                                   const std::string& caption, const std::string& surveyPath) {
  const auto line = [&](const char* format, const std::string& a, const std::string& b = {}) {
    // The texts are bounded: a shortcut or caption of any length stays whole.
    std::string text = format;
    const std::size_t first = text.find("%s");
    if (first != std::string::npos) text.replace(first, 2, a);
    // The search resumes after the inserted text, so a "%s" inside a caption or shortcut is not
    // taken for the second placeholder.
    const std::size_t second = text.find("%s", first == std::string::npos ? 0 : first + a.size());
    if (second != std::string::npos) text.replace(second, 2, b);
    report += text;
  };
  line("***  \"%s\" fichier : '%s' ***\r\n", caption, surveyPath);
  int errors = 0;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    if (!questions.count(i)) {
      if (question.EstChapitre()) continue;
      line("Question '%s' n'a pas été matchée\r\n", question.GetShortcut());
      ++errors;
      continue;
    }
    if (!question.EstAModalite()) continue;
    const auto inner = responses.find(i);
    // A question without any paired response counts as one error, not as one for each of its
    // responses.
    if (inner == responses.end()) {
      line("Question '%s': aucune réponse matchée\r\n", question.GetShortcut());
      ++errors;
      continue;
    }
    ObArray<CModalite> list;  // copies, owned here
    question.DonnerModalites(list, true);
    for (std::size_t k = 0; k < list.size(); ++k) {
      if (inner->second.count(static_cast<int>(k))) continue;
      line("Question '%s': réponse '%s' pas matchée\r\n", question.GetShortcut(),
           list[k]->GetShortCaption(q.GetCurrentLanguage()));
      ++errors;
    }
  }
  report += std::to_string(errors) + " erreur(s) dans \"" + caption + "\"\r\n\r\n";
  return errors;
}

// Fills map with source text id to target text id for the other-specify texts of paired questions,
// creating in the target those it lacks. It has to run before the answers are copied, because the
// code translation reads the map. On a failed save it stops, and the texts already added stay in
// target and map.
bool CMergeSurvey::MapSemiOpenResponses(const CQuestionnaire& source, CQuestionnaire& target,
                                        const std::map<int, int>& sourceToTarget,
                                        CDBStructure& store, SemiOpenMap& map) {
  const std::uint32_t sourceLanguage = source.GetCurrentLanguage(),
                      targetLanguage = target.GetCurrentLanguage();
  for (const auto& [b, j] : sourceToTarget) {
    // The pairs may come from matching by position, where an index can exceed the shorter
    // questionnaire.
    if (b < 0 || b >= source.GetNbreQuestion() || j < 0 || j >= target.GetNbreQuestion()) continue;
    const CQuestion& from = source.GetQuestion(b);
    if (!from.EstAModalite() || !from.EstSemiOuverte()) continue;
    CQuestion& to = *target.GetAdrQuestion(j);
    for (int o = 0; o < from.GetSemiOpenCount(); ++o) {
      const CSemiOpen& text = from.GetSemiOpen(o);
      const std::string& caption = text.GetShortCaption(sourceLanguage);
      // Zero stands for "not found", here and in the translation, so it cannot be the id of a real
      // text.
      std::int32_t mine = 0;
      // Texts added earlier in this loop are searched as well, so two source texts with the same
      // caption end up sharing one target text.
      for (int k = 0; k < to.GetSemiOpenCount(); ++k)
        if (to.GetSemiOpen(k).GetShortCaption(targetLanguage) == caption)
          mine = to.GetSemiOpen(k).GetId();
      if (mine == 0) {
        auto added = text.CloneSemiOpen();
        added->SetId(0);
        added->SetQuestion(&to);
        added->m_questionId = to.GetCodeQuestion();
        added->m_afterQuestionId = 0;
        added->SetShortCaption(targetLanguage, caption);
        if (!store.SaveSemiOpenResponses({added.get()}, target)) return Fail(store.GetLastError());
        // The id is zero until the save has given it a value, and it must be read before the next
        // statement hands the object over to the question.
        mine = added->GetId();
        to.AddSemiOpen(std::move(added));
      }
      map[text.GetId()] = mine;
    }
  }
  return true;
}

// Rewrites source codes as target codes. Below -3 a code is a negated text id: -57 looks up 57 and
// becomes -12 if the map gives 12, or -3 if it gives nothing. -3 and -1 pass unchanged. Other
// codes go through their position: with source codes {10,20}, target codes {7,8} and position 0
// paired to 1, 10 becomes 8 and 20 is dropped. The result can therefore be shorter, even empty.
void CMergeSurvey::TranslateResponseCodes(std::vector<std::int32_t>& codes, int sourceIndex,
                                          const CQuestion& source, const CQuestion& target,
                                          const std::map<int, std::map<int, int>>& responses,
                                          SemiOpenMap& map) {
  std::vector<std::int32_t> s, t, out;
  source.DonnerCodeModalites(s, true);
  target.DonnerCodeModalites(t, true);
  const auto inner = responses.find(sourceIndex);
  for (const std::int32_t c : codes) {
    if (c < -3) {
      const std::int32_t mine = map[-c];
      out.push_back(mine != 0 ? -mine : -3);
    } else if (c == -3 || c == -1) {
      out.push_back(c);
    } else if (inner != responses.end()) {
      for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != c) continue;
        const auto j = inner->second.find(static_cast<int>(i));
        if (j != inner->second.end() && j->second >= 0 &&
            static_cast<std::size_t>(j->second) < t.size())
          out.push_back(t[static_cast<std::size_t>(j->second)]);
      }
    }
  }
  codes = std::move(out);
}

// Gives the same result as TranslateResponseCodes, but builds the code pairs of a question once
// and keeps them under the source index alone. One object must therefore serve a single match
// between the same two questionnaires. Text ids are not kept: they are read from map at each call.
void CMergeSurvey::CCodeTranslations::Translate(std::vector<std::int32_t>& codes, int sourceIndex,
                                                 const CQuestion& source, const CQuestion& target,
                                                 const std::map<int, std::map<int, int>>& responses,
                                                 SemiOpenMap& map) {
  // A negative index has no place in the table, so this case takes the uncached way.
  if (sourceIndex < 0) return TranslateResponseCodes(codes, sourceIndex, source, target, responses, map);
  if (static_cast<std::size_t>(sourceIndex) >= m_questions.size()) m_questions.resize(sourceIndex + 1);
  SQuestion& q = m_questions[static_cast<std::size_t>(sourceIndex)];
  if (!q.made) {
    // Set even when no pair results, so that a question without paired responses is not worked out
    // again for the next interview.
    q.made = true;
    std::vector<std::int32_t> s, t;
    source.DonnerCodeModalites(s, true);
    target.DonnerCodeModalites(t, true);
    if (const auto inner = responses.find(sourceIndex); inner != responses.end())
      for (std::size_t i = 0; i < s.size(); ++i) {
        const auto j = inner->second.find(static_cast<int>(i));
        if (j != inner->second.end() && j->second >= 0 && static_cast<std::size_t>(j->second) < t.size())
          q.pairs.emplace_back(s[i], t[static_cast<std::size_t>(j->second)]);
      }
    // The binary search below needs the pairs sorted by source code; the stable sort keeps pairs
    // of a repeated code in position order, as TranslateResponseCodes emits them.
    std::stable_sort(q.pairs.begin(), q.pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  m_out.clear();
  for (const std::int32_t c : codes) {
    if (c < -3) {
      const std::int32_t mine = map[-c];
      m_out.push_back(mine != 0 ? -mine : -3);
    } else if (c == -3 || c == -1) {
      m_out.push_back(c);
    } else {
      auto at = std::lower_bound(q.pairs.begin(), q.pairs.end(), c,
                                 [](const auto& pair, std::int32_t code) { return pair.first < code; });
      for (; at != q.pairs.end() && at->first == c; ++at) m_out.push_back(at->second);
    }
  }
  // Copying instead of moving leaves m_out its memory for the next call.
  codes.assign(m_out.begin(), m_out.end());
}

// For a single interview: the translations last for this call only. A run over many interviews
// should pass its own object to the overload below.
void CMergeSurvey::CopyMatchedAnswers(const CMasqueSaisie& source, const CQuestionnaire& sourceQ,
                                      CMasqueSaisie& target, const CQuestionnaire& targetQ,
                                      const QuestionnaireMatch& match, SemiOpenMap& map) {
  CCodeTranslations translations;
  CopyMatchedAnswers(source, sourceQ, target, targetQ, match, map, translations);
}

// Walks the source's answers and writes each one that has a partner into the target interview.
// Answers that cannot be placed are skipped without an error, and the target keeps what it had
// there. The map must already be filled by MapSemiOpenResponses, or other-specify answers fall
// back to -3.
void CMergeSurvey::CopyMatchedAnswers(const CMasqueSaisie& source, const CQuestionnaire& sourceQ,
                                      CMasqueSaisie& target, const CQuestionnaire& targetQ,
                                      const QuestionnaireMatch& match, SemiOpenMap& map,
                                      CCodeTranslations& translations) {
  for (int k = 0; k < source.GetNbreReponse(); ++k) {
    const CReponse& a = source.GetReponse(k);
    const int index = a.GetQuestionIndex();
    // Iterations and loops are not copied as answers themselves; they are used below to locate the
    // answers inside them.
    if (index < 0 || index >= sourceQ.GetNbreQuestion() || a.IsIteration()) continue;
    const CQuestion& question = sourceQ.GetQuestion(index);
    const auto partner = match.sourceToTarget.find(index);
    if (question.EstBoucle() || partner == match.sourceToTarget.end()) continue;
    const CQuestion& t = targetQ.GetQuestion(partner->second);
    int slot = -1;
    CListe iterations;
    if (source.EstReponseDansBoucles(k, iterations)) {
      // Parallel lists: items[n] is the target's item for the loop loops[n]. Together they name
      // the place of the answer in the target.
      CListe items, loops;
      bool skip = false;
      for (const std::int32_t l : iterations) {
        const CReponse& it = source.GetReponse(l);
        const int loop = it.GetQuestionIndex();
        const auto targetLoop = match.sourceToTarget.find(loop);
        const std::int32_t v = it.GetReponseAModalite();
        if (targetLoop == match.sourceToTarget.end() || v == -2) {
          skip = true;
          break;
        }
        std::vector<std::int32_t> one{v};
        const CQuestion& loopQuestion = sourceQ.GetQuestion(loop);
        // Only loops over responses have codes to translate; a counter loop keeps its iteration
        // value as it is.
        if (loopQuestion.EstAModalite())
          translations.Translate(one, loop, loopQuestion, targetQ.GetQuestion(targetLoop->second),
                                 match.sourceResponses, map);
        // An iteration must lead to exactly one target item. An unpaired response gives none and a
        // repeated code may give several; in both cases the place is undefined and the answer is
        // left out.
        if (one.size() != 1) {
          skip = true;
          break;
        }
        items.Add(one.front());
        loops.Add(targetLoop->second);
      }
      if (skip) continue;
      slot = target.FindAndPrepareResponse(partner->second, items, loops);
    } else {
      slot = target.TrouverCodeQuestion(t.GetCodeQuestion(), 2, -1);
    }
    if (slot < 0) continue;
    CReponse& to = *target.GetAdrReponse(slot);
    if (question.EstAModalite()) {
      // Translate rewrites the list in place, so it works on a copy and the source interview stays
      // unchanged.
      std::vector<std::int32_t> codes = a.GetCodes();
      translations.Translate(codes, index, question, t, match.sourceResponses, map);
      to.SetReponseAModalite(codes);
    } else {
      to.SetReponse(a.GetReponse());
    }
    to.SetState(a.GetState());
    to.SetDuration(a.GetDuration());
  }
}

}  // namespace nuvratools
