/*
 * Runs two modal difference dialogs on one base class. The base owns the grid, the single editor
 * that serves each row in turn, and m_pending, the new texts keyed by row number; the question and
 * response classes supply names, display forms and source values. The opener hands over the diffs
 * and both items before DoModal, since OnInitDialog builds the grid once from them. SelectRow
 * loads a row through ShowProperty, and edits come back through OnEditorChanged into m_pending,
 * with m_ready telling the user's edits from the code's own writes. The result is DoModal's code
 * plus the vector from Updates, whose positions match the rows.
 */
#include "campaign/dialogs/DiffsDlg.h"

#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>

#include "campaign/dialogs/MultiCtrl.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace ui = platform::ui;

namespace {

// Ties a property number, the key of a difference row, to the text of the grid's first column and
// the longer text of the details box.
struct SPropertyText {
  int property;
  const char* name;
  const char* details;
};

// Captions are missing here because their texts depend on a language; PropertyName and DetailsText
// build those before they look in this table. A property without an entry still gets its row, with
// an empty name and empty details.
const SPropertyText kQuestionTexts[] = {
    {2, "Shortcut", "The question shortcuts are not the same."},
    {4, "Element type", "The questions do not have the same element type."},
    {5, "Question type", "The questions are not of the same type."},
    {6, "Is don't know", "The questions do not have the same value for the property \"Is Don't Know\"."},
    {7, "Is semi-open", "The questions do not have the same value for the property \"Is Semi-Open\"."},
    {8, "Is scale", "The questions do not have the same value for the property \"Is Scale\"."},
    {9, "Is multiple", "The questions do not have the same value for the property \"Is Multiple\"."},
    {10, "Is ranked", "The questions do not have the same value for the property \"Is Ranked\"."},
    {11, "Max response count", "The maximum number of allowed responses for the questions are not the same."},
    {12, "Decimals", "The decimal count of the questions are not the same."},
    {13, "Minimum value", "The minimum values of the questions are not the same."},
    {14, "Maximum value", "The maximum values of the questions are not the same."},
    {15, "Is level link", "The questions do not have the same value for the property \"Is Level Link\"."},
    {16, "Link question", "The questions do not link to the same question."},
    {17, "Is probability question",
     "The questions do not have the same value for the property \"Is Probability Question\"."},
    {18, "Is date type", "The questions do not have the same value for the property \"Is Date Type\"."},
    {19, "Question class", "The questions are not of the same question-class."},
    {21, "User data", "The user-data for the questions are not the same."},
    {22, "Develop levels", "The questions do not have the same value for the property \"Develop Levels\"."},
    {23, "Visible in Zizuzoz",
     "The questions do not have the same value for the property \"Visible in Zizuzoz\"."},
    {26, "Response count",
     "The number of responses for the questions are not the same. You cannot change the number of responses "
     "from this dialog; you can remove campaign responses by right clicking on the 'responses grid' below and "
     "selecting \"Remove response\"."},
    {27, "Responses",
     "The responses for the questions are not the same. You cannot change the responses from this dialog; "
     "right click on the 'responses grid' below and select \"View response differences\"."},
};

// The numbers are the response's own and do not line up with the question table: 5 is "Is
// exclusive" here but "Question type" there.
const SPropertyText kResponseTexts[] = {
    {0, "Question ID", "The campaign and source responses have different question IDs."},
    {3, "Value", "The values of the responses are not the same."},
    {5, "Is exclusive", "The responses do not have the same value for the property \"Is Exclusive\"."},
    {6, "Rotation behaviour", "The responses do not have the same rotation behaviour."},
    {8, "User data", "The user data of the responses are not the same."},
    {12, "Base type", "The base types of the responses are not the same."},
};

// Linear search that returns a pointer into the static table, so the result stays valid, or null
// when the property has no entry. N is deduced from the array, so adding entries needs no other
// change.
template <std::size_t N>
const SPropertyText* Find(const SPropertyText (&table)[N], int property) {
  for (const SPropertyText& t : table)
    if (t.property == property) return &t;
  return nullptr;
}

std::string Fill(std::string pattern, const std::string& value) {
  const std::size_t at = pattern.find("%s");
  if (at != std::string::npos) pattern.replace(at, 2, value);
  return pattern;
}

// The language's name, or empty when the campaign has no such language.
std::string LanguageName(const SDiffsContext& context, std::int32_t languageID) {
  if (!context.campaign) return {};
  const nuvra_wave::CLanguage* language = context.campaign->FindLanguage(languageID);
  return language ? language->LanguageName : std::string();
}

// With a language named French this gives "Short captions for language 'French'."; when the
// language is not found it gives just "Short captions".
std::string CaptionName(const SDiffsContext& context, std::int32_t language, bool isShort) {
  const std::string name = LanguageName(context, language);
  const char* kind = isShort ? "Short captions" : "Long captions";
  return name.empty() ? kind : std::string(kind) + " for language '" + name + "'.";
}

// Other codes give an empty text. ShowProperty relies on this when it passes -1 for a question
// that was not set.
std::string ElementTypeText(int element) {
  switch (element) {
    case 0: return "Chapter";
    case 1: return "Question";
    case 2: return "Loop";
    default: return {};
  }
}

// The same type number means different things for different elements: type 1 is "Closed" for a
// question (element 1) but "Loop with question table" for a loop (element 2). Chapters and
// unlisted types give an empty text.
std::string QuestionTypeText(int element, int type) {
  if (element == 1) {
    switch (type) {
      case 1: return "Closed";
      case 3: return "Date";
      case 4: return "Open";
      case 5: return "Numeric";
      case 8: return "Probability";
      default: return {};
    }
  }
  if (element == 2) {
    switch (type) {
      case 1: return "Loop with question table";
      case 2: return "Loop with selection at each iteration";
      case 3: return "Loop with preliminary selection";
      case 4: return "Loop with iteration count entry";
      default: return {};
    }
  }
  return {};
}

// For display: 1234.5 becomes "1.234500e+03". Six decimals are kept, so digits beyond that are
// lost; SourceValue therefore does not use this form for Update All.
std::string Exponent(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%e", value);
  return buffer;
}

// The properties edited as a True/False list instead of free text. A number added here must have
// "True" or "False" as its campaign text, or ShowProperty selects nothing in the list.
bool IsQuestionFlag(int property) {
  return (property >= 6 && property <= 10) || property == 15 || property == 17 || property == 18 ||
         property == 22 || property == 23;
}

// Layout shared by both dialogs, which differ in id, caption and the "new item" button. The two
// Custom entries are the ones CreateCustomControl builds: the grid and the campaign editor, which
// takes its label from the text given here.
ui::CDialogTemplate DiffsTemplate(int id, const char* caption, int newItemId, const char* newItemText) {
  using ui::CtrlKind;
  using D = CDiffsDlgBase;
  return {id,
          caption,
          291,
          219,
          false,
          false,
          {{D::IDC_GRID, CtrlKind::Custom, "", 7, 7, 277, 86},
           {-1, CtrlKind::Static, "Details", 7, 98, 60, 8},
           {D::IDC_DETAILS, CtrlKind::Edit, "", 7, 108, 277, 30, ui::kCtrlMultiLine | ui::kCtrlReadOnly},
           {-1, CtrlKind::Static, "Source", 7, 145, 45, 8},
           {D::IDC_SOURCE, CtrlKind::Edit, "", 58, 143, 226, 14, ui::kCtrlReadOnly},
           {D::IDC_CAMPAIGN, CtrlKind::Custom, "Campaign", 7, 161, 277, 30},
           {D::IDC_UPDATE_ALL, CtrlKind::Button, "Update All", 7, 198, 60, 14},
           {newItemId, CtrlKind::Button, newItemText, 71, 198, 60, 14},
           {D::IDC_OK, CtrlKind::Button, "OK", 180, 198, 50, 14, ui::kCtrlDefault},
           {D::IDC_CANCEL, CtrlKind::Button, "Cancel", 234, 198, 50, 14}}};
}

}  // namespace

// ---- The shared dialog ----

CDiffsDlgBase::CDiffsDlgBase(ui::CDialogTemplate dialogTemplate, wxWindow* parent, const SDiffsContext& context,
                             int newItemId)
    : CDialog(std::move(dialogTemplate), parent), m_context(context), m_newItemId(newItemId) {
  // The editor can be a text box or a list, so its command and its change notification both lead
  // to OnEditorChanged, which tells the two cases apart by m_listKind. The new-item button has a
  // different id in each dialog, hence the parameter.
  MapCommand(IDC_OK, [this] { EndDialog(IDOK); });
  MapCommand(IDC_CANCEL, [this] { EndDialog(IDCANCEL); });
  MapCommand(IDC_UPDATE_ALL, [this] { OnUpdateAll(); });
  MapCommand(newItemId, [this] { OnNewItem(); });
  MapCommand(IDC_CAMPAIGN, [this] { OnEditorChanged(); });
  MapChange(IDC_CAMPAIGN, [this] { OnEditorChanged(); });
}

// Call this before DoModal. The position of a row in m_rows is also its grid row, its key in
// m_pending and its index in the updates, so the order must not change afterwards. Each row shares
// ownership of its diff.
void CDiffsDlgBase::SetRows(const DiffMap& diffs) {
  m_rows.clear();
  for (const auto& [property, diff] : diffs) m_rows.push_back({property, diff});
}

// The grid and editor are children of the parent window, which deletes them; m_grid and m_editor
// are plain pointers for later use. The grid starts with no rows, and OnInitDialog appends them.
wxWindow* CDiffsDlgBase::CreateCustomControl(const ui::CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_GRID) {
    m_grid = new wxGrid(parent, WxIdOf(control.id));
    m_grid->CreateGrid(0, 2, wxGrid::wxGridSelectRows);
    m_grid->SetRowLabelSize(0);
    m_grid->SetColLabelValue(0, "Difference");
    m_grid->SetColLabelValue(1, "Status");
    m_grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    wxFont bold = parent->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_grid->SetLabelFont(bold);
    m_grid->EnableEditing(false);
    m_grid->DisableDragRowSize();
    m_grid->DisableDragColMove();
    m_grid->Bind(wxEVT_GRID_SELECT_CELL, [this](wxGridEvent& event) {
      event.Skip();
      // SelectRow moves the grid cursor itself, which raises this event again. By then it has
      // cleared m_ready and set m_selected to the new row, so the nested event fails both tests
      // and the recursion ends here.
      if (m_ready || m_selected != event.GetRow()) SelectRow(event.GetRow());
    });
    // The header sorts nothing.
    m_grid->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, [](wxGridEvent&) {});
    return m_grid;
  }
  if (control.id == IDC_CAMPAIGN) {
    m_editor = new CMultiCtrl(parent, WxIdOf(control.id), wxString::FromUTF8(control.text));
    return m_editor;
  }
  return CDialog::CreateCustomControl(control, parent);
}

bool CDiffsDlgBase::OnInitDialog() {
  CDialog::OnInitDialog();
  m_grid->AppendRows(static_cast<int>(m_rows.size()));
  for (int row = 0; row < GetRowCount(); ++row) {
    m_grid->SetCellValue(row, 0, wxString::FromUTF8(PropertyName(m_rows[static_cast<std::size_t>(row)])));
    m_grid->SetCellValue(row, 1, "Unchanged");
    m_grid->SetCellAlignment(row, 0, wxALIGN_LEFT, wxALIGN_CENTRE);
    m_grid->SetCellAlignment(row, 1, wxALIGN_LEFT, wxALIGN_CENTRE);
    m_grid->SetReadOnly(row, 0);
    m_grid->SetReadOnly(row, 1);
  }
  // The status column takes 30 percent and the first column the rest, so integer rounding leaves
  // no gap: a width of 277 gives 83 and 194.
  const int width = m_grid->GetClientSize().x;
  m_grid->SetColSize(1, width * 30 / 100);
  m_grid->SetColSize(0, width - width * 30 / 100);
  // With no rows there is nothing to select, and SelectRow would return at once, so the editor and
  // both action buttons are disabled. OK and Cancel still work.
  if (m_rows.empty()) {
    m_editor->Enable(false);
    EnableItem(IDC_UPDATE_ALL, false);
    EnableItem(m_newItemId, false);
  } else {
    SelectRow(0);
  }
  // Set only after the first row is loaded, so that filling the editor in SelectRow(0) cannot mark
  // that row as changed.
  m_ready = true;
  SetInitialFocus(m_grid);
  return false;
}

// Before the grid exists the name is worked out from the row itself, so this also answers for a
// dialog that has not been opened.
std::string CDiffsDlgBase::GetRowName(int row) const {
  return m_grid ? m_grid->GetCellValue(row, 0).ToStdString(wxConvUTF8) : PropertyName(m_rows[row]);
}

std::string CDiffsDlgBase::GetRowStatus(int row) const {
  return m_grid ? m_grid->GetCellValue(row, 1).ToStdString(wxConvUTF8) : std::string("Unchanged");
}

// Ignores a row outside the list. Otherwise it moves the selection, loads the row's texts and sets
// the editor's access, in that order.
void CDiffsDlgBase::SelectRow(int row) {
  if (row < 0 || row >= GetRowCount()) return;
  // Loading the editor may raise change notifications; with m_ready off, OnEditorChanged drops
  // them instead of storing the loaded text as an edit. The former value is put back at the end
  // rather than true, because OnInitDialog calls this while the dialog is still not ready.
  const bool wasReady = m_ready;
  m_ready = false;
  m_selected = row;
  if (m_grid) {
    if (m_grid->GetGridCursorRow() != row) m_grid->SetGridCursor(row, 0);
    m_grid->SelectRow(row);
    m_grid->MakeCellVisible(row, 0);
  }
  const SRow& r = m_rows[static_cast<std::size_t>(row)];
  auto it = m_pending.find(row);
  // A text already entered for this row wins over the campaign's value, so edits survive moving to
  // another row and back.
  ShowProperty(r, it == m_pending.end() ? std::nullopt : std::optional<std::string>(it->second));
  // Must follow ShowProperty, which sets m_listKind and the editor type. A read-only list is
  // disabled as a whole, while a read-only text box stays enabled and only refuses typing.
  m_editor->Enable(!(IsReadOnly(r.property) && m_listKind >= 0));
  if (wxTextCtrl* edit = m_editor->GetEdit()) edit->SetEditable(!IsReadOnly(r.property));
  SetDlgItemText(IDC_DETAILS, DetailsText(r));
  m_ready = wasReady;
}

// Sets m_listKind to -1, which tells OnEditorChanged to read the text box and not the list.
void CDiffsDlgBase::ShowEdit(const std::string& source, const std::string& campaign, unsigned styles) {
  m_listKind = -1;
  // The last argument of SetType holds those of the three styles that were not asked for: with
  // kMultiLine alone it is kNumber and kReadOnly.
  const unsigned all = CMultiCtrl::kNumber | CMultiCtrl::kMultiLine | CMultiCtrl::kReadOnly;
  m_editor->SetType(CMultiCtrl::MCT_EDIT, styles, all & ~styles);
  m_editor->SetValueText(campaign);
  SetDlgItemText(IDC_SOURCE, source);
}

// listKind decides what OnEditorChanged stores: the chosen words for 0, the index for 1 and 2.
void CDiffsDlgBase::ShowList(const std::string& source, const std::vector<std::string>& items, int selected,
                             int listKind) {
  m_listKind = listKind;
  m_editor->SetType(CMultiCtrl::MCT_DROPLIST);
  if (wxComboBox* list = m_editor->GetList()) {
    list->Clear();
    for (const std::string& item : items) list->Append(wxString::FromUTF8(item));
    // An index outside the items, such as the -1 that callers pass for an unknown value, leaves
    // the list without a selection.
    list->SetSelection(selected >= 0 && selected < static_cast<int>(items.size()) ? selected : wxNOT_FOUND);
  }
  SetDlgItemText(IDC_SOURCE, source);
}

// Records the user's edit for the selected row. Calls made while a row is being loaded, or before
// one is selected, are ignored, as is a list without a selection.
void CDiffsDlgBase::OnEditorChanged() {
  if (!m_ready || m_selected < 0) return;
  std::string text;
  if (m_listKind < 0) {
    wxTextCtrl* edit = m_editor->GetEdit();
    if (!edit) return;
    text = edit->GetValue().ToStdString(wxConvUTF8);
  } else {
    wxComboBox* list = m_editor->GetList();
    if (!list || list->GetSelection() == wxNOT_FOUND) return;
    // The stored form must be the one ShowProperty reads back. True/False lists are compared by
    // word; the others go through atoi, so picking "Always follow previous" stores "2" and later
    // selects item 2 again.
    text = m_listKind == 0 ? list->GetStringSelection().ToStdString(wxConvUTF8)
                           : std::to_string(list->GetSelection());
  }
  m_pending[m_selected] = text;
  m_grid->SetCellValue(m_selected, 1, "Changed");
  m_grid->Refresh();
}

// Replaces whatever the user entered by hand with the source's values and closes the dialog; the
// answer to the question is the only way back.
void CDiffsDlgBase::OnUpdateAll() {
  if (AfxMessageBox(UpdateAllQuestion(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_pending.clear();
  for (int row = 0; row < GetRowCount(); ++row) {
    const SRow& r = m_rows[static_cast<std::size_t>(row)];
    // The marker comes out of Updates as an empty entry, so these rows keep their campaign value.
    if (IsReadOnly(r.property) || IsExcluded(r.property)) {
      // A source value that is an empty string is still a value and blanks the campaign text. A
      // row with no source value gets no entry and, like a marked one, comes out unchanged.
      m_pending[row] = kUnchangedMarker;
    } else if (std::optional<std::string> value = SourceValue(r)) {
      m_pending[row] = *value;
    }
  }
  EndDialog(kDiffsUpdateAll);
}

void CDiffsDlgBase::OnNewItem() {
  if (AfxMessageBox(NewItemQuestion(), MB_YESNO | MB_ICONQUESTION) == IDYES)
    EndDialog(kDiffsNewItem);
}

// Fills one entry per row, including the unchanged ones: for three rows where only the second was
// set to "5", the result is empty, "5", empty. It returns true when m_pending holds anything, so
// after Update All it can be true though each entry is empty. It does not look at how the dialog
// was closed; the caller has DoModal's result for that.
bool CDiffsDlgBase::Updates(std::vector<std::optional<std::string>>& updates) const {
  updates.clear();
  for (int row = 0; row < GetRowCount(); ++row) {
    auto it = m_pending.find(row);
    if (it == m_pending.end() || it->second == kUnchangedMarker)
      updates.emplace_back();
    else
      updates.emplace_back(it->second);
  }
  return !m_pending.empty();
}

// A caption difference carries its own language, which then applies to campaign and source alike.
// For other differences the caller's fallback is used, and that may differ between the two sides.
std::int32_t CDiffsDlgBase::LanguageOf(const SRow& row, std::int32_t fallback) const {
  if (auto caption = CastToCaptionDiffInfo(row.diff)) return caption->LanguageID;
  return fallback;
}

// ---- Questions ----

CQuestionDiffsDlg::CQuestionDiffsDlg(wxWindow* parent, const SDiffsContext& context)
    : CDiffsDlgBase(DiffsTemplate(IDD, "Question Differences", IDC_NEW_QUESTION, "New Question"), parent, context,
                    IDC_NEW_QUESTION) {}

// Keeps plain pointers without taking ownership, so both items must outlive the dialog's use of
// them. Either may be null; its side is then shown empty, and without a source Update All has no
// values to copy.
void CQuestionDiffsDlg::SetItems(nuvra_wave::CQuestion* question, ::CQuestion* source) {
  m_question = question;
  m_source = source;
}

std::string CQuestionDiffsDlg::PropertyName(const SRow& row) const {
  if (row.property == kQuestionShortCaptionCode || row.property == kQuestionLongCaptionCode)
    return CaptionName(m_context, LanguageOf(row, m_context.campaignCompareLanguage),
                       row.property == kQuestionShortCaptionCode);
  const SPropertyText* text = Find(kQuestionTexts, row.property);
  return text ? text->name : std::string();
}

std::string CQuestionDiffsDlg::DetailsText(const SRow& row) const {
  if (row.property == kQuestionShortCaptionCode || row.property == kQuestionLongCaptionCode) {
    const std::string name = LanguageName(m_context, LanguageOf(row, m_context.campaignCompareLanguage));
    const std::string kind = row.property == kQuestionShortCaptionCode ? "short" : "long";
    return name.empty() ? "The " + kind + " captions for the questions are not the same."
                        : "The " + kind + " captions for the questions are not the same for the language '" +
                              name + "'.";
  }
  const SPropertyText* text = Find(kQuestionTexts, row.property);
  return text ? text->details : std::string();
}

// These cannot be edited by hand, and Update All skips them too. Among them are 26 and 27, whose
// details text sends the user to the responses grid.
bool CQuestionDiffsDlg::IsReadOnly(int property) const {
  for (int p : {0, 1, 3, 19, 20, 26, 27, 28, 29})
    if (p == property) return true;
  return false;
}

// Affects Update All only: an excluded property that is not read-only can still be edited by hand.
bool CQuestionDiffsDlg::IsExcluded(int property) const { return IsQuestionDiffPropertyExcluded(property); }

// The campaign's current text, empty when there is no question or no caption in the language. The
// wave and volume ids are passed as -1 unless SetWave was called.
std::string CQuestionDiffsDlg::CampaignValue(const SRow& row) const {
  std::string text;
  if (!m_question) return text;
  if (row.property == kQuestionShortCaptionCode || row.property == kQuestionLongCaptionCode) {
    if (const auto* caption = m_question->FindCaption(LanguageOf(row, m_context.campaignCompareLanguage)))
      text = row.property == kQuestionShortCaptionCode ? caption->ShortCaption : caption->LongCaption;
    return text;
  }
  GetQuestionPropertyTextAt(m_context, m_waveID, m_volumeID, *m_question, row.property, text);
  return text;
}

// Chooses the editor and the display form for each property. A pending text is shown exactly as it
// was entered, without conversion, so reselecting a row does not alter it.
void CQuestionDiffsDlg::ShowProperty(const SRow& row, const std::optional<std::string>& pending) {
  const int p = row.property;
  const std::string campaign = pending ? *pending : CampaignValue(row);
  std::string source;
  if (m_source) GetSourceQuestionPropertyText(m_context, *m_source, p, source);
  if (p == kQuestionShortCaptionCode || p == kQuestionLongCaptionCode) {
    const auto language = static_cast<std::uint32_t>(LanguageOf(row, m_context.sourceCompareLanguage));
    if (m_source)
      source = p == kQuestionShortCaptionCode ? m_source->GetLocalisedShortCaption(language)
                                              : m_source->GetLocalisedLongCaption(language);
    ShowEdit(source, campaign, CMultiCtrl::kMultiLine);
  } else if (IsQuestionFlag(p)) {
    // A text that is neither "True" nor "False" selects nothing, so the user sees that the
    // campaign value is unknown.
    ShowList(source, {"True", "False"}, campaign == "True" ? 0 : campaign == "False" ? 1 : -1, 0);
  } else if (p == 4) {
    const std::string shown =
        pending ? *pending : ElementTypeText(m_question ? m_question->ElementType : -1);
    ShowEdit(m_source ? ElementTypeText(m_source->GetTypeElement()) : std::string(), shown, 0);
  } else if (p == 5) {
    const std::string shown =
        pending ? *pending
                : (m_question ? QuestionTypeText(m_question->ElementType, m_question->QuestionType) : std::string());
    ShowEdit(m_source ? QuestionTypeText(m_source->GetTypeElement(), m_source->GetTypeQuestion()) : std::string(),
             shown, 0);
  } else if (p == 11 || p == 12 || p == 16 || p == 19 || p == 26) {
    ShowEdit(source, campaign, CMultiCtrl::kNumber);
  } else if (p == 13 || p == 14) {
    // An empty text stays empty; strtod would turn it into 0 and show "0.000000e+00" for a limit
    // that is not set. A source of "0.25" is shown as "2.500000e-01".
    ShowEdit(source.empty() ? source : Exponent(std::strtod(source.c_str(), nullptr)),
             pending || campaign.empty() ? campaign : Exponent(std::strtod(campaign.c_str(), nullptr)),
             CMultiCtrl::kNumber);
  } else if (p == 27) {
    // The responses as a whole have no single text to compare, so both boxes stay blank and the
    // details box does the explaining.
    ShowEdit({}, {}, 0);
  } else {
    ShowEdit(source, campaign, 0);
  }
}

// Returns the text as the property lookup gives it, not the form ShowProperty displays, so minimum
// and maximum values are not rounded to the exponent form. No result means that Update All leaves
// the row alone.
std::optional<std::string> CQuestionDiffsDlg::SourceValue(const SRow& row) const {
  if (!m_source) return std::nullopt;
  if (row.property == kQuestionShortCaptionCode || row.property == kQuestionLongCaptionCode) {
    const auto language = static_cast<std::uint32_t>(LanguageOf(row, m_context.sourceCompareLanguage));
    return row.property == kQuestionShortCaptionCode ? m_source->GetLocalisedShortCaption(language)
                                                     : m_source->GetLocalisedLongCaption(language);
  }
  std::string text;
  if (!GetSourceQuestionPropertyText(m_context, *m_source, row.property, text)) return std::nullopt;
  return text;
}

std::string CQuestionDiffsDlg::UpdateAllQuestion() const {
  return "Are you sure you want to update the campaign question to be exactly the same as the matched source "
         "question?";
}

std::string CQuestionDiffsDlg::NewItemQuestion() const {
  return "This will break the question matching and create a new campaign question based on the source "
         "question.\nAre you sure you want to continue?";
}

// ---- Responses ----

CModalityDiffsDlg::CModalityDiffsDlg(wxWindow* parent, const SDiffsContext& context)
    : CDiffsDlgBase(DiffsTemplate(IDD, "Response Differences", IDC_NEW_RESPONSE, "New Response"), parent, context,
                    IDC_NEW_RESPONSE) {}

// As for questions, the pointers are not owned and either may be null; call it before DoModal.
void CModalityDiffsDlg::SetItems(nuvra_wave::CModality* response, const CModalite* source) {
  m_response = response;
  m_source = source;
}

std::string CModalityDiffsDlg::PropertyName(const SRow& row) const {
  if (row.property == kModalityShortCaptionCode)
    return CaptionName(m_context, LanguageOf(row, m_context.campaignCompareLanguage), true);
  const SPropertyText* text = Find(kResponseTexts, row.property);
  return text ? text->name : std::string();
}

std::string CModalityDiffsDlg::DetailsText(const SRow& row) const {
  if (row.property == kModalityShortCaptionCode) {
    const std::string name = LanguageName(m_context, LanguageOf(row, m_context.campaignCompareLanguage));
    return name.empty() ? "The short captions of the responses are not the same."
                        : "The short captions of the responses are not the same for the language '" + name + "'.";
  }
  const SPropertyText* text = Find(kResponseTexts, row.property);
  return text ? text->details : std::string();
}

bool CModalityDiffsDlg::IsReadOnly(int property) const {
  for (int p : {0, 1, 2, 4, 7, 10, 11})
    if (p == property) return true;
  return false;
}

bool CModalityDiffsDlg::IsExcluded(int property) const { return IsModalityDiffPropertyExcluded(property); }

// The pending text replaces the campaign's before the branches, so each branch that shows campaign
// already has the right one. The caption branch tests pending again so as not to overwrite it with
// the stored caption.
void CModalityDiffsDlg::ShowProperty(const SRow& row, const std::optional<std::string>& pending) {
  const int p = row.property;
  std::string campaign, source;
  if (m_response) GetModalityPropertyText(m_context, *m_response, p, campaign, false);
  if (m_source) GetSourceResponsePropertyText(m_context, *m_source, p, source, false);
  if (pending) campaign = *pending;
  if (p == kModalityShortCaptionCode) {
    const auto language = LanguageOf(row, m_context.campaignCompareLanguage);
    if (!pending && m_response) {
      const auto* caption = m_response->FindCaption(language);
      campaign = caption ? caption->ShortCaption : std::string();
    }
    if (m_source)
      source = m_source->GetLocalisedShortCaption(
          static_cast<std::uint32_t>(LanguageOf(row, m_context.sourceCompareLanguage)));
    ShowEdit(source, campaign, CMultiCtrl::kMultiLine);
  } else if (p == 5) {
    ShowList(source, {"True", "False"}, campaign == "True" ? 0 : campaign == "False" ? 1 : -1, 0);
  } else if (p == 6 || p == 12) {
    const std::vector<std::string> items = p == 6 ? std::vector<std::string>{"Authorised", "Fixed",
                                                                             "Always follow previous"}
                                                  : std::vector<std::string>{"Default", "Don't know", "Not asked"};
    // Both sides hold an index as text. A campaign "1" selects the second item, "Fixed" or "Don't
    // know"; an empty text gives -1 and no selection.
    const int selected = campaign.empty() ? -1 : std::atoi(campaign.c_str());
    const int sourceIndex = source.empty() ? -1 : std::atoi(source.c_str());
    // The source box shows the item's words for an index from 0 to 2, and otherwise the raw text,
    // which also keeps the index within the vector.
    ShowList(sourceIndex >= 0 && sourceIndex < 3 ? items[static_cast<std::size_t>(sourceIndex)] : source, items,
             selected, p == 6 ? 1 : 2);
  } else if (p == 3) {
    ShowEdit(m_source ? Exponent(m_source->GetValue()) : std::string(),
             pending ? campaign : (m_response ? Exponent(m_response->Value) : std::string()), CMultiCtrl::kNumber);
  } else if (p == 0) {
    ShowEdit(source, campaign, CMultiCtrl::kNumber);
  } else {
    ShowEdit(source, campaign, 0);
  }
}

std::optional<std::string> CModalityDiffsDlg::SourceValue(const SRow& row) const {
  if (!m_source) return std::nullopt;
  if (row.property == kModalityShortCaptionCode)
    return m_source->GetLocalisedShortCaption(
        static_cast<std::uint32_t>(LanguageOf(row, m_context.sourceCompareLanguage)));
  // Converted to a whole number first, so 12.0 is passed on as "12" and not as the "1.200000e+01"
  // that the dialog displays.
  if (row.property == 3) return std::to_string(static_cast<long long>(m_source->GetValue()));
  std::string text;
  if (!GetSourceResponsePropertyText(m_context, *m_source, row.property, text, false)) return std::nullopt;
  return text;
}

std::string CModalityDiffsDlg::UpdateAllQuestion() const {
  return "Are you sure you want to update the campaign response to be exactly the same as the matched source "
         "response?";
}

std::string CModalityDiffsDlg::NewItemQuestion() const {
  return "This will break the existing response matching and create a new campaign response based on the "
         "source response.\nAre you sure you want to continue?";
}

}  // namespace tide
