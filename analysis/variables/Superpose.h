// Superposed closed questions: several questions laid on one list of items
// by response position, an interview taking the item of each answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zizuzoz {

class CEtude;
class CMatriceReponses;
class CQuestionAna;
class CQuestionCalculee;

struct SSuperposeItem {
  std::string caption;
  int position = 0;  // the response position it stands for, from 1
};

// Items for positions 1..n of `question` that no item stands for yet, at the end.
void AddSuperposedItems(std::vector<SSuperposeItem>& items, const CQuestionAna& question);

// "caption@position|" per item.
std::string SuperposeItemsText(const std::vector<SSuperposeItem>& items);
std::vector<SSuperposeItem> ReadSuperposeItems(const std::string& text);
// "code@keys@regrouping|" per question (an older "code@regrouping" is read
// too); questions not found or not closed are left out.
std::string SuperposeQuestionsText(const std::vector<CQuestionAna*>& questions);
std::vector<CQuestionAna*> ReadSuperposeQuestions(const CEtude& study, const std::string& text);

// Per interview, the items of its answers over the questions in order
// (-2 for unused slots), `width` slots each; an item already taken is taken
// again only when `cumulate`.
std::vector<std::int16_t> SuperposeData(const std::vector<SSuperposeItem>& items,
                                        const std::vector<const CMatriceReponses*>& answers, bool cumulate,
                                        int& width);

// The data of a stored superposition again; false when it no longer holds
// (no item, no question found) or an answer cannot be read.
bool RecomputeSuperpose(CEtude& study, const CQuestionCalculee& definition, std::vector<std::int16_t>& block,
                        int& width);

}  // namespace zizuzoz
