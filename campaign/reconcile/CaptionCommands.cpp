/*
 * Carries out, undoes and redoes caption changes and the adding of a campaign language. Execute
 * saves what it is about to replace, Undo writes that back, and Redo applies the new state again
 * without saving anew, so the three rely on being called in that order. Each successful step hands
 * the caller a callback record describing the change, while a refused one returns false and leaves
 * the record pointer alone. The caption commands share one template, whose code parameter picks
 * the getter and setter at compile time.
 */
#include "campaign/reconcile/CaptionCommands.h"

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/SourceImport.h"
#include "platform/strings/StringTable.h"

namespace tide {

void SetModalityShortCaption(nuvra_wave::CModality& modality, std::int32_t languageID,
                             const std::string& text) {
  if (nuvra_wave::CModalityCaption* caption = modality.FindCaption(languageID)) {
    caption->ShortCaption = text;
    return;
  }
  // The new record takes its question and response identifiers from the response itself, so it
  // carries the same key as its owner.
  auto caption = std::make_unique<nuvra_wave::CModalityCaption>();
  caption->QuestionID = modality.QuestionID;
  caption->ModalityID = modality.ModalityID;
  caption->LanguageID = languageID;
  caption->ShortCaption = text;
  modality.AddCaption(std::move(caption));
}

template <class Item, int Code, class Record>
std::string CCmdChangeCaption<Item, Code, Record>::Get(std::int32_t language) const {
  // The choice is made by if constexpr, so the branch not taken is never instantiated and the item
  // type need not offer a long caption.
  if constexpr (Code == kQuestionLongCaptionCode) return m_item->GetLongCaption(language);
  else return m_item->GetShortCaption(language);
}

template <class Item, int Code, class Record>
void CCmdChangeCaption<Item, Code, Record>::Set(std::int32_t language, const std::string& text) {
  if constexpr (Code == kQuestionLongCaptionCode) m_item->SetLongCaption(language, text);
  else if constexpr (Code == kQuestionShortCaptionCode) m_item->SetShortCaption(language, text);
  else SetModalityShortCaption(*m_item, language, text);
}

template <class Item, int Code, class Record>
bool CCmdChangeCaption<Item, Code, Record>::Execute(CallBackInfoPtr& info) {
  // The code given at run time must equal the one the template was built for; a mismatch or a null
  // item is refused before anything changes.
  if (m_code != Code || !m_item) return false;
  // The old text has to be read before Set overwrites it, and in the language of the new value, so
  // that Undo writes to the same caption.
  m_old = CCaptionValue(Get(m_new.languageId), m_new.languageId);
  Set(m_new.languageId, m_new.text);
  CreateCallBackInfo(info);
  return true;
}

// Needs an earlier Execute: until then m_old holds an empty text and language -1.
template <class Item, int Code, class Record>
bool CCmdChangeCaption<Item, Code, Record>::Undo(CallBackInfoPtr& info) {
  if (m_code != Code || !m_item) return false;
  // A caption record the run created stays, empty.
  Set(m_old.languageId, m_old.text);
  CreateCallBackInfo(info);
  return true;
}

template <class Item, int Code, class Record>
bool CCmdChangeCaption<Item, Code, Record>::Redo(CallBackInfoPtr& info) {
  if (m_code != Code || !m_item) return false;
  // m_old is left as Execute filled it, so a further Undo restores the same text.
  Set(m_new.languageId, m_new.text);
  CreateCallBackInfo(info);
  return true;
}

template <class Item, int Code, class Record>
std::string CCmdChangeCaption<Item, Code, Record>::GetDescription() const {
  return platform::strings::LoadString(Code == kModalityShortCaptionCode ? IDS_CHANGE_RESPONSE_DESCRIPTION
                                                                         : IDS_CHANGE_QUESTION_DESCRIPTION);
}

template <class Item, int Code, class Record>
void CCmdChangeCaption<Item, Code, Record>::CreateCallBackInfo(CallBackInfoPtr& info) {
  // The old and new values are not swapped for Undo: after undoing "Yes" to "No", newValue is
  // still "No" although the item shows "Yes" again.
  auto record = std::make_unique<Record>();
  record->item = m_item;
  record->newValue = m_new;
  record->oldValue = m_old;
  info = std::move(record);
}

// The member bodies are in this source file, so each caption kind must be instantiated here for
// other sources to link against it.
template class CCmdChangeCaption<nuvra_wave::CQuestion, kQuestionShortCaptionCode,
                                 CCallBackInfoChangeQuestionShortCaption>;
template class CCmdChangeCaption<nuvra_wave::CQuestion, kQuestionLongCaptionCode,
                                 CCallBackInfoChangeQuestionLongCaption>;
template class CCmdChangeCaption<nuvra_wave::CModality, kModalityShortCaptionCode,
                                 CCallBackInfoChangeModalityShortCaption>;

CCmdAddLanguage::CCmdAddLanguage(nuvra_wave::CCampaign* campaign, std::int32_t languageID, bool isDefault,
                                 std::string name, std::string abbreviation)
    : CCmdVirtual(campaign),
      m_languageId(languageID),
      m_isDefault(isDefault),
      m_name(std::move(name)),
      m_abbreviation(std::move(abbreviation)) {}

// Defined here rather than in the header, where CLanguage is only declared and the unique_ptr
// could not destroy it.
CCmdAddLanguage::~CCmdAddLanguage() = default;

bool CCmdAddLanguage::Execute(CallBackInfoPtr& info) {
  // Saved before AddLanguage, because adding a default language can replace this value.
  m_oldDefaultLanguageId = m_campaign->DefaultLanguageID;
  auto language = NewCampaignLanguage(m_languageId, m_isDefault, m_name, m_abbreviation);
  // The address is taken before the move; ownership then passes to the campaign and m_language
  // only observes.
  m_language = language.get();
  m_campaign->AddLanguage(std::move(language));
  CreateCallBackInfo(info);
  return true;
}

bool CCmdAddLanguage::Undo(CallBackInfoPtr& info) {
  // Removal goes by identifier, so the pointer comparison below decides whether this is the
  // language that the command added.
  std::unique_ptr<nuvra_wave::CLanguage> removed = m_campaign->RemoveLanguage(m_languageId);
  if (removed.get() != m_language) {
    // Someone else's language of the same identifier: put it back untouched.
    if (removed) m_campaign->Languages.push_back(std::move(removed));
    // The push_back goes straight into the list rather than through AddLanguage, so the index is
    // rebuilt by hand.
    m_campaign->RebuildLanguageIndex();
    return false;
  }
  // Keeping the object itself means Redo returns the same one and m_language stays valid
  // throughout.
  m_owned = std::move(removed);
  // A default language added here gives the default back to the one before.
  m_campaign->DefaultLanguageID = m_oldDefaultLanguageId;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdAddLanguage::Redo(CallBackInfoPtr& info) {
  // Only a successful Undo fills m_owned, and the move below empties it, so a second Redo in a row
  // is refused.
  if (!m_owned) return false;
  m_campaign->AddLanguage(std::move(m_owned));
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdAddLanguage::GetDescription() const {
  return platform::strings::LoadString(IDS_CREATE_LANGUAGE_DESCRIPTION);
}

void CCmdAddLanguage::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoAddLanguage>();
  record->language = m_language;
  info = std::move(record);
}

}  // namespace tide
