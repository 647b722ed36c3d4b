// CScreenListView: the "Ecrans" tab of screen mode. One root item per screen
// group, its screens below in the order of their first question. From it the
// designer opens, tests, merges, renames (F2), deletes, regenerates and
// verifies screens and picks the active group; every change is one undo step.
#pragma once

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/document/LeftPanes.h"
#include "platform/ui/MultiTree.h"

class CEcran;
class CGenerationSettings;
class CQuestionnaire;
class CScreenGroup;
class wxMenu;

namespace duvodi {

class CQuestionnaireDocument;

// What the list asks of the application.
class CScreenListHost {
 public:
  virtual ~CScreenListHost() = default;
  virtual CQuestionnaireDocument* GetQuestionnaireDocument() = 0;
  virtual void OpenScreen(int screen) = 0;
  virtual void CloseScreenWindow(int screen) = 0;
  // The screen's editor, when one is open, shows it again.
  virtual void UpdateScreenWindow(int screen) = 0;
  // A test interview of the group starting at the question (position).
  virtual void TestScreen(int group, int question, int interview) = 0;
  virtual void GenerateScreens(int group) = 0;
  virtual void RegenerateScreens(const std::vector<const CEcran*>& screens) = 0;
  virtual void VerifyGroup(int group) = 0;
  virtual void GenerateScreensFromExisting(int group) = 0;
  // The property bar follows the list's selection (shortly after it changes).
  virtual void SelectionChanged() = 0;
  // Whether screen mode shows the list; its commands wait for it.
  virtual bool IsShown() const { return true; }
  // A new group takes the default generation template of the settings.
  virtual void ApplyDefaultTemplate(CScreenGroup& /*group*/) {}
};

class CScreenListView : public wxPanel, public CScreenListPane {
 public:
  enum Command : unsigned {
    kSelectActiveGroup = 32962,
    kNewGroup = 32970,
    kUseAsDefaultTemplate = 32999,
    kOpen = 32771,
    kTest = 32994,
    kMerge = 32795,
    kGenerate = 32963,
    kGenerateFromExisting = 32980,
    kRegenerate = 32992,
    kVerify = 32964,
    kDelete = 32819,
    kRename = 32938,
    kProperties = 32821,
  };
  enum : unsigned { kMenu = 231, kIdsMergeLoops = 63462, kIdsScreenProperties = 63453, kIdsReplaceTemplate = 63836,
                    kIdsNewGroupName = 63767 };
  // Questions past every position: screens without questions sort last.
  static constexpr int kNoQuestion = 100000;

  CScreenListView(wxWindow* parent, CScreenListHost& host);
  ~CScreenListView() override;

  // CScreenListPane
  void InsertScreenItem(int screen) override;
  void RemoveScreenItem(int screen) override;
  void InsertScreenGroupItem(int group, bool select) override;
  void RemoveScreenGroupItem(int group) override;
  void SelectScreen(int screen) override;
  void UpdateScreenItem(int screen) override;
  void RefreshItems() override;
  void SetTextIfChanged(const wxTreeItemId& item);
  void Refill() override { FillTree(); }
  void RefillReporting(const std::function<void(int)>& screenAdded) override;
  int GetActiveGroup() const override { return m_activeGroup; }

  void FillTree();
  void DeleteAllItems();
  // Selects the first screen item showing the question (position); -1 nothing.
  void SelectScreenOfQuestion(int question);
  // The selected screens in order, for the property bar; nothing when the
  // first selected item is a group.
  void CollectSelectedScreens(std::vector<int>& indexes, std::vector<CEcran*>& screens) const;
  std::vector<int> GetSelectedScreens() const override;
  // New properties for the screens, one undo step.
  void ApplyScreenProperties(const std::vector<int>& indexes, const std::vector<const CEcran*>& screens);

  // 0 nothing selected (or screens and groups mixed), 1 only screens, 2 only groups.
  int GetSelection(std::vector<wxTreeItemId>& items) const;
  bool CanDo(unsigned command) const;
  void Do(unsigned command);
  // Menu 231's popup, as a right click shows it.
  void BuildContextMenu(wxMenu& menu) const;
  // False (63462 shown) when the selected screens' questions are in different loops.
  bool CheckMergeLoops(const std::vector<int>& screens, bool& loops) const;

  platform::ui::CMultiTree& Tree() { return *m_tree; }
  wxTreeItemId FindGroupItem(int group) const;
  wxTreeItemId FindScreenItem(int screen) const;
  // The item's index: a group's for a root item, a screen's for a child.
  int IndexOf(const wxTreeItemId& item) const;
  bool IsGroupItem(const wxTreeItemId& item) const;

  static int GetFirstQuestionPosition(const CEcran& screen, const CQuestionnaire& questionnaire);

 private:
  class CTree;
  CQuestionnaire* Questionnaire() const;
  wxTreeItemId AppendScreen(const wxTreeItemId& group, int screen);
  void SortGroup(const wxTreeItemId& group);
  std::string TextOf(const wxTreeItemId& item) const;
  wxTreeItemId Caret() const;
  // The group of the caret (its parent for a screen), else the active group's item.
  int CaretGroup() const;
  bool VersionTest() const;
  bool HasScreens() const;
  void OnKeyDown(wxKeyEvent& event);
  void OnBeginEdit(wxTreeEvent& event);
  void OnEndEdit(wxTreeEvent& event);
  void OnActivated(wxTreeEvent& event);
  void OnRightClick(wxTreeEvent& event);
  void OnSelectionChanged(wxTreeEvent& event);
  void SelectActiveGroup();
  void OpenSelected();
  void TestScreen();
  void Merge();
  void DeleteSelected();
  void StartRename();
  void EditProperties();
  // The screen-group dialog on a copy of the group; a change is one undo step.
  void EditGroupProperties(int group);
  // A group made in the screen-group dialog, added as one undo step.
  void NewGroup();
  // Stores the group's settings as the default template (found in a library, else saved in the user's).
  void UseAsDefaultTemplate();
  static bool FindTemplateInLibrary(const std::string& path, const CGenerationSettings& settings, std::int32_t& id);
  void RemoveItems(std::vector<wxTreeItemId> items);

  CScreenListHost& m_host;
  platform::ui::CMultiTree* m_tree = nullptr;  // a CTree
  int m_activeGroup = -1;
  // Told each screen item the fill makes, while a refill reports.
  std::function<void(int)> m_screenAdded;
  int m_screensAdded = 0;
};

}  // namespace duvodi
