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

namespace tide {
namespace {

constexpr std::int32_t kPrimaryMask = 0x3FF;

std::string DisplayCaption(const nuvra_wave::CCampaign& campaign,
                           const std::function<std::string(std::int32_t)>& caption) {
  const std::int32_t current = campaign.CurrentLanguageID;
  std::string text = caption(current);
  if (!text.empty()) return text;
  std::vector<std::int32_t> same, other;
  for (const auto& language : campaign.Languages)
    ((language->LanguageID & kPrimaryMask) == (current & kPrimaryMask) ? same : other)
        .push_back(language->LanguageID);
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

int QuestionImageIndex(std::int32_t elementType, std::int32_t questionType, bool multiple,
                       bool scale) {
  if (elementType == 0) return 1;
  if (elementType == 1) {
    switch (questionType) {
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
  return question ? GetQuestionImage(*question) : 24;
}

int GetTreeItemImage(int kind) { return kind == 1 ? 1 : kind == 2 ? 2 : 0; }

bool DoublesEqual(double a, double b) {
  if ((a == 0 && b == 0) || a == b) return true;
  return 1 - std::fabs(a) / (std::fabs(a) + std::fabs(a - b) / 2) < 0.0001;
}

bool ParseLong(const std::string& text, long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end == text.c_str() + text.size();
}

bool BoolMatches(bool expected, std::int32_t value) { return (value != 0) == expected; }

std::string MakeEntryCode(const nuvra_wave::CQuestion& question, int position) {
  const int n = static_cast<int>(question.Modalities.size()) + (question.IsDontKnow ? 1 : 0) +
                (question.IsSemiOpen ? 1 : 0);
  std::size_t width = 0;
  for (int v = n; v > 0; v /= 10) ++width;
  std::string digits = std::to_string(position + 1);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

bool TextIsTrue(const std::string& text) {
  return nuvra_wave::EqualsNoCase(text, "True");
}

std::string DoubleToText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%e", value);
  return text;
}

bool IsVolumeUnreconciled(const nuvra_wave::CVolume& volume) {
  return volume.Status == nuvra_wave::CVolume::kStatusUnreconciled;
}
bool IsVolumeReconciled(const nuvra_wave::CVolume& volume) {
  return volume.Status == nuvra_wave::CVolume::kStatusReconciled;
}
bool IsVolumeStarted(const nuvra_wave::CVolume& volume) {
  return volume.Status != nuvra_wave::CVolume::kStatusUnreconciled;
}

namespace {

std::string NameFrom(const unsigned* table, std::size_t size, int code) {
  if (code < 0 || static_cast<std::size_t>(code) >= size) return {};
  return platform::strings::LoadString(table[code]);
}

constexpr unsigned kQuestionMethodNames[] = {63069, 63070, 63068, 63219, 63071, 63295, 63579, 63607};
constexpr unsigned kModalityMethodNames[] = {63073, 63074, 63072, 63079, 63075, 63293, 63608};
constexpr unsigned kPathKindNames[] = {63305, 63306, 63307, 63308};

std::string JoinNames(const std::vector<std::int32_t>& codes, std::string (*name)(int)) {
  std::string text;
  for (std::size_t i = 0; i < codes.size(); ++i) {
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
