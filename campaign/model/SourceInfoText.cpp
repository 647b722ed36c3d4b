/*
 * Turns the description of a volume's data source into stored text and back, and does the same for
 * lists of ids. A caller tests a text first to choose between the property-list parser and the
 * bare-path parser; both pass file paths through one helper that works out their format. Relative
 * paths become absolute on reading, and writing makes them relative to the campaign file again
 * where it can.
 */
#include "campaign/model/SourceInfoText.h"

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignPaths.h"
#include "campaign/model/VolumeSourceInfo.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/StaticTools.h"

namespace nuvra_wave {
namespace {

// These names are part of the stored text: renaming one would stop texts already saved from being
// read.
constexpr const char* kStorageType = "SourceStorageType";
constexpr const char* kPathFormat = "SourceFilePathFormat";
constexpr const char* kSourceString = "SourceString";
constexpr const char* kSurveyID = "SurveyID";
constexpr const char* kLegacySQL = "IsUseLegacySQLFormat";

// A file path as stored: the path format follows from its form.
void TakeFilePath(const std::string& path, const std::string& campaignFilePath,
                  VolumeSourceInfo& info) {
  // Tested first, since only a relative path needs the campaign's folder. The format is set to
  // relative even though SourceString then holds the absolute path, so that writing can make it
  // relative again.
  if (IsRelativePath(path)) {
    info.SourceFilePathFormat = VolumeSourceInfo::kPathRelative;
    info.SourceString = MakeAbsoluteFilePath(campaignFilePath, path);
  } else {
    info.SourceFilePathFormat =
        IsUNCPath(path) ? VolumeSourceInfo::kPathUNC : VolumeSourceInfo::kPathAbsolute;
    info.SourceString = path;
  }
}

}  // namespace

bool IsSourceInfoPropertyText(const std::string& text) {
  CPropertyList list(text);
  // The path format key is not looked for: a text holding that key alone counts as a bare path.
  for (const char* key : {kStorageType, kSourceString, kSurveyID, kLegacySQL})
    if (list.HasProperty(key)) return true;
  return false;
}

// A key that is absent leaves its field in `info` as it was. The stored path format is not read;
// TakeFilePath derives it from the path.
void ParseSourceInfoText(const std::string& text, const std::string& campaignFilePath,
                         VolumeSourceInfo& info) {
  CPropertyList list(text);
  long number = 0;
  // Read before the source string, because the storage type decides whether that string is a file
  // path or is taken as it stands.
  if (list.GetProperty(kStorageType, number)) info.SourceStorageType = static_cast<int>(number);
  std::string source;
  if (list.GetProperty(kSourceString, source)) {
    if (info.SourceStorageType != VolumeSourceInfo::kStorageFile)
      info.SourceString = source;
    else
      TakeFilePath(source, campaignFilePath, info);
  }
  if (list.GetProperty(kSurveyID, number)) info.SurveyID = static_cast<int>(number);
  int flag = 0;
  if (list.GetProperty(kLegacySQL, flag)) info.IsUseLegacySQLFormat = flag;
}

void ParseLegacySourceInfoText(const std::string& text, const std::string& campaignFilePath,
                               VolumeSourceInfo& info) {
  // A bare path can only mean a file, so the type is set rather than read.
  info.SourceStorageType = VolumeSourceInfo::kStorageFile;
  info.SurveyID = 0;
  TakeFilePath(text, campaignFilePath, info);
}

std::string FormatSourceInfoText(const VolumeSourceInfo& info, const std::string& campaignFilePath,
                                 const CCampaign* campaign) {
  CPropertyList list;
  list.SetProperty(kStorageType, static_cast<int>(info.SourceStorageType));
  list.SetProperty(kPathFormat, static_cast<int>(info.SourceFilePathFormat));
  list.SetProperty(kSurveyID, static_cast<long>(info.SurveyID));
  // A null campaign leaves the flag out altogether.
  if (campaign && !CCampaign::IsVersionOlder(campaign->VersionNumber, "5.3.2.0"))
    list.SetProperty(kLegacySQL, static_cast<int>(info.IsUseLegacySQLFormat));
  // A file path stored as absolute is one: a relative text there would be
  // read back against the campaign's folder.
  auto storeAbsolute = [&](bool real = false) {
    // Sets the format again, as the one set at the start may say relative or UNC when this is used
    // as a fallback.
    list.SetProperty(kPathFormat, static_cast<int>(VolumeSourceInfo::kPathAbsolute));
    list.SetProperty(kSourceString,
                     real ? RealFilePath(info.SourceString) : AbsoluteFilePath(info.SourceString));
  };
  if (info.SourceStorageType != VolumeSourceInfo::kStorageFile) {
    list.SetProperty(kSourceString, info.SourceString);
  } else if (info.SourceFilePathFormat == VolumeSourceInfo::kPathAbsolute) {
    storeAbsolute();
  } else if (info.SourceFilePathFormat == VolumeSourceInfo::kPathRelative) {
    // Both paths are made absolute first so that they share a base for the comparison.
    std::string relative =
        GetRelativeFilePath(AbsoluteFilePath(campaignFilePath), AbsoluteFilePath(info.SourceString));
    // No relative form: the real path, which reads the same from the link
    // and from the real folder.
    if (relative.empty())
      storeAbsolute(true);
    else
      list.SetProperty(kSourceString, relative);
  } else if (info.SourceFilePathFormat == VolumeSourceInfo::kPathUNC) {
    std::string universal = GetUniversalPath(info.SourceString);
    if (universal.empty())
      storeAbsolute();
    else
      list.SetProperty(kSourceString, universal);
  }
  return list.GetString();
}

std::string FormatIdListText(const IdArray& list) {
  std::string text;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) text += ';';
    // The cast is to a signed number, so an id with its top bit set is written as a negative one.
    text += std::to_string(static_cast<std::int32_t>(list[i]));
  }
  return text;
}

bool ParseIdListText(const std::string& text, IdArray& list) {
  // Emptied before the test, so a false result for an empty text does not leave old ids behind.
  list.clear();
  if (text.empty()) return false;
  CStaticTools::LireChaineSeparateurDWORD(text, ';', list);
  return !list.empty();
}

}  // namespace nuvra_wave
