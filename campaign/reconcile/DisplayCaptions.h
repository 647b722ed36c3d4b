// The captions the views show for campaign items (the current language, else
// the nearest language that has one), question icons and small value texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nuvra_wave {
class CCampaign;
class CModality;
class CQuestion;
class CVolume;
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

// Value texts (BoolToText and IntToText are the shell's FileUtils).
bool TextIsTrue(const std::string& text);
std::string DoubleToText(double value);  // "%e"

bool IsVolumeUnreconciled(const nuvra_wave::CVolume& volume);
bool IsVolumeReconciled(const nuvra_wave::CVolume& volume);
bool IsVolumeStarted(const nuvra_wave::CVolume& volume);

// Matching methods and path kinds by name; an unknown code gives "".
std::string GetQuestionMethodName(int code);
std::string GetModalityMethodName(int code);
std::string JoinQuestionMethodNames(const std::vector<std::int32_t>& codes);
std::string JoinModalityMethodNames(const std::vector<std::int32_t>& codes);
std::string GetPathKindName(int kind);

}  // namespace tide
