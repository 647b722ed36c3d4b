#include "authoring/shell/frame/RightLoopPage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>

#include "authoring/properties/ResponseList.h"
#include "authoring/properties/RotationDlg.h"
#include "authoring/settings/IniFile.h"
#include "platform/ui/PrivateMessages.h"
#include "authoring/shell/document/QuestionnaireDocument.h"
#include "authoring/shell/document/ScreenAction.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Types.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

constexpr int kFlagIds[5] = {CRightLoopPage::IDC_VISIBLE, CRightLoopPage::IDC_STOPS,
                             CRightLoopPage::IDC_VISIBLE_ANALYSIS, CRightLoopPage::IDC_DEVELOP,
                             CRightLoopPage::IDC_PROBABILITY};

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

CRightLoopPage::CRightLoopPage(wxWindow* parent, CQuestionnaireDocument& document) : CRightPage(parent, document) {
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Type de boucle"));
  const char* typeTexts[4] = {"Tableau de questions", "Boucle avec sélection à chaque itération",
                              "Boucle avec sélection préliminaire", "Boucle avec entrée du nombre d'itérations"};
  for (int i = 0; i < 4; ++i) {
    m_types[i] = new wxRadioButton(group->GetStaticBox(), IDC_TABLE + i, wxString::FromUTF8(typeTexts[i]),
                                   wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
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
  for (auto type : {wxEVT_TEXT, wxEVT_COMBOBOX}) m_iterations->Bind(type, [this](wxCommandEvent&) { OnIterations(); });
  base->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Nombre d'itérations :")), 0,
            wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
  base->Add(m_iterations, 0);
  // The items are edited in the response list; its value column stays hidden.
  m_items = new CResponseList(this, IDC_ITEMS);
  m_items->InitList();
  m_items->ShowColumn(CResponseRows::kValue, false);
  m_items->ShowColumn(CResponseRows::kExclusive, false);
  platform::ui::BindMessage(*this, CResponseList::kListChanged, [this](platform::ui::WPARAM, platform::ui::LPARAM) {
    OnItemsChanged();
    return platform::ui::LRESULT(0);
  });
  platform::ui::BindMessage(*this, CResponseList::kEditingState,
                            [](platform::ui::WPARAM, platform::ui::LPARAM) { return platform::ui::LRESULT(0); });
  auto* options = new wxBoxSizer(wxHORIZONTAL);
  options->Add(group, 0, wxRIGHT, 8);
  options->Add(flags, 0);
  m_sizer->Add(options, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  m_sizer->Add(base, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  m_sizer->Add(m_items, 2, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
}

void CRightLoopPage::LoadDetails(const CQuestion& question) {
  m_loading = true;
  const int type = question.GetTypeQuestion();
  if (type >= 1 && type <= 4) {
    m_types[type - 1]->SetValue(true);
    m_flags[1]->Enable(StopsEnabled(type));
  } else {
    m_noType->SetValue(true);
  }
  CQuestion& flags = const_cast<CQuestion&>(question);
  for (int i = 0; i < 5; ++i) m_flags[i]->SetValue(FlagOf(flags, kFlagIds[i]));
  if (question.m_maximum == nuv::kNotSet) {
    m_base->ChangeValue(wxString());
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.16g", question.m_maximum);
    m_base->ChangeValue(buffer);
  }
  m_baseLabel->Show(question.m_probability);
  m_base->Show(question.m_probability);
  m_rotation->SetForegroundColour(question.m_rotationType != 0 ? wxColour(200, 0, 0) : wxNullColour);
  m_items->LoadResponses(Document().GetEditedQuestionnaire(), GetQuestion());
  if (m_items->GetItemCount() > 0) m_items->SelectRow(m_items->GetItemCount() - 1);
  UpdateIterations();
  m_iterations->ChangeValue(wxString::Format("%d", question.m_maxResponses));
  m_iterationsFollowCount = question.m_maxResponses == m_items->GetItemCount();
  m_loading = false;
}

void CRightLoopPage::Edit(std::int32_t detail, const std::function<void(CQuestion&)>& change) {
  CQuestionnaire* q = Document().GetEditedQuestionnaire();
  const int index = GetQuestion();
  if (!q || index < 0 || index >= q->GetNbreQuestion()) return;
  CQuestion* live = q->GetAdrQuestion(index);
  ObArray<CObjet> saved;
  saved.push_back(live->Clone());
  change(*live);
  Document().AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved),
                                                           CDWordArray{static_cast<std::uint32_t>(index)}, detail));
}

void CRightLoopPage::OnType(int type) {
  if (m_loading || !Question()) return;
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
  const std::int16_t type = dialog.GetType();
  const std::int32_t seed = dialog.GetSeed();
  Edit(0, [&](CQuestion& live) {
    live.m_rotationType = type;
    live.m_rotationSeed = seed;
  });
  m_rotation->SetForegroundColour(type != 0 ? wxColour(200, 0, 0) : wxNullColour);
}

void CRightLoopPage::SelectItem(int item) {
  if (item < 0 || item >= m_items->GetItemCount()) {
    m_items->SelectRow(-1);
    return;
  }
  m_items->SelectRow(item);
}

int CRightLoopPage::GetSelectedItem() const {
  const std::vector<int> rows = m_items->GetSelectedRows();
  return rows.empty() ? -1 : rows.front();
}

void CRightLoopPage::UpdateIterations() {
  const int n = std::min(m_items->GetItemCount(), 240);
  const wxString text = m_iterations->GetValue();
  wxArrayString entries;
  for (int i = 1; i <= n; ++i) entries.Add(wxString::Format("%d", i));
  m_iterations->Set(entries);
  m_iterations->ChangeValue(text);
}

void CRightLoopPage::OnItemsChanged() {
  if (!Question()) return;
  // The number of iterations follows the count as the closed page's maximum does.
  const int count = m_items->GetItemCount();
  const int cap = CIniFile().GetDefaultMaxNumberOfResponses();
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
  m_iterationsFollowCount = Question()->m_maxResponses == count;
}

void CRightLoopPage::OnIterations() {
  if (m_loading || !Question()) return;
  long value = 0;
  if (!CStaticTools::EstLong(m_iterations->GetValue().utf8_string(), value)) return;
  const auto stored = static_cast<std::int16_t>(value);
  if (stored == Question()->m_maxResponses) return;
  Edit(kDetailIterations, [stored](CQuestion& live) { live.m_maxResponses = stored; });
  m_iterationsFollowCount = stored == m_items->GetItemCount();
}

}  // namespace duvodi
