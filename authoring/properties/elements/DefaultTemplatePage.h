// CDefaultTemplatePage: the "Screen Group" page of the generation settings:
// the target environments, the resolution, the browser and the script.
#pragma once

#include <string>

#include "authoring/properties/elements/DefaultPage.h"

namespace duvodi {

class CDefaultTemplatePage : public CDefaultPage {
 public:
  enum : int {
    IDD = 293,
    IDC_INTERNET = 1270,
    IDC_WINDOWS = 1045,
    IDC_WINDOWS_CE = 1046,
    IDC_PAPER = 1269,
    IDC_USE_WEB = 1319,
    IDC_RESOLUTION = 1257,
    IDC_BROWSER = 1258,
    IDC_SCRIPT = 1103,
    IDC_SCRIPT_EDIT = 1093,
    IDC_AUTO_RESIZE = 1268,
  };
  // Made at once as a child of `host`.
  CDefaultTemplatePage(CGenerationSettings* settings, CQuestionnaire* questionnaire, wxWindow* host);

  void LoadSettings(const CGenerationSettings* settings, bool refresh) override;
  bool SaveSettings() override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;

 private:
  void UpdateEnabling();
  void EditScript();

  int m_internet = 0, m_windows = 0, m_windowsCE = 0, m_paper = 0, m_useWeb = 0, m_autoResize = 0;
  std::string m_resolution, m_browser, m_script;
};

}  // namespace duvodi
