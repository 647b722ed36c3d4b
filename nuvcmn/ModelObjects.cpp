// CVersion, CRevision and CQuestionClass.
#include <algorithm>
#include <chrono>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/QuestionClass.h"
#include "nuvcmn/Revision.h"
#include "nuvcmn/Version.h"

NUV_IMPLEMENT_SERIAL(CVersion, CObjet, "CVersion", 1)
NUV_IMPLEMENT_SERIAL(CRevision, CObjet, "CRevision", 1)
NUV_IMPLEMENT_SERIAL(CQuestionClass, CObjet, "CQuestionClass", 1)

// ---- CVersion ----------------------------------------------------------------

CVersion::CVersion(std::int32_t id, std::string shortCaption, std::string longCaption) {
  m_id = id;
  m_shortCaption = std::move(shortCaption);
  m_longCaption = std::move(longCaption);
}

void CVersion::VisitFields(CFieldVisitor& v) {
  v.Field("Id", m_id);
  v.Field("ShortCaption", m_shortCaption);
  v.Field("LongCaption", m_longCaption);
}

void CVersion::Serialize(CArchiveVersion& ar) { nuv::detail::SerializeFields(ar, *this); }

// ---- CRevision ---------------------------------------------------------------

CRevision::CRevision(std::int32_t number, std::string author, double date) {
  m_number = number;
  m_author = std::move(author);
  m_date = date;
}

double CRevision::Now() {
  using namespace std::chrono;
  double seconds = duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
  return 25569.0 + seconds / 86400.0;
}

namespace {
void Note(std::vector<std::int32_t>& list, std::int32_t id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}
bool Has(const std::vector<std::int32_t>& list, std::int32_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}
}  // namespace

void CRevision::ModifyQuestion(std::int32_t id) { Note(m_questions, id); }
void CRevision::ModifyModality(std::int32_t id) { Note(m_modalities, id); }
void CRevision::ModifyRouting(std::int32_t id) { Note(m_routings, id); }
bool CRevision::IsQuestionModified(std::int32_t id) const { return Has(m_questions, id); }
bool CRevision::IsModalityModified(std::int32_t id) const { return Has(m_modalities, id); }
bool CRevision::IsRoutingModified(std::int32_t id) const { return Has(m_routings, id); }

void CRevision::VisitFields(CFieldVisitor& v) {
  v.Field("Number", m_number);
  v.Field("Author", m_author);
  v.Field("Date", m_date);
  v.Field("DateStatus", m_dateStatus);
  v.Field("Description", m_description);
  v.Field("Questions", m_questions);
  v.Field("Modalities", m_modalities);
  v.Field("Routings", m_routings);
}

void CRevision::Serialize(CArchiveVersion& ar) { nuv::detail::SerializeFields(ar, *this); }

// ---- CQuestionClass ------------------------------------------------------------

CQuestionClass::CQuestionClass(std::int32_t id, std::string caption) {
  m_id = id;
  m_caption = std::move(caption);
}

void CQuestionClass::VisitFields(CFieldVisitor& v) {
  v.Field("Id", m_id);
  v.Field("Caption", m_caption);
}

void CQuestionClass::Serialize(CArchiveVersion& ar) { nuv::detail::SerializeFields(ar, *this); }
