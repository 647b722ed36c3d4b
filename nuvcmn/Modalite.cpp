/*
 * Implements a response whose captions are kept per language, and the semi-open answer built on
 * it. The response points to its question without owning it, and reaches through it for the
 * working language and the questionnaire's default language; a detached response uses 0 for both.
 * m_questionId repeats the owner's id as plain data, so attaching and assigning must keep the two
 * in step.
 */
#include "nuvcmn/Modalite.h"

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Captions.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

NUV_IMPLEMENT_SERIAL(CModalite, CObjet, "CModalite", 1)
NUV_IMPLEMENT_SERIAL(CSemiOpen, CModalite, "CSemiOpen", 1)

using namespace nuv::detail;

// No question is attached yet, so the caption goes under language 0, the one a detached response
// reads first.
CModalite::CModalite(std::int32_t code, std::string_view shortCaption) {
  m_code = code;
  SetCaption(m_shortCaptions, 0, shortCaption);
}

CModalite& CModalite::operator=(const CModalite& other) {
  if (this != &other) {
    CObjet::operator=(other);
    CModaliteData::operator=(other);
    // The data copy has just overwritten m_questionId. A detached target adopts the source's
    // question along with its id; an attached one keeps its own question and puts that id back.
    // Assigning a response of question 7 to one in question 12 sets the id to 7, then to 12 again.
    if (!m_question) m_question = other.m_question;
    else if (m_question->GetCodeQuestion() > 0) m_questionId = m_question->GetCodeQuestion();
  }
  return *this;
}

// Passing null detaches the response but leaves the last m_questionId in place.
void CModalite::SetQuestion(CQuestion* question) {
  m_question = question;
  if (question && question->GetCodeQuestion() > 0) m_questionId = question->GetCodeQuestion();
}

std::uint32_t CModalite::GetWorkingLanguage() const {
  return m_question ? m_question->GetWorkingLanguage() : 0;
}

namespace {
std::uint32_t DefaultLanguageOf(const CQuestion* q) {
  return q && q->GetQuestionnaire() ? q->GetQuestionnaire()->GetDefaultLanguage() : 0;
}
}  // namespace

const std::string& CModalite::GetShortCaption() const { return GetShortCaption(GetWorkingLanguage()); }
const std::string& CModalite::GetShortCaption(std::uint32_t language) const {
  return WithFallback(m_shortCaptions, language, DefaultLanguageOf(m_question));
}
void CModalite::SetShortCaption(std::string_view text) { SetCaption(m_shortCaptions, GetWorkingLanguage(), text); }
void CModalite::SetShortCaption(std::uint32_t language, std::string_view text) {
  SetCaption(m_shortCaptions, language, text);
}
const std::string& CModalite::GetLocalisedShortCaption(std::uint32_t language) const {
  return Localised(m_shortCaptions, language);
}
void CModalite::SetLocalisedShortCaption(std::uint32_t language, std::string_view text) {
  SetCaption(m_shortCaptions, language, text);
}

void CModalite::GetAllLocalisedTexts(CDWordArray& languages, std::vector<std::string>& texts) const {
  languages.clear();
  texts.clear();
  // Both arrays are filled in the same pass, so equal indexes refer to the same caption.
  for (const auto& [lang, text] : m_shortCaptions) {
    languages.push_back(lang);
    texts.push_back(text);
  }
}

void CModalite::VisitFields(CFieldVisitor& v) {
  v.Field("Code", m_code);
  v.Field("Value", m_value);
  v.Field("EntryCode", m_entryCode);
  v.Field("Exclusive", m_exclusive);
  v.Field("Rotation", m_rotation);
  v.Field("UserData", m_userData);
  v.Field("BaseType", m_baseType);
  v.Field("ShortCaption", m_shortCaptions);
  v.Field("Versions", m_versions);
  v.Field("QuestionId", m_questionId);
  v.Field("AfterQuestionId", m_afterQuestionId);
  v.Field("Picture", m_picture);
  v.Field("ResponseFlag", m_responseFlag);
  v.Field("SystemDkFlag", m_systemDkFlag);
  v.Field("SystemDkMarker", m_systemDkMarker);
  v.Field("GroupDkMarker", m_groupDkMarker);
  v.Field("AfterCaptionsValue", m_afterCaptionsValue);
  v.Field("FurtherAttribute", m_furtherAttribute);
  v.Field("LinkResponseId", m_linkResponseId);
  v.Field("Modified", m_modified);
}

// CSemiOpen inherits this method, so its extra fields depend on the virtual VisitFields.
void CModalite::Serialize(CArchiveVersion& ar) { nuv::detail::SerializeFields(ar, *this); }

// The type check keeps a plain response from equalling a semi-open one with the same base data,
// whichever side the comparison starts from.
bool CModalite::Equals(const CModalite& other) const {
  return typeid(*this) == typeid(other) && CModaliteData::operator==(other);
}

void CSemiOpen::VisitFields(CFieldVisitor& v) {
  CModalite::VisitFields(v);
  v.Field("State", m_state);
  v.Field("RecodeTarget", m_recodeTarget);
  v.Field("Language", m_language);
  v.Field("ResponseCode", m_responseCode);
  v.Field("LinkKind", m_linkKind);
  v.Field("LinkedResponseCode", m_linkedResponseCode);
}

bool CSemiOpen::Equals(const CModalite& other) const {
  if (typeid(*this) != typeid(other)) return false;
  // The cast is valid because the exact types were found equal above.
  const auto& o = static_cast<const CSemiOpen&>(other);
  return CModaliteData::operator==(o) && CSemiOpenData::operator==(o);
}
