// CLibraryManagementPage: one tab of the library management dialog, the
// local library on the left and the global one on the right, for one kind
// of record: 1 categories and their questions, 2 web-settings templates,
// 3 screen-generation templates, 4 response blocks. The arrow buttons copy
// from one side to the other; a copied name already there takes a number.
#pragma once

#include <wx/treebase.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authoring/library/DBLibrary.h"
#include "platform/ui/Dialog.h"

class wxChoice;
class wxMenu;
class wxTreeCtrl;

namespace duvodi {

class CKeyedTree;
class CUtilArbre;

class CLibraryManagementPage : public platform::ui::CDialog {
 public:
  enum {
    IDD = 284,
    IDC_LEFT_TREE = 1001,
    IDC_RIGHT_TREE = 1228,
    IDC_ALL_TO_LEFT = 1231,
    IDC_ALL_TO_RIGHT = 1229,
    IDC_TO_LEFT = 1230,
    IDC_TO_RIGHT = 1093,
    IDC_LEFT_BOX = 1240,
    IDC_RIGHT_BOX = 1239
  };
  enum : unsigned {
    ID_OPEN = 32957,
    ID_RENAME = 32967,
    ID_DELETE = 32958,
    ID_COPY = 57634,
    ID_DEFAULT = 32959
  };
  enum Kind { kQuestions = 1, kWebTemplates = 2, kGenerationTemplates = 3, kResponseBlocks = 4 };
  enum Side { kLeft = 1, kRight = 2 };
  // Directions of CopyItems: the selection or everything, left to right or back.
  enum Direction { kSelectionToRight = 1, kSelectionToLeft = 2, kAllToRight = 3, kAllToLeft = 4 };
  static constexpr int kNewCategory = -10;

  CLibraryManagementPage(int kind, wxWindow* parent);
  ~CLibraryManagementPage() override;

  // Shows the library on the side; false (with "Library Already Loaded")
  // when the other side shows the same file.
  bool SetLibrary(int side, CDBLibrary* library, bool readOnly);
  bool CopyItems(int direction);
  // A name free among the target tree's top items: a trailing number is
  // raised, else 2 is added. True when the name changed.
  static bool MakeUniqueName(std::string& name, const std::vector<std::string>& taken);

  int GetKind() const { return m_kind; }
  CKeyedTree* GetTree(int side) const { return side == kLeft ? m_trees[0] : m_trees[1]; }
  wxChoice* GetCategoryBox(int side) const { return side == kLeft ? m_boxes[0] : m_boxes[1]; }
  // The texts of a side's top items (kinds 2 to 4) or the questions' shortcuts (kind 1).
  std::vector<std::string> TopNames(int side) const;
  void ChooseCategory(int side, int entry);
  // The commands of menu 304 on a side.
  void Rename(int side, const wxTreeItemId& item, const std::string& name);
  void DeleteSelection(int side);
  void SetDefault(int side);
  void CopyToClipboard(int side);
  void OpenCategoryFile(int side);
  // The web settings dialog on the focused template; both sides are read
  // again after it, with what it saved.
  // The web settings dialog, or the screen-group dialog, on the focused template.
  void OpenWebTemplate(int side);
  // The context menu of a side, its commands bound to it.
  std::unique_ptr<wxMenu> BuildContextMenu(int side);
  bool IsWritable(int side) const { return !m_readOnly[side - 1]; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override {}
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;
  void OnSize(int width, int height) override;
  void PostNcDestroy() override;

 private:
  struct SideData {
    CDBLibrary* library = nullptr;
    CLibCategoryList categories;
    int selectedCategory = -1;
    std::vector<CInternetOptions> web;
    std::vector<CGenerationSettings> generation;
    std::vector<CResponseBlock> blocks;
    std::map<std::int32_t, std::string> names;  // kinds 2 to 4, by id
  };
  void Load(int side);
  void LoadCategories(int side);
  void ShowCategory(int side);
  void FillTree(int side);
  void ShowContextMenu(int side, const wxPoint& screen);
  void ReadDefault();
  std::vector<wxTreeItemId> ItemsToCopy(int side, bool all) const;
  CLibCategory* SelectedCategory(int side) const;
  CLibCategory* AskTargetCategory(int side);
  SideData& Data(int side) { return m_sides[side - 1]; }
  const SideData& Data(int side) const { return m_sides[side - 1]; }

  int m_kind;
  SideData m_sides[2];
  bool m_readOnly[2] = {true, true};
  CKeyedTree* m_trees[2] = {nullptr, nullptr};
  wxChoice* m_boxes[2] = {nullptr, nullptr};
  std::unique_ptr<CUtilArbre> m_icons[2];
  int m_defaultSide = 0;
  std::int32_t m_defaultId = 0;
  std::uint32_t m_language = 0x040C;
};

}  // namespace duvodi
