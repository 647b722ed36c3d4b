// CRevision: one period of editing, from an open to a save, with the ids of
// the questions, responses and routings changed in it (in order of change).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Objet.h"

struct CRevisionData {
  std::int32_t m_number = 0;        // revision n sits at index n-1
  std::string m_author;
  double m_date = 0.0;              // OLE date (days since 30 Dec 1899 + fraction)
  std::int32_t m_dateStatus = 0;    // 0 valid, 1 invalid, 2 null (the framework's date status)
  std::string m_description;
  std::vector<std::int32_t> m_questions;   // changed question ids
  std::vector<std::int32_t> m_modalities;  // changed response ids
  std::vector<std::int32_t> m_routings;    // changed routing codes
  bool operator==(const CRevisionData&) const = default;
};

class CRevision : public CObjet, public CRevisionData {
  NUV_DECLARE_SERIAL(CRevision)
 public:
  CRevision() = default;
  CRevision(std::int32_t number, std::string author, double date);
  // The current time as an OLE date (UTC).
  static double Now();

  std::int32_t GetNumber() const { return m_number; }
  const std::string& GetAuthor() const { return m_author; }
  void SetAuthor(std::string v) { m_author = std::move(v); }
  const std::string& GetDescription() const { return m_description; }
  void SetDescription(std::string v) { m_description = std::move(v); }
  double GetDate() const { return m_date; }
  void SetDate(double d) { m_date = d; m_dateStatus = 0; }

  // Note a change (once per id, in order of first change).
  void ModifyQuestion(std::int32_t id);
  void ModifyModality(std::int32_t id);
  void ModifyRouting(std::int32_t id);
  bool IsQuestionModified(std::int32_t id) const;
  bool IsModalityModified(std::int32_t id) const;
  bool IsRoutingModified(std::int32_t id) const;

  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;
  bool operator==(const CRevision& o) const { return CRevisionData::operator==(o); }
};
