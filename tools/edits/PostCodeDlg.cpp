/*
 * Walks the user through the stored answers of one open question, editing the text and ticking
 * responses of the question that codes it. OnInitDialog loads m_answers and moves to the first
 * one; after that ShowCurrentAnswer copies one answer into m_text and m_codes, and these working
 * copies take the edits. The two changed flags record what was touched, and every move, jump or OK
 * goes through SaveIfModified before the position may change. Ticks are kept as response codes,
 * not rows, so the list can be refilled and its marks redrawn from m_codes.
 */
#include "tools/edits/PostCodeDlg.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <functional>
#include <utility>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "tools/edits/EditTexts.h"
#include "tools/edits/EnterDialogs.h"
#include "tools/shell/IniFile.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using Dlg = CPostCodeDlg;

namespace {

CDialogTemplate PostCodeTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Post coder une question ouverte";
  t.cx = 420;
  t.cy = 230;
  t.resizable = true;
  // These rectangles are a starting layout: OnSize recomputes most of them, but keeps the top
  // edges of the text, the list and the two buttons beside it, and the left edges of the text, the
  // position label and the first two navigation buttons. The buttons without a caption get their
  // pictures in OnInitDialog.
  t.controls = {{Dlg::IDC_TEXT, CtrlKind::Edit, "", 7, 7, 240, 170, ui::kCtrlMultiLine},
                {Dlg::IDC_FIRST, CtrlKind::Button, "", 7, 185, 14, 14, 0},
                {Dlg::IDC_PREVIOUS, CtrlKind::Button, "", 27, 185, 14, 14, 0},
                {Dlg::IDC_POSITION, CtrlKind::Static, "", 52, 188, 100, 10, ui::kCtrlCenter},
                {Dlg::IDC_NEXT, CtrlKind::Button, "", 155, 185, 14, 14, 0},
                {Dlg::IDC_LAST, CtrlKind::Button, "", 171, 185, 14, 14, 0},
                {IDOK, CtrlKind::Button, "OK", 197, 185, 50, 14, 0},
                {IDCANCEL, CtrlKind::Button, "Annuler", 197, 205, 50, 14, 0},
                {Dlg::IDC_ADD, CtrlKind::Button, "", 252, 7, 16, 14, 0},
                {Dlg::IDC_RENAME, CtrlKind::Button, "", 252, 25, 16, 14, 0},
                {Dlg::IDC_RESPONSES, CtrlKind::ListView, "", 272, 7, 141, 216, 0}};
  return t;
}

// The two marks of the response list: an empty box and a ticked one.
wxBitmap Mark(bool ticked) {
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(2, 2, 12, 12);
  if (ticked) {
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.DrawLine(4, 8, 7, 11);
    dc.DrawLine(7, 11, 12, 4);
  }
  // The bitmap has to be released from the DC before it is returned, since a bitmap still selected
  // there may not be usable elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// The text in lower case for comparing captions: ASCII and the Latin-1 and
// Latin Extended-A letters, whatever the process locale.
std::u32string Folded(const std::string& text) {
  std::u32string out;
  for (const wxUniChar c : wxString::FromUTF8(text)) {
    char32_t u = c.GetValue();
    // Capitals sit 32 below their small letters in both ranges: 'A' 0x41 gives 0x61, É 0xC9 gives
    // é 0xE9. 0xD7 is the multiplication sign in the middle of the capitals and has no small form.
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) u += 32;
    else if (u >= 0x100 && u <= 0x17F && u % 2 == 0 && u != 0x138) u += 1;
    out += u;
  }
  return out;
}

}  // namespace

// The questionnaire is held by reference and is modified when a response is added or renamed, so
// it must outlive the dialog.
CPostCodeDlg::CPostCodeDlg(std::string path, CQuestionnaire& q, int open, std::uint32_t language, wxWindow* parent)
    : CDialog(PostCodeTemplate(), parent), m_path(std::move(path)), m_q(q), m_open(open), m_language(language) {
  MapCommand(IDC_FIRST, [this] { MoveTo(IDC_FIRST); });
  MapCommand(IDC_PREVIOUS, [this] { MoveTo(IDC_PREVIOUS); });
  MapCommand(IDC_NEXT, [this] { MoveTo(IDC_NEXT); });
  MapCommand(IDC_LAST, [this] { MoveTo(IDC_LAST); });
  MapCommand(IDC_ADD, [this] { OnAddResponse(); });
  MapCommand(IDC_RENAME, [this] { OnRenameResponse(); });
}

CPostCodeDlg::~CPostCodeDlg() = default;

// Looks the coded question up afresh at each call; null when the open question has none, in which
// case the list stays empty and adding or renaming does nothing.
CQuestion* CPostCodeDlg::Coded() const {
  const int coded = CodedQuestionOf(m_q, m_open);
  return coded >= 0 ? m_q.GetAdrQuestion(coded) : nullptr;
}

bool CPostCodeDlg::OnInitDialog() {
  m_list = Item<wxListCtrl>(IDC_RESPONSES);
  // The buttons show pictures, as the navigation of a record would.
  const std::pair<int, wxArtID> pictures[] = {{IDC_FIRST, wxART_GOTO_FIRST}, {IDC_PREVIOUS, wxART_GO_BACK},
                                              {IDC_NEXT, wxART_GO_FORWARD},  {IDC_LAST, wxART_GOTO_LAST},
                                              {IDC_ADD, wxART_PLUS},         {IDC_RENAME, wxART_EDIT}};
  for (const auto& [id, art] : pictures)
    if (auto* button = Item<wxButton>(id)) {
      button->SetBitmap(wxArtProvider::GetBitmapBundle(art, wxART_BUTTON, wxSize(16, 16)));
      button->SetSize(wxSize(30, button->GetSize().y));
    }
  // The list control does not take ownership through SetImageList, so m_images keeps the pictures
  // alive. The order of the two Add calls matters: image 0 is unticked and 1 is ticked, and
  // IsTicked, ShowCodeMarks and ToggleResponse rely on it.
  m_images = std::make_unique<wxImageList>(16, 16, true, 5);
  m_images->Add(Mark(false));
  m_images->Add(Mark(true));
  m_list->SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
  std::string error;
  // A load error is shown but does not close the dialog, which goes on with whatever m_answers
  // holds; with no answers the position stays at 0.
  if (!LoadPostCodeAnswers(m_path, m_q, m_open, m_answers, error)) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
  m_list->InsertColumn(0, wxString::FromUTF8(EditText(61513)), wxLIST_FORMAT_LEFT, 60);
  m_list->InsertColumn(1, wxString::FromUTF8(EditText(61514)), wxLIST_FORMAT_LEFT, 200);
  FillResponseList();
  m_list->Bind(wxEVT_KEY_DOWN, &CPostCodeDlg::OnListKeyDown, this);
  // Every change of the answer's text marks it for writing.
  GetDlgItem(IDC_TEXT)->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    e.Skip();
    // Text put in by DoDataExchange raises the same event as typing; without this test, merely
    // showing an answer would mark it as changed.
    if (m_filling) return;
    m_textChanged = true;
    // m_text follows the control at each keystroke, so SaveIfModified can write it without reading
    // the dialog first.
    m_text = GetDlgItemText(IDC_TEXT);
  });
  m_list->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    int flags = 0;
    const long row = m_list->HitTest(e.GetPosition(), flags);
    e.Skip();
    // Only a click within the first 20 pixels, where the mark is drawn, toggles; elsewhere on the
    // row it just selects. The event was already skipped, so the list does its own selection in
    // both cases.
    if (row >= 0 && e.GetPosition().x <= 20) ToggleResponse(static_cast<int>(row));
  });
  // The double click is taken at the dialog and compared with the label's rectangle, both in the
  // dialog's client coordinates.
  GetSafeHwnd()->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
    wxWindow* position = GetDlgItem(IDC_POSITION);
    if (position && position->GetRect().Contains(e.GetPosition()))
      OnPositionDoubleClick();
    else
      e.Skip();
  });
  m_count = static_cast<int>(m_answers.size());
  m_textChanged = m_codesChanged = false;
  CDialog::OnInitDialog();
  MoveTo(IDC_FIRST);
  int x = 0, y = 0;
  CIniFile().GetPostCodePosition(x, y);
  // Zero in either value means there is no usable stored size, and the template's size is kept.
  if (x > 0 && y > 0) {
    GetSafeHwnd()->SetClientSize(x, y);
    GetSafeHwnd()->Centre();
  }
  OnSize(GetSafeHwnd()->GetClientSize().x, GetSafeHwnd()->GetClientSize().y);
  SetInitialFocus(m_list);
  return false;
}

// Runs in both directions of UpdateData; m_filling is raised around the transfers so that the text
// handler ignores them.
void CPostCodeDlg::DoDataExchange(ui::CDataExchange& dx) {
  m_filling = true;
  ui::DDX_Text(dx, IDC_POSITION, m_positionText);
  ui::DDX_Text(dx, IDC_TEXT, m_text);
  m_filling = false;
}

// Rebuilds the rows with no tick and no selection, so a caller that has an answer on screen must
// call ShowCodeMarks afterwards.
void CPostCodeDlg::FillResponseList() {
  m_list->DeleteAllItems();
  const CQuestion* coded = Coded();
  const int n = coded ? coded->GetNbreModalite() : 0;
  // The number of digits in the highest row number: 9 responses give 1, 10 give 2. It sets both
  // the zero padding, "01" to "10", and how many digits OnListKeyDown waits for.
  m_digitCount = n > 0 ? static_cast<int>(std::log10(n)) + 1 : 1;
  for (int i = 0; i < n; ++i) {
    const CModalite& r = coded->GetModalite(i);
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", m_digitCount, i + 1);
    const long row = m_list->InsertItem(i, number, 0);
    m_list->SetItem(row, 1, wxString::FromUTF8(r.GetShortCaption(m_language)));
    // The response's code is kept with the row, and ticks are matched on it rather than on the row
    // number.
    m_list->SetItemData(row, r.GetCode());
  }
}

bool CPostCodeDlg::IsTicked(int row) const {
  wxListItem item;
  item.SetId(row);
  item.SetMask(wxLIST_MASK_IMAGE);
  return m_list->GetItem(item) && item.GetImage() == 1;
}

// Draws m_codes onto the rows without altering it: a code that matches no row shows no tick but
// stays in m_codes and is still written on a save.
void CPostCodeDlg::ShowCodeMarks() {
  for (int row = 0; row < m_list->GetItemCount(); ++row) {
    const auto id = static_cast<std::int32_t>(m_list->GetItemData(row));
    m_list->SetItemImage(row, std::find(m_codes.begin(), m_codes.end(), id) != m_codes.end() ? 1 : 0);
  }
}

void CPostCodeDlg::ShowCurrentAnswer() {
  // m_position counts from 1 and 0 means no answer, hence the - 1 wherever m_answers is indexed.
  if (m_position <= 0 || m_position > m_count) return;
  const CPostCodeValue& answer = m_answers[static_cast<std::size_t>(m_position - 1)];
  m_text = answer.text;
  m_codes = answer.codes;
  ShowCodeMarks();
  // Digits typed for the previous answer must not combine with those typed for this one.
  m_digits.clear();
  m_list->SetFocus();
  UpdateData(false);
  m_textChanged = m_codesChanged = false;
}

void CPostCodeDlg::UpdatePositionText() {
  // Gives "3 / 120" followed by text 61519 with the answer's own 0-based position plus one, so a
  // stored 41 is shown as 42. Without answers it is just "0 / 0".
  m_positionText = std::to_string(m_position) + " / " + std::to_string(m_count);
  if (m_position > 0)
    m_positionText += EditText(61519, {std::to_string(m_answers[static_cast<std::size_t>(m_position - 1)].position + 1)});
}

// Saving comes first because SaveIfModified writes to the answer at m_position; if it fails,
// neither the position nor the screen changes. Moving past either end stays on the same answer and
// shows it again.
void CPostCodeDlg::MoveTo(int which) {
  if (!SaveIfModified()) return;
  // Brings m_text in line with the control before UpdateData(false) below sends the members back
  // to it.
  UpdateData(true);
  switch (which) {
    case IDC_FIRST: m_position = m_count > 0 ? 1 : 0; break;
    case IDC_PREVIOUS: if (m_position > 1) --m_position; break;
    case IDC_NEXT: if (m_position < m_count) ++m_position; break;
    case IDC_LAST: m_position = m_count; break;
    default: break;
  }
  UpdatePositionText();
  UpdateData(false);
  ShowCurrentAnswer();
}

void CPostCodeDlg::OnPositionDoubleClick() {
  // With no answers there is no valid number to ask for, as the prompt's range is 1 to m_count.
  if (!SaveIfModified() || m_count == 0) return;
  CEnterNumberDlg prompt(EditText(61517) + ":", EditText(61517), GetSafeHwnd());
  prompt.m_value = m_position;
  prompt.m_minimum = 1;
  prompt.m_maximum = m_count;
  if (prompt.DoModal() != IDOK) return;
  m_position = prompt.m_value;
  UpdateData(true);
  UpdatePositionText();
  UpdateData(false);
  ShowCurrentAnswer();
}

// True means the caller may leave the answer, which includes having nothing to write.
bool CPostCodeDlg::SaveIfModified() {
  if (!m_textChanged && !m_codesChanged) return true;
  if (m_position <= 0 || m_position > m_count) return true;
  // Text and codes carry separate flags, so the writer can tell which of the two was edited.
  CPostCodeEdit edit;
  edit.text = m_text;
  edit.textChanged = m_textChanged;
  edit.codes = m_codes;
  edit.codesChanged = m_codesChanged;
  std::string error;
  if (!SavePostCodeAnswer(m_path, m_q, m_open, m_answers[static_cast<std::size_t>(m_position - 1)], edit, error,
                          m_beforeCommit)) {
    // The ticks stay on screen so that nothing is lost.
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Cleared only after a successful write; after a failure the flags stay set and the next move or
  // OK tries again.
  m_textChanged = m_codesChanged = false;
  return true;
}

void CPostCodeDlg::ToggleResponse(int row) {
  // Also catches the -1 that the list returns when no row is selected and space is pressed.
  if (row < 0 || row >= m_list->GetItemCount()) return;
  const auto id = static_cast<std::int32_t>(m_list->GetItemData(row));
  const auto at = std::find(m_codes.begin(), m_codes.end(), id);
  if (at != m_codes.end()) {
    m_codes.erase(at);
    m_list->SetItemImage(row, 0);
  } else {
    // A code ticked again goes to the end: with {4, 7}, unticking and reticking 4 leaves {7, 4}.
    // The answer then counts as changed even though the set is the same.
    m_codes.push_back(id);
    m_list->SetItemImage(row, 1);
  }
  m_codesChanged = true;
}

void CPostCodeDlg::OnListKeyDown(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_SPACE) {
    // Space, Insert and plain digits are not skipped, so the list's own handling of these keys
    // does not run.
    ToggleResponse(static_cast<int>(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)));
    return;
  }
  if (key == WXK_INSERT || key == WXK_NUMPAD_INSERT) {
    OnAddResponse();
    return;
  }
  int digit = -1;
  if (key >= '0' && key <= '9') digit = key - '0';
  if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9) digit = key - WXK_NUMPAD0;
  if (digit < 0 || event.HasAnyModifiers()) {
    event.Skip();
    return;
  }
  m_digits += static_cast<char>('0' + digit);
  // With 12 responses two digits are needed: "0" waits, "07" toggles row index 6. A number out of
  // range such as "99" toggles nothing, but the digits are still dropped so the next number starts
  // clean.
  if (static_cast<int>(m_digits.size()) >= m_digitCount) {
    const int n = std::stoi(m_digits);
    if (n >= 1 && n <= m_list->GetItemCount()) ToggleResponse(n - 1);
    m_digits.clear();
  }
}

int CPostCodeDlg::DefaultButtonId() const {
  // Enter in the response list goes to the next answer.
  return wxWindow::FindFocus() == m_list ? static_cast<int>(IDC_NEXT) : CDialog::DefaultButtonId();
}

void CPostCodeDlg::OnAddResponse() {
  CQuestion* coded = Coded();
  if (!coded) return;
  CEnterTextDlg prompt(EditText(61512) + ":", EditText(61512), GetSafeHwnd());
  if (prompt.DoModal() != IDOK) return;
  // Captions are compared folded, so "Été" is refused when "ÉTÉ" is already there.
  for (int i = 0; i < coded->GetNbreModalite(); ++i)
    if (Folded(coded->GetModalite(i).GetShortCaption(m_language)) == Folded(prompt.m_text)) {
      AfxMessageBox(EditText(61511), MB_OK);
      return;
    }
  // 0 means no code could be given, and the reason is read from the questionnaire.
  const std::int32_t id = m_q.NewResponseId();
  if (id == 0) {
    AfxMessageBox(m_q.GetLastError(), MB_OK);
    return;
  }
  auto response = std::make_unique<CModalite>(id, "");
  // Taken before the move below, which leaves `response` empty while the caption still has to be
  // set.
  CModalite* added = response.get();
  const int rowsBefore = m_list->GetItemCount();
  coded->AddModalite(std::move(response));
  added->SetShortCaption(m_q.GetCurrentLanguage(), prompt.m_text);
  CDBStructure store(m_path);
  if (!store.Open(false)) return;
  if (store.SaveResponse(m_q, *coded, *added, rowsBefore)) {
    // The new response is listed unticked, since m_codes is not changed; the marks of the current
    // answer are redrawn over the fresh rows.
    FillResponseList();
    ShowCodeMarks();
  } else {
    AfxMessageBox(store.GetLastError(), MB_OK);
  }
}

void CPostCodeDlg::OnRenameResponse() {
  CQuestion* coded = Coded();
  const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  // The row serves directly as the response's index because FillResponseList inserts them in the
  // question's order.
  if (!coded || row < 0 || row >= coded->GetNbreModalite()) return;
  CModalite* response = coded->GetAdrModalite(static_cast<int>(row));
  CEnterTextDlg prompt(EditText(61512) + ":", EditText(61512), GetSafeHwnd());
  prompt.m_text = response->GetShortCaption(m_language);
  if (prompt.DoModal() != IDOK) return;
  response->SetShortCaption(m_q.GetCurrentLanguage(), prompt.m_text);
  CDBStructure store(m_path);
  if (!store.Open(false)) return;
  if (store.SaveResponse(m_q, *coded, *response, static_cast<int>(row) + 1)) {
    FillResponseList();
    ShowCodeMarks();
  } else {
    AfxMessageBox(store.GetLastError(), MB_OK);
  }
}

void CPostCodeDlg::OnOK() {
  // A failed write keeps the dialog open on the answer.
  if (!SaveIfModified()) return;
  const wxSize size = GetSafeHwnd()->GetClientSize();
  // The client size is stored, to match the SetClientSize call in OnInitDialog.
  CIniFile().SetPostCodePosition(size.x, size.y);
  EndDialog(IDOK);
}

void CPostCodeDlg::OnSize(int width, int height) {
  // A size event may come before OnInitDialog has set m_list.
  if (!m_list) return;
  // The text takes 60% of the width. At a width of 1000, text, OK and cancel end at 600, the add
  // and rename buttons at 633, and the list runs from 637 to 990.
  const int s = static_cast<int>(width * 0.6);
  auto place = [this](int id, const std::function<void(wxRect&)>& change) {
    if (wxWindow* w = GetDlgItem(id)) {
      wxRect r = w->GetRect();
      change(r);
      w->SetSize(r);
    }
  };
  auto right = [](wxRect& r, int x) { r.x = x - r.width; };
  auto bottom = [](wxRect& r, int y) { r.y = y - r.height; };
  // The minimum of 10 keeps sizes positive when the window is made very small.
  place(IDC_TEXT, [&](wxRect& r) { r.width = std::max(10, s - r.x); r.height = std::max(10, height - 66 - r.y); });
  place(IDOK, [&](wxRect& r) { right(r, s); bottom(r, height - 38); });
  place(IDCANCEL, [&](wxRect& r) { right(r, s); bottom(r, height - 10); });
  place(IDC_ADD, [&](wxRect& r) { right(r, s + 33); });
  place(IDC_RENAME, [&](wxRect& r) { right(r, s + 33); });
  place(IDC_RESPONSES, [&](wxRect& r) {
    r.x = s + 37;
    r.width = std::max(10, width - 10 - r.x);
    r.height = std::max(10, height - 10 - r.y);
  });
  // The navigation keeps to the left of OK whatever the theme's button width.
  const int okLeft = GetDlgItem(IDOK)->GetRect().x;
  // From here each control is placed from the edge of the one just moved, right to left: OK, last,
  // next, then the label. Changing the order would read outdated positions.
  place(IDC_LAST, [&](wxRect& r) { right(r, okLeft - 4); bottom(r, height - 38); });
  const int lastLeft = GetDlgItem(IDC_LAST)->GetRect().x;
  place(IDC_NEXT, [&](wxRect& r) { right(r, lastLeft - 2); bottom(r, height - 38); });
  const int nextLeft = GetDlgItem(IDC_NEXT)->GetRect().x;
  // The label keeps its left edge and takes the width left before the next button.
  place(IDC_POSITION, [&](wxRect& r) { r.width = std::max(10, nextLeft - 4 - r.x); bottom(r, height - 38); });
  place(IDC_PREVIOUS, [&](wxRect& r) { bottom(r, height - 38); });
  place(IDC_FIRST, [&](wxRect& r) { bottom(r, height - 38); });
  GetSafeHwnd()->Refresh();
}

}  // namespace nuvratools
