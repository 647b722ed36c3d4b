// The analysis library: a database beside the surveys holding weightings,
// recodes and styles by name for reuse, and the tool words of the open-ended
// analysis. Objects are found by name; survey-specific codes are not stored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/Ligne.h"
#include "analysis/study/StudyStrings.h"
#include "platform/jet/Database.h"

namespace zizuzoz {

class CEtude;
class CQuestionAna;
class CRecodage;

// Asks the user the question given (whether to replace what the library holds
// under the name); true for Yes.
using OverwriteQuestion = std::function<bool(const SMessage& question)>;

class CBibliotheque {
 public:
  // `overwrite` is the window's way to ask; without it nothing is replaced.
  explicit CBibliotheque(OverwriteQuestion overwrite = {}) : m_overwrite(std::move(overwrite)) {}

  // Every call false on failure, with the message for the user in GetError;
  // the caller shows it. False when the library cannot be opened.
  bool Open(const std::string& path);
  const SMessage& GetError() const { return m_error; }

  // Saving under an existing name asks first (weightings, recodes); any answer
  // but Yes writes nothing and gives false with no error. Styles are
  // replaced without asking. `tree`: the target tree in its library form.
  bool SaveWeighting(const std::string& name, const std::string& description, const std::string& tree);
  bool GetWeightingList(std::vector<CIdName>& list);
  bool ReadWeighting(std::int32_t code, std::string& name, std::string& description, std::string& tree);

  bool SaveRecode(const CRecodage& recode, const CQuestionAna& source);
  bool GetRecodeList(std::int16_t kind, std::vector<CIdName>& list);
  bool ReadRecode(std::int32_t code, CEtude* study, const CQuestionAna& source, std::unique_ptr<CRecodage>& recode);

  bool SaveStyle(const std::string& name, const std::string& calculations);
  bool GetStyleList(std::vector<CIdName>& list);
  bool ReadStyle(std::int32_t code, std::string& name, std::string& calculations);

 private:
  bool Report(const std::exception& e);
  bool Overwrite(const SMessage& question) const;
  OverwriteQuestion m_overwrite;
  platform::jet::Database m_db;
  SMessage m_error;
};

// The tool words ("MotVide", which the library must already hold). Each opens
// the library for the call; 1 on success, 0 on any failure.
int AddToolWord(const std::string& libraryPath, const std::string& word);
int ReadToolWords(const std::string& libraryPath, std::vector<std::string>& words);
// Removals run first, so a word both added and removed ends present.
int UpdateToolWords(const std::string& libraryPath, const std::vector<std::string>& added,
                    const std::vector<std::string>& removed);

}  // namespace zizuzoz
