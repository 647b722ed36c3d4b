// The application's commands that open the dialogs of authoring/dialogs.
#include <memory>

#include <wx/menu.h>

#include <algorithm>
#include <filesystem>

#include "authoring/dialogs/ErrorMessageDlg.h"
#include "authoring/dialogs/FindReplaceDlg.h"
#include "authoring/dialogs/HierarchyDlg.h"
#include "authoring/dialogs/OptionsDlg.h"
#include "authoring/dialogs/RevisionHistoryTreeDlg.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/library/DBLibrary.h"
#include "authoring/document/ImportChanges.h"
#include "authoring/properties/ImportChangesValidationDlg.h"
#include "authoring/library/ui/LibCategoryDlg.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionnaireUtility.h"
#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "authoring/document/TreePosition.h"
#include "platform/strings/StringTable.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/process/Process.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

constexpr unsigned kIdFindReplace = 33067;
constexpr unsigned kIdOptions = 33039;
constexpr unsigned kIdErrorMessages = 32925;
constexpr unsigned kIdAddToGlobalLibrary = 33001, kIdAddToLocalLibrary = 33002;
constexpr unsigned kAddedToLibrary = 63691;
constexpr unsigned kIdHierarchy = 33106;
constexpr unsigned kIdRevisionTree = 32931;
// The tree's import of changes; 33101 is "Insérer un KVC...".
constexpr unsigned kIdImportChanges = 33140;
constexpr unsigned kSelectSection = 64114;
constexpr const char* kQuestionnaireFilter =
    "Tous les fichiers Nuvra|*.qes;*.qex;*.vad;*.xml|Fichiers Nuvra QES (*.qes)|*.qes|Fichiers d'échange Nuvra "
    "(*.qex)|*.qex|Fichiers tide (*,qew)|*.vad|Fichiers XML (*.xml)|*.xml||";

// The places of the tree's question items (routing items left out), parents first.
void CollectQuestionPositions(const CKeyedTree& tree, const wxTreeItemId& parent, int parentKey,
                              ObArray<CObjet>& positions) {
  int previous = -1;
  for (const wxTreeItemId& child : tree.ChildrenOf(parent)) {
    const int key = tree.GetKey(child);
    if (key < 0) continue;
    positions.push_back(std::make_unique<CTreePosition>(key, parentKey, previous));
    CollectQuestionPositions(tree, child, key, positions);
    previous = key;
  }
}

// The questionnaire of an existing category. Null with the text to show
// when its file is there but cannot be read: writing the new questions
// over it would lose the category's own.
std::unique_ptr<CQuestionnaire> ReadExistingCategory(const std::string& library, std::int32_t id,
                                                     std::uint32_t language, std::string& error) {
  std::error_code ec;
  const std::string qex = CategoryFile(library, id, "qex"), qes = CategoryFile(library, id, "qes");
  const bool hasQex = std::filesystem::is_regular_file(qex, ec), hasQes = std::filesystem::is_regular_file(qes, ec);
  if (!hasQex && !hasQes) return NewCategoryQuestionnaire(language);
  auto q = std::make_unique<CQuestionnaire>();
  if (hasQex && q->ReadFromExchangeFormat(qex, "")) return q;
  q = std::make_unique<CQuestionnaire>();
  if (hasQes && q->Read(qes, true, true, true, true, false, 0, language, true)) return q;
  error = "Le fichier de la catégorie \"" + (hasQex ? qex : qes) +
          "\" ne peut pas être lu : les questions n'ont pas été ajoutées et rien n'a été écrit.";
  return nullptr;
}
// The placeholder "App1" of the Options menu and the ids of the entries
// that replace it, one per declared program.
constexpr unsigned kIdFirstUserApp = 33094, kIdLastUserApp = 33098;

}  // namespace

// The find window's link to the application: the questionnaire, the undo
// list and the tree pane, and its closing.
class CDesignApp::CFindHost : public CFindReplaceHost {
 public:
  explicit CFindHost(CDesignApp& app) : m_app(app) {}
  CQuestionnaire* GetFindQuestionnaire() override { return m_app.GetCurrentQuestionnaire(); }
  void AddFindUndoAction(std::unique_ptr<CScreenAction> record) override {
    if (!m_app.HasDocument()) return;
    CQuestionnaireDocument& document = m_app.GetDocument();
    document.AddUndoAction(std::move(record));
    document.Flags().m_questionnaire = true;
    document.Flags().m_changedSinceAutoSave = true;
    if (CLeftView* tree = TreePane()) tree->RefreshSelection();
  }
  // The pane is not activated: that would bring the design window over the find window.
  CQuestionTreeWindow* GetFindLeftView() override { return TreePane(); }
  void OnFindDialogClosed() override { m_app.m_findDialog = nullptr; }

 private:
  CLeftView* TreePane() {
    CChildFrameSDI* frame = m_app.GetDesignFrame();
    return frame ? frame->GetLeftView() : nullptr;
  }

  CDesignApp& m_app;
};

void CDesignApp::BindDialogCommands() {
  using namespace platform::ui;
  BindCommand(*this, kIdFindReplace, [this] { OnFindReplace(); });
  BindUpdate(*this, kIdFindReplace,
             [this](CCmdUI& ui) { ui.Enable(m_mainFrame != nullptr && GetCurrentQuestionnaire() && GetMode() == 0); });
  BindCommand(*this, kIdOptions, [this] { OnOptions(); });
  BindCommand(*this, kIdErrorMessages, [this] { OnErrorMessages(); });
  BindCommand(*this, kIdHierarchy, [this] { OnHierarchy(); });
  BindUpdate(*this, kIdHierarchy, [this](CCmdUI& ui) { ui.Enable(GetMode() == 0 && GetLeftView(false) != nullptr); });
  BindCommand(*this, kIdImportChanges, [this] { OnImportChanges(); });
  BindUpdate(*this, kIdImportChanges, [this](CCmdUI& ui) { ui.Enable(GetMode() == 0 && GetLeftView(false) != nullptr); });
  for (const bool local : {true, false}) {
    const unsigned id = local ? kIdAddToLocalLibrary : kIdAddToGlobalLibrary;
    BindCommand(*this, id, [this, local] { OnAddToLibrary(local); });
    BindUpdate(*this, id, [this](CCmdUI& ui) {
      CLeftView* tree = GetMode() == 0 ? GetLeftView(false) : nullptr;
      ui.Enable(tree && !tree->GetSelectedItems().empty());
    });
  }
  BindUpdate(*this, kIdErrorMessages, [this](CCmdUI& ui) { ui.Enable(GetMainQuestionnaire() != nullptr); });
  BindCommand(*this, kIdRevisionTree, [this] {
    if (const CQuestionnaire* q = GetCurrentQuestionnaire(); q && q->GetRevisionCount() > 1) {
      CRevisionHistoryTreeDlg dialog(*q, m_mainFrame);
      dialog.DoModal();
    }
  });
  // Only earlier revisions are shown. The state is the frame's to give: its
  // menus ask it, whichever application object runs the loop.
  if (m_mainFrame)
    BindUpdate(*m_mainFrame, kIdRevisionTree, [this](CCmdUI& ui) {
      const CQuestionnaire* q = GetCurrentQuestionnaire();
      ui.Enable(q && q->GetRevisionCount() > 1);
    });
  BindCommandRange(*this, kIdFirstUserApp, kIdLastUserApp,
                   [this](unsigned id) { OnUserApp(static_cast<int>(id - kIdFirstUserApp)); });
  // The entries are made anew each time a menu opens, so a change of the
  // options shows at the next opening.
  if (m_mainFrame)
    BindMenuOpen(*m_mainFrame, [this](wxMenu& menu) {
      RebuildMenuEntries(menu, kIdFirstUserApp, kIdLastUserApp, m_userAppTitles);
      // The entries sit in "Applications liées": made when its parent opens,
      // so that the submenu is offered only with a program in it.
      for (wxMenuItem* item : menu.GetMenuItems())
        if (wxMenu* sub = item->GetSubMenu();
            sub && RebuildMenuEntries(*sub, kIdFirstUserApp, kIdLastUserApp, m_userAppTitles))
          item->Enable(!m_userAppTitles.empty());
    });
}

void CDesignApp::OnOptions() {
  COptionsDlg dialog([this](const CDesignOptions& options) { ApplyOptions(options); }, m_mainFrame, m_language);
  dialog.DoModal();
}

void CDesignApp::OnErrorMessages() {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || !m_document) return;
  CErrorMessageDlg dialog(*main, m_language, m_mainFrame);
  if (dialog.DoModal() != IDOK) return;
  ApplyErrorMessages(*main, dialog.GetCustomMessages());
  m_document->Flags().m_errorMessages = true;
  m_document->Flags().m_changedSinceAutoSave = true;
  if (CQuestionnaire* copy = m_document->GetWorkingCopy()) copy->CopyErrorMessagesInformation(*main);
}

void CDesignApp::OnAddToLibrary(bool local) {
  CIniFile ini;
  const std::string library = local ? ini.GetLibraryPath() : ini.GetGlobalLibraryPath();
  if (library.empty()) {
    // What Ctrl+B says, with the way to the setting.
    const std::string text = MissingLibraryText("", "") + "\n\nOuvrir Options › Paramètres maintenant ?";
    if (AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) OnOptions();
    return;
  }
  // A missing file is offered to be made; one that does not open stops the
  // command before any question is asked.
  if (!OfferLibraryCreation(library)) return;
  {
    CDBLibrary check(library);
    if (!check.Open(true)) {
      AfxMessageBox(LibraryErrorText(library, "ne peut pas être ouvert", check.GetLastError()),
                    MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(CDBLibrary::GetLibraryFolder(library), ec);
  CLeftView* tree = GetLeftView(false);
  CQuestionnaire* edited = GetCurrentQuestionnaire();
  if (!tree || !edited) return;
  const std::vector<wxTreeItemId> items = tree->GetSelectedItems();
  if (items.empty()) return;
  std::vector<CTreeBranch> branches;
  for (const wxTreeItemId& item : items) {
    branches.emplace_back();
    CollectBranchData(*tree->GetTree(), item, branches.back());
  }
  CQuestionnaire selection;
  CopyQuestionsWithRoutingsAndScreens(selection, *edited, branches);
  CLibCategoryDlg dialog(m_mainFrame, library);
  if (dialog.DoModal() != IDOK) return;
  const auto language = static_cast<std::uint32_t>(m_language);
  std::int32_t id = dialog.GetCategoryId();
  std::string error;
  std::unique_ptr<CQuestionnaire> category =
      id != 0 ? ReadExistingCategory(library, id, language, error) : NewCategoryQuestionnaire(language);
  if (!category) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const CAppendResult added = AppendQuestionnaire(*category, selection);
  CDBLibrary database(library);
  CLibCategory made;
  if (id == 0) {
    if (!database.Open(false)) {
      AfxMessageBox(LibraryErrorText(library, "ne peut pas être ouvert en écriture",
                                     database.GetLastError()),
                    MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    made.m_name = dialog.GetName();
    made.m_local = local;
    if (!database.SaveCategory(made)) {
      AfxMessageBox(LibraryErrorText(library, "n'a pas reçu la catégorie \"" + made.m_name + "\"",
                                     database.GetLastError()),
                    MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    id = made.m_categoryId;
  }
  // The media of the added questions go beside the category's file, where
  // the library's readers look for them.
  const std::string media = CQuestionnaire::GetTempFolderOfFile(CategoryFile(library, id, "qex"));
  std::error_code folderError;
  std::filesystem::create_directories(media, folderError);
  m_document->GatherResources(media, *category);
  if (SaveCategoryQuestionnaire(*category, library, id)) {
    if (const std::string ended = EndedRoutingsText(*category, added.ended, edited, added.left); !ended.empty())
      AfxMessageBox(ended, MB_OK | MB_ICONEXCLAMATION);
    AfxMessageBox(platform::strings::LoadString(kAddedToLibrary), MB_OK | MB_ICONINFORMATION);
    return;
  }
  // A new category is not left without its file.
  if (made.m_categoryId != 0) database.DeleteCategory(made);
  AfxMessageBox(category->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
}

void CDesignApp::OnHierarchy() {
  CQuestionnaire* main = GetMainQuestionnaire();
  CLeftView* tree = GetLeftView(false);
  if (!main || !tree || !m_document) return;
  m_document->RefreshWorkingCopy();
  const CQuestionnaire* working = m_document->GetWorkingCopy();
  if (!working) return;
  CHierarchyDlg dialog(*working, m_mainFrame);
  dialog.m_readFile = [this](const std::string& path, CQuestionnaire& read) {
    return m_document->ReadQuestionnaireFile(path, read);
  };
  if (dialog.DoModal() != IDOK) return;
  ObArray<CObjet> old;
  CollectQuestionPositions(*tree->GetTree(), {}, -1, old);
  std::vector<CTreePosition> positions;
  std::vector<int> added, removed;
  std::vector<std::unique_ptr<CScreenAction>> records;
  dialog.Model().Finish(*main, positions, added, removed, records);
  // The chapters made go out of the tree again on undo.
  for (int index : added) old.push_back(std::make_unique<CTreePosition>(index, -2, -1));
  std::vector<CTreePosition*> ordered;
  for (auto& p : old) ordered.push_back(static_cast<CTreePosition*>(p.get()));
  SortTreePositions(ordered);
  ObArray<CObjet> sorted;
  for (CTreePosition* p : ordered) sorted.push_back(std::make_unique<CTreePosition>(*p));
  tree->FillFromPositions(positions, main);
  ObArray<CObjet> group;
  for (auto& record : records) group.push_back(std::move(record));
  group.push_back(std::make_unique<CScreenAction>(CScreenAction::kTree, std::move(sorted)));
  // One step takes back the whole rebuild.
  m_document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(group)));
  m_document->Flags().m_questionnaire = true;
  m_document->Flags().m_changedSinceAutoSave = true;
}

void CDesignApp::OnImportChanges() {
  CQuestionnaire* main = GetMainQuestionnaire();
  CLeftView* view = GetLeftView(false);
  if (!main || !view || !m_document) return;
  CMultiTree& tree = *view->GetTree();
  const int section = view->GetSelectedQuestion();
  const wxTreeItemId caret = section >= 0 ? FindTreeItemByData(tree, section) : wxTreeItemId();
  if (!caret.IsOk()) {
    AfxMessageBox(platform::strings::LoadString(kSelectSection), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  platform::ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "qes";
  request.filter = kQuestionnaireFilter;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  CQuestionnaire source;
  if (!m_document->ReadQuestionnaireFile(paths.front(), source)) return;  // the reader has spoken
  m_document->RefreshWorkingCopy();
  const CQuestionnaire* working = m_document->GetWorkingCopy();
  const std::vector<int>& order = m_document->GetQuestionOrder();
  const auto at = std::find(order.begin(), order.end(), section);
  if (!working || at == order.end()) return;
  const int selected = static_cast<int>(at - order.begin());
  // The places of the items under the section, for the undo step.
  ObArray<CObjet> before;
  CollectQuestionPositions(tree, caret, section, before);
  nuv::library::ImportApplied applied;
  const bool done = m_document->ImportChanges(
      *working, selected, source,
      [&](const nuv::library::ImportPlan& plan) { return CImportChangesValidationDlg::Confirm(*working, plan, source); },
      applied, std::move(before));
  if (!done) return;
  // The tree again, the section's items now those of the import.
  ObArray<CObjet> now;
  CollectQuestionPositions(tree, {}, -1, now);
  std::vector<CTreePosition> positions;
  for (const auto& object : now) {
    const auto& p = static_cast<const CTreePosition&>(*object);
    const wxTreeItemId item = FindTreeItemByData(tree, p.m_item);
    if (item != caret && IsTreeAncestor(tree, item, caret)) continue;  // the section's old items
    positions.push_back(p);
    if (p.m_item != section) continue;
    // parents[L - 1] holds the items of level L, previous[L - 1] the last of them.
    std::vector<int> parents{section}, previous{-1};
    for (std::size_t i = 0; i < applied.sectionIndexes.size(); ++i) {
      const int index = applied.sectionIndexes[i];
      const std::size_t level =
          std::min<std::size_t>(static_cast<std::size_t>(std::max(applied.sectionLevels[i], 0)), parents.size());
      if (level == 0 || index == section) continue;
      parents.resize(level);
      previous.resize(level, -1);
      positions.emplace_back(index, parents[level - 1], previous[level - 1]);
      previous[level - 1] = index;
      parents.push_back(index);
      previous.push_back(-1);
    }
  }
  view->FillFromPositions(positions, main);
  view->SelectTreeItem(section);
  m_document->Flags().m_questionnaire = true;
  m_document->Flags().m_changedSinceAutoSave = true;
}

void CDesignApp::OnUserApp(int index) {
  if (index < 0 || index >= static_cast<int>(m_userAppPaths.size())) return;
  const std::string& path = m_userAppPaths[static_cast<std::size_t>(index)];
  const std::string program = platform::process::ResolveProgram(path);
  // The questionnaire's file is the program's one argument; no shell reads it.
  const std::string file = m_document ? m_document->GetFilePath() : std::string();
  if (program.empty() || !platform::process::SpawnDetached({program, file})) {
    AfxMessageBox("Impossible de lancer le programme \"" + path + "\".", MB_OK | MB_ICONEXCLAMATION);
  }
}

void CDesignApp::OnFindReplace() {
  if (m_findDialog || !m_mainFrame) return;
  if (!m_findHost) m_findHost = std::make_shared<CFindHost>(*this);
  auto* dialog = new CFindReplaceDlg(*m_findHost);
  m_findDialog = dialog;
  // A window that could not be made has gone through PostNcDestroy already.
  dialog->Open(m_mainFrame);
}

void CDesignApp::CloseDialogs() {
  if (m_findDialog) m_findDialog->DestroyWindow();
}

}  // namespace duvodi
