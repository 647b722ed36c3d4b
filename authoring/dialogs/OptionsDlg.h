// COptionsDlg: every setting of the designer in one property grid, grouped
// in categories. It edits a copy of the options record read when the
// dialog is made; OK hands the record to the caller's apply step.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "authoring/properties/PropertyItems.h"
#include "authoring/settings/DesignOptions.h"
#include "nuvcmn/Language.h"
#include "platform/ui/Dialog.h"

namespace duvodi {

class CPropertyListCtrl;

// A list of fixed choices, each a string of the table; "" past the last.
class CPropertyItemChoices : public CPropertyItemList {
 public:
  CPropertyItemChoices(std::string caption, std::vector<unsigned> choices);
  std::string GetChoiceText(int index) const override;
  int GetChoiceCount() const { return static_cast<int>(m_choices.size()); }

 private:
  std::vector<unsigned> m_choices;
};

// "Non", "Oui".
class CPropertyItemListYesNo : public CPropertyItemChoices {
 public:
  explicit CPropertyItemListYesNo(std::string caption);
};
// "Non", "Oui", "Demander".
class CPropertyItemListYesNoPrompt : public CPropertyItemChoices {
 public:
  explicit CPropertyItemListYesNoPrompt(std::string caption);
};
// The four ways the word export shows the routings.
class CPropertyItemListRoutingExport : public CPropertyItemChoices {
 public:
  explicit CPropertyItemListRoutingExport(std::string caption);
};
// The three script windows.
class CPropertyItemListScript : public CPropertyItemChoices {
 public:
  explicit CPropertyItemListScript(std::string caption);
};

// The languages of the built-in table, sorted by name.
class CPropertyItemLanguage : public CPropertyItemList {
 public:
  explicit CPropertyItemLanguage(std::string caption);
  std::string GetChoiceText(int index) const override;
  int GetLanguageCount() const { return static_cast<int>(m_languages.size()); }
  // The selected language's id; 0 when the list is empty.
  std::uint32_t GetLanguageId() const;
  // False (the selection stays) when the id is not in the list.
  bool SelectLanguage(std::uint32_t id);

 private:
  ObArray<CLanguage> m_languages;
};

class COptionsDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 345, IDC_GRID = 1002 };

  // The grid's categories and items, and the moves between them and the record.
  class COptionsPropertyManager : public CPropertyItemManager {
   public:
    COptionsPropertyManager();
    void SetData(const CDesignOptions& options);
    void GetData(CDesignOptions& options) const;
  };

  // `apply` runs on OK with the edited record (the application saves and uses it).
  explicit COptionsDlg(std::function<void(const CDesignOptions&)> apply, wxWindow* parent = nullptr,
                       int uiLanguage = 0);
  ~COptionsDlg() override;

  COptionsPropertyManager& Manager() { return m_manager; }
  const CDesignOptions& Options() const { return m_options; }
  CPropertyListCtrl* Grid() const { return m_grid; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  COptionsPropertyManager m_manager;
  CDesignOptions m_options;
  CPropertyListCtrl* m_grid = nullptr;
  std::function<void(const CDesignOptions&)> m_apply;
};

}  // namespace duvodi
