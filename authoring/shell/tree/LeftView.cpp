/*
 * Runs the questionnaire's tree pane and turns edits made in it into document changes with undo
 * records. Tree items carry a key: 0 and up is a question index, -2 and down a routing (-r - 2),
 * and kEndPlaceholder the last top-level item. In question mode order and nesting live in the
 * tree, and WriteTreeLevels writes them back to the questions. Edits check IsEditing, record the
 * state before the change, apply it and Push the record. OnSelectionChanged then refills the
 * shortcut box, the kind buttons and the right pane from the caret item.
 */
#include "authoring/shell/tree/LeftView.h"

#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/wrapsizer.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_set>

#include "authoring/export/RoutingDescription.h"
#include "authoring/library/TemplateParameters.h"
#include "authoring/properties/RevisionDlg.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/TreePosition.h"
#include "authoring/views/MultiTree.h"
#include "authoring/document/QuestionClipboard.h"
#include "authoring/shell/tree/QuestionnaireCheck.h"
#include "authoring/document/QuestionnaireUtility.h"
#include "authoring/document/StructurePaste.h"
#include "authoring/views/UtilArbre.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/script/MasqueLanguage.h"
#include "nuvcmn/script/QuestionRename.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Timers.h"

namespace duvodi {

namespace {

using platform::ui::BindCommand;
using platform::ui::BindUpdate;
using platform::ui::CCmdUI;

constexpr unsigned kAskDeleteSubItems = 63548;
constexpr unsigned kAskDelete = 63549;
constexpr unsigned kCopyFailed = 63550;
constexpr unsigned kPasteFailed = 63551;
constexpr unsigned kShortcutEmpty = 63611;
constexpr unsigned kRevisionHistory = 32929;
constexpr unsigned kShortcutTaken = 63612;
constexpr unsigned kStructurePasteFailed = 64000;
constexpr const char* kTemplateNotFilled =
    "Ce fragment de bibliothèque est un modèle à paramètres. Leur saisie n'est pas encore possible "
    "dans ce programme : le fragment n'est pas inséré.";

wxString Text(unsigned id) { return wxString::FromUTF8(platform::strings::LoadString(id)); }

// The routings whose action names a question (a jump, "ne pas poser", a
// value set, ...): those show at their target, a jump to the end under the
// end item.
bool NamesTarget(const CFiltre& routing) {
  switch (routing.GetTypeFiltre()) {
    case 0: case 1: case 3: case 4: case 5: case 11: case 13: case 15: case 17: case 18: case 19: case 22: case 23:
      return true;
    default:
      return false;
  }
}

// The question id a routing shows under with the tree's display: its start
// (1) or its target (2, -1 for the end; one that names no question, a
// message or a script, stays at its start); none when it shows nowhere.
std::optional<std::int32_t> ShownUnder(const CFiltre& routing, int display) {
  // With display 2, a routing from question id 12 to id 30 whose type NamesTarget lists shows
  // under 30; any other type shows under 12. A display other than 1 or 2 hides all routings, and a
  // deleted one shows nowhere.
  if (routing.IsDeleted() || (display != 1 && display != 2)) return std::nullopt;
  if (display == 2 && NamesTarget(routing)) return routing.GetCodeQuestionArrivee();
  return routing.GetCodeQuestionDepart();
}

// Only the first %s is replaced, as plain text, so percent signs in the value do no harm. A string
// without %s comes back unchanged and the value is lost.
std::string Format1(unsigned id, const std::string& value) {
  std::string text = platform::strings::LoadString(id);
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// The pane's own button icons (180 to 185), drawn here so that they show
// the same on every desktop: arrows, a plus and a cross.
enum class PaneIcon { Left, Right, Up, Down, Insert, Delete };

wxBitmap DrawPaneIcon(PaneIcon icon) {
  constexpr int kSize = 16;
  wxImage image(kSize, kSize);
  // Every pixel starts fully transparent, and `dot` makes opaque just those it paints, so the
  // button's own background shows around the shape.
  image.InitAlpha();
  for (int x = 0; x < kSize; ++x)
    for (int y = 0; y < kSize; ++y) image.SetAlpha(x, y, 0);
  auto dot = [&](int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    // Shapes may run past the 16 by 16 area at their ends; wxImage must not be written outside its
    // size, so such points are dropped here.
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    image.SetRGB(x, y, r, g, b);
    image.SetAlpha(x, y, 255);
  };
  switch (icon) {
    case PaneIcon::Up:
    case PaneIcon::Down:
      // A triangle seven rows high: row 0 covers columns 7 and 8, row 6 covers 1 to 14. For Up it
      // starts at y 3 and widens downwards, for Down at y 12 and widens upwards; Left and Right do
      // the same with x and y exchanged.
      for (int row = 0; row < 7; ++row)
        for (int x = 7 - row; x <= 8 + row; ++x) dot(x, icon == PaneIcon::Up ? 3 + row : 12 - row, 0x20, 0x50, 0xA0);
      break;
    case PaneIcon::Left:
    case PaneIcon::Right:
      for (int column = 0; column < 7; ++column)
        for (int y = 7 - column; y <= 8 + column; ++y)
          dot(icon == PaneIcon::Left ? 3 + column : 12 - column, y, 0x20, 0x50, 0xA0);
      break;
    case PaneIcon::Insert:
      for (int i = 2; i < 14; ++i)
        for (int w = 6; w <= 9; ++w) {
          dot(i, w, 0x20, 0x80, 0x30);
          dot(w, i, 0x20, 0x80, 0x30);
        }
      break;
    case PaneIcon::Delete:
      // Two diagonals, each three pixels wide: w moves the point one pixel to either side.
      for (int i = 2; i < 14; ++i)
        for (int w = -1; w <= 1; ++w) {
          dot(i + w, i, 0xC0, 0x20, 0x20);
          dot(15 - i + w, i, 0xC0, 0x20, 0x20);
        }
      break;
  }
  return wxBitmap(image);
}

}  // namespace

// The tree's side of a drag from another window.
class CLeftView::CQuestionDrop : public platform::ui::CDropHandler {
 public:
  explicit CQuestionDrop(CLeftView& view) : m_view(view) {}
  unsigned OnDragOver(const std::vector<unsigned>&, int x, int y, unsigned, unsigned allowed) override {
    if (!m_view.IsEditing()) return platform::ui::DROPEFFECT_NONE;
    int flags = 0;
    const wxTreeItemId item = m_view.m_tree->HitTest(wxPoint(x, y), flags);
    // The highlight is touched only when the pointer reaches another item, since this is called
    // again and again during a drag. An invalid item, off all rows, just takes the old highlight
    // away.
    if (item != m_view.m_dropHighlight) {
      if (m_view.m_dropHighlight.IsOk()) m_view.m_tree->SetItemDropHighlight(m_view.m_dropHighlight, false);
      if (item.IsOk()) m_view.m_tree->SetItemDropHighlight(item, true);
      m_view.m_dropHighlight = item;
    }
    m_view.StartScrollTimer();
    // The tree only ever copies. If the source does not allow a copy, the result is no effect and
    // the drop is refused.
    return allowed & platform::ui::DROPEFFECT_COPY;
  }
  void OnDragLeave() override { Clear(); }
  bool OnDrop(const platform::ui::CDragData& data, unsigned, int x, int y) override {
    // The highlight goes before the insertion, while the highlighted item is certainly still in
    // the tree.
    Clear();
    const std::vector<std::uint8_t>* block = data.Get(QuestionClipboardFormat());
    return block && m_view.DropQuestions(*block, wxPoint(x, y));
  }

 private:
  void Clear() {
    if (m_view.m_dropHighlight.IsOk()) m_view.m_tree->SetItemDropHighlight(m_view.m_dropHighlight, false);
    m_view.m_dropHighlight = wxTreeItemId();
    // The scroll timer is shared with drags that start in this tree, so it keeps running while one
    // of those is under way.
    if (!m_view.m_dragging) m_view.StopScrollTimer();
  }
  CLeftView& m_view;
};

// The order matters: the tree and the other controls must exist before anything refers to them,
// and the timers before a drag can start one. The view registers with the document and only then
// fills itself, with everything that a fill touches in place.
CLeftView::CLeftView(wxWindow* parent, CQuestionnaireDocument& document)
    : wxPanel(parent, wxID_ANY), m_document(document), m_icons(std::make_unique<CUtilArbre>()) {
  BuildControls();
  BindCommands();
  m_timers = std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) { OnScrollTimer(id); });
  m_document.Views().AddView(*this);
  OnUpdate();
}

// Answers requests sent to all views. The hint decides which type update.object is cast to, so a
// sender must pass exactly the object that belongs to its hint; nothing here can check it.
void CLeftView::OnUpdate(platform::ui::CDocumentView*, const platform::ui::CViewUpdate& update) {
  using Document = CQuestionnaireDocument;
  switch (update.hint) {
    case Document::kHintApplyTreePositions: {
      auto& hint = *static_cast<Document::STreePositionsHint*>(update.object);
      // A view only ever clears the flag, so one failure among several views is kept; the sender
      // has to set it to true beforehand.
      if (!ApplyTreePositions(hint.positions)) hint.applied = false;
      break;
    }
    case Document::kHintSelectQuestion: SelectTreeItem(*static_cast<int*>(update.object)); break;
    case Document::kHintOrderQuestions: {
      auto& hint = *static_cast<Document::SOrderHint*>(update.object);
      // The first view whose tree shows the main questionnaire gives the order and marks the hint
      // as done. Later views leave it alone, as does one showing something else or nothing.
      if (hint.ordered || !m_shown || m_shown != Main()) break;
      WriteTreeLevels(*Main(), hint.target, hint.order);
      hint.ordered = true;
      break;
    }
    default: break;
  }
}

// The members die before the base class destroys the child windows. So the tree is first cut off
// from the drop handler and from the image list, both owned by members here, and the document is
// told to stop notifying this view.
CLeftView::~CLeftView() {
  platform::ui::RevokeDropTarget(*m_tree);
  m_document.Views().RemoveView(*this);
  m_tree->SetImageList(nullptr);
}

// Template 353's buttons are 14 dialog units square.
wxSize CLeftView::ButtonSize() const { return ConvertDialogToPixels(wxSize(14, 14)); }

void CLeftView::BuildControls() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_shortcut = new wxTextCtrl(this, kShortcutBox, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  m_shortcut->SetMaxLength(50);
  sizer->Add(m_shortcut, 0, wxEXPAND | wxALL, 1);

  // The row wraps rather than push buttons out of a narrow pane.
  auto* buttons = new wxWrapSizer(wxHORIZONTAL);
  auto questionIcons = CUtilArbre::InitQuestionImages();
  // Position k in these arrays is also the element kind: the buttons' ids, SetKind(k) and
  // m_kindFlags[k] all rely on it. Changing the order here alone would put the wrong picture on a
  // kind.
  const int kindImage[3] = {1, 0, 8};
  const unsigned kindTip[3] = {63547, 63545, 63546};
  for (int k = 0; k < 3; ++k) {
    m_kinds[k] = new wxBitmapToggleButton(this, kKindChapter + k, questionIcons->GetBitmap(kindImage[k]),
                                          wxDefaultPosition, ButtonSize(), wxBU_EXACTFIT);
    m_kinds[k]->SetToolTip(Text(kindTip[k]));
    buttons->Add(m_kinds[k], 0, wxRIGHT, 1);
    m_kinds[k]->Bind(wxEVT_TOGGLEBUTTON, [this, k](wxCommandEvent&) { SetKind(static_cast<std::int16_t>(k)); });
  }
  buttons->AddSpacer(4);
  struct Button { int id; PaneIcon icon; unsigned tip; void (CLeftView::*handler)(); };
  // A null handler marks the insert button: InsertNewQuestion takes arguments and cannot be held
  // as a plain member pointer of this type, so the loop below binds it by itself.
  const Button list[] = {
      {kMoveUp, PaneIcon::Up, 63773, &CLeftView::OnMoveUp},
      {kMoveDown, PaneIcon::Down, 63774, &CLeftView::OnMoveDown},
      {kShiftLeft, PaneIcon::Left, 63771, &CLeftView::OnShiftLeft},
      {kShiftRight, PaneIcon::Right, 63772, &CLeftView::OnShiftRight},
      {kInsert, PaneIcon::Insert, 63775, nullptr},
      {kDelete, PaneIcon::Delete, 63776, &CLeftView::OnDeleteItems},
  };
  for (const Button& b : list) {
    auto* button =
        new wxBitmapButton(this, b.id, DrawPaneIcon(b.icon), wxDefaultPosition, ButtonSize(), wxBU_EXACTFIT);
    button->SetToolTip(Text(b.tip));
    buttons->Add(button, 0, wxRIGHT, 1);
    if (b.handler)
      button->Bind(wxEVT_BUTTON, [this, h = b.handler](wxCommandEvent&) { (this->*h)(); });
    else
      button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { InsertNewQuestion(nuv::kElementQuestion, "", true); });
  }
  sizer->Add(buttons, 0, wxALL, 1);

  m_tree = new CMultiTree(this, kTreeId);
  // The tree keeps keys and asks here for the text and picture of each, so a renamed or changed
  // question needs only its items decorated again.
  m_tree->m_look = [this](std::int32_t key) { return LookOf(key); };
  m_icons->SetTreeImageList(*m_tree);
  m_questionDrop = std::make_unique<CQuestionDrop>(*this);
  platform::ui::RegisterDropTarget(*m_tree, *m_questionDrop, {QuestionClipboardFormat()});
  sizer->Add(m_tree, 1, wxEXPAND | wxALL, 1);
  SetSizer(sizer);

  m_shortcut->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnShortcutChanged(); });
  m_shortcut->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    // Enter adds a question after the caret one, but a shortcut that was just refused is told
    // first and nothing is inserted.
    if (!RefuseTypedShortcut()) InsertNewQuestion(nuv::kElementQuestion, "", false);
  });
  m_shortcut->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    // Not inside the focus change: the message box takes the focus itself.
    if (m_refusedShortcut) CallAfter([this] { RefuseTypedShortcut(); });
  });
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnSelectionChanged(); });
  // A click on the question already at the caret changes no selection: the
  // box takes the focus back from the tree all the same, as after a click on
  // any other question (only a second click quick enough to make a double
  // click used to give it back).
  m_tree->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    // The tree still needs the click for its own handling; without the skip it would not see the
    // button go up.
    e.Skip();
    int flags = 0;
    const wxTreeItemId item = m_tree->HitTest(e.GetPosition(), flags);
    if (!item.IsOk() || !(flags & wxTREE_HITTEST_ONITEM) || item != m_tree->GetFocusedItem()) return;
    const int question = GetSelectedQuestion();
    if (question < 0) return;
    CallAfter([this, question] {
      if (GetSelectedQuestion() == question && IsShownOnScreen() && m_shortcut->IsEnabled() &&
          wxWindow::FindFocus() == m_tree)
        FocusShortcut();
    });
  });
  m_tree->Bind(wxEVT_TREE_BEGIN_DRAG, [this](wxTreeEvent& e) {
    BeginDrag(e.GetItem());
    // wxWidgets vetoes a tree drag unless it is allowed here. BeginDrag leaves m_dragging false
    // for the end item, so that one cannot be dragged.
    if (m_dragging) e.Allow();
  });
  m_tree->Bind(wxEVT_TREE_END_DRAG, [this](wxTreeEvent& e) {
    if (!m_dragging) return;
    // EndDrag clears m_dragged, so the item is saved first. For a drop outside the tree it is put
    // back for a moment, because OfferDragToWindow and HandOverDrag read it from the member.
    wxTreeItemId dragged = m_dragged;
    const wxPoint screen = m_tree->ClientToScreen(e.GetPoint());
    EndDrag();
    if (m_tree->GetClientRect().Contains(e.GetPoint())) {
      // A drop inside the tree but below the last row changes nothing.
      if (e.GetItem().IsOk()) DropOnItem(dragged, e.GetItem());
      return;
    }
    m_dragged = dragged;
    // The question goes to the window that accepted it, which may be a
    // parent of the one under the pointer.
    wxWindow* accepting = nullptr;
    if (wxWindow* window = wxFindWindowAtPoint(screen); window && OfferDragToWindow(window, &accepting) && accepting)
      HandOverDrag(accepting);
    m_dragged = wxTreeItemId();
  });
  m_tree->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& e) {
    wxTreeItemId item = e.GetItem();
    // A right click on an item outside the selection selects that item alone; inside a multiple
    // selection the selection stays, so that the menu acts on all of it.
    if (item.IsOk() && !m_tree->IsSelected(item)) m_tree->SelectOnly(item);
    ShowContextMenu(m_tree->ClientToScreen(e.GetPoint()));
  });
  // The hook sees a key before the focused child does, which lets OnKey take arrows and clipboard
  // keys away from the shortcut box.
  Bind(wxEVT_CHAR_HOOK, &CLeftView::OnKey, this);
  // Letters never search the tree: they go to the caret question's box.
  m_tree->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
    const wxChar typed = e.GetUnicodeKey();
    // Control characters and keys with modifiers go on to the tree as usual; only printable
    // characters are redirected.
    if (typed == WXK_NONE || typed < 32 || typed == 127 || e.HasModifiers()) {
      e.Skip();
      return;
    }
    if (GetSelectedQuestion() < 0 || !m_shortcut->IsEnabled()) return;
    // FocusShortcut selects the whole text, so the letter emulated next replaces the old shortcut
    // and does not extend it.
    FocusShortcut();
    m_shortcut->EmulateKeyPress(e);
  });
}

void CLeftView::FocusShortcut() {
  m_shortcut->SetFocus();
  m_shortcut->SelectAll();
}

void CLeftView::BindCommands() {
  // Shared by the commands that need nothing but an editable questionnaire; those that depend on
  // the caret or the clipboard have their own update handlers.
  auto mode0 = [this](CCmdUI& ui) { ui.Enable(IsEditing()); };
  BindCommand(*this, ID_INSERT, [this] { InsertNewQuestion(nuv::kElementQuestion, "", true); });
  BindUpdate(*this, ID_INSERT, mode0);
  BindCommand(*this, ID_DELETE, [this] { OnDeleteItems(); });
  BindUpdate(*this, ID_DELETE, [this](CCmdUI& ui) {
    wxTreeItemId caret = m_tree->GetFocusedItem();
    ui.Enable(IsEditing() && caret.IsOk() && GetKey(caret) != kEndPlaceholder);
  });
  BindCommand(*this, platform::ui::ID_EDIT_CUT, [this] { OnEditCut(); });
  BindCommand(*this, platform::ui::ID_EDIT_COPY, [this] { OnEditCopy(); });
  BindCommand(*this, platform::ui::ID_EDIT_PASTE, [this] { OnEditPaste(); });
  BindUpdate(*this, platform::ui::ID_EDIT_PASTE, [this](CCmdUI& ui) { ui.Enable(CanPasteForUpdate()); });
  BindCommand(*this, ID_PASTE_STRUCTURE, [this] { OnPasteStructure(); });
  BindUpdate(*this, ID_PASTE_STRUCTURE, [this](CCmdUI& ui) { ui.Enable(CanPasteForUpdate()); });
  BindCommand(*this, kRevisionHistory, [this] {
    CQuestionnaire* q = Main();
    if (!q) return;
    // A routing item lists the routing's revisions, wherever the display puts it.
    if (const int routing = SelectedRouting(); routing >= 0) {
      CRevisionHistoryDlg dialog(*q, q->GetFiltre(routing).GetCodeFiltre(), std::string(), CRevisionHistoryDlg::kRouting,
                                 this);
      dialog.DoModal();
      return;
    }
    const int question = GetSelectedQuestion();
    if (question < 0 || question >= q->GetNbreQuestion()) return;
    CRevisionHistoryDlg dialog(*q, q->GetQuestion(question).GetCodeQuestion(), q->GetQuestion(question).GetShortcut(),
                               CRevisionHistoryDlg::kQuestion, this);
    dialog.DoModal();
  });
  // Only an earlier revision can have changed the question or the routing.
  BindUpdate(*this, kRevisionHistory, [this](CCmdUI& ui) {
    // IsEditing comes first because it also proves that Main() is not null, which the revision
    // count at the end relies on.
    ui.Enable(IsEditing() && (GetSelectedQuestion() >= 0 || SelectedRouting() >= 0) && Main()->GetRevisionCount() > 1);
  });
  BindCommand(*this, ID_IMPORT_KORVANE, [this] { OnImportKorvaneQuestions(); });
  BindUpdate(*this, ID_IMPORT_KORVANE, [this](CCmdUI& ui) { ui.Enable(IsEditing() && KorvaneSelector() != nullptr); });
  for (unsigned id : {ID_ALLOW_DK, ID_FLAG_VISIBLE, ID_FLAG_RANKED, ID_FLAG_VISIBLE_ANALYSIS}) {
    BindCommand(*this, id, [this, id] { ToggleFlag(id); });
    BindUpdate(*this, id, [this, id](CCmdUI& ui) {
      CQuestionnaire* q = Main();
      // Folds the flag over the selected questions: 1, 1 gives 1 and a tick; 1, 0 gives 2, which
      // no later value changes, so a mixed selection shows no tick.
      int state = -1;  // -1 none yet, 0/1 one value, 2 mixed
      for (const wxTreeItemId& item : SelectedQuestionItems()) {
        if (!q) break;
        const CQuestion& question = q->GetQuestion(GetKey(item));
        const bool* flags[] = {&question.m_allowDK, &question.m_visible, &question.m_ranked,
                               &question.m_visibleAnalysis};
        // The command ids must follow each other in the order of the array above, for the distance
        // from ID_ALLOW_DK is the index into it.
        const int value = *flags[id - ID_ALLOW_DK] ? 1 : 0;
        state = state == -1 ? value : (state == value ? state : 2);
      }
      ui.Enable(true);
      ui.SetCheck(state == 1 ? 1 : 0);
    });
  }
  BindCommand(*this, ID_FREEZE_CODES, [this] { FreezeEntryCodes(); });
  BindCommand(*this, ID_EXPAND_ALL, [this] { ExpandTreeBranch(*m_tree, {}); });
  BindCommand(*this, ID_COLLAPSE_ALL, [this] { CollapseTreeBranch(*m_tree, {}); });
  // Every item, not only those the pane shows: Ctrl+A then Ctrl+C copies the
  // whole questionnaire.
  BindCommand(*this, ID_SELECT_ALL, [this] {
    for (wxTreeItemId i = GetNextTreeItem(*m_tree, m_tree->GetRootItem()); i.IsOk(); i = GetNextTreeItem(*m_tree, i))
      if (!m_tree->IsSelected(i)) m_tree->SelectItem(i);
  });
}

CQuestionnaire* CLeftView::Main() const { return m_document.GetMainQuestionnaire(); }
// The gate for nearly every edit in this class: true only in question mode with a questionnaire
// open. Code behind it may use Main() without testing it again.
bool CLeftView::IsEditing() const { return m_document.GetMode() == 0 && Main() != nullptr; }
int CLeftView::GetKey(const wxTreeItemId& item) const { return m_tree->GetKey(item); }
bool CLeftView::GetKindFlag(int kind) const { return kind >= 0 && kind < 3 && m_kindFlags[kind]; }

// ---- Filling ----

void CLeftView::OnUpdate() {
  CQuestionnaire* main = Main();
  std::vector<int> indexes;
  // The tree may be read back only if it already shows this questionnaire. On the first fill, or
  // after another questionnaire was opened, its items are missing or belong to other questions, so
  // the document's order is taken.
  if (main && m_shown == main && m_document.GetMode() == 0 && m_tree->GetRootItem().IsOk()) {
    // In question mode order, nesting and deletions live in the tree only.
    WriteTreeLevels(*main, indexes);
  } else if (main) {
    // The working copy's order: a question moved before leaving question
    // mode shows at its new place.
    indexes = m_document.GetQuestionOrder();
    const int count = main->GetNbreQuestion();
    // One index out of range rejects the whole order: {0, 3} for three questions gives 0, 1, 2. An
    // empty order does the same.
    const bool valid = !indexes.empty() && std::all_of(indexes.begin(), indexes.end(),
                                                        [count](int i) { return i >= 0 && i < count; });
    if (!valid) {
      indexes.clear();
      for (int i = 0; i < count; ++i) indexes.push_back(i);
    }
  }
  // Outside question mode the other panes count questions by their place in the working copy; this
  // list leads from those places back to the main questionnaire's indexes.
  if (m_document.GetMode() != 0) SetQuestionIndexes(m_document.GetQuestionOrder());
  FillTree(main, indexes);
}

// Between true and false the tree does not redraw and OnSelectionChanged returns at once, so
// half-built states reach neither the screen nor the other panes. Freezes are counted by
// wxWidgets, so each call with true needs one with false.
void CLeftView::SetFilling(bool filling) {
  m_filling = filling;
  if (filling)
    m_tree->Freeze();
  else if (m_tree->IsFrozen())
    m_tree->Thaw();
}

// The id an item holds routings under: its question's, -1 for the end
// item (the target of a jump to the end); none for the others.
std::optional<std::int32_t> CLeftView::HolderId(const CQuestionnaire& q, std::int32_t key) const {
  if (key == kEndPlaceholder) return m_routingDisplay == 2 ? std::optional<std::int32_t>(-1) : std::nullopt;
  // Routing keys and indexes past the end hold nothing; this also keeps GetQuestion below within
  // its range.
  if (key < 0 || key >= q.GetNbreQuestion()) return std::nullopt;
  return q.GetQuestion(key).GetCodeQuestion();
}

// Null means no routings to show here. The index is built on the first call of a fill and
// FinishFill clears it, so it can't outlive a change of routings or of display. The pointer leads
// into that index and must not be kept beyond the fill.
const std::vector<int>* CLeftView::RoutingsOf(const CQuestionnaire& q, std::int32_t key) {
  if (m_routingDisplay != 1 && m_routingDisplay != 2) return nullptr;
  const std::optional<std::int32_t> id = HolderId(q, key);
  if (!id) return nullptr;
  // A fill looks the routings up by holder once, not once per question.
  if (m_routingsByHolder.empty() && q.GetNbreFiltre() > 0) {
    for (int r = 0; r < q.GetNbreFiltre(); ++r)
      if (const auto holder = ShownUnder(q.GetFiltre(r), m_routingDisplay)) m_routingsByHolder[*holder].push_back(r);
    m_routingsByHolder[kNoRoutingHolder];  // marks the index as built when no routing shows
  }
  const auto it = m_routingsByHolder.find(*id);
  return it == m_routingsByHolder.end() ? nullptr : &it->second;
}

// Routing r becomes key -r - 2, so routing 0 is -2 and routing 3 is -5. This leaves the question
// indexes and the end item's key free.
void CLeftView::AddRoutingItems(const CQuestionnaire& q, std::int32_t key, const wxTreeItemId& item) {
  if (const std::vector<int>* routings = RoutingsOf(q, key))
    for (int r : *routings) m_tree->InsertKeyed(item, {}, -r - 2, true);
}

// Brings the routing items in line with the questionnaire without touching the question items, so
// selection and open branches survive. It groups the routings afresh, as the index used by a fill
// is cleared by the time this is called from a paste.
void CLeftView::RefreshRoutingItems() {
  const CQuestionnaire* q = m_shown;
  if (!q || !m_tree) return;
  std::map<std::int32_t, std::vector<int>> byHolder;
  for (int r = 0; r < q->GetNbreFiltre(); ++r)
    if (const auto holder = ShownUnder(q->GetFiltre(r), m_routingDisplay)) byHolder[*holder].push_back(r);
  std::vector<wxTreeItemId> pending = m_tree->ChildrenOf({});
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    const std::optional<std::int32_t> id = HolderId(*q, GetKey(item));
    const std::vector<int> none;
    const auto it = id ? byHolder.find(*id) : byHolder.end();
    const std::vector<int>& wanted = it == byHolder.end() ? none : it->second;
    // The question's routings come first among its children, in routing order.
    wxTreeItemId after;
    // A merge of two ascending lists. With items for routings 2 and 5 and wanted 2 and 4: 2
    // matches and gets its look again, 4 is inserted after it when item 5 comes up, and 5 is
    // deleted. What is still wanted after the last child is added by the loop at the end.
    std::size_t next = 0;
    for (const wxTreeItemId& child : m_tree->ChildrenOf(item)) {
      const std::int32_t childKey = GetKey(child);
      if (childKey >= 0) {
        pending.push_back(child);
        continue;
      }
      // Neither a question nor a routing, so it is left where it is.
      if (childKey > -2) continue;
      const int routing = -childKey - 2;
      while (next < wanted.size() && wanted[next] < routing)
        after = m_tree->InsertKeyed(item, after, -wanted[next++] - 2);
      if (next < wanted.size() && wanted[next] == routing) {
        ++next;
        m_tree->DecorateItem(child);
        after = child;
      } else {
        m_tree->Delete(child);
      }
    }
    while (next < wanted.size()) after = m_tree->InsertKeyed(item, after, -wanted[next++] - 2);
  }
}

// Works out the wanted tree as a flat list first, then compares it with the items present and
// rebuilds only if the questions differ. The list holds each parent before its children, which the
// insertion at the end depends on.
void CLeftView::FillTree(const CQuestionnaire* questionnaire, const std::vector<int>& indexes) {
  m_shown = questionnaire;
  // Where every item goes (parent, key), in the order they are added.
  struct Node {
    int parent;  // index in nodes, -1 at the top
    std::int32_t key;
  };
  std::vector<Node> nodes;
  std::vector<int> byDepth;
  if (questionnaire) {
    for (int index : indexes) {
      // Indexes outside the questionnaire are passed over silently, so a stale order gives fewer
      // items and no failure.
      if (index < 0 || index >= questionnaire->GetNbreQuestion()) continue;
      const int level = questionnaire->GetQuestion(index).GetLevel();
      int parent = -1;
      // byDepth holds the latest node at each level. Levels 1, 2, 3, 2 for nodes 0 to 3 give the
      // parents -1, 0, 1, 0. A level of 1 or less, or one deeper than any seen so far allows, goes
      // to the top.
      if (level > 1 && static_cast<int>(byDepth.size()) >= level - 1) parent = byDepth[static_cast<std::size_t>(level) - 2];
      const int node = static_cast<int>(nodes.size());
      nodes.push_back({parent, index});
      if (const std::vector<int>* routings = RoutingsOf(*questionnaire, index))
        for (int r : *routings) nodes.push_back({node, -r - 2});
      if (level >= 1) {
        // A depth skipped has no item: what would go under it goes to the top.
        if (static_cast<int>(byDepth.size()) < level) byDepth.resize(static_cast<std::size_t>(level), -1);
        byDepth[static_cast<std::size_t>(level) - 1] = node;
      }
    }
  }
  const int end = static_cast<int>(nodes.size());
  // The end item is added even without a questionnaire, so the tree is never empty and there is
  // always a place to type a first question.
  nodes.push_back({-1, kEndPlaceholder});
  if (questionnaire)
    if (const std::vector<int>* routings = RoutingsOf(*questionnaire, kEndPlaceholder))
      for (int r : *routings) nodes.push_back({end, -r - 2});
  SetFilling(true);
  // The same questions in the same places (a mode switch and back): their
  // items are kept and only given their looks again, for a tree born anew
  // measures every item once more; the routing items alone are brought up to
  // date, as routing mode may have added, changed or deleted routings.
  const auto isRouting = [](std::int32_t key) { return key <= -2; };
  // Shifted by one: slot 0 holds the top-level nodes, whose parent is -1, and slot n + 1 the
  // children of node n. Routings are left out, as they do not count in the comparison.
  std::vector<std::vector<int>> children(nodes.size() + 1);
  for (std::size_t n = 0; n < nodes.size(); ++n)
    if (!isRouting(nodes[n].key)) children[static_cast<std::size_t>(nodes[n].parent + 1)].push_back(static_cast<int>(n));
  std::vector<wxTreeItemId> kept;
  bool same = m_tree->GetRootItem().IsOk();
  if (same) {
    // Both trees walked in step, depth first.
    std::vector<std::pair<wxTreeItemId, int>> pending = {{m_tree->GetRootItem(), -1}};
    while (same && !pending.empty()) {
      const auto [item, node] = pending.back();
      pending.pop_back();
      const std::vector<int>& want = children[static_cast<std::size_t>(node + 1)];
      std::vector<std::pair<wxTreeItemId, int>> level;
      wxTreeItemIdValue cookie;
      std::size_t k = 0;
      for (wxTreeItemId c = m_tree->GetFirstChild(item, cookie); c.IsOk() && same; c = m_tree->GetNextChild(item, cookie)) {
        const std::int32_t key = m_tree->GetKey(c);
        if (isRouting(key)) continue;
        // An extra item or another key at the same place means that the trees differ, and the
        // whole tree is rebuilt.
        if (k >= want.size() || key != nodes[static_cast<std::size_t>(want[k])].key) {
          same = false;
          break;
        }
        kept.push_back(c);
        level.emplace_back(c, want[k++]);
      }
      // The tree has fewer children here than wanted, which the loop over its items cannot notice.
      if (k != want.size()) same = false;
      // Pushed in reverse, so that the first child is popped next and the walk stays depth first.
      pending.insert(pending.end(), level.rbegin(), level.rend());
    }
  }
  if (same) {
    for (const wxTreeItemId& item : kept) m_tree->RestoreLook(item);
    // The question items were kept with whatever routing items they had, so those are compared by
    // themselves.
    RefreshRoutingItems();
    FinishFill(false);
    return;
  }
  // From here the item ids held elsewhere are void; code that must survive a refill keeps keys and
  // looks the items up again.
  m_tree->DeleteAllItems();
  m_tree->AddRoot(wxString());
  std::vector<wxTreeItemId> items(nodes.size());
  for (std::size_t n = 0; n < nodes.size(); ++n)
    items[n] = m_tree->InsertKeyed(nodes[n].parent < 0 ? wxTreeItemId() : items[static_cast<std::size_t>(nodes[n].parent)],
                                   {}, nodes[n].key, true);
  FinishFill(false);
}

// Builds the tree from saved places instead of question levels. A parent must stand in the list
// before its children, since an unknown parent sends the item to the top level.
void CLeftView::FillFromPositions(const std::vector<CTreePosition>& positions, const CQuestionnaire* questionnaire) {
  m_shown = questionnaire;
  SetFilling(true);
  m_tree->DeleteAllItems();
  m_tree->AddRoot(wxString());
  std::map<int, wxTreeItemId> items;
  for (const CTreePosition& p : positions) {
    // A parent of -2 means the item is not in the tree at all, while -1 stands for the top level.
    if (p.m_parent == -2) continue;
    wxTreeItemId parent;
    if (p.m_parent != -1) {
      auto it = items.find(p.m_parent);
      if (it != items.end()) parent = it->second;
    }
    wxTreeItemId item = m_tree->InsertKeyed(parent, {}, p.m_item, true);
    items[p.m_item] = item;
    if (questionnaire && p.m_item >= 0 && p.m_item < questionnaire->GetNbreQuestion())
      AddRoutingItems(*questionnaire, p.m_item, item);
  }
  FinishFill();
}

// Common end of each fill. FillTree passes false because its node list already contains the end
// item; FillFromPositions leaves it to be added here.
void CLeftView::FinishFill(bool addEnd) {
  if (addEnd) {
    const wxTreeItemId end = m_tree->InsertKeyed({}, {}, kEndPlaceholder, true);
    if (m_shown) AddRoutingItems(*m_shown, kEndPlaceholder, end);
  }
  m_routingsByHolder.clear();
  // Filling ends before the first item is selected: OnSelectionChanged does nothing while
  // m_filling is set, and the box and right pane would keep the old question.
  SetFilling(false);
  ExpandTreeBranch(*m_tree, {});
  std::vector<wxTreeItemId> top = m_tree->ChildrenOf({});
  if (!top.empty()) m_tree->SelectOnly(top.front());
  OnSelectionChanged();
}

// Computes what an item shows from its key alone, so it must cope with keys whose question or
// routing does not exist: those get an empty look. It reads the questionnaire each time and keeps
// nothing.
CKeyedTree::ItemLook CLeftView::LookOf(std::int32_t key) const {
  CKeyedTree::ItemLook look;
  look.given = true;
  const CQuestionnaire* q = Main();
  if (key == kEndPlaceholder) {
    look.text = wxString();
    look.image = CUtilArbre::kEndImage;
    return look;
  }
  if (!q) return look;
  if (key >= 0 && key < q->GetNbreQuestion()) {
    const CQuestion& question = q->GetQuestion(key);
    look.text = wxString::FromUTF8(question.GetShortcut());
    look.image = GetQuestionImageIndex(question);
  } else if (key <= -2 && -key - 2 < q->GetNbreFiltre()) {
    const CFiltre& routing = q->GetFiltre(-key - 2);
    const int type = routing.GetTypeFiltre();
    // A routing type without a picture of its own gets -1, no image, and so never an index past
    // the routing pictures.
    look.image = type >= 0 && type < CUtilArbre::kRoutingImages ? CUtilArbre::kFirstRoutingImage + type : -1;
    int start = -1;
    const bool known = q->FindQuestionById(routing.GetCodeQuestionDepart(), start);
    if (m_routingDisplay == 2) {
      // At its target the routing says where it comes from.
      static const CQuestion kNoStart;
      const CQuestion& question = known ? q->GetQuestion(start) : kNoStart;
      const std::string from = routing.GetCodeQuestionDepart() == -1 ? std::string("{Début}")
                               : known                             ? question.GetShortcut()
                                                                   : std::string("{Inconnu}");
      look.text = wxString::FromUTF8("De " + from + " : " + FormatRoutingAction(*q, question, routing));
    } else if (known) {
      const CQuestion& question = q->GetQuestion(start);
      look.text =
          wxString::FromUTF8(FormatRoutingCondition(*q, question, routing) + FormatRoutingAction(*q, question, routing));
    }
  }
  return look;
}

// ---- Selection ----

void CLeftView::OnSelectionChanged() {
  if (m_filling) return;
  // A refused shortcut belongs to the question being left, so it is dealt with before the box is
  // refilled. This can delete an item and move the caret, which is why the caret is read only
  // afterwards.
  RefuseTypedShortcut();
  const wxTreeItemId caret = m_tree->GetFocusedItem();
  const int key = caret.IsOk() ? GetKey(caret) : -1;
  SetControlsFrom(key >= 0 && Main() && key < Main()->GetNbreQuestion() ? key : -1);
}

void CLeftView::SetControlsFrom(int question) {
  // A new fill of the box starts a new edit.
  m_editedQuestion = -1;
  m_editStart.reset();
  m_editRecorded = false;
  // Marks the change as the program's own; OnShortcutChanged would otherwise take the new text for
  // typing and rename the question.
  m_settingShortcut = true;
  if (question >= 0) {
    const CQuestion& q = Main()->GetQuestion(question);
    m_shortcut->ChangeValue(wxString::FromUTF8(q.GetShortcut()));
    for (int k = 0; k < 3; ++k) m_kindFlags[k] = q.GetTypeElement() == k;
  } else {
    m_shortcut->ChangeValue(wxString());
    for (bool& flag : m_kindFlags) flag = false;
  }
  m_settingShortcut = false;
  UpdateKindButtons();
  ShowInRightPane(question);
  // While a new question is being typed into the end item, FocusShortcut would select the typed
  // text, so the focus is left to OnShortcutChanged.
  if (question >= 0 && IsShownOnScreen() && !m_typingNewQuestion) {
    FocusShortcut();
    // A click's selection comes before the toolkit gives the tree the focus
    // on the same press: the box takes it back once the click is over.
    CallAfter([this, question] {
      if (GetSelectedQuestion() == question && IsShownOnScreen()) FocusShortcut();
    });
  }
}

void CLeftView::UpdateKindButtons() {
  for (int k = 0; k < 3; ++k) m_kinds[k]->SetValue(m_kindFlags[k]);
}

void CLeftView::ShowInRightPane(int question) {
  if (m_document.GetMode() == 0) {
    // The hint carries the address of this local parameter: a view may read it during the call but
    // must not keep it.
    m_document.Views().UpdateAllViews(this, CQuestionnaireDocument::kHintSelectionChanged, &question);
    return;
  }
  int working = -1;
  if (question != -1) {
    // The routing pane counts by place in the working copy. With m_questionIndexes {2, 0, 1}, main
    // question 0 is passed on as 1; one that isn't in the copy gives -1.
    auto it = std::find(m_questionIndexes.begin(), m_questionIndexes.end(), question);
    if (it != m_questionIndexes.end()) working = static_cast<int>(it - m_questionIndexes.begin());
  }
  if (m_onRoutingQuestion) m_onRoutingQuestion(working);
}

// Goes by the caret item, not by the selection, so with several items selected it names one of
// them. The end item and routings give -1.
int CLeftView::GetSelectedQuestion() const {
  const wxTreeItemId caret = m_tree->GetFocusedItem();
  const int key = caret.IsOk() ? GetKey(caret) : -1;
  return key >= 0 ? key : -1;
}

int CLeftView::SelectedRouting() const {
  const wxTreeItemId caret = m_tree->GetFocusedItem();
  const int key = caret.IsOk() ? GetKey(caret) : -1;
  const CQuestionnaire* q = Main();
  return key <= -2 && q && -key - 2 < q->GetNbreFiltre() ? -key - 2 : -1;
}

// Only mode 1 needs the translation to the working copy's place; in the other modes the key itself
// is the answer.
int CLeftView::GetSelectedQuestionIndex() const {
  const int key = GetSelectedQuestion();
  if (key < 0 || m_document.GetMode() != 1) return key;
  auto it = std::find(m_questionIndexes.begin(), m_questionIndexes.end(), key);
  return it == m_questionIndexes.end() ? -1 : static_cast<int>(it - m_questionIndexes.begin());
}

void CLeftView::SelectTreeItem(int question) {
  wxTreeItemId item = FindTreeItemByData(*m_tree, question);
  if (!item.IsOk()) return;
  // Selecting the item already at the caret may raise no change event, so the controls are
  // refreshed directly.
  if (item == m_tree->GetFocusedItem())
    OnSelectionChanged();
  else
    m_tree->SelectOnly(item);
  m_tree->EnsureVisible(item);
  m_tree->Refresh();
}

bool CLeftView::SelectQuestionAndResponse(int question, int response) {
  wxTreeItemId item = FindTreeItemByData(*m_tree, question);
  if (!item.IsOk()) return false;
  SelectTreeItem(question);
  if (response != -1 && m_onSelectResponse) m_onSelectResponse(response);
  return true;
}

// Returns true when the check passes or there is nothing to check. Otherwise it gives the text
// with the question and response to go to, where -1 stands for none. An ordered copy saves
// building one here, but it is used only with a map of the same length and a tree that shows the
// main questionnaire.
bool CLeftView::VerifyQuestionnaire(std::string& error, int& question, int& response, CQuestionnaire* ordered,
                                    const std::vector<int>* order) {
  error.clear();
  question = response = -1;
  CQuestionnaire* main = Main();
  if (!main) return true;
  // A copy given is in this tree's order only when the tree showed the main
  // questionnaire as the copy was built.
  CQuestionnaire own;
  std::vector<int> map;
  if (!ordered || !order || !m_shown || m_shown != main ||
      static_cast<int>(order->size()) != ordered->GetNbreQuestion()) {
    // This also writes the tree's levels into the main questionnaire, so its questions match the
    // copy that is checked.
    WriteTreeLevels(*main, own, map);
    own.PreparerSaisie();
    ordered = &own;
    order = &map;
  }
  const CIniFile settings;
  CQuestionnaireCheckOptions options;
  options.duplicateMCShortcuts = settings.GetDuplicateMCShortcuts();
  options.duplicateResponses = settings.GetDuplicateResponses();
  options.verifyShortcut = settings.GetVerifyShortcut();
  // A pointer to the member, so that an answer to stop warning is still known at the next check in
  // this pane.
  options.ignoreSimilar = &m_ignoreShortcutWarnings;
  options.askIgnoreSimilar = [](const std::string& text) {
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES: return CQuestionnaireCheckOptions::Answer::kYes;
      case IDNO: return CQuestionnaireCheckOptions::Answer::kNo;
      default: return CQuestionnaireCheckOptions::Answer::kCancel;
    }
  };
  CQuestionnaireCheckResult result;
  if (CheckQuestionnaire(*ordered, *order, *main, options, result)) return true;
  error = result.text;
  question = result.question;
  response = result.response;
  return false;
}

void CLeftView::ShowFound(const SFoundOccurrence& found) {
  CQuestionnaire* main = Main();
  if (!main || found.question < 0 || found.question >= main->GetNbreQuestion()) return;
  if (main->GetCurrentLanguage() != found.language) {
    // The language is changed first, so that the item texts and the panes filled by the selection
    // below are in the one the text was found in.
    m_document.SetCurrentLanguage(found.language);
    m_tree->RefreshItems();
  }
  if (!SelectQuestionAndResponse(found.question, found.kind == kFoundInResponse ? found.response : -1)) return;
  if (found.kind != kFoundInShortcut) return;
  const long size = static_cast<long>(m_shortcut->GetValue().length());
  // The shortcut may have changed since the search. With 5 characters, a hit at 3 of length 10
  // becomes 3 to 5, so the selection never leaves the text.
  const long from = std::clamp<long>(found.position, 0, size);
  const long to = std::clamp<long>(from + found.length, from, size);
  // Scrolled first: moving the caret drops the selection.
  auto selectHit = [this, from, to] {
    m_shortcut->ShowPosition(from);
    m_shortcut->SetSelection(from, to);
  };
  selectHit();
  // The box selects all its text again once the selection has settled.
  const int question = found.question;
  CallAfter([this, question, selectHit] {
    if (GetSelectedQuestion() == question) selectHit();
  });
}

bool CLeftView::HasScreenGroups() const {
  const CQuestionnaire* q = m_document.GetCurrentQuestionnaire();
  if (!q) return false;
  for (int i = 0; i < q->GetScreenGroupCount(); ++i)
    if (!q->GetScreenGroup(i).IsDeleted()) return true;
  return false;
}

void CLeftView::RefreshSelection() {
  m_tree->RefreshItems();
  OnSelectionChanged();
}

void CLeftView::RedecorateSelection() {
  for (const wxTreeItemId& item : SelectedQuestionItems()) m_tree->DecorateItem(item);
  // The caret item can lie outside the selection, so it is decorated separately; a routing or the
  // end item is skipped.
  if (wxTreeItemId caret = m_tree->GetFocusedItem(); caret.IsOk() && GetKey(caret) >= 0) m_tree->DecorateItem(caret);
}

// Climbs from the question towards the root and returns the first loop. The climb starts at the
// question itself, so a loop is its own answer; null means that no loop surrounds it.
const CQuestion* CLeftView::FindEnclosingLoop(int question) const {
  CQuestionnaire* q = m_document.GetCurrentQuestionnaire();
  if (!q) return nullptr;
  wxTreeItemId item = m_tree->GetFocusedItem();
  // The caret item usually is the question asked for, which saves a search through the tree.
  if (!item.IsOk() || GetKey(item) != question) item = FindTreeItemByData(*m_tree, question);
  for (; item.IsOk(); item = m_tree->ParentOf(item)) {
    const int key = GetKey(item);
    if (key >= 0 && key < q->GetNbreQuestion() && q->GetQuestion(key).GetTypeElement() == nuv::kElementLoop)
      return &q->GetQuestion(key);
  }
  return nullptr;
}

std::vector<wxTreeItemId> CLeftView::GetSelectedItems() const { return SelectedQuestionItems(); }

// The selection in tree order without routings and the end item. Every key obtained from these
// items is 0 or more, and the editing methods use it as a question index without another test.
std::vector<wxTreeItemId> CLeftView::SelectedQuestionItems() const {
  std::vector<wxTreeItemId> items;
  for (const wxTreeItemId& item : m_tree->GetSelectedInOrder())
    if (GetKey(item) >= 0) items.push_back(item);
  return items;
}

// ---- Undo records ----

void CLeftView::Push(std::unique_ptr<CScreenAction> record) { m_document.AddUndoAction(std::move(record)); }

// Wraps several records into one, so that a single undo takes back the whole action.
void CLeftView::Push(std::vector<std::unique_ptr<CScreenAction>> group) {
  ObArray<CObjet> records;
  for (auto& r : group) records.push_back(std::move(r));
  Push(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
}

// Keeps the item's place as it is now, so it must be called before the item is moved.
std::unique_ptr<CScreenAction> CLeftView::TreeRecord(const wxTreeItemId& item) const {
  auto position = std::make_unique<CTreePosition>();
  FillTreePosition(*m_tree, item, *position);
  return std::make_unique<CScreenAction>(CScreenAction::kTree, std::move(position));
}

// Keeps the places of the item and everything below it. Deleting the item loses the whole branch,
// so one position would not be enough to bring it back.
std::unique_ptr<CScreenAction> CLeftView::SubtreeRecord(const wxTreeItemId& item) const {
  std::vector<std::unique_ptr<CTreePosition>> positions;
  CollectTreePositions(*m_tree, item, positions);
  ObArray<CObjet> objects;
  for (auto& p : positions) objects.push_back(std::move(p));
  return std::make_unique<CScreenAction>(CScreenAction::kTree, std::move(objects));
}

// Applies a record and leaves in it the places found before, so the same record serves undo and
// redo in turn.
bool CLeftView::ApplyTreePositions(std::vector<CTreePosition*>& positions) {
  // The places to go back to are all read before anything moves: read one
  // by one, a later item's place would count the earlier moves, and applying
  // the record again would misplace it (kept sub-items came back reversed).
  std::vector<CTreePosition> present;
  for (const CTreePosition* position : positions) {
    present.push_back(*position);
    wxTreeItemId item = FindTreeItemByData(*m_tree, position->m_item);
    if (item.IsOk())
      FillTreePosition(*m_tree, item, present.back());
    else
      present.back().m_parent = -2;
  }
  std::vector<wxTreeItemId> removal;
  SetFilling(true);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (i + 1 == positions.size()) SetFilling(false);
    ApplyTreePosition(*positions[i], removal);
    *positions[i] = present[i];
  }
  // With an empty list the loop never reached the call that ends the filling, and the tree would
  // stay frozen.
  if (m_filling) SetFilling(false);
  // Removal waits until all moves are done: an item about to go may still hold sub-items that
  // another position moves elsewhere, and deleting it earlier would take them along.
  DeleteTreeItems(removal);
  RefreshSelection();
  return true;
}

void CLeftView::ApplyTreePosition(CTreePosition& position, std::vector<wxTreeItemId>& removal) {
  wxTreeItemId item = FindTreeItemByData(*m_tree, position.m_item);
  CTreePosition present = position;
  if (item.IsOk())
    FillTreePosition(*m_tree, item, present);
  else
    present.m_parent = -2;
  if (position.m_parent != -2)
    MoveTreeItemToPosition(*m_tree, position);
  else if (item.IsOk())
    removal.push_back(item);
  position = present;
}

void CLeftView::DeleteTreeItems(const std::vector<wxTreeItemId>& items) {
  // Backwards, because a branch is listed from its top down: deleting the parent first would
  // delete its children too and leave their ids invalid for the following calls.
  for (auto it = items.rbegin(); it != items.rend(); ++it) m_tree->Delete(*it);
}

// ---- Editing ----

void CLeftView::GetInsertionPoint(bool beforeCaret, wxTreeItemId& parent, wxTreeItemId& after) const {
  // The place is given as a parent and the sibling to insert after; an empty `after` is the first
  // place under the parent. Without a caret the last top-level item serves as reference.
  wxTreeItemId reference = m_tree->GetFocusedItem();
  if (!reference.IsOk()) reference = m_tree->LastTopLevelItem();
  parent = m_tree->ParentOf(reference);
  if (!reference.IsOk()) {
    after = wxTreeItemId();
    return;
  }
  // Anything inserted at the end item goes before it, whatever was asked, so that the end item
  // stays last.
  if (GetKey(reference) == kEndPlaceholder || beforeCaret)
    after = m_tree->GetPrevSibling(reference);
  else
    after = reference;
}

// The question is appended to the questionnaire's list and only the tree gives it its place; the
// list is never reordered, so the indexes used as keys stay valid.
void CLeftView::InsertNewQuestion(std::int16_t kind, const std::string& shortcut, bool beforeCaret) {
  if (!IsEditing()) return;
  CQuestionnaire* q = m_document.GetCurrentQuestionnaire();
  wxTreeItemId parent, after;
  GetInsertionPoint(beforeCaret, parent, after);
  const std::int32_t id = q->NewQuestionId();
  // An id of 0 means that none could be given; nothing has been changed yet at this point.
  if (id == 0) {
    AfxMessageBox(q->GetLastError());
    return;
  }
  auto question = std::make_unique<CQuestion>();
  question->SetCodeQuestion(id);
  question->SetShortcut(shortcut);
  question->SetTypeElement(kind);
  question->m_allowDK = CIniFile().GetAllowDK();
  question->m_created = 1;
  const int index = q->AddQuestion(std::move(question));
  wxTreeItemId item = m_tree->InsertKeyed(parent, after, index);
  m_tree->SelectOnly(item);
  // The record holds the state before the insertion: a parent of -2, not in the tree. Undo thus
  // takes the item out, while the question itself stays in the questionnaire.
  Push(std::make_unique<CScreenAction>(CScreenAction::kTree, std::make_unique<CTreePosition>(index, -2, -1)));
  OnSelectionChanged();
  m_shortcut->SetFocus();
}

void CLeftView::OnDeleteItems() {
  if (!IsEditing()) return;
  std::vector<wxTreeItemId> selected = SelectedQuestionItems();
  if (selected.empty()) return;
  const bool anyChildren = std::any_of(selected.begin(), selected.end(),
                                       [&](const wxTreeItemId& i) { return m_tree->ItemHasChildren(i); });
  // The question about sub-items is asked only if a selected item has children. "No" then keeps
  // them and deletes just the selected items; "Cancel" stops before any change.
  bool withSubItems = true;
  if (anyChildren) {
    const int answer = AfxMessageBox(kAskDeleteSubItems, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    withSubItems = answer == IDYES;
  } else if (AfxMessageBox(kAskDelete, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  std::vector<int> keys;
  // Keys are kept in place of item ids, since with the sub-items kept a selected child is deleted
  // with its parent and made anew, under another id.
  for (const wxTreeItemId& item : selected) keys.push_back(GetKey(item));
  std::vector<std::unique_ptr<CScreenAction>> group;
  SetFilling(true);
  for (int key : keys) {
    wxTreeItemId item = FindTreeItemByData(*m_tree, key);
    // The item already went with a selected parent, and that parent's record covers it.
    if (!item.IsOk()) continue;
    // The newest record goes to the front, so that the group, read from its start, takes the
    // changes back in reverse order.
    group.insert(group.begin(), SubtreeRecord(item));
    wxTreeItemId parent = m_tree->ParentOf(item);
    // The place and the branch are read before the deletion, as the item can't be asked
    // afterwards; if the sub-items stay, they go back in after this sibling.
    wxTreeItemId previous = m_tree->GetPrevSibling(item);
    CTreeBranch branch;
    CollectBranchData(*m_tree, item, branch);
    m_tree->Delete(item);
    if (!withSubItems) InsertBranchAfterSiblings(*m_tree, parent, previous, branch);
  }
  SetFilling(false);
  ExpandTreeBranch(*m_tree, {});
  if (!group.empty()) Push(std::move(group));
  OnSelectionChanged();
}

// Selects the items again after a move and puts the caret on the last or the first. An empty list
// clears the selection and leaves the controls as they are.
void CLeftView::Reselect(const std::vector<wxTreeItemId>& items, bool focusLast) {
  m_tree->UnselectAll();
  for (const wxTreeItemId& item : items) m_tree->SelectItem(item);
  if (items.empty()) return;
  const wxTreeItemId& caret = focusLast ? items.back() : items.front();
  m_tree->SelectItem(caret);
  m_tree->SetFocusedItem(caret);
  OnSelectionChanged();
}

void CLeftView::OnMoveDown() {
  if (!IsEditing()) return;
  std::vector<wxTreeItemId> items = SelectedQuestionItems();
  if (items.empty()) return;
  wxTreeItemId next = GetNextItemAfterBranch(*m_tree, items.back());
  // If the end item comes next, nothing moves at all, which keeps the end item last and the
  // selected items in step with each other.
  if (!next.IsOk() || GetKey(next) == kEndPlaceholder) return;
  std::vector<std::unique_ptr<CScreenAction>> group;
  // From the last to the first: each item moves into room that the one below it has already left.
  // Going the other way, neighbours would just trade places.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto record = TreeRecord(*it);
    // The record is taken before the move but kept only if the item really moved, so undo has no
    // empty steps.
    if (MoveTreeItemDown(*m_tree, *it)) group.insert(group.begin(), std::move(record));
  }
  Reselect(items, true);
  if (!group.empty()) Push(std::move(group));
}

void CLeftView::OnMoveUp() {
  if (!IsEditing()) return;
  std::vector<wxTreeItemId> items = SelectedQuestionItems();
  if (items.empty()) return;
  // The first item of the tree is in the selection and cannot rise, so the whole group stays, as
  // it does at the lower end in OnMoveDown.
  if (items.front() == m_tree->ChildrenOf({}).front()) return;
  std::vector<std::unique_ptr<CScreenAction>> group;
  for (wxTreeItemId& item : items) {
    auto record = TreeRecord(item);
    if (MoveTreeItemUp(*m_tree, item)) group.insert(group.begin(), std::move(record));
  }
  Reselect(items, false);
  if (!group.empty()) Push(std::move(group));
}

void CLeftView::OnShiftLeft() {
  if (!IsEditing()) return;
  std::vector<wxTreeItemId> all = SelectedQuestionItems();
  std::vector<wxTreeItemId> items;
  // Items inside a selected branch move with it.
  for (const wxTreeItemId& item : all) {
    bool inside = false;
    // Looks at every ancestor, not just the parent: a question two levels below a selected one is
    // left out as well.
    for (wxTreeItemId p = m_tree->ParentOf(item); p.IsOk() && !inside; p = m_tree->ParentOf(p))
      inside = m_tree->IsSelected(p);
    if (!inside) items.push_back(item);
  }
  if (items.empty()) return;
  std::vector<std::unique_ptr<CScreenAction>> group;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    auto record = TreeRecord(*it);
    if (MoveTreeItemLeft(*m_tree, *it)) group.insert(group.begin(), std::move(record));
  }
  Reselect(items, true);
  if (!group.empty()) Push(std::move(group));
}

void CLeftView::OnShiftRight() {
  if (!IsEditing()) return;
  std::vector<wxTreeItemId> items = SelectedQuestionItems();
  if (items.empty()) return;
  std::vector<int> keys;
  for (const wxTreeItemId& item : items) keys.push_back(GetKey(item));
  std::vector<wxTreeItemId> moved;
  std::vector<std::unique_ptr<CScreenAction>> group;
  for (int key : keys) {
    // Each item is looked up by key just before its move, because moving an earlier one may have
    // given it a new id.
    wxTreeItemId item = FindTreeItemByData(*m_tree, key);
    if (!item.IsOk()) continue;
    auto record = TreeRecord(item);
    if (MoveTreeItemRight(*m_tree, item, 99)) group.insert(group.begin(), std::move(record));
    // Also for items that could not move, so that the selection afterwards is the same as before.
    moved.push_back(item);
  }
  Reselect(moved, false);
  if (!group.empty()) Push(std::move(group));
}

void CLeftView::SetKind(std::int16_t kind) {
  const wxTreeItemId caret = m_tree->GetFocusedItem();
  if (!IsEditing() || !caret.IsOk()) {
    // The toggle button has already changed its own state on the click; this sets it back to the
    // kind really in force.
    UpdateKindButtons();
    return;
  }
  const int key = GetKey(caret);
  if (key == kEndPlaceholder) {
    // A kind chosen on the end item makes a new question of that kind.
    InsertNewQuestion(kind, "", false);
    return;
  }
  if (key < 0) {
    UpdateKindButtons();
    return;
  }
  CQuestionnaire* q = Main();
  CQuestion* question = q->GetAdrQuestion(key);
  ObArray<CObjet> saved;
  // The copy must be made before the change, as it is what undo puts back.
  saved.push_back(question->Clone());
  question->SetTypeElement(kind);
  if (kind == nuv::kElementChapter) question->SetTypeQuestion(0);
  Push(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved),
                                       CDWordArray{static_cast<std::uint32_t>(key)}, 0));
  m_tree->RefreshItems();
  for (int k = 0; k < 3; ++k) m_kindFlags[k] = k == kind;
  UpdateKindButtons();
  ShowInRightPane(key);
}

void CLeftView::OnShortcutChanged() {
  if (m_settingShortcut) return;
  if (!IsEditing()) {
    // Typing is not allowed here, so the box is filled again from the caret question and the typed
    // text is dropped.
    OnSelectionChanged();
    return;
  }
  const std::string text = m_shortcut->GetValue().ToStdString(wxConvUTF8);
  const wxTreeItemId caret = m_tree->GetFocusedItem();
  const int key = caret.IsOk() ? GetKey(caret) : kEndPlaceholder;
  if (key >= 0) {
    // First key of an edit in this question: the question is copied as it stands, and
    // RestoreEditStart goes back to this copy if the name is refused.
    if (m_editedQuestion != key || !m_editStart) {
      m_editedQuestion = key;
      m_editStart = Main()->GetQuestion(key).Clone();
      m_editRecorded = false;
    }
    // A box left empty or naming another question puts the question back as
    // it was before the first key, so the tree never holds a half-typed
    // name; the refusal shows once the box is left, not at every keystroke.
    m_refusedShortcut = ShortcutRefusal(text, key);
    m_refusedQuestion = key;
    if (m_refusedShortcut) {
      RestoreEditStart();
      return;
    }
    CQuestionnaire* q = Main();
    CQuestion* question = q->GetAdrQuestion(key);
    ObArray<CObjet> saved;
    saved.push_back(question->Clone());
    auto record = std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved),
                                                  CDWordArray{static_cast<std::uint32_t>(key)}, 1);
    const std::uint32_t language = q->GetDefaultLanguage();
    auto caption = question->m_longCaptions.find(language);
    // Decided before the rename, while the old shortcut can still be compared. A caption that is
    // missing, empty or equal to the shortcut follows it: "Q1" typed on to "Q12" changes both,
    // whereas a caption "Age" stays.
    const bool follows = caption == question->m_longCaptions.end() || caption->second.empty() ||
                         caption->second == question->GetShortcut();
    // The routing scripts that name the question keep naming it.
    RenameQuestion(*q, key, text);
    if (follows) question->m_longCaptions[language] = text;
    // One edit in the box is one undo step, never merged with an earlier one.
    if (!m_editRecorded) m_document.UndoList().StartNewRecord();
    m_editRecorded = true;
    Push(std::move(record));
    RedecorateShortcutItems(caret);
    if (follows) ShowInRightPane(key);
  } else if (key == kEndPlaceholder) {
    // The new question's selection must not select the typed text: the next
    // key would replace it.
    m_typingNewQuestion = true;
    InsertNewQuestion(nuv::kElementQuestion, text, false);
    m_typingNewQuestion = false;
    const wxTreeItemId made = m_tree->GetFocusedItem();
    // RefuseTypedShortcut uses these two values to tell whether the question was made by typing
    // here, and whether any undo step has been added since.
    m_typedNewQuestion = made.IsOk() ? GetKey(made) : -1;
    m_typedNewRecords = m_document.UndoList().GetSize();
    m_settingShortcut = true;
    // InsertNewQuestion has refilled the box on the way, so the text is set again, with the cursor
    // at its end for the next key.
    m_shortcut->ChangeValue(wxString::FromUTF8(text));
    m_settingShortcut = false;
    m_shortcut->SetFocus();
    m_shortcut->SetInsertionPointEnd();
  }
}

void CLeftView::RedecorateShortcutItems(const wxTreeItemId& item) {
  if (item.IsOk()) m_tree->DecorateItem(item);
  // Routing items show scripts and targets by shortcut.
  const CQuestionnaire* q = Main();
  if (q && q->GetNbreFiltre() > 0)
    for (wxTreeItemId other = GetNextTreeItem(*m_tree, m_tree->GetRootItem()); other.IsOk();
         other = GetNextTreeItem(*m_tree, other))
      if (GetKey(other) <= -2) m_tree->DecorateItem(other);
}

// Puts name and captions back to the copy taken at the first key. It may run at several keystrokes
// in a row: the name is compared first, and the undo record is discarded only once.
void CLeftView::RestoreEditStart() {
  CQuestionnaire* q = Main();
  const int key = m_editedQuestion;
  if (!q || !m_editStart || key < 0 || key >= q->GetNbreQuestion()) return;
  CQuestion* question = q->GetAdrQuestion(key);
  if (question->GetShortcut() != m_editStart->GetShortcut()) RenameQuestion(*q, key, m_editStart->GetShortcut());
  question->m_longCaptions = m_editStart->m_longCaptions;
  // The question is as before the edit: its record would undo nothing.
  if (m_editRecorded) m_document.UndoList().DiscardLast();
  m_editRecorded = false;
  RedecorateShortcutItems(FindTreeItemByData(*m_tree, key));
  ShowInRightPane(key);
}

// Returns the string id of the reason, or 0 if the name is fine. Spaces at both ends are ignored
// for the test, so a name of spaces alone counts as empty.
unsigned CLeftView::ShortcutRefusal(const std::string& text, int key) const {
  wxString typed = wxString::FromUTF8(text);
  typed.Trim(false).Trim(true);
  if (typed.empty()) return kShortcutEmpty;
  const CQuestionnaire* q = Main();
  if (!q) return 0;
  const bool caseMatters = CIniFile().GetDuplicateMCShortcuts();
  for (int i = 0; i < q->GetNbreQuestion(); ++i) {
    // The question's own shortcut must not count, or typing its old name again would be refused.
    if (i == key) continue;
    const wxString other = wxString::FromUTF8(q->GetQuestion(i).GetShortcut());
    // With the setting on, "Q1" and "q1" are two names; with it off, the second one is taken.
    if (caseMatters ? other == typed : other.CmpNoCase(typed) == 0) return kShortcutTaken;
  }
  return 0;
}

bool CLeftView::RefuseTypedShortcut() {
  const int typedNew = m_typedNewQuestion;
  const int typedRecords = m_typedNewRecords;
  if (!m_refusedShortcut) {
    // Accepted once the box is left: the question stays as any other.
    if (!m_shortcut->HasFocus()) m_typedNewQuestion = -1;
    return false;
  }
  m_typedNewQuestion = -1;
  const unsigned message = m_refusedShortcut;
  const int key = m_refusedQuestion;
  // Cleared before the message box opens: the box takes the focus, which can bring control back
  // here, and the same refusal would be shown twice.
  m_refusedShortcut = 0;
  m_refusedQuestion = -1;
  AfxMessageBox(message);
  // A question made by typing on the end placeholder goes with its refused
  // name: the placeholder stays empty, and no step is left to undo.
  if (key >= 0 && key == typedNew && m_document.UndoList().GetSize() == typedRecords) {
    const wxTreeItemId made = FindTreeItemByData(*m_tree, key);
    if (made.IsOk()) {
      const bool wasCaret = m_tree->GetFocusedItem() == made;
      m_tree->Delete(made);
      m_document.UndoList().DiscardLast();
      if (wasCaret) {
        const wxTreeItemId end = FindTreeItemByData(*m_tree, kEndPlaceholder);
        // The caret goes back to the end item it was on before the typing began, instead of
        // wherever the tree moves it.
        if (end.IsOk()) m_tree->SelectOnly(end);
      }
      m_settingShortcut = true;
      m_shortcut->ChangeValue(wxString());
      m_settingShortcut = false;
      OnSelectionChanged();
      return true;
    }
  }
  const wxTreeItemId caret = m_tree->GetFocusedItem();
  // RestoreEditStart has already put the question's name back, so only the box still shows the
  // refused text. If the caret has moved on, the box belongs to another question and is left
  // alone.
  if (caret.IsOk() && GetKey(caret) == key && Main() && key < Main()->GetNbreQuestion()) {
    m_settingShortcut = true;
    m_shortcut->ChangeValue(wxString::FromUTF8(Main()->GetQuestion(key).GetShortcut()));
    m_settingShortcut = false;
  }
  return true;
}

void CLeftView::ToggleFlag(unsigned command) {
  CQuestionnaire* q = Main();
  std::vector<wxTreeItemId> items = SelectedQuestionItems();
  if (!q || items.empty()) return;
  auto flagOf = [command](CQuestion& question) -> bool& {
    switch (command) {
      case ID_ALLOW_DK: return question.m_allowDK;
      case ID_FLAG_VISIBLE: return question.m_visible;
      case ID_FLAG_RANKED: return question.m_ranked;
      default: return question.m_visibleAnalysis;
    }
  };
  // The first selected question decides and all get the same value: 1, 0, 1 becomes 0, 0, 0. One
  // command therefore makes a mixed selection uniform.
  const bool value = !flagOf(*q->GetAdrQuestion(GetKey(items.front())));
  ObArray<CObjet> saved;
  CDWordArray indexes;
  for (const wxTreeItemId& item : items) {
    CQuestion* question = q->GetAdrQuestion(GetKey(item));
    saved.push_back(question->Clone());
    indexes.push_back(static_cast<std::uint32_t>(GetKey(item)));
    flagOf(*question) = value;
  }
  Push(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved), std::move(indexes), 0));
  m_tree->RefreshItems();
  OnSelectionChanged();
}

void CLeftView::FreezeEntryCodes() {
  CQuestionnaire* q = Main();
  if (!q) return;
  ObArray<CObjet> saved;
  CDWordArray indexes;
  for (const wxTreeItemId& item : SelectedQuestionItems()) {
    CQuestion* question = q->GetAdrQuestion(GetKey(item));
    // A question without responses has nothing to freeze and is left out of the undo record as
    // well.
    if (question->GetNbreModalite() == 0) continue;
    saved.push_back(question->Clone());
    indexes.push_back(static_cast<std::uint32_t>(GetKey(item)));
    for (int m = 0; m < question->GetNbreModalite(); ++m) {
      CModalite* response = question->GetAdrModalite(m);
      // Only empty codes are filled, with the response's place counted from 1: "", "7", "" becomes
      // "1", "7", "3".
      if (response->GetEntryCode().empty()) response->SetEntryCode(std::to_string(m + 1));
    }
  }
  Push(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved), std::move(indexes), 0));
  OnSelectionChanged();
}

// ---- Drag and drop ----

void CLeftView::BeginDrag(const wxTreeItemId& item) {
  if (!item.IsOk() || GetKey(item) == kEndPlaceholder) return;
  m_dragged = item;
  m_dragging = true;
  // ScrollStep scrolls on certain ticks only, so each drag starts counting from zero.
  m_tick = 0;
  StartScrollTimer();
}

void CLeftView::EndDrag() {
  m_dragging = false;
  StopScrollTimer();
  m_dragged = wxTreeItemId();
}

// Puts the dragged item just before the target, under the same parent. This is also why the end
// item is a valid target: the item then becomes the last question at the top level.
void CLeftView::DropOnItem(const wxTreeItemId& dragged, const wxTreeItemId& target) {
  if (!dragged.IsOk() || !target.IsOk()) return;
  // Dropped on itself, the drag was no more than an unsteady click, so it selects the item.
  if (target == dragged) {
    m_tree->SelectOnly(dragged);
    m_tree->SetFocus();
    return;
  }
  const wxTreeItemId previous = m_tree->GetPrevSibling(target);
  // Either the item already stands right before the target, or the target lies inside the dragged
  // branch, where a move would hang the branch under itself.
  if (previous == dragged || IsTreeAncestor(*m_tree, target, dragged)) return;
  if (!IsEditing()) return;
  auto record = TreeRecord(dragged);
  const wxTreeItemId parent = m_tree->ParentOf(target);
  // In a position, -1 stands for "none": as parent it means the top level, as previous sibling the
  // first place.
  CTreePosition place(GetKey(dragged), parent.IsOk() ? GetKey(parent) : -1,
                      previous.IsOk() ? GetKey(previous) : -1);
  if (MoveTreeItemToPosition(*m_tree, place).IsOk()) Push(std::move(record));
  OnSelectionChanged();
}

// Asks the window and then each of its parents until one takes the question. An answer of 1
// accepts and is handed back through `accepting`; 100 means the window has finished the matter
// itself, so the drag ends and `accepting` stays null. Any other answer passes the offer upwards.
bool CLeftView::OfferDragToWindow(wxWindow* window, wxWindow** accepting) {
  if (accepting) *accepting = nullptr;
  CQuestionnaire* q = m_document.GetCurrentQuestionnaire();
  const int key = m_dragged.IsOk() ? GetKey(m_dragged) : -1;
  CQuestion* question = q && key >= 0 && key < q->GetNbreQuestion() ? q->GetAdrQuestion(key) : nullptr;
  for (; window; window = window->GetParent()) {
    const platform::ui::LRESULT answer =
        platform::ui::SendMessage(window, kOfferQuestion, platform::ui::ToWParam(question), 0);
    if (answer == 100) {
      EndDrag();
      return true;
    }
    if (answer == 1) {
      if (accepting) *accepting = window;
      return true;
    }
  }
  return false;
}

void CLeftView::HandOverDrag(wxWindow* window) {
  CQuestionnaire* q = m_document.GetCurrentQuestionnaire();
  int key = m_dragged.IsOk() ? GetKey(m_dragged) : -1;
  if (!q || key < 0 || !window) return;
  // In mode 1 the current questionnaire is in another order than the keys, so the key is turned
  // into its place there; a question missing from it is not handed over.
  if (m_document.GetMode() == 1) key = [&] {
    auto it = std::find(m_questionIndexes.begin(), m_questionIndexes.end(), key);
    return it == m_questionIndexes.end() ? -1 : static_cast<int>(it - m_questionIndexes.begin());
  }();
  if (key < 0 || key >= q->GetNbreQuestion()) return;
  platform::ui::SendMessage(window, kHandOverQuestion, platform::ui::ToWParam(q->GetAdrQuestion(key)), 0);
}

void CLeftView::StartScrollTimer() { m_timers->SetTimer(kScrollTimer, 75); }
void CLeftView::StopScrollTimer() { m_timers->KillTimer(kScrollTimer); }

// Scrolls faster the further the pointer is past the edge. With top 0, y 5 gives d 5 and a period
// of 4, one line up every fourth tick; y -50 gives d 60 and a period of 1, a line at each tick.
// The zone ends 75 pixels outside.
int CLeftView::ScrollStep(int y, int top, int bottom, int tick) {
  int d = 0, direction = 0;
  if (top - 75 < y && y < top + 10) {
    d = top + 10 - y;
    direction = -1;
  } else if (bottom - 10 < y && y < bottom + 75) {
    d = y - (bottom - 10);
    direction = 1;
  } else {
    return 0;
  }
  // d can reach 84, where 4 - 84 / 20 is 0; the lower bound of 1 prevents a division by zero in
  // the next line.
  const int period = std::max(1, 4 - d / 20);
  return tick % period == 0 ? direction : 0;
}

void CLeftView::OnScrollTimer(unsigned id) {
  if (id != kScrollTimer) return;
  ++m_tick;
  // The mouse position is in screen coordinates, so the tree's client area is moved into them as
  // well.
  const wxRect client(m_tree->ClientToScreen(wxPoint(0, 0)), m_tree->GetClientSize());
  const int step = ScrollStep(wxGetMousePosition().y, client.GetTop(), client.GetBottom(), static_cast<int>(m_tick));
  if (step != 0) {
    m_tree->ScrollLines(step);
    m_tree->Refresh();
  }
}

// ---- Tree to questionnaire ----

void CLeftView::BuildOrderedQuestionnaire(CQuestionnaire& target) const {
  // Gives a copy in the tree's order and nesting and leaves the main questionnaire as it is,
  // unlike WriteTreeLevels, which changes the levels of its questions.
  const CQuestionnaire* main = Main();
  if (!main) return;
  CTreeBranch all;
  CollectBranchData(*m_tree, m_tree->GetRootItem(), all);
  CopyBranchQuestions(target, *main, all, 0, nullptr, nullptr, true, false);
}

// Fills target in tree order and copies the levels back to the source. Afterwards list[i] is the
// source index of target question i. That pairing holds only if target was empty at the start.
void CLeftView::WriteTreeLevels(CQuestionnaire& source, CQuestionnaire& target, std::vector<int>& list) const {
  list.clear();
  CTreeBranch all;
  CollectBranchData(*m_tree, m_tree->GetRootItem(), all);
  CopyBranchQuestions(target, source, all, 0, nullptr, &list, true, false);
  for (std::size_t i = 0; i < list.size(); ++i) {
    CQuestion* question = source.GetAdrQuestion(list[i]);
    question->SetLevel(target.GetQuestion(static_cast<int>(i)).GetLevel());
    question->m_modified = true;
  }
}

// The same levels and list without building a copy. Questions that are not in the tree, such as
// deleted ones, keep their old level and do not appear in the list.
void CLeftView::WriteTreeLevels(CQuestionnaire& source, std::vector<int>& list) const {
  list.clear();
  CTreeBranch all;
  CollectBranchData(*m_tree, m_tree->GetRootItem(), all);
  // As CopyBranchQuestions into an empty questionnaire: an item without a
  // question counts as a depth, a question met twice is taken once.
  std::vector<int> depthOf;
  std::unordered_set<std::int32_t> taken;
  for (std::size_t i = 0; i < all.keys.size(); ++i) {
    const auto l = static_cast<std::size_t>(all.levels[i]);
    // Resizing also cuts off deeper entries from a finished branch. Tree levels 0, 1, 2, 1 give
    // the depths 0, 1, 2, 1; levels 0, 2 give 0, 1, since the skipped entry counts as 0.
    depthOf.resize(l + 1);
    const int depth = l == 0 ? 0 : depthOf[l - 1] + 1;
    depthOf[l] = depth;
    const std::int32_t key = all.keys[i];
    if (key < 0 || key >= source.GetNbreQuestion()) continue;
    CQuestion* question = source.GetAdrQuestion(key);
    if (!taken.insert(question->GetCodeQuestion()).second) continue;
    question->SetLevel(static_cast<std::int16_t>(depth));
    question->m_modified = true;
    list.push_back(key);
  }
}

// ---- Clipboard ----

bool CLeftView::WriteSelectionToClipboard() {
  std::vector<wxTreeItemId> items = SelectedQuestionItems();
  CQuestionnaire* edited = m_document.GetCurrentQuestionnaire();
  if (items.empty() || !edited) return false;
  // One branch for each selected question, with everything below it, so copying a chapter takes
  // its questions along even when only the chapter is selected.
  std::vector<CTreeBranch> branches;
  for (const wxTreeItemId& item : items) {
    branches.emplace_back();
    CollectBranchData(*m_tree, item, branches.back());
  }
  CQuestionnaire copy;
  CopyQuestionsWithRoutingsAndScreens(copy, *edited, branches);
  std::string error;
  if (!platform::ui::SetClipboardData({{QuestionClipboardFormat(), StoreQuestionBlock(copy)}}, &error)) {
    AfxMessageBox(kCopyFailed);
    return false;
  }
  return true;
}

void CLeftView::OnEditCopy() {
  if (IsEditing()) WriteSelectionToClipboard();
  // Forgets when the clipboard was last asked, so the paste command is updated from the new
  // content and not from an answer given before the copy.
  m_clipboardAskedAt = {};
}

void CLeftView::OnEditCut() {
  if (!IsEditing()) return;
  std::vector<wxTreeItemId> items = SelectedQuestionItems();
  // Nothing is removed unless the questions have reached the clipboard; a failed copy would
  // otherwise lose them.
  if (items.empty() || !WriteSelectionToClipboard()) return;
  std::vector<int> keys;
  for (const wxTreeItemId& item : items) keys.push_back(GetKey(item));
  std::vector<std::unique_ptr<CScreenAction>> group;
  for (int key : keys) {
    wxTreeItemId item = FindTreeItemByData(*m_tree, key);
    // A selected item below another selected one has already gone with it. There is no question
    // about sub-items here, as the whole branch was copied.
    if (!item.IsOk()) continue;
    group.insert(group.begin(), SubtreeRecord(item));
    m_tree->Delete(item);
  }
  if (!group.empty()) Push(std::move(group));
  OnSelectionChanged();
}

bool CLeftView::CanPaste() const { return platform::ui::IsClipboardFormatAvailable(QuestionClipboardFormat()); }

// Menus ask at every idle time, and asking the clipboard runs the event loop,
// which asks again: a question in progress, or one just answered, gives the
// last answer.
bool CLeftView::CanPasteForUpdate() const {
  const auto now = std::chrono::steady_clock::now();
  // m_askingClipboard catches the nested call that arrives while the clipboard is being asked; the
  // 250 ms keep the idle updates from asking without pause.
  if (m_askingClipboard || now - m_clipboardAskedAt < std::chrono::milliseconds(250)) return m_clipboardHasQuestion;
  m_askingClipboard = true;
  m_clipboardHasQuestion = CanPaste();
  m_askingClipboard = false;
  // The time is taken after the answer, so a slow reply does not use up the pause that should
  // follow it.
  m_clipboardAskedAt = std::chrono::steady_clock::now();
  return m_clipboardHasQuestion;
}

namespace {

// A block that does not read: "Impossible de coller" first, the reader's detail after it.
void ShowPasteFailure(const std::string& detail) {
  std::string text = platform::strings::LoadString(kPasteFailed);
  if (!detail.empty()) text += "\n" + detail;
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool CLeftView::ReadPastedQuestions(CQuestionnaire& pasted) const {
  std::vector<std::uint8_t> block;
  if (!platform::ui::GetClipboardData(QuestionClipboardFormat(), block)) {
    AfxMessageBox(kPasteFailed);
    return false;
  }
  std::string error;
  if (!LoadQuestionBlock(block, pasted, error)) {
    ShowPasteFailure(error);
    return false;
  }
  return true;
}

// The result tells the source whether the block was readable and the tree editable. It is true
// even when a library template is not inserted in the end.
bool CLeftView::DropQuestions(const std::vector<std::uint8_t>& block, const wxPoint& point) {
  if (!IsEditing()) return false;
  CQuestionnaire dropped;
  std::string error;
  if (!LoadQuestionBlock(block, dropped, error)) {
    ShowPasteFailure(error);
    return false;
  }
  int flags = 0;
  wxTreeItemId target = m_tree->HitTest(point, flags);
  // A point beside or below all rows counts as no target, and PlaceQuestionList then inserts
  // before the end item.
  if (!(flags & (wxTREE_HITTEST_ONITEM | wxTREE_HITTEST_ONITEMINDENT | wxTREE_HITTEST_ONITEMRIGHT)))
    target = wxTreeItemId();
  // FillLibraryTemplate may return a pointer to this object, so it has to live until the insertion
  // is done.
  CQuestionnaire filled;
  if (const CQuestionnaire* inserted = FillLibraryTemplate(dropped, filled))
    InsertQuestionnaire(target, *inserted);
  return true;
}

void CLeftView::OnEditPaste() {
  if (!IsEditing()) return;
  CQuestionnaire pasted;
  if (!ReadPastedQuestions(pasted)) return;
  CQuestionnaire filled;
  if (const CQuestionnaire* inserted = FillLibraryTemplate(pasted, filled))
    InsertQuestionnaire(m_tree->GetFocusedItem(), *inserted);
}

// Returns a reference to the one shared pointer, so that the caller can set it as well as read it.
// It starts as null, which FillLibraryTemplate takes to mean that no wizard is there.
nuv::library::TemplateAnswers*& CLeftView::TemplateWizard() {
  static nuv::library::TemplateAnswers* wizard = nullptr;
  return wizard;
}

// Returns what is to be inserted: the source itself, the filled copy, or null for nothing. The
// pointer leads to one of the two arguments, so both must outlive its use.
const CQuestionnaire* CLeftView::FillLibraryTemplate(const CQuestionnaire& source,
                                                     CQuestionnaire& filled) {
  using nuv::library::TemplateFill;
  if (!TemplateWizard()) {
    // Its markers would go in as text, and its conditions would keep every
    // question, so the fragment waits for the wizard.
    std::vector<nuv::library::TemplateParameter> parameters;
    // Without parameters it is an ordinary fragment and goes in unchanged, wizard or not.
    if (!nuv::library::CollectTemplateParameters(source, parameters)) return &source;
    AfxMessageBox(std::string(kTemplateNotFilled), MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  std::vector<std::string> problems;
  const TemplateFill fill = nuv::library::FillTemplate(
      source, *TemplateWizard(), m_document.GetTempFolder(), filled, &problems);
  // Problems are reported together in one box, one to a line, and do not stop the insertion by
  // themselves; the result below decides.
  if (!problems.empty()) {
    std::string text;
    for (const std::string& line : problems) text += (text.empty() ? "" : "\n") + line;
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  switch (fill) {
    case TemplateFill::kCancelled:
      return nullptr;
    case TemplateFill::kFilled:
      return &filled;
    case TemplateFill::kNoTemplate:
    case TemplateFill::kUnfilled:
      break;
  }
  return &source;
}

void CLeftView::OnPasteStructure() {
  if (!IsEditing()) return;
  CQuestionnaire pasted;
  if (ReadPastedQuestions(pasted)) PasteStructure(m_tree->GetFocusedItem(), pasted);
}

// Lays a pasted structure over the questions from the paste point on. Matching comes first and
// changes nothing, so a mismatch ends with a message and an untouched questionnaire; only then are
// the new parts merged, placed in the tree and recorded as one step.
void CLeftView::PasteStructure(wxTreeItemId at, const CQuestionnaire& pasted) {
  CQuestionnaire* q = m_document.GetCurrentQuestionnaire();
  if (!q || pasted.GetNbreQuestion() == 0) return;
  // The item `steps` items after the paste point, in tree order.
  auto itemAfter = [this, at](int steps) {
    // Step 0 is the paste point itself. Past the last item the result is invalid, which the
    // matcher gets as "no question", the same as for a routing or the end item.
    wxTreeItemId item = at;
    for (int i = 0; i < steps && item.IsOk(); ++i) item = GetNextTreeItem(*m_tree, item);
    return item;
  };
  CStructureMatch match(*q, [&](int steps, int& question) {
    const wxTreeItemId item = itemAfter(steps);
    question = item.IsOk() ? GetKey(item) : -1;
    return question >= 0;
  });
  std::string error;
  if (!match.Match(pasted, error)) {
    AfxMessageBox(Format1(kStructurePasteFailed, error));
    return;
  }
  std::vector<int> levels;
  const CAppendResult added = MergeStructure(*q, pasted, match, levels);
  std::vector<std::unique_ptr<CScreenAction>> group;
  ObArray<CObjet> positions;
  for (int j = 0; j < added.questions; ++j)
    positions.push_back(std::make_unique<CTreePosition>(added.firstQuestion + j, -2, -1));
  group.push_back(std::make_unique<CScreenAction>(CScreenAction::kTree, std::move(positions)));
  // The new questions go after the questions the structure stands on.
  for (int& level : levels) level = std::max(0, level - 1);
  // PlaceQuestionList inserts before its target: for a structure matched on 3 questions that is
  // the item 3 steps on, so the new ones follow directly behind the matched ones.
  PlaceQuestionList(itemAfter(static_cast<int>(match.NumberMap().size())), levels, added.firstQuestion);
  RecordAppended(*q, added, group);
  // The question items were placed without their routings, so the appended ones get their items
  // here.
  RefreshRoutingItems();
  TellEndedRoutings(*q, added);
  Push(std::move(group));
}

// Said while the copy is still one step from being undone.
void CLeftView::TellEndedRoutings(const CQuestionnaire& questionnaire, const CAppendResult& added) {
  // The copy carries its former targets' names: the receiving questionnaire's
  // question of the same id may be another.
  const std::string text = EndedRoutingsText(questionnaire, added.ended, nullptr, added.left);
  if (!text.empty()) AfxMessageBox(text + " Ctrl+Z retire toute la copie.", MB_OK | MB_ICONEXCLAMATION);
}

CLeftView::ServiceSelector& CLeftView::KorvaneSelector() {
  static ServiceSelector selector;
  return selector;
}

void CLeftView::OnImportKorvaneQuestions() {
  if (!IsEditing() || !KorvaneSelector()) return;
  CQuestionnaire* q = m_document.GetCurrentQuestionnaire();
  CQuestionnaire chosen;
  std::vector<SServiceQuestion> service;
  // A false result means nothing was chosen, and the questionnaire is still unchanged.
  if (!KorvaneSelector()(q->GetDefaultLanguage(), this, chosen, service)) return;
  for (int i = 0; i < chosen.GetNbreQuestion(); ++i) {
    CQuestion& question = *chosen.GetAdrQuestion(i);
    // The service list may be shorter than the questionnaire; the remaining questions then get the
    // values of an empty entry.
    const SServiceQuestion sent = i < static_cast<int>(service.size()) ? service[static_cast<std::size_t>(i)]
                                                                      : SServiceQuestion{};
    // Codes other than "I" and "R" count as "P". Code "R" with id 12 gives the import string
    // "R12".
    const char* kind = sent.code == "I" ? "I" : sent.code == "R" ? "R" : "P";
    question.SetChaineImportation(kind + std::to_string(sent.id));
    question.m_importType = 6;
    question.m_importMatching = 2;
    // One after the other at the insertion point.
    question.SetLevel(1);
  }
  InsertQuestionnaire(m_tree->GetFocusedItem(), chosen);
}

// Appends the source's questions, routings, screens and resources to the questionnaire, then
// places the questions in the tree at the target. The records are gathered in one group and pushed
// last, so one undo takes the whole insertion back.
void CLeftView::InsertQuestionnaire(wxTreeItemId target, const CQuestionnaire& source) {
  CQuestionnaire* q = m_document.GetCurrentQuestionnaire();
  if (!q || source.GetNbreQuestion() == 0) return;
  const CAppendResult added = AppendQuestionnaire(*q, source);
  if (added.questions < source.GetNbreQuestion()) AfxMessageBox(q->GetLastError());  // ids ran out
  std::vector<std::unique_ptr<CScreenAction>> group;
  ObArray<CObjet> positions;
  for (int j = 0; j < added.questions; ++j)
    positions.push_back(std::make_unique<CTreePosition>(added.firstQuestion + j, -2, -1));
  group.push_back(std::make_unique<CScreenAction>(CScreenAction::kTree, std::move(positions)));
  PlaceInsertedQuestions(target, source, added.firstQuestion);
  RecordAppended(*q, added, group);
  RefreshRoutingItems();
  TellEndedRoutings(*q, added);
  Push(std::move(group));
}

// The records that undo an append's routings and screens; the appended
// resources ready their extension objects.
void CLeftView::RecordAppended(CQuestionnaire& questionnaire, const CAppendResult& added,
                               std::vector<std::unique_ptr<CScreenAction>>& group) {
  CQuestionnaire* q = &questionnaire;
  if (added.routings > 0) {
    ObArray<CObjet> empty;
    CDWordArray indexes;
    for (int r = 0; r < added.routings; ++r) {
      auto routing = std::make_unique<CFiltre>();
      // The state before the append is written as an empty routing marked as deleted at the same
      // index. Undo swaps it in, so the later indexes do not shift; the screens below are handled
      // in the same way.
      routing->SetDeleted(true);
      empty.push_back(std::move(routing));
      indexes.push_back(static_cast<std::uint32_t>(added.firstRouting + r));
    }
    group.push_back(std::make_unique<CScreenAction>(CScreenAction::kRoutings, std::move(empty), std::move(indexes), 0));
  }
  if (added.screens > 0) {
    ObArray<CObjet> empty;
    CDWordArray indexes;
    for (int s = 0; s < added.screens; ++s) {
      auto screen = std::make_unique<CEcran>(q);
      screen->SetDeleted(true);
      empty.push_back(std::move(screen));
      indexes.push_back(static_cast<std::uint32_t>(added.firstScreen + s));
    }
    group.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(empty), std::move(indexes), 0));
  }
  if (added.resources > 0) {
    const std::string folder = m_document.GetTempFolder();
    for (int r = 0; r < added.resources; ++r) q->GetAdrResource(added.firstResource + r)->PrepareKvxObject(folder);
  }
}

void CLeftView::PlaceInsertedQuestions(wxTreeItemId target, const CQuestionnaire& source, int firstQuestion) {
  std::vector<int> levels;
  // Question levels count from 1, the list's from 0: 1, 2, 2 becomes 0, 1, 1. A level of 0 stays
  // 0.
  for (int i = 0; i < source.GetNbreQuestion(); ++i) levels.push_back(std::max(0, source.GetQuestion(i).GetLevel() - 1));
  PlaceQuestionList(target, levels, firstQuestion);
}

void CLeftView::PlaceQuestionList(wxTreeItemId target, const std::vector<int>& levels, int firstQuestion) {
  // The questions go before the target, so without one they go before the end item and it stays
  // last.
  if (!target.IsOk()) target = m_tree->LastTopLevelItem();
  const wxTreeItemId parent = m_tree->ParentOf(target);
  const wxTreeItemId after = target.IsOk() ? m_tree->GetPrevSibling(target) : wxTreeItemId();
  // The questions come as a list with relative levels: the first one stands
  // at the insertion place, the others nest from it.
  CTreeBranch list;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    list.keys.push_back(firstQuestion + static_cast<int>(i));
    list.levels.push_back(levels[i]);
  }
  SetFilling(true);
  wxTreeItemId first;
  wxTreeItemId lastTop = after;
  // slots[e] is the parent for relative depth e, and slot 0 the insertion parent. Levels 0, 2, 1
  // put the second question one level below the first, because no deeper slot exists yet, and the
  // third beside the second.
  std::vector<wxTreeItemId> slots{parent};
  for (std::size_t i = 0; i < list.keys.size(); ++i) {
    const int e = std::min(list.levels[i], static_cast<int>(slots.size()) - 1);
    wxTreeItemId item;
    if (e == 0) {
      item = m_tree->InsertKeyed(parent, lastTop, list.keys[i]);
      // Each top question goes after the previous one; inserting all of them after the same
      // sibling would reverse their order.
      lastTop = item;
    } else {
      item = m_tree->InsertKeyed(slots[static_cast<std::size_t>(e)], {}, list.keys[i], true);
    }
    if (!first.IsOk()) first = item;
    // Drops the parents of deeper levels, so that a later question can't be hung under a branch
    // that has ended.
    slots.resize(static_cast<std::size_t>(e) + 2);
    slots[static_cast<std::size_t>(e) + 1] = item;
  }
  // Ends before the selection is set, as OnSelectionChanged ignores changes made during a fill.
  SetFilling(false);
  ExpandTreeBranch(*m_tree, {});
  if (first.IsOk()) m_tree->SelectOnly(first);
  OnSelectionChanged();
}

// ---- Menu and keys ----

void CLeftView::ShowContextMenu(const wxPoint& screen) {
  wxMenu menu;
  BuildContextMenu(menu);
  platform::ui::PopupAndRun(*this, menu, ScreenToClient(screen));
}

// Menu 194's first popup.
void CLeftView::BuildContextMenu(wxMenu& menu) {
  platform::ui::BuildPopupMenu(menu, platform::strings::CommandTable(), 194, 0);
}

void CLeftView::OnKey(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  // Returning without Skip consumes the key, so the shortcut box does not move its cursor by a
  // word as well.
  if (event.AltDown() && !event.ControlDown()) {
    switch (code) {
      case WXK_LEFT: OnShiftLeft(); return;
      case WXK_RIGHT: OnShiftRight(); return;
      case WXK_UP: OnMoveUp(); return;
      case WXK_DOWN: OnMoveDown(); return;
      default: break;
    }
  }
  if (event.ControlDown() && event.AltDown() && (code == '+' || code == WXK_NUMPAD_ADD)) {
    ExpandTreeBranch(*m_tree, {});
    return;
  }
  if (event.ControlDown() && !event.AltDown() && code == 'A') {
    // Sent as a command instead of leaving it to the box, whose own Ctrl+A would select only its
    // text.
    platform::ui::SendCommand(*this, ID_SELECT_ALL);
    return;
  }
  // With a question selected, or no text selected in the shortcut box (after
  // Ctrl+A the caret may rest on the end item), the clipboard keys in the box
  // act on the tree's selection: the box's own copy and paste would rename a
  // question to a copy of another's shortcut, or copy nothing.
  long from = 0, to = 0;
  m_shortcut->GetSelection(&from, &to);
  if (event.ControlDown() && !event.AltDown() && !event.ShiftDown() && (code == 'C' || code == 'V' || code == 'X') &&
      FindFocus() == m_shortcut && (GetSelectedQuestion() >= 0 || from == to)) {
    platform::ui::SendCommand(*this, code == 'C'   ? platform::ui::ID_EDIT_COPY
                                     : code == 'V' ? platform::ui::ID_EDIT_PASTE
                                                   : platform::ui::ID_EDIT_CUT);
    return;
  }
  // In the shortcut box the up and down keys walk through the visible tree items, so names can be
  // edited one after another. The key is consumed at the first and last item too.
  if (!event.HasAnyModifiers() && (code == WXK_UP || code == WXK_DOWN) && FindFocus() == m_shortcut) {
    wxTreeItemId caret = m_tree->GetFocusedItem();
    wxTreeItemId next = caret.IsOk() ? (code == WXK_UP ? m_tree->GetPrevVisible(caret) : m_tree->GetNextVisible(caret))
                                     : wxTreeItemId();
    if (next.IsOk()) m_tree->SelectOnly(next);
    return;
  }
  // All other keys go on to the focused control; without this nothing could be typed in the pane.
  event.Skip();
}

}  // namespace duvodi
