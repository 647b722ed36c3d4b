/*
 * Copies a screen group in whole or in part and passes its fields to a visitor, which Serialize
 * uses to store and load them.
 */
#include "nuvcmn/ScreenGroup.h"

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/TextForm.h"

NUV_IMPLEMENT_SERIAL(CScreenGroup, CObjet, "CScreenGroup", 1)

CScreenGroup& CScreenGroup::operator=(const CScreenGroup& other) {
  if (this != &other) {
    m_name = other.m_name;
    m_settings = other.m_settings;
    m_screens = other.m_screens;
    m_deleted = other.m_deleted;
    // A group that already belongs to a questionnaire stays in it; only an unattached one takes
    // the source's.
    if (!m_questionnaire) m_questionnaire = other.m_questionnaire;
  }
  return *this;
}

void CScreenGroup::CopyGenerationSettings(const CGenerationSettings& settings) {
  // The settings' id is also the group's id, so it is saved around the copy.
  std::int32_t id = m_settings.m_id;
  m_settings = settings;
  m_settings.m_id = id;
}

void CScreenGroup::CopyProperties(const CScreenGroup& s) {
  m_name = s.m_name;
  m_settings = s.m_settings;
  m_deleted = s.m_deleted;
}

// Settings travel as one text. If it does not parse, they restart from defaults, take what can be
// recovered, and false still reports the damage.
void CScreenGroup::VisitFields(CFieldVisitor& v) {
  v.Field("Name", m_name);
  v.Field("Deleted", m_deleted);
  v.Field("Screens", m_screens);
  nuv::detail::TextField(
      v, "Settings", [&] { return m_settings.ToString(); },
      [&](const std::string& t) {
        if (m_settings.FromString(t)) return true;
        m_settings = CGenerationSettings();
        nuv::detail::FieldsFromDamagedText(t, m_settings);
        return false;
      });
}

void CScreenGroup::Serialize(CArchiveVersion& ar) { nuv::detail::SerializeFields(ar, *this); }
