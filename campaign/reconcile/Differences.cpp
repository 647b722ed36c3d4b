/*
 * Compares a campaign question or response with its source counterpart, property by property, and
 * turns the values into text for display. A property is known by an index, and the exclusion
 * tests, comparison rules and text functions must agree on what each index stands for. The compare
 * functions fill a map of differences by index, and the collect functions copy it into the entry
 * of a wave. Cursors then walk an entry, and the cache marks questions or clears entries when a
 * wave changes. Questions and responses use separate index numbering.
 */
#include "campaign/reconcile/Differences.h"

#include <cstdio>
#include <vector>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/shell/DiffsOptions.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/PropertyNames.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"

namespace tide {

using nuvra_wave::CCampaign;
using nuvra_wave::CModality;

// Gives null for a null record or one of another kind. Caption differences are the ones that carry
// a language.
std::shared_ptr<CCaptionDiffInfo> CastToCaptionDiffInfo(const DiffInfoPtr& record) {
  return std::dynamic_pointer_cast<CCaptionDiffInfo>(record);
}

// Excluded indexes are left out of the comparison whatever the options say. A differing question
// class (19) or version list (20) is therefore not reported.
bool IsQuestionDiffPropertyExcluded(int index) {
  switch (index) {
    case 0: case 1: case 3: case 19: case 20: case 28: case 29: return true;
    default: return false;
  }
}

// The same test with the response numbering, where 4 is the entry code and 7 the version list.
bool IsModalityDiffPropertyExcluded(int index) {
  switch (index) {
    case 0: case 1: case 2: case 4: case 7: case 10: case 11: return true;
    default: return false;
  }
}

namespace {

// Exclusion goes first. Without question options, every property that is not excluded is compared.
bool QuestionCompared(const SDiffsContext& context, int index) {
  if (IsQuestionDiffPropertyExcluded(index)) return false;
  return !context.questionOptions || context.questionOptions->IsPropertyEnabled(index) != 0;
}

// Unlike the question test, missing options mean that no response property is compared.
bool ModalityCompared(const SDiffsContext& context, int index) {
  if (IsModalityDiffPropertyExcluded(index)) return false;
  return context.modalityOptions && context.modalityOptions->IsPropertyEnabled(index) != 0;
}

// Any nonzero value counts as set, so 1 and -1 agree while 0 and 1 do not.
bool FlagsDisagree(std::int32_t a, std::int32_t b) { return (a != 0) != (b != 0); }

// Versions 3 and 5 become "3;5", and an empty list gives an empty text. Order counts, as the
// result is compared as text.
std::string VersionsText(const CDWordArray& versions) {
  std::string text;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (i) text += ';';
    text += std::to_string(versions[i]);
  }
  return text;
}

// The source question read into the campaign's fields, for field-by-field rules.
struct SSourceImage {
  nuvra_wave::CQuestion question;
  // Owns the responses produced by the fill, so they last as long as the image.
  std::vector<std::unique_ptr<CModality>> responses;
  explicit SSourceImage(const ::CQuestion& source) { question.FillFromQuestionnaireQuestion(source, responses); }
};

// Without a campaign the result is 0, so a comparison limited to the default language then looks
// at language 0 alone.
std::int32_t DefaultLanguage(const SDiffsContext& context) {
  return context.campaign ? context.campaign->DefaultLanguageID : 0;
}

// The flag is separate from the name because a known language could have an empty name.
std::string LanguageName(const CCampaign& campaign, std::int32_t languageID, bool& found) {
  const nuvra_wave::CLanguage* language = campaign.FindLanguage(languageID);
  found = language != nullptr;
  return language ? language->LanguageName : std::string();
}

std::string Format(const char* pattern, const std::string& value) {
  // Room for pattern, value and the closing zero. The pattern must hold exactly one %s, whose two
  // characters are replaced, so the text fits: "a%s" with "bc" gets 6 bytes and needs 4.
  std::vector<char> buffer(std::string(pattern).size() + value.size() + 1);
  std::snprintf(buffer.data(), buffer.size(), pattern, value.c_str());
  return buffer.data();
}

}  // namespace

// Starts from an empty map and returns whether anything differs, so results of earlier calls are
// not kept.
bool CompareQuestionProperties(const SDiffsContext& context, const nuvra_wave::CQuestion& c,
                               const ::CQuestion& sourceQuestion, DiffInfoMultimap& diffs) {
  diffs.clear();
  // Both sides then have the same fields and types, and each rule can compare like with like.
  const SSourceImage image(sourceQuestion);
  const nuvra_wave::CQuestion& s = image.question;
  auto differs = [&](int index) -> bool {
    switch (index) {
      case 2: return !nuvra_wave::EqualsNoCase(c.Shortcut, s.Shortcut);
      case 4: return c.ElementType != s.ElementType;
      case 5: return c.QuestionType != s.QuestionType;
      case 6: return FlagsDisagree(c.IsDontKnow, s.IsDontKnow);
      case 7: return FlagsDisagree(c.IsSemiOpen, s.IsSemiOpen);
      case 8: return FlagsDisagree(c.IsScale, s.IsScale);
      case 9: return FlagsDisagree(c.IsMultiple, s.IsMultiple);
      case 10: return FlagsDisagree(c.IsRanked, s.IsRanked);
      case 11: return c.MaxResponseCount != s.MaxResponseCount;
      case 12: return c.Decimals != s.Decimals;
      case 13: return !DoublesEqual(c.MinValue, s.MinValue);
      case 14: return !DoublesEqual(c.MaxValue, s.MaxValue);
      case 15: return FlagsDisagree(c.IsLevelLink, s.IsLevelLink);
      case 17: return FlagsDisagree(c.IsProbabilityQuestion, s.IsProbabilityQuestion);
      case 18: return c.DateType != s.DateType;
      case 19: return c.QuestionClassID != s.QuestionClassID;
      case 20: return !nuvra_wave::EqualsNoCase(c.Versions, VersionsText(sourceQuestion.GetVersions()));
      case 21: return !nuvra_wave::EqualsNoCase(c.UserData, s.UserData);
      case 22: return FlagsDisagree(c.IsDevelopLevels, s.IsDevelopLevels);
      case 23: return FlagsDisagree(c.IsVisibleInAnalyse, s.IsVisibleInAnalyse);
      // An index without a rule counts as equal, so a new property needs both a case here and a
      // place in the list below.
      default: return false;
    }
  };
  // The options are asked before the rule runs. Captions are missing from this list because they
  // can differ once per language.
  for (int index : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23})
    if (QuestionCompared(context, index) && differs(index)) diffs.emplace(index, std::make_shared<CDiffInfo>());
  CDWordArray languages;
  std::vector<std::string> longCaptions, shortCaptions;
  sourceQuestion.GetAllLocalisedTexts(languages, longCaptions, shortCaptions);
  // Adds a record for every differing language under the same index. If the source has texts in
  // languages 9 and 12 and the campaign matches in 9 alone, there is one record, for 12. Languages
  // found only in the campaign are not looked at.
  for (int index : {24, 25}) {
    if (!QuestionCompared(context, index)) continue;
    const auto& texts = index == 24 ? shortCaptions : longCaptions;
    for (std::size_t i = 0; i < languages.size(); ++i) {
      const auto language = static_cast<std::int32_t>(languages[i]);
      if (context.compareCaptionsInDefaultLangOnly && language != DefaultLanguage(context)) continue;
      // The text list may be shorter than the language list; a missing text is taken as empty.
      const std::string source = i < texts.size() ? texts[i] : std::string();
      // A question caption the source leaves empty is no difference, whatever the campaign holds.
      if (source.empty()) continue;
      // A caption missing from the campaign is a difference, since the source has a text here.
      const nuvra_wave::CQuestionCaption* caption = c.FindCaption(language);
      if (caption && nuvra_wave::EqualsNoCase(index == 24 ? caption->ShortCaption : caption->LongCaption, source))
        continue;
      diffs.emplace(index, std::make_shared<CCaptionDiffInfo>(language));
    }
  }
  return !diffs.empty();
}

// Works like the question comparison, but reads the source response directly instead of through an
// image.
bool CompareModalityProperties(const SDiffsContext& context, const CModality& c, const CModalite& s,
                               DiffInfoMultimap& diffs) {
  diffs.clear();
  auto differs = [&](int index) -> bool {
    switch (index) {
      case 3: return !DoublesEqual(c.Value, s.GetValue());
      case 4: return !nuvra_wave::EqualsNoCase(c.EntryCode, s.GetEntryCode());
      case 5: return FlagsDisagree(c.IsExclusive, s.IsExclusive() ? 1 : 0);
      // The source gives a bool, turned into 1 or 0 to fit the flag test.
      case 6: return c.RotationBehaviour != s.m_rotation;
      case 7: return !nuvra_wave::EqualsNoCase(c.Versions, VersionsText(s.GetVersions()));
      case 8: return !nuvra_wave::EqualsNoCase(c.UserData, s.GetUserData());
      case 12: return c.BaseType != s.m_baseType;
      default: return false;
    }
  };
  for (int index : {3, 4, 5, 6, 7, 8, 12})
    if (ModalityCompared(context, index) && differs(index)) diffs.emplace(index, std::make_shared<CDiffInfo>());
  // Responses have one caption property, the short one, again with one record per differing
  // language.
  if (ModalityCompared(context, 9)) {
    CDWordArray languages;
    std::vector<std::string> texts;
    s.GetAllLocalisedTexts(languages, texts);
    for (std::size_t i = 0; i < languages.size(); ++i) {
      const auto language = static_cast<std::int32_t>(languages[i]);
      if (context.compareCaptionsInDefaultLangOnly && language != DefaultLanguage(context)) continue;
      const std::string source = i < texts.size() ? texts[i] : std::string();
      // An empty source caption is compared too.
      const nuvra_wave::CModalityCaption* caption = c.FindCaption(language);
      // A missing campaign caption differs even from an empty source text, and so does a campaign
      // text where the source is empty.
      if (caption && nuvra_wave::EqualsNoCase(caption->ShortCaption, source)) continue;
      diffs.emplace(9, std::make_shared<CCaptionDiffInfo>(language));
    }
  }
  return !diffs.empty();
}

// Gives an empty text for anything but the two caption properties. An unknown language falls back
// to the general property name.
std::string GetQuestionLanguagePropertyName(const CCampaign& campaign, int index, std::int32_t languageID) {
  if (index != 24 && index != 25) return {};
  bool found = false;
  const std::string name = LanguageName(campaign, languageID, found);
  if (!found) return GetQuestionPropertyName(index);
  return Format(index == 24 ? "Short captions for language '%s'." : "Long captions for language '%s'.", name);
}

// The response counterpart, where 9 is the only property that depends on a language.
std::string GetModalityLanguagePropertyName(const CCampaign& campaign, int index, std::int32_t languageID) {
  if (index != 9) return {};
  bool found = false;
  const std::string name = LanguageName(campaign, languageID, found);
  if (!found) return GetModalityPropertyName(index);
  return Format("Short captions for language '%s'.", name);
}

// A value outside the known three gives an empty text rather than an error.
std::string GetRotationBehaviourText(std::int32_t value) {
  switch (value) {
    case 0: return "Authorised";
    case 1: return "Fixed";
    case 2: return "Always follow previous";
    default: return {};
  }
}

std::string GetBaseTypeText(std::int32_t value) {
  switch (value) {
    case 0: return "Default";
    case 1: return "Don't know";
    case 2: return "Not asked";
    default: return {};
  }
}

namespace {

// Serves campaign questions and source images alike, so both sides are worded the same way. It
// returns false and leaves text alone for an index it does not handle, such as captions or counts.
bool QuestionFieldText(const nuvra_wave::CQuestion& q, int index, std::string& text) {
  switch (index) {
    case 2: text = q.Shortcut; return true;
    case 3: text = IntToText(q.Indent); return true;
    case 4: text = IntToText(q.ElementType); return true;
    case 5: text = IntToText(q.QuestionType); return true;
    case 6: text = BoolToText(q.IsDontKnow != 0); return true;
    case 7: text = BoolToText(q.IsSemiOpen != 0); return true;
    case 8: text = BoolToText(q.IsScale != 0); return true;
    case 9: text = BoolToText(q.IsMultiple != 0); return true;
    case 10: text = BoolToText(q.IsRanked != 0); return true;
    case 11: text = IntToText(q.MaxResponseCount); return true;
    case 12: text = IntToText(q.Decimals); return true;
    case 13: text = DoubleToText(q.MinValue); return true;
    case 14: text = DoubleToText(q.MaxValue); return true;
    case 15: text = BoolToText(q.IsLevelLink != 0); return true;
    case 16: text = IntToText(q.LinkQuestionID); return true;
    case 17: text = BoolToText(q.IsProbabilityQuestion != 0); return true;
    case 18: text = BoolToText(q.DateType != 0); return true;
    case 21: text = q.UserData; return true;
    case 22: text = BoolToText(q.IsDevelopLevels != 0); return true;
    case 23: text = BoolToText(q.IsVisibleInAnalyse != 0); return true;
    default: return false;
  }
}

std::string ValueText(double value) {
  // Truncated toward zero; a value past the 32-bit range shows at its bound.
  if (value >= 2147483647.0) return IntToText(2147483647);
  // Written as a subtraction because 2147483648 on its own does not fit a 32-bit int.
  if (value <= -2147483648.0) return IntToText(-2147483647 - 1);
  return IntToText(static_cast<std::int32_t>(value));
}

}  // namespace

// Returns false with an empty text when the property has no text or the question has no caption in
// the campaign's comparison language.
bool GetQuestionPropertyText(const SDiffsContext& context, const nuvra_wave::CQuestion& question, int index,
                             std::string& text) {
  text.clear();
  if (index == 24 || index == 25) {
    const nuvra_wave::CQuestionCaption* caption = question.FindCaption(context.campaignCompareLanguage);
    if (!caption) return false;
    text = index == 24 ? caption->ShortCaption : caption->LongCaption;
    return true;
  }
  return QuestionFieldText(question, index, text);
}

bool GetQuestionPropertyTextAt(const SDiffsContext& context, std::int32_t waveID, std::int32_t volumeID,
                               const nuvra_wave::CQuestion& question, int index, std::string& text) {
  // The response count depends on the wave and volume, so it is handled here and not in the
  // general function. Without a campaign it falls through and the result is false.
  if (index == 26 && context.campaign) {
    text = IntToText(CountQuestionModalitiesAt(*context.campaign, waveID, volumeID, question));
    return true;
  }
  return GetQuestionPropertyText(context, question, index, text);
}

// Mirrors the campaign side but takes captions in the source's comparison language, which may be
// another one.
bool GetSourceQuestionPropertyText(const SDiffsContext& context, const ::CQuestion& question, int index,
                                   std::string& text) {
  text.clear();
  if (index == 24 || index == 25) {
    const auto language = static_cast<std::uint32_t>(context.sourceCompareLanguage);
    text = index == 24 ? question.GetLocalisedShortCaption(language) : question.GetLocalisedLongCaption(language);
    // True even for an empty caption, so the caller cannot tell a missing caption from an empty
    // one by the result.
    return true;
  }
  if (index == 26) {
    text = IntToText(GetSourceResponseCount(&question));
    return true;
  }
  // Turns away indexes without a field text before the cost of building an image.
  if (index < 2 || index > 23 || index == 19 || index == 20) return false;
  const SSourceImage image(question);
  return QuestionFieldText(image.question, index, text);
}

// With describe set, rotation and base type are given in words; otherwise as their numbers.
// Rotation 1 reads "Fixed" or "1".
bool GetModalityPropertyText(const SDiffsContext& context, const CModality& r, int index, std::string& text,
                             bool describe) {
  text.clear();
  switch (index) {
    case 3: text = ValueText(r.Value); return true;
    case 5: text = BoolToText(r.IsExclusive != 0); return true;
    case 6: text = describe ? GetRotationBehaviourText(r.RotationBehaviour) : IntToText(r.RotationBehaviour); return true;
    case 8: text = r.UserData; return true;
    case 12: text = describe ? GetBaseTypeText(r.BaseType) : IntToText(r.BaseType); return true;
    case 9: {
      const nuvra_wave::CModalityCaption* caption = r.FindCaption(context.campaignCompareLanguage);
      // A missing caption gives false, while one that exists but is empty gives true.
      if (!caption) return false;
      text = caption->ShortCaption;
      return true;
    }
    default: return false;
  }
}

bool GetSourceResponsePropertyText(const SDiffsContext& context, const CModalite& r, int index, std::string& text,
                                   bool describe) {
  text.clear();
  switch (index) {
    case 3: text = ValueText(r.GetValue()); return true;
    case 5: text = BoolToText(r.IsExclusive()); return true;
    case 6: text = describe ? GetRotationBehaviourText(r.m_rotation) : IntToText(r.m_rotation); return true;
    case 8: text = r.GetUserData(); return true;
    case 12: text = describe ? GetBaseTypeText(r.m_baseType) : IntToText(r.m_baseType); return true;
    case 9:
      text = r.GetLocalisedShortCaption(static_cast<std::uint32_t>(context.sourceCompareLanguage));
      // Here an empty caption counts as having no text, unlike the source question's captions.
      return !text.empty();
    default: return false;
  }
}

// Counts the responses present at a point in the campaign: they appeared in the given volume or
// earlier and are not yet deleted in the given wave.
int CountQuestionModalitiesAt(const CCampaign& campaign, std::int32_t waveID, std::int32_t volumeID,
                              const nuvra_wave::CQuestion& question) {
  // The question's kind decides first, so one that takes no responses counts 0 whatever its list
  // holds.
  if (!QuestionHasResponses(question)) return 0;
  int count = 0;
  for (const CModality* r : question.Modalities) {
    // Deletion is judged by wave and appearance by volume. Asked for wave 2, a response deleted in
    // wave 3 still counts; one with an open end has not been deleted.
    const bool notYetDeleted =
        r->DeletionWaveID == nuvra_wave::kOpenEnd || campaign.IsWaveBefore(waveID, r->DeletionWaveID);
    const bool appeared = r->AppearanceVolumeID == volumeID || campaign.IsVolumeBefore(r->AppearanceVolumeID, volumeID);
    if (notYetDeleted && appeared) ++count;
  }
  return count;
}

namespace {
constexpr std::int16_t kResponsesByLink = 2;  // the source question's LinkType
}  // namespace

// A null question counts as 0, as does one whose kind has no responses.
int GetSourceResponseCount(const ::CQuestion* question) {
  if (!question || !SourceQuestionHasResponses(*question)) return 0;
  return question->GetNbreModaliteIncludingLinkedQuestions();
}

bool HaveSameResponseCount(const CCampaign& campaign, std::int32_t waveID, std::int32_t volumeID,
                           const nuvra_wave::CQuestion& campaignQuestion, const ::CQuestion& sourceQuestion) {
  // A question whose responses are another question's, by link, holds none
  // of them in the campaign: neither side's count says anything about it.
  if (sourceQuestion.m_linkType == kResponsesByLink) return true;
  // Compares numbers only; equal counts do not mean that the responses are the same ones.
  return GetSourceResponseCount(&sourceQuestion) == CountQuestionModalitiesAt(campaign, waveID, volumeID, campaignQuestion);
}

// ---- Cache ----

void CampaignDiffsWaveEntry::Clear() {
  questionDiffs.clear();
  modalityDiffs.clear();
  questionsToRecompute.clear();
  // Clearing invalidates iterators to the removed records, so both cursors go to the end, where a
  // Next call reports that nothing is left.
  m_questionCursor = questionDiffs.end();
  m_modalityCursor = modalityDiffs.end();
  // Tells an entry that was never filled, or was emptied, from one that was computed and has no
  // differences.
  needsFullPass = true;
}

// Removes the first record of the property under this question and volume, then stops. It does
// nothing if there is none.
void CampaignDiffsWaveEntry::EraseQuestionDiff(std::int32_t questionID, std::int32_t volumeID,
                                               std::int32_t propertyIndex) {
  auto [first, last] = questionDiffs.equal_range({questionID, volumeID});
  for (auto it = first; it != last; ++it) {
    if (it->second.first != propertyIndex) continue;
    // Erasing invalidates the iterator to that record, so a cursor on it must step on first. This
    // lets a walk go on after a record is erased.
    if (m_questionCursor == it) ++m_questionCursor;
    questionDiffs.erase(it);
    return;
  }
}

// Rewinds and then reads through Next, so an empty entry returns false at once. There is one
// question cursor per entry, so two walks at the same time would disturb each other.
bool CampaignDiffsWaveEntry::FirstQuestionDiff(QuestionDiffKey& key, std::int32_t& propertyIndex) {
  m_questionCursor = questionDiffs.begin();
  return NextQuestionDiff(key, propertyIndex);
}

bool CampaignDiffsWaveEntry::NextQuestionDiff(QuestionDiffKey& key, std::int32_t& propertyIndex) {
  if (m_questionCursor == questionDiffs.end()) return false;
  key = m_questionCursor->first;
  propertyIndex = m_questionCursor->second.first;
  // The cursor moves on before returning, so the caller may erase the record it was just given.
  ++m_questionCursor;
  return true;
}

// Uses a cursor of its own and can run alongside a walk through the question differences.
bool CampaignDiffsWaveEntry::FirstModalityDiff(std::int32_t& modalityID, std::int32_t& propertyIndex) {
  m_modalityCursor = modalityDiffs.begin();
  return NextModalityDiff(modalityID, propertyIndex);
}

bool CampaignDiffsWaveEntry::NextModalityDiff(std::int32_t& modalityID, std::int32_t& propertyIndex) {
  if (m_modalityCursor == modalityDiffs.end()) return false;
  modalityID = m_modalityCursor->first;
  propertyIndex = m_modalityCursor->second.first;
  ++m_modalityCursor;
  return true;
}

// Returns null for an unknown wave unless told to create it. The cache owns the entry through a
// pointer, so its address stays the same when other waves are added.
CampaignDiffsWaveEntry* CWaveDiffsCache::GetWaveEntry(std::int32_t waveID, bool create) {
  auto it = m_entries.find(waveID);
  if (it != m_entries.end()) return it->second.get();
  if (!create) return nullptr;
  auto entry = std::make_unique<CampaignDiffsWaveEntry>();
  // Sets the cursors to the end and asks for a full pass; a new entry must not be walked before
  // this.
  entry->Clear();
  return m_entries.emplace(waveID, std::move(entry)).first->second.get();
}

CampaignDiffsWaveEntry& CWaveDiffsCache::ResetWaveEntry(std::int32_t waveID) {
  CampaignDiffsWaveEntry& entry = *GetWaveEntry(waveID, true);
  entry.Clear();
  return entry;
}

// Decides whether a change in one wave affects the entry of another. Wave 0 stands for all waves.
// A change in wave 2 reaches the entries of waves 2 and 3 but not wave 1.
bool CWaveDiffsCache::Touches(std::int32_t waveID, std::int32_t entryWave) const {
  if (waveID == 0 || waveID == entryWave) return true;
  // If the order cannot be told, the entry counts as touched: computing again costs time, but
  // keeping it could show old differences.
  if (!m_campaign || !m_campaign->FindWave(waveID) || !m_campaign->FindWave(entryWave)) return true;
  return m_campaign->IsWaveBefore(waveID, entryWave);
}

// Marks one question in the entries concerned and keeps their other results, which is lighter than
// clearing them.
void CWaveDiffsCache::InvalidateItem(std::int32_t waveID, std::int32_t questionID) {
  for (auto& [entryWave, entry] : m_entries)
    if (Touches(waveID, entryWave)) entry->MarkQuestionDirty(questionID);
}

// A null wave becomes 0 and so clears every entry.
void CWaveDiffsCache::InvalidateFromWave(const nuvra_wave::CWave* wave) {
  InvalidateFromWave(wave ? wave->WaveID : 0);
}

// Empties the entries but does not remove them, so pointers from GetWaveEntry stay valid.
void CWaveDiffsCache::InvalidateFromWave(std::int32_t waveID) {
  for (auto& [entryWave, entry] : m_entries)
    if (Touches(waveID, entryWave)) entry->Clear();
}

// Adds to what the entry already holds. Old records for the same question and volume must be
// erased beforehand, or they would appear twice.
bool CollectQuestionDiffs(const SDiffsContext& context, const nuvra_wave::CQuestion& campaignQuestion,
                          const ::CQuestion& sourceQuestion, std::int32_t volumeID, CampaignDiffsWaveEntry& entry) {
  DiffInfoMultimap diffs;
  if (!CompareQuestionProperties(context, campaignQuestion, sourceQuestion, diffs)) return false;
  for (const auto& [index, record] : diffs)
    entry.questionDiffs.emplace(QuestionDiffKey{campaignQuestion.QuestionID, volumeID}, PropertyDiff{index, record});
  return true;
}

// Response differences are stored by response alone, without the volume that is part of a
// question's key.
bool CollectModalityDiffs(const SDiffsContext& context, const CModality& campaignResponse,
                          const CModalite& sourceResponse, CampaignDiffsWaveEntry& entry) {
  DiffInfoMultimap diffs;
  if (!CompareModalityProperties(context, campaignResponse, sourceResponse, diffs)) return false;
  for (const auto& [index, record] : diffs)
    entry.modalityDiffs.emplace(campaignResponse.ModalityID, PropertyDiff{index, record});
  return true;
}

// Regroups one question's records by property. The output is not cleared, so results for several
// keys can be gathered in one map.
void CollectQuestionDiffsByProperty(const CampaignDiffsWaveEntry& entry, const QuestionDiffKey& key,
                                    DiffInfoMultimap& out) {
  auto [first, last] = entry.questionDiffs.equal_range(key);
  for (auto it = first; it != last; ++it) {
    const std::int32_t index = it->second.first;
    // The map is sorted, so its last key is the highest. Property 27 goes in only while nothing
    // from 27 up is there: records 24, 27 and 27 give 24 and a single 27. Other properties keep
    // their repeats, such as one per language.
    if (index == 27 && !out.empty() && out.rbegin()->first >= 27) continue;
    out.emplace(index, it->second.second);
  }
}

// Keeps every record, so a caption that differs in two languages appears twice under 9.
void CollectModalityDiffsByProperty(const CampaignDiffsWaveEntry& entry, std::int32_t modalityID,
                                    DiffInfoMultimap& out) {
  auto [first, last] = entry.modalityDiffs.equal_range(modalityID);
  for (auto it = first; it != last; ++it) out.emplace(it->second.first, it->second.second);
}

}  // namespace tide
