// CTraitement: the definition of one table: what goes in lines and columns
// (a question with chosen lines, a regrouping, a profile, a numeric
// question), the calculations, level, sub-population, weighting, title,
// presentations, merge options and evolved operations; with the stored form
// the portfolio keeps. A stored definition whose questions, profiles or
// style are gone loads as invalid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/Ligne.h"
#include "analysis/study/Profil.h"
#include "analysis/tables/CalculEvolue.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/TypeFusion.h"
#include "analysis/variables/Recodages.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;

using Lines = std::vector<std::unique_ptr<CLigne>>;
using Calculs = std::vector<std::unique_ptr<CCalcul>>;

// Empties the target and appends deep copies (a CCalcul stays a CCalcul; null stays null).
void CopyLines(Lines& target, const Lines& source);
void CopyCalculations(Calculs& target, const Calculs& source);

class CTraitement : public CObjet {
  NUV_DECLARE_SERIAL(CTraitement)

 public:
  CTraitement() : CTraitement(nullptr) {}
  explicit CTraitement(CEtude* study);
  CTraitement(const CTraitement& other);
  CTraitement& operator=(const CTraitement&) = delete;
  ~CTraitement() override;

  // Dimension 0 lines, 1 columns.
  struct Dimension {
    CQuestionAna* question = nullptr;  // not owned
    Lines lines;
    std::unique_ptr<CProfil> profile;
    std::unique_ptr<CRecodageModalite> recode;
    std::int32_t withTotal = 0;
  };

  void SetQuestion(CQuestionAna* question, int dimension);
  void SetLines(CQuestionAna* question, const Responses& responses, int dimension);
  void SetRecode(CQuestionAna* question, const GroupItems& items, int dimension);
  void SetProfile(const CProfil& profile, int dimension);
  CProfil* GetProfile(int dimension) const;
  CRecodageModalite* GetRecode(int dimension) const;
  Lines* GetLines(int dimension);
  CQuestionAna* GetQuestion(int dimension) const;
  std::int32_t GetWithTotal(int dimension) const;
  void SetWithTotal(std::int32_t value, int dimension);
  void SetCalculations(const Calculs& list) { CopyCalculations(m_calculations, list); }
  void SetSecondCalculations(const Calculs& list) { CopyCalculations(m_secondCalculations, list); }
  void KeepCalculation(std::int32_t code);
  void RemoveTotalLines();
  void SetToPortfolio(std::int32_t value) { m_mergeOptions.m_toPortfolio = value; }
  void SetEvolvedCalculations(std::unique_ptr<CListeCalculsEvolues> list) {
    m_evolved = std::move(list);
  }
  CListeCalculsEvolues* GetEvolvedCalculations() const { return m_evolved.get(); }
  bool IsInvalid() const { return m_invalid != 0; }

  // Throws CArchiveException on a damaged stream (its callers catch it).
  void Serialize(CArchiveVersion& ar) override;

  CEtude* m_etude;  // not owned
  std::int16_t m_tableKind = -1;
  std::int16_t m_lineKind = -1;
  std::int16_t m_columnKind = -1;
  Dimension m_dims[2];
  Calculs m_calculations;
  Calculs m_secondCalculations;
  std::string m_title;
  std::string m_subPopulationName;
  std::string m_weightingName;
  std::int32_t m_levelIndex = 0;
  std::int32_t m_subPopulationId = -1;
  std::int32_t m_weightingId = -1;
  CPresentationTableau m_presentation;
  CPresentationGraphique m_graphPresentation;
  CTypeFusion m_mergeOptions;
  std::unique_ptr<CListeCalculsEvolues> m_evolved;
  std::int32_t m_asChart = 0;
  std::int32_t m_invalid = 0;

 private:
  void StoreDimension(CArchiveVersion& ar, std::int16_t kind, const Dimension& d) const;
  void LoadDimension(CArchiveVersion& ar, std::int16_t kind, Dimension& d);
  void StoreQuestion(CArchiveVersion& ar, const CQuestionAna* q) const;
  CQuestionAna* LoadQuestion(CArchiveVersion& ar);
  void StoreLines(CArchiveVersion& ar, const Dimension& d) const;
  void LoadLines(CArchiveVersion& ar, Dimension& d);
  void StoreRecode(CArchiveVersion& ar, const Dimension& d) const;
  void LoadRecode(CArchiveVersion& ar, Dimension& d);
  void StoreProfile(CArchiveVersion& ar, const CProfil* p, std::int16_t kind) const;
  std::unique_ptr<CProfil> LoadProfile(CArchiveVersion& ar, std::int16_t kind);
  void StoreCalculations(CArchiveVersion& ar, const Calculs& list) const;
  void LoadCalculations(CArchiveVersion& ar, Calculs& list);
  void CheckAfterLoad(std::int32_t levelCode);
};

// Archive helpers for the portfolio and the clipboard: false with the reason
// on a damaged stream, never an exception.
bool StoreDefinition(CTraitement& definition, int version, std::string& bytes, std::string& error);
bool LoadDefinition(const std::string& bytes, int version, CTraitement& definition,
                    std::string& error);

}  // namespace zizuzoz
