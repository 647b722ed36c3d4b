/*
 * Builds the analysis view of a question on top of the questionnaire element: responses are
 * converted to analysis responses bound to the study, and captions, numeric values and recodes are
 * resolved from there. Each constructor that copies a question rebuilds the response list, which
 * the unchecked casts in ResponseAt depend on. Captions are looked up in the study's current
 * language, then in the questionnaire's. Response values are derived from list order or from the
 * numbers in the captions, according to the question type. An attached recode or computed
 * definition decides whether the question can be recoded further, which also affects that
 * numbering.
 */
#include "analysis/study/QuestionAna.h"

#include <set>

#include "analysis/study/Etude.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/Recodage.h"
#include "nuvcmn/StaticTools.h"

namespace zizuzoz {

namespace {

// The analysis responses replace the questionnaire's: each is bound to the study.
void RebindResponses(CQuestion& q, const ObArray<CModalite>& from, CEtude* study) {
  // The copies are collected first and the old responses destroyed afterwards, so the source list
  // stays readable throughout the loop.
  ObArray<CModalite> responses;
  for (const auto& r : from) {
    auto* ana = dynamic_cast<const CModaliteAna*>(r.get());
    // A response that is already an analysis response is copied as such and keeps its analysis
    // data; a plain one is converted.
    std::unique_ptr<CModaliteAna> copy = ana ? std::make_unique<CModaliteAna>(*ana) : CModaliteAna::FromModalite(study, *r);
    copy->SetEtude(study);
    responses.push_back(std::move(copy));
  }
  q.DetruireModalites();
  for (auto& r : responses) q.AddModalite(std::move(r));
}

}  // namespace

// Null gives 0, the same answer as for a question that no recode produced.
std::int32_t RecodeIdentifierOf(const CQuestionAna* question) { return question ? question->m_regroupingCode : 0; }

CQuestionAna::CQuestionAna(CEtude* study) : m_etude(study) {}

CQuestionAna::CQuestionAna(CEtude* study, const CQuestion& question) : CQuestion(question), m_etude(study) {
  // The base copy is detached from the questionnaire of its source.
  SetQuestionnaire(nullptr);
  RebindResponses(*this, question.GetModalites(), study);
}

// The two counts-loaded flags are left out and start false, so a copy asks the study for its
// counts again when they are needed.
CQuestionAna::CQuestionAna(const CQuestionAna& other)
    : CQuestion(other),
      m_levelCode(other.m_levelCode),
      m_regroupingCode(other.m_regroupingCode),
      m_levelLinkFlag(other.m_levelLinkFlag),
      m_loopFlag(other.m_loopFlag),
      m_etude(other.m_etude),
      m_keys(other.m_keys) {
  SetQuestionnaire(nullptr);
  RebindResponses(*this, other.GetModalites(), m_etude);
}

// Defined here, where the recode and computed-variable types are complete; the header only
// declares them, and unique_ptr needs the full type to delete its object.
CQuestionAna::~CQuestionAna() = default;

// The type numbers are read differently for questions and loops: type 2 is closed for a loop but
// not for a question, and type 6 the other way round. Other element types are not closed.
bool CQuestionAna::IsClosed() const {
  if (m_typeElement == nuv::kElementQuestion)
    return m_typeQuestion == 1 || m_typeQuestion == 6 || m_typeQuestion == 7;
  if (m_typeElement == nuv::kElementLoop) return m_typeQuestion == 1 || m_typeQuestion == 2 || m_typeQuestion == 3;
  return false;
}

std::string CQuestionAna::GetDisplayCaption() const {
  return GetCaptionForMode(m_etude ? m_etude->m_captionType : 2);
}

// Falls back step by step: mode 2 tries the short captions, then the long ones, then the shortcut;
// mode 1 starts at the long ones; mode 0 gives the shortcut. Both languages are tried before the
// next step, so a short caption in the questionnaire's language wins over a long one in the
// current language.
std::string CQuestionAna::GetCaptionForMode(int mode) const {
  std::uint32_t shown = m_etude ? static_cast<std::uint32_t>(m_etude->GetCurrentLanguage()) : 0;
  std::uint32_t base = m_etude ? static_cast<std::uint32_t>(m_etude->GetQuestionnaireLanguage()) : 0;
  auto find = [&](const CCaptionMap& captions) -> const std::string* {
    for (std::uint32_t language : {shown, base}) {
      auto it = captions.find(language);
      // An empty caption counts as missing, so the search goes on.
      if (it != captions.end() && !it->second.empty()) return &it->second;
    }
    return nullptr;
  };
  if (mode >= 2)
    if (const std::string* c = find(m_shortCaptions)) return *c;
  if (mode >= 1)
    if (const std::string* c = find(m_longCaptions)) return *c;
  return GetShortcut();
}

// With source shortcut "Q5" and recode caption "grouped", the name is "Q5 grouped" if the source
// has keys, else "grouped". The caption is resolved once, in the source's display language, and
// the same text is written for each language.
void CQuestionAna::NameAsRecodeOf(const CQuestionAna& source, const std::string& recodeCaption) {
  const bool keyed = source.GetValueCount() > 0;
  SetShortcut(keyed ? source.GetShortcut() + " " + recodeCaption : recodeCaption);
  const std::string caption = keyed ? source.GetDisplayCaption() + " " + recodeCaption : recodeCaption;
  // Every language the copy carries from its source, and those the study shows.
  std::set<std::uint32_t> languages;
  // Languages are gathered in a set first, so the caption maps are not modified while they are
  // being walked.
  for (const auto& [language, text] : m_longCaptions) languages.insert(language);
  for (const auto& [language, text] : m_shortCaptions) languages.insert(language);
  if (m_etude) {
    languages.insert(static_cast<std::uint32_t>(m_etude->GetCurrentLanguage()));
    languages.insert(static_cast<std::uint32_t>(m_etude->GetQuestionnaireLanguage()));
  }
  for (std::uint32_t language : languages) {
    SetLongCaption(language, caption);
    SetShortCaption(language, caption);
  }
}

// The cast is unchecked: the list must hold analysis responses only. Add new ones through
// AddResponse, since a plain CModalite passed to AddModalite would break it. The index is not
// checked either.
CModaliteAna& CQuestionAna::ResponseAt(int i) { return static_cast<CModaliteAna&>(*GetAdrModalities()[static_cast<std::size_t>(i)]); }
const CModaliteAna& CQuestionAna::ResponseAt(int i) const {
  return static_cast<const CModaliteAna&>(*GetModalites()[static_cast<std::size_t>(i)]);
}

// The response must not be null; ownership passes to the question.
int CQuestionAna::AddResponse(std::unique_ptr<CModaliteAna> response) {
  response->SetEtude(m_etude);
  return AddModalite(std::move(response));
}

void CQuestionAna::BuildResponseList(std::vector<std::unique_ptr<CModaliteAna>>& list, bool withCounts) {
  // Counts are loaded before the copying, because the copies do not follow later changes to the
  // question's responses.
  if (withCounts && !m_countsLoaded && m_etude) m_etude->LoadResponseCounts(*this);
  for (int i = 0; i < GetNbreModalite(); ++i) list.push_back(std::make_unique<CModaliteAna>(ResponseAt(i)));
}

// An index outside the list gives -5 instead of failing.
std::int32_t CQuestionAna::GetResponseCode(std::int16_t index) const {
  if (index < 0 || index >= GetNbreModalite()) return -5;
  return GetModalite(index).GetCode();
}

// The first match wins if a code occurs twice; -1 means none.
int CQuestionAna::FindResponseByCode(std::int32_t code) const {
  for (int i = 0; i < GetNbreModalite(); ++i)
    if (GetModalite(i).GetCode() == code) return i;
  return -1;
}

int CQuestionAna::FindNotAskedResponse() const { return FindResponseByCode(nuv::kCodeEmpty); }

// Type 1 is numbered by position unless values already exist; types 6 and 7 are recomputed from
// the captions on each call; other types are left alone.
void CQuestionAna::AssignResponseValues() {
  auto& responses = GetAdrModalities();
  std::uint32_t shown = m_etude ? static_cast<std::uint32_t>(m_etude->GetCurrentLanguage()) : 0;
  std::uint32_t base = m_etude ? static_cast<std::uint32_t>(m_etude->GetQuestionnaireLanguage()) : 0;
  auto caption = [&](const CModalite& r) {
    const std::string& c = r.GetLocalisedShortCaption(shown);
    return c.empty() ? r.GetLocalisedShortCaption(base) : c;
  };
  if (m_typeQuestion == 1) {
    bool anyValue = false;
    for (auto& r : responses) {
      // Tested before the special codes are overwritten, so a value already present on one of
      // those also prevents the numbering.
      if (r->GetValue() != nuv::kNotSet) anyValue = true;
      if (r->GetCode() == nuv::kCodeNoAnswer) r->SetValue(nuv::kNotSet);
      if (r->GetCode() == nuv::kCodeEmpty) r->SetValue(nuv::kNotAsked);
    }
    if (anyValue) return;
    // Counts down so that the last ordinary response gets 1. With 5 responses, the last two being
    // the no-answer and empty codes, and both conditions true, start is 3 and the values are 3, 2,
    // 1.
    int start = static_cast<int>(responses.size()) - (m_allowDK ? 1 : 0) - (CanBeRecoded() ? 1 : 0);
    for (auto& r : responses) {
      if (r->GetCode() != nuv::kCodeNoAnswer && r->GetCode() != nuv::kCodeEmpty) r->SetValue(start);
      // Also decremented for the special codes, so the numbering ends at 1 only if they stand
      // after the ordinary responses.
      --start;
    }
  } else if (m_typeQuestion == 6 || m_typeQuestion == 7) {
    for (auto& r : responses) {
      if (r->GetCode() == nuv::kCodeEmpty) {
        r->SetValue(nuv::kNotAsked);
        continue;
      }
      double value = nuv::kNotSet, low = 0, high = 0;
      if (r->GetCode() != nuv::kCodeNoAnswer) {
        if (m_typeQuestion == 6) {
          // A caption that is not a number leaves the value unset, whatever the failed conversion
          // wrote.
          if (!CStaticTools::EstDouble(caption(*r), value, false)) value = nuv::kNotSet;
        } else if (ParseRangeCaption(caption(*r), low, high)) {
          // The midpoint represents the range: "10 to 20" gives 15, and a single number such as
          // "under 18" gives 18, since both bounds are then equal.
          value = (low + high) * 0.5;
        }
      }
      r->SetValue(value);
    }
  }
}

// Reads one or two numbers out of free text. False for no number, a reversed range or a third
// number; the bounds may already have been changed then, so use them only on true.
bool CQuestionAna::ParseRangeCaption(const std::string& text, double& low, double& high) {
  auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; };
  auto findStart = [&](std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
      if (isNumberChar(text[i])) return i;
      // A sign belongs to a number only when a number character follows directly: in "10 - 20" the
      // dash is skipped and the second number is 20.
      if ((text[i] == '-' || text[i] == '+') && i + 1 < text.size() && isNumberChar(text[i + 1])) return i;
    }
    return std::string::npos;
  };
  auto readNumber = [&](std::size_t start, std::size_t& end, double& value) {
    end = start + ((text[start] == '-' || text[start] == '+') ? 1 : 0);
    while (end < text.size() && isNumberChar(text[end])) ++end;
    return CStaticTools::EstDouble(std::string_view(text).substr(start, end - start), value, false);
  };
  if (text.empty()) return false;
  std::size_t start = findStart(0), end = 0;
  if (start == std::string::npos) return false;
  if (!readNumber(start, end, low)) return false;
  // Set before looking for a second number, so a caption with just one is a valid range of zero
  // width.
  high = low;
  if (end >= text.size()) return true;
  std::size_t second = findStart(end);
  if (second == std::string::npos) return true;
  if (!readNumber(second, end, high) || high < low) return false;
  // Further number characters make the range ambiguous: "1 to 2 to 3" is refused.
  for (std::size_t i = end; i < text.size(); ++i)
    if (isNumberChar(text[i])) return false;
  return true;
}

void CQuestionAna::ReplaceInCaptions(const std::string& placeholder, const CModalite& response,
                                     std::uint32_t fallbackLanguage) {
  // An empty placeholder would be found at position 0 of each caption and insert the text there.
  if (placeholder.empty()) return;
  auto replace = [&](CCaptionMap& captions) {
    for (auto& [language, text] : captions) {
      if (text.empty()) continue;
      std::size_t at = text.find(placeholder);
      if (at == std::string::npos) continue;
      std::string caption = response.GetLocalisedShortCaption(language);
      if (caption.empty()) caption = response.GetLocalisedShortCaption(fallbackLanguage);
      // Only the first occurrence in each caption is replaced. If the response has no caption in
      // either language, the placeholder is simply removed.
      text.replace(at, placeholder.size(), caption);
    }
  };
  replace(m_longCaptions);
  replace(m_shortCaptions);
}

// Stores a clone, so the caller keeps its own recode.
void CQuestionAna::SetRecodage(const CRecodage* recode) { m_recode = CloneRecodage(recode); }

void CQuestionAna::SetQuestionCalculee(std::unique_ptr<CQuestionCalculee> definition) {
  if (definition.get() != m_computed.get()) m_computed = std::move(definition);
}

// Takes ownership and destroys the previous source; pointers obtained earlier from
// GetSourceQuestion become invalid.
void CQuestionAna::SetSourceQuestion(std::unique_ptr<CQuestionAna> source) { m_source = std::move(source); }

// These tests look at the attached recode, not at m_regroupingCode, and a question without one
// answers false to each.
bool CQuestionAna::IsRecodageModalite() const { return m_recode && m_recode->GetKind() == CRecodage::kModalite; }
bool CQuestionAna::IsRecodageIntervalle() const { return m_recode && m_recode->GetKind() == CRecodage::kIntervalle; }
bool CQuestionAna::IsRecodageDiscrete() const { return m_recode && m_recode->GetKind() == CRecodage::kDiscrete; }
bool CQuestionAna::IsRecodageLevelModalite() const {
  return m_recode && m_recode->GetKind() == CRecodage::kLevelModalite;
}
bool CQuestionAna::IsRecodageLevelNumerique() const {
  return m_recode && m_recode->GetKind() == CRecodage::kLevelNumerique;
}
bool CQuestionAna::IsRecodageLevelOpen() const { return m_recode && m_recode->GetKind() == CRecodage::kLevelOpen; }

// A response recode rules out another one even when a computed definition is present; otherwise
// that definition decides. Other attached recode kinds do not prevent recoding.
bool CQuestionAna::CanBeRecoded() const {
  if (IsRecodageModalite()) return false;
  if (m_computed) return m_computed->CanBeRecoded();
  return true;
}

}  // namespace zizuzoz
