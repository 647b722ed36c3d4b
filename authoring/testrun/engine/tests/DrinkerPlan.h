// A coffee drinker's interview of the bundled sample, walked by the engine
// as the fieldwork walks it, made into the plan fixtures/web_walk.py answers
// a web test from; and the questions the walk's pages listed, read back
// from its output through the same interview.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "nuvcmn/DataObject.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "samples/SampleFieldwork.h"

namespace drinkerplan {

inline const CQuestion& QuestionAt(const CMasqueSaisie& e, int slot) {
  return e.GetQuestionnaire()->GetQuestion(e.GetReponse(slot).GetQuestionIndex());
}

// False when respondent's interview is not a drinker's that chooses a
// favourite brand, or when it gives an answer a page cannot (an
// other-specify text).
inline bool WalkDrinker(CMasqueSaisie& e, int respondent, int& favourite, std::int32_t version) {
  CRandomSequence rng = nuvsample::Respondent(respondent);
  e.SetVersion(version);
  if (!e.Creer(1)) return false;
  favourite = -1;
  for (int steps = 0; steps < 1000 && e.Avancer(); ++steps) {
    const int slot = e.m_currentPosition;
    std::string why;
    if (!nuvsample::AnswerAtSlot(e, slot, rng, why)) return false;
    for (std::int32_t c : e.GetReponse(slot).GetCodes())
      if (c <= nuv::kCodeOtherSpecify) return false;
    if (QuestionAt(e, slot).GetShortcut() == "PREFEREE") favourite = slot;
  }
  return favourite >= 0 && !e.IsIncomplete();
}

// The first drinker's interview in `version` walked by `oracle` (over a
// prepared copy of the questionnaire), and the plan as JSON text; `drunk`
// the brands that interview drinks, `favourite` the slot of its favourite
// brand; `survey` the name the server serves it under. An empty plan when
// no respondent drinks.
struct SDrinkerPlan {
  std::string m_json;
  std::vector<std::int32_t> m_drunk;
  int m_favourite = -1;
};

inline SDrinkerPlan MakeDrinkerPlan(CMasqueSaisie& oracle, std::int32_t version,
                                    const std::string& survey = "cafe") {
  SDrinkerPlan plan;
  int respondent = 1;
  while (respondent < 200 && !WalkDrinker(oracle, respondent, plan.m_favourite, version)) ++respondent;
  if (plan.m_favourite < 0) return plan;
  CDataObject json = CDataObject::MakeObject(), answers = CDataObject::MakeObject();
  for (int s = 0; s < oracle.GetNbreReponse(); ++s) {
    const CReponse& r = oracle.GetReponse(s);
    if (r.IsIteration() || !r.EstTypeReponseLisible() || !QuestionAt(oracle, s).EstQuestion()) continue;
    CDataObject values = CDataObject::MakeArray();
    if (QuestionAt(oracle, s).EstFermee())
      for (std::int32_t c : r.GetCodes()) values.Append(CDataObject(std::to_string(c)));
    else
      values.Append(CDataObject(r.GetReponse()));
    answers.SetMember(std::to_string(s), values);
    if (QuestionAt(oracle, s).GetShortcut() == "BUES") plan.m_drunk = r.GetCodes();
  }
  if (plan.m_drunk.empty()) return {};
  CDataObject linked = CDataObject::MakeObject(), codes = CDataObject::MakeArray();
  for (std::int32_t c : plan.m_drunk) codes.Append(CDataObject(static_cast<double>(c)));
  linked.SetMember("position", CDataObject(static_cast<double>(plan.m_favourite)));
  linked.SetMember("codes", codes);
  json.SetMember("survey", CDataObject(survey));
  json.SetMember("answers", answers);
  json.SetMember("linked", linked);
  plan.m_json = json.ToJson();
  return plan;
}

// The shortcuts of the questions at the positions the walk's "PAGE" lines
// list, as the oracle's interview holds them.
inline std::set<std::string> ShownQuestions(const std::string& walk, const CMasqueSaisie& oracle) {
  std::set<std::string> shown;
  std::istringstream lines(walk);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word != "PAGE") continue;
    words >> word;  // the page's number
    while (words >> word) {
      const int slot = std::atoi(word.c_str());
      if (slot >= 0 && slot < oracle.GetNbreReponse() && oracle.GetReponse(slot).GetQuestionIndex() >= 0)
        shown.insert(QuestionAt(oracle, slot).GetShortcut());
    }
  }
  return shown;
}

}  // namespace drinkerplan
