// A questionnaire of the shape of a large one, for the tests and the
// benchmarks that need one: N questions in chapters of 50, five responses
// each, 2N/5 routings (go to, do not ask, and set a value, in turn).
#pragma once

#include <memory>
#include <string>

#include "nuvcmn/Filtre.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"

namespace nuvtest {

// Works in two passes: chapters and questions first, then the routings, which look up both ends by
// position and so need the questions in place. Response codes run on from one question to the
// next, so none repeats. Nothing is random: the same n gives the same content. Give it n above 3,
// since routing starts are taken modulo n - 3.
inline std::unique_ptr<CQuestionnaire> LargeQuestionnaire(long n) {
  constexpr std::uint32_t kFrench = 1036;
  auto q = std::make_unique<CQuestionnaire>();
  q->AddLanguage(std::make_unique<CLanguage>(kFrench, true));
  q->SetCurrentLanguage(kFrench);
  std::int32_t response = 1;
  for (long i = 0; i < n; ++i) {
    const bool chapter = i % 50 == 0;
    auto question = std::make_unique<CQuestion>(chapter ? nuv::kElementChapter : nuv::kElementQuestion,
                                                chapter ? nuv::kTypeUnknown : nuv::kTypeClosed,
                                                (chapter ? "CH" : "Q") + std::to_string(i));
    question->SetCodeQuestion(q->NewQuestionId());
    question->SetLevel(chapter ? 1 : 2);
    question->SetLocalisedLongCaption(kFrench, "Question n\xC2\xB0 " + std::to_string(i) + " ?");
    if (!chapter)
      for (int k = 0; k < 5; ++k) {
        // The hex escapes end where they should because p is no hex digit; a letter from a to f
        // there would be read as part of the escape.
        auto m = std::make_unique<CModalite>(response++, "r\xC3\xA9ponse " + std::to_string(k));
        m->SetLocalisedShortCaption(kFrench, "r\xC3\xA9ponse " + std::to_string(k));
        question->AddModalite(std::move(m));
      }
    q->AddQuestion(std::move(question));
  }
  const long routings = 2 * n / 5;
  for (long i = 0; i < routings; ++i) {
    // Neither end may be a chapter, which sits on each multiple of 50: i = 14 gives 98 to 100,
    // moved on to 101. Start is at most n - 4 before its move, and a moved start leaves target
    // unmoved, so target never passes n - 1.
    long start = (i * 7) % (n - 3);
    if (start % 50 == 0) ++start;
    long target = start + 2;
    if (target % 50 == 0) ++target;
    auto f = std::make_unique<CFiltre>();
    f->SetCodeFiltre(static_cast<std::int32_t>(i + 1));
    f->SetCodeQuestionDepart(q->GetQuestion(static_cast<int>(start)).GetCodeQuestion());
    f->SetCodeQuestionArrivee(q->GetQuestion(static_cast<int>(target)).GetCodeQuestion());
    f->m_apres = true;
    switch (i % 3) {
      case 0: f->SetTypeFiltre(CFiltre::kAllerA); break;
      case 1: f->SetTypeFiltre(CFiltre::kNePasPoser); break;
      default:
        f->SetTypeFiltre(CFiltre::kSpecifierValeur);
        f->SetValueIfTrue("1");
        break;
    }
    q->AddFiltre(std::move(f));
  }
  return q;
}

}  // namespace nuvtest
