// CModaliteAna: the analysis program's response: a questionnaire response
// plus a count, a ticked flag, display styles, a calculation flag and the
// (negated) codes of the semi-open answers it stands for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Modalite.h"

namespace zizuzoz {

class CEtude;

class CModaliteAna : public CModalite {
 public:
  explicit CModaliteAna(CEtude* study = nullptr) : m_etude(study) {}
  // A copy of a questionnaire response bound to the study, analysis fields fresh.
  static std::unique_ptr<CModaliteAna> FromModalite(CEtude* study, const CModalite& response);
  CModaliteAna(const CModaliteAna& other) = default;
  // Keeps this response's study binding.
  CModaliteAna& operator=(const CModaliteAna& other);
  std::unique_ptr<CModalite> Clone() const override { return std::make_unique<CModaliteAna>(*this); }

  // Count, ticked flag, the four display flags and the semi-open codes.
  void CopyAnalysisAttributes(const CModaliteAna& other);
  // The short caption in the study's display language, else in its base language.
  std::string GetCaption() const;
  void SetCaption(const std::string& text);
  void SetBaseCaption(const std::string& text);
  void AddSemiOpenCode(std::int32_t code) { m_semiOpenCodes.push_back(code); }

  CEtude* GetEtude() const { return m_etude; }
  void SetEtude(CEtude* study) { m_etude = study; }

  std::int32_t m_count = 0;
  bool m_ticked = true;
  bool m_bold = false;
  bool m_italic = false;
  bool m_underline = false;
  bool m_shaded = false;
  bool m_calculation = false;
  std::vector<std::int32_t> m_semiOpenCodes;

 private:
  CEtude* m_etude;  // not owned
};

// Empties the destination, then appends a copy of each source response.
void CopyResponseArray(std::vector<std::unique_ptr<CModaliteAna>>& destination,
                       const std::vector<std::unique_ptr<CModaliteAna>>& source);

}  // namespace zizuzoz
