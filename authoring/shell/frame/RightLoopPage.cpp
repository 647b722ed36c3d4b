/*
 * Edits a loop question: its type, flags, probability base, rotation, links, items and number of
 * iterations. LoadDetails fills the controls under m_loading, and most handlers return early while
 * that flag is set, so a refresh is not taken for user input. Changes go through Edit, whose
 * callback writes to the live question. Two more flags tie the parts together: m_editingCaption
 * keeps list callbacks from overwriting text being typed, and m_iterationsFollowCount remembers
 * whether the iteration number equalled the item count, so that it can move with it.
 */
#include "authoring/shell/frame/RightLoopPage.h"

#include "authoring/shell/frame/StateButton.h"
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "authoring/properties/LinkTypeDlg.h"
#include "authoring/properties/ResponseList.h"
#include "authoring/shell/frame/ResponseListSetup.h"
#include "authoring/properties/RotationDlg.h"
#include "authoring/settings/IniFile.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

// The order must match flagTexts and m_flags in the constructor. Index 1, IDC_STOPS, is also
// addressed directly where StopsEnabled decides whether that box is enabled.
constexpr int kFlagIds[5] = {CRightLoopPage::IDC_VISIBLE, CRightLoopPage::IDC_STOPS,
                             CRightLoopPage::IDC_VISIBLE_ANALYSIS, CRightLoopPage::IDC_DEVELOP,
                             CRightLoopPage::IDC_PROBABILITY};

// Returns a reference so that loading and storing share one mapping. IDC_STOPS is held in
// m_display, and an id not listed falls through to m_probability, so a new flag needs its own case
// here.
bool& FlagOf(CQuestion& q, int id) {
  switch (id) {
    case CRightLoopPage::IDC_VISIBLE: return q.m_visible;
    case CRightLoopPage::IDC_STOPS: return q.m_display;
    case CRightLoopPage::IDC_VISIBLE_ANALYSIS: return q.m_visibleAnalysis;
    case CRightLoopPage::IDC_DEVELOP: return q.m_developLevels;
    default: return q.m_probability;
  }
}

}  // namespace

CRightLoopPage::CRightLoopPage(wxWindow* parent, CQuestionnaireDocument& document) : CRightPage(parent, document, kCaptions) {
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Type de boucle"));
  const char* typeTexts[4] = {"Tableau de questions", "Boucle avec sélection à chaque itération",
                              "Boucle avec sélection préliminaire", "Boucle avec entrée du nombre d'itérations"};
  for (int i = 0; i < 4; ++i) {
    m_types[i] = new wxRadioButton(group->GetStaticBox(), IDC_TABLE + i, wxString::FromUTF8(typeTexts[i]),
                                   wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    // Question types count from 1 while the buttons count from 0, hence i + 1 here and type - 1 in
    // LoadDetails.
    m_types[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { OnType(i + 1); });
    group->Add(m_types[i], 0, wxALL, 2);
  }
  // GTK keeps one radio of a group ticked: a hidden one stands for "none".
  m_noType = new wxRadioButton(group->GetStaticBox(), wxID_ANY, wxString());
  m_noType->Hide();
  const char* flagTexts[5] = {"Sous-questions visibles pendant la saisie", "Provoque un arrêt à la saisie",
                              "Visible dans Zizuzoz", "Développer le niveau dans Zizuzoz",
                              "Question probabilisée dans Zizuzoz"};
  auto* flags = new wxBoxSizer(wxVERTICAL);
  for (int i = 0; i < 5; ++i) {
    m_flags[i] = new wxCheckBox(this, kFlagIds[i], wxString::FromUTF8(flagTexts[i]));
    const int id = kFlagIds[i];
    m_flags[i]->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) { OnFlag(id); });
    flags->Add(m_flags[i], 0, wxBOTTOM, 2);
  }
  auto* base = new wxBoxSizer(wxHORIZONTAL);
  m_baseLabel = new wxStaticText(this, IDC_BASE_LABEL, wxString::FromUTF8("Base de la probabilité:"));
  m_base = new wxTextCtrl(this, IDC_BASE);
  m_base->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnBase(); });
  m_rotation = new wxButton(this, IDC_ROTATION, wxString::FromUTF8("Rotation"));
  m_rotation->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRotation(); });
  base->Add(m_baseLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  base->Add(m_base, 0, wxRIGHT, 12);
  base->Add(m_rotation, 0);
  m_iterations = new wxComboBox(this, IDC_ITERATIONS);
  // Typing and picking from the list both end in OnIterations; its comparison with the stored
  // number drops a second event for the same value.
  for (auto type : {wxEVT_TEXT, wxEVT_COMBOBOX}) m_iterations->Bind(type, [this](wxCommandEvent&) { OnIterations(); });
  base->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Nombre d'itérations :")), 0,
            wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
  base->Add(m_iterations, 0);
  m_links = new wxButton(this, IDC_LINKS, wxString::FromUTF8("Liaisons"));
  m_links->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLinks(); });
  base->Add(m_links, 0, wxLEFT, 6);
  // The items are edited in the response list; its value column stays hidden.
  m_caption = new wxTextCtrl(this, IDC_CAPTION, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  m_caption->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnCaption(); });
  m_items = MakeResponseList(*this, IDC_ITEMS, [this] { OnItemsChanged(); }, [this] { OnSelectionChanged(); });
  m_items->ShowColumn(CResponseRows::kValue, false);
  m_items->ShowColumn(CResponseRows::kExclusive, false);
  // The ids fix the order of m_icons: up, down, insert, delete, sort. The bindings below rely on
  // these indexes.
  MakeResponseIcons(*this, {IDC_UP, IDC_DOWN, IDC_INSERT, IDC_DELETE, IDC_SORT}, m_icons);
  auto* iconColumn = new wxBoxSizer(wxVERTICAL);
  for (wxBitmapButton* icon : m_icons) iconColumn->Add(icon, 0, wxBOTTOM, 2);
  m_icons[0]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveUp(); });
  m_icons[1]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveDown(); });
  m_icons[2]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_items->InsertResponse(std::string(), true); });
  m_icons[3]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_items->DeleteSelected(); });
  // Sorting calls OnItemsChanged itself so that the new order is written to the question.
  m_icons[4]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_items->SortByCaption();
    OnItemsChanged();
  });
  // The hook sees a key before the focused control does. Skip passes on what FilterKey did not
  // take; without it, ordinary typing in the page's edits would be lost.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
    if (!FilterKey(e)) e.Skip();
  });
  auto* itemBlock = new wxBoxSizer(wxHORIZONTAL);
  auto* itemColumn = new wxBoxSizer(wxVERTICAL);
  itemColumn->Add(m_caption, 0, wxEXPAND | wxBOTTOM, 4);
  itemColumn->Add(m_items, 1, wxEXPAND);
  itemBlock->Add(itemColumn, 1, wxEXPAND | wxRIGHT, 4);
  itemBlock->Add(iconColumn, 0);
  auto* options = new wxBoxSizer(wxHORIZONTAL);
  options->Add(group, 0, wxRIGHT, 8);
  options->Add(flags, 0);
  m_sizer->Add(options, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  m_sizer->Add(base, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  m_sizer->Add(itemBlock, 2, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
}

void CRightLoopPage::LoadDetails(const CQuestion& question) {
  m_loading = true;
  const int type = question.GetTypeQuestion();
  if (type >= 1 && type <= 4) {
    m_types[type - 1]->SetValue(true);
    m_flags[1]->Enable(StopsEnabled(type));
  } else {
    // A type outside 1 to 4 ticks the hidden button, so none of the visible types appears chosen.
    m_noType->SetValue(true);
  }
  // FlagOf needs a non-const question because OnFlag writes through it; here the references are
  // only read.
  CQuestion& flags = const_cast<CQuestion&>(question);
  for (int i = 0; i < 5; ++i) m_flags[i]->SetValue(FlagOf(flags, kFlagIds[i]));
  // An unset base shows as an empty edit, the same convention OnBase uses when storing. Otherwise
  // %.16g keeps up to 16 significant digits without trailing zeros, so 0.25 shows as 0.25 and 100
  // as 100.
  if (question.m_maximum == nuv::kNotSet) {
    m_base->ChangeValue(wxString());
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.16g", question.m_maximum);
    m_base->ChangeValue(buffer);
  }
  m_baseLabel->Show(question.m_probability);
  m_base->Show(question.m_probability);
  // Comes after the base controls are shown or hidden, so the Layout inside UpdateButtons also
  // places them.
  UpdateButtons();
  m_caption->SetEditable(true);
  m_items->LoadResponses(Document().GetEditedQuestionnaire(), GetQuestion());
  if (m_items->GetItemCount() > 0)
    m_items->SelectRow(m_items->GetItemCount() - 1);
  else
    m_caption->ChangeValue(wxString());
  // Needs the loaded list, since the choices run up to the item count. The stored number is then
  // put in as text, which works even when it is not among the choices.
  UpdateIterations();
  m_iterations->ChangeValue(wxString::Format("%d", question.m_maxResponses));
  // With 5 items and 5 iterations the number will follow later insertions and deletions; with 5
  // items and 3 iterations it counts as chosen by hand and stays.
  m_iterationsFollowCount = question.m_maxResponses == m_items->GetItemCount();
  m_loading = false;
}

void CRightLoopPage::OnType(int type) {
  if (m_loading || !Question()) return;
  // Done before the comparison, so the stop box fits the type even when the stored type is already
  // the same.
  m_flags[1]->Enable(StopsEnabled(type));
  if (Question()->GetTypeQuestion() == type) return;
  Edit(0, [type](CQuestion& live) { live.SetTypeQuestion(static_cast<std::int16_t>(type)); });
  if (m_repaintTree) m_repaintTree();
}

void CRightLoopPage::OnFlag(int id) {
  if (m_loading || !Question()) return;
  auto* box = wxDynamicCast(FindWindow(id), wxCheckBox);
  if (!box) return;
  const bool value = box->GetValue();
  // Stored without comparing first, as the page always did.
  Edit(0, [id, value](CQuestion& live) { FlagOf(live, id) = value; });
  if (id == IDC_PROBABILITY) {
    m_baseLabel->Show(value);
    m_base->Show(value);
    Layout();
  }
}

void CRightLoopPage::OnBase() {
  if (m_loading || !Question()) return;
  const std::string text = m_base->GetValue().utf8_string();
  double value = nuv::kNotSet;
  // Text that is not a number leaves the stored base alone, so a half-typed value does no harm.
  // Empty text skips the parse and stores kNotSet, which clears the base.
  if (!text.empty() && !CStaticTools::EstDouble(text, value, false)) return;
  if (value == Question()->m_maximum) return;
  Edit(kDetailBase, [value](CQuestion& live) { live.m_maximum = value; });
}

void CRightLoopPage::OnRotation() {
  const CQuestion* loop = Question();
  if (!loop) return;
  CRotationDlg dialog(CRotationDlg::kItems, loop->m_rotationType, loop->m_rotationSeed, this);
  if (dialog.DoModal() != IDOK) return;
  if (dialog.GetType() == loop->m_rotationType && dialog.GetSeed() == loop->m_rotationSeed) return;
  // The dialog's values are taken into locals, and the callback writes type and seed together so
  // that one edit covers both.
  const std::int16_t type = dialog.GetType();
  const std::int32_t seed = dialog.GetSeed();
  Edit(0, [&](CQuestion& live) {
    live.m_rotationType = type;
    live.m_rotationSeed = seed;
  });
  UpdateButtons();
}

// Any row outside the list, including every row of an empty list, clears the selection through
// SelectRow(-1).
void CRightLoopPage::SelectItem(int item) {
  if (item < 0 || item >= m_items->GetItemCount()) {
    m_items->SelectRow(-1);
    return;
  }
  m_items->SelectRow(item);
}

// Only the first selected row is reported, or -1 when nothing is selected.
int CRightLoopPage::GetSelectedItem() const {
  const std::vector<int> rows = m_items->GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

// Rebuilds the choices 1 to n, with n at most 240, the same figure as kComboCap in
// RightClosedPage.h. The text is saved first and put back afterwards because replacing the entries
// can clear it; ChangeValue restores it without a text event.
void CRightLoopPage::UpdateIterations() {
  const int n = std::min(m_items->GetItemCount(), 240);
  const wxString text = m_iterations->GetValue();
  wxArrayString entries;
  for (int i = 1; i <= n; ++i) entries.Add(wxString::Format("%d", i));
  m_iterations->Set(entries);
  m_iterations->ChangeValue(text);
}

// Stores the list and lets the iteration number follow the item count. If it followed before, it
// becomes the count, limited to the configured default maximum unless it already exceeded that.
// With a cap of 10, going from 4 to 5 items gives 5; from 10 to 11 stays at 10 and stops
// following; from 12 to 13 gives 13.
void CRightLoopPage::OnItemsChanged() {
  if (!Question()) return;
  // The number of iterations follows the count as the closed page's maximum does.
  const int count = m_items->GetItemCount();
  const int cap = CIniFile().GetDefaultMaxNumberOfResponses();
  // Both conditions are taken before Edit, because the callback changes the m_maxResponses they
  // depend on.
  const bool follows = m_iterationsFollowCount;
  const bool above = cap < Question()->m_maxResponses;
  Edit(0, [&](CQuestion& live) {
    m_items->SaveResponses(live);
    if (follows) live.m_maxResponses = static_cast<std::int16_t>(above ? count : std::min(count, cap));
  });
  m_loading = true;
  UpdateIterations();
  m_iterations->ChangeValue(wxString::Format("%d", Question()->m_maxResponses));
  m_loading = false;
  // Compares against the number after the edit, so a value held back by the cap no longer follows.
  m_iterationsFollowCount = Question()->m_maxResponses == count;
  const std::vector<int> selected = m_items->GetSelectedRows();
  // While the user types a caption the edit already holds the text; rewriting it would move the
  // insertion point. After other list changes the caption is reloaded and gets the focus, ready
  // for typing.
  if (!selected.empty() && !m_editingCaption) {
    m_loading = true;
    m_caption->ChangeValue(wxString::FromUTF8(m_items->GetResponseCaption(selected.front())));
    m_loading = false;
  }
  if (!m_editingCaption) m_caption->SetFocus();
}

void CRightLoopPage::OnIterations() {
  if (m_loading || !Question()) return;
  long value = 0;
  // Empty or non-numeric text is ignored and the stored number stays until a valid one is entered.
  if (!CStaticTools::EstLong(m_iterations->GetValue().utf8_string(), value)) return;
  const auto stored = static_cast<std::int16_t>(value);
  if (stored == Question()->m_maxResponses) return;
  Edit(kDetailIterations, [stored](CQuestion& live) { live.m_maxResponses = stored; });
  // Typing the exact item count switches following back on; any other number switches it off.
  m_iterationsFollowCount = stored == m_items->GetItemCount();
}

void CRightLoopPage::UpdateButtons() {
  const CQuestion* loop = Question();
  if (!loop) return;
  ShowFeatureState(*m_rotation, loop->m_rotationType != 0, "Rotation (active)...", "Rotation (inactive)...");
  ShowFeatureState(*m_links, loop->m_linkType != 0, "Liaison (active)...", "Liaison (inactive)...");
  Layout();
}

// Shows the caption of the first selected row, and makes it read-only when that item is inherited.
// With no selection the edit is empty but writable, so typing there can create an item.
void CRightLoopPage::OnSelectionChanged() {
  if (m_editingCaption) return;
  const std::vector<int> selected = m_items->GetSelectedRows();
  // Keeps the previous flag instead of simply clearing it at the end: a selection change raised
  // during LoadDetails must not end that load's protection early.
  const bool loading = std::exchange(m_loading, true);
  if (selected.empty()) {
    m_caption->ChangeValue(wxString());
    m_caption->SetEditable(true);
  } else {
    m_caption->ChangeValue(wxString::FromUTF8(m_items->GetResponseCaption(selected.front())));
    m_caption->SetEditable(!m_items->IsInherited(selected.front()));
  }
  m_loading = loading;
}

// Typing either renames the first selected item or, with no selection, creates one.
// m_editingCaption stays set around the list calls so that their callbacks leave the text and
// focus alone, and each path must reset it before returning.
void CRightLoopPage::OnCaption() {
  if (m_loading || !Question()) return;
  const std::string text = m_caption->GetValue().utf8_string();
  const std::vector<int> selected = m_items->GetSelectedRows();
  m_editingCaption = true;
  if (selected.empty()) {
    // The first character makes an item; its list change records it.
    m_items->InsertResponse(text, false);
    // Puts the cursor behind the text, so the next character continues the caption instead of
    // landing in front of it.
    m_caption->SetInsertionPointEnd();
    m_editingCaption = false;
    return;
  }
  const int row = selected.front();
  m_items->SetResponseCaption(row, text);
  const std::int32_t id = m_items->GetResponseId(row);
  const CQuestion* loop = Question();
  // The edit's detail number is based on the item's index in the loop, found by id, not on its
  // row. With 4 stored items, an id found at index 2 gives kDetailItem + 2; an id not yet stored
  // gives kDetailItem + 4.
  int position = loop->GetNbreModalite();
  for (int i = 0; i < loop->GetNbreModalite(); ++i)
    if (loop->GetModalite(i).GetCode() == id) {
      position = i;
      break;
    }
  Edit(kDetailItem + position, [this](CQuestion& live) { m_items->SaveResponses(live); });
  m_editingCaption = false;
}

void CRightLoopPage::OnLinks() {
  const CQuestion* loop = Question();
  CQuestionnaire* q = Document().GetEditedQuestionnaire();
  if (!loop || !q) return;
  // The dialog gets a copy of the questionnaire, while the loop passed beside it is still the one
  // in the document.
  const CQuestionnaire copy(*q);
  CLinkTypeDlg dialog(copy, *loop, this);
  if (dialog.DoModal() != IDOK) return;
  // The link type combines two dialog fields, the choice and the exclusive option, so the
  // comparison below works on the converted value.
  const std::int16_t type = LinkTypeFromChoice(dialog.m_choice, dialog.m_includeExclusive != 0);
  const std::int32_t source = dialog.m_source;
  const bool level = dialog.m_levelLink != 0;
  if (type == loop->m_linkType && source == loop->m_linkSource && level == loop->m_levelLink) return;
  Edit(0, [&](CQuestion& live) {
    live.m_linkType = type;
    live.m_linkSource = source;
    live.m_levelLink = level;
  });
  // The link is stored first, then the list is reloaded from the edited questionnaire, so the rows
  // reflect the new link. The choices and the follow flag depend on the item count and are renewed
  // after it.
  m_caption->SetEditable(true);
  m_loading = true;
  m_items->LoadResponses(Document().GetEditedQuestionnaire(), GetQuestion());
  UpdateIterations();
  m_loading = false;
  m_iterationsFollowCount = Question()->m_maxResponses == m_items->GetItemCount();
  UpdateButtons();
}

// Does nothing on the first row, or when the first selected item or the one above it is inherited,
// so a move cannot push an item in among the inherited ones. Row 3 is placed before row 2.
void CRightLoopPage::MoveUp() {
  const std::vector<int> selected = m_items->GetSelectedRows();
  if (selected.empty() || selected.front() <= 0) return;
  const int first = selected.front();
  if (m_items->IsInherited(first) || m_items->IsInherited(first - 1)) return;
  m_items->MoveSelectedBefore(first - 1);
}

void CRightLoopPage::MoveDown() {
  const std::vector<int> selected = m_items->GetSelectedRows();
  const int count = m_items->GetItemCount();
  if (selected.empty() || m_items->IsInherited(selected.front()) || selected.front() >= count - 1) return;
  // The target is the row to insert before, counted before the move: to pass row 3, row 2 goes
  // before row 4. For the last but one of 5 rows the target is 5, the end of the list.
  m_items->MoveSelectedBefore(selected.back() + 2);
}

// Returns true when the key is consumed, which keeps the hook from passing it on. The order of
// tests matters: open editors are let through first, then come the keys that work anywhere on the
// page, and last those tied to the caption or the list.
bool CRightLoopPage::FilterKey(const wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const int modifiers = event.GetModifiers();
  wxWindow* focus = wxWindow::FindFocus();
  const bool inCaption = focus == m_caption;
  const bool inList = focus == m_items->Body();
  // An in-place editor needs Enter, Escape and the arrows for itself, so nothing is filtered while
  // a cell is being edited.
  if (m_items->IsEditing()) return false;
  // The long caption's editor keeps its own keys, Enter included.
  if (focus && focus->GetId() == IDC_LONG_CAPTION) return false;
  if (modifiers == wxMOD_ALT && (key == WXK_UP || key == WXK_DOWN)) {
    key == WXK_UP ? MoveUp() : MoveDown();
    return true;
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Enter in the caption starts a new empty item. Elsewhere it is swallowed with no effect, as
    // Escape is below.
    if (inCaption) m_items->InsertResponse(std::string(), false);
    return true;
  }
  if (key == WXK_ESCAPE) return true;
  const int count = m_items->GetItemCount();
  if (inCaption && modifiers == wxMOD_NONE && (key == WXK_UP || key == WXK_DOWN)) {
    const std::vector<int> selected = m_items->GetSelectedRows();
    // With no selection, Up starts at the last row and Down at the first. The clamp stops at the
    // ends: with 5 rows and row 4 selected, Down gives 5 and comes back to 4. An empty list
    // selects nothing, but the key is still taken.
    int row = selected.empty() ? (key == WXK_UP ? count - 1 : 0) : selected.front() + (key == WXK_UP ? -1 : 1);
    row = std::clamp(row, 0, std::max(0, count - 1));
    if (count > 0) m_items->SelectRow(row);
    return true;
  }
  // Every Insert makes an empty item: the page has no paste or copy on it.
  if (inList && key == WXK_INSERT) {
    m_items->InsertResponse(std::string(), true);
    return true;
  }
  // Restricted to the list, so that Delete in the caption still removes a character and not the
  // whole item.
  if (inList && key == WXK_DELETE && modifiers == wxMOD_NONE) {
    m_items->DeleteSelected();
    return true;
  }
  return false;
}

}  // namespace duvodi
