// CProfil: an ordered, named list of analysis questions (CSousProfil items),
// each with an optional subset of its responses, and blank items that
// separate groups; with the response-profile and question-profile text forms
// the survey database keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/ModaliteAna.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;

using Responses = std::vector<std::unique_ptr<CModaliteAna>>;

class CSousProfil {
 public:
  CQuestionAna* GetQuestion() const { return m_question; }
  void CopyResponsesTo(Responses& out) const { CopyResponseArray(out, m_responses); }

  CQuestionAna* m_question = nullptr;  // not owned; null for a blank item
  Responses m_responses;
};

class CProfil {
 public:
  CProfil() = default;
  CProfil(const CProfil& other) { CopyFrom(other); }
  CProfil& operator=(const CProfil& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  void CopyFrom(const CProfil& other);
  void Clear() { m_items.clear(); }
  void AddItem(CQuestionAna* question, const Responses& responses);
  void AddQuestionItem(CQuestionAna* question);
  void AddEmptyItem();
  int GetCount() const { return static_cast<int>(m_items.size()); }
  CQuestionAna* GetItem(int i, Responses& responses) const;
  CQuestionAna* GetItemQuestionAt(int i) const {
    return m_items[static_cast<std::size_t>(i)]->m_question;
  }
  bool IsEmptyItem(int i) const { return GetItemQuestionAt(i) == nullptr; }
  int GetItemResponseCount(int i) const {
    return static_cast<int>(m_items[static_cast<std::size_t>(i)]->m_responses.size());
  }
  int SumItemCounts() const;
  void RemoveEmptyItems();
  std::unique_ptr<CProfil> Extract(int first, int last) const;

  // Response-profile text: "code@keys@regrouping@" then "code:b:i:s:u;" per response, then "|".
  std::string ToString(const CEtude& study) const;
  void FromString(const CEtude& study, const std::string& text);
  // Question-profile text: "code@keys@regrouping|" per item.
  std::string ToQuestionString(const CEtude& study) const;
  void FromQuestionString(const CEtude& study, const std::string& text);

  std::int32_t m_id = -1;
  std::string m_name;
  std::vector<std::unique_ptr<CSousProfil>> m_items;
};

// Splits at a separator, keeping empty pieces.
std::vector<std::string> SplitText(const std::string& text, char separator);
// A whole number in the C form (spaces before it allowed); false otherwise.
bool ReadWholeNumber(const std::string& text, long& value);

}  // namespace zizuzoz
