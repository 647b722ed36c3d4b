/*
 * Builds a small bilingual questionnaire in memory: one chapter at level 1, then a closed, a
 * numeric and an open question at level 2. MakeSampleQuestionnaire sets up the languages first and
 * then appends the elements in order through Add and AddResponse, which take their ids from the
 * questionnaire itself. The caller owns the result.
 */
#include "authoring/document/SampleQuestionnaire.h"

#include <string>

#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace duvodi {

namespace {

// Windows language identifiers, used as the keys of the captions.
constexpr std::uint32_t kFrench = 1036;
constexpr std::uint32_t kEnglish = 1033;

// Gives the question its id before handing it over, and returns a reference to the object the
// questionnaire now owns. The shortcut doubles as the short caption in both languages.
CQuestion& Add(CQuestionnaire& q, std::int16_t element, std::int16_t type, const char* shortcut, std::int16_t level,
               const char* french, const char* english) {
  auto question = std::make_unique<CQuestion>(element, type, shortcut);
  question->SetCodeQuestion(q.NewQuestionId());
  question->SetLevel(level);
  question->SetLongCaption(kFrench, french);
  question->SetLongCaption(kEnglish, english);
  question->SetShortCaption(kFrench, shortcut);
  question->SetShortCaption(kEnglish, shortcut);
  return *q.GetAdrQuestion(q.AddQuestion(std::move(question)));
}

// The response id comes from the questionnaire, not from the question, so q must be the
// questionnaire that holds the question.
void AddResponse(CQuestionnaire& q, CQuestion& question, const char* french, const char* english, const char* entry) {
  auto response = std::make_unique<CModalite>(q.NewResponseId(), "");
  response->SetShortCaption(kFrench, french);
  response->SetShortCaption(kEnglish, english);
  response->SetEntryCode(entry);
  question.AddModalite(std::move(response));
}

}  // namespace

std::unique_ptr<CQuestionnaire> MakeSampleQuestionnaire() {
  auto q = std::make_unique<CQuestionnaire>();
  q->SetName("Cafe");
  q->AddLanguage(std::make_unique<CLanguage>(kFrench, true));
  q->AddLanguage(std::make_unique<CLanguage>(kEnglish));
  q->SetCurrentLanguage(kFrench);
  Add(*q, nuv::kElementChapter, 0, "HABITUDES", 1, "Vos habitudes", "Your habits");
  // The reference is kept because the three responses are attached after the question has joined
  // the questionnaire.
  CQuestion& often = Add(*q, nuv::kElementQuestion, nuv::kTypeClosed, "FREQ", 2,
                         "À quelle fréquence buvez-vous du café ?", "How often do you drink coffee?");
  AddResponse(*q, often, "Tous les jours", "Every day", "1");
  AddResponse(*q, often, "Chaque semaine", "Every week", "2");
  AddResponse(*q, often, "Jamais", "Never", "3");
  CQuestion& cups = Add(*q, nuv::kElementQuestion, nuv::kTypeNumeric, "TASSES", 2,
                        "Combien de tasses par jour ?", "How many cups a day?");
  // Accepts 0 to 20 cups; a length of 2 fits the two digits of 20.
  cups.m_minimum = 0;
  cups.m_maximum = 20;
  cups.m_length = 2;
  Add(*q, nuv::kElementQuestion, nuv::kTypeOpen, "POURQUOI", 2, "Pourquoi ?", "Why?");
  return q;
}

}  // namespace duvodi
