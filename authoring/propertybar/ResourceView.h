// CResourceView: the "Ressources" tab of the left pane. One tree shows the
// questionnaire's resources, a folder per kind, beside the extension
// controls installed on this computer. The designer inserts, checks,
// deletes and updates resources from its menu; every change of the
// questionnaire is one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/panel.h>
#include <wx/treectrl.h>

#include "authoring/document/LeftPanes.h"

class CKvcControl;
class CKvxPage;
class CMediaResource;
class CQuestionnaire;

namespace duvodi {

class CScreenAction;

// What the pane asks of the application.
struct SResourcesHost {
  std::function<CQuestionnaire*()> questionnaire;
  std::function<void(std::unique_ptr<CScreenAction>)> addUndoAction;
  std::function<std::string()> tempFolder;
  std::function<std::string()> kvcFolder;
  // The installed controls.
  std::function<int()> controlCount;
  std::function<CKvcControl*(int)> control;
  std::function<int(std::unique_ptr<CKvcControl>)> addControl;
  std::function<int(std::unique_ptr<CKvxPage>)> addPage;
  std::function<bool(const CMediaResource&, int&)> findControlOfResource;
  std::function<void(int)> closeMediaView;
  std::function<void()> refreshProperties;
  std::function<void()> showTab;
  // The resource's window opened or brought forward; the media dialog on a
  // copy of the resource, true when it replaced the questionnaire's.
  std::function<void(int)> openResource;
  std::function<bool(int)> editResource;
  // A drag released over `under` at a screen point: a library control
  // (its installed index) or a questionnaire resource; false when no
  // window there takes it.
  std::function<bool(wxWindow* under, const wxPoint& screenPoint, bool libraryControl, int index)> drop;
  // Whether a drop over that window would be taken (the pointer says so while dragging).
  std::function<bool(wxWindow* under)> takesDrop;
};

class CResourceView : public wxPanel, public CResourcesPane {
 public:
  enum : int { IDD = 354, IDC_TREE = 1001, kLibraryKind = 99 };
  // Images of the version state of a questionnaire's extension control.
  enum Image : int {
    kImageUpToDate = 5, kImageOutdated = 8, kImageNewer = 9, kImageFolder = 10, kImageLibrary = 11,
    kImageUpToDateLoop = 12, kImageNewerLoop = 13, kImageOutdatedLoop = 14, kImageLibraryLoop = 15
  };

  CResourceView(wxWindow* parent, SResourcesHost host);

  // The library part, read once from the control-library folder.
  void LoadControlLibrary();
  bool AddKvcControlToLibrary(const std::string& path, bool quiet);
  bool AddKvpPageToLibrary(const std::string& path, bool quiet);
  // Every resource of the questionnaire that is not deleted.
  void FillResources();
  void InsertResourceItem(int resource);
  void RemoveResourceItem(int resource, int kind = -1);
  // Adds it to the questionnaire with its undo step; its index, -1 when none.
  int AddResource(std::unique_ptr<CMediaResource> resource, bool readFile = true);

  // The insert helpers of the resource commands; false when cancelled or refused.
  bool InsertFileResource(std::int16_t kind);
  bool InsertKvcResource();
  bool InsertKvpResource();
  bool InsertKsxResource();
  // A file of resource kind `kind` (a dropped one) added as the insert
  // commands add it, named `name` (empty: its file name); false, with the
  // reason said, when it is refused.
  bool AddFileResource(const std::string& path, std::int16_t kind, const std::string& name = {});

  void OpenResource();
  void EditResource();
  void CheckFiles();
  void DeleteResources();
  void ReloadControl();
  void UpdateControlFromLibrary();
  void UpdateLibrary();
  bool IsCommandEnabled(unsigned id) const;
  void OnCommand(unsigned id);

  // CResourcesPane.
  void ShowResource(int resource) override { InsertResourceItem(resource); }
  void HideResource(int resource) override { RemoveResourceItem(resource); }
  void RefreshResource(int resource) override;
  void ReloadResource(int resource) override;
  // Every item's name and version state again from the questionnaire (an
  // undone edit or update changes them behind the pane).
  void Redraw() override;

  wxTreeCtrl* GetTree() const { return m_tree; }
  wxTreeItemId FindResourceItem(int resource, int kind = -1) const;
  wxTreeItemId FindFolder(int kind) const;
  // The image of a questionnaire resource's item.
  int ResourceImage(int resource) const;
  // The tooltip of an item.
  std::string ItemTip(const wxTreeItemId& item) const;
  void ShowContextMenu(const wxPoint& at);
  // The drag of an item out of the tree: begun on an item that is no
  // folder, ended by releasing the button (Escape or a lost capture cancel).
  bool BeginDrag(const wxTreeItemId& item);
  void EndDrag(const wxPoint& screenPoint, bool cancelled);
  bool IsDragging() const { return m_dragItem.IsOk(); }
  // While dragging: whether the window under the pointer takes the drop (the pointer shows it).
  bool IsDropTaken() const { return m_dropTaken; }

 private:
  CQuestionnaire* Questionnaire() const { return m_host.questionnaire ? m_host.questionnaire() : nullptr; }
  wxTreeItemId Caret() const;
  bool IsResourceItem(const wxTreeItemId& item) const;
  int CaretResource() const;
  wxTreeItemId FolderOf(int kind, bool create);
  wxTreeItemId LibraryGroup(const std::string& caption);
  // Copies through a temporary name and one atomic rename; false leaves the target whole.
  bool CopyReplacing(const CMediaResource& resource, const std::string& target);
  std::string LibraryTarget(const CMediaResource& resource) const;

  SResourcesHost m_host;
  wxTreeCtrl* m_tree = nullptr;
  wxTreeItemId m_dragItem;
  bool m_dropTaken = false;
  bool m_libraryLoaded = false;
};

// -1, 0 or 1 as the version text `a` is older, the same as or newer than `b`
// (dotted whole numbers, compared part by part).
int CompareVersions(const std::string& a, const std::string& b);

}  // namespace duvodi
