// CLibCategoryDlg: the category chooser of a library ("Catégories"). OK gives
// the chosen category's id, or 0 and the typed name for a new one.
#pragma once

#include <cstdint>
#include <string>

#include "authoring/library/DBLibrary.h"
#include "platform/ui/Dialog.h"

class wxListBox;

namespace duvodi {

class CLibCategoryDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 200, IDC_LIST = 1164, IDC_NAME = 1103 };
  // An empty path takes the local library of the settings.
  CLibCategoryDlg(wxWindow* parent, std::string libraryPath);

  bool m_createOnly = false;
  std::int32_t GetCategoryId() const { return m_categoryId; }
  const std::string& GetName() const { return m_name; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  std::string m_path;
  CLibCategoryList m_categories;
  std::string m_name;
  std::int32_t m_categoryId = 0;
};

}  // namespace duvodi
