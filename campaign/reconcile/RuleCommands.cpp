/*
 * Implements undoable commands that raise or align numeric figures of questions, freeze entry
 * codes and prepare captions, plus the upgrade command and the hooks that create most of them. The
 * two maximise commands first collect a target per question, then change the fields that differ
 * and keep the values before and after. Undo and Redo write those kept values back without
 * collecting again, so Execute has to succeed first. The caption command also passes ownership of
 * the captions it created between itself and the campaign.
 */
#include "campaign/reconcile/RuleCommands.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "campaign/database/DBAccessDAO.h"
#include "campaign/model/Campaign.h"
#include "campaign/reconcile/CampaignChecks.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/MetadataCopies.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace tide {

namespace {

bool HasResponses(const nuvra_wave::CQuestion& question) {
  return question.QuestionType == 1 || question.ElementType == 2;
}

// Walks the questions matched in reconciled volumes; `value` gives the
// source question's figure for an eligible campaign question.
template <class Eligible, class Value>
bool CollectSourceMaxima(nuvra_wave::CCampaign& campaign, QuestionValues& out,
                         Eligible eligible, Value value) {
  // Returns false at the first volume that cannot be read or identifier that cannot be resolved.
  // By then out may hold part of the figures, so callers should use it only after success.
  for (const auto& wave : campaign.Waves) {
    for (const auto& volume : wave->Volumes) {
      if (volume->Status != nuvra_wave::CVolume::kStatusReconciled) continue;
      if (!volume->SourceQuestionnaire)
        volume->SourceQuestionnaire = std::make_unique<CQuestionnaire>();
      CQuestionnaire& source = *volume->SourceQuestionnaire;
      // The questionnaire stays with the volume, so a source that already holds questions is not
      // read again, and later collections reuse it.
      if (source.GetNbreQuestion() == 0 &&
          !ReadVolumeSource(source, volume->MetaData, volume->SourceType, 1,
                            static_cast<std::uint16_t>(campaign.CurrentLanguageID)))
        return false;
      // One source identifier can be matched to several campaign questions, hence the multimap;
      // each of them gets the source question's figure.
      std::multimap<std::string, std::int32_t> matched;
      volume->GetQuestionIDsBySourceID(volume->VolumeID, matched);
      for (const auto& [sourceText, questionID] : matched) {
        nuvra_wave::CQuestion* question = campaign.FindQuestion(questionID);
        if (!question) return false;
        // This test comes before the identifier is parsed, so a question that does not qualify
        // cannot make the collection fail through its source text.
        if (!eligible(*question)) continue;
        std::int32_t sourceID = 0;
        if (std::from_chars(sourceText.data(), sourceText.data() + sourceText.size(), sourceID)
                .ec != std::errc())
          return false;
        const ::CQuestion* sourceQuestion = nullptr;
        if (!source.FindQuestionById(sourceID, sourceQuestion) || !sourceQuestion) return false;
        const std::int32_t v = value(*sourceQuestion);
        // The first figure for a question is stored and later ones can only raise it: 2 in one
        // volume and 3 in another give 3, in whichever order they are met.
        auto [it, added] = out.emplace(question, v);
        if (!added) it->second = std::max(it->second, v);
      }
    }
  }
  return true;
}

// The pointer to member lets the same loop write Decimals or MaxResponseCount. The map holds raw
// question pointers, so the questions must still exist when a command is undone or redone.
void Apply(const QuestionValues& values, std::int32_t nuvra_wave::CQuestion::*field) {
  for (const auto& [question, value] : values) question->*field = value;
}

// Moves every question whose field `change` accepts to its target value.
template <class Change>
void ChangeAll(const QuestionValues& targets, std::int32_t nuvra_wave::CQuestion::*field,
               QuestionValues& before, QuestionValues& after, Change change) {
  for (const auto& [question, target] : targets) {
    // Questions left as they are enter neither map. Both maps therefore get the same keys, and
    // Undo and Redo touch just the questions this command changed.
    if (!change(question->*field, target)) continue;
    // The old value has to be saved before the field is overwritten, as Undo has no other source
    // for it.
    before[question] = question->*field;
    question->*field = target;
    after[question] = target;
  }
}

}  // namespace

bool CollectSourceDecimals(nuvra_wave::CCampaign& campaign, QuestionValues& out) {
  return CollectSourceMaxima(
      campaign, out, [](const nuvra_wave::CQuestion& q) { return q.QuestionType == 5; },
      [](const ::CQuestion& s) { return static_cast<std::int32_t>(s.m_length); });
}

bool CollectSourceResponseCounts(nuvra_wave::CCampaign& campaign, QuestionValues& out) {
  return CollectSourceMaxima(
      campaign, out,
      [](const nuvra_wave::CQuestion& q) { return q.QuestionID != 1 && HasResponses(q); },
      [](const ::CQuestion& s) { return static_cast<std::int32_t>(s.GetNbMaxReponse()); });
}

// Counts, for each wave, the responses that exist in it and keeps the highest count per question.
// If response A is deleted in wave 2 and B appears there, the counts are 1 and 1 and the result is
// 1, not 2. A question without responses gets 0, and a campaign without waves yields no entries.
bool CollectCampaignResponseCounts(nuvra_wave::CCampaign& campaign, QuestionValues& out) {
  for (const auto& question : campaign.Questions) {
    if (question->QuestionID == 1 || !HasResponses(*question)) continue;
    for (const auto& wave : campaign.Waves) {
      const std::int32_t w = wave->WaveID;
      std::int32_t count = 0;
      for (const nuvra_wave::CModality* response : question->Modalities) {
        const nuvra_wave::CWave* appeared = campaign.FindWaveOfVolume(response->AppearanceVolumeID);
        // Without the wave of its first appearance a response cannot be placed in time, so the
        // whole collection fails rather than giving a count that is too low.
        if (!appeared) return false;
        // A response counts from the wave it appeared in up to, but not including, the wave it was
        // deleted in. With waves 1 to 5 in order, one that appeared in wave 2 and was deleted in
        // wave 4 counts in waves 2 and 3.
        const bool present = appeared->WaveID == w || !campaign.IsWaveBefore(w, appeared->WaveID);
        const bool deleted = response->IsDeleted && (response->DeletionWaveID == w ||
                                                     campaign.IsWaveBefore(response->DeletionWaveID, w));
        if (present && !deleted) ++count;
      }
      auto [it, added] = out.emplace(question.get(), count);
      if (!added) it->second = std::max(it->second, count);
    }
  }
  return true;
}

// ---- Decimals ----

bool CCmdMaximiseNumericDecimals::Execute(CallBackInfoPtr& info) {
  QuestionValues maxima;
  // Collecting into a local map means that a failure returns before a question or a field of the
  // command has changed.
  if (!CollectSourceDecimals(*m_campaign, maxima)) return false;
  m_sourceMaximum = std::move(maxima);
  const bool keepHigher = m_keepHigher;
  ChangeAll(m_sourceMaximum, &nuvra_wave::CQuestion::Decimals, m_before, m_after,
            [keepHigher](std::int32_t current, std::int32_t target) {
              // With a current value of 3 and a source maximum of 2, keepHigher leaves 3, and
              // otherwise the value drops to 2. A current value of 1 becomes 2 either way.
              return keepHigher ? current < target : current != target;
            });
  CreateCallBackInfo(info);
  return true;
}

bool CCmdMaximiseNumericDecimals::Undo(CallBackInfoPtr& info) {
  Apply(m_before, &nuvra_wave::CQuestion::Decimals);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdMaximiseNumericDecimals::Redo(CallBackInfoPtr& info) {
  Apply(m_after, &nuvra_wave::CQuestion::Decimals);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdMaximiseNumericDecimals::GetDescription() const {
  return platform::strings::LoadString(IDS_MAXIMISE_DECIMALS_DESCRIPTION);
}

void CCmdMaximiseNumericDecimals::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoMaximiseNumericDecimals>();
  // The count is taken from m_after, which Undo and Redo leave alone, so they report the same
  // number of questions as Execute.
  record->count = static_cast<int>(m_after.size());
  info = std::move(record);
}

// ---- Response counts ----

bool CCmdMaximiseResponseCnt::Execute(CallBackInfoPtr& info) {
  auto differs = [](std::int32_t current, std::int32_t target) { return current != target; };
  QuestionValues values;
  // Mode 0 takes its targets from the campaign's own responses, modes 1 and 2 from the volumes'
  // sources. Modes 0 and 1 set the target even when it is lower, while mode 2 only raises: with 5
  // now and a target of 3, mode 1 gives 3 and mode 2 keeps 5. Another mode fails with nothing
  // changed.
  switch (m_mode) {
    case 0:
      if (!CollectCampaignResponseCounts(*m_campaign, values)) return false;
      m_campaignCount = std::move(values);
      ChangeAll(m_campaignCount, &nuvra_wave::CQuestion::MaxResponseCount, m_before, m_after,
                differs);
      break;
    case 1:
    case 2:
      if (!CollectSourceResponseCounts(*m_campaign, values)) return false;
      m_sourceMaximum = std::move(values);
      if (m_mode == 1)
        ChangeAll(m_sourceMaximum, &nuvra_wave::CQuestion::MaxResponseCount, m_before, m_after,
                  differs);
      else
        ChangeAll(m_sourceMaximum, &nuvra_wave::CQuestion::MaxResponseCount, m_before, m_after,
                  [](std::int32_t current, std::int32_t target) { return current < target; });
      break;
    default:
      return false;
  }
  CreateCallBackInfo(info);
  return true;
}

bool CCmdMaximiseResponseCnt::Undo(CallBackInfoPtr& info) {
  Apply(m_before, &nuvra_wave::CQuestion::MaxResponseCount);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdMaximiseResponseCnt::Redo(CallBackInfoPtr& info) {
  Apply(m_after, &nuvra_wave::CQuestion::MaxResponseCount);
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdMaximiseResponseCnt::GetDescription() const {
  return platform::strings::LoadString(IDS_MAXIMISE_RESPONSE_COUNTS_DESCRIPTION);
}

void CCmdMaximiseResponseCnt::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoMaximiseResponseCnt>();
  record->count = static_cast<int>(m_after.size());
  info = std::move(record);
}

// ---- Frozen entry codes ----

bool CCmdWaveFreezeEntryCodes::Execute(CallBackInfoPtr& info) {
  const nuvra_wave::CCampaign& campaign = *m_campaign;
  // Without a wave, or with a wave that has no volumes, no code is frozen, yet the command still
  // succeeds and reports back.
  if (m_wave && !m_wave->Volumes.empty()) {
    const std::int32_t last = m_wave->Volumes.back()->VolumeID;
    const std::int32_t w = m_wave->WaveID;
    auto exists = [&](std::int32_t appearance, std::int32_t deletion) {
      // An item exists for the wave if it appeared no later than the wave's last volume and was
      // not deleted in an earlier wave. One deleted in this very wave still passes, unlike in
      // CollectCampaignResponseCounts, where the wave of deletion no longer counts.
      return !campaign.IsVolumeBefore(last, appearance) && !campaign.IsWaveBefore(deletion, w);
    };
    for (const auto& question : campaign.Questions) {
      if (question->QuestionID == 1 || question->ElementType != 1 || question->QuestionType != 1 ||
          !exists(question->AppearanceVolumeID, question->DeletionWaveID))
        continue;
      for (std::size_t j = 0; j < question->Modalities.size(); ++j) {
        nuvra_wave::CModality* response = question->Modalities[j];
        if (response->QuestionID == 1 ||
            !exists(response->AppearanceVolumeID, response->DeletionWaveID))
          continue;
        m_before[response] = response->EntryCode;
        // Codes already present are kept. The index j is the position in the question's full
        // response list, skipped responses included, so leaving out a deleted response does not
        // shift the codes of those after it.
        if (response->EntryCode.empty())
          response->EntryCode = MakeEntryCode(*question, static_cast<int>(j));
        // Responses that already had a code are recorded too, with the same text before and after,
        // so undoing writes their code back unchanged.
        m_after[response] = response->EntryCode;
      }
    }
  }
  CreateCallBackInfo(info);
  return true;
}

bool CCmdWaveFreezeEntryCodes::Undo(CallBackInfoPtr& info) {
  for (const auto& [response, code] : m_before) response->EntryCode = code;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdWaveFreezeEntryCodes::Redo(CallBackInfoPtr& info) {
  for (const auto& [response, code] : m_after) response->EntryCode = code;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdWaveFreezeEntryCodes::GetDescription() const {
  return platform::strings::LoadString(IDS_FREEZE_ENTRY_CODES_DESCRIPTION);
}

void CCmdWaveFreezeEntryCodes::CreateCallBackInfo(CallBackInfoPtr& info) {
  info = std::make_unique<CCallBackInfoCmdWaveFreezeEntryCodes>(m_wave);
}

// ---- Upgrade ----

bool CCmdMoveToMostRecentVersion::Execute(CallBackInfoPtr& info) {
  if (!m_database || !m_campaign) return false;
  // The database goes first: if its upgrade fails, the campaign in memory is not upgraded.
  if (!m_database->UpgradeDatabase(*m_campaign)) return false;
  if (!m_campaign->UpgradeToCurrentVersion()) return false;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdMoveToMostRecentVersion::GetDescription() const {
  return platform::strings::LoadString(IDS_MOST_RECENT_VERSION_DESCRIPTION);
}

void CCmdMoveToMostRecentVersion::CreateCallBackInfo(CallBackInfoPtr& info) {
  info = std::make_unique<CCallBackInfoMoveToMostRecentVersion>();
}

CCmdPrepDefLang::~CCmdPrepDefLang() {
  // The created captions belong to this command only between an Undo and the next Redo. At other
  // times the campaign holds them, and deleting them here would destroy captions still in use.
  if (!m_owned) return;
  for (nuvra_wave::CQuestionCaption* caption : m_record.createdQuestionCaptions) delete caption;
  for (nuvra_wave::CModalityCaption* caption : m_record.createdModalityCaptions) delete caption;
}

bool CCmdPrepDefLang::Execute(CallBackInfoPtr& info) {
  PrepareDefaultLanguageCaptions(*m_campaign, &m_record);
  // The captions just created are now in the campaign, which frees them from here on.
  m_owned = false;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdPrepDefLang::Undo(CallBackInfoPtr& info) {
  // The texts for Redo are gathered afresh at each Undo, so entries of an earlier round must go
  // first.
  m_redo.previousLongCaptions.clear();
  for (const auto& [caption, text] : m_record.previousLongCaptions) {
    // The current text is saved before the earlier one replaces it, since m_record knows only the
    // text from before Execute. The short captions and the response captions below follow the same
    // order.
    m_redo.previousLongCaptions[caption] = caption->LongCaption;
    caption->LongCaption = text;
  }
  m_redo.previousShortCaptions.clear();
  for (const auto& [caption, text] : m_record.previousShortCaptions) {
    m_redo.previousShortCaptions[caption] = caption->ShortCaption;
    caption->ShortCaption = text;
  }
  m_redo.createdQuestionCaptions = m_record.createdQuestionCaptions;
  for (nuvra_wave::CQuestionCaption* caption : m_record.createdQuestionCaptions)
    if (nuvra_wave::CQuestion* question = m_campaign->FindQuestion(caption->QuestionID))
      static_cast<void>(question->RemoveCaption(caption->LanguageID).release());
  m_redo.previousModalityCaptions.clear();
  for (const auto& [caption, text] : m_record.previousModalityCaptions) {
    m_redo.previousModalityCaptions[caption] = caption->ShortCaption;
    caption->ShortCaption = text;
  }
  m_redo.createdModalityCaptions = m_record.createdModalityCaptions;
  for (nuvra_wave::CModalityCaption* caption : m_record.createdModalityCaptions)
    if (nuvra_wave::CModality* modality = m_campaign->FindModality(caption->ModalityID))
      static_cast<void>(modality->RemoveCaption(caption->LanguageID).release());
  // The captions are now detached from the campaign, so the destructor has to delete them unless
  // Redo puts them back.
  m_owned = true;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdPrepDefLang::Redo(CallBackInfoPtr& info) {
  // Redo writes the texts saved by Undo instead of preparing the captions again, so it depends on
  // an Undo having run just before.
  for (const auto& [caption, text] : m_redo.previousLongCaptions) caption->LongCaption = text;
  for (const auto& [caption, text] : m_redo.previousShortCaptions) caption->ShortCaption = text;
  for (nuvra_wave::CQuestionCaption* caption : m_redo.createdQuestionCaptions)
    if (nuvra_wave::CQuestion* question = m_campaign->FindQuestion(caption->QuestionID))
      question->AddCaption(std::unique_ptr<nuvra_wave::CQuestionCaption>(caption));
  for (const auto& [caption, text] : m_redo.previousModalityCaptions) caption->ShortCaption = text;
  for (nuvra_wave::CModalityCaption* caption : m_redo.createdModalityCaptions)
    if (nuvra_wave::CModality* modality = m_campaign->FindModality(caption->ModalityID))
      modality->AddCaption(std::unique_ptr<nuvra_wave::CModalityCaption>(caption));
  // Clearing the flag keeps the destructor from deleting captions that the campaign holds again.
  m_owned = false;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdPrepDefLang::GetDescription() const {
  return platform::strings::LoadString(IDS_PREP_DEF_LANG_DESCRIPTION);
}

void CCmdPrepDefLang::CreateCallBackInfo(CallBackInfoPtr& info) {
  info = std::make_unique<CCallBackInfoPrepDefLang>(m_record);
}

// Fills the hooks with factories, so that code holding only the hooks can create these commands
// through their base type. The factories store the campaign's address, so the campaign must
// outlive the commands made for it.
void InstallRuleCommands(SWaveAppHooks& hooks) {
  hooks.makeDiffsCache = [](nuvra_wave::CCampaign& campaign) {
    return std::unique_ptr<CCampaignDiffsCache>(std::make_unique<CWaveDiffsCache>(&campaign));
  };
  hooks.writeMetadataCopies = &WriteMetadataCopies;
  hooks.makePrepDefLangCommand = [](nuvra_wave::CCampaign& campaign) {
    return std::unique_ptr<CCmdVirtual>(std::make_unique<CCmdPrepDefLang>(&campaign));
  };
  hooks.makeUpgradeCommand = [](nuvra_wave::CCampaign& campaign, CDBAccessDAO* database) {
    // The cast is not checked at run time: the object passed must really be a CDBAccess. A null
    // pointer stays null, and Execute then returns false.
    return std::unique_ptr<CCmdVirtual>(std::make_unique<CCmdMoveToMostRecentVersion>(
        &campaign, static_cast<CDBAccess*>(database)));
  };
  hooks.makeMaximiseDecimalsCommand = [](nuvra_wave::CCampaign& campaign, bool keepHigher) {
    return std::unique_ptr<CCmdVirtual>(
        std::make_unique<CCmdMaximiseNumericDecimals>(&campaign, keepHigher));
  };
  // The choice is passed on unchecked as the command's mode; a value other than 0, 1 or 2 shows up
  // only when Execute returns false.
  hooks.makeMaximiseResponseCountCommand = [](nuvra_wave::CCampaign& campaign, int choice) {
    return std::unique_ptr<CCmdVirtual>(
        std::make_unique<CCmdMaximiseResponseCnt>(&campaign, choice));
  };
  // The members of the language composite.
  hooks.makeChangeLanguageCommand = [](nuvra_wave::CCampaign& campaign, nuvra_wave::CLanguage& language,
                                       int property, const CValue& value) {
    return std::unique_ptr<CCmdVirtual>(std::make_unique<CCmdChangeLanguage>(&campaign, &language, property, value));
  };
  hooks.makeChangeCampaignCommand = [](nuvra_wave::CCampaign& campaign, int property, const CValue& value) {
    return std::unique_ptr<CCmdVirtual>(std::make_unique<CCmdChangeCampaign>(&campaign, property, value));
  };
  InstallCampaignChecks(hooks);
}

}  // namespace tide
