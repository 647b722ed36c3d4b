/*
 * Keeps an ordered list of questions with chosen responses and converts it to and from two text
 * forms. Items own copies of their responses but only point to their questions, which must outlive
 * the profile. Writing identifies a question by code, keys and regrouping; reading splits the text
 * at '|', then '@', and looks the question up in the study again. Pieces that cannot be read or
 * resolved are skipped, so a profile may come back shorter than it was written.
 */
#include "analysis/study/Profil.h"

#include <charconv>

#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"

namespace zizuzoz {

// Yields one piece more than there are separators: "a|b|" gives "a", "b" and "", and an empty text
// gives one empty piece. The readers below rely on skipping that last empty piece.
std::vector<std::string> SplitText(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

bool ReadWholeNumber(const std::string& text, long& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  if (first < last && *first == '+') ++first;
  auto [p, ec] = std::from_chars(first, last, value);
  // The whole text must be consumed: "12x" and "12 " fail, as do an empty text and a number too
  // large for long. `value` may already hold 12 after "12x", so use it only on true.
  return ec == std::errc() && p == last && first != last;
}

// Responses are duplicated while question pointers are shared with the other profile.
void CProfil::CopyFrom(const CProfil& other) {
  // Without this test, clearing the items would empty the source as well.
  if (this == &other) return;
  m_id = other.m_id;
  m_name = other.m_name;
  m_items.clear();
  Responses copies;
  for (int i = 0; i < other.GetCount(); ++i) AddItem(other.GetItem(i, copies), copies);
}

void CProfil::AddItem(CQuestionAna* question, const Responses& responses) {
  auto item = std::make_unique<CSousProfil>();
  item->m_question = question;
  CopyResponseArray(item->m_responses, responses);
  m_items.push_back(std::move(item));
}

void CProfil::AddQuestionItem(CQuestionAna* question) { AddItem(question, {}); }
void CProfil::AddEmptyItem() { m_items.push_back(std::make_unique<CSousProfil>()); }

// The index is not checked: i must lie in 0 to GetCount() - 1.
CQuestionAna* CProfil::GetItem(int i, Responses& responses) const {
  const CSousProfil& item = *m_items[static_cast<std::size_t>(i)];
  item.CopyResponsesTo(responses);
  return item.m_question;
}

int CProfil::SumItemCounts() const {
  int n = 0;
  for (const auto& item : m_items) n += static_cast<int>(item->m_responses.size());
  return n;
}

void CProfil::RemoveEmptyItems() {
  // Runs from the end, so an erase shifts only items already visited.
  for (std::size_t i = m_items.size(); i-- > 0;)
    if (!m_items[i]->m_question) m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
}

// Both bounds are inclusive and are cut to the list: Extract(-2, 1) on 5 items gives items 0 and
// 1, and first above last gives an empty profile. The id and name are not carried over.
std::unique_ptr<CProfil> CProfil::Extract(int first, int last) const {
  auto p = std::make_unique<CProfil>();
  Responses copies;
  for (int i = std::max(first, 0); i <= last && i < GetCount(); ++i)
    p->AddItem(GetItem(i, copies), copies);
  return p;
}

namespace {

std::string Identification(const CQuestionAna* q) {
  std::int32_t code = 0, regrouping = 0;
  std::string keys;
  CEtude::EncodeQuestionKeys(q, code, keys, regrouping);
  return std::to_string(code) + "@" + keys + "@" + std::to_string(regrouping);
}

// Expects at least three parts: code, keys, regrouping. Null when a number is unreadable;
// otherwise the study's lookup decides.
CQuestionAna* FindQuestion(const CEtude& study, const std::vector<std::string>& parts) {
  long code = 0, regrouping = 0;
  if (!ReadWholeNumber(parts[0], code) || !ReadWholeNumber(parts[2], regrouping)) return nullptr;
  return study.DecodeQuestionKeys(static_cast<std::int32_t>(code), parts[1],
                                  static_cast<std::int32_t>(regrouping));
}

}  // namespace

// Code 12 with empty keys, regrouping 0 and one bold response of code 3 is written as
// "12@@0@3:1:0:0:0;|". The flags follow the order bold, italic, shaded, underline, which
// FromString reads by position.
std::string CProfil::ToString(const CEtude&) const {
  std::string text;
  for (const auto& item : m_items) {
    if (!item->m_question) {
      text += "0|";
      continue;
    }
    text += Identification(item->m_question) + "@";
    for (const auto& r : item->m_responses)
      text += std::to_string(r->GetCode()) + ":" + std::to_string(r->m_bold ? 1 : 0) + ":" +
              std::to_string(r->m_italic ? 1 : 0) + ":" + std::to_string(r->m_shaded ? 1 : 0) +
              ":" + std::to_string(r->m_underline ? 1 : 0) + ";";
    text += "|";
  }
  return text;
}

void CProfil::FromString(const CEtude& study, const std::string& text) {
  m_items.clear();
  if (text.empty()) return;
  for (const std::string& piece : SplitText(text, '|')) {
    if (piece == "0") {
      AddEmptyItem();
      continue;
    }
    std::vector<std::string> parts = SplitText(piece, '@');
    // A piece of three parts has no keys, as in "12@0@3"; an empty keys part is put in so that the
    // indexes below fit both forms.
    if (parts.size() == 3) parts.insert(parts.begin() + 1, std::string());
    if (parts.size() != 4) continue;
    CQuestionAna* q = FindQuestion(study, parts);
    if (!q) continue;
    Responses gathered;
    for (const std::string& entry : SplitText(parts[3], ';')) {
      if (entry.empty()) continue;
      std::vector<long> numbers;
      bool whole = true;
      for (const std::string& n : SplitText(entry, ':')) {
        long v = 0;
        if (!ReadWholeNumber(n, v)) {
          whole = false;
          break;
        }
        numbers.push_back(v);
      }
      if (!whole) continue;
      // A lone number is a zero-based position in the response list, whereas the first of five
      // numbers is a response code: "2" picks the third response, "2:1:0:0:0" the one with code 2,
      // in bold. Entries with another count of numbers are ignored.
      if (numbers.size() == 1) {
        if (numbers[0] < 0 || numbers[0] >= q->GetNbreModalite()) continue;
        gathered.push_back(
            std::make_unique<CModaliteAna>(q->ResponseAt(static_cast<int>(numbers[0]))));
      } else if (numbers.size() == 5) {
        int index = q->FindResponseByCode(static_cast<std::int32_t>(numbers[0]));
        if (index < 0) continue;
        auto r = std::make_unique<CModaliteAna>(q->ResponseAt(index));
        r->m_bold = numbers[1] != 0;
        r->m_italic = numbers[2] != 0;
        r->m_shaded = numbers[3] != 0;
        r->m_underline = numbers[4] != 0;
        gathered.push_back(std::move(r));
      }
    }
    // A question for which no response could be read adds no item; lists of bare questions go
    // through the question form instead.
    if (gathered.empty()) continue;
    auto item = std::make_unique<CSousProfil>();
    item->m_question = q;
    item->m_responses = std::move(gathered);
    m_items.push_back(std::move(item));
  }
}

std::string CProfil::ToQuestionString(const CEtude&) const {
  std::string text;
  for (const auto& item : m_items)
    text += item->m_question ? Identification(item->m_question) + "|" : "0|";
  return text;
}

void CProfil::FromQuestionString(const CEtude& study, const std::string& text) {
  m_items.clear();
  if (text.empty()) return;
  for (const std::string& piece : SplitText(text, '|')) {
    if (piece == "0") {
      AddEmptyItem();
      continue;
    }
    std::vector<std::string> parts = SplitText(piece, '@');
    // Two parts mean code and regrouping without keys. A response-profile piece has four parts and
    // is skipped by the next test.
    if (parts.size() == 2) parts.insert(parts.begin() + 1, std::string());
    if (parts.size() != 3) continue;
    if (CQuestionAna* q = FindQuestion(study, parts)) AddQuestionItem(q);
  }
}

}  // namespace zizuzoz
