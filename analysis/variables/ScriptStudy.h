// IScriptStudy: what the two script languages of computed variables and
// sub-populations need of the open study: question names and kinds, and
// the answers of one question at the top level.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/Vecteur.h"

namespace zizuzoz {

// The value type of a question in the condition script.
enum EScriptValueType : std::int32_t {
  kScriptNumber = 0,
  kScriptText = 1,
  kScriptDate = 2,
  kScriptNoValue = 4
};

struct SScriptType {
  std::int32_t valueType = kScriptNoValue;
  bool set = false;
};

class IScriptStudy {
 public:
  virtual ~IScriptStudy() = default;
  // A question by its short name (byte for byte).
  virtual bool FindQuestion(std::string_view name, int& index) const = 0;
  virtual bool IsClosed(int index) const = 0;
  virtual bool IsNumeric(int index) const = 0;
  // Closed and allowing several responses.
  virtual bool IsMultiple(int index) const = 0;
  virtual int GetResponseCount(int index) const = 0;
  virtual SScriptType GetScriptType(int index) const = 0;
  virtual std::int32_t GetInterviewCount() const = 0;
  // The answers of every interview at the top level; false with the reader's text.
  virtual bool ReadClosed(int index, CMatriceReponses& matrix, std::string& error) = 0;
  virtual bool ReadNumeric(int index, CVecteur& values, std::string& error) = 0;
  // The user's language, for date texts (day first unless 1033).
  virtual std::uint32_t GetDateLanguage() const { return 2057; }
};

}  // namespace zizuzoz
