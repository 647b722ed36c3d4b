// The captions the views show for campaign items (the current language, else
// the nearest language that has one), question icons and small value texts.
#pragma once

#include <cstdint>
#include <string>

namespace nuvra_wave {
class CCampaign;
class CModality;
class CQuestion;
}  // namespace nuvra_wave

namespace tide {

std::string GetQuestionDisplayLongCaption(const nuvra_wave::CCampaign& campaign,
                                          const nuvra_wave::CQuestion& question);
std::string GetQuestionDisplayShortCaption(const nuvra_wave::CCampaign& campaign,
                                           const nuvra_wave::CQuestion& question);
std::string GetModalityDisplayCaption(const nuvra_wave::CCampaign& campaign,
                                      const nuvra_wave::CModality& modality);

// Image index from element type, question type and the closed flags.
int QuestionImageIndex(std::int32_t elementType, std::int32_t questionType, bool multiple,
                       bool scale);
int GetQuestionImage(const nuvra_wave::CQuestion& question);
int GetQuestionImageOrNone(const nuvra_wave::CQuestion* question);
int GetTreeItemImage(int kind);

// Relative to the first value: the order of the arguments matters.
bool DoublesEqual(double a, double b);
// True when the whole text is a base-10 integer; "" gives 0.
bool ParseLong(const std::string& text, long& value);
bool BoolMatches(bool expected, std::int32_t value);
// Position j (from 0) as an entry code, zero-padded to the digits of the
// question's response count plus its don't-know and semi-open answers.
std::string MakeEntryCode(const nuvra_wave::CQuestion& question, int position);

}  // namespace tide
