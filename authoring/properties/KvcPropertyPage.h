// The properties of an extension control (a KVC package on a screen) in a
// property grid. An element keeps only the values that differ from the
// package's defaults, as one property text; the page edits that text for
// the screen elements it is given, or one text on its own (the dialog).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/PropertyItems.h"
#include "platform/ui/Dialog.h"

class CElement;
class CKvxObject;
class CQuestionnaire;
class wxWindow;

namespace duvodi {

class CPropertyListCtrl;

// A borderless child page whose only control is the grid. It is made at
// once as a child of its owner and, unless its maker keeps it, deletes
// itself with its window; after every edit the owner gets
// WM_PROPERTY_ITEM_CHANGED (0, 0).
class CKvcPropertyPage : public platform::ui::CDialog {
 public:
  enum : int { IDD = 350, IDC_GRID = 1002 };
  // Who deletes the page: its window's end, or its maker (a page held by
  // another page, which deletes its sub-pages itself).
  enum class EOwner { Window, Maker };

  // Binds the grid to one extension control and to the values it shows.
  class CKcvPropertyManager : public CPropertyItemManager {
   public:
    CKcvPropertyManager(const CKvxObject& control, CKvcPropertyPage& page);
    // `differing`: the names whose values the edited elements do not share.
    void SetData(const std::map<std::string, std::string>& values,
                 const std::vector<std::string>& differing = {});
    // Every shown value that differs from its default.
    void GetData(std::map<std::string, std::string>& values) const;
    // The text an item's value is kept as.
    std::string ValueOf(const CPropertyItem& item) const;
    void OnItemChanged(CPropertyItem* item, CPropertyListCtrl& grid, int row) override;
    const CKvxObject& GetControl() const { return m_control; }

   private:
    const CKvxObject& m_control;
    CKvcPropertyPage& m_page;
  };

  // `elements` are the caller's (the element page's copies); each edit
  // writes the edited property into each of them. `questionnaire` gives
  // the web theme of colour values and the resources a property may name.
  CKvcPropertyPage(std::vector<CElement*> elements, wxWindow* owner, CQuestionnaire* questionnaire,
                   EOwner deletedBy = EOwner::Window);
  CKvcPropertyPage(wxWindow* owner, CQuestionnaire* questionnaire);
  ~CKvcPropertyPage() override;

  // The control's properties with the values of `propertyText`.
  void SetControl(const CKvxObject& control, const std::string& propertyText);
  // The control's properties with the values of the page's elements.
  void SetControlForElements(const CKvxObject& control);
  // The text last given or produced by an edit.
  const std::string& GetPropertyText() const { return m_propertyText; }
  CPropertyListCtrl* GetGrid() const { return m_grid; }
  CKcvPropertyManager* GetManager() const { return m_manager.get(); }
  // Places the page in its owner (client coordinates).
  void MoveWindow(const wxRect& area);

  // The choices of a list row: "Aucun" and the questionnaire's resources
  // for a resource property, the options for the others.
  std::vector<std::string> Choices(int property) const;
  // The questionnaire's resources a resource property may name, in order.
  std::vector<std::string> ResourceNames() const;
  const CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }

 protected:
  // The page sits inside another window: making it takes no focus.
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;
  void OnSize(int width, int height) override;
  void PostNcDestroy() override;

 private:
  friend class CKcvPropertyManager;
  void BindControl(const CKvxObject& control);
  // One item edited: only its property changes, in each element or in the text.
  void OnItemChanged(const CPropertyItem& item);

  std::vector<CElement*> m_elements;
  wxWindow* m_owner;
  EOwner m_deletedBy;
  CQuestionnaire* m_questionnaire;
  CPropertyListCtrl* m_grid = nullptr;
  std::unique_ptr<CKcvPropertyManager> m_manager;
  std::string m_propertyText;
};

// "KVC properties": the page over one property text, OK and "Annuler".
class CKvcControlPropertyDlg : public platform::ui::CDialog {
 public:
  enum : int { IDD = 363 };
  CKvcControlPropertyDlg(const CKvxObject& control, std::string propertyText, CQuestionnaire* questionnaire,
                         wxWindow* parent);
  // After OK the edited text; otherwise the text given.
  const std::string& GetPropertyText() const { return m_propertyText; }
  // The page while the dialog is open, else null.
  CKvcPropertyPage* GetPage() const { return m_page; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  const CKvxObject& m_control;
  std::string m_propertyText;
  CQuestionnaire* m_questionnaire;
  CKvcPropertyPage* m_page = nullptr;
};

}  // namespace duvodi
