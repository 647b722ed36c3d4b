// CCalculEvolue: one operation of an evolved table (a calculation on its own
// sub-population, weighting and level); CListeCalculsEvolues: the ordered
// operations, which may be a stored style. Text forms (the styles' stored
// texts) and the portfolio's archive forms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/Ligne.h"

namespace zizuzoz {

class CEtude;

class CCalculEvolue : public CCalcul {
  NUV_DECLARE_SERIAL(CCalculEvolue)

 public:
  CCalculEvolue() : CCalculEvolue(nullptr) {}
  explicit CCalculEvolue(CEtude* study);
  CCalculEvolue(const CCalculEvolue&) = default;
  CCalculEvolue& operator=(const CCalculEvolue&) = default;

  std::string GetCalculationCaption() const;
  std::string ToString() const;
  // Null when the text is not an operation.
  static std::unique_ptr<CCalculEvolue> FromString(CEtude* study, const std::string& text);
  // The versioned form; the test line from version 404 on. Serialize stays the calculation's.
  void SerializeVersioned(CArchiveVersion& ar);

  CEtude* m_etude = nullptr;  // not owned
  std::int32_t m_subPopulationId = -1;
  std::int32_t m_weightingId = -1;
  std::int32_t m_levelIndex = 0;
  std::string m_subPopulationName;
  std::string m_weightingName;
  std::string m_levelName;
  std::int16_t m_type = 0;      // 0 cross, 1 total, 2 statistics sub-total, 3 test line
  std::int16_t m_position = 2;  // 0 lines, 1 columns, 2 both, -1 not chosen
  std::string m_testLine;

 private:
  void SetLevelFromCode(std::int32_t code);
  std::int32_t GetLevelCode() const;
};

class CListeCalculsEvolues {
 public:
  explicit CListeCalculsEvolues(CEtude* study = nullptr) : m_etude(study) {}
  CListeCalculsEvolues(const CListeCalculsEvolues& other);
  CListeCalculsEvolues& operator=(const CListeCalculsEvolues&) = delete;

  int GetCount() const { return static_cast<int>(m_operations.size()); }
  CCalculEvolue* GetAt(int i) const { return m_operations[static_cast<std::size_t>(i)].get(); }
  int Add(std::unique_ptr<CCalculEvolue> operation);
  std::string ToString() const;
  void FromString(const std::string& text);
  // A stored style (id above 0) writes only its name and is read back from
  // the survey database by that name; it stays empty when none has it.
  void Serialize(CArchiveVersion& ar);

  CEtude* m_etude;  // not owned
  std::int32_t m_id = 0;
  std::string m_name;
  std::vector<std::unique_ptr<CCalculEvolue>> m_operations;
};

}  // namespace zizuzoz
