// A new variable of the study from an analysis: a partition of the
// interviews (a closed question, kind 4) or one result of one factorial axis
// (a numeric question, kind 5). The question is handed to the caller only
// once its response fields, its answers, its stored definition and, when the
// study keeps a data folder, its data file are all written; a failed step
// takes back what the earlier steps stored.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

class CDBReponses;
class CEtude;
class CQuestionAna;
class CQuestionCalculee;
class CRecodage;

// The survey-database steps, each false with its message.
class CVariableStore {
 public:
  explicit CVariableStore(CEtude& study);
  virtual ~CVariableStore();
  virtual bool CreateFields(std::int32_t question, int count, int kind, int& table, SMessage& error);
  virtual bool WriteClosed(const CQuestionAna& question, std::span<const std::int16_t> block, SMessage& error);
  virtual bool WriteNumeric(const CQuestionAna& question, std::span<const double> block, SMessage& error);
  virtual bool SaveDefinition(const CQuestionCalculee& variable, SMessage& error);
  // Only while the study's data folder holds its stamp.
  virtual bool WriteDataFile(const CQuestionAna& question, std::span<const std::int16_t> closed,
                             std::span<const double> numeric, SMessage& error);
  virtual bool DeleteDefinition(std::int32_t code, SMessage& error);
  // The recode's record (a new one gets its code); one write, whole or not at all.
  virtual bool SaveRecodeRecord(CRecodage& recode, SMessage& error);

 protected:
  CEtude& m_study;

 private:
  bool Reader(SMessage& error);
  std::unique_ptr<CDBReponses> m_reader;
};

// Stores a new variable whole or not at all: its fields, its answers (closed
// positions, one a row, or numbers), its definition and its data file; then
// gives its question, which the caller adds to the study. Null with the
// failed step's message, nothing kept.
std::unique_ptr<CQuestionAna> GenerateVariable(CEtude& study, CVariableStore& store, CQuestionCalculee& variable,
                                               std::span<const std::int16_t> closed, std::span<const double> numeric,
                                               SMessage& error);

// groups: per interview of the study, its group from 1 (0: none). k groups.
std::unique_ptr<CQuestionAna> GeneratePartition(CEtude& study, CVariableStore& store, const std::string& caption,
                                                int k, const std::vector<std::int32_t>& groups, SMessage& error);
// values: per interview of the study (-888888.88: none).
std::unique_ptr<CQuestionAna> GenerateNumeric(CEtude& study, CVariableStore& store, const std::string& caption,
                                              const std::vector<double>& values, SMessage& error);

// The group-count check of the typology: below 2 groups the range message
// (2 to 30, the spin's), empty when k is accepted.
std::string CheckGroupCount(int k);
inline constexpr int kMinGroups = 2, kMaxGroups = 30;

}  // namespace zizuzoz
