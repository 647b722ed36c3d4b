/*
 * Picks the captions, icon indexes and small value texts shown for campaign and source items, and
 * fills empty captions in a given language. Two fallback searches stand side by side:
 * DisplayCaption asks by language ID in ascending order, while FindCaptionText walks an item's
 * stored captions in their own order and feeds the fill functions. PrepareDefaultLanguageCaptions
 * runs those over the questions and then the modalities, passing on the optional undo record. The
 * code keeps no mutable state of its own; the fill functions change the items they are given.
 */
#include "campaign/reconcile/DisplayCaptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <functional>
#include <vector>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Volume.h"
#include "platform/strings/StringTable.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace tide {
namespace {

// The low ten bits of a Windows language identifier hold the primary language: 0x409 and 0x809
// both give 0x009, so US and UK English count as the same language.
constexpr std::int32_t kPrimaryMask = 0x3FF;

// Takes the text lookup as a callback so that long, short and modality captions share one fallback
// order: the current language, then its primary language, then the rest.
std::string DisplayCaption(const nuvra_wave::CCampaign& campaign,
                           const std::function<std::string(std::int32_t)>& caption) {
  const std::int32_t current = campaign.CurrentLanguageID;
  std::string text = caption(current);
  if (!text.empty()) return text;
  // With current 0x80C and campaign languages 0x409, 0xC0C and 0x40C, same becomes 0x40C, 0xC0C
  // and other 0x409. The current language may land in same and be asked again, which only repeats
  // an empty answer.
  std::vector<std::int32_t> same, other;
  for (const auto& language : campaign.Languages)
    ((language->LanguageID & kPrimaryMask) == (current & kPrimaryMask) ? same : other)
        .push_back(language->LanguageID);
  // Sorting makes the choice independent of the order in which the campaign lists its languages.
  std::sort(same.begin(), same.end());
  std::sort(other.begin(), other.end());
  for (const auto* set : {&same, &other})
    for (std::int32_t id : *set)
      if (text = caption(id); !text.empty()) return text;
  return {};
}

}  // namespace

std::string GetQuestionDisplayLongCaption(const nuvra_wave::CCampaign& campaign,
                                          const nuvra_wave::CQuestion& question) {
  // Capturing by reference is enough, because DisplayCaption calls the lambda only before it
  // returns and does not store it.
  return DisplayCaption(campaign, [&](std::int32_t id) { return question.GetLongCaption(id); });
}

std::string GetQuestionDisplayShortCaption(const nuvra_wave::CCampaign& campaign,
                                           const nuvra_wave::CQuestion& question) {
  return DisplayCaption(campaign, [&](std::int32_t id) { return question.GetShortCaption(id); });
}

std::string GetModalityDisplayCaption(const nuvra_wave::CCampaign& campaign,
                                      const nuvra_wave::CModality& modality) {
  return DisplayCaption(campaign, [&](std::int32_t id) { return modality.GetShortCaption(id); });
}

// The element type must be tested first, because question type numbers repeat under it: type 3
// gives 7 for element type 1 but 9 for element type 2. Results run from 0 to 11, with 0 for an
// unknown element type.
int QuestionImageIndex(std::int32_t elementType, std::int32_t questionType, bool multiple,
                       bool scale) {
  if (elementType == 0) return 1;
  if (elementType == 1) {
    switch (questionType) {
      // Multiple wins over scale: with both flags set the result is 5. The flags have no effect on
      // the other question types.
      case 1: return multiple ? 5 : scale ? 4 : 3;
      case 3: return 7;
      case 4: return 6;
      case 5: return 2;
      case 6:
      case 7: return 4;
      default: return 0;
    }
  }
  if (elementType == 2) {
    switch (questionType) {
      case 2: return 10;
      case 3: return 9;
      case 4: return 11;
      // Unlike element type 1, which gives 0 for an unlisted question type, this one has its own
      // fallback image.
      default: return 8;
    }
  }
  return 0;
}

int GetQuestionImage(const nuvra_wave::CQuestion& question) {
  return QuestionImageIndex(question.ElementType, question.QuestionType, question.IsMultiple != 0,
                            question.IsScale != 0);
}

int GetQuestionImageOrNone(const nuvra_wave::CQuestion* question) {
  // Index 24 lies above everything QuestionImageIndex returns, so a null question never shares an
  // image with a real one.
  return question ? GetQuestionImage(*question) : 24;
}

// Goes through the same mapping as campaign questions, so equal type codes and flags give equal
// icons on both sides.
int GetSourceQuestionImage(const ::CQuestion& question) {
  return QuestionImageIndex(question.GetTypeElement(), question.GetTypeQuestion(),
                            question.m_multiple, question.m_scaled);
}

std::string GetSourceQuestionDisplayLongCaption(const nuvra_wave::CCampaign& campaign,
                                                int sourceItems, const ::CQuestion& question) {
  const auto current = static_cast<std::uint32_t>(campaign.CurrentLanguageID);
  if (sourceItems == 0) return question.GetLocalisedLongCaption(current);
  if (sourceItems == 1) return question.GetLongCaption();
  return {};
}

std::string GetSourceQuestionDisplayShortCaption(const nuvra_wave::CCampaign& campaign,
                                                 int sourceItems, const ::CQuestion& question) {
  const auto current = static_cast<std::uint32_t>(campaign.CurrentLanguageID);
  if (sourceItems == 0) return question.GetLocalisedShortCaption(current);
  if (sourceItems == 1) return question.GetShortCaption();
  return {};
}

std::string GetSourceResponseShortCaption(const ::CModalite& response) {
  std::uint32_t language = 0;
  // Either link may be null; language then keeps its 0.
  if (const ::CQuestion* question = response.GetQuestion())
    if (const CQuestionnaire* questionnaire = question->GetQuestionnaire())
      language = questionnaire->GetCurrentLanguage();
  return response.GetShortCaption(language);
}

namespace {

// The first non-empty text of the captions (in caption order) that `accept`
// takes.
template <class Captions, class Text, class Accept>
bool FindCaptionText(const Captions& captions, Text textOf, Accept accept, std::string& text) {
  for (const auto& caption : captions) {
    // The language is tested before the text, so a caption in a rejected language is never read.
    // An accepted but empty caption does not end the search.
    if (!accept(caption->LanguageID)) continue;
    const std::string& candidate = textOf(*caption);
    if (candidate.empty()) continue;
    text = candidate;
    return true;
  }
  // On failure text keeps its former value, so callers must go by the result and not by whether
  // text is empty.
  return false;
}

auto SamePrimary(std::int32_t language) {
  // Captures language by value, since the lambda is used after SamePrimary has returned.
  return [language](std::int32_t other) {
    return (other & kPrimaryMask) == (language & kPrimaryMask);
  };
}
constexpr auto kAnyLanguage = [](std::int32_t) { return true; };
// The explicit return type hands out the caption's own string; without it each caption examined
// would be copied.
constexpr auto kLong = [](const nuvra_wave::CQuestionCaption& c) -> const std::string& {
  return c.LongCaption;
};
constexpr auto kShort = [](const nuvra_wave::CQuestionCaption& c) -> const std::string& {
  return c.ShortCaption;
};
constexpr auto kModality = [](const nuvra_wave::CModalityCaption& c) -> const std::string& {
  return c.ShortCaption;
};

}  // namespace

bool FindSamePrimaryLongCaption(const nuvra_wave::CQuestion& question, std::int32_t language,
                                std::string& text) {
  return FindCaptionText(question.Captions, kLong, SamePrimary(language), text);
}
bool FindSamePrimaryShortCaption(const nuvra_wave::CQuestion& question, std::int32_t language,
                                 std::string& text) {
  return FindCaptionText(question.Captions, kShort, SamePrimary(language), text);
}
bool FindSamePrimaryModalityCaption(const nuvra_wave::CModality& modality, std::int32_t language,
                                    std::string& text) {
  return FindCaptionText(modality.Captions, kModality, SamePrimary(language), text);
}
// Gives no preference to related languages, which is why the fill functions try the same-primary
// picker first.
bool FindFirstLongCaption(const nuvra_wave::CQuestion& question, std::string& text) {
  return FindCaptionText(question.Captions, kLong, kAnyLanguage, text);
}
bool FindFirstShortCaption(const nuvra_wave::CQuestion& question, std::string& text) {
  return FindCaptionText(question.Captions, kShort, kAnyLanguage, text);
}
bool FindFirstModalityCaption(const nuvra_wave::CModality& modality, std::string& text) {
  return FindCaptionText(modality.Captions, kModality, kAnyLanguage, text);
}

// Handles the long and the short text separately, so each may come from a different caption. If
// the long step creates a caption and the short step then finds it, that caption is listed both in
// created and in previousShort; an undo must not write through the second entry after deleting the
// caption.
void FillQuestionDefaultCaptions(
    nuvra_wave::CQuestion& question, std::int32_t language,
    std::map<nuvra_wave::CQuestionCaption*, std::string>* previousLong,
    std::map<nuvra_wave::CQuestionCaption*, std::string>* previousShort,
    std::vector<nuvra_wave::CQuestionCaption*>* created) {
  std::string text;
  // Text already present is left alone, and when both pickers fail nothing is created.
  if (question.GetLongCaption(language).empty() &&
      (FindSamePrimaryLongCaption(question, language, text) ||
       FindFirstLongCaption(question, text))) {
    if (nuvra_wave::CQuestionCaption* caption = question.FindCaption(language)) {
      // The old text must be saved before the assignment below replaces it. emplace ignores a
      // caption already in the map, so a repeated fill cannot overwrite the first saved text.
      if (previousLong) previousLong->emplace(caption, caption->LongCaption);
      caption->LongCaption = text;
    } else {
      // The short text comes before the long one in the arguments, so the new caption starts with
      // an empty short text.
      auto made = NewQuestionCaption(question.QuestionID, language, "", text);
      // The raw pointer is taken first because std::move gives made away on the next line; it does
      // not own the caption.
      nuvra_wave::CQuestionCaption* kept = made.get();
      question.AddCaption(std::move(made));
      if (created) created->push_back(kept);
    }
  }
  if (question.GetShortCaption(language).empty() &&
      (FindSamePrimaryShortCaption(question, language, text) ||
       FindFirstShortCaption(question, text))) {
    if (nuvra_wave::CQuestionCaption* caption = question.FindCaption(language)) {
      if (previousShort) previousShort->emplace(caption, caption->ShortCaption);
      caption->ShortCaption = text;
    } else {
      auto made = NewQuestionCaption(question.QuestionID, language, text, "");
      nuvra_wave::CQuestionCaption* kept = made.get();
      question.AddCaption(std::move(made));
      if (created) created->push_back(kept);
    }
  }
}

void FillModalityDefaultCaptions(
    nuvra_wave::CModality& modality, std::int32_t language,
    std::map<nuvra_wave::CModalityCaption*, std::string>* previousShort,
    std::vector<nuvra_wave::CModalityCaption*>* created) {
  std::string text;
  // Leaves early when the text is already there or no caption has one to offer, so below this
  // point text is non-empty.
  if (!modality.GetShortCaption(language).empty() ||
      !(FindSamePrimaryModalityCaption(modality, language, text) ||
        FindFirstModalityCaption(modality, text)))
    return;
  if (nuvra_wave::CModalityCaption* caption = modality.FindCaption(language)) {
    if (previousShort) previousShort->emplace(caption, caption->ShortCaption);
    caption->ShortCaption = text;
    return;
  }
  auto made = NewModalityCaption(modality.QuestionID, modality.ModalityID, language, text);
  nuvra_wave::CModalityCaption* kept = made.get();
  modality.AddCaption(std::move(made));
  if (created) created->push_back(kept);
}

// Fills DefaultLanguageID, not the current language that the display functions start from. Without
// a record each pointer passed on is null, and the captions are filled with nothing kept for undo.
void PrepareDefaultLanguageCaptions(nuvra_wave::CCampaign& campaign, SPrepDefLangRecord* record) {
  const std::int32_t language = campaign.DefaultLanguageID;
  for (const auto& question : campaign.Questions)
    FillQuestionDefaultCaptions(*question, language,
                                record ? &record->previousLongCaptions : nullptr,
                                record ? &record->previousShortCaptions : nullptr,
                                record ? &record->createdQuestionCaptions : nullptr);
  for (const auto& modality : campaign.Modalities)
    FillModalityDefaultCaptions(*modality, language,
                                record ? &record->previousModalityCaptions : nullptr,
                                record ? &record->createdModalityCaptions : nullptr);
}

int GetTreeItemImage(int kind) { return kind == 1 ? 1 : kind == 2 ? 2 : 0; }

// With d = |a - b| the test is (d/2) / (|a| + d/2) < 0.0001, a relative tolerance of about 0.0002.
// For a = 100, b = 100.01 gives 0.00005 and is equal, while 100.03 gives 0.00015 and is not.
bool DoublesEqual(double a, double b) {
  // Must come first: two zeros would otherwise divide 0 by 0. If only a is zero, the formula gives
  // 1, so zero never equals a non-zero b.
  if ((a == 0 && b == 0) || a == b) return true;
  return 1 - std::fabs(a) / (std::fabs(a) + std::fabs(a - b) / 2) < 0.0001;
}

bool ParseLong(const std::string& text, long& value) {
  // strtol sets errno on overflow but does not reset it on success, so an old error would make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  // Requires the parse to reach the end: "12a" fails although value has already been set to 12.
  // Leading spaces pass, trailing ones do not.
  return errno == 0 && end == text.c_str() + text.size();
}

// Any non-zero value counts as true, so 2 matches true; a direct comparison with 1 would miss it.
bool BoolMatches(bool expected, std::int32_t value) { return (value != 0) == expected; }

std::string MakeEntryCode(const nuvra_wave::CQuestion& question, int position) {
  const int n = static_cast<int>(question.Modalities.size()) + (question.IsDontKnow ? 1 : 0) +
                (question.IsSemiOpen ? 1 : 0);
  std::size_t width = 0;
  // Counts the decimal digits of n: nine responses plus a don't-know make 10, so width is 2 and
  // position 0 becomes "01". With n = 0 the width stays 0 and nothing is padded.
  for (int v = n; v > 0; v /= 10) ++width;
  std::string digits = std::to_string(position + 1);
  // Only pads: a number longer than width is kept whole.
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

bool TextIsTrue(const std::string& text) {
  return nuvra_wave::EqualsNoCase(text, "True");
}

std::string DoubleToText(double value) {
  char text[64];
  // Six decimals, so 1234.5 becomes "1.234500e+03" and digits beyond the seventh significant one
  // are rounded away.
  std::snprintf(text, sizeof text, "%e", value);
  return text;
}

bool IsVolumeUnreconciled(const nuvra_wave::CVolume& volume) {
  return volume.Status == nuvra_wave::CVolume::kStatusUnreconciled;
}
bool IsVolumeReconciled(const nuvra_wave::CVolume& volume) {
  return volume.Status == nuvra_wave::CVolume::kStatusReconciled;
}
// Tests for anything but unreconciled, so a volume with some third status counts as started
// without being reconciled.
bool IsVolumeStarted(const nuvra_wave::CVolume& volume) {
  return volume.Status != nuvra_wave::CVolume::kStatusUnreconciled;
}

namespace {

// The table arrives as a plain pointer, so its size must come along for the upper bound check.
std::string NameFrom(const unsigned* table, std::size_t size, int code) {
  if (code < 0 || static_cast<std::size_t>(code) >= size) return {};
  return platform::strings::LoadString(table[code]);
}

// The method code is the index, so the order must stay as it is even though the IDs are not
// ascending: code 2 loads 63068.
constexpr unsigned kQuestionMethodNames[] = {63069, 63070, 63068, 63219, 63071, 63295, 63579, 63607};
// One entry shorter than the question table: code 7 has a question name but gives "" here.
constexpr unsigned kModalityMethodNames[] = {63073, 63074, 63072, 63079, 63075, 63293, 63608};
constexpr unsigned kPathKindNames[] = {63305, 63306, 63307, 63308};

std::string JoinNames(const std::vector<std::int32_t>& codes, std::string (*name)(int)) {
  std::string text;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // The separator depends on position, not on the name, so an unknown code still leaves its "; "
    // beside an empty name.
    if (i) text += "; ";
    text += name(codes[i]);
  }
  return text;
}

}  // namespace

std::string GetQuestionMethodName(int code) {
  return NameFrom(kQuestionMethodNames, std::size(kQuestionMethodNames), code);
}
std::string GetModalityMethodName(int code) {
  return NameFrom(kModalityMethodNames, std::size(kModalityMethodNames), code);
}
std::string JoinQuestionMethodNames(const std::vector<std::int32_t>& codes) {
  return JoinNames(codes, GetQuestionMethodName);
}
std::string JoinModalityMethodNames(const std::vector<std::int32_t>& codes) {
  return JoinNames(codes, GetModalityMethodName);
}
std::string GetPathKindName(int kind) {
  return NameFrom(kPathKindNames, std::size(kPathKindNames), kind);
}

}  // namespace tide
