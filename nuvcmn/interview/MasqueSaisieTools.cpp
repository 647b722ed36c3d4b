// What the data tools ask of an interview: slots by loop items, iterations
// made consistent with their loops, response positions as codes, and the
// data file's name once completed.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"

int CMasqueSaisie::FindLoopResponse(int questionIndex, const CListe& codes, const CListe& loops) const {
  if (!m_questionnaire || questionIndex < 0 || questionIndex >= m_questionnaire->GetNbreQuestion()) return -1;
  CListe own;
  m_questionnaire->IsQuestionInLoop(questionIndex, own);
  if (codes.size() != own.size() || (!loops.empty() && loops.size() != own.size())) return -1;
  const std::int32_t id = m_questionnaire->GetQuestion(questionIndex).GetCodeQuestion();
  if (own.empty()) return TrouverCodeQuestion(id, 2, -1);
  std::vector<std::int32_t> outermostFirst(codes.rbegin(), codes.rend());
  return FindResponse(id, outermostFirst);
}

int CMasqueSaisie::FindAndPrepareResponse(int questionIndex, const CListe& codes, const CListe& loops) {
  int slot = FindLoopResponse(questionIndex, codes, loops);
  if (slot < 0) return -1;
  for (int p = m_reponses[static_cast<std::size_t>(slot)].m_parent; p >= 0;
       p = m_reponses[static_cast<std::size_t>(p)].m_parent) {
    CReponse& it = m_reponses[static_cast<std::size_t>(p)];
    if (!it.m_isIteration) continue;
    CReponse& loop = m_reponses[static_cast<std::size_t>(it.m_parent)];
    if (std::find(loop.m_codes.begin(), loop.m_codes.end(), it.m_iterationCode) == loop.m_codes.end()) {
      loop.m_codes.push_back(it.m_iterationCode);
      loop.m_state = CReponse::kStored;
    }
    if (!it.EstTypeReponseLisible()) {
      it.m_state = CReponse::kStored;
      it.m_codes.assign(1, it.m_iterationCode);
    }
  }
  return slot;
}

void CMasqueSaisie::TransformReponseOrderIntoCode(int slot, std::vector<double>& values) const {
  const CQuestion* q = nullptr;
  if (m_questionnaire && slot >= 0 && slot < GetNbreReponse()) {
    int qi = m_reponses[static_cast<std::size_t>(slot)].m_questionIndex;
    if (qi >= 0 && qi < m_questionnaire->GetNbreQuestion()) q = &m_questionnaire->GetQuestion(qi);
  }
  const int count = q ? q->GetNbreModalite() : 0;
  for (double& v : values) {
    // Only whole positions 1..count name a response.
    if (std::isfinite(v) && v >= 1 && v <= count && v == std::floor(v))
      v = q->GetModalite(static_cast<int>(v) - 1).GetCode();
    else
      v = nuv::kNotSet;
  }
}

bool CMasqueSaisie::CheckIterationSkip(int slot, CListe* changed) {
  if (slot < 0 || slot >= GetNbreReponse()) return false;
  CReponse& it = m_reponses[static_cast<std::size_t>(slot)];
  if (!it.m_isIteration || it.m_parent < 0) return false;
  const CReponse& loop = m_reponses[static_cast<std::size_t>(it.m_parent)];
  bool selected = !loop.EstTypeReponseSautee() &&
                  std::find(loop.m_codes.begin(), loop.m_codes.end(), it.m_iterationCode) != loop.m_codes.end();
  if (selected) return true;
  for (int s = slot; s <= slot + it.m_childCount; ++s) {
    CReponse& r = m_reponses[static_cast<std::size_t>(s)];
    if (r.m_state == CReponse::kSkipped && r.m_codes.empty() && r.m_text.empty()) continue;
    r.m_state = CReponse::kSkipped;
    r.m_codes.clear();
    r.m_text.clear();
    if (static_cast<std::size_t>(s) < m_typed.size()) m_typed[static_cast<std::size_t>(s)].known = false;
    if (changed) changed->push_back(s);
    m_modified = 1;
  }
  return false;
}

std::string CMasqueSaisie::DataFileName(std::int32_t fileNumber, bool completed) {
  return "intvw" + std::to_string(fileNumber) + (completed ? "c.dat" : ".dat");
}

bool CMasqueSaisie::RenameAsCompleted(std::int32_t fileNumber, bool undo) {
  namespace fs = std::filesystem;
  const fs::path folder = m_directory.empty() ? fs::path(".") : fs::path(m_directory);
  const fs::path from = folder / DataFileName(fileNumber, undo);
  const fs::path to = folder / DataFileName(fileNumber, !undo);
  std::error_code ec;
  // rename(2) replaces the target in one step: no moment without a file.
  fs::rename(from, to, ec);
  if (ec) {
    m_lastError = "Cannot rename " + from.string() + ": " + ec.message();
    return false;
  }
  return true;
}
