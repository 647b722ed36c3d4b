// CSizingPropertyBar: the docked property pane of the main window. A grid
// above a description pane, showing what the designer has selected; with
// nothing selected, the questionnaire's web theme and page extension. Every
// edit is applied at once through the host's calls, each one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/weakref.h>

#include "authoring/properties/PropertyItems.h"
#include "authoring/propertybar/LibraryResponseBlocks.h"
#include "authoring/propertybar/ScreenSelectionView.h"
#include "nuvcmn/KvxObject.h"

class CEcran;
class CQuestionnaire;

namespace duvodi {

class CScreenAction;
class CPropertyListCtrl;
class CPropertyDescriptionWnd;

// What the bar asks of the window that hosts it.
struct SPropertyBarHost {
  std::function<CQuestionnaire*()> questionnaire;
  // Each makes one undo record and changes the model.
  std::function<void(std::int16_t id, const std::string& value)> setThemeProperty;
  std::function<void(const std::string& name, const std::string& defaultValue, const std::string& value)>
      setWebExtensionProperty;
  // The screens view's edits: one undo record, and the open screens redrawn.
  std::function<void(std::unique_ptr<CScreenAction>)> addUndoAction;
  std::function<void()> updateScreenDocuments;
};

class CSizingPropertyBar;

// The rows of one selection; a new manager is made for every selection.
class CViewPropertyManager : public CPropertyItemManager {
 public:
  enum Kind : int { kScreens = 0, kElements = 1, kQuestionnaire = 2 };
  enum : std::int16_t { kFirstKvx = 41, kVersion = 38, kDate = 39, kAuthor = 40 };

  enum : std::int16_t { kFirstScreenTheme = 1000 };

  // The questionnaire view.
  explicit CViewPropertyManager(CSizingPropertyBar& bar);
  // The screens view: the screens' theme, inheriting from the questionnaire's.
  CViewPropertyManager(const std::vector<int>& screens, CSizingPropertyBar& bar);
  // The element view: the elements at `elements` of the view's screen.
  CViewPropertyManager(IScreenSelectionView& view, const std::vector<int>& elements, CSizingPropertyBar& bar);
  void OnItemChanged(CPropertyItem* item, CPropertyListCtrl& grid, int row) override;
  bool SetData();
  bool GetData() { return true; }

  int GetKind() const { return m_kind; }
  const std::vector<int>& GetElements() const { return m_elements; }
  // The kinds of the elements the rows were built on.
  const std::vector<std::int16_t>& GetElementKinds() const { return m_elementKinds; }
  const CKvxObject* GetKvpObject() const { return m_kvp; }
  const CKvxObject* GetKvcObject() const { return m_kvc; }
  // The extension object whose rows start at 41 in this view.
  // Null once the questionnaire or its extension is no longer the one the
  // rows were built on.
  const CKvxObject* GetExtensionObject() const;

  void AddKvxCategories(const CKvxObject& object, const std::string& caption, std::int16_t first, bool inherited);
  void SetKvxValues(const CKvxObject& object, const std::map<std::string, std::string>& values,
                    const std::vector<std::string>* differing, const CInternetTheme& theme);
  // Choices of a list row (message 1324).
  void FillChoices(std::int16_t id, std::vector<std::string>& choices) const;
  // The text the model keeps for an extension row's value.
  std::string KvxValueText(const CKvxObject::CKvxProperty& property, const CPropertyItem& item) const;

 private:
  void AddQuestionnaireRows();
  void AddScreenRows();
  bool SetScreenData();
  void SetScreenKvxValues();
  void ApplyScreenTheme(CPropertyItem& item);
  void ApplyScreenKvx(const CKvxObject::CKvxProperty& property, CPropertyItem& item);
  int ResourceChoiceIndex(const std::string& name) const;
  int QuestionChoiceIndex(const std::string& value) const;
  CQuestionnaire* Questionnaire() const;
  std::vector<std::string> ResourceChoices() const;
  // The element view (ElementPropertyRows.cpp).
  void AddElementRows();
  bool SetElementData();
  void ApplyElementChange(CPropertyItem& item);
  // The view's screen and the selected elements while the view lives; null otherwise.
  CEcran* ElementScreen() const;

  int m_kind;
  CQuestionnaire* m_questionnaire = nullptr;
  std::vector<int> m_screens;
  std::vector<int> m_elements;
  std::vector<std::int16_t> m_elementKinds;
  const CKvxObject* m_kvc = nullptr;
  const CKvxObject* m_kvp = nullptr;
  CSizingPropertyBar& m_bar;
};

class CSizingPropertyBar : public wxPanel {
 public:
  enum : int { kIdGrid = 102, kIdDescription = 103 };

  CSizingPropertyBar(wxWindow* parent, int id, SPropertyBarHost host);
  ~CSizingPropertyBar() override;

  // Nothing of the screen designer is selected: the questionnaire's rows.
  void ShowQuestionnaire();
  // Screens chosen in the screen list (indexes in the edited questionnaire).
  void ShowScreens(const std::vector<int>& screens);
  // The elements selected in a screen view; with none, the view's screen;
  // without a view, the questionnaire. The same elements again only
  // refresh the values.
  void ShowSelection(IScreenSelectionView* view);
  // Rebuilds the rows: the screen view's selection while the view lives,
  // else the questionnaire's (after resource edits and undoing or redoing).
  void Refresh();
  // The screen view shown, or null once it is gone.
  IScreenSelectionView* GetSelectionView() const;
  // The response blocks offered by the element view, by name.
  std::map<std::string, std::string>& ResponseBlocks() { return m_responseBlocks; }
  // The map emptied and filled again from the user and global libraries.
  void LoadLibraryResponseBlocks();
  const CLibraryResponseBlocks& LibraryBlocks() const { return m_libraryBlocks; }

  int GetKind() const { return m_kind; }
  CViewPropertyManager* GetManager() const { return m_manager.get(); }
  CPropertyListCtrl* GetGrid() const { return m_grid; }
  CPropertyDescriptionWnd* GetDescription() const { return m_description; }
  const SPropertyBarHost& Host() const { return m_host; }

 private:
  void Rebuild(std::unique_ptr<CViewPropertyManager> manager);
  void OnRowSelected(int row);

  SPropertyBarHost m_host;
  CPropertyListCtrl* m_grid = nullptr;
  CPropertyDescriptionWnd* m_description = nullptr;
  int m_kind = CViewPropertyManager::kQuestionnaire;
  std::unique_ptr<CViewPropertyManager> m_manager;
  wxWeakRef<wxWindow> m_viewWindow;
  IScreenSelectionView* m_view = nullptr;
  std::map<std::string, std::string> m_responseBlocks;
  CLibraryResponseBlocks m_libraryBlocks;
};

}  // namespace duvodi
