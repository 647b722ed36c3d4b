// CEtudeScriptStudy: the open study as the script languages see it, its
// answers read at the top level through the study's response source.
#pragma once

#include "analysis/variables/ScriptStudy.h"

namespace zizuzoz {

class CEtude;

class CEtudeScriptStudy : public IScriptStudy {
 public:
  explicit CEtudeScriptStudy(CEtude& etude) : m_etude(etude) {}

  bool FindQuestion(std::string_view name, int& index) const override;
  bool IsClosed(int index) const override;
  bool IsNumeric(int index) const override;
  bool IsMultiple(int index) const override;
  int GetResponseCount(int index) const override;
  // Closed and numeric questions are numbers (closed multiple ones sets),
  // dates dates and open questions texts; other kinds hold no value.
  SScriptType GetScriptType(int index) const override;
  std::int32_t GetInterviewCount() const override;
  bool ReadClosed(int index, CMatriceReponses& matrix, std::string& error) override;
  bool ReadNumeric(int index, CVecteur& values, std::string& error) override;

 private:
  CEtude& m_etude;
};

}  // namespace zizuzoz
