// The campaign's small records: question classes, languages, questionnaire
// versions.
#pragma once

#include <cstdint>
#include <string>

#include "nuvcmn/Objet.h"

namespace nuvra_wave {

class CQuestionClass : public CObjet {
  NUV_DECLARE_SERIAL(CQuestionClass)

 public:
  std::int32_t QuestionClassID = 0;
  std::string Caption;

  void Serialize(CArchiveVersion& ar) override;
};

class CLanguage : public CObjet {
 public:
  CLanguage() = default;
  // Names the language after its Windows locale identifier (LCID); an
  // identifier the table does not know gets empty names.
  explicit CLanguage(std::int32_t languageID);

  void Serialize(CArchiveVersion& ar) override;

  std::int32_t LanguageID = 0;
  std::int32_t IsDefault = 0;
  std::string LanguageName;
  std::string Abbreviation;  // the locale's abbreviated language name ("FRA")
};

class CVersion : public CObjet {
 public:
  std::int32_t VersionID = 0;
  std::string LongCaption;
  std::string ShortCaption;

  void Serialize(CArchiveVersion& ar) override;
};

}  // namespace nuvra_wave
