/*
 * Moves elements between lists in dialogs that choose interviews, lines or questions. The lists
 * hold plain integer indices, and CIndexList, a virtual list, asks for the text and image of a row
 * only when it draws it, through callbacks that lead to TextOf and ImageOf of the dialog. MapMove
 * ties a button to a move from one list to another; after the elements change, Reload must run so
 * that the control matches them. The result reaches the caller only when OK passes its checks.
 */
#include "analysis/dialogs/TransferDlgs.h"

#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/spinctrl.h>

#include <algorithm>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/shell/UtilArbre.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Niveau.h"
#include "analysis/study/QuestionAna.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

// ---- the list ----

CIndexList::CIndexList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL) {}

// Must follow every change to m_elements, because a virtual list does not know its data. Selection
// belongs to row numbers, not to elements, so it is cleared first; otherwise the rows would stay
// selected with other elements in them.
void CIndexList::Reload() {
  for (long r = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r >= 0;
       r = GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    SetItemState(r, 0, wxLIST_STATE_SELECTED);
  SetItemCount(static_cast<long>(m_elements.size()));
  Refresh();
}

// The rows come in ascending order, so the last entry is the lowest selected row on screen, which
// MapMove relies on.
std::vector<int> CIndexList::SelectedPositions() const {
  std::vector<int> out;
  for (long r = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r >= 0;
       r = GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (r < static_cast<long>(m_elements.size())) out.push_back(static_cast<int>(r));
  return out;
}

// Adds the selection without clearing other rows, so the row stands alone only after a Reload. A
// position outside the list is ignored.
void CIndexList::SelectAlone(int position) {
  if (position < 0 || position >= GetItemCount()) return;
  SetItemState(position, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  EnsureVisible(position);
}

wxString CIndexList::OnGetItemText(long item, long) const {
  if (item < 0 || item >= static_cast<long>(m_elements.size()) || !m_text) return {};
  return wxString::FromUTF8(m_text(m_elements[static_cast<std::size_t>(item)]));
}

int CIndexList::OnGetItemImage(long item) const {
  if (item < 0 || item >= static_cast<long>(m_elements.size()) || !m_image) return -1;
  // An image past the list's images would be drawn from nowhere.
  const int image = m_image(m_elements[static_cast<std::size_t>(item)]);
  // A list without an image list shows no icon: -1 means no image.
  const wxImageList* images = GetImageList(wxIMAGE_LIST_SMALL);
  return images && image >= 0 && image < images->GetImageCount() ? image : -1;
}

// ---- the skeleton ----

CTransferDlg::CTransferDlg(platform::ui::CDialogTemplate dialogTemplate, wxWindow* parent)
    : CDialog(std::move(dialogTemplate), parent) {}

CIndexList* CTransferDlg::List(int id) const { return Item<CIndexList>(id); }

wxWindow* CTransferDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                            wxWindow* parent) {
  // SetupOf, TextOf and ImageOf are answered by the derived dialog, so one list class serves all
  // the dialogs. The callbacks keep this, so the dialog must live as long as its lists.
  const SListSetup setup = SetupOf(control.id);
  auto* list = new CIndexList(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize);
  list->AppendColumn(wxString::FromUTF8(DlgStr(setup.column)), wxLIST_FORMAT_LEFT, setup.width);
  list->m_text = [this](int element) { return TextOf(element); };
  list->m_image = [this](int element) { return ImageOf(element); };
  return list;
}

// The lists are looked up by id at each click and not here, which is why the constructors can map
// the buttons before any control exists.
void CTransferDlg::MapMove(int button, int from, int to, bool all) {
  MapCommand(button, [this, from, to, all] {
    CIndexList* source = List(from);
    CIndexList* target = List(to);
    if (!source || !target) return;
    // Moving everything needs no selection and leaves none behind.
    if (all) {
      MoveAllElements(source->Elements(), target->Elements());
      source->Reload();
      target->Reload();
      return;
    }
    const std::vector<int> positions = source->SelectedPositions();
    if (positions.empty()) {
      wxBell();
      return;
    }
    MoveElements(source->Elements(), positions, target->Elements());
    // The positions ascend, so the last one is the highest row moved.
    Moved(*source, *target, positions.back());
  });
}

// With rows 2 and 4 of ten moved, lastPosition is 4 and the eight rows left have the former row 6
// there, which gets selected. When the very last row was moved, no row stands at that position and
// nothing is selected.
void CTransferDlg::Moved(CIndexList& from, CIndexList& to, int lastPosition) {
  from.Reload();
  to.Reload();
  // The row now standing where the last moved one stood, so that moves can repeat.
  if (m_reselect && lastPosition >= 0 && lastPosition < from.GetItemCount()) {
    from.SetFocus();
    from.SelectAlone(lastPosition);
  }
}

namespace {

// The arrow buttons between two lists: selection and everything each way, and
// the sub-population moves when there are any.
void AddArrows(std::vector<platform::ui::CDialogControl>& controls, int x, int y,
               const int (&ids)[6]) {
  // The ids come in the same order as these labels: selection, everything and sub-population
  // forward, then the same three back.
  static const char* const kLabels[] = {">", ">>", "S>", "<", "<<", "<S"};
  for (int i = 0; i < 6; ++i) {
    // An id of 0 drops the button but keeps its place empty, so the other buttons do not shift.
    if (ids[i] == 0) continue;
    // The first three buttons go 18 apart from y, the other three 18 apart from y + 64. For y = 40
    // the tops are 40, 58, 76 and 104, 122, 140.
    const int top = y + (i < 3 ? i * 18 : 64 + (i - 3) * 18);
    controls.push_back({ids[i], CtrlKind::Button, kLabels[i], x, top, 20, 14});
  }
}

platform::ui::CDialogTemplate ThreeListTemplate(int id, unsigned caption, bool subPopulations) {
  std::vector<platform::ui::CDialogControl> controls = {
      {1119, CtrlKind::Custom, "", 7, 7, 90, 180},
      {1120, CtrlKind::Custom, "", 125, 7, 90, 180},
      {1121, CtrlKind::Custom, "", 243, 7, 90, 180},
  };
  AddArrows(controls, 101, 40,
            {1007, 1009, subPopulations ? 1008 : 0, 1010, 1012, subPopulations ? 1011 : 0});
  AddArrows(controls, 219, 40,
            {1013, 1014, subPopulations ? 1015 : 0, 1016, 1017, subPopulations ? 1018 : 0});
  controls.push_back(
      {IDOK, CtrlKind::Button, DlgStr(kStrOk), 227, 194, 50, 14, platform::ui::kCtrlDefault});
  controls.push_back({IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 283, 194, 50, 14});
  return {id, DlgStr(caption), 340, 215, false, false, std::move(controls)};
}

CTransferDlg::SListSetup ThreeListSetup(int listId) {
  switch (listId) {
    case 1120:
      return {kStrActiveColumn, 120};
    case 1121:
      return {kStrIllustrativeColumn, 120};
    // The left list, the only other one in the template, takes the default.
    default:
      return {kStrNonSelectedColumn, 120};
  }
}

// Shares the elements out: active in the middle, illustrative on the right, the others on the
// left.
void FillThreeLists(CTransferDlg& dialog, int count, const std::vector<std::int32_t>& active,
                    const std::vector<std::int32_t>& illustrative) {
  STransferLists lists = SplitElements(count, active, illustrative);
  const std::pair<int, std::vector<int>*> fill[] = {
      {1119, &lists.left}, {1120, &lists.middle}, {1121, &lists.right}};
  for (const auto& [id, elements] : fill)
    if (CIndexList* list = dialog.List(id)) {
      // Each vector is moved out once, as lists is not used after this loop.
      list->Elements() = std::move(*elements);
      list->Reload();
    }
}

// Gives the elements in the order the list shows them, and an empty result when the list is
// absent.
std::vector<std::int32_t> ElementsOf(const CIndexList* list) {
  std::vector<std::int32_t> out;
  if (list)
    for (int e : list->Elements()) out.push_back(e);
  return out;
}

}  // namespace

// ---- interviews ----

CSelectInterviewsDlg::CSelectInterviewsDlg(CEtude& study, std::vector<std::int32_t>& active,
                                           std::vector<std::int32_t>& illustrative,
                                           SDialogServices services, Members members,
                                           wxWindow* parent)
    : CTransferDlg(ThreeListTemplate(IDD, kStrInterviewsCaption, true), parent),
      m_study(study),
      m_active(active),
      m_illustrative(illustrative),
      m_services(std::move(services)),
      m_members(std::move(members)) {
  // The middle list is the hub: no button leads straight from left to right, so an interview
  // becomes illustrative by passing through the active list.
  MapMove(IDC_TO_MIDDLE, IDC_LEFT, IDC_MIDDLE, false);
  MapMove(IDC_ALL_TO_MIDDLE, IDC_LEFT, IDC_MIDDLE, true);
  MapMove(IDC_TO_LEFT, IDC_MIDDLE, IDC_LEFT, false);
  MapMove(IDC_ALL_TO_LEFT, IDC_MIDDLE, IDC_LEFT, true);
  MapMove(IDC_TO_RIGHT, IDC_MIDDLE, IDC_RIGHT, false);
  MapMove(IDC_ALL_TO_RIGHT, IDC_MIDDLE, IDC_RIGHT, true);
  MapMove(IDC_FROM_RIGHT, IDC_RIGHT, IDC_MIDDLE, false);
  MapMove(IDC_ALL_FROM_RIGHT, IDC_RIGHT, IDC_MIDDLE, true);
  const std::pair<int, std::pair<int, int>> subMoves[] = {
      {IDC_SUB_TO_MIDDLE, {IDC_LEFT, IDC_MIDDLE}},
      {IDC_SUB_TO_LEFT, {IDC_MIDDLE, IDC_LEFT}},
      {IDC_SUB_TO_RIGHT, {IDC_MIDDLE, IDC_RIGHT}},
      {IDC_SUB_FROM_RIGHT, {IDC_RIGHT, IDC_MIDDLE}}};
  // The two list ids are copied into the command, since subMoves is gone once the constructor
  // ends.
  for (const auto& [button, lists] : subMoves)
    MapCommand(button,
               [this, from = lists.first, to = lists.second] { MoveSubPopulation(from, to); });
}

CTransferDlg::SListSetup CSelectInterviewsDlg::SetupOf(int listId) const {
  return ThreeListSetup(listId);
}

std::string CSelectInterviewsDlg::TextOf(int element) const {
  // An interview without a name shows its number counted from 1, so element 4 reads "5".
  return element >= 0 && element < m_study.GetInterviewNameCount()
             ? m_study.GetInterviewName(element)
             : std::to_string(element + 1);
}

bool CSelectInterviewsDlg::OnInitDialog() {
  // The names are loaded before the lists are filled, because TextOf takes them from the study
  // when rows are drawn.
  m_study.LoadInterviewNames();
  FillThreeLists(*this, m_study.GetInterviewCount(), m_active, m_illustrative);
  // The sub-population moves need the sub-population dialog.
  const bool subPopulations = m_services.Has(kSubPopulationDialog) && m_members;
  for (int id : {IDC_SUB_TO_MIDDLE, IDC_SUB_TO_LEFT, IDC_SUB_TO_RIGHT, IDC_SUB_FROM_RIGHT})
    EnableItem(id, subPopulations);
  return CDialog::OnInitDialog();
}

void CSelectInterviewsDlg::MoveSubPopulation(int from, int to) {
  if (!m_services.Has(kSubPopulationDialog) || !m_members) return;
  SChoiceRequest choice;  // -1: "All interviews"
  if (m_services.runModal(kSubPopulationDialog, GetSafeHwnd(), &choice) != IDOK) return;
  // One value per interview, starting at 1.0. For "All interviews" m_members is not called, so the
  // ones stay and every interview counts as a member. The max keeps a negative count from turning
  // into a huge size.
  std::vector<double> values(static_cast<std::size_t>(std::max(0, m_study.GetInterviewCount())),
                             1.0);
  // When the members cannot be obtained, both lists stay as they are.
  if (choice.id != -1 && !m_members(choice.id, values)) return;
  CIndexList* source = List(from);
  CIndexList* target = List(to);
  if (!source || !target) return;
  // The values are indexed by interview and not by row, so the order of the source list does not
  // matter.
  MoveMembers(source->Elements(), values, target->Elements());
  source->Reload();
  target->Reload();
}

void CSelectInterviewsDlg::OnOK() {
  // Fewer than three active interviews are refused before anything is written. m_active and
  // m_illustrative refer to the caller's vectors, which therefore keep their content after a
  // refusal or a cancel.
  if (!List(IDC_MIDDLE) || List(IDC_MIDDLE)->Elements().size() < 3) {
    AfxMessageBox(DlgStr(kStrAtLeastThreeInterviews), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_active = ElementsOf(List(IDC_MIDDLE));
  m_illustrative = ElementsOf(List(IDC_RIGHT));
  EndDialog(IDOK);
}

// ---- lines ----

CSelectLinesDlg::CSelectLinesDlg(const std::vector<std::string>& captions,
                                 std::vector<std::int32_t>& active,
                                 std::vector<std::int32_t>& illustrative, wxWindow* parent)
    : CTransferDlg(ThreeListTemplate(IDD, kStrLinesCaption, false), parent),
      m_captions(captions),
      m_active(active),
      m_illustrative(illustrative) {
  // The same moves through the middle list as for interviews, without the sub-population buttons,
  // which this template leaves out.
  MapMove(IDC_TO_MIDDLE, IDC_LEFT, IDC_MIDDLE, false);
  MapMove(IDC_ALL_TO_MIDDLE, IDC_LEFT, IDC_MIDDLE, true);
  MapMove(IDC_TO_LEFT, IDC_MIDDLE, IDC_LEFT, false);
  MapMove(IDC_ALL_TO_LEFT, IDC_MIDDLE, IDC_LEFT, true);
  MapMove(IDC_TO_RIGHT, IDC_MIDDLE, IDC_RIGHT, false);
  MapMove(IDC_ALL_TO_RIGHT, IDC_MIDDLE, IDC_RIGHT, true);
  MapMove(IDC_FROM_RIGHT, IDC_RIGHT, IDC_MIDDLE, false);
  MapMove(IDC_ALL_FROM_RIGHT, IDC_RIGHT, IDC_MIDDLE, true);
}

CTransferDlg::SListSetup CSelectLinesDlg::SetupOf(int listId) const {
  return ThreeListSetup(listId);
}

std::string CSelectLinesDlg::TextOf(int element) const {
  return element >= 0 && element < static_cast<int>(m_captions.size())
             ? m_captions[static_cast<std::size_t>(element)]
             : std::string();
}

bool CSelectLinesDlg::OnInitDialog() {
  // The elements are positions in m_captions, so the number of captions is the number of lines to
  // share out.
  FillThreeLists(*this, static_cast<int>(m_captions.size()), m_active, m_illustrative);
  return CDialog::OnInitDialog();
}

void CSelectLinesDlg::OnOK() {
  // Unlike the interviews, no minimum is asked for: an empty active list is accepted and written
  // to the caller's vector.
  m_active = ElementsOf(List(IDC_MIDDLE));
  m_illustrative = ElementsOf(List(IDC_RIGHT));
  EndDialog(IDOK);
}

// ---- questions ----

namespace {

// The number field is Custom like the lists, so CreateCustomControl has to tell it apart by its
// id.
platform::ui::CDialogTemplate QuestionListTemplate() {
  using D = CQuestionListDlg;
  return {D::IDD,
          DlgStr(kStrQuestionListCaption),
          380,
          238,
          false,
          false,
          {{D::IDC_LEFT, CtrlKind::Custom, "", 7, 7, 170, 180},
           {D::IDC_TO_RIGHT, CtrlKind::Button, ">", 180, 50, 20, 14},
           {D::IDC_ALL_TO_RIGHT, CtrlKind::Button, ">>", 180, 68, 20, 14},
           {D::IDC_TO_LEFT, CtrlKind::Button, "<", 180, 104, 20, 14},
           {D::IDC_ALL_TO_LEFT, CtrlKind::Button, "<<", 180, 122, 20, 14},
           {D::IDC_RIGHT, CtrlKind::Custom, "", 203, 7, 170, 180},
           {D::IDC_VERSION, CtrlKind::CheckBox, DlgStr(kStrVersionQuestion), 7, 194, 170, 10},
           {IDC_STATIC, CtrlKind::Static, DlgStr(kStrNumberLabel), 7, 213, 50, 9},
           {D::IDC_NUMBER, CtrlKind::Custom, "", 60, 209, 100, 17},
           {IDOK, CtrlKind::Button, DlgStr(kStrOk), 267, 217, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 323, 217, 50, 14}}};
}

}  // namespace

CQuestionListDlg::CQuestionListDlg(CEtude& study, wxWindow* parent)
    : CTransferDlg(QuestionListTemplate(), parent), m_study(study) {
  MapMove(IDC_TO_RIGHT, IDC_LEFT, IDC_RIGHT, false);
  MapMove(IDC_ALL_TO_RIGHT, IDC_LEFT, IDC_RIGHT, true);
  MapMove(IDC_TO_LEFT, IDC_RIGHT, IDC_LEFT, false);
  MapMove(IDC_ALL_TO_LEFT, IDC_RIGHT, IDC_LEFT, true);
  MapCommand(IDC_VERSION, [this] {
    // Follows each click on the check box; OnInitDialog sets the first state of the number field.
    if (auto* check = Item<wxCheckBox>(IDC_VERSION)) EnableItem(IDC_NUMBER, check->GetValue());
  });
}

// Defined here, where CUtilArbre is a complete type, as destroying the pointers in m_images
// requires.
CQuestionListDlg::~CQuestionListDlg() = default;

wxWindow* CQuestionListDlg::CreateCustomControl(const platform::ui::CDialogControl& control,
                                                wxWindow* parent) {
  // The version number is one spin control over 1 to 1000: a number typed
  // beyond is held at the edge.
  if (control.id == IDC_NUMBER)
    return new wxSpinCtrl(parent, WxIdOf(IDC_NUMBER), wxEmptyString, wxDefaultPosition,
                          wxDefaultSize, wxSP_ARROW_KEYS, 1, 1000, 1);
  wxWindow* list = CTransferDlg::CreateCustomControl(control, parent);
  // Each list its own icons: the icon set keeps one image list per list it serves.
  if (auto* l = dynamic_cast<CIndexList*>(list)) {
    // The dialog keeps the icon sets for as long as it lives. They are held by pointer, so a set
    // stays at its address when the second list makes the vector grow.
    m_images.push_back(std::make_unique<CUtilArbre>());
    m_images.back()->InitListImages(*l);
  }
  return list;
}

CTransferDlg::SListSetup CQuestionListDlg::SetupOf(int listId) const {
  return listId == IDC_RIGHT ? SListSetup{kStrSelectedColumn, 250}
                             : SListSetup{kStrNonSelectedColumn, 250};
}

std::string CQuestionListDlg::TextOf(int element) const {
  if (element < 0 || element >= m_study.GetQuestionCount()) return {};
  return m_study.GetQuestionAt(element)->GetShortCaption();
}

int CQuestionListDlg::ImageOf(int element) const {
  // An index outside the study gives no icon; CIndexList makes the further check against the
  // number of images.
  if (element < 0 || element >= m_study.GetQuestionCount()) return -1;
  const CQuestionAna& q = *m_study.GetQuestionAt(element);
  return QuestionImageIndex(q, IsQuestionAtCurrentLevel(q, m_study));
}

bool CQuestionListDlg::OnInitDialog() {
  if (CIndexList* left = List(IDC_LEFT)) {
    for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
      const CQuestionAna& q = *m_study.GetQuestionAt(i);
      // Elements whose type is 0 and questions of another level are left out. The entries are
      // indices into all the study's questions, so they can have gaps: with question 1 left out,
      // the list holds 0, 2, 3.
      if (q.m_typeElement != 0 && IsQuestionAtCurrentLevel(q, m_study))
        left->Elements().push_back(i);
    }
    left->Reload();
  }
  const bool result = CDialog::OnInitDialog();
  // Uses the version flag, so that the number can be edited only when the box is ticked.
  EnableItem(IDC_NUMBER, m_version != 0);
  return result;
}

void CQuestionListDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Check(dx, IDC_VERSION, m_version);
  platform::ui::DDX_Text(dx, IDC_NUMBER, m_number);
  // Checked on every exchange, whether or not the version box is ticked.
  platform::ui::DDV_MinMaxInt(dx, m_number, 1, 1000);
}

void CQuestionListDlg::OnOK() {
  // A failed exchange keeps the dialog open before the list is looked at.
  if (!UpdateData(true)) return;
  const CIndexList* right = List(IDC_RIGHT);
  if (!right || right->Elements().empty()) {
    AfxMessageBox(DlgStr(kStrAtLeastOneQuestion), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Copied out of the control, so that GetResult does not depend on the list still existing after
  // the dialog has closed.
  m_result = ElementsOf(right);
  EndDialog(IDOK);
}

// version and number may be null when the caller does not want them. The questions are indices
// into the study, in the order of the right-hand list.
void CQuestionListDlg::GetResult(std::vector<std::int32_t>& questions, bool* version,
                                 int* number) const {
  questions = m_result;
  if (version) *version = m_version != 0;
  if (number) *number = m_number;
}

}  // namespace zizuzoz
