#include "tools/datastore/NumberEntryCodes.h"

#include <unistd.h>

#include <cmath>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"

namespace nuvratools {

namespace {

// An entry code holds at most ten characters.
constexpr double kLargestCode = 9999999999.0;
constexpr double kSmallestCode = -999999999.0;

}  // namespace

bool KeepNumbersAsEntryCodes(CQuestion& question, std::vector<const CModalite*>* changed) {
  if (!question.m_numbersAsResponses || question.GetNbreModalite() == 0) return false;
  for (int r = 0; r < question.GetNbreModalite(); ++r) {
    const CModalite& m = question.GetModalite(r);
    const double v = m.GetValue();
    if (!m.GetEntryCode().empty() || !std::isfinite(v) || v != std::floor(v) || v > kLargestCode || v < kSmallestCode)
      return false;
  }
  for (int r = 0; r < question.GetNbreModalite(); ++r) {
    CModalite& m = *question.GetAdrModalite(r);
    m.SetEntryCode(std::to_string(static_cast<long long>(m.GetValue())));
    if (changed) changed->push_back(&m);
  }
  return true;
}

bool MendNumberEntryCodes(CQuestionnaire& q, const std::string& path) {
  std::vector<std::pair<const CQuestion*, std::vector<const CModalite*>>> mended;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    CQuestion& question = *q.GetAdrQuestion(i);
    std::vector<const CModalite*> responses;
    if (KeepNumbersAsEntryCodes(question, &responses)) mended.emplace_back(&question, std::move(responses));
  }
  if (mended.empty()) return false;
  if (path.empty() || ::access(path.c_str(), W_OK) != 0) return true;
  CDBStructure store(path);
  if (!store.Open(false) || store.IsReadOnly()) return true;
  for (const auto& [question, responses] : mended)
    for (const CModalite* m : responses)
      if (!store.SaveResponse(q, *question, *m, 0)) return true;
  return true;
}

}  // namespace nuvratools
