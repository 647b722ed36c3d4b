/*
 * Provides two question pickers, one for a single question and one for an ordered list, and a
 * read-only window describing a question. Both pickers fill their tree through FillQuestionTree,
 * which nests the questions by level and stores each one's questionnaire index in its item, so
 * selections are turned back into indexes by IndexOf. Questions the filter refuses stay in the
 * tree under a special image and are turned away when the user tries to take them. The pickers set
 * m_chosen just before closing with IDOK, while the information window is modeless and deletes
 * itself once its window is gone.
 */
#include "tools/edits/QuestionPickers.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "authoring/views/UtilArbre.h"
#include "authoring/document/UtilArbreModel.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/DataMapDlg.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/EditTexts.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

// Carries the questionnaire index on a tree item. The tree owns such data and deletes it with the
// item, so each item needs its own object from new.
struct CIndexItem : wxTreeItemData {
  explicit CIndexItem(int i) : index(i) {}
  int index;
};

// Gives -1 for an invalid item or one without an index, such as the root; IsAllowed refuses that
// value.
int IndexOf(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  if (!item.IsOk()) return -1;
  const auto* data = dynamic_cast<const CIndexItem*>(tree.GetItemData(item));
  return data ? data->index : -1;
}

// Every question under the root by PickerParents, with its image (image 14
// when `allowed` refuses it); returns the items in questionnaire order.
std::vector<wxTreeItemId> FillQuestionTree(wxTreeCtrl& tree, const CQuestionnaire& q,
                                           const std::function<bool(int)>& allowed) {
  tree.DeleteAllItems();
  const wxTreeItemId root = tree.AddRoot("");
  const std::vector<int> parents = PickerParents(q);
  std::vector<wxTreeItemId> items;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    // A parent always comes earlier in the questionnaire than its child, so its item is already in
    // `items` when it is needed.
    const int parent = parents[static_cast<std::size_t>(i)];
    const int image = allowed(i) ? duvodi::GetQuestionImageIndex(q.GetQuestion(i)) : kNotAllowedImage;
    items.push_back(tree.AppendItem(parent < 0 ? root : items[static_cast<std::size_t>(parent)],
                                    wxString::FromUTF8(q.GetQuestion(i).GetShortcut()), image, image,
                                    new CIndexItem(i)));
  }
  tree.ExpandAll();
  return items;
}

// Items in the order they show, expanded branches included.
std::vector<wxTreeItemId> VisibleOrder(const wxTreeCtrl& tree) {
  // Depth first, each item before its children. The root is left out, and so are the children of a
  // collapsed branch, even selected ones.
  std::vector<wxTreeItemId> out;
  std::function<void(const wxTreeItemId&)> walk = [&](const wxTreeItemId& parent) {
    // The cookie holds the place among one parent's children, so each level of the recursion needs
    // its own.
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(parent, cookie); c.IsOk(); c = tree.GetNextChild(parent, cookie)) {
      out.push_back(c);
      if (tree.IsExpanded(c)) walk(c);
    }
  };
  if (tree.GetRootItem().IsOk()) walk(tree.GetRootItem());
  return out;
}

CDialogTemplate SingleTemplate() {
  CDialogTemplate t;
  t.id = CSelQuestionDlg::IDD;
  t.caption = "Sélection de question";
  t.cx = 186;
  t.cy = 230;
  // The Custom entry has no standard control behind it; CreateCustomControl makes the tree for it.
  t.controls = {{CSelQuestionDlg::IDC_TREE, CtrlKind::Custom, "", 7, 7, 172, 196, 0},
                {IDOK, CtrlKind::Button, "OK", 71, 209, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 129, 209, 50, 14, 0}};
  return t;
}

CDialogTemplate ListTemplate() {
  using D = CSelQuestionsDlg;
  CDialogTemplate t;
  t.id = D::IDD;
  t.caption = "Selection des questions";
  t.cx = 330;
  t.cy = 250;
  // The two Custom entries are told apart by their id in CreateCustomControl.
  t.controls = {{D::IDC_QUESTIONS, CtrlKind::Custom, "", 7, 7, 140, 212, 0},
                {D::IDC_ADD, CtrlKind::Button, ">", 153, 60, 24, 18, 0},
                {D::IDC_REMOVE, CtrlKind::Button, "<", 153, 84, 24, 18, 0},
                {D::IDC_ADD_ALL, CtrlKind::Button, ">>", 153, 120, 24, 18, 0},
                {D::IDC_REMOVE_ALL, CtrlKind::Button, "<<", 153, 144, 24, 18, 0},
                {D::IDC_CHOSEN, CtrlKind::Custom, "", 183, 7, 140, 212, 0},
                {D::IDC_LAYOUT, CtrlKind::Button, "Sélectionner les questions du colonnage", 7, 229, 160, 14, 0},
                {IDOK, CtrlKind::Button, "OK", 215, 229, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Annuler", 273, 229, 50, 14, 0}};
  return t;
}

CDialogTemplate InfoTemplate() {
  using D = CQuestionInfoDlg;
  CDialogTemplate t;
  t.id = D::IDD;
  t.caption = "Information";
  t.cx = 300;
  t.cy = 220;
  t.resizable = true;
  // Labels sit 2 units lower than the field beside them, to line up with the text inside it.
  auto label = [](const char* text, int y) { return CDialogControl{IDC_STATIC, CtrlKind::Static, text, 7, y + 2, 60, 10, 0}; };
  t.controls = {label("Raccourci:", 7),
                {D::IDC_SHORTCUT, CtrlKind::Edit, "", 70, 7, 223, 12, ui::kCtrlReadOnly},
                label("Libellé long:", 23),
                {D::IDC_LONG, CtrlKind::Edit, "", 70, 23, 223, 36, ui::kCtrlReadOnly | ui::kCtrlMultiLine},
                label("Libellé court:", 63),
                {D::IDC_SHORT, CtrlKind::Edit, "", 70, 63, 223, 12, ui::kCtrlReadOnly},
                label("Type:", 79),
                {D::IDC_TYPE, CtrlKind::Edit, "", 70, 79, 223, 12, ui::kCtrlReadOnly},
                {D::IDC_LIST, CtrlKind::ListView, "", 7, 97, 286, 116, 0}};
  return t;
}

// Where the next information window will open. It is shared by all of them, so successive windows
// step across the screen instead of covering each other.
wxPoint g_cascade(10, 10);

}  // namespace

// Gives each question the index of the nearest earlier question one level up, or -1 for the root.
// Levels 1, 2, 2, 3, 1, 3 give -1, 0, 0, 2, -1, -1: the last one finds no level 2 since the
// question of level 1 before it.
std::vector<int> PickerParents(const CQuestionnaire& q) {
  std::vector<int> parents, lastAt;  // lastAt[L - 1]: last question of level L, -1 none
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    // A level below 1 counts as 1, which keeps the indexing of lastAt in range.
    const int level = std::max<int>(1, q.GetQuestion(i).GetLevel());
    int parent = -1;
    // An entry of -1 stands for a level that was jumped over, and it passes through as "root".
    if (level >= 2 && static_cast<std::size_t>(level - 1) <= lastAt.size()) parent = lastAt[level - 2];
    parents.push_back(parent);
    // A question closes the deeper levels before it: a later jump of two
    // levels finds no parent and goes to the root.
    lastAt.resize(static_cast<std::size_t>(level), -1);
    // The resize has just made this the last entry. After levels 1 and 3 lastAt is {0, -1, 1}, so
    // a following level 2 still finds question 0.
    lastAt[static_cast<std::size_t>(level - 1)] = i;
  }
  return parents;
}

// Kind 4 accepts what 2 or 3 accept, and kind 6 what 3 and 5 both accept. A kind outside 0 to 7
// refuses every question, leaving a tree from which nothing can be taken.
bool PassesQuestionFilter(const CQuestion& q, int kind) {
  switch (kind) {
    case 0: return q.EstFermee();
    case 1: return true;
    case 2: return q.EstNumeriqueLibre();
    case 3: return q.EstFermee() && !q.EstMultiple();
    case 4: return (q.EstFermee() && !q.EstMultiple()) || q.EstNumeriqueLibre();
    case 5: return q.EstFermee() && q.m_scaled;
    case 6: return q.EstFermee() && q.m_scaled && !q.EstMultiple();
    case 7: return q.EstNumeriqueLibre() || q.EstOuverte();
    default: return false;
  }
}

// ---- One question ------------------------------------------------------------------------------

CSelQuestionDlg::CSelQuestionDlg(const CQuestionnaire& questionnaire, int filterKind, int preselected,
                                 wxWindow* parent)
    : CDialog(SingleTemplate(), parent), m_questionnaire(questionnaire), m_filter(filterKind),
      m_preselected(preselected), m_icons(std::make_unique<duvodi::CUtilArbre>()) {}

CSelQuestionDlg::~CSelQuestionDlg() = default;

wxWindow* CSelQuestionDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  m_tree = new wxTreeCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
  // Activating an item acts as OK and so goes through the same refusal test.
  m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) { OnOK(); });
  return m_tree;
}

bool CSelQuestionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The image numbers given to the items refer to this list.
  m_icons->SetTreeImageList(*m_tree);
  const auto items = FillQuestionTree(*m_tree, m_questionnaire, [this](int i) {
    return PassesQuestionFilter(m_questionnaire.GetQuestion(i), m_filter);
  });
  // `items` runs parallel to the questionnaire, so the question index picks the item directly. An
  // index out of range falls back to the first question. A refused question can be selected here,
  // but OnOK will not accept it.
  if (m_preselected >= 0 && static_cast<std::size_t>(m_preselected) < items.size())
    m_tree->SelectItem(items[static_cast<std::size_t>(m_preselected)]);
  else if (!items.empty())
    m_tree->SelectItem(items.front());
  return true;
}

void CSelQuestionDlg::OnOK() {
  const wxTreeItemId item = m_tree->GetSelection();
  // Refusal is read from the item's image instead of running the filter again, so FillQuestionTree
  // and this test must keep using the same kNotAllowedImage.
  if (!item.IsOk() || m_tree->GetItemImage(item) == kNotAllowedImage) {
    wxBell();
    AfxMessageBox(EditText(61239), MB_OK);
    return;
  }
  m_chosen = IndexOf(*m_tree, item);
  EndDialog(IDOK);
}

// ---- An ordered list of questions ----------------------------------------------------------------

CSelQuestionsDlg::CSelQuestionsDlg(CToolsData& data, wxWindow* parent, std::string title)
    : CDialog(ListTemplate(), parent), m_data(data), m_questionnaire(*data.GetQuestionnaire()),
      m_title(std::move(title)), m_treeIcons(std::make_unique<duvodi::CUtilArbre>()),
      m_listIcons(std::make_unique<duvodi::CUtilArbre>()) {
  // The constructor dereferences the data's questionnaire, so one must be present before the
  // dialog is built.
  MapCommand(IDC_ADD, [this] { OnAdd(); });
  MapCommand(IDC_ADD_ALL, [this] { OnAddAll(); });
  MapCommand(IDC_REMOVE, [this] { OnRemove(); });
  MapCommand(IDC_REMOVE_ALL, [this] {
    // The children go but the root stays, because Append adds under it.
    m_list->DeleteChildren(m_list->GetRootItem());
  });
  MapCommand(IDC_LAYOUT, [this] { OnLayout(); });
}

CSelQuestionsDlg::~CSelQuestionsDlg() = default;

wxWindow* CSelQuestionsDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  // Called once for each of the two trees; the id decides which member receives it and whether
  // lines are drawn, as the chosen list is flat.
  const bool questions = control.id == IDC_QUESTIONS;
  auto* tree = new ui::CMultiTree(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                                  wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxBORDER_SUNKEN |
                                      (questions ? wxTR_LINES_AT_ROOT : wxTR_NO_LINES));
  tree->SetMultiSelect(true);
  // Dragging is off, so the order of the chosen list comes from the order of adding.
  tree->SetDragAllowed(false);
  (questions ? m_tree : m_list) = tree;
  return tree;
}

// With m_filter at 0 every valid index passes; with any other value only questions that are
// EstOuverte do.
bool CSelQuestionsDlg::IsAllowed(int index) const {
  if (index < 0 || index >= m_questionnaire.GetNbreQuestion()) return false;
  return m_filter == 0 || m_questionnaire.GetQuestion(index).EstOuverte();
}

bool CSelQuestionsDlg::IsChosen(int index) const {
  const std::vector<int> shown = ChosenShown();
  return std::find(shown.begin(), shown.end(), index) != shown.end();
}

// The tree on the right is itself the record of the current choice; m_chosen holds the starting
// list and, after OK, the result. Returns the indexes from top to bottom, or nothing while the
// tree has no root.
std::vector<int> CSelQuestionsDlg::ChosenShown() const {
  std::vector<int> out;
  if (!m_list || !m_list->GetRootItem().IsOk()) return out;
  wxTreeItemIdValue cookie;
  const wxTreeItemId root = m_list->GetRootItem();
  for (wxTreeItemId c = m_list->GetFirstChild(root, cookie); c.IsOk(); c = m_list->GetNextChild(root, cookie))
    out.push_back(IndexOf(*m_list, c));
  return out;
}

void CSelQuestionsDlg::Append(int index) {
  // Every way of adding passes here, so this line alone keeps refused questions and duplicates
  // out: appending 2, 5, 2 leaves 2, 5.
  if (!IsAllowed(index) || IsChosen(index)) return;
  const CQuestion& q = m_questionnaire.GetQuestion(index);
  const int image = duvodi::GetQuestionImageIndex(q);
  m_list->AppendItem(m_list->GetRootItem(), wxString::FromUTF8(q.GetShortcut()), image, image, new CIndexItem(index));
}

bool CSelQuestionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_title.empty()) SetWindowText(m_title);
  m_treeIcons->SetTreeImageList(*m_tree);
  m_listIcons->SetTreeImageList(*m_list);
  const auto items = FillQuestionTree(*m_tree, m_questionnaire, [this](int i) { return IsAllowed(i); });
  m_list->DeleteAllItems();
  // The hidden root has to exist before the first Append, which adds under it.
  m_list->AddRoot("");
  // The layout's questions come first and those of m_chosen follow, minus the ones already listed.
  // If the layout cannot be loaded, the list starts from m_chosen alone.
  if (m_fromLayout) {
    std::vector<int> layout;
    if (LayoutQuestions(false, layout))
      for (int i : layout) Append(i);
  }
  for (int i : m_chosen) Append(i);
  if (!items.empty()) m_tree->SelectItemAlone(items.front());
  return true;
}

void CSelQuestionsDlg::OnAdd() {
  const std::vector<wxTreeItemId> order = VisibleOrder(*m_tree);
  int last = -1;
  for (std::size_t k = 0; k < order.size(); ++k)
    if (m_tree->IsItemSelected(order[k])) {
      Append(IndexOf(*m_tree, order[k]));
      // Counted even when Append refuses the question, so that repeated adds step past refused or
      // already chosen ones. With positions 3 and 5 selected, both are tried and the selection
      // moves to 6; at the end of the tree it stays put.
      last = static_cast<int>(k);
    }
  // The item after the last one taken, so that repeated adds walk down.
  if (last >= 0 && static_cast<std::size_t>(last + 1) < order.size())
    m_tree->SelectItemAlone(order[static_cast<std::size_t>(last + 1)]);
}

void CSelQuestionsDlg::OnAddAll() {
  // Questions already chosen keep their place and the missing ones follow in questionnaire order.
  for (int i = 0; i < m_questionnaire.GetNbreQuestion(); ++i) Append(i);
}

void CSelQuestionsDlg::OnRemove() {
  // Collected first and deleted afterwards, because deleting an item during the walk would upset
  // the cookie that finds its next sibling.
  std::vector<wxTreeItemId> gone;
  wxTreeItemIdValue cookie;
  const wxTreeItemId root = m_list->GetRootItem();
  for (wxTreeItemId c = m_list->GetFirstChild(root, cookie); c.IsOk(); c = m_list->GetNextChild(root, cookie))
    if (m_list->IsItemSelected(c)) gone.push_back(c);
  for (const wxTreeItemId& c : gone) m_list->Delete(c);
}

// Appends to `indexes` the question of each exported column, in column order, without clearing it
// first. A question with several columns is listed several times, which Append then reduces to
// one. False means the definition could not be loaded or, with `check`, did not validate.
bool CSelQuestionsDlg::LayoutQuestions(bool check, std::vector<int>& indexes) {
  CDataMap map(m_data.GetQuestionnaire(), m_data.GetSurveyPath(), m_data.GetExchangeFile());
  if (!map.LoadDefinition()) return false;
  int bad = -1;
  if (check && !map.Validate(bad, false)) return false;
  for (int c = 0; c < map.GetColumnCount(); ++c) {
    const CDataMapCol& col = map.GetColumn(c);
    if (!col.exported || !col.question) continue;
    int index = -1;
    // Columns are matched by the question's code, and one whose code is not in this questionnaire
    // is passed over.
    if (m_questionnaire.FindQuestionById(col.question->GetCodeQuestion(), index)) indexes.push_back(index);
  }
  return true;
}

void CSelQuestionsDlg::OnLayout() {
  {
    // The block ends the map dialog's life before LayoutQuestions loads the definition into a map
    // of its own.
    CDataMapDlg map(m_data, GetSafeHwnd());
    if (map.DoModal() != IDOK) return;
  }
  std::vector<int> layout;
  // Read before the list is emptied, so a layout that fails leaves the present choice as it was.
  if (!LayoutQuestions(true, layout)) return;
  m_list->DeleteChildren(m_list->GetRootItem());
  for (int i : layout) Append(i);
}

void CSelQuestionsDlg::OnOK() {
  const std::vector<int> shown = ChosenShown();
  // An empty list is not accepted as a result; the dialog stays open and m_chosen is left alone.
  if (shown.empty()) {
    AfxMessageBox(EditText(61572), MB_OK);
    return;
  }
  m_chosen = shown;
  EndDialog(IDOK);
}

// ---- Question information --------------------------------------------------------------------------

CQuestionInfoDlg::CQuestionInfoDlg(const CQuestion& question, std::uint32_t language, wxWindow* owner,
                                   std::function<void(CQuestionInfoDlg*)> closed)
    : CDialog(InfoTemplate(), owner), m_question(question), m_language(language), m_owner(owner),
      m_closed(std::move(closed)) {
  m_shortcut = question.GetShortcut();
  m_long = question.GetLongCaption(language);
  m_short = question.GetShortCaption(language);
  m_type = TypeText(question);
  // Comes last because OnInitDialog shows the texts set above. The object must come from new,
  // since PostNcDestroy deletes it.
  Create(owner);
}

CQuestionInfoDlg::~CQuestionInfoDlg() = default;

// The first test that holds decides, so the order counts: one that is both EstDate and
// EstNumeriqueLibre gets the date text, and EstMultiple wins over m_scaled. A question matching no
// test gives an empty text.
std::string CQuestionInfoDlg::TypeText(const CQuestion& q) {
  if (q.EstOuverte()) return EditText(64277);
  if (q.EstDate()) return EditText(64278);
  if (q.EstNumeriqueLibre()) return EditText(64279);
  if (q.EstFermee()) return EditText(q.EstMultiple() ? 64280 : q.m_scaled ? 64281 : 64282);
  return {};
}

// Returns the current place and prepares the next, 40 pixels further both ways. Each axis wraps to
// 40 by itself: for a 300 by 200 window on a 400 by 400 screen the places are (10,10), (50,50),
// (90,90), then (40,130). The next place is judged with this window's size.
wxPoint CQuestionInfoDlg::NextCascade(const wxSize& window, const wxSize& screen) {
  const wxPoint at = g_cascade;
  g_cascade += wxPoint(40, 40);
  if (g_cascade.x + window.x > screen.x) g_cascade.x = 40;
  if (g_cascade.y + window.y > screen.y) g_cascade.y = 40;
  return at;
}

void CQuestionInfoDlg::ResetCascade() { g_cascade = wxPoint(10, 10); }

bool CQuestionInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_SHORTCUT, m_shortcut);
  SetDlgItemText(IDC_LONG, m_long);
  SetDlgItemText(IDC_SHORT, m_short);
  SetDlgItemText(IDC_TYPE, m_type);
  SetWindowText(m_shortcut);
  wxWindow* w = GetSafeHwnd();
  // GetFromWindow gives a negative value when the window is on no display; the first display is
  // then used.
  const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(w)))).GetClientArea();
  w->Move(NextCascade(w->GetSize(), screen.GetSize()));
  m_list = Item<wxListCtrl>(IDC_LIST);
  if (m_list) {
    m_list->SetWindowStyleFlag(wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN);
    m_list->InsertColumn(0, wxString::FromUTF8(EditText(64276)), wxLIST_FORMAT_LEFT, 50);
    m_list->InsertColumn(1, wxString::FromUTF8(EditText(64044)), wxLIST_FORMAT_LEFT, 300);
    m_list->InsertColumn(2, wxString::FromUTF8(EditText(64046)), wxLIST_FORMAT_LEFT, 50);
    std::vector<std::string> codes;
    m_question.GetStandardEntryCodes(codes);
    for (int r = 0; r < m_question.GetNbreModalite(); ++r) {
      const long row = m_list->InsertItem(r, std::to_string(r + 1));
      m_list->SetItem(row, 1, wxString::FromUTF8(m_question.GetModalite(r).GetShortCaption(m_language)));
      // There may be fewer entry codes than responses; the remaining rows leave the column empty.
      if (static_cast<std::size_t>(r) < codes.size()) m_list->SetItem(row, 2, wxString::FromUTF8(codes[r]));
      m_list->SetItemData(row, r);
    }
    ResizeControls();
  }
  return true;
}

void CQuestionInfoDlg::OnSize(int, int) {
  // Sizing can happen before OnInitDialog has found the list, which ResizeControls uses without
  // testing it.
  if (m_list) ResizeControls();
}

// Stretches the fields and the list to 10 pixels from the right edge, and the list also to 10
// pixels from the bottom; their top left corners do not move.
void CQuestionInfoDlg::ResizeControls() {
  wxWindow* w = GetSafeHwnd();
  const wxSize client = w->GetClientSize();
  for (int id : {IDC_SHORTCUT, IDC_LONG, IDC_SHORT, IDC_TYPE})
    if (wxWindow* c = GetDlgItem(id)) StretchRight(*c, client.x - 10);
  StretchRight(*m_list, client.x - 10);
  StretchBottom(*m_list, client.y - 10);
  w->Refresh();
}

// The window is modeless, so it is destroyed rather than ended with a result.
void CQuestionInfoDlg::OnCancel() { DestroyWindow(); }

void CQuestionInfoDlg::PostNcDestroy() {
  // The callback runs while the object still exists, giving its holder the chance to drop the
  // pointer. Nothing may use a member after the delete that follows.
  if (m_closed) m_closed(this);
  delete this;
}

}  // namespace nuvratools
