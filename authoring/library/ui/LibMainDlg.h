// CLibMainDlg: the library browser ("Bibliothèque"), a modeless window over
// the local and global libraries by category. A question is taken out by a
// drag onto the question tree (the "NuvraQuestion" block handed to the
// tree's drop) or through the clipboard; categories are made and deleted, and a category's file
// opened in another designer.
#pragma once

#include <wx/treebase.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "authoring/library/DBLibrary.h"
#include "platform/ui/Dialog.h"

class CQuestionnaire;
class wxBitmapComboBox;
class wxImageList;
class wxTreeEvent;

namespace duvodi {

class CKeyedTree;
class CQuestionTreeWindow;
class CResponseList;
class CUtilArbre;

class CLibMainDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 201,
    IDC_CATEGORY = 1165,
    IDC_NEW = 1009,
    IDC_DELETE = 1010,
    IDC_RESPONSES = 1142,
    IDC_TREE = 1166
  };
  enum : unsigned { ID_COPY = 57634, ID_EDIT_FILE = 32861 };
  // Item data of the library headings in the category box.
  static constexpr int kLocalHeading = -1, kGlobalHeading = -2;
  // A tree item's key: the root stands for the whole category.
  static constexpr std::int32_t kRootKey = -1;

  // `closed` runs when the window goes (the application forgets it).
  CLibMainDlg(wxWindow* parent, std::function<void()> closed);
  ~CLibMainDlg() override;

  wxBitmapComboBox* GetCategoryBox() const { return m_box; }
  CKeyedTree* GetTree() const { return m_tree; }
  CResponseList* GetResponseList() const { return m_responses; }
  // The category of a box item; null for a heading.
  CLibCategory* CategoryOfItem(int item) const;
  const CQuestionnaire* GetShownQuestionnaire() const { return m_shown; }

  void SelectBoxItem(int item);
  void OnNewCategory();
  void OnDeleteCategory();
  // Copy (57634): the selected item's questions, asking for their routings
  // and screens, onto the clipboard.
  void CopySelection();
  // 32861: the category's file in another designer (argument vector).
  void EditCategoryFile();
  // The program that opens a category file: the running designer.
  void SetProgram(std::string program) { m_program = std::move(program); }
  // The designer's language, for new category questionnaires.
  void SetLanguage(std::uint32_t language) { m_language = language; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  int DefaultButtonId() const override { return 0; }

 private:
  void LoadLibrary(const std::string& path, bool local, bool showErrors);
  void ShowSelectedCategory();
  void OnTreeSelection();
  void OnBeginDrag(wxTreeEvent& event);
  void OnEndDrag(wxTreeEvent& event);
  // The designer's question tree under a screen point, or null.
  static CQuestionTreeWindow* QuestionTreeAt(const wxPoint& screen);
  void ShowContextMenu(const wxPoint& screen);
  // The questions of `item` and below in a new questionnaire.
  bool BuildFromItem(const wxTreeItemId& item, CQuestionnaire& out, bool ask);
  std::string LibraryOf(const CLibCategory& category) const;
  int InsertBoxItem(int at, const std::string& text, int image, int data);

  std::function<void()> m_closed;
  std::uint32_t m_language = 0x040C;
  std::string m_localPath, m_globalPath, m_program;
  CLibCategoryList m_categories;
  std::vector<int> m_itemData;  // per box item
  std::unique_ptr<CUtilArbre> m_questionIcons;
  std::unique_ptr<wxImageList> m_boxImages;
  wxBitmapComboBox* m_box = nullptr;
  CKeyedTree* m_tree = nullptr;
  CResponseList* m_responses = nullptr;
  CQuestionnaire* m_shown = nullptr;
  CLibCategory* m_shownCategory = nullptr;
  wxTreeItemId m_dragged;
};

}  // namespace duvodi
