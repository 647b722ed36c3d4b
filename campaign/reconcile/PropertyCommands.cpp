/*
 * Runs the undoable edits of single properties, where a numeric code picks the field to change.
 * For the campaign, languages, waves, questions and responses, Bind turns the code into a pointer
 * to the field, and SField::Apply saves the field's current text before parsing the new text into
 * it. Volume edits follow the same course with typed variant values instead of text. Execute keeps
 * the value it replaced, while Undo and Redo pass the kept old or new value through the same
 * Apply. Each successful run then hands the caller a record of the target and both values.
 */
#include "campaign/reconcile/PropertyCommands.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <type_traits>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/shell/FileUtils.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/jet/Value.h"
#include "platform/strings/StringTable.h"

namespace tide {

using nuvra_wave::CCampaign;
using nuvra_wave::CLanguage;
using nuvra_wave::CModality;
using nuvra_wave::CQuestion;
using nuvra_wave::CVolume;
using nuvra_wave::CWave;

// Skips leading white space, takes one optional sign and reads digits up to the first other
// character, so " -12abc" gives -12 and text without leading digits gives 0. A space after the
// sign also ends the number: "- 5" gives 0.
std::int32_t ReadWholeNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // The sum cannot overflow 64 bits, because the check below stops the loop as soon as it passes
    // the 32-bit maximum.
    value = value * 10 + (text[i] - '0');
    if (value > std::numeric_limits<std::int32_t>::max()) {
      // Too large a number is clamped, not wrapped. The negative side reaches one further:
      // "99999999999" gives 2147483647 and "-99999999999" gives -2147483648.
      value = std::numeric_limits<std::int32_t>::max() + std::int64_t{negative ? 1 : 0};
      break;
    }
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Text such as "1" or "yes" reads as false, since only the word itself counts.
bool ReadFlag(const std::string& text) { return TextIsTrue(text); }

double ReadSinglePrecision(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // std::from_chars accepts a minus sign but no leading plus or white space, so both are skipped
  // by hand.
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0.0;
  // std::from_chars ignores the locale and takes only a point as decimal separator: "2.5" gives
  // 2.5, while "2,5" stops at the comma and gives 2.
  auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
  (void)end;
  // Text with no number and a number out of double's range both read as 0.
  if (error != std::errc()) value = 0.0;
  // The trip through float drops the digits single precision cannot hold, so "0.1" is stored as
  // about 0.10000000149.
  return static_cast<double>(static_cast<float>(value));
}

namespace {

// One property in its text form.
struct SField {
  // At most one of these pointers is set, and which one decides the text form. whole and flag both
  // point to 32-bit integers, so the pointer type alone does not tell a number from a flag; the
  // helpers below make that choice.
  std::string* text = nullptr;
  std::int32_t* whole = nullptr;
  std::int16_t* whole16 = nullptr;
  std::int32_t* flag = nullptr;
  double* decimal = nullptr;
  nuvra_wave::SOleDate* date = nullptr;

  bool Bound() const { return text || whole || whole16 || flag || decimal || date; }
  // The old value is written out before the source is read, so the two arguments must be different
  // strings. The method is const because it changes the bound field and not the pointers.
  void Apply(const std::string& source, std::string& overwritten) const {
    if (text) {
      overwritten = *text;
      *text = source;
    } else if (whole) {
      overwritten = IntToText(*whole);
      *whole = ReadWholeNumber(source);
    } else if (whole16) {
      overwritten = IntToText(*whole16);
      *whole16 = static_cast<std::int16_t>(ReadWholeNumber(source));
    } else if (flag) {
      // A flag is saved as true or false only, so any nonzero value comes back as 1.
      overwritten = BoolToText(*flag != 0);
      *flag = ReadFlag(source) ? 1 : 0;
    } else if (decimal) {
      overwritten = DoubleToText(*decimal);
      *decimal = ReadSinglePrecision(source);
    } else if (date) {
      // An invalid date is written as no text, so that undo makes it invalid again.
      overwritten = date->Status == 0 ? platform::jet::FormatDate(platform::jet::OleDate{date->Date}) : "";
      platform::jet::OleDate parsed{};
      // Unreadable text is no failure: the date becomes invalid, with status 1, and the edit still
      // succeeds.
      if (platform::jet::ParseLocalDate(source, parsed)) *date = {parsed.days, 0};
      else *date = {0.0, 1};
    }
  }
};

SField Field(std::string& f) { SField s; s.text = &f; return s; }
SField Whole(std::int32_t& f) { SField s; s.whole = &f; return s; }
SField Flag(std::int32_t& f) { SField s; s.flag = &f; return s; }
SField Decimal(double& f) { SField s; s.decimal = &f; return s; }
SField Date(nuvra_wave::SOleDate& f) { SField s; s.date = &f; return s; }

// The Bind overloads fix what each code means for a target type. A code without a case returns an
// SField with no pointer set, which the command refuses.
SField Bind(CCampaign& c, int code) {
  switch (code) {
    case 0: return Whole(c.DefaultLanguageID);
    case 1: return Whole(c.CurrentLanguageID);
    case 2: return Field(c.Name);
    case 3: return Field(c.Description);
    default: return {};
  }
}

SField Bind(CLanguage& l, int code) {
  switch (code) {
    case 0: return Flag(l.IsDefault);
    case 1: return Whole(l.LanguageID);
    case 2: return Field(l.LanguageName);
    case 3: return Field(l.Abbreviation);
    default: return {};
  }
}

SField Bind(CWave& w, int code) {
  switch (code) {
    case 0: return Field(w.Name);
    case 1: return Field(w.Description);
    case 2: return Date(w.WaveStart);
    case 3: return Date(w.WaveMidpoint);
    case 4: return Date(w.WaveEnd);
    default: return {};
  }
}

// Codes 19, 20 and 24 to 27 have no case here and are refused like those past 29.
SField Bind(CQuestion& q, int code) {
  switch (code) {
    case 0: return Flag(q.IsDeleted);
    case 1: return Whole(q.Order);
    case 2: return Field(q.Shortcut);
    case 3: return Whole(q.Indent);
    case 4: return Whole(q.ElementType);
    case 5: return Whole(q.QuestionType);
    case 6: return Flag(q.IsDontKnow);
    case 7: return Flag(q.IsSemiOpen);
    case 8: return Flag(q.IsScale);
    case 9: return Flag(q.IsMultiple);
    case 10: return Flag(q.IsRanked);
    case 11: return Whole(q.MaxResponseCount);
    case 12: return Whole(q.Decimals);
    case 13: return Decimal(q.MinValue);
    case 14: return Decimal(q.MaxValue);
    case 15: return Flag(q.IsLevelLink);
    case 16: return Whole(q.LinkQuestionID);
    case 17: return Flag(q.IsProbabilityQuestion);
    case 18: return Whole(q.DateType);
    case 21: return Field(q.UserData);
    case 22: return Flag(q.IsDevelopLevels);
    case 23: return Flag(q.IsVisibleInAnalyse);
    case 28: return Whole(q.AppearanceVolumeID);
    case 29: return Whole(q.DeletionWaveID);
    default: return {};  // classes, versions, captions and responses are refused
  }
}

// Codes 0 and 9 are unbound and make the command fail, unlike codes outside 0 to 12, which the
// command accepts before it gets here.
SField Bind(CModality& r, int code) {
  switch (code) {
    case 1: return Flag(r.IsDeleted);
    case 2: return Whole(r.ModalityOrder);
    case 3: return Decimal(r.Value);
    case 4: return Field(r.EntryCode);
    case 5: return Flag(r.IsExclusive);
    case 6: return Whole(r.RotationBehaviour);
    case 7: return Field(r.Versions);
    case 8: return Field(r.UserData);
    case 10: return Whole(r.DeletionWaveID);
    case 11: return Whole(r.AppearanceVolumeID);
    case 12: {
      SField s;
      // BaseType is a 16-bit field, so it needs its own pointer and cannot go through Whole.
      s.whole16 = &r.BaseType;
      return s;
    }
    default: return {};
  }
}

}  // namespace

template <class Target, class Record>
bool CCmdChangeProperty<Target, Record>::Apply(const std::string& source, std::string& overwritten) {
  // A missing target fails first, even for a response code that would otherwise be accepted
  // without a change.
  if (!m_target) return false;
  if constexpr (std::is_same_v<Target, CModality>) {
    // A response code past the table changes nothing and succeeds.
    if (m_code < 0 || m_code > 12) return true;
  }
  // Overload resolution picks the Bind for the target type. The overloads must stand above this
  // template, since they are not found through the namespace of their arguments.
  const SField field = Bind(*m_target, m_code);
  if (!field.Bound()) return false;
  field.Apply(source, overwritten);
  // Done here and not in Execute, so that Undo and Redo rebuild the index too. It has to follow
  // the write, or the index would hold the previous identifier.
  if constexpr (std::is_same_v<Target, CLanguage>) {
    // The campaign finds its languages by identifier.
    if (m_code == 1 && m_campaign) m_campaign->RebuildLanguageIndex();
  }
  return true;
}

template <class Target, class Record>
bool CCmdChangeProperty<Target, Record>::Execute(CallBackInfoPtr& info) {
  std::string old;
  if (!Apply(m_new.text, old)) return false;
  // Stored only after success, so a refused edit leaves m_old as it was and info untouched.
  m_old.text = old;
  CreateCallBackInfo(info);
  return true;
}

template <class Target, class Record>
bool CCmdChangeProperty<Target, Record>::Undo(CallBackInfoPtr& info) {
  std::string scratch;
  // The overwritten text is dropped, so m_old and m_new stay as Execute left them and the edit can
  // be undone and redone repeatedly. Execute must have succeeded first, as m_old is empty text
  // until then.
  if (!Apply(m_old.text, scratch)) return false;
  CreateCallBackInfo(info);
  return true;
}

template <class Target, class Record>
bool CCmdChangeProperty<Target, Record>::Redo(CallBackInfoPtr& info) {
  std::string scratch;
  if (!Apply(m_new.text, scratch)) return false;
  CreateCallBackInfo(info);
  return true;
}

template <class Target, class Record>
std::string CCmdChangeProperty<Target, Record>::GetDescription() const {
  // The campaign's text is the default, so a new target type needs its own line here.
  unsigned id = IDS_CHANGE_CAMPAIGN_DESCRIPTION;
  if constexpr (std::is_same_v<Target, CLanguage>) id = IDS_CHANGE_LANGUAGE_DESCRIPTION;
  if constexpr (std::is_same_v<Target, CWave>) id = IDS_CHANGE_WAVE_DESCRIPTION;
  if constexpr (std::is_same_v<Target, CQuestion>) id = IDS_CHANGE_QUESTION_DESCRIPTION;
  if constexpr (std::is_same_v<Target, CModality>) id = IDS_CHANGE_RESPONSE_DESCRIPTION;
  return platform::strings::LoadString(id);
}

template <class Target, class Record>
void CCmdChangeProperty<Target, Record>::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<Record>();
  // The record holds a plain pointer and does not own the target. Both values are filled the same
  // way after Execute, Undo and Redo, so they do not show the direction.
  record->target = m_target;
  record->newValue = m_new;
  record->oldValue = m_old;
  info = std::move(record);
}

// The member bodies live in this source file, so each target type used elsewhere must be
// instantiated here and have a Bind overload.
template class CCmdChangeProperty<CCampaign, CCallBackInfoChangeCampaign>;
template class CCmdChangeProperty<CLanguage, CCallBackInfoChangeLanguage>;
template class CCmdChangeProperty<CWave, CCallBackInfoChangeWave>;
template class CCmdChangeProperty<CQuestion, CCallBackInfoChangeQuestion>;
template class CCmdChangeProperty<CModality, CCallBackInfoChangeModality>;

// ---- Volume ----

namespace {

template <class T>
bool Swap(const VolumePropertyValue& source, VolumePropertyValue& overwritten, T& field) {
  // The variant must hold exactly the field's type. Otherwise the edit is refused before anything
  // changes; no conversion is tried.
  const T* value = std::get_if<T>(&source);
  if (!value) return false;
  overwritten = field;
  field = *value;
  return true;
}

// Flags are stored as 32-bit integers but travel as bool. Swap would look for an integer in the
// variant and refuse them.
bool SwapFlag(const VolumePropertyValue& source, VolumePropertyValue& overwritten, std::int32_t& field) {
  const bool* value = std::get_if<bool>(&source);
  if (!value) return false;
  overwritten = field != 0;
  field = *value ? 1 : 0;
  return true;
}

}  // namespace

bool CCmdChangeVolume::Apply(const VolumePropertyValue& source, VolumePropertyValue& overwritten) {
  if (!m_volume) return false;
  CVolume& v = *m_volume;
  switch (m_code) {
    case 0: return Swap(source, overwritten, v.Name);
    case 1: {
      const SPathKind* kind = std::get_if<SPathKind>(&source);
      if (!kind) return false;
      // One kind serves both source records, and the value kept for undo is the one from MetaData.
      // The wrapper type keeps a path kind distinct from a plain integer in the variant.
      overwritten = SPathKind{v.MetaData.SourceFilePathFormat};
      v.MetaData.SourceFilePathFormat = kind->kind;
      v.CaseData.SourceFilePathFormat = kind->kind;
      return true;
    }
    case 2:
    case 3: {
      std::string& path = m_code == 2 ? v.MetaData.SourceString : v.CaseData.SourceString;
      // The check comes first, so a value of the wrong type leaves both the path and the loaded
      // questionnaire alone.
      if (!Swap(source, overwritten, path)) return false;
      // The next reader loads the source again from the new path.
      v.SourceQuestionnaire = std::make_unique<CQuestionnaire>();
      return true;
    }
    case 4: return Swap(source, overwritten, v.MetaData.SurveyID);
    case 5: return Swap(source, overwritten, v.CaseData.SurveyID);
    case 6: return SwapFlag(source, overwritten, v.CaseData.IsUseLegacySQLFormat);
    case 7: return Swap(source, overwritten, v.QuestionMatchingMethods);
    case 8: return Swap(source, overwritten, v.ResponseMatchingMethods);
    case 9: return SwapFlag(source, overwritten, v.IsMatchingStrict);
    case 10: return SwapFlag(source, overwritten, v.CaseSensitiveMatching);
    case 11: return SwapFlag(source, overwritten, v.MatchUsingAncestorValues);
    case 12: return SwapFlag(source, overwritten, v.AddNoNewQuestions);
    case 13: return Swap(source, overwritten, v.ReconciliationSourceQuestionIDs);
    default: return false;
  }
}

bool CCmdChangeVolume::Execute(CallBackInfoPtr& info) {
  // The integer is a placeholder; a successful Apply replaces it with a value of the property's
  // own type.
  VolumePropertyValue old{std::int32_t{0}};
  if (!Apply(m_new, old)) return false;
  m_old = old;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdChangeVolume::Undo(CallBackInfoPtr& info) {
  VolumePropertyValue scratch;
  // Before a successful Execute, m_old still holds the integer 0, which properties of another type
  // refuse.
  if (!Apply(m_old, scratch)) return false;
  CreateCallBackInfo(info);
  return true;
}

bool CCmdChangeVolume::Redo(CallBackInfoPtr& info) {
  VolumePropertyValue scratch;
  if (!Apply(m_new, scratch)) return false;
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdChangeVolume::GetDescription() const {
  return platform::strings::LoadString(IDS_CHANGE_VOLUME_DESCRIPTION);
}

void CCmdChangeVolume::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoChangeVolume>();
  record->volume = m_volume;
  // The code goes along because the value's type does not identify the property: codes 9 and 10
  // both carry a bool.
  record->code = m_code;
  record->newValue = m_new;
  record->oldValue = m_old;
  info = std::move(record);
}

}  // namespace tide
