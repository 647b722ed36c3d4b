/*
 * Lays the answers of several closed questions on one shared list of items, and stores that set-up
 * as two texts from which the data can be computed again. Items and questions each have a writer
 * and a reader that must agree on the '|' and '@' separators. A recalculation reads both texts,
 * loads one answer matrix per question and hands them to the same routine that builds the data
 * from items and matrices.
 */
#include "analysis/variables/Superpose.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "analysis/study/Etude.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/SourceReponses.h"
#include "nuvcmn/StaticTools.h"

namespace zizuzoz {

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  CStaticTools::LireChaineSeparateurString(text, separator, parts);
  return parts;
}

}  // namespace

// Called for one question after another, it only appends the positions still missing: after a
// question of 3 responses, one of 5 adds positions 4 and 5 with its own captions, and the first
// three captions stay.
void AddSuperposedItems(std::vector<SSuperposeItem>& items, const CQuestionAna& question) {
  for (int p = 1; p <= question.GetNbreModalite(); ++p)
    if (std::none_of(items.begin(), items.end(), [p](const SSuperposeItem& item) { return item.position == p; }))
      items.push_back({question.ResponseAt(p - 1).GetCaption(), p});
}

std::string SuperposeItemsText(const std::vector<SSuperposeItem>& items) {
  std::string text;
  for (const SSuperposeItem& item : items) text += item.caption + "@" + std::to_string(item.position) + "|";
  return text;
}

std::vector<SSuperposeItem> ReadSuperposeItems(const std::string& text) {
  std::vector<SSuperposeItem> items;
  for (const std::string& entry : Split(text, '|')) {
    const std::vector<std::string> parts = Split(entry, '@');
    long position = 0;
    // Entries without exactly a caption and a whole number are skipped, and the others keep their
    // order, which sets the category numbers.
    if (parts.size() == 2 && CStaticTools::EstLong(parts[1], position))
      items.push_back({parts[0], static_cast<int>(position)});
  }
  return items;
}

std::string SuperposeQuestionsText(const std::vector<CQuestionAna*>& questions) {
  std::string text;
  char head[32];
  for (const CQuestionAna* q : questions) {
    std::int32_t code = 0, regrouping = 0;
    std::string keys;
    CEtude::EncodeQuestionKeys(q, code, keys, regrouping);
    std::snprintf(head, sizeof head, "%d@", code);
    text += head + keys + "@" + std::to_string(regrouping) + "|";
  }
  return text;
}

std::vector<CQuestionAna*> ReadSuperposeQuestions(const CEtude& study, const std::string& text) {
  std::vector<CQuestionAna*> questions;
  for (const std::string& entry : Split(text, '|')) {
    std::vector<std::string> parts = Split(entry, '@');
    // The older two-part form gets an empty keys part, so "7@0" becomes "7", "", "0" and both
    // forms are decoded by the same code below.
    if (parts.size() == 2) parts.insert(parts.begin() + 1, std::string());
    long code = 0, regrouping = 0;
    if (parts.size() != 3 || !CStaticTools::EstLong(parts[0], code) || !CStaticTools::EstLong(parts[2], regrouping))
      continue;
    CQuestionAna* q =
        study.DecodeQuestionKeys(static_cast<std::int32_t>(code), parts[1], static_cast<std::int32_t>(regrouping));
    if (q && q->IsClosed()) questions.push_back(q);
  }
  return questions;
}

std::vector<std::int16_t> SuperposeData(const std::vector<SSuperposeItem>& items,
                                        const std::vector<const CMatriceReponses*>& answers, bool cumulate,
                                        int& width) {
  std::int32_t rows = 0;
  // Matrices may differ in length: the longest sets the number of interviews, and a shorter one
  // adds nothing to the rows past its end.
  for (const CMatriceReponses* m : answers) rows = std::max(rows, m->GetRowCount());
  std::vector<std::vector<std::int16_t>> categories(static_cast<std::size_t>(rows));
  for (const CMatriceReponses* m : answers)
    for (std::int32_t row = 0; row < m->GetRowCount(); ++row)
      for (std::int32_t c = 0; c < m->GetColumnCount(); ++c) {
        const std::int16_t cell = m->GetAt(row, c);
        const auto item = std::find_if(items.begin(), items.end(),
                                       [cell](const SSuperposeItem& i) { return i.position - 1 == cell; });
        // The sign test matters even when an item matched: an item left at position 0 would
        // otherwise match a cell of -1.
        if (cell < 0 || item == items.end()) continue;
        // The category is the item's place in the list, not its response position: with items for
        // positions 3 and 1, a cell of 2 gives category 0. Reordering the items therefore changes
        // the data.
        const auto k = static_cast<std::int16_t>(item - items.begin());
        auto& list = categories[static_cast<std::size_t>(row)];
        // Two questions both answered with the first item give {0, 0} when cumulating and {0}
        // otherwise.
        if (cumulate || std::find(list.begin(), list.end(), k) == list.end()) list.push_back(k);
      }
  width = 1;
  for (const auto& list : categories) width = std::max(width, static_cast<int>(list.size()));
  std::vector<std::int16_t> block(categories.size() * static_cast<std::size_t>(width), -2);
  for (std::size_t row = 0; row < categories.size(); ++row)
    std::copy(categories[row].begin(), categories[row].end(), block.begin() + static_cast<std::ptrdiff_t>(row * width));
  return block;
}

bool RecomputeSuperpose(CEtude& study, const CQuestionCalculee& definition, std::vector<std::int16_t>& block,
                        int& width) {
  const std::vector<SSuperposeItem> items = ReadSuperposeItems(definition.m_themes);
  const std::vector<CQuestionAna*> questions = ReadSuperposeQuestions(study, definition.m_expression);
  // Questions that can no longer be found were already dropped by the reader, so the superposition
  // goes on with those that remain and fails only when none does.
  if (items.empty() || questions.empty()) return false;
  std::unique_ptr<CSourceReponses> reader = study.CreateResponseSource(true);
  if (!reader) return false;
  // Sized once before the loop, because `answers` keeps pointers to its elements and a later
  // reallocation would leave them dangling.
  std::vector<CMatriceReponses> matrices(questions.size());
  std::vector<const CMatriceReponses*> answers;
  for (std::size_t k = 0; k < questions.size(); ++k) {
    if (!reader->ReadClosedAtLevel(*questions[k], 0, matrices[k])) return false;
    answers.push_back(&matrices[k]);
  }
  // The cumulate option is not stored: a recalculation takes each item once.
  block = SuperposeData(items, answers, false, width);
  return true;
}

}  // namespace zizuzoz
