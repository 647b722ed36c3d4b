// CVersion: a version ("scénario") of the questionnaire. Questions,
// responses, routings and resources can be limited to some versions; an
// empty id list means all.
#pragma once

#include <cstdint>
#include <string>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Objet.h"

struct CVersionData {
  std::int32_t m_id = 0;
  std::string m_shortCaption;
  std::string m_longCaption;
  bool operator==(const CVersionData&) const = default;
};

class CVersion : public CObjet, public CVersionData {
  NUV_DECLARE_SERIAL(CVersion)
 public:
  CVersion() = default;  // the library's default version: id 0, caption "Version"
  CVersion(std::int32_t id, std::string shortCaption, std::string longCaption = {});
  std::int32_t GetId() const { return m_id; }
  const std::string& GetShortCaption() const { return m_shortCaption; }
  const std::string& GetLongCaption() const { return m_longCaption; }
  void SetShortCaption(std::string v) { m_shortCaption = std::move(v); }
  void SetLongCaption(std::string v) { m_longCaption = std::move(v); }

  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;
  bool operator==(const CVersion& o) const { return CVersionData::operator==(o); }
};
