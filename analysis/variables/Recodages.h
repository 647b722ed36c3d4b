// The six kinds of recode: regroupings of responses (CRecodageModalite, with
// its group items CModaliteGroupe), classes and discrete values of numeric
// questions (CRecodageIntervalle, CRecodageDiscrete), and the re-reading of a
// question at another level (CRecodageLevel and its closed, numeric and open
// kinds), with the rule texts the survey database and the library keep.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/ModaliteAna.h"
#include "analysis/study/Recodage.h"

namespace zizuzoz {

// A response of a regrouping with its depth in the tree (0 a group).
class CModaliteGroupe : public CModaliteAna {
 public:
  explicit CModaliteGroupe(CEtude* study = nullptr) : CModaliteAna(study) {}
  CModaliteGroupe(CEtude* study, std::int32_t code, const std::string& caption, std::int16_t level);
  CModaliteGroupe(CEtude* study, const CModalite& response);
  CModaliteGroupe(const CModaliteGroupe&) = default;
  std::unique_ptr<CModalite> Clone() const override {
    return std::make_unique<CModaliteGroupe>(*this);
  }

  std::int16_t m_level = 0;
};

using GroupItems = std::vector<std::unique_ptr<CModaliteGroupe>>;
void CopyGroupItems(GroupItems& target, const GroupItems& source);

class CRecodageModalite : public CRecodage {
 public:
  explicit CRecodageModalite(CEtude* study = nullptr) : CRecodage(study) {}
  CRecodageModalite(const CRecodageModalite& other);
  std::unique_ptr<CRecodage> Clone() const override {
    return std::make_unique<CRecodageModalite>(*this);
  }
  std::int16_t GetKind() const override { return kModalite; }
  std::int32_t GetAnswerFactor(const CQuestionAna& source) const override;
  void PrepareDerived(CQuestionAna& derived, std::int32_t sourceDontKnow) const override;
  bool AppliesTo(const CQuestionAna& question) const override;
  void CompleteAfterLoad() override;
  bool IsCumulative() const override { return m_cumulative; }
  void SetCumulative(bool value) override { m_cumulative = value; }
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  std::string GetTextByPosition(const CQuestionAna& question) const override;
  void SetTextByPosition(const CQuestionAna& question, const std::string& text) override;

  // The indexes of the groups at `depth` that hold the source code (none for -5).
  void GetGroupIndexes(std::int32_t code, std::int16_t depth, std::vector<std::int16_t>& out) const;
  int GetDepthCount() const;
  int CountItemsAtDepth(int depth) const;
  int GetItemAtDepth(int n, int depth) const;
  int GetSubtreeSize(int index) const;

  bool m_cumulative = false;
  GroupItems m_items;

 private:
  std::string Write(const CQuestionAna* byPosition) const;
  void Read(const CQuestionAna* byPosition, const std::string& text);
};

class CRecodageLevel : public CRecodage {
 public:
  using CRecodage::CRecodage;
  std::int16_t GetSubType() const override { return m_method; }
  void SetSubType(std::int16_t value) override { m_method = value; }
  std::int32_t GetSourceLevel() const override { return m_sourceLevel; }
  void SetSourceLevel(std::int32_t level) override { m_sourceLevel = level; }
  std::int32_t GetTargetLevel() const override { return m_targetLevel; }
  void SetTargetLevel(std::int32_t level) override { m_targetLevel = level; }

  std::int32_t m_sourceLevel = 0;
  std::int32_t m_targetLevel = 0;
  std::int16_t m_method = 0;

 protected:
  bool AtSourceLevel(const CQuestionAna& question) const;
  void MoveToTarget(CQuestionAna& derived, std::int16_t type) const;
};

class CRecodageLevelModalite : public CRecodageLevel {
 public:
  explicit CRecodageLevelModalite(CEtude* study = nullptr) : CRecodageLevel(study) {}
  std::unique_ptr<CRecodage> Clone() const override {
    return std::make_unique<CRecodageLevelModalite>(*this);
  }
  std::int16_t GetKind() const override { return kLevelModalite; }
  std::int32_t GetAnswerFactor(const CQuestionAna& source) const override;
  void PrepareDerived(CQuestionAna& derived, std::int32_t) const override {
    MoveToTarget(derived, 1);
  }
  bool AppliesTo(const CQuestionAna& question) const override;
};

class CRecodageLevelNumerique : public CRecodageLevel {
 public:
  explicit CRecodageLevelNumerique(CEtude* study = nullptr) : CRecodageLevel(study) {}
  std::unique_ptr<CRecodage> Clone() const override {
    return std::make_unique<CRecodageLevelNumerique>(*this);
  }
  std::int16_t GetKind() const override { return kLevelNumerique; }
  void PrepareDerived(CQuestionAna& derived, std::int32_t) const override {
    MoveToTarget(derived, 5);
  }
  bool AppliesTo(const CQuestionAna& question) const override;
};

class CRecodageLevelOpen : public CRecodageLevel {
 public:
  explicit CRecodageLevelOpen(CEtude* study = nullptr) : CRecodageLevel(study) {}
  std::unique_ptr<CRecodage> Clone() const override {
    return std::make_unique<CRecodageLevelOpen>(*this);
  }
  std::int16_t GetKind() const override { return kLevelOpen; }
  void PrepareDerived(CQuestionAna& derived, std::int32_t) const override {
    MoveToTarget(derived, 4);
  }
  bool AppliesTo(const CQuestionAna& question) const override;
};

class CRecodageDiscrete : public CRecodage {
 public:
  explicit CRecodageDiscrete(CEtude* study = nullptr) : CRecodage(study) {}
  std::unique_ptr<CRecodage> Clone() const override {
    return std::make_unique<CRecodageDiscrete>(*this);
  }
  std::int16_t GetKind() const override { return kDiscrete; }
  void PrepareDerived(CQuestionAna& derived, std::int32_t sourceDontKnow) const override;
  bool AppliesTo(const CQuestionAna& question) const override;
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  std::string GetUnit() const override { return m_unit; }
  void SetUnit(const std::string& unit) override { m_unit = unit; }
  bool IsInteger() const override { return m_nearest; }
  void SetInteger(bool value) override { m_nearest = value; }
  // The 0-based position of the value's response; -5 for none.
  int Classify(double value) const;

  std::string m_unit;
  bool m_nearest = false;
  std::vector<double> m_values;
};

class CRecodageIntervalle : public CRecodage {
 public:
  explicit CRecodageIntervalle(CEtude* study = nullptr) : CRecodage(study) {}
  std::unique_ptr<CRecodage> Clone() const override {
    return std::make_unique<CRecodageIntervalle>(*this);
  }
  std::int16_t GetKind() const override { return kIntervalle; }
  void PrepareDerived(CQuestionAna& derived, std::int32_t sourceDontKnow) const override;
  bool AppliesTo(const CQuestionAna& question) const override;
  std::string GetText() const override;
  void SetText(const std::string& text) override;
  std::string GetUnit() const override { return m_unit; }
  void SetUnit(const std::string& unit) override { m_unit = unit; }
  std::int16_t GetSubType() const override { return m_side; }
  void SetSubType(std::int16_t value) override { m_side = value; }
  bool HasLowerClass() const override { return m_lower; }
  void SetLowerClass(bool value) override { m_lower = value; }
  bool HasUpperClass() const override { return m_upper; }
  void SetUpperClass(bool value) override { m_upper = value; }
  bool IsInteger() const override { return m_integer; }
  void SetInteger(bool value) override { m_integer = value; }
  std::int16_t GetDateType() const override { return m_dateType; }
  void SetDateType(std::int16_t value) override { m_dateType = value; }
  int Classify(double value) const;
  int GetClassCount() const;

  std::string m_unit;
  std::int16_t m_side = 0;
  bool m_integer = false;
  bool m_upper = false;
  bool m_lower = false;
  std::vector<double> m_bounds;
  std::int16_t m_dateType = -1;
};

// An empty recode of a stored type code; null for 4 and unknown codes.
std::unique_ptr<CRecodage> CreateRecodage(std::int16_t kind, CEtude* study);

// One row of the survey database's recode table, as the data access reads
// and writes it (levels by their codes).
struct CStoredRecode {
  std::int32_t code = 0;              // CodeRecodage
  std::int32_t questionCode = 0;      // CodeQuestion
  std::int32_t sourceRegrouping = 0;  // CodeRecodageQuestion
  std::int16_t type = 0;              // Type
  std::int16_t subType = 0;           // SousType
  std::string label;                  // Libelle
  std::string text;                   // Regroupement
  bool cumulative = false;            // EstCumule
  std::int32_t sourceLevelCode = 0;   // CodeNiveauDepart
  std::int32_t targetLevelCode = 0;   // CodeNiveauArrivee
  std::string unit;                   // Unite
  bool lower = false;                 // EstMoins
  bool upper = false;                 // EstPlus
  bool integer = false;               // EstEntier
  std::int16_t dateType = -1;         // DateType
};
CStoredRecode ToStoredRecode(const CRecodage& recode);
// The recode of the row's kind filled through its setters in the stored
// order, then prepared; null for an unknown kind. A level code that matches
// no level gives level 0.
std::unique_ptr<CRecodage> FromStoredRecode(const CStoredRecode& row, CEtude* study);

// Numbers of the rule texts: written in the C form, read with "," accepted.
std::string FormatRecodeNumber(double value, int significantDigits);  // 0: shortest exact form
std::vector<double> ReadNumberList(const std::string& text, char separator);

}  // namespace zizuzoz
