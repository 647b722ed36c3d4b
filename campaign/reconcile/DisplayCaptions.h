// The captions the views show for campaign items (the current language, else
// the nearest language that has one), question icons and small value texts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CModalite;
class CQuestion;

namespace nuvra_wave {
class CCampaign;
class CModality;
class CModalityCaption;
class CQuestion;
class CQuestionCaption;
class CVolume;
}  // namespace nuvra_wave

namespace tide {

std::string GetQuestionDisplayLongCaption(const nuvra_wave::CCampaign& campaign,
                                          const nuvra_wave::CQuestion& question);
std::string GetQuestionDisplayShortCaption(const nuvra_wave::CCampaign& campaign,
                                           const nuvra_wave::CQuestion& question);
std::string GetModalityDisplayCaption(const nuvra_wave::CCampaign& campaign,
                                      const nuvra_wave::CModality& modality);

// Source items: with sourceItems 0 localised into the campaign's current
// language, with 1 in the source questionnaire's own language; any other
// value gives "".
std::string GetSourceQuestionDisplayLongCaption(const nuvra_wave::CCampaign& campaign,
                                                int sourceItems, const ::CQuestion& question);
std::string GetSourceQuestionDisplayShortCaption(const nuvra_wave::CCampaign& campaign,
                                                 int sourceItems, const ::CQuestion& question);
// In the language of the response's questionnaire; language 0 without one.
std::string GetSourceResponseShortCaption(const ::CModalite& response);

// What filling the default language created and overwrote, for undo. The
// maps keep the first text saved.
struct SPrepDefLangRecord {
  std::vector<nuvra_wave::CQuestionCaption*> createdQuestionCaptions;
  std::map<nuvra_wave::CQuestionCaption*, std::string> previousLongCaptions;
  std::map<nuvra_wave::CQuestionCaption*, std::string> previousShortCaptions;
  std::vector<nuvra_wave::CModalityCaption*> createdModalityCaptions;
  std::map<nuvra_wave::CModalityCaption*, std::string> previousModalityCaptions;
};

// Fills every empty caption in the campaign's default language from one of
// the same primary language, else from the item's first non-empty one.
// The record may be null.
void PrepareDefaultLanguageCaptions(nuvra_wave::CCampaign& campaign, SPrepDefLangRecord* record);
void FillQuestionDefaultCaptions(
    nuvra_wave::CQuestion& question, std::int32_t language,
    std::map<nuvra_wave::CQuestionCaption*, std::string>* previousLong,
    std::map<nuvra_wave::CQuestionCaption*, std::string>* previousShort,
    std::vector<nuvra_wave::CQuestionCaption*>* created);
void FillModalityDefaultCaptions(
    nuvra_wave::CModality& modality, std::int32_t language,
    std::map<nuvra_wave::CModalityCaption*, std::string>* previousShort,
    std::vector<nuvra_wave::CModalityCaption*>* created);
// Caption pickers, in caption order: the first non-empty text of the
// language's primary language, or of any language.
bool FindSamePrimaryLongCaption(const nuvra_wave::CQuestion& question, std::int32_t language,
                                std::string& text);
bool FindSamePrimaryShortCaption(const nuvra_wave::CQuestion& question, std::int32_t language,
                                 std::string& text);
bool FindSamePrimaryModalityCaption(const nuvra_wave::CModality& modality, std::int32_t language,
                                    std::string& text);
bool FindFirstLongCaption(const nuvra_wave::CQuestion& question, std::string& text);
bool FindFirstShortCaption(const nuvra_wave::CQuestion& question, std::string& text);
bool FindFirstModalityCaption(const nuvra_wave::CModality& modality, std::string& text);

// Image index from element type, question type and the closed flags.
int QuestionImageIndex(std::int32_t elementType, std::int32_t questionType, bool multiple,
                       bool scale);
int GetQuestionImage(const nuvra_wave::CQuestion& question);
int GetQuestionImageOrNone(const nuvra_wave::CQuestion* question);
int GetSourceQuestionImage(const ::CQuestion& question);
// The PNG resources of the question image list, in image-index order.
inline constexpr unsigned kQuestionImageResources[27] = {
    307, 313, 303, 295, 308, 312, 305, 298, 311, 301, 300, 299, 314, 296,
    304, 310, 309, 302, 306, 297, 315, 317, 316, 318, 319, 320, 321};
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
