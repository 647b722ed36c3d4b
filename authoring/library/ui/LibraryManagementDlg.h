// CLibraryManagementDlg: "Gestion de la Bibliothèque" (32947): which files
// are the local and the global library, new library files, and on four tabs
// the two libraries side by side (CLibraryManagementPage).
#pragma once

#include <memory>
#include <string>

#include "authoring/library/DBLibrary.h"
#include "platform/ui/Dialog.h"

class wxNotebook;

namespace duvodi {

class CLibraryManagementPage;

class CLibraryManagementDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 283,
    IDC_GLOBAL_PATH = 1103,
    IDC_LOCAL_PATH = 1104,
    IDC_NEW_GLOBAL = 1237,
    IDC_NEW_LOCAL = 1094,
    IDC_OPEN_GLOBAL = 1234,
    IDC_OPEN_LOCAL = 1235,
    IDC_CLOSE = 1241,
    IDC_TABS = 1238
  };
  explicit CLibraryManagementDlg(wxWindow* parent);
  ~CLibraryManagementDlg() override;

  // Side 1 local, 2 global: the file given to every page.
  void OpenSide(int side, const std::string& path);
  CLibraryManagementPage* GetPage(int tab) const { return m_pages[tab]; }
  wxNotebook* GetTabs() const { return m_tabs; }
  const std::string& GetLocalPath() const { return m_localPath; }
  const std::string& GetGlobalPath() const { return m_globalPath; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  // Enter in a path field opens that side's file dialog, elsewhere "Fermer".
  int DefaultButtonId() const override;

 private:
  void ChooseFile(int side, bool create);

  std::string m_localPath, m_globalPath;
  std::unique_ptr<CDBLibrary> m_libraries[2];  // local, global
  wxNotebook* m_tabs = nullptr;
  CLibraryManagementPage* m_pages[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace duvodi
