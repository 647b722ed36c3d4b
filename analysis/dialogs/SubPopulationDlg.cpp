/*
 * Edits a survey's sub-populations, each a named set of four conditions and three And/Or
 * operators. The main dialog holds the entry in its own members, exchanges them with the controls
 * through UpdateData, and on saving calls the store first, then updates the study. Each panel
 * refers directly to one of those conditions; Define edits a copy in CConditionDlg, whose two
 * pages write into that copy, and OK assigns it back. m_itemCodes runs parallel to the name
 * combo's items: -1 is the fixed entry, 0 an entry not yet saved. m_filling marks control changes
 * that the handlers must not take for edits.
 */
#include "analysis/dialogs/SubPopulationDlg.h"

#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/shell/UtilArbre.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/QuestionAna.h"
#include "nuvcmn/StaticTools.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CDialogControl;
using platform::ui::CDialogTemplate;
using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;
using platform::ui::kCtrlGroup;

constexpr int kConditionMessage = 1124;

CDialogTemplate SubPopulationTemplate() {
  using D = CSubPopulationDlg;
  CDialogTemplate t{D::IDD, DlgStr(kStrSubPopulationCaption), 330, 262, false, false, {}};
  // The And/Or pairs sit level with the gaps between the panels, which OnInitDialog places at y
  // 62, 102, 152 and 192: pair 1 at 96 lies between the first two conditions, pair 2 at 187
  // between the last two, and pair 3 at 143 between the two halves. kCtrlGroup on each And button
  // starts a new radio group, so the three choices stay independent.
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, DlgStr(kStrNameLabel), 7, 9, 45, 9},
      {D::IDC_NAME, CtrlKind::ComboBox, "", 55, 7, 160, 12},
      {D::IDC_NEW, CtrlKind::Button, DlgStr(kStrNewButton), 220, 6, 50, 14},
      {D::IDC_DELETE, CtrlKind::Button, DlgStr(kStrDeleteButton), 274, 6, 50, 14},
      {IDC_STATIC, CtrlKind::Static, DlgStr(kStrDescriptionLabel), 7, 27, 45, 9},
      {D::IDC_DESCRIPTION, CtrlKind::Edit, "", 55, 25, 269, 30, platform::ui::kCtrlMultiLine},
      {D::IDC_AND1, CtrlKind::RadioButton, DlgStr(kStrAnd), 14, 96, 40, 10, kCtrlGroup},
      {D::IDC_OR1, CtrlKind::RadioButton, DlgStr(kStrOr), 56, 96, 40, 10},
      {D::IDC_AND2, CtrlKind::RadioButton, DlgStr(kStrAnd), 14, 187, 40, 10, kCtrlGroup},
      {D::IDC_OR2, CtrlKind::RadioButton, DlgStr(kStrOr), 56, 187, 40, 10},
      {D::IDC_AND3, CtrlKind::RadioButton, DlgStr(kStrAnd), 14, 143, 40, 10, kCtrlGroup},
      {D::IDC_OR3, CtrlKind::RadioButton, DlgStr(kStrOr), 56, 143, 40, 10},
      {D::IDC_DEFAULT, CtrlKind::CheckBox, DlgStr(kStrSetAsDefault), 7, 244, 90, 10},
      {IDOK, CtrlKind::Button, DlgStr(kStrOk), 140, 242, 50, 14, platform::ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 195, 242, 50, 14},
      {D::IDC_COPY_LOOP, CtrlKind::Button, DlgStr(kStrCopyLoop), 250, 242, 74, 14}};
  return t;
}

CDialogTemplate PanelTemplate() {
  using P = CConditionPanel;
  return {P::IDD,
          "",
          215,
          38,
          false,
          true,
          {{P::IDC_TEXT, CtrlKind::Edit, "", 0, 0, 160, 36,
            platform::ui::kCtrlMultiLine | platform::ui::kCtrlReadOnly},
           {P::IDC_DEFINE, CtrlKind::Button, DlgStr(kStrDefineButton), 164, 11, 50, 14}}};
}

CDialogTemplate ConditionTemplate() {
  using D = CConditionDlg;
  // The right side is left free for the pages that OnInitDialog places at (133, 7). Each measures
  // 190 by 166, so it reaches x 323 and y 173, inside the width of 330 and above the buttons at
  // 180.
  return {D::IDD,
          DlgStr(kStrConditionCaption),
          330,
          200,
          false,
          false,
          {{D::IDC_TREE, CtrlKind::Custom, "", 7, 7, 120, 166},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 219, 180, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 274, 180, 50, 14}}};
}

CDialogTemplate ClosedTemplate() {
  using P = CClosedConditionPage;
  CDialogTemplate t{P::IDD, "", 190, 166, false, true, {}};
  t.controls.push_back({P::IDC_RESPONSES, CtrlKind::Custom, "", 0, 0, 188, 100});
  // Control id, caption and stored m_kind all advance with k, so the five captions must keep the
  // order of the kinds. The last row starts at 106 + 48 = 154 and ends at 164, just inside the
  // page height of 166.
  for (int k = 0; k < 5; ++k)
    t.controls.push_back({P::IDC_AT_LEAST_ONE + k, CtrlKind::RadioButton,
                          DlgStr(kStrClosedKind0 + k), 4, 106 + 12 * k, 150, 10,
                          k == 0 ? unsigned(kCtrlGroup) : 0u});
  return t;
}

CDialogTemplate NumericTemplate() {
  using P = CNumericConditionPage;
  CDialogTemplate t{P::IDD, "", 190, 166, false, true, {}};
  // Ten consecutive ids and captions stand for kinds 0 to 9. The order matters beyond the labels,
  // because UpdateEnabling and Validate decide from the kind number which bounds are needed.
  for (int k = 0; k < 10; ++k)
    t.controls.push_back({P::IDC_FIRST_KIND + k, CtrlKind::RadioButton,
                          DlgStr(kStrNumericKind0 + k), 4, 4 + 12 * k, 120, 10,
                          k == 0 ? unsigned(kCtrlGroup) : 0u});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, DlgStr(kStrBoundA), 4, 130, 20, 9});
  t.controls.push_back({P::IDC_A, CtrlKind::Edit, "", 26, 128, 80, 12});
  t.controls.push_back({IDC_STATIC, CtrlKind::Static, DlgStr(kStrBoundB), 4, 148, 20, 9});
  t.controls.push_back({P::IDC_B, CtrlKind::Edit, "", 26, 146, 80, 12});
  return t;
}

// Fifteen significant digits keep the text readable: 0.1 shows as 0.1, where seventeen would give
// 0.10000000000000001. The text can therefore be less exact than the stored double.
std::string FormatBound(double v) { return CStaticTools::FormatDoubleAsEnglish("%.15g", v); }

// The pointer and the encoded keys describe the same question and must change together, so every
// change of question in these dialogs goes through here. q may be null, which is how a condition
// loses its question.
void SetQuestion(CChampCondition& c, CQuestionAna* q) {
  c.m_question = q;
  CEtude::EncodeQuestionKeys(q, c.m_keys.m_code, c.m_keys.m_keys, c.m_keys.m_regroupingCode);
}

// Create has to come first, since the size is converted with the child's own window. The template
// size is in dialog units, while the position is expected in pixels, already converted by the
// caller.
void PlaceChild(platform::ui::CDialog& child, wxWindow* parent, const wxPoint& at) {
  child.Create(parent);
  wxWindow* w = child.GetSafeHwnd();
  w->SetSize(platform::ui::DialogToPixels(*w, child.GetTemplate().cx, child.GetTemplate().cy));
  w->Move(at);
}

}  // namespace

// ---- closed page ----

CClosedConditionPage::CClosedConditionPage(CEtude& study, CChampCondition& condition,
                                           wxWindow* parent)
    : CDialog(ClosedTemplate(), parent), m_study(study), m_condition(condition) {
  // The stored responses are rebuilt from the whole selection at each change, as zero-based
  // positions: choosing the second and fourth rows gives {1, 3}. Sorting keeps them ascending
  // whatever order the list box reports.
  MapCommand(IDC_RESPONSES, [this] {
    auto* list = Item<wxListBox>(IDC_RESPONSES);
    wxArrayInt chosen;
    list->GetSelections(chosen);
    m_condition.m_responses.clear();
    for (int i : chosen) m_condition.m_responses.push_back(i);
    std::sort(m_condition.m_responses.begin(), m_condition.m_responses.end());
  });
  // k is captured by value because each button needs its own number after the loop has ended; that
  // number is the stored kind.
  for (int k = 0; k < 5; ++k)
    MapCommand(IDC_AT_LEAST_ONE + k,
               [this, k] { m_condition.m_kind = static_cast<std::int16_t>(k); });
}

wxWindow* CClosedConditionPage::CreateCustomControl(const CDialogControl& control,
                                                    wxWindow* parent) {
  // The template marks the list as Custom, so it is built here to get extended selection; any
  // other id goes to the base class.
  if (control.id != IDC_RESPONSES) return CDialog::CreateCustomControl(control, parent);
  auto* list = new wxListBox(parent, WxIdOf(IDC_RESPONSES), wxDefaultPosition, wxDefaultSize, 0,
                             nullptr, wxLB_EXTENDED);
  RegisterControl(IDC_RESPONSES, list);
  return list;
}

// Copies the condition into the controls, and corrects a kind that does not suit the question. It
// must run again whenever the question changes, because the list shows that question's responses
// in the study's current language.
void CClosedConditionPage::Load() {
  auto* list = Item<wxListBox>(IDC_RESPONSES);
  CQuestionAna* q = m_condition.m_question;
  if (!list || !q) return;
  list->Clear();
  const auto language = static_cast<std::uint32_t>(m_study.GetCurrentLanguage());
  for (int r = 0; r < q->GetNbreModalite(); ++r)
    list->Append(wxString::FromUTF8(q->GetModalite(r).GetShortCaption(language)));
  // The positions may have been chosen for another question, so those outside the list are passed
  // over: {1, 7} on a question with five responses selects row 1 alone.
  for (std::int32_t p : m_condition.m_responses)
    if (p >= 0 && p < static_cast<std::int32_t>(list->GetCount())) list->SetSelection(p);
  // "All" and the two "no other" kinds only mean something with several answers.
  const bool several = q->m_multiple;
  // Kinds 0 and 1 remain for a question with a single answer; a stored 3 becomes 0 there.
  if (!several && m_condition.m_kind > 1) m_condition.m_kind = 0;
  // m_kind is shared with the numeric page, whose kinds run to 9. Coming from a numeric question
  // with kind 7, a question with several answers starts again at 0.
  if (m_condition.m_kind > 4 || m_condition.m_kind < 0) m_condition.m_kind = 0;
  for (int k = 2; k < 5; ++k) EnableItem(IDC_AT_LEAST_ONE + k, several);
  for (int k = 0; k < 5; ++k)
    if (auto* radio = Item<wxRadioButton>(IDC_AT_LEAST_ONE + k))
      radio->SetValue(k == m_condition.m_kind);
}

// ---- numeric page ----

CNumericConditionPage::CNumericConditionPage(CChampCondition& condition, wxWindow* parent)
    : CDialog(NumericTemplate(), parent), m_condition(condition) {
  for (int k = 0; k < 10; ++k)
    MapCommand(IDC_FIRST_KIND + k, [this, k] {
      m_condition.m_kind = static_cast<std::int16_t>(k);
      UpdateEnabling();
    });
  // The bounds follow the typing. Text that is not a number leaves the last good value in the
  // condition, and Validate reports it when the user presses OK.
  for (int id : {int(IDC_A), int(IDC_B)})
    MapChange(id, [this, id] {
      // Load fills these edits itself. Without this test the fifteen-digit text would be read back
      // over the stored bound: one third would return as 0.333333333333333.
      if (m_loading) return;
      double v = 0;
      if (CStaticTools::EstDouble(GetDlgItemText(id), v, true))
        (id == IDC_A ? m_condition.m_lower : m_condition.m_upper) = v;
    });
}

void CNumericConditionPage::Load() {
  m_loading = true;
  // The whole range 0 to 9 is valid here, so a kind from the closed page, at most 4, is kept as it
  // stands.
  if (m_condition.m_kind < 0 || m_condition.m_kind > 9) m_condition.m_kind = 0;
  for (int k = 0; k < 10; ++k)
    if (auto* radio = Item<wxRadioButton>(IDC_FIRST_KIND + k))
      radio->SetValue(k == m_condition.m_kind);
  SetDlgItemText(IDC_A, FormatBound(m_condition.m_lower));
  SetDlgItemText(IDC_B, FormatBound(m_condition.m_upper));
  m_loading = false;
  UpdateEnabling();
}

// Kinds 0 and 1 need no bound, 2 to 7 need a, and 8 and 9 need both a and b. Validate repeats the
// same limits, so the two must change together.
void CNumericConditionPage::UpdateEnabling() {
  const int k = m_condition.m_kind;
  EnableItem(IDC_A, k >= 2);
  EnableItem(IDC_B, k >= 8);
}

// Tests the text of the edits rather than the stored bounds, since a bad text never reaches the
// condition. A bound the kind does not use is not tested: with kind 5, b may hold anything. The
// first bad edit, a before b, gets the focus.
bool CNumericConditionPage::Validate() {
  const int k = m_condition.m_kind;
  std::vector<int> needed;
  if (k >= 2) needed.push_back(IDC_A);
  if (k >= 8) needed.push_back(IDC_B);
  for (int id : needed)
    if (!CStaticTools::EstDouble(GetDlgItemText(id), true)) {
      AfxMessageBox(DlgStr(kStrInputNumber), MB_OK | MB_ICONEXCLAMATION);
      GotoDlgCtrl(id);
      return false;
    }
  return true;
}

// ---- condition dialog ----

CConditionDlg::CConditionDlg(CEtude& study, const CChampCondition& condition, wxWindow* parent)
    : CDialog(ConditionTemplate(), parent), m_study(study), m_condition(condition) {}

// Defined here because the header only declares CUtilArbre, and destroying its unique_ptr needs
// the complete type.
CConditionDlg::~CConditionDlg() = default;

namespace {
// Ties a tree item to its position in the study's question list; -1 marks the "none" item. The
// tree owns these objects and deletes them with their items.
struct CIndexData : wxTreeItemData {
  explicit CIndexData(int i) : index(i) {}
  int index;
};
}  // namespace

wxWindow* CConditionDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_TREE) return CDialog::CreateCustomControl(control, parent);
  m_tree = new wxTreeCtrl(parent, WxIdOf(IDC_TREE), wxDefaultPosition, wxDefaultSize,
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
  RegisterControl(IDC_TREE, m_tree);
  return m_tree;
}

// Builds both pages once and hides them; later selections only show and load them. Both refer to
// m_condition, the dialog's working copy, so what they change is lost unless the caller fetches it
// with GetCondition.
bool CConditionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const wxPoint pages = MapDialogRect(platform::ui::CDlgRect::FromXYWH(133, 7, 1, 1)).GetTopLeft();
  m_closed = std::make_unique<CClosedConditionPage>(m_study, m_condition, GetSafeHwnd());
  m_numeric = std::make_unique<CNumericConditionPage>(m_condition, GetSafeHwnd());
  PlaceChild(*m_closed, GetSafeHwnd(), pages);
  PlaceChild(*m_numeric, GetSafeHwnd(), pages);
  m_closed->GetSafeHwnd()->Hide();
  m_numeric->GetSafeHwnd()->Hide();
  m_images = std::make_unique<CUtilArbre>();
  m_images->InitTreeImages(*m_tree);
  const wxTreeItemId root = m_tree->AddRoot("");
  wxTreeItemId chosen =
      m_tree->AppendItem(root, wxString::FromUTF8(DlgStr(kStrNone)), CSelectQuestionDlg::kNoneImage,
                         CSelectQuestionDlg::kNoneImage, new CIndexData(-1));
  // A question goes under the last question placed one level above it.
  std::vector<wxTreeItemId> lastAtDepth{root};
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
    CQuestionAna* q = m_study.GetQuestionAt(i);
    // Levels below 1 count as 1, because slot 0 of lastAtDepth is the hidden root.
    const std::size_t depth = static_cast<std::size_t>(std::max<int>(1, q->m_level));
    // The index is clamped for a level that skips some: a level 4 question right after a level 1
    // question goes under that question.
    const wxTreeItemId parent = lastAtDepth[std::min(depth - 1, lastAtDepth.size() - 1)];
    const int image = QuestionImageIndex(*q, true);
    const wxTreeItemId item = m_tree->AppendItem(parent, wxString::FromUTF8(q->GetShortcut()),
                                                 image, image, new CIndexData(i));
    // Deeper entries are dropped before the item is added, so a later question cannot land under a
    // closed branch. For levels 1, 2, 2, 1 the second and third questions go under the first, and
    // the fourth goes back under the root.
    lastAtDepth.resize(std::min(depth, lastAtDepth.size()));
    lastAtDepth.push_back(item);
    if (q == m_condition.m_question) chosen = item;
  }
  m_tree->ExpandAll();
  m_tree->SelectItem(chosen);
  m_tree->EnsureVisible(chosen);
  // Called directly for the first display, as the event is bound only afterwards; otherwise
  // setting up the selection could run the handler as well.
  OnSelChanged();
  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { OnSelChanged(); });
  SetInitialFocus(m_tree);
  return false;
}

// Turns the selected item into the condition's question and shows the page that fits it. Closed is
// tested first, and a question that is neither closed nor numeric leaves the condition without a
// question and both pages hidden.
void CConditionDlg::OnSelChanged() {
  const wxTreeItemId item = m_tree->GetSelection();
  auto* data = item.IsOk() ? static_cast<CIndexData*>(m_tree->GetItemData(item)) : nullptr;
  CQuestionAna* q = data && data->index >= 0 ? m_study.GetQuestionAt(data->index) : nullptr;
  const bool closed = q && q->IsClosed();
  const bool numeric = q && !closed && q->EstNumeriqueLibre();
  // The kind, the selection and the bounds stay when the question changes.
  SetQuestion(m_condition, closed || numeric ? q : nullptr);
  m_closed->GetSafeHwnd()->Show(closed);
  m_numeric->GetSafeHwnd()->Show(numeric);
  // Loading comes after the question has been set, because the closed page reads it from the
  // condition.
  if (closed) m_closed->Load();
  if (numeric) m_numeric->Load();
}

void CConditionDlg::OnOK() {
  const wxTreeItemId item = m_tree->GetSelection();
  auto* data = item.IsOk() ? static_cast<CIndexData*>(m_tree->GetItemData(item)) : nullptr;
  // A null question has two causes, which the tree item tells apart. On the "none" item, index -1,
  // it is a valid empty condition; on a question that cannot be tested, say index 12, the message
  // appears and the dialog stays open.
  if (!m_condition.m_question && !(data && data->index == -1)) {
    AfxMessageBox(DlgStr(kStrNotAuthorised), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // OnSelChanged keeps only closed or numeric questions, so one that is not closed has the numeric
  // page loaded and its bounds to check.
  if (m_condition.m_question && !m_condition.m_question->IsClosed() && !m_numeric->Validate())
    return;
  EndDialog(IDOK);
}

// ---- condition panel ----

CConditionPanel::CConditionPanel(CSubPopulationDlg& owner, CEtude& study,
                                 CChampCondition& condition, wxWindow* parent)
    : CDialog(PanelTemplate(), parent), m_owner(owner), m_study(study), m_condition(condition) {
  MapCommand(IDC_DEFINE, [this] { Define(); });
}

void CConditionPanel::Refresh() { SetDlgItemText(IDC_TEXT, m_condition.GetText(m_study)); }

// The dialog edits a copy, so Cancel leaves the entry untouched. On OK the assignment writes
// through the reference into the owner's own condition, and the owner is told so that it asks
// before the entry is left.
void CConditionPanel::Define() {
  CConditionDlg dialog(m_study, m_condition, GetSafeHwnd());
  if (dialog.DoModal() != IDOK) return;
  m_condition = dialog.GetCondition();
  Refresh();
  m_owner.OnConditionChanged();
}

// ---- sub-population dialog ----

CSubPopulationDlg::CSubPopulationDlg(CEtude& study, std::int32_t initialCode,
                                     SSubPopulationStore store, wxWindow* parent)
    : CDialog(SubPopulationTemplate(), parent),
      m_study(study),
      m_store(std::move(store)),
      m_code(initialCode) {
  MapCommand(IDC_NAME, [this] { OnSelChangeName(); });
  MapChange(IDC_NAME, [this] {
    // Choosing an item also changes the text: only typing modifies.
    auto* combo = Item<wxComboBox>(IDC_NAME);
    if (m_filling || (combo->GetSelection() != wxNOT_FOUND && combo->GetSelection() != m_index))
      return;
    // Kept up to date while typing because choosing another item replaces the combo's text before
    // OnSelChangeName runs, which then puts this name back.
    m_name = GetDlgItemText(IDC_NAME);
    m_modified = true;
  });
  MapChange(IDC_DESCRIPTION, [this] {
    if (!m_filling) m_modified = true;
  });
  for (int id : {IDC_AND1, IDC_OR1, IDC_AND2, IDC_OR2, IDC_AND3, IDC_OR3})
    MapCommand(id, [this] { m_modified = true; });
  MapCommand(IDC_NEW, [this] { OnNew(); });
  MapCommand(IDC_DELETE, [this] { OnDelete(); });
  MapCommand(IDC_COPY_LOOP, [this] { OnCopyLoop(); });
}

CSubPopulationDlg::~CSubPopulationDlg() = default;

bool CSubPopulationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The four panels in a column: a pair, a gap, a pair.
  for (int i = 0; i < 4; ++i) {
    // The panel keeps a reference to its array element. The array never moves its elements, so
    // conditions may be assigned to but the references stay good.
    auto panel = std::make_unique<CConditionPanel>(
        *this, m_study, m_conditions[static_cast<std::size_t>(i)], GetSafeHwnd());
    const int y = 62 + 40 * i + (i >= 2 ? 10 : 0);
    PlaceChild(*panel, GetSafeHwnd(),
               MapDialogRect(platform::ui::CDlgRect::FromXYWH(105, y, 1, 1)).GetTopLeft());
    // Each panel goes directly before the default check box, so tabbing meets them in the order 0
    // to 3.
    if (wxWindow* ok = GetDlgItem(IDC_DEFAULT)) panel->GetSafeHwnd()->MoveBeforeInTabOrder(ok);
    m_panels[static_cast<std::size_t>(i)] = std::move(panel);
  }
  FillCombo();
  auto* combo = Item<wxComboBox>(IDC_NAME);
  // An initial code that is not in the list falls back to item 0, the fixed entry that FillCombo
  // guarantees.
  int at = 0;
  for (std::size_t i = 0; i < m_itemCodes.size(); ++i)
    if (m_itemCodes[i] == m_code) at = static_cast<int>(i);
  m_filling = true;
  combo->SetSelection(at);
  m_filling = false;
  UpdateData(true);
  LoadSelection(true);
  SetInitialFocus(combo);
  return false;
}

void CSubPopulationDlg::FillCombo() {
  auto* combo = Item<wxComboBox>(IDC_NAME);
  std::vector<std::unique_ptr<CIdName>> names;
  m_study.GetSubPopulationNames(names);
  m_filling = true;
  combo->Clear();
  m_itemCodes.clear();
  for (const auto& n : names) {
    // The fixed entry is named by this program's texts.
    combo->Append(wxString::FromUTF8(n->m_code == -1 ? DlgStr(kStrAllInterviews) : n->m_name));
    m_itemCodes.push_back(n->m_code);
  }
  // The fixed entry must be first, since OnDelete and the initial selection rely on index 0. Codes
  // 4 and 7 from the study give {-1, 4, 7}.
  if (m_itemCodes.empty() || m_itemCodes.front() != -1) {
    combo->Insert(wxString::FromUTF8(DlgStr(kStrAllInterviews)), 0);
    m_itemCodes.insert(m_itemCodes.begin(), -1);
  }
  m_filling = false;
}

void CSubPopulationDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_NAME, m_name);
  platform::ui::DDV_MaxChars(dx, m_name, 50);
  // A multi-line edit takes no length limit: the stored text is cut instead.
  platform::ui::DDX_Text(dx, IDC_DESCRIPTION, m_description);
  // The radio value is the position in its group, 0 for And and 1 for Or, the reverse of the
  // stored operators, where 1 is And. LoadSelection and TakeOperators convert between them.
  platform::ui::DDX_Radio(dx, IDC_AND1, m_radios[0]);
  platform::ui::DDX_Radio(dx, IDC_AND2, m_radios[1]);
  platform::ui::DDX_Radio(dx, IDC_AND3, m_radios[2]);
  platform::ui::DDX_Check(dx, IDC_DEFAULT, m_default);
}

// Resets to three Ands and empty conditions. The conditions are assigned in place, as the panels
// refer to them; the name and the code are left to the caller.
void CSubPopulationDlg::ClearEntry() {
  m_description.clear();
  m_operators = {1, 1, 1};
  for (CChampCondition& c : m_conditions) c = CChampCondition();
}

// Writes the members to the controls without marking the entry as modified. The panels are dialogs
// of their own, outside DoDataExchange, and so are refreshed separately.
void CSubPopulationDlg::ShowEntry() {
  m_filling = true;
  UpdateData(false);
  m_filling = false;
  for (auto& panel : m_panels) panel->Refresh();
}

// Makes the combo's selected item the current entry and sets what can be edited. With read true
// the stored definition is fetched from the study; OnNew passes false because nothing is stored
// yet and its name must stay.
void CSubPopulationDlg::LoadSelection(bool read) {
  auto* combo = Item<wxComboBox>(IDC_NAME);
  m_index = combo->GetSelection();
  m_code = m_index >= 0 && m_index < static_cast<int>(m_itemCodes.size())
               ? m_itemCodes[static_cast<std::size_t>(m_index)]
               : -1;
  ClearEntry();
  const bool editable = m_code != -1;
  if (!editable) {
    m_complexText.clear();
    m_modified = false;
    m_name = DlgStr(kStrAllInterviews);
  } else if (read) {
    CChampEtude stored;
    if (m_study.FindSubPopulation(m_code, stored)) {
      m_name = stored.m_name;
      m_description = stored.m_description;
      // Kept for every save: the dialog has no control for it.
      m_complexText = stored.m_complex ? stored.m_complexText : std::string();
      m_operators = stored.m_operators;
      m_conditions = stored.m_conditions;
    }
    m_modified = false;
  }
  for (std::size_t i = 0; i < 3; ++i) m_radios[i] = m_operators[i] == 0 ? 1 : 0;
  combo->SetEditable(editable);
  for (auto& panel : m_panels) {
    panel->GetSafeHwnd()->Enable(editable);
    panel->EnableItem(CConditionPanel::IDC_DEFINE, editable);
  }
  for (int id : {IDC_DESCRIPTION, IDC_AND1, IDC_OR1, IDC_AND2, IDC_OR2, IDC_AND3, IDC_OR3})
    EnableItem(id, editable);
  ShowEntry();
}

bool CSubPopulationDlg::AskLeave() {
  if (!m_modified) return true;
  const int answer = AfxMessageBox(DlgStr(kStrSaveModifications), MB_YESNOCANCEL | MB_ICONQUESTION);
  // The members still hold the edits, so showing them again restores the controls; m_modified
  // stays set, here and after a failed save.
  if (answer == IDCANCEL) {
    ShowEntry();
    return false;
  }
  if (answer == IDYES) {
    if (!Save()) {
      ShowEntry();
      return false;
    }
  } else if (m_code == 0 && m_index >= 0) {
    // An abandoned new entry leaves the list.
    m_filling = true;
    // The item and its code go together to keep both lists aligned. m_index is then out of date
    // until the caller selects another item and calls LoadSelection; m_code stays 0, which
    // OnSelChangeName uses to recognise this case.
    Item<wxComboBox>(IDC_NAME)->Delete(static_cast<unsigned>(m_index));
    m_itemCodes.erase(m_itemCodes.begin() + m_index);
    m_filling = false;
  }
  m_modified = false;
  return true;
}

void CSubPopulationDlg::OnSelChangeName() {
  if (m_filling) return;
  auto* combo = Item<wxComboBox>(IDC_NAME);
  const int chosen = combo->GetSelection();
  // The combo shows the new choice already: the edited values are still the members.
  if (m_modified) {
    // The old item and the typed name go back first, so that UpdateData reads the entry being left
    // and not the new choice. ChangeValue sets the text without a change event.
    m_filling = true;
    combo->SetSelection(m_index);
    combo->ChangeValue(wxString::FromUTF8(m_name));
    m_filling = false;
    UpdateData(true);
    // Noted before AskLeave, since a successful save replaces the code 0.
    const bool removesNew = m_code == 0;
    if (!AskLeave()) return;
    m_filling = true;
    // An abandoned new entry left the list (a saved one has its code now).
    const int shifted = removesNew && m_code == 0 && chosen > m_index ? chosen - 1 : chosen;
    // With codes {-1, 4, 0, 8} and the new entry at 2 abandoned, a choice of 3 becomes 2, while a
    // choice of 1 stays.
    combo->SetSelection(std::min(shifted, static_cast<int>(combo->GetCount()) - 1));
    m_filling = false;
  }
  // The default check box has no handler, so its state is read here before LoadSelection writes
  // all members back to the controls.
  UpdateData(true);
  LoadSelection(true);
}

void CSubPopulationDlg::OnNew() {
  UpdateData(true);
  if (!AskLeave()) return;
  auto* combo = Item<wxComboBox>(IDC_NAME);
  ClearEntry();
  m_filling = true;
  m_name = DlgStr(kStrNewSubPopulation);
  combo->Append(wxString::FromUTF8(m_name));
  m_itemCodes.push_back(0);
  combo->SetSelection(static_cast<int>(combo->GetCount()) - 1);
  m_filling = false;
  combo->SetFocus();
  LoadSelection(false);
  // A new entry counts as modified even if nothing is typed, so that leaving it asks and OK saves
  // it.
  m_modified = true;
}

void CSubPopulationDlg::TakeOperators() {
  for (std::size_t i = 0; i < 3; ++i) m_operators[i] = m_radios[i] == 1 ? 0 : 1;
}

// Builds the record from the members alone. Callers must first have read the controls and, for the
// operators, called TakeOperators.
CChampEtude CSubPopulationDlg::Entry() const {
  CChampEtude s;
  s.m_code = m_code;
  s.m_name = m_name;
  // The cut is made on the converted string and not on UTF-8 bytes, so it cannot split a
  // multi-byte sequence.
  s.m_description = wxString::FromUTF8(m_description).Left(255).utf8_string();
  s.m_complexText = m_complexText;
  // The loaded complex condition stays the one the tables run.
  s.m_complex = !m_complexText.empty();
  s.m_operators = m_operators;
  s.m_conditions = m_conditions;
  return s;
}

bool CSubPopulationDlg::Save() {
  // The entry's own item is skipped, or saving under an unchanged name would be refused.
  for (std::size_t i = 0; i < m_itemCodes.size(); ++i)
    if (static_cast<int>(i) != m_index &&
        Item<wxComboBox>(IDC_NAME)->GetString(static_cast<unsigned>(i)).utf8_string() == m_name) {
      AfxMessageBox(DlgStr(kStrNameUsed), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  TakeOperators();
  CChampEtude s = Entry();
  std::string error;
  // The store comes before the list and the study, so a failure leaves both as they were. The
  // record is passed by reference, and its code is read back afterwards, which is how a new entry
  // loses its 0.
  if (!m_store.save || !m_store.save(s, error)) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  m_code = s.m_code;
  auto* combo = Item<wxComboBox>(IDC_NAME);
  m_filling = true;
  combo->SetString(static_cast<unsigned>(m_index), wxString::FromUTF8(m_name));
  combo->SetSelection(m_index);
  m_filling = false;
  m_itemCodes[static_cast<std::size_t>(m_index)] = m_code;
  m_study.StoreSubPopulation(s);
  m_modified = false;
  return true;
}

void CSubPopulationDlg::OnDelete() {
  if (m_code == -1) {
    wxBell();
    return;
  }
  if (AfxMessageBox(DlgStr(kStrAskDelete), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // Code 0 exists in the list alone, so neither the store nor the study is asked to remove it.
  if (m_code != 0) {
    std::string error;
    if (!m_store.remove || !m_store.remove(m_code, error)) {
      AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    m_study.RemoveSubPopulation(m_code);
    // The study must not keep pointing to a deleted sub-population, so its current choice returns
    // to all interviews.
    if (m_study.m_subPopulation == m_code) {
      m_study.m_subPopulation = -1;
      m_study.m_subPopulationName.clear();
    }
  }
  auto* combo = Item<wxComboBox>(IDC_NAME);
  m_filling = true;
  combo->Delete(static_cast<unsigned>(m_index));
  m_itemCodes.erase(m_itemCodes.begin() + m_index);
  combo->SetSelection(0);
  m_filling = false;
  ClearEntry();
  m_modified = false;
  LoadSelection(true);
}

// Saves one copy of the entry for each question at level index 0 that has the same question and
// regrouping codes as the one condition on another level. The entry itself is not saved, and its
// condition is only borrowed while the copies are made.
void CSubPopulationDlg::OnCopyLoop() {
  if (!UpdateData(true)) return;
  if (m_name.empty()) {
    AfxMessageBox(DlgStr(kStrEnterName), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  TakeOperators();
  int found = -1, count = 0;
  for (int i = 0; i < 4; ++i) {
    CQuestionAna* q = m_conditions[static_cast<std::size_t>(i)].m_question;
    if (q && m_study.GetQuestionLevelIndex(*q) != 0) {
      ++count;
      found = i;
    }
  }
  // Exactly one condition may be on another level, because it is the one replaced in every copy;
  // with a single match, found is its index.
  if (count >= 2) {
    AfxMessageBox(DlgStr(kStrOneOtherLevel), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (count == 0) {
    AfxMessageBox(DlgStr(kStrNeedOtherLevel), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CChampCondition& condition = m_conditions[static_cast<std::size_t>(found)];
  CQuestionAna* loop = condition.m_question;
  int created = 0;
  auto* combo = Item<wxComboBox>(IDC_NAME);
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
    CQuestionAna* q = m_study.GetQuestionAt(i);
    if (q->GetCodeQuestion() != loop->GetCodeQuestion() ||
        q->m_regroupingCode != loop->m_regroupingCode || m_study.GetQuestionLevelIndex(*q) != 0)
      continue;
    SetQuestion(condition, q);
    CChampEtude s = Entry();
    // Code 0 marks each copy as new, even when the current entry has a code already.
    s.m_code = 0;
    s.m_name = m_name + " - " + std::to_string(created + 1);
    std::string error;
    // A failed save is skipped and uses no number.
    if (!m_store.save || !m_store.save(s, error)) continue;
    m_filling = true;
    combo->Append(wxString::FromUTF8(s.m_name));
    m_filling = false;
    m_itemCodes.push_back(s.m_code);
    m_study.StoreSubPopulation(s);
    // For "Buyers" with three matching questions, of which the second fails to save, the first and
    // third become "Buyers - 1" and "Buyers - 2".
    ++created;
  }
  // Puts the original question and its keys back, so the entry on screen is the same as before.
  SetQuestion(condition, loop);
  std::string text = DlgStr(kStrSubPopulationsCreated);
  if (const auto at = text.find("%d"); at != std::string::npos)
    text.replace(at, 2, std::to_string(created));
  AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CSubPopulationDlg::OnOK() {
  // The name is read even for the fixed entry, whose text is the program's.
  if (!UpdateData(true)) return;
  // A save that fails has shown its message, and the dialog stays open with the edits.
  if (m_modified && !Save()) return;
  if (m_code == -1) m_name = DlgStr(kStrAllInterviews);
  // The study's current sub-population changes only when the box is ticked; otherwise the choice
  // reaches the caller through GetSelection alone.
  if (m_default) {
    m_study.m_subPopulation = m_code;
    m_study.m_subPopulationName = m_name;
  }
  EndDialog(IDOK);
}

}  // namespace zizuzoz
