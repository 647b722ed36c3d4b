// The bundled sample's waves at study size: each wave's questionnaire with
// `extra` generated closed questions of 10 responses after its own. The
// generated items are the same in every wave but for small changes that
// differ from wave to wave (a shortcut suffix, a word added to a caption),
// as the waves of one study differ. The benchmark writes them, and the
// tests that take a reconciliation or a merge back read the same files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace enlarged {

inline std::string Words(unsigned& state, int count) {
  static const char* words[] = {"how",   "often",   "do",      "you",   "drink", "coffee", "at",
                                "home",  "work",    "brand",   "which", "prefer", "morning",
                                "evening", "price", "quality", "taste", "tea",   "milk"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    state = state * 214013u + 2531011u;
    if (i) text += ' ';
    text += words[((state >> 16) & 0x7fff) % std::size(words)];
  }
  return text;
}

// Reads the sample wave `from` (wave 1 to 3), adds the generated questions
// and writes the questionnaire alone (no interviews) to `to`.
inline bool WriteEnlargedWave(const std::string& from, const std::string& to, int wave, long extra,
                              std::string& error) {
  CQuestionnaire q;
  if (!q.ReadFromQesFormat(from)) {
    error = from + ": " + q.GetLastError();
    return false;
  }
  std::int32_t question = 0, response = 0;
  for (const auto& existing : q.GetQuestions()) {
    question = std::max(question, existing->GetCodeQuestion());
    for (const auto& r : existing->GetModalites()) response = std::max(response, r->GetCode());
  }
  // The same identifiers in every wave, above the sample's own.
  const std::int32_t firstQuestion = std::max<std::int32_t>(question, 1000) + 1;
  const std::int32_t firstResponse = std::max<std::int32_t>(response, 100000) + 1;
  const std::uint32_t language = q.GetCurrentLanguage();
  for (long i = 0; i < extra; ++i) {
    unsigned state = 12345u + static_cast<unsigned>(i) * 7919u;
    std::string shortcut = "G" + std::to_string(i);
    std::string shortCaption = Words(state, 4), longCaption = Words(state, 18);
    // Each later wave changes some items, not the same ones.
    const unsigned turn = static_cast<unsigned>(i) * 31u + static_cast<unsigned>(wave) * 17u;
    if (wave > 1 && turn % 4 == 0) shortcut += "b";
    if (wave > 1 && turn % 3 == 0) shortCaption += " now";
    if (wave > 1 && turn % 5 == 0) longCaption = "and " + longCaption;
    auto made = std::make_unique<CQuestion>(1, 1, shortcut);
    made->SetCodeQuestion(firstQuestion + static_cast<std::int32_t>(i));
    made->SetShortCaption(language, shortCaption);
    made->SetLongCaption(language, longCaption);
    for (int r = 0; r < 10; ++r) {
      auto m = std::make_unique<CModalite>(firstResponse + static_cast<std::int32_t>(10 * i + r), "");
      m->SetEntryCode(std::to_string(r + 1));
      m->SetShortCaption(language, Words(state, 3));
      made->AddModalite(std::move(m));
    }
    q.AddQuestion(std::move(made));
  }
  q.PreparerSaisie();
  if (!q.SaveToQesFormat(to)) {
    error = to + ": " + q.GetLastError();
    return false;
  }
  return true;
}

}  // namespace enlarged
