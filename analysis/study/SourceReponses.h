// CSourceReponses: what the study reads from the survey database's response
// tables (or the data folder): the keys of a level's records and a question's
// answers. The survey database's reader implements it; tests give their own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "analysis/study/CleReponse.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

class CMatriceReponses;
class CQuestionAna;
class CVecteur;

class CSourceReponses {
 public:
  virtual ~CSourceReponses() = default;

  // The keys of the level's records, each with its position (0-based, in
  // the order the records are delivered, which is key order).
  virtual bool BuildKeyMap(int levelIndex, std::map<CCleReponse, std::int32_t>& keys) = 0;
  // A question's answers at its own level.
  virtual bool ReadClosed(const CQuestionAna& question, CMatriceReponses& answers);
  virtual bool ReadOpen(const CQuestionAna& question, std::vector<std::string>& answers);
  // A question's answers re-expressed at another level.
  virtual bool ReadClosedAtLevel(const CQuestionAna& question, int levelIndex, CMatriceReponses& answers);
  virtual bool ReadNumericAtLevel(const CQuestionAna& question, int levelIndex, CVecteur& answers);

  // A text that changes whenever the answers read may have changed (empty
  // for a source whose answers never change under the study).
  virtual std::string DataMark() { return {}; }

  // Why the last reading failed, for the window to word.
  const SMessage& GetError() const { return m_error; }
  std::string GetErrorText() const { return Tx(m_error); }

 protected:
  bool Unsupported(unsigned what);
  SMessage m_error;
};

}  // namespace zizuzoz
