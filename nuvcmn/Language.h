// CLanguage: one language of a questionnaire (a Windows language id, LANGID).
#pragma once

#include <cstdint>
#include <string>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/Types.h"

struct CLanguageData {
  std::uint32_t m_id = 0;        // Windows language id (1036, 2057, ...)
  bool m_isDefault = false;      // the default-language flag (the flag after the id)
  std::string m_name;            // e.g. "Français"
  std::string m_abbreviation;    // e.g. "FRA"
  bool operator==(const CLanguageData&) const = default;
};

class CLanguage : public CObjet, public CLanguageData {
  NUV_DECLARE_SERIAL(CLanguage)
 public:
  CLanguage() = default;
  // Fills the name and abbreviation from the built-in table (unknown ids get
  // "Language <id>" and "L<id>").
  explicit CLanguage(std::uint32_t id, bool isDefault = false);
  CLanguage(const CLanguage&) = default;
  CLanguage& operator=(const CLanguage&) = default;

  std::uint32_t GetId() const { return m_id; }
  const std::string& GetName() const { return m_name; }
  const std::string& GetAbbreviation() const { return m_abbreviation; }
  bool IsDefault() const { return m_isDefault; }
  void SetDefault(bool v) { m_isDefault = v; }

  // Every language of the built-in table, by id; the caller owns them.
  // Each gets its ISO 639 language name and ISO 3166 country name.
  static void GetWindowsLanguages(ObArray<CLanguage>& out);
  // The ISO names of a language id ("" when unknown).
  static std::string GetISO639Name(std::uint32_t id);
  static std::string GetISO3166Name(std::uint32_t id);
  // Sorts by name (byte order of the UTF-8 names), stable.
  static void QuickSort(ObArray<CLanguage>& languages);

  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;
  bool operator==(const CLanguage& o) const { return CLanguageData::operator==(o); }

  std::string m_iso639;   // filled by GetWindowsLanguages only (not stored)
  std::string m_iso3166;
};
