// CDefaultElementPage: the generation defaults of one element kind (2 to 12):
// font, colours, border, size, the HTML code around the control, its media
// resource and, for entry fields, lines and columns.
#pragma once

#include <cstdint>
#include <string>

#include "authoring/properties/elements/DefaultPage.h"
#include "nuvcmn/Police.h"

namespace duvodi {

class CDefaultElementPage : public CDefaultPage {
 public:
  enum : int {
    IDD = 133,
    IDC_BACK = 1000,
    IDC_FORE = 1001,
    IDC_FONT = 1002,
    IDC_BACK_SWATCH = 1004,
    IDC_WIDTH = 1005,
    IDC_HEIGHT = 1006,
    IDC_FORE_SWATCH = 1007,
    IDC_BORDER = 1009,
    IDC_FONT_NAME = 1014,
    IDC_ERROR_CONTROL = 1043,
    IDC_TRANSPARENT = 1044,
    IDC_HTML_FONT = 1046,
    IDC_AUTO_HEIGHT = 1047,
    IDC_CELL = 1074,
    IDC_BEFORE = 1075,
    IDC_AFTER = 1076,
    IDC_LINE = 1077,
    IDC_CELL_EDIT = 1094,
    IDC_BEFORE_EDIT = 1095,
    IDC_AFTER_EDIT = 1096,
    IDC_CONTROL_CODE = 1103,
    IDC_LINES = 1104,
    IDC_INPUT_TYPE = 1174,
    IDC_COLUMNS = 1211,
    IDC_EDITS_GROUP = 1215,
    IDC_LINES_LABEL = 1216,
    IDC_LINES_RANGE = 1217,
    IDC_COLUMNS_LABEL = 1218,
    IDC_COLUMNS_RANGE = 1219,
    IDC_LINE_EDIT = 1310,
  };
  CDefaultElementPage(int kind, CGenerationSettings* settings, CQuestionnaire* questionnaire, wxWindow* host);

  // The name the page keeps for its kind ("GenerationCaption", ...).
  static const char* KindName(int kind);
  const std::string& GetKindName() const { return m_kindName; }
  bool EditsSizes() const { return m_editSizes; }
  bool HasHtmlCode() const { return m_htmlCode; }

  void LoadSettings(const CGenerationSettings* settings, bool refresh) override;
  bool SaveSettings() override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  void ChooseFont();
  void CountChanged(int id, int maximum);
  void Enlarge(int edit);

  std::string m_kindName;
  bool m_editSizes = false, m_htmlCode = true;
  CPolice m_police;
  std::uint32_t m_fore = 0, m_back = 0;
  int m_border = 0;
  int m_width = 0, m_height = 0;  // as shown: the stored value / 15
  std::int32_t m_storedWidth = 0, m_storedHeight = 0;
  int m_transparent = 0, m_autoHeight = 0, m_errorControl = 0, m_htmlFont = 0;
  std::string m_line, m_cell, m_before, m_after, m_control, m_inputType;
  std::string m_lines, m_columns;
};

}  // namespace duvodi
