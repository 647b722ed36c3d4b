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

  CRTFExportOptions();
  ~CRTFExportOptions() override = default;

  std::string m_questionCaption;
  std::int32_t m_radioButton = 0;
  std::int32_t m_autoNumbering = 0;
  std::int32_t m_responseAutoNumbering = 0;
  std::int32_t m_responseEntryCodes = 0;
  std::int32_t m_invisibleExported = 0;
  std::int32_t m_maxColumns = 0;
  std::int32_t m_routingExport = 0;
  std::int32_t m_datamap = 0;
  std::int32_t m_rotation = 0;
  std::array<CRTFFont, kStyleCount> m_styles;

  bool operator==(const CRTFExportOptions&) const;
};

}  // namespace duvodi
