// CInternetSettingsDlg: the web survey settings of a questionnaire (or of a
// library template) on ten tabs, with the templates of the local and global
// question libraries in the box at the top. The pages edit the dialog's
// working copy; the caller compares it and applies it after OK.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/websettings/WebPages.h"
#include "authoring/websettings/WebTemplates.h"
#include "authoring/websettings/ui/WebKvpWnd.h"
#include "platform/ui/Dialog.h"

class wxBitmapComboBox;
class wxNotebook;

namespace duvodi {

class CInternetSettingsDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 210,
    IDC_LIBRARY = 1188,
    IDC_NEW = 1093,
    IDC_SAVE = 1186,
    IDC_DELETE = 1010,
    IDC_USE = 1002,
    IDC_TABS = 1185
  };

  // Questionnaire form: the working copy starts as `settings`.
  CInternetSettingsDlg(const CInternetOptions& settings, std::string localLibrary,
                       std::string globalLibrary, wxWindow* parent);
  // Library form: the template `templateId` of the local (1) or global library.
  CInternetSettingsDlg(int libraryKind, std::int32_t templateId, std::string localLibrary,
                       std::string globalLibrary, wxWindow* parent);
  ~CInternetSettingsDlg() override;
  // The extension packages offered in "Utiliser"; before DoModal.
  void SetPackages(SKvpPackages packages) { m_packages = std::move(packages); }
  bool IsPackageMode() const { return m_packageMode; }

  const CInternetOptions& GetWorkingCopy() const { return m_templates.Working(); }
  websettings::CWebTemplates& Templates() { return m_templates; }
  wxNotebook* GetTabs() const;
  wxBitmapComboBox* GetLibraryBox() const;
  // The page of a tab by its rules' key ("Header", ...; "Theme").
  platform::ui::CDialog* GetPage(std::string_view key) const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  void FillLibraryBox();
  void ReloadPages();
  void UpdateTemplateButtons();
  void OnSelchangeTemplate();
  void OnEditchangeTemplate();
  void FillUseBox();
  void ApplyUseChoice(const std::string& text);
  void SetPackageMode(bool packages);

  websettings::CWebTemplates m_templates;
  std::vector<std::pair<std::string, std::unique_ptr<platform::ui::CDialog>>> m_pages;
  bool m_suppress = false;
  SKvpPackages m_packages;
  bool m_packageMode = false;
};

}  // namespace duvodi
