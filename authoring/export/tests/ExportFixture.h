// Small questionnaires and helpers of the export tests.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "authoring/settings/RTFExportOptions.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"

namespace exporttest {

// Questions are appended in call order, and the level nests them under the chapter or loop before
// them. The raw pointer is taken before the move; the questionnaire owns the question, so the
// pointer must not be deleted or used after the questionnaire is gone.
inline CQuestion* Add(CQuestionnaire& q, std::int16_t element, std::int16_t type,
                      const std::string& shortcut, const std::string& caption,
                      std::int16_t level = 1) {
  auto question = std::make_unique<CQuestion>(element, type, shortcut);
  question->SetCodeQuestion(q.NewQuestionId());
  question->SetLongCaption(caption);
  question->SetLevel(level);
  CQuestion* raw = question.get();
  q.AddQuestion(std::move(question));
  return raw;
}

inline void AddResponses(CQuestionnaire& q, CQuestion& question,
                         std::initializer_list<const char*> captions) {
  // Codes are drawn from the questionnaire's own numbering, so tests should read them with GetCode
  // rather than assume 1, 2, 3.
  for (const char* c : captions)
    question.AddModalite(std::make_unique<CModalite>(q.NewResponseId(), c));
}

// The codes are one text separated by ';'. Kinds that compare nothing, such as 10, can leave it
// empty. The questionnaire owns the routing, as with Add.
inline CFiltre* AddRouting(CQuestionnaire& q, const CQuestion& start, std::int16_t action,
                           std::int32_t target, std::int16_t conditionKind,
                           const std::string& codes = {}) {
  auto r = std::make_unique<CFiltre>();
  r->SetCodeQuestionDepart(start.GetCodeQuestion());
  r->SetTypeFiltre(action);
  r->SetCodeQuestionArrivee(target);
  r->m_conditionKind = conditionKind;
  r->SetModalites(codes);
  CFiltre* raw = r.get();
  q.AddFiltre(std::move(r));
  return raw;
}

// Options as a fresh designer record has them, with every style exported.
inline duvodi::CRTFExportOptions DefaultOptions() {
  duvodi::CRTFExportOptions o;
  o.m_radioButton = 1;
  o.m_maxColumns = 20;
  o.m_routingExport = 1;
  for (auto& s : o.m_styles) {
    s.m_font.SetFaceName("Arial");
    s.m_font.SetSize(10);
  }
  return o;
}

// `count` questions in chapters of ten, closed ones with four responses,
// `routings` go-to routings between them.
inline std::unique_ptr<CQuestionnaire> MakeLargeQuestionnaire(int count, int routings) {
  auto q = std::make_unique<CQuestionnaire>();
  std::vector<CQuestion*> questions;
  for (int i = 0; i < count; ++i) {
    // The chapter is added before its questions, which sit one level below it. With 25 questions
    // the chapters are CH0, CH10 and CH20.
    if (i % 10 == 0)
      Add(*q, nuv::kElementChapter, 0, "CH" + std::to_string(i), "Chapitre " + std::to_string(i));
    const bool closed = i % 2 == 0;
    // Even numbers are closed, odd ones open. The caption mixes multibyte UTF-8 characters with a
    // bold tag. A hex escape takes in every hex digit that follows it, so the next character must
    // not be one, as with the "t" after \xAA.
    CQuestion* x = Add(
        *q, nuv::kElementQuestion, closed ? 1 : 4, "Q" + std::to_string(i),
        "Question n\xC2\xB0 " + std::to_string(i) + " : \xC3\xAAtes-vous <b>s\xC3\xBBr</b> ?", 2);
    if (closed) AddResponses(*q, *x, {"Oui", "Non", "Peut-\xC3\xAAtre", "Ne sait pas"});
    // Chapters are left out, so an index in this list equals the number in the shortcut.
    questions.push_back(x);
  }
  // With a single question the modulus below would be zero, hence the test on count.
  for (int r = 0; r < routings && count > 1; ++r) {
    // The start is at most count - 2, so the next question exists as a target. With ten questions,
    // r = 2 gives 14 % 9 = 5, a routing from Q5 to Q6.
    const CQuestion& start = *questions[static_cast<std::size_t>((r * 7) % (count - 1))];
    const CQuestion& target =
        *questions[static_cast<std::size_t>(std::min(count - 1, (r * 7) % (count - 1) + 1))];
    // A closed start goes on its first response (kind 0); an open one has no code to compare and
    // goes always (kind 10).
    AddRouting(*q, start, 0, target.GetCodeQuestion(), start.EstFermee() ? 0 : 10,
               start.EstFermee() ? std::to_string(start.GetModalite(0).GetCode()) : std::string());
  }
  return q;
}

inline std::string Read(const std::string& path) {
  std::string text;
  platform::files::ReadFile(path, text);
  return text;
}

// Advances one character per match, so overlapping matches count: "aa" is found twice in "aaa". An
// empty part matches at every position, the end included.
inline int Count(const std::string& s, const std::string& part) {
  int n = 0;
  for (auto at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

}  // namespace exporttest
