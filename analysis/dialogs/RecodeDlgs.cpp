/*
 * Lets the user regroup a question's values, by boundaries or by listed values, and shows the
 * resulting classes with their counts during the edit. A shared base owns the value list, the data
 * read from the study and the recode being built, while the two derived dialogs supply the options
 * and the preview. A change of the values goes into m_values first, then the list is refilled and
 * ComputeResult builds the preview from a probe copy of the recode. Caption, unit, options and
 * values reach the recode itself only in OnOK, just before the store is called. The date type is
 * the exception: it is written as soon as it is chosen.
 */
#include "analysis/dialogs/RecodeDlgs.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/study/Vecteur.h"
#include "analysis/variables/RecodePreview.h"
#include "analysis/variables/Recodages.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

enum : unsigned {
  kStrInputCaption = 63153,
  kStrCaptionUsed = 63157,
  kStrIntervalsColumn = 63222,
  kStrIntervalsWanted = 63227,
  kStrBoundaryColumn = 63228,
  kStrIntervalsCaption = 63770,
  kStrValuesCaption = 63771,
  kStrCaptionLabel = 63772,
  kStrUnitLabel = 63773,
  kStrLessThan = 63774,
  kStrMoreThan = 63775,
  kStrSideOpen = 63776,
  kStrSideClosed = 63777,
  kStrInteger = 63778,
  kStrDateTime = 63779,
  kStrDateOnly = 63780,
  kStrTimeOnly = 63781,
  kStrPercentiles = 63782,
  kStrFindAll = 63783,
  kStrNearest = 63784,
  kStrAdd = 63785,
  kStrDelete = 63786,
};

// Builds both dialogs from one layout. The flag picks the dialog id, the title, the text of the
// find button and the options on the right, and the shared base works with either because the
// common controls keep the same ids.
platform::ui::CDialogTemplate NumbersTemplate(bool discrete) {
  using D = CRegroupNumbersDlg;
  using I = CRegroupIntervalsDlg;
  platform::ui::CDialogTemplate t{discrete ? CRegroupValuesDlg::IDD : I::IDD,
                                  DlgStr(discrete ? kStrValuesCaption : kStrIntervalsCaption),
                                  330,
                                  200,
                                  false,
                                  false,
                                  {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrCaptionLabel), 7, 9, 38, 9},
                                   {D::IDC_CAPTION, CtrlKind::Edit, "", 46, 7, 150, 12},
                                   {IDC_STATIC, CtrlKind::Static, DlgStr(kStrUnitLabel), 206, 9, 28, 9},
                                   {D::IDC_UNIT, CtrlKind::Edit, "", 236, 7, 87, 12},
                                   {D::IDC_VALUES, CtrlKind::Custom, "", 7, 26, 92, 124},
                                   {D::IDC_ADD, CtrlKind::Button, DlgStr(kStrAdd), 7, 154, 44, 14},
                                   {D::IDC_DELETE, CtrlKind::Button, DlgStr(kStrDelete), 55, 154, 44, 14},
                                   {D::IDC_RESULT, CtrlKind::ListView, "", 105, 26, 150, 124},
                                   {D::IDC_FIND, CtrlKind::Button,
                                    DlgStr(discrete ? kStrFindAll : kStrPercentiles), 105, 154, 80, 14},
                                   {IDOK, CtrlKind::Button, DlgStr(kStrOk), 209, 179, 54, 14,
                                    platform::ui::kCtrlDefault},
                                   {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 269, 179, 54, 14}}};
  // The interval options share one column at x = 261, so a caller gives only the height.
  auto add = [&t](int id, CtrlKind kind, unsigned text, int y, unsigned style = 0) {
    t.controls.push_back({id, kind, DlgStr(text), 261, y, 64, 10, style});
  };
  if (discrete) {
    t.controls.push_back({CRegroupValuesDlg::IDC_NEAREST, CtrlKind::CheckBox, DlgStr(kStrNearest), 190, 156, 133, 10});
  } else {
    add(I::IDC_LESS, CtrlKind::CheckBox, kStrLessThan, 26);
    add(I::IDC_MORE, CtrlKind::CheckBox, kStrMoreThan, 39);
    // The group flag starts a new run of radio buttons. It keeps the side pair apart from the
    // three date kinds further down, so that a choice in one run does not clear the other.
    add(I::IDC_SIDE, CtrlKind::RadioButton, kStrSideOpen, 56, platform::ui::kCtrlGroup);
    add(I::IDC_SIDE + 1, CtrlKind::RadioButton, kStrSideClosed, 68);
    add(I::IDC_INTEGER, CtrlKind::CheckBox, kStrInteger, 85);
    add(I::IDC_DATE_TIME, CtrlKind::RadioButton, kStrDateTime, 100, platform::ui::kCtrlGroup);
    add(I::IDC_DATE_ONLY, CtrlKind::RadioButton, kStrDateOnly, 112);
    add(I::IDC_TIME_ONLY, CtrlKind::RadioButton, kStrTimeOnly, 124);
  }
  return t;
}

}  // namespace

// The recode must not be null, since caption and unit are taken from it here. The body reads
// m_recode because the parameter has already been moved from.
CRegroupNumbersDlg::CRegroupNumbersDlg(platform::ui::CDialogTemplate t, CEtude& study, CQuestionAna& source,
                                       std::unique_ptr<CRecodage> recode, RecodeStore store, wxWindow* parent)
    : CDialog(std::move(t), parent),
      m_study(study),
      m_source(source),
      m_recode(std::move(recode)),
      m_store(std::move(store)) {
  m_caption = m_recode->m_label;
  m_unit = m_recode->GetUnit();
}

CRegroupNumbersDlg::~CRegroupNumbersDlg() = default;

wxWindow* CRegroupNumbersDlg::CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) {
  // Only the value list is made by hand, as it needs editable labels and its own key and edit
  // handlers. Every other control goes to the base class.
  if (control.id != IDC_VALUES) return CDialog::CreateCustomControl(control, parent);
  auto* list = new wxListCtrl(parent, WxIdOf(control.id), wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_EDIT_LABELS);
  list->Bind(wxEVT_LIST_KEY_DOWN, &CRegroupNumbersDlg::OnKey, this);
  list->Bind(wxEVT_LIST_END_LABEL_EDIT, &CRegroupNumbersDlg::OnEndEdit, this);
  return list;
}

wxListCtrl* CRegroupNumbersDlg::ValueList() const { return Item<wxListCtrl>(IDC_VALUES); }

// The source's values at its own level, as the classes will see them.
void CRegroupNumbersDlg::ReadData() {
  // A missing reader or a failed read leaves the list empty, and the preview then runs on no data.
  // The result depends on DateType(), so this must run again whenever the date type changes.
  std::vector<double> values;
  std::unique_ptr<CSourceReponses> reader = m_study.CreateResponseSource(true);
  CVecteur read;
  if (reader && reader->ReadNumericAtLevel(m_source, m_study.GetQuestionLevelIndex(m_source), read))
    for (std::int32_t i = 0; i < read.GetSize(); ++i) values.push_back(read.GetAt(i));
  m_data = PrepareRecodeData(std::move(values), DateType());
}

// The base call comes first because the controls must exist before columns and handlers are
// attached. ReadData has to precede ComputeResult, which counts the values in m_data.
bool CRegroupNumbersDlg::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  if (wxListCtrl* list = ValueList()) list->AppendColumn(wxString::FromUTF8(DlgStr(kStrBoundaryColumn)), wxLIST_FORMAT_LEFT, 200);
  if (auto* result = Item<wxListCtrl>(IDC_RESULT)) {
    result->AppendColumn(wxString::FromUTF8(DlgStr(kStrIntervalsColumn)), wxLIST_FORMAT_LEFT, 200);
    result->AppendColumn(wxString::FromUTF8(DlgStr(kStrCountColumn)), wxLIST_FORMAT_LEFT, 80);
  }
  // A new value starts as 0 and is sorted in before its label opens for typing. With -5 and 3 in
  // the list, the values become -5, 0, 3 and row 1 is edited. The index found in m_values serves
  // as the row because ShowValues inserts the rows in that order.
  MapCommand(IDC_ADD, [this] {
    AddValue(0);
    if (wxListCtrl* list = ValueList()) {
      const auto at = std::find(m_values.begin(), m_values.end(), 0.0) - m_values.begin();
      list->SetFocus();
      list->EditLabel(static_cast<long>(at));
    }
  });
  MapCommand(IDC_DELETE, [this] { DeleteSelected(); });
  // Typing only marks the unit as changed. The preview is computed again when the field loses the
  // focus, not at each keystroke.
  MapChange(IDC_UNIT, [this] { m_unitChanged = true; });
  if (wxWindow* unit = GetDlgItem(IDC_UNIT))
    unit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      // The edit control needs this event for its own focus handling, so it is passed on even when
      // the unit did not change.
      e.Skip();
      if (!m_unitChanged) return;
      m_unitChanged = false;
      m_unit = GetDlgItemText(IDC_UNIT);
      ComputeResult();
    });
  ReadData();
  ShowValues();
  ComputeResult();
  return true;
}

void CRegroupNumbersDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_CAPTION, m_caption);
  platform::ui::DDV_MaxChars(dx, m_caption, 50);
  platform::ui::DDX_Text(dx, IDC_UNIT, m_unit);
}

void CRegroupNumbersDlg::SortValues() { std::sort(m_values.begin(), m_values.end()); }

// Each row carries the index of its value in m_values, which DeleteSelected and OnEndEdit use to
// find the value again. The list must therefore be refilled after any change to the order or
// number of values.
void CRegroupNumbersDlg::ShowValues() {
  wxListCtrl* list = ValueList();
  if (!list) return;
  list->DeleteAllItems();
  for (std::size_t i = 0; i < m_values.size(); ++i) {
    const long row = list->InsertItem(static_cast<long>(i),
                                      wxString::FromUTF8(RecodeValueText(m_values[i], DateType(), IsDiscrete())));
    list->SetItemData(row, static_cast<long>(i));
  }
}

void CRegroupNumbersDlg::ShowResult(const std::vector<std::pair<std::string, long>>& lines) {
  auto* result = Item<wxListCtrl>(IDC_RESULT);
  if (!result) return;
  result->DeleteAllItems();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const long row = result->InsertItem(static_cast<long>(i), wxString::FromUTF8(lines[i].first));
    result->SetItem(row, 1, wxString::Format("%ld", lines[i].second));
  }
}

std::vector<std::string> CRegroupNumbersDlg::ResultLines() const {
  std::vector<std::string> lines;
  auto* result = Item<wxListCtrl>(IDC_RESULT);
  for (long i = 0; result && i < result->GetItemCount(); ++i)
    lines.push_back((result->GetItemText(i, 0) + "\t" + result->GetItemText(i, 1)).utf8_string());
  return lines;
}

void CRegroupNumbersDlg::AddValue(double value) {
  m_values.push_back(value);
  SortValues();
  ShowValues();
  ComputeResult();
}

// The values to keep are gathered in a new vector, since erasing in place would shift the indexes
// held by the remaining rows. With 1, 5, 9 and the middle row selected, 1 and 9 remain. With
// nothing selected the values stay as they are.
void CRegroupNumbersDlg::DeleteSelected() {
  wxListCtrl* list = ValueList();
  if (!list) return;
  std::vector<double> kept;
  for (long i = 0; i < list->GetItemCount(); ++i)
    if (!list->GetItemState(i, wxLIST_STATE_SELECTED))
      kept.push_back(m_values[static_cast<std::size_t>(list->GetItemData(i))]);
  m_values = std::move(kept);
  SortValues();
  ShowValues();
  ComputeResult();
}

void CRegroupNumbersDlg::OnKey(wxListEvent& event) {
  wxListCtrl* list = ValueList();
  switch (event.GetKeyCode()) {
    // Insert goes through the button's command, so the new value's label opens for editing just as
    // after a click.
    case WXK_INSERT: SendCommand(IDC_ADD); return;
    case WXK_DELETE: DeleteSelected(); return;
    case WXK_F2: {
      const long focused = list ? list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) : -1;
      if (focused >= 0) list->EditLabel(focused);
      return;
    }
    // Other keys are passed on, otherwise the list would lose its own keyboard handling.
    default: event.Skip();
  }
}

void CRegroupNumbersDlg::OnEndEdit(wxListEvent& event) {
  const long row = event.GetIndex();
  wxListCtrl* list = ValueList();
  // A cancelled edit leaves both the values and the list alone.
  if (event.IsEditCancelled() || !list || row < 0 || row >= list->GetItemCount()) return;
  event.Veto();  // the list is shown again from the values
  const std::string text = event.GetLabel().utf8_string();
  double value = 0;
  const auto at = static_cast<std::size_t>(list->GetItemData(row));
  // Empty text, or text that does not parse for the current date type, keeps the old value. The
  // refill below then shows that value again in its usual form.
  if (!text.empty() && at < m_values.size() && ParseRecodeValue(text, DateType(), value)) m_values[at] = value;
  // The refill deletes every row, so it waits until the list has finished ending the label edit.
  // The call is queued on the list itself and is dropped if the list is destroyed first.
  list->CallAfter([this] {
    SortValues();
    ShowValues();
    ComputeResult();
  });
}

void CRegroupNumbersDlg::OnOK() {
  // A label still open is accepted first, so that a value just typed is part of what gets checked.
  if (wxListCtrl* list = ValueList(); list && list->GetEditControl()) list->EndEditLabel(false);
  // The check returns 0 or the id of the message to show. Code 63231 is reported at once, while
  // any other code waits until the result list is known to have rows, so an empty result is
  // reported ahead of it.
  const unsigned check = CheckRecodeValues(m_values);
  if (check == 63231) {
    AfxMessageBox(check, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  auto* result = Item<wxListCtrl>(IDC_RESULT);
  if (!result || result->GetItemCount() == 0) {
    AfxMessageBox(63233, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (check != 0) {
    AfxMessageBox(check, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Caption and unit are read from the controls here. A failed exchange, such as a caption over 50
  // characters, keeps the dialog open.
  if (!UpdateData(true)) return;
  if (m_caption.empty()) {
    AfxMessageBox(kStrInputCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_study.RecodeNameClashes(m_caption, m_recode->m_questionCode, m_recode->m_id)) {
    AfxMessageBox(kStrCaptionUsed, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The recode is changed only after all the checks have passed. If the store then fails, these
  // fields stay set in the dialog's own recode, and the next OK writes them again from the
  // controls.
  m_recode->m_label = m_caption;
  m_recode->SetUnit(m_unit);
  FillRecode();
  std::string error;
  if (!m_store || !m_store(*m_recode, m_source, error)) {
    // Nothing was added: the user may try again or cancel.
    AfxMessageBox(error, MB_OK | MB_ICONERROR);
    return;
  }
  EndDialog(IDOK);
}

// Intervals.

namespace {
// An edit works on a copy, so the caller's recode is not touched by the dialog. A new recode takes
// its question code and source id from the question.
std::unique_ptr<CRecodage> NewInterval(CEtude& study, CQuestionAna& source, const CRecodageIntervalle* from) {
  std::unique_ptr<CRecodageIntervalle> r;
  if (from) {
    r = std::make_unique<CRecodageIntervalle>(*from);
  } else {
    r = std::make_unique<CRecodageIntervalle>(&study);
    r->m_questionCode = source.GetCodeQuestion();
    r->m_sourceId = source.m_regroupingCode;
    r->m_dateType = source.EstNumeriqueLibre() ? -1 : source.m_dateKind;
  }
  // This repeats the rule for a copied recode, whose own date type may differ: a free numeric
  // question has type -1, which hides the date choices.
  if (source.EstNumeriqueLibre()) r->m_dateType = -1;
  // The copy is tied to the study given here, whatever study the copied recode pointed to.
  r->m_etude = &study;
  return r;
}

// Works like NewInterval but sets no date type, because the values dialog keeps the base class's
// DateType() of -1.
std::unique_ptr<CRecodage> NewDiscrete(CEtude& study, CQuestionAna& source, const CRecodageDiscrete* from) {
  std::unique_ptr<CRecodageDiscrete> r;
  if (from) {
    r = std::make_unique<CRecodageDiscrete>(*from);
  } else {
    r = std::make_unique<CRecodageDiscrete>(&study);
    r->m_questionCode = source.GetCodeQuestion();
    r->m_sourceId = source.m_regroupingCode;
  }
  r->m_etude = &study;
  return r;
}

std::vector<std::pair<std::string, long>> Pairs(const std::vector<SPreviewLine>& lines) {
  std::vector<std::pair<std::string, long>> out;
  for (const SPreviewLine& l : lines) out.emplace_back(l.text, l.count);
  return out;
}
}  // namespace

CRegroupIntervalsDlg::CRegroupIntervalsDlg(CEtude& study, CQuestionAna& source, const CRecodageIntervalle* recode,
                                           RecodeStore store, wxWindow* parent)
    : CRegroupNumbersDlg(NumbersTemplate(false), study, source, NewInterval(study, source, recode),
                         std::move(store), parent) {
  // Recode() can be used here because the base constructor has already stored the new recode. The
  // flags become 0 or 1 since the check box exchange works on int members.
  const CRecodageIntervalle& r = Recode();
  m_values = r.m_bounds;
  SortValues();
  m_less = r.m_lower ? 1 : 0;
  m_more = r.m_upper ? 1 : 0;
  m_side = r.m_side;
  m_integer = r.m_integer ? 1 : 0;
}

// The cast holds because the constructor passes the base nothing but the result of NewInterval.
CRecodageIntervalle& CRegroupIntervalsDlg::Recode() const { return static_cast<CRecodageIntervalle&>(*m_recode); }

int CRegroupIntervalsDlg::DateType() const { return Recode().m_dateType; }

bool CRegroupIntervalsDlg::OnInitDialog() {
  const bool dates = DateType() != -1;
  if (!CRegroupNumbersDlg::OnInitDialog()) return false;
  // The date choices and the integer box exclude each other: a type of -1 shows only the box, any
  // other type only the three buttons.
  for (int id : {int(IDC_DATE_TIME), int(IDC_DATE_ONLY), int(IDC_TIME_ONLY)})
    if (wxWindow* w = GetDlgItem(id)) w->Show(dates);
  if (wxWindow* w = GetDlgItem(IDC_INTEGER)) w->Show(!dates);
  if (dates) {
    const int type = DateType();
    // These buttons are not part of DoDataExchange, so the current one is set by hand. Type 1 is
    // date only, 2 is time only, and any other type falls to date with time.
    if (auto* r = Item<wxRadioButton>(type == 1 ? IDC_DATE_ONLY : type == 2 ? IDC_TIME_ONLY : IDC_DATE_TIME))
      r->SetValue(true);
  }
  // The controls are read first because ComputeResult works from the members, not from the
  // controls.
  auto recompute = [this] {
    UpdateData(true);
    ComputeResult();
  };
  for (int id : {int(IDC_LESS), int(IDC_MORE), int(IDC_SIDE), int(IDC_SIDE) + 1, int(IDC_INTEGER)}) MapCommand(id, recompute);
  MapCommand(IDC_DATE_TIME, [this] { OnDateType(0); });
  MapCommand(IDC_DATE_ONLY, [this] { OnDateType(1); });
  MapCommand(IDC_TIME_ONLY, [this] { OnDateType(2); });
  MapCommand(IDC_FIND, [this] { OnPercentiles(); });
  return true;
}

void CRegroupIntervalsDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  CRegroupNumbersDlg::DoDataExchange(dx);
  platform::ui::DDX_Check(dx, IDC_LESS, m_less);
  platform::ui::DDX_Check(dx, IDC_MORE, m_more);
  platform::ui::DDX_Radio(dx, IDC_SIDE, m_side);
  platform::ui::DDX_Check(dx, IDC_INTEGER, m_integer);
}

// The type goes straight into the dialog's recode because DateType() reads it there, and the three
// calls below depend on it. The boundaries keep their numbers and only their text changes.
void CRegroupIntervalsDlg::OnDateType(int type) {
  Recode().m_dateType = static_cast<std::int16_t>(type);
  ReadData();
  ShowValues();
  ComputeResult();
}

void CRegroupIntervalsDlg::FillRecode() {
  CRecodageIntervalle& r = Recode();
  r.m_side = static_cast<std::int16_t>(m_side);
  r.m_integer = m_integer != 0;
  r.m_upper = m_more != 0;
  r.m_lower = m_less != 0;
  r.m_bounds = m_values;
}

void CRegroupIntervalsDlg::ComputeResult() {
  // The preview runs on a copy: the recode changes only on OK.
  CRecodageIntervalle probe(Recode());
  // The same options are copied in FillRecode. A new option has to be added in both places, or the
  // preview would differ from what OK stores.
  probe.m_unit = m_unit;
  probe.m_side = static_cast<std::int16_t>(m_side);
  probe.m_integer = m_integer != 0;
  probe.m_upper = m_more != 0;
  probe.m_lower = m_less != 0;
  probe.m_bounds = m_values;
  ShowResult(Pairs(IntervalPreview(probe, m_data)));
}

void CRegroupIntervalsDlg::MakePercentiles(int k) {
  m_less = m_more = 1;
  m_side = 0;
  // This writes every exchanged field to the controls, caption and unit included. Text typed since
  // the last read would be lost, which is why OnPercentiles reads the controls first.
  UpdateData(false);
  m_values = PercentileBounds(m_data, k);
  ShowValues();
  UpdateData(true);
  ComputeResult();
}

void CRegroupIntervalsDlg::OnPercentiles() {
  UpdateData(true);
  // The number of classes may go from 2 up to one less than the number of data values. Ten values
  // allow 2 to 9, three allow only 2, and with fewer than three there is no valid choice, so the
  // bell sounds.
  const int most = static_cast<int>(m_data.size()) - 1;
  if (most < 2) {
    wxBell();
    return;
  }
  int k = 2;
  if (!InputNumber(kStrIntervalsWanted, 2, most, k, GetSafeHwnd())) return;
  MakePercentiles(k);
}

// Discrete values.

CRegroupValuesDlg::CRegroupValuesDlg(CEtude& study, CQuestionAna& source, const CRecodageDiscrete* recode,
                                     RecodeStore store, wxWindow* parent)
    : CRegroupNumbersDlg(NumbersTemplate(true), study, source, NewDiscrete(study, source, recode),
                         std::move(store), parent) {
  // A stored list is sorted before it is first shown, as after each later edit.
  m_values = Recode().m_values;
  SortValues();
  m_nearest = Recode().m_nearest ? 1 : 0;
}

// The cast holds because the constructor passes the base only what NewDiscrete returns.
CRecodageDiscrete& CRegroupValuesDlg::Recode() const { return static_cast<CRecodageDiscrete&>(*m_recode); }

bool CRegroupValuesDlg::OnInitDialog() {
  if (!CRegroupNumbersDlg::OnInitDialog()) return false;
  MapCommand(IDC_NEAREST, [this] {
    UpdateData(true);
    ComputeResult();
  });
  MapCommand(IDC_FIND, [this] { FindAllValues(); });
  return true;
}

void CRegroupValuesDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  CRegroupNumbersDlg::DoDataExchange(dx);
  platform::ui::DDX_Check(dx, IDC_NEAREST, m_nearest);
}

void CRegroupValuesDlg::FillRecode() {
  Recode().m_nearest = m_nearest != 0;
  Recode().m_values = m_values;
}

void CRegroupValuesDlg::ComputeResult() {
  // As in the intervals dialog, the preview uses a copy, and its options must match those
  // FillRecode stores.
  CRecodageDiscrete probe(Recode());
  probe.m_unit = m_unit;
  probe.m_nearest = m_nearest != 0;
  probe.m_values = m_values;
  ShowResult(Pairs(DiscretePreview(probe, m_data)));
}

void CRegroupValuesDlg::FindAllValues() {
  // Reading the controls first keeps a caption or unit just typed, since the write back below
  // would otherwise replace it with the old text.
  UpdateData(true);
  m_nearest = 0;
  UpdateData(false);
  // Data of 1, 2, 2, 5 gives the list 1, 2, 5. This replaces any values entered before.
  m_values = DistinctValues(m_data);
  ShowValues();
  ComputeResult();
}

}  // namespace zizuzoz
