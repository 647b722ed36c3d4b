// CQuestionClass: a class of questions (identifier and caption).
#pragma once

#include <cstdint>
#include <string>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Objet.h"

// Held apart from CObjet so that the defaulted comparison covers the id and the caption, and
// nothing of the object base.
struct CQuestionClassData {
  std::int32_t m_id = 0;
  std::string m_caption;
  bool operator==(const CQuestionClassData&) const = default;
};

class CQuestionClass : public CObjet, public CQuestionClassData {
  NUV_DECLARE_SERIAL(CQuestionClass)
 public:
  CQuestionClass() = default;
  CQuestionClass(std::int32_t id, std::string caption);
  std::int32_t GetId() const { return m_id; }
  const std::string& GetCaption() const { return m_caption; }

  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;
  // Forwards to the data base class; CQuestionnaire::Equals needs this when it compares two class
  // lists element by element.
  bool operator==(const CQuestionClass& o) const { return CQuestionClassData::operator==(o); }
};
