// A survey database for the open-ended windows: the common fixture
// questionnaire with seeded interviews answering S (3 responses) and the open
// question O with words that lean towards their S response; a few answers
// are empty, one holds braces and a backslash.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/tests/StoreFixture.h"

namespace zizuzoz::test {

// What was written for one interview, so that a test can work out its expected results without
// reading the database.
struct SOuvAnswer {
  int single = -1;  // response position, -1: none
  std::string text;
};

// The first two texts are fixed whatever the seed, so accents, an apostrophe, digits, braces and a
// backslash occur in any survey of at least two interviews.
inline std::string OuvAnswerText(std::mt19937& rng, int single, int index) {
  static const char* const kCommon[] = {"le", "produit", "est", "de", "la"};
  static const char* const kLeaning[3][3] = {
      {"prix", "cher", "trop"}, {"qualit\xC3\xA9", "solide", "durable"}, {"service", "rapide", "accueil"}};
  // The literal is split after the escape because c is a hexadecimal digit and would otherwise be
  // read as part of it.
  if (index == 0) return "L'\xC3\x89" "cole, c'est 25 euros";
  if (index == 1) return "{prix} \\ trop cher";
  if (rng() % 9 == 0) return {};
  std::string text = "le produit";
  const int words = 2 + static_cast<int>(rng() % 5);
  for (int w = 0; w < words; ++w) {
    text += ' ';
    // With a response, two draws in three take its own words and the third takes any row, its own
    // included, which makes 2/3 + 1/9 = 7/9. Without one, the three rows are equally likely.
    const int lean = single >= 0 && rng() % 3 ? single : static_cast<int>(rng() % 3);
    text += rng() % 4 == 0 ? kCommon[rng() % 5] : kLeaning[lean][rng() % 3];
  }
  if (rng() % 3 == 0) text += " tr\xC3\xA8s bon";
  if (single == 0 && rng() % 2) text += " trop cher";
  return text;
}

// Appends one entry per interview, so positions match interview numbers only if the list starts
// empty. A failed assertion merely returns from this function, and the caller has to check for it.
inline void WriteOuvSurvey(const std::string& path, unsigned seed, int interviews, std::vector<SOuvAnswer>& answers) {
  using I = nuvtest::SurveyIds;
  auto q = nuvtest::MakeSurvey();
  CQuestion* single = nullptr;
  ASSERT_TRUE(q->FindQuestionById(I::kSingle, single));
  for (std::size_t r = 0; r < single->GetModalites().size(); ++r)
    for (std::uint32_t language : {1036u, 2057u})
      single->GetModalites()[r]->SetShortCaption(language, "S r" + std::to_string(r + 1));
  auto store = nuvtest::MakeSurveyFile(path, *q);
  std::mt19937 rng(seed);
  for (int i = 0; i < interviews; ++i) {
    CMasqueSaisie m(q.get());
    m.Creer(i);
    CMasqueSaisie::ErrorPtr e;
    SOuvAnswer a;
    // Interviews 0 and 1 never answer the single question; of the others about one in ten does not
    // either.
    if (i > 1 && rng() % 10) {
      a.single = static_cast<int>(rng() % 3);
      ASSERT_TRUE(m.StockerReponseModalite(m.FindResponse(I::kSingle, {}), false,
                                           {single->GetModalite(a.single).GetCode()}, e));
    }
    a.text = OuvAnswerText(rng, a.single, i);
    // An empty text is not stored at all, but its entry still goes into the list with an empty
    // string.
    if (!a.text.empty()) {
      const int slot = m.FindResponse(I::kOpen, {});
      ASSERT_TRUE(m.StockerReponseOuverte(slot, a.text, false, e));
      m.GetAdrReponse(slot)->SetState(CReponse::kStored);
    }
    std::int32_t id = 0;
    ASSERT_TRUE(store->WriteMasque(*q, m, id, 1, 0, true, true, {}, nullptr)) << store->GetLastError();
    answers.push_back(a);
  }
}

}  // namespace zizuzoz::test
