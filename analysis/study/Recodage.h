// CRecodage: what the recode kinds share (identifier, question code, source
// identifier, label, study) and the operations the study and the structure
// reader call on every kind. The kinds themselves come with the recodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zizuzoz {

class CEtude;
class CQuestionAna;

class CRecodage {
 public:
  // Kinds (the stored type codes).
  static constexpr std::int16_t kModalite = 0;
  static constexpr std::int16_t kLevelModalite = 1;
  static constexpr std::int16_t kIntervalle = 2;
  static constexpr std::int16_t kDiscrete = 3;
  static constexpr std::int16_t kLevelNumerique = 5;
  static constexpr std::int16_t kLevelOpen = 6;

  explicit CRecodage(CEtude* study) : m_etude(study) {}
  CRecodage(const CRecodage&) = default;
  CRecodage& operator=(const CRecodage&) = default;
  virtual ~CRecodage() = default;

  virtual std::unique_ptr<CRecodage> Clone() const = 0;
  virtual std::int16_t GetKind() const = 0;
  // Multiplier of the source's maximum number of answers.
  virtual std::int32_t GetAnswerFactor(const CQuestionAna& source) const { (void)source; return 1; }
  // Builds the responses of a derived entry; `sourceDontKnow` is the source's flag.
  virtual void PrepareDerived(CQuestionAna& derived, std::int32_t sourceDontKnow) const {
    (void)derived, (void)sourceDontKnow;
  }
  virtual bool AppliesTo(const CQuestionAna& question) const { (void)question; return false; }
  virtual void CompleteAfterLoad() {}
  virtual std::int16_t GetSubType() const { return 0; }
  virtual void SetSubType(std::int16_t value) { (void)value; }
  virtual bool IsCumulative() const { return false; }
  virtual void SetCumulative(bool value) { (void)value; }
  // The rule text (the stored Regroupement column) and its by-position form.
  virtual std::string GetText() const { return {}; }
  virtual void SetText(const std::string& text) { (void)text; }
  virtual std::string GetTextByPosition(const CQuestionAna& question) const { (void)question; return GetText(); }
  virtual void SetTextByPosition(const CQuestionAna& question, const std::string& text) {
    (void)question;
    SetText(text);
  }
  // Level indexes (stored as the levels' codes).
  virtual std::int32_t GetSourceLevel() const { return 0; }
  virtual void SetSourceLevel(std::int32_t level) { (void)level; }
  virtual std::int32_t GetTargetLevel() const { return 0; }
  virtual void SetTargetLevel(std::int32_t level) { (void)level; }
  virtual std::string GetUnit() const { return {}; }
  virtual void SetUnit(const std::string& unit) { (void)unit; }
  virtual bool HasLowerClass() const { return false; }
  virtual void SetLowerClass(bool value) { (void)value; }
  virtual bool HasUpperClass() const { return false; }
  virtual void SetUpperClass(bool value) { (void)value; }
  virtual bool IsInteger() const { return false; }
  virtual void SetInteger(bool value) { (void)value; }
  virtual std::int16_t GetDateType() const { return -1; }
  virtual void SetDateType(std::int16_t value) { (void)value; }
  // Deletes the recode's record in the study's survey database.
  bool DeleteStored();

  std::int32_t m_id = 0;
  std::int32_t m_questionCode = 0;
  std::int32_t m_sourceId = 0;
  std::string m_label;
  CEtude* m_etude;  // not owned
};

// A copy of the recode in its own kind; null for none.
inline std::unique_ptr<CRecodage> CloneRecodage(const CRecodage* recode) {
  return recode ? recode->Clone() : nullptr;
}

}  // namespace zizuzoz
