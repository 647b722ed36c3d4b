/*
 * Shows the portfolio as a tree and carries out its commands, keys and mouse actions. An item
 * holds only an index into the document's element list; order and nesting live in the tree, and
 * CollectElements writes them back as levels. Moving or deleting items leaves that list alone, so
 * the other indexes stay good. Commands that alter definitions gather the elements of the selected
 * branches, close the result windows, change the definitions, mark the document modified, and then
 * compute again and refresh the texts.
 */
#include "analysis/portfolio/DossierView.h"
#include "analysis/shell/PopupMenu.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <set>

#include "analysis/mvresults/Requests.h"
#include "analysis/portfolio/DossierDoc.h"
#include "analysis/shell/UtilArbre.h"
#include "analysis/study/Etude.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"

namespace zizuzoz {

namespace {

// Ties an item to its element by position, which holds only while the document's list is neither
// reordered nor shortened. The tree deletes this data with its item.
class CIndexData : public wxTreeItemData {
 public:
  explicit CIndexData(int index) : m_index(index) {}
  int m_index;
};

unsigned PortfolioFormat() { return platform::ui::RegisterClipboardFormat(kPortfolioClipboardFormat); }

// Adds the direct children to `out` without emptying it; RefreshItemTexts uses this to feed its
// list of items still to visit.
void Children(const wxTreeCtrl& tree, const wxTreeItemId& item, std::vector<wxTreeItemId>& out) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
    out.push_back(c);
}

}  // namespace

CDossierView::CDossierView(wxWindow* parent, CDossierDoc& document)
    : wxPanel(parent, wxID_ANY), m_document(document) {
  m_tree = new platform::ui::CMultiTree(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_tree, 1, wxEXPAND);
  SetSizer(sizer);
  // Chapter, table, chart.
  m_images = std::make_unique<wxImageList>(16, 16, true, 3);
  for (const char* art : {wxART_FOLDER, wxART_REPORT_VIEW, wxART_LIST_VIEW})
    m_images->Add(wxArtProvider::GetBitmap(art, wxART_OTHER, wxSize(16, 16)));
  // SetImageList does not take ownership, so the view keeps the images in a member.
  m_tree->SetImageList(m_images.get());
  // The root is hidden and bears no index; the top elements are its children, and walks of the
  // whole tree start from it.
  m_tree->AddRoot("");
  m_document.SetView(this);
  BindCommands();
  BuildTree();
  m_tree->SetMultiSelect(true);
}

CDossierView::~CDossierView() {
  // Another view may have registered itself since, and its pointer must stay.
  if (m_document.GetView() == this) m_document.SetView(nullptr);
}

CElementDossier* CDossierView::ElementOf(const wxTreeItemId& item) const {
  return m_document.GetElement(IndexOf(item));
}

// Gives -1 for an invalid item and for one without data, such as the root.
int CDossierView::IndexOf(const wxTreeItemId& item) const {
  if (!item.IsOk()) return -1;
  auto* data = dynamic_cast<CIndexData*>(m_tree->GetItemData(item));
  return data ? data->m_index : -1;
}

// The mark of a table not computed exists only in the text shown, so a title must be taken from
// the element and not read back from the item.
std::string CDossierView::ItemText(const CElementDossier& e) const {
  if (e.IsTableKind() && !e.IsComputed())
    return e.GetTitle() + " (" + platform::strings::LoadString(64005) + ")";
  return e.GetTitle();
}

// An invalid `after` appends the item as the last child of `parent`. The document is not marked
// modified here; that is left to the callers.
wxTreeItemId CDossierView::AddItem(const wxTreeItemId& parent, const wxTreeItemId& after, int index) {
  const CElementDossier* e = m_document.GetElement(index);
  const wxString text = wxString::FromUTF8(e ? ItemText(*e) : std::string());
  // The kind serves directly as the image index, so the images in the constructor must be added in
  // the order of the kinds. A kind outside 0 to 2 has no image.
  const int image = e && e->m_kind >= 0 && e->m_kind <= 2 ? e->m_kind : -1;
  wxTreeItemId item = after.IsOk() ? m_tree->InsertItem(parent, after, text, image, image, new CIndexData(index))
                                   : m_tree->AppendItem(parent, text, image, image, new CIndexData(index));
  return item;
}

void CDossierView::BuildTree() {
  m_tree->DeleteChildren(m_tree->GetRootItem());
  // parents[n] is the item under which an element of level n goes. For levels 0, 1, 1, 0 the
  // second and third elements both go under the first, and the fourth goes back under the root.
  std::vector<wxTreeItemId> parents{m_tree->GetRootItem()};
  for (int i = 0; i < m_document.GetElementCount(); ++i) {
    const CElementDossier* e = m_document.GetElement(i);
    // A level deeper than the tree has reached so far goes under the last item added.
    const auto level = static_cast<std::size_t>(
        std::clamp<std::int32_t>(e->m_level, 0, static_cast<std::int32_t>(parents.size()) - 1));
    const wxTreeItemId item = AddItem(parents[level], wxTreeItemId(), i);
    // Deeper entries belong to a branch that is now closed; without this cut a later element could
    // land in it.
    parents.resize(level + 1);
    parents.push_back(item);
  }
  ExpandAll();
}

void CDossierView::ExpandAll() {
  std::vector<wxTreeItemId> top;
  Children(*m_tree, m_tree->GetRootItem(), top);
  for (const wxTreeItemId& item : top) TreeExpandAll(*m_tree, item);
}

// Walks the tree from top to bottom, each item before its children. Although const, it writes the
// current depth into each element, so saving and exporting must take their list from here to get
// levels that match the tree. An invalid `parent` means the whole tree.
void CDossierView::CollectElements(DossierRefs& out, const wxTreeItemId& parent, int level) const {
  std::vector<wxTreeItemId> items;
  Children(*m_tree, parent.IsOk() ? parent : m_tree->GetRootItem(), items);
  for (const wxTreeItemId& item : items) {
    if (CElementDossier* e = ElementOf(item)) {
      e->m_level = level;
      out.push_back(e);
    }
    CollectElements(out, item, level + 1);
  }
}

// The new item becomes the next sibling of the insertion point, or the last top item when nothing
// is selected.
void CDossierView::InsertElementItem(int index) {
  const wxTreeItemId after = InsertionPoint();
  wxTreeItemId item;
  if (after.IsOk() && after != m_tree->GetRootItem())
    item = AddItem(m_tree->GetItemParent(after), after, index);
  else
    item = AddItem(m_tree->GetRootItem(), wxTreeItemId(), index);
  m_document.Modify(true);
  m_tree->SelectItemAlone(item);
  m_tree->EnsureVisible(item);
}

// The focus alone does not count, as the focused item may be unselected.
wxTreeItemId CDossierView::InsertionPoint() const {
  // The caret when it is selected, else the first selected item; none without a selection.
  const std::vector<wxTreeItemId> selected = SelectedItems();
  if (selected.empty()) return {};
  const wxTreeItemId caret = m_tree->GetFocusedItem();
  if (caret.IsOk() && caret != m_tree->GetRootItem() && m_tree->IsItemSelected(caret)) return caret;
  return selected.front();
}

std::vector<wxTreeItemId> CDossierView::SelectedItems() const {
  std::vector<wxTreeItemId> out;
  for (wxTreeItemId i = m_tree->GetFirstSelectedItem(); i.IsOk(); i = m_tree->GetNextSelectedItem(i))
    out.push_back(i);
  return out;
}

// Needed after computing, since the mark in a text follows the element's state. The order of the
// visits does not matter.
void CDossierView::RefreshItemTexts() {
  std::vector<wxTreeItemId> pending;
  Children(*m_tree, m_tree->GetRootItem(), pending);
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    if (const CElementDossier* e = ElementOf(item)) m_tree->SetItemText(item, wxString::FromUTF8(ItemText(*e)));
    Children(*m_tree, item, pending);
  }
}

void CDossierView::BindCommands() {
  using platform::ui::BindCommand;
  using platform::ui::BindUpdate;
  using platform::ui::CCmdUI;
  for (unsigned id : {kMoveUp, kMoveDown, kMoveLeft, kMoveRight})
    BindCommand(*this, id, [this, id] { OnMove(id); });
  BindCommand(*this, CDossierDoc::kInsertChapter, [this] { m_document.OnInsertChapter(); });
  BindCommand(*this, kDelete, [this] { OnDelete(); });
  BindCommand(*this, kCopy, [this] { OnEditCopy(); });
  BindUpdate(*this, kCopy, [this](CCmdUI& ui) { ui.Enable(!SelectedItems().empty()); });
  BindCommand(*this, kPaste, [this] { OnEditPaste(); });
  BindUpdate(*this, kPaste, [](CCmdUI& ui) { ui.Enable(platform::ui::IsClipboardFormatAvailable(PortfolioFormat())); });
  BindUpdate(*this, kCut, [](CCmdUI& ui) { ui.Enable(false); });
  BindCommand(*this, kRename, [this] {
    const wxTreeItemId item = m_tree->GetFocusedItem();
    if (item.IsOk()) m_tree->EditLabel(item);
  });
  BindCommand(*this, kChangeSubPopulation, [this] { OnChangeSubPopulation(); });
  BindCommand(*this, kChangeWeighting, [this] { OnChangeWeighting(); });
  BindCommand(*this, kChangeLevel, [this] { OnChangeLevel(); });
  BindCommand(*this, kChangePresentation, [this] { OnChangePresentation(); });
  // Each update handler below keeps its own copy of the services. A command stays disabled when
  // the program does not offer its dialog.
  const SDossierServices& services = m_document.Services();
  for (const auto& [id, dialog] : {std::pair{kChangeSubPopulation, kSubPopulationDialog},
                                   std::pair{kChangeWeighting, kWeightingDialog},
                                   std::pair{kChangeLevel, kLevelDialog},
                                   std::pair{kChangePresentation, kPresentationDialog}})
    BindUpdate(*this, id, [services, d = dialog](CCmdUI& ui) { ui.Enable(services.hasModal && services.hasModal(d)); });
  BindCommand(*this, kShowDK, [this] { OnShowDK(true); });
  BindCommand(*this, kRemoveDK, [this] { OnShowDK(false); });
  BindCommand(*this, CDossierDoc::kExportWord, [this] { m_document.OnExportWord(); });
  BindCommand(*this, CDossierDoc::kExportExcel, [this] { m_document.OnExportExcel(); });
  BindCommand(*this, CDossierDoc::kExportAscii, [this] { m_document.OnExportAscii(); });
  BindCommand(*this, CDossierDoc::kSave, [this] { m_document.Save(); });
  BindCommand(*this, CDossierDoc::kSaveAs, [this] { m_document.SaveAs(); });

  // Answered here, so that the frame, which asks the window in front, gets an answer.
  for (unsigned id : {unsigned(kMoveUp), unsigned(kMoveDown), unsigned(kMoveLeft), unsigned(kMoveRight),
                      unsigned(kDelete), unsigned(kRename), unsigned(kShowDK), unsigned(kRemoveDK), unsigned(CDossierDoc::kInsertChapter),
                      unsigned(CDossierDoc::kExportWord), unsigned(CDossierDoc::kExportExcel),
                      unsigned(CDossierDoc::kExportAscii), unsigned(CDossierDoc::kSave), unsigned(CDossierDoc::kSaveAs)})
    BindUpdate(*this, id, [](CCmdUI& ui) { ui.Enable(true); });

  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) {
    if (CElementDossier* element = ElementOf(e.GetItem())) {
      wxBusyCursor wait;
      m_document.ShowElement(*element);
    }
    // Skipped so that the tree's own reaction to the activation still takes place.
    e.Skip();
  });
  m_tree->Bind(wxEVT_TREE_BEGIN_LABEL_EDIT, [this](wxTreeEvent& e) {
    const CElementDossier* element = ElementOf(e.GetItem());
    if (!element) {
      e.Veto();
      return;
    }
    // Set only once the edit is allowed; until the end of the edit the key handler then leaves
    // Delete, Ctrl+C and the others to the text field.
    m_editing = true;
    // The title itself is edited, without the mark of a table not computed.
    if (wxTextCtrl* edit = m_tree->GetEditControl()) edit->SetValue(wxString::FromUTF8(element->GetTitle()));
  });
  m_tree->Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& e) {
    // Cleared before any return, otherwise the shortcuts would stay off after a cancelled edit.
    m_editing = false;
    CElementDossier* element = ElementOf(e.GetItem());
    const std::string text = e.GetLabel().utf8_string();
    // A cancelled or empty edit changes nothing in the element; the item gets its full text back,
    // with the mark if there is one.
    if (e.IsEditCancelled() || text.empty() || !element) {
      e.Veto();
      if (element) CallAfter([this, item = e.GetItem()] {
        if (const CElementDossier* el = ElementOf(item)) m_tree->SetItemText(item, wxString::FromUTF8(ItemText(*el)));
      });
      return;
    }
    element->m_title = text;
    // Only a table element passes the new title on to its table; the table behind a chart keeps
    // its own.
    if (element->m_kind == CElementDossier::kTable && element->GetTable()) element->GetTable()->m_title = text;
    m_document.Modify(true);
    e.Veto();  // the text shown is ours
    // The text is set after the event, when the control has finished its own work on the label.
    CallAfter([this, item = e.GetItem()] {
      if (const CElementDossier* el = ElementOf(item)) m_tree->SetItemText(item, wxString::FromUTF8(ItemText(*el)));
    });
  });
  m_tree->Bind(wxEVT_TREE_ITEM_MENU, [this](wxTreeEvent& e) { ShowContextMenu(e.GetPoint()); });
  // The tree takes the mouse itself: a right click comes as the item's
  // right click, the menu then shown where the pointer is.
  m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent&) { ShowContextMenu(wxDefaultPosition); });
  // Keys while the tree has the focus; an edited title keeps its keys.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (m_editing) {
      e.Skip();
      return;
    }
    const int key = e.GetKeyCode();
    // The modifiers must be Ctrl alone, so Ctrl+Shift+S is not taken as a save.
    const bool ctrl = e.GetModifiers() == wxMOD_CONTROL;
    unsigned command = 0;
    if (key == WXK_DELETE && !e.HasAnyModifiers()) command = kDelete;
    else if (key == WXK_F2 && !e.HasAnyModifiers()) command = kRename;
    else if (key == WXK_INSERT && !e.HasAnyModifiers()) command = CDossierDoc::kInsertChapter;
    else if (ctrl && (key == 'C' || key == 'c')) command = kCopy;
    else if (ctrl && (key == 'V' || key == 'v')) command = kPaste;
    else if (ctrl && (key == 'S' || key == 's')) command = CDossierDoc::kSave;
    if (!command) {
      e.Skip();
      return;
    }
    // A key obeys the same enabling as the menu. A command that no update handler answers for
    // counts as enabled; a disabled one does nothing, yet the key is used up: Ctrl+C without a
    // selection goes no further.
    const platform::ui::CCmdUI update = platform::ui::QueryUpdate(*this, command);
    if (!update.m_enableSet || update.m_enabled) platform::ui::SendCommand(*this, command);
  });
}

void CDossierView::ShowContextMenu(const wxPoint& at) {
  wxMenu menu;
  if (!platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(), kContextMenu)) return;
  // The point given is relative to the tree and is moved into the panel's coordinates. The default
  // position means the pointer's place and must not be shifted.
  RunPopupMenu(*this, menu, at == wxDefaultPosition ? at : m_tree->GetPosition() + at);
}

// Each tree helper returns 0 when the item could not move, which gives a beep and leaves the
// document unmodified. Only the move to the right has a depth limit.
void CDossierView::OnMove(unsigned command) {
  auto text = [this](const wxTreeItemId& item) { return m_tree->GetItemText(item).utf8_string(); };
  int moved = 0;
  switch (command) {
    case kMoveUp: moved = TreeMoveDataItemUp(*m_tree, text); break;
    case kMoveDown: moved = TreeMoveDataItemDown(*m_tree, text); break;
    case kMoveLeft: moved = TreeMoveDataItemOut(*m_tree, text); break;
    case kMoveRight: moved = TreeMoveDataItemIn(*m_tree, kMaximumDepth, text); break;
    default: break;
  }
  if (!moved) {
    wxBell();
    return;
  }
  // The item that moved is the only one selected.
  m_tree->SelectItemAlone(m_tree->GetFocusedItem());
  m_document.Modify(true);
}

void CDossierView::OnDelete() {
  const std::vector<wxTreeItemId> selected = SelectedItems();
  if (selected.empty()) {
    wxBell();
    return;
  }
  if (AfxMessageBox(63475, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The selection is asked for again at each turn, because deleting a group makes the identifiers
  // of its descendants invalid, and a list taken beforehand could still hold them.
  for (;;) {
    // The next selected item from the top: those removed with a group are gone.
    const wxTreeItemId item = m_tree->GetFirstSelectedItem();
    if (!item.IsOk()) break;
    if (m_tree->ItemHasChildren(item)) {
      const int answer = AfxMessageBox(63155, MB_YESNOCANCEL | MB_ICONQUESTION);
      // Cancel stops here, but the items deleted in earlier turns stay deleted.
      if (answer == IDCANCEL) return;
      if (answer == IDNO) {
        // The children, with their branches, take the item's place one level up.
        std::vector<wxTreeItemId> children;
        Children(*m_tree, item, children);
        wxTreeItemId after = item;
        // Each copy goes after the one before it, which keeps their order. With A holding B and C,
        // and D after A, the level reads A, B, C, D, and then B, C, D once A is deleted with the
        // original children.
        for (const wxTreeItemId& child : children) after = CopyBranch(child, m_tree->GetItemParent(item), after);
      }
    }
    m_tree->Delete(item);
    m_document.Modify(true);
  }
}

// Rebuilds a branch elsewhere with the same indexes, so for a while two items stand for the same
// element; the caller must then delete the source. Returns the top of the copy.
wxTreeItemId CDossierView::CopyBranch(const wxTreeItemId& source, const wxTreeItemId& parent,
                                      const wxTreeItemId& after) {
  const wxTreeItemId copy = AddItem(parent, after, IndexOf(source));
  std::vector<wxTreeItemId> children;
  Children(*m_tree, source, children);
  for (const wxTreeItemId& c : children) CopyBranch(c, copy, wxTreeItemId());
  // Expanded only after the children are in place, as an item without children has nothing to
  // expand.
  if (m_tree->IsExpanded(source)) m_tree->Expand(copy);
  return copy;
}

// Puts the selected branches on the clipboard, with levels counted from each selected item: a
// chapter three levels down and its table are stored as 0 and 1.
void CDossierView::OnEditCopy() {
  std::vector<std::unique_ptr<CElementDossier>> copies;
  std::set<int> taken;
  std::function<void(const wxTreeItemId&, int)> branch = [&](const wxTreeItemId& item, int level) {
    const int index = IndexOf(item);
    // When an item and its descendant are both selected, the descendant is copied once, inside the
    // branch.
    if (index >= 0 && taken.insert(index).second) {
      // Copies are made so that the relative levels do not overwrite those of the document's
      // elements.
      copies.push_back(std::make_unique<CElementDossier>(*m_document.GetElement(index)));
      copies.back()->m_level = level;
    }
    std::vector<wxTreeItemId> children;
    Children(*m_tree, item, children);
    for (const wxTreeItemId& c : children) branch(c, level + 1);
  };
  for (const wxTreeItemId& item : SelectedItems()) branch(item, 0);
  // These only point into `copies`, which must live until the bytes are written.
  DossierRefs refs;
  for (const auto& c : copies) refs.push_back(c.get());
  const std::string bytes = WriteClipboardBytes(refs);
  platform::ui::CClipboardItem item;
  item.format = PortfolioFormat();
  item.bytes.assign(bytes.begin(), bytes.end());
  if (!platform::ui::SetClipboardData({item})) AfxMessageBox(63476, MB_OK | MB_ICONERROR);
}

void CDossierView::OnEditPaste() {
  std::vector<std::uint8_t> raw;
  if (!platform::ui::GetClipboardData(PortfolioFormat(), raw)) {
    AfxMessageBox(63477, MB_OK | MB_ICONERROR);
    return;
  }
  DossierElements elements;
  std::string error;
  if (!ReadClipboardBytes(std::string(raw.begin(), raw.end()), m_document.Services().study, elements, error)) {
    AfxMessageBox(platform::strings::LoadString(63477) + "\n" + error, MB_OK | MB_ICONERROR);
    return;
  }
  if (elements.empty()) return;
  // The levels are noted first, because AppendElements takes the elements away.
  std::vector<std::int32_t> levels;
  for (const auto& e : elements) levels.push_back(e->m_level);
  const int first = m_document.AppendElements(std::move(elements));
  const wxTreeItemId at = InsertionPoint();
  // Level 0 of the pasted data means the level of the insertion point, so the base of the chain is
  // that item's parent, or the root when nothing is selected.
  std::vector<wxTreeItemId> parents{at.IsOk() ? m_tree->GetItemParent(at) : m_tree->GetRootItem()};
  wxTreeItemId insertion = at;
  wxTreeItemId last;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const auto level =
        static_cast<std::size_t>(std::clamp<std::int32_t>(levels[k], 0, static_cast<std::int32_t>(parents.size()) - 1));
    // Only top elements are placed after `insertion`, which then moves on to keep their order;
    // deeper ones are appended to their parent. Levels 0, 1, 0 pasted after X give X, then A
    // holding B, then C.
    const wxTreeItemId item = AddItem(parents[level], level == 0 ? insertion : wxTreeItemId(), first + static_cast<int>(k));
    if (level == 0) insertion = item;
    parents.resize(level + 1);
    parents.push_back(item);
    last = item;
  }
  ExpandAll();
  m_document.Modify(true);
}

// Lists the elements of the selected branches from top to bottom. With nothing selected the result
// is the whole tree or empty, as the argument says.
std::vector<CElementDossier*> CDossierView::BranchElements(bool wholeTreeWhenEmpty) const {
  std::vector<wxTreeItemId> roots = SelectedItems();
  if (roots.empty() && wholeTreeWhenEmpty) Children(*m_tree, m_tree->GetRootItem(), roots);
  std::vector<CElementDossier*> out;
  std::set<const CElementDossier*> seen;
  // The stack is popped from its end, so roots and children are pushed in reverse for the first to
  // come out first.
  std::vector<wxTreeItemId> pending(roots.rbegin(), roots.rend());
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    CElementDossier* e = ElementOf(item);
    // An element is taken once even when both it and an item above it are selected.
    if (e && seen.insert(e).second) out.push_back(e);
    std::vector<wxTreeItemId> children;
    Children(*m_tree, item, children);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return out;
}

// All elements are tried before anything is reported, so one message can name every failure. The
// caller must have closed the windows that show the old tables.
void CDossierView::RecomputeBranches(const std::vector<CElementDossier*>& elements) {
  std::vector<std::string> missing;
  for (CElementDossier* e : elements)
    if (!m_document.RefreshElement(*e)) missing.push_back(e->GetTitle());
  RefreshItemTexts();
  m_document.ReportNotComputed(missing);
}

namespace {
// Null for a chapter and for an element without a table or definition; the commands below pass
// over these.
CTraitement* DefinitionOf(CElementDossier& e) {
  return e.IsTableKind() && e.GetTable() ? e.GetTable()->GetDefinition() : nullptr;
}
}  // namespace

// Gives the chosen sub-population to the definitions of the selected branches, or of the whole
// tree when nothing is selected. The study only supplies the dialog's starting choice and is not
// changed here.
void CDossierView::OnChangeSubPopulation() {
  const SDossierServices& s = m_document.Services();
  if (!s.runModal || !s.study) return;
  SChoiceRequest choice;
  choice.id = s.study->m_subPopulation;
  if (s.runModal(kSubPopulationDialog, this, &choice) != IDOK) return;
  const std::vector<CElementDossier*> elements = BranchElements(true);
  // Windows go first: computing replaces the tables they may still show.
  if (s.closeResultWindowsOf) s.closeResultWindowsOf(&m_document);
  std::vector<CElementDossier*> changed;
  for (CElementDossier* e : elements)
    if (CTraitement* d = DefinitionOf(*e)) {
      d->m_subPopulationId = choice.id;
      d->m_subPopulationName = choice.name;
      changed.push_back(e);
    }
  m_document.Modify(true);
  // Only elements with a definition are computed, including those that failed before, which may
  // now succeed.
  RecomputeBranches(changed);
}

// Follows the same steps as the sub-population command, on the weighting. The identifier and the
// name are stored together so that they keep naming the same choice.
void CDossierView::OnChangeWeighting() {
  const SDossierServices& s = m_document.Services();
  if (!s.runModal || !s.study) return;
  SChoiceRequest choice;
  choice.id = s.study->m_weighting;
  if (s.runModal(kWeightingDialog, this, &choice) != IDOK) return;
  const std::vector<CElementDossier*> elements = BranchElements(true);
  if (s.closeResultWindowsOf) s.closeResultWindowsOf(&m_document);
  std::vector<CElementDossier*> changed;
  for (CElementDossier* e : elements)
    if (CTraitement* d = DefinitionOf(*e)) {
      d->m_weightingId = choice.id;
      d->m_weightingName = choice.name;
      changed.push_back(e);
    }
  m_document.Modify(true);
  RecomputeBranches(changed);
}

// Same steps again for the level, of which the definition receives only the index.
void CDossierView::OnChangeLevel() {
  const SDossierServices& s = m_document.Services();
  if (!s.runModal || !s.study) return;
  SChoiceRequest choice;
  choice.id = s.study->m_currentLevel;
  if (s.runModal(kLevelDialog, this, &choice) != IDOK) return;
  const std::vector<CElementDossier*> elements = BranchElements(true);
  if (s.closeResultWindowsOf) s.closeResultWindowsOf(&m_document);
  std::vector<CElementDossier*> changed;
  for (CElementDossier* e : elements)
    if (CTraitement* d = DefinitionOf(*e)) {
      d->m_levelIndex = choice.id;
      changed.push_back(e);
    }
  m_document.Modify(true);
  RecomputeBranches(changed);
}

// The dialog starts from a default presentation, not from that of a selected table, and the result
// replaces the whole presentation of each table. Nothing is computed again and no window is
// closed.
void CDossierView::OnChangePresentation() {
  const SDossierServices& s = m_document.Services();
  if (!s.runModal) return;
  // The dialog edits a presentation in place.
  CPresentationTableau presentation;
  if (s.runModal(kPresentationDialog, this, &presentation) != IDOK) return;
  for (CElementDossier* e : BranchElements(true)) {
    CTableau* table = e->IsTableKind() ? e->GetTable() : nullptr;
    if (!table) continue;
    table->SetPresentation(presentation);
    // The definition takes it too, as a later refresh starts from the definition and not from the
    // table.
    if (CTraitement* d = table->GetDefinition()) d->m_presentation = presentation;
  }
  m_document.Modify(true);
}

void CDossierView::OnShowDK(bool show) {
  // Only the selected branches; nothing selected is a beep.
  const std::vector<CElementDossier*> elements = BranchElements(false);
  if (elements.empty()) {
    wxBell();
    return;
  }
  const SDossierServices& s = m_document.Services();
  if (s.closeResultWindowsOf) s.closeResultWindowsOf(&m_document);
  std::vector<CElementDossier*> changed;
  for (CElementDossier* e : elements)
    if (CTraitement* d = DefinitionOf(*e); d && SetDontKnowLines(*d, show)) changed.push_back(e);
  if (changed.empty()) return;
  m_document.Modify(true);
  RecomputeBranches(changed);
}

// Opens the focused item, whether or not it is selected; without an element there, nothing
// happens.
void CDossierView::OnOpenSelected() {
  if (CElementDossier* e = ElementOf(m_tree->GetFocusedItem())) m_document.ShowElement(*e);
}

}  // namespace zizuzoz
