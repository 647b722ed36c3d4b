// What the grid tests share: a shown frame hosting a grid 316 pixels wide
// with a test manager holding every item kind in two categories, a hidden
// category and a hidden item; real keys and clicks on the test display.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "authoring/properties/PropertyItems.h"
#include "authoring/properties/PropertyListCtrl.h"

namespace gridtest {

enum Id : std::int16_t {
  kName = 1, kText, kFont, kWidth, kMargin, kVisible, kHidden, kBack, kBorder, kTheme, kLanguage, kInheritedLanguage,
  kOrphan
};

class CTestManager : public duvodi::CPropertyItemManager {
 public:
  CTestManager();
  void OnItemChanged(duvodi::CPropertyItem* item, duvodi::CPropertyListCtrl& grid, int row) override;
  std::vector<std::int16_t> changed;
  duvodi::CPropertyItem* Item(std::int16_t id) const { return FindPropertyItem(id); }
  template <class T>
  T* As(std::int16_t id) const {
    return dynamic_cast<T*>(FindPropertyItem(id));
  }
  wxWindow* source = nullptr;
};

struct CGridFixture {
  CGridFixture();
  ~CGridFixture();
  CGridFixture(const CGridFixture&) = delete;
  CGridFixture& operator=(const CGridFixture&) = delete;

  int Row(std::int16_t id) const;
  // Real input: keys to the focused window, clicks at grid client points.
  void Key(int code, int modifiers = 0);
  void Type(const std::string& text);
  void Click(wxWindow& window, wxPoint at);
  void DoubleClick(wxWindow& window, wxPoint at);
  bool FocusGrid();
  // Selects a row as a click in its caption would.
  void SelectRow(int row);
  wxWindow* Focus() const;

  wxFrame* frame = nullptr;
  wxPanel* host = nullptr;
  duvodi::CPropertyListCtrl* grid = nullptr;
  std::unique_ptr<CTestManager> manager;
  // Choices the host answers per dynamic-list identifier, and how often it was asked.
  std::vector<std::string> languages{"Français", "English"};
  int requests = 0;
  int itemChangedMessages = 0;
  std::vector<int> rowsSelected;
};

}  // namespace gridtest
