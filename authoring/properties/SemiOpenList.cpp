/*
 * Applies the edits of the semi-open answers to clones, never to the question's own answers. Rows
 * are reached through m_rows, which holds indexes into m_copies: deleting drops an index and
 * leaves its clone, adding appends both. Each effective edit sets m_changed, and Result clones the
 * rows that remain.
 */
#include "authoring/properties/SemiOpenList.h"

#include <algorithm>

#include "nuvcmn/Question.h"

namespace duvodi {

std::vector<std::pair<std::int32_t, std::string>> RecodeTargets(const CQuestion& question) {
  std::vector<std::pair<std::int32_t, std::string>> out;
  for (int i = 0; i < question.GetNbreModalite(); ++i)
    out.emplace_back(question.GetModalite(i).GetCode(), question.GetModalite(i).GetShortCaption());
  if (question.m_allowDK) out.emplace_back(-1, "Non-Réponse");
  if (question.m_semiOpen) {
    out.emplace_back(-3, "Autre(s) (spécifier)");
    for (int i = 0; i < question.GetSemiOpenCount(); ++i) {
      const CSemiOpen& answer = question.GetSemiOpen(i);
      // State 2 marks a validated answer; the minus sign keeps it apart from the responses' codes,
      // so identifier 7 is offered as -7.
      if (answer.GetState() == 2) out.emplace_back(-answer.GetId(), answer.GetShortCaption());
    }
  }
  return out;
}

CSemiOpenList::CSemiOpenList(const CQuestion& question, std::uint32_t language)
    : m_question(question), m_language(language) {
  for (int i = 0; i < question.GetSemiOpenCount(); ++i) {
    auto copy = question.GetSemiOpen(i).CloneSemiOpen();
    copy->SetQuestion(const_cast<CQuestion*>(&question));
    m_copies.push_back(std::move(copy));
    m_rows.push_back(i);
  }
}

std::string CSemiOpenList::Caption(int row) const { return Row(row).GetLocalisedShortCaption(m_language); }

int CSemiOpenList::Add() {
  std::int32_t id = 0;
  // Deleted answers still count here because their clones stay: with 1, 2 and 5, the last one
  // deleted, the new identifier is 6.
  for (const auto& copy : m_copies) id = std::max(id, copy->GetId());
  auto answer = std::make_unique<CSemiOpen>(id + 1, "");
  answer->SetQuestion(const_cast<CQuestion*>(&m_question));
  answer->SetState(2);
  m_copies.push_back(std::move(answer));
  m_rows.push_back(static_cast<int>(m_copies.size()) - 1);
  m_changed = true;
  return RowCount() - 1;
}

bool CSemiOpenList::Rename(int row, const std::string& text, std::string& message) {
  if (row < 0 || row >= RowCount()) return false;
  if (text.empty()) {
    message = "Entrez un libellé";
    return false;
  }
  Row(row).SetLocalisedShortCaption(m_language, text);
  m_changed = true;
  return true;
}

void CSemiOpenList::Delete(int row) {
  if (row < 0 || row >= RowCount()) return;
  // The later rows move up but their indexes hold: deleting row 1 of {0, 1, 2} leaves {0, 2}, and
  // row 1 now shows clone 2.
  m_rows.erase(m_rows.begin() + row);
  m_changed = true;
}

void CSemiOpenList::Validate(int row) {
  if (row < 0 || row >= RowCount() || Row(row).GetState() == 2) return;
  Row(row).SetState(2);
  m_changed = true;
}

void CSemiOpenList::Recode(int row, std::int32_t code) {
  if (row < 0 || row >= RowCount()) return;
  CSemiOpen& answer = Row(row);
  // The target alone is not enough: an answer in another state may carry the same code and must
  // still go to state 1.
  if (answer.GetState() == 1 && answer.m_recodeTarget == code) return;
  answer.m_recodeTarget = code;
  answer.SetState(1);
  m_changed = true;
}

int CSemiOpenList::FirstEmptyRow() const {
  for (int row = 0; row < RowCount(); ++row)
    if (Caption(row).empty()) return row;
  return -1;
}

ObArray<CSemiOpen> CSemiOpenList::Result() const {
  ObArray<CSemiOpen> out;
  for (int row = 0; row < RowCount(); ++row) out.push_back(Row(row).CloneSemiOpen());
  return out;
}

}  // namespace duvodi
