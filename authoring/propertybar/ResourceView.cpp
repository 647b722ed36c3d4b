/*
 * Shows two things in one tree, the resources of the questionnaire and the controls of the library
 * folder, and runs the commands, the popup menu and the mouse drag that act on them. Items below
 * the root carry one number, and their image or their folder tells whether it is a folder kind, a
 * resource index or a library control index. Single-item commands pass through OnCommand, work on
 * the caret item, change the questionnaire or the library and then refresh the item. Deleting only
 * marks a resource, so the indexes held by other items stay right.
 */
#include "authoring/propertybar/ResourceView.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include <wx/cursor.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "authoring/document/ScreenAction.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

namespace ui = platform::ui;
namespace files = platform::files;

namespace {

std::string S(unsigned id) { return platform::strings::LoadString(id); }
// Replaces the first %s and the first %d alike with text, so numbers are passed already converted,
// as CheckFiles does with its count. A string with neither mark comes back unchanged.
std::string Fill(unsigned id, const std::string& value) {
  std::string text = S(id);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  if (const auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Item data: a resource index or a folder's kind.
class CItemData : public wxTreeItemData {
 public:
  // The tree owns this object and deletes it together with its item, so it is created with new and
  // not kept elsewhere.
  explicit CItemData(int value) : m_value(value) {}
  int m_value;
};

// Gives -1 for an invalid item and for one without data, such as the root. Real indexes and kinds
// start at 0, so callers test for a negative value.
int DataOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  auto* data = item.IsOk() ? dynamic_cast<CItemData*>(tree.GetItemData(item)) : nullptr;
  return data ? data->m_value : -1;
}

struct SKindFolder {
  int kind;
  unsigned caption;
};
constexpr SKindFolder kFolders[] = {{0, 63492}, {1, 63493}, {2, 63494}, {3, 63972}, {4, 63994},
                                    {5, 64008}, {6, 64188}, {7, 64268}, {CResourceView::kLibraryKind, 63995}};

// A kind outside the table gets the same caption as kind 4, while FolderOf still stores the kind
// itself in the folder's data.
unsigned FolderCaption(int kind) {
  for (const SKindFolder& f : kFolders)
    if (f.kind == kind) return f.caption;
  return 63994;
}

// Compares byte by byte. The size test comes first because std::equal reads b without knowing its
// end, and the casts are needed because std::tolower is undefined for negative char values.
bool SameTextNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Sixteen drawn icons: a coloured square per kind, the states' marks.
wxImageList* MakeImages() {
  auto* images = new wxImageList(16, 16, true, 16);
  // Entry i becomes image i in the tree. The order therefore has to agree with the image constants
  // and with the resource types 0 to 7, which ResourceImage returns directly as image numbers.
  const wxColour colours[16] = {{60, 130, 200}, {200, 120, 40}, {150, 80, 180}, {90, 90, 90},  {130, 130, 130},
                                {40, 160, 60},  {40, 120, 160}, {120, 60, 40},  {200, 40, 40}, {220, 160, 0},
                                {230, 200, 90}, {60, 110, 60},  {40, 160, 60},  {220, 160, 0}, {200, 40, 40},
                                {60, 110, 60}};
  for (int i = 0; i < 16; ++i) {
    wxBitmap bitmap(16, 16, 32);
    {
      // The inner block ends the life of the memory DC before the bitmap goes into the list. A
      // bitmap still selected into a DC must not be used elsewhere.
      wxMemoryDC dc(bitmap);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      dc.SetBrush(wxBrush(colours[i]));
      dc.SetPen(*wxBLACK_PEN);
      if (i == CResourceView::kImageFolder) dc.DrawRectangle(1, 4, 14, 10);
      else dc.DrawRoundedRectangle(2, 2, 12, 12, 2);
      if (i >= 12 && i <= 15) dc.DrawCircle(8, 8, 3);  // a control that requires a loop
    }
    images->Add(bitmap);
  }
  return images;
}

}  // namespace

// Compares dotted versions number by number, not as text: "1.10" gives {1, 10} and "1.9" gives {1,
// 9}, so the first is greater and the result is 1. Text that does not start with a number counts
// as 0.
int CompareVersions(const std::string& a, const std::string& b) {
  auto parts = [](const std::string& text) {
    std::vector<long> out;
    std::size_t at = 0;
    // The bound includes the end of the text, so empty text yields {0} and "2." yields {2, 0}. The
    // break after the last part ends the loop.
    while (at <= text.size()) {
      const std::size_t dot = text.find('.', at);
      const std::string part = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
      out.push_back(std::strtol(part.c_str(), nullptr, 10));
      if (dot == std::string::npos) break;
      at = dot + 1;
    }
    return out;
  };
  std::vector<long> x = parts(a), y = parts(b);
  const std::size_t n = std::max(x.size(), y.size());
  // The shorter list is filled up with zeros, which makes "1.2" equal to "1.2.0". Without this the
  // vector comparison would rank the shorter one lower.
  x.resize(n), y.resize(n);
  return x < y ? -1 : x > y ? 1 : 0;
}

// The root is hidden and only holds the folders, which therefore look like top-level entries. The
// library folder is not read here; that waits for LoadControlLibrary.
CResourceView::CResourceView(wxWindow* parent, SResourcesHost host)
    : wxPanel(parent, IDD), m_host(std::move(host)) {
  m_tree = new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_HIDE_ROOT);
  // AssignImageList hands the list to the tree, which deletes it. SetImageList would leave that
  // duty here.
  m_tree->AssignImageList(MakeImages());
  m_tree->AddRoot("");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_tree, 1, wxEXPAND | wxRIGHT | wxBOTTOM, 2);
  SetSizer(sizer);
  m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& event) {
    if (event.GetItem().IsOk()) {
      // The tree allows several selected items. A right click reduces the selection to the clicked
      // item and moves the focus there, so both the caret commands and DeleteResources act on what
      // the user pointed at.
      m_tree->UnselectAll();
      m_tree->SelectItem(event.GetItem());
      m_tree->SetFocusedItem(event.GetItem());
    }
    ShowContextMenu(m_tree->ClientToScreen(event.GetPoint()));
  });
  m_tree->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    // A menu asked for with the keyboard has no mouse position, so it opens near the top left
    // corner of the tree.
    if (at == wxDefaultPosition) at = m_tree->ClientToScreen(wxPoint(10, 10));
    ShowContextMenu(at);
  });
  m_tree->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
    event.Skip();
    if (IsDragging()) {
      // The no-drop pointer wherever a release would do nothing.
      wxWindow* under = wxFindWindowAtPoint(m_tree->ClientToScreen(event.GetPosition()));
      m_dropTaken = under && m_host.takesDrop && m_host.takesDrop(under);
      m_tree->SetCursor(wxCursor(m_dropTaken ? wxCURSOR_HAND : wxCURSOR_NO_ENTRY));
      return;
    }
    int flags = 0;
    const wxTreeItemId item = m_tree->HitTest(event.GetPosition(), flags);
    const wxString tip = wxString::FromUTF8(ItemTip(item));
    // Only a changed tip is set, so moving the pointer within one item leaves the displayed tip
    // alone.
    if (m_tree->GetToolTipText() != tip) m_tree->SetToolTip(tip);
  });
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& event) {
    // A double click (or Enter) opens a resource; on a folder it only folds.
    if (!IsResourceItem(event.GetItem())) {
      event.Skip();
      return;
    }
    // OpenResource takes its resource from the caret, so the activated item must have the focus
    // first.
    m_tree->SetFocusedItem(event.GetItem());
    OpenResource();
  });
  m_tree->Bind(wxEVT_TREE_BEGIN_DRAG, [this](wxTreeEvent& event) {
    // From here the drag is followed by hand: the motion handler sets the pointer, and releasing
    // the button, pressing Escape or losing the mouse capture ends it through EndDrag.
    if (!BeginDrag(event.GetItem())) event.Veto();
  });
  m_tree->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    event.Skip();
    if (IsDragging()) EndDrag(m_tree->ClientToScreen(event.GetPosition()), false);
  });
  // wxWidgets expects a window that captures the mouse to handle the loss of the capture. The drag
  // is then cancelled, and the position passed along is not used.
  m_tree->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    if (IsDragging()) EndDrag(wxPoint(), true);
  });
  m_tree->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    if (IsDragging() && event.GetKeyCode() == WXK_ESCAPE) EndDrag(wxPoint(), true);
    else event.Skip();
  });
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommand(ui::CommandId(event.GetId())); });
  // The pane's own commands answer the routing's questions, or its popup
  // would show them greyed: no one else handles them.
  for (unsigned id : {32814u, 33099u, 33064u, 33066u, 33105u, 32916u, 32813u}) {
    ui::BindCommand(*this, id, [this, id] { OnCommand(id); });
    ui::BindUpdate(*this, id, [this, id](ui::CCmdUI& cmd) { cmd.Enable(IsCommandEnabled(id)); });
  }
}

// Only resources and library controls can be dragged. Folders are recognised by their image,
// because their data is a valid number too, and a second drag cannot start during the first.
bool CResourceView::BeginDrag(const wxTreeItemId& item) {
  if (!item.IsOk() || IsDragging() || m_tree->GetItemImage(item) == kImageFolder || DataOf(*m_tree, item) < 0) return false;
  m_dragItem = item;
  m_dropTaken = false;
  // The pointer says where a drop is taken as it moves; the tree keeps the mouse meanwhile.
  m_tree->SetCursor(wxCursor(wxCURSOR_NO_ENTRY));
  if (!m_tree->HasCapture()) m_tree->CaptureMouse();
  return true;
}

void CResourceView::EndDrag(const wxPoint& screenPoint, bool cancelled) {
  // The item is copied and the members are cleared first, so the host's drop runs with the drag
  // state already reset, whatever windows it opens.
  const wxTreeItemId item = m_dragItem;
  m_dragItem = wxTreeItemId();
  m_dropTaken = false;
  // The capture may be gone already when this is called because it was lost, and releasing it
  // without holding it is an error.
  if (m_tree->HasCapture()) m_tree->ReleaseMouse();
  m_tree->SetCursor(wxNullCursor);
  if (cancelled || !item.IsOk() || !m_host.drop) return;
  const int image = m_tree->GetItemImage(item);
  // Tells the host how to read the number it receives: as an index among the library controls when
  // true, as a resource index when false.
  const bool library = image == kImageLibrary || image == kImageLibraryLoop;
  wxWindow* under = wxFindWindowAtPoint(screenPoint);
  // A release over this pane or its tree is no drop. Whether another window accepts one is left to
  // the host.
  if (!under || under == m_tree || IsDescendant(under)) return;
  m_host.drop(under, screenPoint, library, DataOf(*m_tree, item));
}

// ---- library ----

void CResourceView::LoadControlLibrary() {
  if (m_libraryLoaded) return;
  // Set before the folder is looked at, so a missing or empty folder also counts as loaded and
  // later calls return at once.
  m_libraryLoaded = true;
  const std::string folder = m_host.kvcFolder ? m_host.kvcFolder() : std::string();
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error)) paths.push_back(entry.path().string());
  // The directory iterator promises no order. Sorting makes the order of the items, and of the
  // calls that hand controls and pages to the host, the same on each run.
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    const std::string extension = std::filesystem::path(path).extension().string();
    if (SameTextNoCase(extension, ".kvc")) AddKvcControlToLibrary(path, true);
    else if (SameTextNoCase(extension, ".kvp")) AddKvpPageToLibrary(path, true);
  }
}

// Finds the group with this caption below the library folder, or creates it at its place in
// alphabetical order. The library folder itself is created when needed.
wxTreeItemId CResourceView::LibraryGroup(const std::string& caption) {
  const wxTreeItemId library = FolderOf(kLibraryKind, true);
  wxTreeItemIdValue cookie;
  wxTreeItemId before;
  for (wxTreeItemId child = m_tree->GetFirstChild(library, cookie); child.IsOk();
       child = m_tree->GetNextChild(library, cookie)) {
    const std::string text(m_tree->GetItemText(child).utf8_str());
    if (SameTextNoCase(text, caption)) return child;
    // Remembers the first group that sorts after the caption. With groups A and C, a new B stops
    // at C and goes behind A; a new D finds none and is appended.
    if (!before.IsOk() && wxString::FromUTF8(text).CmpNoCase(wxString::FromUTF8(caption)) > 0) before = child;
  }
  wxTreeItemId group;
  if (!before.IsOk()) {
    group = m_tree->AppendItem(library, wxString::FromUTF8(caption), kImageFolder, -1, new CItemData(0));
  } else {
    const wxTreeItemId previous = m_tree->GetPrevSibling(before);
    group = previous.IsOk()
                ? m_tree->InsertItem(library, previous, wxString::FromUTF8(caption), kImageFolder, -1, new CItemData(0))
                : m_tree->PrependItem(library, wxString::FromUTF8(caption), kImageFolder, -1, new CItemData(0));
  }
  m_tree->Expand(library);
  return group;
}

bool CResourceView::AddKvcControlToLibrary(const std::string& path, bool quiet) {
  auto control = std::make_unique<CKvcControl>();
  if (!control->Read(path)) {
    if (!quiet) AfxMessageBox(S(63993), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Moving the unique_ptr does not move the control, so this reference stays usable as long as the
  // host keeps the object. It is read only after the host has returned a valid index.
  const CKvcControl& kept = *control;
  const int index = m_host.addControl ? m_host.addControl(std::move(control)) : -1;
  if (index < 0) return false;
  const int image = kept.m_requiresLoop ? kImageLibraryLoop : kImageLibrary;
  const std::pair<bool, unsigned> kinds[] = {{kept.m_single, 63898}, {kept.m_multiple, 63902}, {kept.m_numeric, 64135},
                                             {kept.m_open, 63472},   {kept.m_open2, 63472},    {kept.m_chapter, 63572}};
  // A control that suits several question kinds gets an item in each matching group. These items
  // carry the same control index, so they lead to one shared object.
  for (const auto& [suits, caption] : kinds) {
    if (!suits) continue;
    const wxTreeItemId group = LibraryGroup(S(caption));
    m_tree->AppendItem(group, wxString::FromUTF8(kept.GetName()), image, -1, new CItemData(index));
    m_tree->Expand(group);
  }
  return true;
}

// Pages are only handed to the host and get no item in the tree. With quiet set, a file that
// cannot be read is passed over without a message.
bool CResourceView::AddKvpPageToLibrary(const std::string& path, bool quiet) {
  auto page = std::make_unique<CKvxPage>();
  if (!page->Read(path)) {
    if (!quiet) AfxMessageBox(S(63993), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (m_host.addPage) m_host.addPage(std::move(page));
  return true;
}

// ---- questionnaire part ----

wxTreeItemId CResourceView::FindFolder(int kind) const {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); child.IsOk();
       child = m_tree->GetNextChild(m_tree->GetRootItem(), cookie))
    if (DataOf(*m_tree, child) == kind) return child;
  return {};
}

wxTreeItemId CResourceView::FolderOf(int kind, bool create) {
  // An existing folder is returned whatever create says; without create, a missing one gives an
  // invalid item.
  if (wxTreeItemId found = FindFolder(kind); found.IsOk() || !create) return found;
  // Folders stay in ascending kind order, the library last.
  const wxTreeItemId root = m_tree->GetRootItem();
  wxTreeItemIdValue cookie;
  wxTreeItemId previous;
  // Stops at the first folder of a higher kind, leaving previous on the one before it. With
  // folders 0 and 4 present, kind 2 goes behind 0; if the first folder is already higher, the new
  // one is put in front.
  for (wxTreeItemId child = m_tree->GetFirstChild(root, cookie); child.IsOk(); child = m_tree->GetNextChild(root, cookie)) {
    if (DataOf(*m_tree, child) > kind) break;
    previous = child;
  }
  const wxString caption = wxString::FromUTF8(S(FolderCaption(kind)));
  return previous.IsOk() ? m_tree->InsertItem(root, previous, caption, kImageFolder, -1, new CItemData(kind))
                         : m_tree->PrependItem(root, caption, kImageFolder, -1, new CItemData(kind));
}

void CResourceView::FillResources() {
  wxTreeItemIdValue cookie;
  // The folders are collected first and deleted afterwards, because deleting during the walk would
  // remove the item from which the next sibling is found. The library folder stays, since it does
  // not depend on the questionnaire.
  std::vector<wxTreeItemId> folders;
  for (wxTreeItemId child = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); child.IsOk();
       child = m_tree->GetNextChild(m_tree->GetRootItem(), cookie))
    if (DataOf(*m_tree, child) != kLibraryKind) folders.push_back(child);
  for (const wxTreeItemId& folder : folders) m_tree->Delete(folder);
  if (CQuestionnaire* q = Questionnaire())
    for (int i = 0; i < q->GetResourceCount(); ++i)
      if (!q->GetResource(i).IsDeleted()) InsertResourceItem(i);
}

// Chooses the icon. Types other than controls use their type number, limited to 0 to 7; controls
// are compared with the installed version, so the icon can change when only the library does.
int CResourceView::ResourceImage(int resource) const {
  CQuestionnaire* q = Questionnaire();
  if (!q || resource < 0 || resource >= q->GetResourceCount()) return 4;
  const CMediaResource& r = q->GetResource(resource);
  if (r.GetType() != CMediaResource::kKvc) return std::clamp<int>(r.GetType(), 0, 7);
  const auto* own = dynamic_cast<const CKvcControl*>(r.GetKvxObject());
  if (!own) return kImageOutdated;
  int installed = -1;
  // A control that the library does not have counts as newer, the same as one whose installed
  // version is lower.
  if (!m_host.findControlOfResource || !m_host.findControlOfResource(r, installed)) return kImageNewer;
  const CKvcControl* library = m_host.control ? m_host.control(installed) : nullptr;
  // The installed version stands on the left. Installed 2.0 against 2.1 in the questionnaire gives
  // -1, so the resource is shown as newer; installed 2.2 gives 1, so it is outdated.
  const int order = library ? CompareVersions(library->m_version, own->m_version) : -1;
  const bool loop = own->m_requiresLoop;
  if (order < 0) return loop ? kImageNewerLoop : kImageNewer;
  if (order == 0) return loop ? kImageUpToDateLoop : kImageUpToDate;
  return loop ? kImageOutdatedLoop : kImageOutdated;
}

std::string CResourceView::ItemTip(const wxTreeItemId& item) const {
  if (!item.IsOk()) return {};
  // The image decides how the item's number is read. Library items must be handled before the
  // questionnaire is consulted, because their number is not a resource index.
  const int image = m_tree->GetItemImage(item);
  const int data = DataOf(*m_tree, item);
  if (image == kImageFolder) return {};
  if (image == kImageLibrary || image == kImageLibraryLoop) {
    const CKvcControl* control = m_host.control ? m_host.control(data) : nullptr;
    return control ? Fill(64130, control->m_version) : std::string();
  }
  CQuestionnaire* q = Questionnaire();
  if (!q || data < 0 || data >= q->GetResourceCount()) return {};
  const CMediaResource& r = q->GetResource(data);
  const std::string version = r.GetKvxObject() ? r.GetKvxObject()->m_version : std::string();
  switch (image) {
    case kImageOutdated:
      return r.GetKvxObject() ? Fill(64128, version) : Fill(64126, r.GetPath());
    case kImageOutdatedLoop: return Fill(64128, version);
    case kImageNewer:
    case kImageNewerLoop: return Fill(64129, version);
    case kImageUpToDate: return Fill(64127, version);
    case kImageUpToDateLoop: return {};
    default: return r.GetPath();
  }
}

void CResourceView::InsertResourceItem(int resource) {
  CQuestionnaire* q = Questionnaire();
  // A resource that already has an item is left alone, so calling this twice adds no second row.
  // The deleted mark is not tested here; FillResources does that before calling.
  if (!q || resource < 0 || resource >= q->GetResourceCount() || FindResourceItem(resource).IsOk()) return;
  const CMediaResource& r = q->GetResource(resource);
  const wxTreeItemId folder = FolderOf(r.GetType(), true);
  m_tree->AppendItem(folder, wxString::FromUTF8(r.GetName()), ResourceImage(resource), -1, new CItemData(resource));
  m_tree->Expand(folder);
}

// A negative kind searches the folders of all resource kinds; otherwise only the folder of that
// kind is searched.
wxTreeItemId CResourceView::FindResourceItem(int resource, int kind) const {
  wxTreeItemIdValue outer;
  for (wxTreeItemId folder = m_tree->GetFirstChild(m_tree->GetRootItem(), outer); folder.IsOk();
       folder = m_tree->GetNextChild(m_tree->GetRootItem(), outer)) {
    const int folderKind = DataOf(*m_tree, folder);
    // Library items must stay out of the search: control 3 and resource 3 carry the same number.
    if (folderKind == kLibraryKind || (kind >= 0 && folderKind != kind)) continue;
    wxTreeItemIdValue inner;
    for (wxTreeItemId item = m_tree->GetFirstChild(folder, inner); item.IsOk(); item = m_tree->GetNextChild(folder, inner))
      if (DataOf(*m_tree, item) == resource) return item;
  }
  return {};
}

void CResourceView::RemoveResourceItem(int resource, int kind) {
  if (wxTreeItemId item = FindResourceItem(resource, kind); item.IsOk()) m_tree->Delete(item);
}

void CResourceView::RefreshResource(int resource) {
  // Updates the row in place, which keeps its selection and position. The row also stays in its
  // present folder; ReloadResource is the one that moves it when the type has changed.
  if (wxTreeItemId item = FindResourceItem(resource); item.IsOk()) {
    if (CQuestionnaire* q = Questionnaire()) m_tree->SetItemText(item, wxString::FromUTF8(q->GetResource(resource).GetName()));
    m_tree->SetItemImage(item, ResourceImage(resource));
  } else {
    InsertResourceItem(resource);
  }
}

void CResourceView::Redraw() {
  CQuestionnaire* q = Questionnaire();
  wxTreeItemIdValue outer;
  for (wxTreeItemId folder = m_tree->GetFirstChild(m_tree->GetRootItem(), outer); q && folder.IsOk();
       folder = m_tree->GetNextChild(m_tree->GetRootItem(), outer)) {
    if (DataOf(*m_tree, folder) == kLibraryKind) continue;
    wxTreeItemIdValue inner;
    for (wxTreeItemId item = m_tree->GetFirstChild(folder, inner); item.IsOk(); item = m_tree->GetNextChild(folder, inner)) {
      const int resource = DataOf(*m_tree, item);
      if (resource < 0 || resource >= q->GetResourceCount()) continue;
      const wxString name = wxString::FromUTF8(q->GetResource(resource).GetName());
      // Text and image are written only where they differ. Rows are neither added nor removed
      // here, so this suits changes of names and versions, not of the set of resources.
      if (m_tree->GetItemText(item) != name) m_tree->SetItemText(item, name);
      if (const int image = ResourceImage(resource); m_tree->GetItemImage(item) != image) m_tree->SetItemImage(item, image);
    }
  }
  m_tree->Refresh();
}

void CResourceView::ReloadResource(int resource) {
  // The removal searches all resource folders, so it finds the row even under an old type. The
  // insertion then uses the present type and appends the row at the end of that folder.
  RemoveResourceItem(resource);
  InsertResourceItem(resource);
}

// Takes ownership of the resource and returns its new index, or -1 when there is no questionnaire,
// no resource or the file cannot be read. In these cases nothing has been added and no undo step
// exists.
int CResourceView::AddResource(std::unique_ptr<CMediaResource> resource, bool readFile) {
  CQuestionnaire* q = Questionnaire();
  if (!q || !resource) return -1;
  if (readFile) {
    // The file travels inside the questionnaire; one that cannot be read is refused.
    const std::string folder = files::FolderOf(resource->GetPath());
    if (!resource->ReadToMemory(folder)) {
      AfxMessageBox(resource->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
      return -1;
    }
  }
  const int index = q->AddResource(std::move(resource));
  InsertResourceItem(index);
  if (m_host.showTab) m_host.showTab();
  // The undo record holds the state before the change. The resource did not exist then, which an
  // empty resource marked as deleted stands for.
  auto before = std::make_unique<CMediaResource>();
  before->SetDeleted(true);
  if (m_host.addUndoAction)
    m_host.addUndoAction(std::make_unique<CScreenAction>(CScreenAction::kMedia, std::move(before), index));
  return index;
}

namespace {
// Returns false when the dialog is cancelled or, with mustExist, when the file is not there. Only
// the first chosen path is used, and path is meant to be read only after true.
bool AskFile(unsigned filter, bool mustExist, std::string& path) {
  ui::FileDialogRequest request;
  request.open = true;
  request.filter = S(filter);
  std::vector<std::string> paths;
  if (!ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
  path = paths.front();
  if (mustExist && !files::FileExists(path)) {
    AfxMessageBox(Fill(63660, path), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}
std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
}  // namespace

bool CResourceView::InsertFileResource(std::int16_t kind) {
  // Kinds 0 to 3 have their own file filter; any other kind gets the last one.
  const unsigned filter = kind == 0 ? 64390 : kind == 1 ? 63498 : kind == 2 ? 64391 : kind == 3 ? 63971 : 63975;
  std::string path;
  return AskFile(filter, true, path) && AddFileResource(path, kind);
}

bool CResourceView::InsertKvcResource() {
  std::string path;
  return AskFile(63991, true, path) && AddFileResource(path, CMediaResource::kKvc);
}

bool CResourceView::InsertKvpResource() {
  std::string path;
  return AskFile(64187, true, path) && AddFileResource(path, CMediaResource::kKvp);
}

bool CResourceView::InsertKsxResource() {
  std::string path;
  // The file need not exist here, in contrast to the other inserts. AddFileResource accordingly
  // does not read the content for this kind.
  return AskFile(64267, false, path) && AddFileResource(path, CMediaResource::kKsx);
}

// Builds the resource completely before AddResource sees it, so a failure on the way drops it and
// leaves the questionnaire unchanged. The name argument counts only for kinds other than controls
// and pages, which bring their own name.
bool CResourceView::AddFileResource(const std::string& path, std::int16_t kind, const std::string& name) {
  auto resource = std::make_unique<CMediaResource>();
  resource->m_type = kind;
  resource->SetPath(path);
  const std::string temp = m_host.tempFolder ? m_host.tempFolder() : std::string();
  if (kind == CMediaResource::kKvc) {
    // The content is read before the object is prepared, and the object must exist before its name
    // is taken below. The short-circuit keeps that order, and both failures leave their message in
    // the resource.
    if (!resource->ReadToMemory(files::FolderOf(path)) || !resource->PrepareKvxObject(temp)) {
      AfxMessageBox(resource->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    resource->SetName(resource->GetKvxObject()->GetName());
    return AddResource(std::move(resource), false) >= 0;
  }
  if (kind == CMediaResource::kKvp) {
    // A separate page object reads the file first, so a bad page is refused with its own message.
    // It also supplies the name of the resource.
    CKvxPage check;
    if (!check.Read(path, temp)) {
      AfxMessageBox(check.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    resource->SetName(check.GetName());
    if (!resource->ReadToMemory(files::FolderOf(path)) || !resource->PrepareKvxObject(temp)) {
      AfxMessageBox(resource->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    return AddResource(std::move(resource), false) >= 0;
  }
  resource->SetName(name.empty() ? FileNameOf(path) : name);
  // The second argument asks AddResource to read the file. The two kinds handled above pass false
  // because their content is already in memory.
  return AddResource(std::move(resource), kind != CMediaResource::kKsx) >= 0;
}

// ---- commands ----

wxTreeItemId CResourceView::Caret() const {
  // The focused item comes first, and the first selected one is used only when nothing has the
  // focus. The result may still be invalid or a folder, so callers check it.
  wxTreeItemId item = m_tree->GetFocusedItem();
  if (!item.IsOk()) {
    wxArrayTreeItemIds selected;
    if (m_tree->GetSelections(selected) > 0) item = selected[0];
  }
  return item;
}

bool CResourceView::IsResourceItem(const wxTreeItemId& item) const {
  // The root has to be excluded by name: it was added without an image and would otherwise pass
  // the image test below.
  if (!item.IsOk() || item == m_tree->GetRootItem()) return false;
  const int image = m_tree->GetItemImage(item);
  return image != kImageFolder && image != kImageLibrary && image != kImageLibraryLoop;
}

int CResourceView::CaretResource() const {
  const wxTreeItemId item = Caret();
  return IsResourceItem(item) ? DataOf(*m_tree, item) : -1;
}

// Serves both the menu states and OnCommand, so a command shown as greyed cannot run either.
// Unknown ids are disabled.
bool CResourceView::IsCommandEnabled(unsigned id) const {
  const wxTreeItemId caret = Caret();
  const int image = caret.IsOk() ? m_tree->GetItemImage(caret) : -1;
  switch (id) {
    case 33099: case 32812: case 32815: case 32816: case 33056: case 33057: case 33101: case 33117: case 33125:
      // Inserting needs a questionnaire to insert into. 33099 stays enabled without one, and
      // CheckFiles then finds no missing files.
      return Questionnaire() != nullptr || id == 33099;
    case 33064: case 33066: case 33105:
      return IsResourceItem(caret) &&
             (image == 5 || image == 6 || image == 8 || image == 9 || image == 12 || image == 13 || image == 14);
    case 32813:
      return IsResourceItem(caret);
    case 32814:
      return IsResourceItem(caret) && m_host.openResource != nullptr;
    case 32916:
      return IsResourceItem(caret) && m_host.editResource != nullptr;
    default:
      return false;
  }
}

void CResourceView::OnCommand(unsigned id) {
  // The state is tested again at execution, because a command can arrive by a way other than a
  // menu whose items were just updated.
  if (!IsCommandEnabled(id)) return;
  switch (id) {
    case 33099: CheckFiles(); break;
    case 32812: InsertFileResource(CMediaResource::kPicture); break;
    case 32815: InsertFileResource(CMediaResource::kSound); break;
    case 32816: InsertFileResource(CMediaResource::kVideo); break;
    case 33056: InsertFileResource(CMediaResource::kObject); break;
    case 33057: InsertFileResource(CMediaResource::kOther); break;
    case 33101: InsertKvcResource(); break;
    case 33117: InsertKvpResource(); break;
    case 33125: InsertKsxResource(); break;
    case 33064: UpdateLibrary(); break;
    case 33066: UpdateControlFromLibrary(); break;
    case 33105: ReloadControl(); break;
    case 32813: DeleteResources(); break;
    case 32814: OpenResource(); break;
    case 32916: EditResource(); break;
    default: break;
  }
}

void CResourceView::ShowContextMenu(const wxPoint& at) {
  wxMenu menu;
  // If no menu can be built, nothing is shown. Otherwise the items get their states here from the
  // caret as it is now, so the caret must be set before this call.
  if (!ui::BuildPopupMenu(menu, platform::strings::CommandTable(), 211, 0)) return;
  for (wxMenuItem* item : menu.GetMenuItems())
    if (!item->IsSeparator()) item->Enable(IsCommandEnabled(ui::CommandId(item->GetId())));
  // The position comes in screen coordinates, while the popup is placed relative to this pane.
  ui::PopupAndRun(*this, menu, ScreenToClient(at));
}

void CResourceView::OpenResource() {
  const int resource = CaretResource();
  if (resource >= 0 && m_host.openResource) m_host.openResource(resource);
}

void CResourceView::EditResource() {
  const int resource = CaretResource();
  // The dialog may rename the resource or give it another file (a control's version with it).
  if (resource >= 0 && m_host.editResource && m_host.editResource(resource)) RefreshResource(resource);
}

void CResourceView::CheckFiles() {
  // The old selection is cleared because the new one is the result: afterwards exactly the rows
  // with missing files are selected, which shows the user where to look.
  m_tree->UnselectAll();
  int missing = 0;
  if (CQuestionnaire* q = Questionnaire())
    for (int i = 0; i < q->GetResourceCount(); ++i) {
      const CMediaResource& r = q->GetResource(i);
      if (r.IsDeleted() || files::FileExists(r.GetPath())) continue;
      ++missing;
      if (wxTreeItemId item = FindResourceItem(i); item.IsOk()) m_tree->SelectItem(item, true);
    }
  if (missing > 0) AfxMessageBox(Fill(64086, std::to_string(missing)), MB_OK | MB_ICONINFORMATION);
  else AfxMessageBox(S(63520), MB_OK | MB_ICONINFORMATION);
}

void CResourceView::DeleteResources() {
  CQuestionnaire* q = Questionnaire();
  if (!q) return;
  wxArrayTreeItemIds selected;
  m_tree->GetSelections(selected);
  // Indexes are collected before the rows go, because the tree item ids become invalid as soon as
  // their items are deleted. Folders and library controls in the selection are left out.
  std::vector<int> resources;
  for (const wxTreeItemId& item : selected)
    if (IsResourceItem(item) && DataOf(*m_tree, item) >= 0) resources.push_back(DataOf(*m_tree, item));
  ObArray<CObjet> records;
  for (int resource : resources) {
    CMediaResource* live = q->GetAdrResource(resource);
    if (!live || live->IsDeleted()) continue;
    // The copy is made before the deleted mark is set, so the undo record holds the resource as it
    // was. Marking instead of erasing keeps the remaining collected indexes right.
    records.push_back(
        std::make_unique<CScreenAction>(CScreenAction::kMedia, std::make_unique<CMediaResource>(*live), resource));
    live->SetDeleted(true);
    if (m_host.closeMediaView) m_host.closeMediaView(resource);
    RemoveResourceItem(resource);
  }
  // If nothing was deleted, no undo step is added. Otherwise the records go into a single group:
  // three deleted resources are one step with three records.
  if (records.empty()) return;
  if (m_host.addUndoAction)
    m_host.addUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  // A deleted page extension takes its rows out of the property pane.
  if (m_host.refreshProperties) m_host.refreshProperties();
}

void CResourceView::ReloadControl() {
  const int resource = CaretResource();
  CQuestionnaire* q = Questionnaire();
  CMediaResource* r = q ? q->GetAdrResource(resource) : nullptr;
  if (!r) return;
  if (!r->PrepareKvxObject(m_host.tempFolder ? m_host.tempFolder() : std::string()))
    AfxMessageBox(r->GetLastError(), MB_OK | MB_ICONEXCLAMATION);
  // Done after a failure too, because the icon and the properties depend on the object the
  // resource has now.
  RefreshResource(resource);
  if (m_host.refreshProperties) m_host.refreshProperties();
}

// The library file belonging to a resource has the same file name in the control folder.
// UpdateControlFromLibrary reads from this path when the control is installed, and UpdateLibrary
// writes to it.
std::string CResourceView::LibraryTarget(const CMediaResource& resource) const {
  return files::WithSeparator(m_host.kvcFolder ? m_host.kvcFolder() : std::string()) + resource.GetFileName();
}

bool CResourceView::CopyReplacing(const CMediaResource& resource, const std::string& target) {
  // The questionnaire's own copy of the file first: the path may name a file long gone.
  std::string bytes = resource.GetMemory();
  // Empty memory is taken to mean that no copy is held, and only then is the file at the path
  // read. If that fails too, the target is not touched.
  if (bytes.empty() && !files::ReadFile(resource.GetPath(), bytes)) return false;
  return files::WriteFileAtomic(target, bytes);
}

// Brings the installed version into the questionnaire. If the library does not have the control,
// the direction is reversed and the user is asked whether to add the questionnaire's control to
// the library.
void CResourceView::UpdateControlFromLibrary() {
  const int resource = CaretResource();
  CQuestionnaire* q = Questionnaire();
  CMediaResource* r = q ? q->GetAdrResource(resource) : nullptr;
  if (!r) return;
  int installed = -1;
  if (m_host.findControlOfResource && m_host.findControlOfResource(*r, installed)) {
    const int image = ResourceImage(resource);
    // Replacing a newer control with an older one needs consent, and No is the default button. A
    // control that the library has in the same or a higher version is replaced without a question.
    if ((image == kImageNewer || image == kImageNewerLoop) &&
        AfxMessageBox(S(64010), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
      return;
    const std::string source = LibraryTarget(*r);
    const std::string copy =
        files::WithSeparator(m_host.tempFolder ? m_host.tempFolder() : std::string()) + r->GetFileName();
    // The new file and its description are made on a copy: a failure leaves the resource as it was.
    CMediaResource updated(*r);
    std::string bytes;
    if (!files::ReadFile(source, bytes) || !files::WriteFileAtomic(copy, bytes)) {
      AfxMessageBox(Fill(63660, copy), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    updated.SetPath(copy);
    updated.SetMemory(bytes);
    if (!updated.PrepareKvxObject(m_host.tempFolder ? m_host.tempFolder() : std::string())) {
      AfxMessageBox(updated.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // Must come before the assignment below, since the undo record copies the resource as it still
    // is. All steps that can stop the update with a message are already done by now.
    if (m_host.addUndoAction)
      m_host.addUndoAction(
          std::make_unique<CScreenAction>(CScreenAction::kMedia, std::make_unique<CMediaResource>(*r), resource));
    *r = updated;
    r->PrepareKvxObject(m_host.tempFolder ? m_host.tempFolder() : std::string());
    RefreshResource(resource);
    if (m_host.refreshProperties) m_host.refreshProperties();
    return;
  }
  if (AfxMessageBox(S(64009), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const std::string target = LibraryTarget(*r);
  // Only the library folder changes on this path, not the resource, so no undo step is recorded.
  if (!CopyReplacing(*r, target)) {
    AfxMessageBox(Fill(63660, target), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  AddKvcControlToLibrary(target, true);
  RefreshResource(resource);
}

// Works in the opposite direction to UpdateControlFromLibrary: the file of the caret resource goes
// into the library folder. Controls and pages take different ways, because pages have no version
// check and no icon state.
void CResourceView::UpdateLibrary() {
  const int resource = CaretResource();
  CQuestionnaire* q = Questionnaire();
  CMediaResource* r = q ? q->GetAdrResource(resource) : nullptr;
  if (!r) return;
  const std::string target = LibraryTarget(*r);
  if (r->GetType() == CMediaResource::kKvp) {
    if (!CopyReplacing(*r, target)) AfxMessageBox(Fill(63660, target), MB_OK | MB_ICONEXCLAMATION);
    else AddKvpPageToLibrary(target, false);
    return;
  }
  int installed = -1;
  // A control that is not installed yet can replace no known one, so it is copied without a
  // question. The refresh afterwards lets its icon reflect the new library state.
  if (!m_host.findControlOfResource || !m_host.findControlOfResource(*r, installed)) {
    if (!CopyReplacing(*r, target)) AfxMessageBox(Fill(63660, target), MB_OK | MB_ICONEXCLAMATION);
    else AddKvcControlToLibrary(target, true);
    RefreshResource(resource);
    return;
  }
  if (!r->GetKvxObject()) {
    AfxMessageBox(S(63993), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int image = ResourceImage(resource);
  // Overwriting is free of questions only when the questionnaire has the newer control. With 1.2
  // here and 1.3 installed the icon is outdated, so the user must agree first, with No as the
  // default.
  if (image != kImageNewer && image != kImageNewerLoop &&
      AfxMessageBox(S(64011), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  if (!CopyReplacing(*r, target)) {
    AfxMessageBox(Fill(63660, target), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CKvcControl* control = m_host.control ? m_host.control(installed) : nullptr;
  CKvcControl reread;
  // The file just written is read into a separate object first, so a failed read leaves the loaded
  // control as it was. On success its contents are assigned in place: the control's index stays
  // the same, and library rows that carry it show the new version in their tip.
  if (!control || !reread.Read(target)) {
    AfxMessageBox(S(63993), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  *control = reread;
  RefreshResource(resource);
}

}  // namespace duvodi
