// Linked questions, validity routings and values set by action buttons.
#include <algorithm>
#include <set>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/MasqueScriptHost.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/PrecompiledScript.h"

namespace {

// Stored link types: 1 all responses, 2 those selected at the source, 3 those
// not selected, 4 those selected in every question of the chain; 6, 7, 8 are
// 2, 3, 4 that always keep the exclusive responses.
enum : int { kLinkAll = 1, kLinkSelected = 2, kLinkNotSelected = 3, kLinkSelectedInAll = 4 };

int BaseLinkType(int type) { return type >= 6 && type <= 8 ? type - 4 : type; }

const CModalite* OwnResponse(const CQuestion& q, std::int32_t code) {
  for (int i = 0; i < q.GetNbreModalite(); ++i)
    if (q.GetModalite(i).GetCode() == code) return &q.GetModalite(i);
  return nullptr;
}

}  // namespace

std::vector<std::uint8_t> CMasqueSaisie::IntegrerLiaison(int position, const std::vector<std::int32_t>& ids) {
  std::vector<std::uint8_t> flags(ids.size(), 0);
  IntegrerLiaison(position, ids.data(), flags.data(), static_cast<int>(ids.size()));
  return flags;
}

void CMasqueSaisie::IntegrerLiaison(int position, const std::int32_t* ids, std::uint8_t* flags, int count) {
  if (!m_questionnaire || !ids || !flags || count <= 0 || position < 0 || position >= GetNbreReponse()) return;
  int qi = m_reponses[static_cast<std::size_t>(position)].GetQuestionIndex();
  if (qi < 0) return;
  const CQuestion& question = m_questionnaire->GetQuestion(qi);
  // The responses of other versions than the interview's are hidden.
  bool versioned = m_version != 0 && question.m_linkType != 0;
  for (int k = 0; !versioned && m_version != 0 && k < question.GetNbreModalite(); ++k)
    versioned = !question.GetModalite(k).GetVersions().empty();
  if (versioned) {
    std::vector<CModalite*> all;
    for (int i = 0; i < count; ++i) {
      const CModalite* own = OwnResponse(question, ids[i]);
      if (!own && question.m_linkType != 0) {
        if (all.empty()) const_cast<CQuestion&>(question).GetAdrModalities(all, true);
        auto it = std::find_if(all.begin(), all.end(), [&](const CModalite* m) { return m->GetCode() == ids[i]; });
        if (it != all.end()) own = *it;
      }
      if (own && !TakesVersions(own->GetVersions())) flags[i] = 1;
    }
  }
  const int type = BaseLinkType(question.m_linkType);
  if (type != kLinkSelected && type != kLinkNotSelected && type != kLinkSelectedInAll) return;
  const bool keepExclusive = question.m_linkType >= 6;

  // The chain of sources, nearest first; a circle stops where it closes.
  std::vector<int> chain;
  std::set<int> seen{qi};
  for (const CQuestion* q = &question; q->m_linkType != 0;) {
    int index = -1;
    if (!m_questionnaire->FindQuestionById(q->m_linkSource, index) || !seen.insert(index).second) break;
    chain.push_back(index);
    q = &m_questionnaire->GetQuestion(index);
    if (type != kLinkSelectedInAll) break;
  }
  if (chain.empty()) return;

  // What was chosen at a source, seen from this slot: the slot of the same
  // iteration, else every slot of the source together.
  CMasqueScriptHost host(*this, position);
  auto chosen = [&](int source) {
    std::set<std::int32_t> codes;
    auto take = [&](int slot) {
      const CReponse& r = m_reponses[static_cast<std::size_t>(slot)];
      if (r.EstTypeReponseLisible() && !r.IsIteration()) codes.insert(r.GetCodes().begin(), r.GetCodes().end());
    };
    int slot = host.SlotOf(source, {});
    if (slot >= 0) {
      take(slot);
    } else {
      for (int s = 0; s < GetNbreReponse(); ++s)
        if (m_reponses[static_cast<std::size_t>(s)].GetQuestionIndex() == source) take(s);
    }
    return codes;
  };
  std::vector<std::set<std::int32_t>> answers;
  for (int source : chain) answers.push_back(chosen(source));

  for (int i = 0; i < count; ++i) {
    const std::int32_t code = ids[i];
    // The question's own responses are never taken away by its link.
    if (OwnResponse(question, code)) continue;
    // The nearest question of the chain that owns the response; a one-step
    // link also brings the responses its source takes from further up.
    const CModalite* response = nullptr;
    std::size_t owner = 0;
    for (; owner < chain.size(); ++owner)
      if ((response = OwnResponse(m_questionnaire->GetQuestion(chain[owner]), code)) != nullptr) break;
    if (!response) {
      owner = 0;
      std::vector<CModalite*> all;
      const_cast<CQuestion&>(m_questionnaire->GetQuestion(chain.front())).GetAdrModalities(all, true);
      auto it = std::find_if(all.begin(), all.end(), [&](const CModalite* m) { return m->GetCode() == code; });
      if (it == all.end()) continue;  // not a response the link brings
      response = *it;
    }
    if (keepExclusive && response->IsExclusive()) continue;
    bool excluded = false;
    switch (type) {
      case kLinkSelected: excluded = !answers.front().count(code); break;
      case kLinkNotSelected: excluded = answers.front().count(code) != 0; break;
      default:
        // Only the questions that show the response can have chosen it.
        for (std::size_t k = 0; k <= owner && !excluded; ++k) excluded = !answers[k].count(code);
        break;
    }
    if (excluded) flags[i] = 1;
  }
}

bool CMasqueSaisie::IsValidityFilterOK(int position, int, ErrorPtr& error) {
  error.reset();
  if (!m_questionnaire || position < 0 || position >= GetNbreReponse()) return true;
  int qi = m_reponses[static_cast<std::size_t>(position)].GetQuestionIndex();
  if (qi < 0) return true;
  const std::int32_t startCode = m_questionnaire->GetQuestion(qi).GetCodeQuestion();
  for (int routing : RoutingsFrom(startCode)) {
    const CFiltre& f = m_questionnaire->GetFiltre(routing);
    if (f.IsDeleted() || f.GetTypeFiltre() != CFiltre::kMessage) continue;
    if (!RunsInVersion(f.GetVersions())) continue;
    if (!EstConditionVraie(routing, position)) continue;
    error = std::make_unique<CMasqueEntryError>(TraduireLibelle(f.GetLocalisedMessage(m_language), position),
                                                f.m_blockingMessage);
    return false;
  }
  return true;
}

bool CMasqueSaisie::SetValueFromScript(int position, const std::string& script) {
  if (!m_questionnaire || position < 0 || position >= GetNbreReponse() || script.empty()) return false;
  int qi = m_reponses[static_cast<std::size_t>(position)].GetQuestionIndex();
  if (qi < 0) return false;
  const CQuestion& q = m_questionnaire->GetQuestion(qi);
  if (!q.EstQuestion()) return false;
  CMasqueLanguage lang(m_questionnaire, q.GetCodeQuestion());
  CMasqueScriptHost host(*this, position);
  lang.SetHost(&host);
  CPrecompiledScript compiled;
  CTokenRunValue value;
  int code = 0, start = 0, length = 0;
  if (!lang.Compile(script, 1, compiled, false, code, start, length) ||
      !lang.Run(compiled, value, code, start, length)) {
    if (code != 0 && m_debugWindow) m_debugWindow->PostScriptError({script, code, start, length});
    return false;
  }
  return host.StoreValue(position, value);
}
