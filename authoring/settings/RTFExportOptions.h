// The options of the questionnaire's word export: the base of the designer's
// options record, read by the export.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "authoring/settings/RTFFont.h"
#include "nuvcmn/Objet.h"

namespace duvodi {

class CRTFExportOptions : public CObjet {
 public:
  static constexpr int kStyleCount = 6;  // in the order of kRTFStyleSections

  // The record's own values and the six built-in styles.
  CRTFExportOptions();
  ~CRTFExportOptions() override = default;

  // The style at `style` (0 to 5) copied into `font`; false, and `font`
  // untouched, for any other index.
  bool GetStyleFont(int style, CRTFFont& font) const;

  std::string m_questionCaption;
  std::int32_t m_radioButton = 1;
  std::int32_t m_autoNumbering = 0;
  std::int32_t m_responseAutoNumbering = 0;
  std::int32_t m_responseEntryCodes = 0;
  std::int32_t m_invisibleExported = 0;
  std::int32_t m_maxColumns = 20;
  std::int32_t m_routingExport = 0;
  std::int32_t m_datamap = 0;
  std::int32_t m_rotation = 0;
  std::array<CRTFFont, kStyleCount> m_styles;

  bool operator==(const CRTFExportOptions&) const;
};

}  // namespace duvodi
