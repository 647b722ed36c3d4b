/*
 * Edits a closed question through a caption box, a response list and a column of options.
 * LoadQuestion fills the controls under m_loading, which keeps the handlers from recording what
 * they are shown. List changes come back through OnListChanged, which saves the rows into the
 * question; options and numbers are stored by their own handlers. m_editingCaption keeps the box
 * from being rewritten while the user types in it. The two flags set by UpdateFlags describe the
 * state before an edit, so they are read first and refreshed afterwards.
 */
#include "authoring/shell/frame/RightClosedPage.h"

#include "authoring/shell/frame/StateButton.h"
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "authoring/properties/LinkTypeDlg.h"
#include "authoring/properties/ResponseList.h"
#include "authoring/properties/RotationDlg.h"
#include "authoring/properties/SemiOpenDlg.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/frame/ResponseListSetup.h"
#include "authoring/shell/frame/RightQuestionPage.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

constexpr unsigned kImportInactive = 63589;

wxString Utf8(const char* text) { return wxString::FromUTF8(text); }

// Fills a combo with first..last as "%d", keeping the typed text.
void FillRange(wxComboBox& combo, int first, int last) {
  const wxString text = combo.GetValue();
  // 0 to 5 wants six entries; 1 to 0, the range for a list without responses, wants none.
  const int wanted = std::max(0, last - first + 1);
  // The entries are consecutive, so an equal count and an equal first entry mean the same range,
  // and the combo is left alone.
  if (static_cast<int>(combo.GetCount()) == wanted && (wanted == 0 || combo.GetString(0) == wxString::Format("%d", first)))
    return;
  wxArrayString entries;
  for (int i = first; i <= last; ++i) entries.Add(wxString::Format("%d", i));
  combo.Set(entries);
  // Replacing the entries can lose the text, so it is put back; ChangeValue sends no text event,
  // so this does not reach OnMaxMin.
  combo.ChangeValue(text);
}

}  // namespace

CRightClosedPage::CRightClosedPage(wxWindow* parent, CRightQuestionPage& owner) : CQuestionSubPage(parent, owner) {
  m_caption = new wxTextCtrl(this, IDC_CAPTION, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  m_list = MakeResponseList(*this, IDC_LIST, [this] { OnListChanged(); }, [this] { OnSelectionChanged(); });
  m_scaled = new wxCheckBox(this, IDC_SCALED, Utf8("Réponses échelonnées"));
  m_semiOpen = new wxCheckBox(this, IDC_SEMI_OPEN, Utf8("Réponse semi-ouverte"));
  m_semiMandatory = new wxCheckBox(this, IDC_SEMI_MANDATORY, Utf8("Semi-ouverte obligatoire"));
  m_multiple = new wxCheckBox(this, IDC_MULTIPLE, Utf8("Réponses multiples"));
  m_ranked = new wxCheckBox(this, IDC_RANKED, Utf8("Réponses classées"));
  m_maxLabel = new wxStaticText(this, IDC_MAX_LABEL, Utf8("Max nombre de réponses :"));
  m_max = new wxComboBox(this, IDC_MAX);
  m_minLabel = new wxStaticText(this, IDC_MIN_LABEL, Utf8("Min nombre de réponses :"));
  m_min = new wxComboBox(this, IDC_MIN);
  m_min->Append("0");
  m_links = new wxButton(this, IDC_LINKS, Utf8("Liaisons"));
  m_rotation = new wxButton(this, IDC_ROTATION, Utf8("Rotation"));
  m_import = new wxButton(this, IDC_IMPORT, wxString::FromUTF8(platform::strings::LoadString(kImportInactive)));
  m_semiOpens = new wxButton(this, IDC_SEMI_OPENS, Utf8("Semi-ouvertes..."));
  MakeResponseIcons(*this, {IDC_UP, IDC_DOWN, IDC_INSERT, IDC_DELETE, IDC_SORT}, m_icons);
  m_icons[0]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveUp(); });
  m_icons[1]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveDown(); });
  m_icons[2]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_list->InsertResponse(std::string(), true); });
  m_icons[3]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_list->DeleteSelected(); });
  m_icons[4]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Sort(); });

  m_caption->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnCaption(); });
  // Keys of every control of the page pass here first.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    // A key that FilterKey takes ends here; Skip lets the others go on to the control with the
    // focus.
    if (!FilterKey(e)) e.Skip();
  });
  m_multiple->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnMultiple(); });
  for (wxCheckBox* box : {m_scaled, m_semiOpen, m_semiMandatory, m_ranked})
    box->Bind(wxEVT_CHECKBOX, [this, box](wxCommandEvent&) { OnFlag(box->GetId()); });
  // Typing and picking both store the number. When one pick raises both events, the second finds
  // the value already stored and records nothing.
  for (auto type : {wxEVT_TEXT, wxEVT_COMBOBOX}) {
    m_max->Bind(type, [this](wxCommandEvent&) { OnMaxMin(true); });
    m_min->Bind(type, [this](wxCommandEvent&) { OnMaxMin(false); });
  }
  m_rotation->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRotation(); });
  m_links->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLinks(); });
  m_semiOpens->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSemiOpens(); });
  m_import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_owner.OnImport();
    UpdateImportButton();
  });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    // Skip leaves the panel's own size handling in place beside this layout.
    e.Skip();
    LayoutPage();
  });
}

// Measures the option column from the controls now shown, so it is to be called again after any
// Show. GetNeededSize and LayoutPage both use it and so agree on the width.
CRightClosedPage::Column CRightClosedPage::MeasureColumn() const {
  Column column;
  for (wxWindow* control : std::initializer_list<wxWindow*>{m_scaled, m_semiOpen, m_semiMandatory, m_multiple, m_ranked,
                                                            m_links, m_rotation, m_import, m_semiOpens})
    if (control->IsShown()) column.width = std::max(column.width, control->GetEffectiveMinSize().x);
  for (wxWindow* label : {m_maxLabel, m_minLabel})
    if (label->IsShown()) column.labelWidth = std::max(column.labelWidth, label->GetBestSize().x);
  // A label and its combo share a row: with a label of 130 the column is at least 131 plus
  // kComboWidth, even if each button is narrower.
  column.width = std::max(column.width, column.labelWidth + 1 + kComboWidth);
  return column;
}

wxSize CRightClosedPage::GetNeededSize() const {
  // The list keeps room for a few rows beside the icons and the options.
  const Column column = MeasureColumn();
  // The starting heights repeat those of LayoutPage, where options begin at 4 and icons at 8 plus
  // the caption's height. A change of spacing there must be made here too.
  int options = 4, icons = 8 + m_caption->GetBestSize().y;
  for (wxWindow* control : GetChildren())
    if (control->IsShown() && control != m_list && control != m_caption) {
      // Icons and options stack in separate columns, so their heights add up apart. The two labels
      // are left out because they stand beside their combos.
      if (dynamic_cast<wxBitmapButton*>(control))
        icons += control->GetBestSize().y + 2;
      else if (control != m_maxLabel && control != m_minLabel)
        options += control->GetBestSize().y + 1;
    }
  // A row is reckoned as twice the character height.
  const int list = 8 + m_caption->GetBestSize().y + kListRows * m_list->GetCharHeight() * 2;
  // The width adds the left margin of 10, list, gap, icons, options and the right margin of 5; the
  // tallest of the three columns sets the height.
  return wxSize(10 + kListWidth + 1 + kIconColumn + column.width + 5, std::max({options, icons, list}) + 10);
}

int CRightClosedPage::ItemCount() const { return m_list->GetItemCount(); }

void CRightClosedPage::LayoutPage() {
  const wxSize client = GetClientSize();
  const int w = client.x, h = client.y;
  const Column column = MeasureColumn();
  // With a width of 400 and a column of 160, the options start at 235. The floor of 150 keeps room
  // for the list on a narrow page, at the cost of options running past the right edge.
  const int right = std::max(150, w - column.width - 5);
  // One column of options, as wide as its widest text; a combo sits beside
  // its label, and hidden controls take no room.
  int y = 4;
  auto place = [&](wxWindow* control, int x, int width) {
    const int height = control->GetBestSize().y;
    control->SetSize(x, y, width, height);
    return height;
  };
  for (wxWindow* control : std::initializer_list<wxWindow*>{m_scaled, m_semiOpen, m_semiMandatory, m_multiple, m_ranked})
    if (control->IsShown()) y += place(control, right, column.width) + 1;
  for (auto [label, combo] : {std::pair<wxWindow*, wxWindow*>{m_maxLabel, m_max}, {m_minLabel, m_min}}) {
    // The combo decides for its label as well, so the two must be shown and hidden together, as
    // UpdateVisibility does.
    if (!combo->IsShown()) continue;
    const int height = place(combo, right + column.labelWidth + 1, kComboWidth);
    // The label is centred on its combo: a height of 24 against 16 puts it 4 lower.
    label->SetSize(right, y + (height - label->GetBestSize().y) / 2, column.labelWidth, label->GetBestSize().y);
    y += height + 1;
  }
  for (wxWindow* control : std::initializer_list<wxWindow*>{m_links, m_rotation, m_import, m_semiOpens})
    if (control->IsShown()) y += place(control, right, column.width) + 1;
  const int editHeight = m_caption->GetBestSize().y;
  const int listRight = std::max(40, right - kIconColumn - 1);
  m_caption->SetSize(10, 4, listRight - 10, editHeight);
  const int listTop = 8 + editHeight;
  // The floor of 20 keeps the height from going negative when the page is very low.
  m_list->SetSize(10, listTop, listRight - 10, std::max(20, h - 10 - listTop));
  int iconY = listTop;
  for (wxBitmapButton* icon : m_icons) {
    const wxSize best = icon->GetBestSize();
    icon->SetSize(std::max(0, right - kIconColumn), iconY, best.x, best.y);
    iconY += best.y + 2;
  }
}

// Notes how the maximum stands to the number of responses, for the next change of the list. With
// five rows and a maximum of 5 it follows the count; tested after a sixth row came in, 5 against 6
// would wrongly say it does not. Hence each edit reads the flags before this runs again.
void CRightClosedPage::UpdateFlags() {
  const CQuestion* question = Question();
  if (!question) return;
  CIniFile settings;
  m_maxFollowsCount = question->m_maxResponses == ItemCount();
  m_maxAboveDefault = settings.GetDefaultMaxNumberOfResponses() < question->m_maxResponses;
}

void CRightClosedPage::UpdateVisibility() {
  const CQuestion* question = Question();
  if (!question) return;
  const bool multiple = question->m_multiple;
  for (wxWindow* control : std::initializer_list<wxWindow*>{m_ranked, m_maxLabel, m_max, m_minLabel, m_min})
    control->Show(multiple);
  m_list->SetMultiple(multiple);
  m_list->ShowColumn(CResponseRows::kExclusive, multiple);
  m_list->ShowColumn(CResponseRows::kValue, question->m_scaled);
  // The semi-open state comes from the check box, while multiple and scaled come from the
  // question. Callers must therefore have set the box, or stored the other two, before they call.
  m_semiMandatory->Enable(m_semiOpen->GetValue());
  m_semiOpens->Show(m_semiOpen->GetValue());
  LayoutPage();
}

void CRightClosedPage::UpdateCombos() {
  // Long lists offer at most kComboCap numbers to pick from. The maximum starts at 1, the minimum
  // at 0.
  const int n = std::min(ItemCount(), kComboCap);
  FillRange(*m_max, 1, n);
  FillRange(*m_min, 0, n);
}

void CRightClosedPage::OnSemiOpens() {
  const CQuestion* question = Question();
  CQuestionnaire* q = Questionnaire();
  if (!question || !q) return;
  CSemiOpenDlg dialog(*q, *question, this);
  if (dialog.DoModal() != IDOK || !dialog.IsChanged()) return;
  const ObArray<CSemiOpen> answers = dialog.GetResult();
  CQuestion* live = q->GetAdrQuestion(m_owner.GetQuestion());
  ObArray<CObjet> saved;
  // The copy for undo must be taken before SetSemiOpens changes the question. This path records
  // its own kind of action instead of going through Edit.
  saved.push_back(live->Clone());
  live->SetSemiOpens(answers);
  m_owner.AddRecord(std::make_unique<CScreenAction>(CScreenAction::kSemiOpens, std::move(saved),
                                                    CDWordArray{static_cast<std::uint32_t>(m_owner.GetQuestion())}, 0));
}

void CRightClosedPage::OnLinks() {
  const CQuestion* question = Question();
  CQuestionnaire* q = Questionnaire();
  if (!question || !q) return;
  // The dialog reads a copy: the tree order only changes how it lists them.
  const CQuestionnaire copy(*q);
  CLinkTypeDlg dialog(copy, *question, this);
  if (dialog.DoModal() != IDOK) return;
  const std::int16_t type = LinkTypeFromChoice(dialog.m_choice, dialog.m_includeExclusive != 0);
  const std::int32_t source = dialog.m_source;
  const bool level = dialog.m_levelLink != 0;
  // Confirming the same link again makes no undo step.
  if (type == question->m_linkType && source == question->m_linkSource && level == question->m_levelLink) return;
  Edit(0, [&](CQuestion& live) {
    live.m_linkType = type;
    live.m_linkSource = source;
    live.m_levelLink = level;
  });
  m_caption->SetEditable(true);
  // The rows are read again since another link may change which responses the list shows;
  // m_loading keeps this from being taken for the user's edit.
  m_loading = true;
  m_list->LoadResponses(Questionnaire(), m_owner.GetQuestion());
  m_loading = false;
  // Both calls work from the number of rows, so they come after the reload.
  UpdateCombos();
  UpdateFlags();
  UpdateRotationButton();
}

// Refreshes the links button as well as the rotation button; for both, type 0 is the inactive
// state.
void CRightClosedPage::UpdateRotationButton() {
  const CQuestion* question = Question();
  if (!question) return;
  ShowFeatureState(*m_links, question->m_linkType != 0, "Liaison (active)...", "Liaison (inactive)...");
  ShowFeatureState(*m_rotation, question->m_rotationType != 0, "Rotation (active)...", "Rotation (inactive)...");
  Layout();
}

void CRightClosedPage::LoadQuestion() {
  const CQuestion* question = Question();
  if (!question) return;
  m_loading = true;
  m_scaled->SetValue(question->m_scaled);
  m_semiOpen->SetValue(question->m_semiOpen);
  m_semiMandatory->SetValue(question->m_semiOpenMandatory);
  m_multiple->SetValue(question->m_multiple);
  m_ranked->SetValue(question->m_ranked);
  m_caption->SetEditable(true);
  m_list->LoadResponses(Questionnaire(), m_owner.GetQuestion());
  // With four rows, row 3 is selected. Without rows the box is emptied, so that the previous
  // question's caption does not stay in it.
  if (ItemCount() == 0)
    m_caption->ChangeValue(wxString());
  else
    m_list->SelectRow(ItemCount() - 1);
  // Comes after the check boxes are set, because it reads the semi-open box.
  UpdateVisibility();
  UpdateCombos();
  // The numbers go in after UpdateCombos, since FillRange puts back the text it found, which may
  // belong to the question shown before.
  m_max->ChangeValue(wxString::Format("%d", question->m_maxResponses));
  m_min->ChangeValue(wxString::Format("%d", question->m_minResponses));
  UpdateRotationButton();
  UpdateImportButton();
  UpdateFlags();
  m_loading = false;
  LayoutPage();
}

void CRightClosedPage::SelectResponse(int row) { m_list->SelectRow(row); }

void CRightClosedPage::OnSelectionChanged() {
  // While the user types, the box already holds the newest text; reloading it from a row would
  // disturb the caret.
  if (m_editingCaption) return;
  const std::vector<int> selected = m_list->GetSelectedRows();
  // The former value is restored at the end, not false: a selection made inside LoadQuestion must
  // leave the loading state on.
  const bool loading = std::exchange(m_loading, true);
  if (selected.empty()) {
    m_caption->ChangeValue(wxString());
    m_caption->SetEditable(true);
  } else {
    m_caption->ChangeValue(wxString::FromUTF8(m_list->GetResponseCaption(selected.front())));
    // An inherited response can be selected and read here, but its caption cannot be changed. Of
    // several selected rows the first one counts.
    m_caption->SetEditable(!m_list->IsInherited(selected.front()));
    wxWindow* focus = wxWindow::FindFocus();
    // Selecting the whole text lets the next keystroke replace the caption. With the focus
    // elsewhere the selection is left alone.
    if (focus == m_caption || focus == m_list->Body()) m_caption->SelectAll();
  }
  m_loading = loading;
}

void CRightClosedPage::OnCaption() {
  if (m_loading || !Question()) return;
  const std::string text = m_caption->GetValue().utf8_string();
  const std::vector<int> selected = m_list->GetSelectedRows();
  // Changing the list may call OnListChanged during this method; the flag keeps it from rewriting
  // the box or moving the focus. Each way out below has to clear it again.
  m_editingCaption = true;
  if (selected.empty()) {
    // The first character makes a response; its change records it.
    m_list->InsertResponse(text, false);
    // The next character typed must follow the first one.
    m_caption->SetInsertionPointEnd();
    m_editingCaption = false;
    return;
  }
  const int row = selected.front();
  m_list->SetResponseCaption(row, text);
  const std::int32_t id = m_list->GetResponseId(row);
  const CQuestion* question = Question();
  // The position is looked up by code in the stored question, not taken from the row. With codes
  // 1, 4 and 7, id 4 gives position 1; a code not stored yet gives the count, one past the last.
  int position = question->GetNbreModalite();
  for (int i = 0; i < question->GetNbreModalite(); ++i)
    if (question->GetModalite(i).GetCode() == id) {
      position = i;
      break;
    }
  // Each response has its own detail number, so edits of different captions can be told apart,
  // although all rows are saved each time.
  Edit(kDetailResponse + position, [this](CQuestion& live) { m_list->SaveResponses(live); });
  m_editingCaption = false;
}

void CRightClosedPage::OnListChanged() {
  const CQuestion* question = Question();
  if (!question) return;
  CIniFile settings;
  const int cap = settings.GetDefaultMaxNumberOfResponses();
  // These describe the question before the change and must be copied before UpdateFlags below
  // replaces them.
  const bool follows = m_maxFollowsCount, above = m_maxAboveDefault;
  const int count = ItemCount();
  Edit(0, [&](CQuestion& live) {
    m_list->SaveResponses(live);
    // With a default maximum of 10 and twelve responses, a following maximum becomes 10, or 12 if
    // it already stood above the default. A maximum that did not follow the count keeps its value.
    if (follows) live.m_maxResponses = static_cast<std::int16_t>(above ? count : std::min(count, cap));
  });
  const bool loading = std::exchange(m_loading, true);
  if (follows) m_max->ChangeValue(wxString::Format("%d", Question()->m_maxResponses));
  UpdateFlags();
  const std::vector<int> selected = m_list->GetSelectedRows();
  if (!selected.empty() && !m_editingCaption)
    m_caption->ChangeValue(wxString::FromUTF8(m_list->GetResponseCaption(selected.front())));
  m_loading = loading;
  // After an insertion or a move the user can type the caption at once.
  if (!m_editingCaption) m_caption->SetFocus();
  UpdateCombos();
}

void CRightClosedPage::OnMultiple() {
  if (m_loading || !Question()) return;
  CIniFile settings;
  const bool multiple = m_multiple->GetValue();
  const bool ranked = multiple && settings.GetRankedByDefault();
  const int cap = settings.GetDefaultMaxNumberOfResponses();
  const bool above = m_maxAboveDefault;
  const int count = ItemCount();
  Edit(0, [&](CQuestion& live) {
    live.m_multiple = multiple;
    // Switching back to one response leaves the ranking and the maximum stored as they were.
    if (!multiple) return;
    if (ranked) live.m_ranked = true;
    // A maximum of 1 would allow no second response, so it is raised: six responses and a default
    // of 4 give 4. Any other maximum is taken as chosen and kept.
    if (live.m_maxResponses == 1) live.m_maxResponses = static_cast<std::int16_t>(above ? count : std::min(count, cap));
  });
  UpdateFlags();
  m_loading = true;
  // The edit may have changed the ranking and the maximum, so both controls are set from the
  // question, under m_loading, before they are shown.
  m_ranked->SetValue(Question()->m_ranked);
  m_max->ChangeValue(wxString::Format("%d", Question()->m_maxResponses));
  m_loading = false;
  UpdateVisibility();
  LayoutPage();
  if (m_owner.m_repaintTree) m_owner.m_repaintTree();
}

void CRightClosedPage::OnFlag(int id) {
  if (m_loading || !Question()) return;
  auto* box = wxDynamicCast(FindWindow(id), wxCheckBox);
  if (!box) return;
  const bool value = box->GetValue();
  // Runs ahead of the edit, which works because the semi-open state is read from the box.
  if (id == IDC_SEMI_OPEN) UpdateVisibility();
  Edit(0, [&](CQuestion& live) {
    switch (id) {
      case IDC_SCALED: live.m_scaled = value; break;
      case IDC_SEMI_OPEN: live.m_semiOpen = value; break;
      case IDC_SEMI_MANDATORY: live.m_semiOpenMandatory = value; break;
      case IDC_RANKED: live.m_ranked = value; break;
      default: break;
    }
  });
  if (id == IDC_SCALED) {
    // The value column depends on the stored flag, so this has to follow the edit.
    UpdateVisibility();
    if (m_owner.m_repaintTree) m_owner.m_repaintTree();
  }
}

void CRightClosedPage::OnMaxMin(bool max) {
  if (m_loading || !Question()) return;
  long value = 0;
  // A text that is no number, such as an emptied box about to be retyped, leaves the stored value
  // as it is.
  if (!CStaticTools::EstLong((max ? m_max : m_min)->GetValue().utf8_string(), value)) return;
  const auto stored = static_cast<std::int16_t>(value);
  if ((max ? Question()->m_maxResponses : Question()->m_minResponses) == stored) return;
  // The maximum and the minimum carry different details, so that their edits are distinct.
  Edit(max ? kDetailMax : kDetailMin, [&](CQuestion& live) {
    (max ? live.m_maxResponses : live.m_minResponses) = stored;
  });
  // The flags do not depend on the minimum.
  if (max) UpdateFlags();
}

void CRightClosedPage::OnRotation() {
  const CQuestion* question = Question();
  if (!question) return;
  CRotationDlg dialog(CRotationDlg::kResponses, question->m_rotationType, question->m_rotationSeed, this);
  if (dialog.DoModal() != IDOK) return;
  const std::int16_t type = dialog.GetType();
  const std::int32_t seed = dialog.GetSeed();
  if (type == question->m_rotationType && seed == question->m_rotationSeed) return;
  Edit(0, [&](CQuestion& live) {
    live.m_rotationType = type;
    live.m_rotationSeed = seed;
  });
  UpdateRotationButton();
}

void CRightClosedPage::MoveUp() {
  const std::vector<int> selected = m_list->GetSelectedRows();
  if (selected.empty() || selected.front() == 0) return;
  const int first = selected.front();
  // Inherited responses keep their places: they are neither moved nor passed. Row 0 was turned
  // away above, so first - 1 is a row.
  if (m_list->IsInherited(first) || m_list->IsInherited(first - 1)) return;
  m_list->MoveSelectedBefore(first - 1);
}

void CRightClosedPage::MoveDown() {
  const std::vector<int> selected = m_list->GetSelectedRows();
  if (selected.empty() || m_list->IsInherited(selected.front()) || selected.front() >= ItemCount() - 1) return;
  // The argument is the row to stand before, hence the 2: rows 1 and 2 go before row 4, which puts
  // them after row 3.
  m_list->MoveSelectedBefore(selected.back() + 2);
}

void CRightClosedPage::Sort() {
  m_list->SortByCaption();
  // The handler is called directly so that the new order is saved into the question.
  OnListChanged();
}

// Returns true for a key that is used up here and must not reach the control.
bool CRightClosedPage::FilterKey(const wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const int modifiers = event.GetModifiers();
  wxWindow* focus = wxWindow::FindFocus();
  const bool inCaption = focus == m_caption;
  const bool inList = focus == m_list->Body();
  // An open cell editor needs Enter, Escape and the arrows itself, so this test comes before the
  // others.
  if (m_list->IsEditing()) return false;
  if (modifiers == wxMOD_ALT && (key == WXK_UP || key == WXK_DOWN)) {
    key == WXK_UP ? MoveUp() : MoveDown();
    return true;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Enter in the caption box starts a new empty response; elsewhere on the page it is swallowed.
    if (inCaption) m_list->InsertResponse(std::string(), false);
    return true;
  }
  if (key == WXK_ESCAPE) return true;
  if (inCaption && modifiers == wxMOD_NONE && (key == WXK_UP || key == WXK_DOWN)) {
    const std::vector<int> selected = m_list->GetSelectedRows();
    // With nothing selected, Up goes to the last row and Down to the first.
    int row = selected.empty() ? (key == WXK_UP ? ItemCount() - 1 : 0)
                               : selected.front() + (key == WXK_UP ? -1 : 1);
    // Among five rows, Down on row 4 gives 5 and is held at 4. The inner max keeps the upper bound
    // at 0 for an empty list, as std::clamp needs bounds in order.
    row = std::clamp(row, 0, std::max(0, ItemCount() - 1));
    if (ItemCount() > 0) m_list->SelectRow(row);
    return true;
  }
  // Insert works on whole responses while the list body has the focus: Shift pastes, Ctrl copies,
  // and otherwise a response is inserted.
  if (inList && key == WXK_INSERT) {
    if (modifiers == wxMOD_SHIFT)
      m_list->Paste();
    else if (modifiers == wxMOD_CONTROL)
      m_list->Copy();
    else
      m_list->InsertResponse(std::string(), true);
    return true;
  }
  if (inList && key == WXK_DELETE && modifiers == wxMOD_NONE) {
    m_list->DeleteSelected();
    return true;
  }
  return false;
}

}  // namespace duvodi
