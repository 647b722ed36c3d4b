/*
 * Shows a chapter's entry display, analysis visibility, rotation and voice-server number, and
 * turns each change into an edit of the shown question. LoadDetails fills the controls with
 * m_loading set, so that handlers which test it record nothing meanwhile. The two dialogs'
 * handlers compare the answer with the stored values before they edit, then refresh the button
 * captions. A change of display mode also asks the tree to repaint.
 */
#include "authoring/shell/frame/RightChapterPage.h"

#include "authoring/shell/frame/StateButton.h"
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "authoring/properties/IVRChapterDlg.h"
#include "authoring/properties/RotationDlg.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace {

// Visible at entry and stops at entry of each display radio.
constexpr bool kVisible[3] = {true, true, false}, kStops[3] = {true, false, false};

}  // namespace

CRightChapterPage::CRightChapterPage(wxWindow* parent, CQuestionnaireDocument& document)
    : CRightPage(parent, document, kCaptions) {
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString::FromUTF8("Affichage"));
  const char* texts[3] = {"Afficher le chaptre et les sous-questions", "Ne cacher que le chapitre",
                          "Cacher le chapitre et les sous-questions"};
  // The ids are counted up from IDC_SHOW_ALL, so the three enum values must stay consecutive and
  // in the order of the texts. wxRB_GROUP on the first radio makes the three exclude one another.
  for (int i = 0; i < 3; ++i) {
    m_display[i] = new wxRadioButton(group->GetStaticBox(), IDC_SHOW_ALL + i, wxString::FromUTF8(texts[i]),
                                     wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    m_display[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { OnDisplay(i); });
    group->Add(m_display[i], 0, wxALL, 3);
  }
  m_visibleAnalysis = new wxCheckBox(this, IDC_VISIBLE_ANALYSIS, wxString::FromUTF8("Visible dans Zizuzoz"));
  m_visibleAnalysis->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    if (m_loading) return;
    const bool value = m_visibleAnalysis->GetValue();
    Edit([value](CQuestion& live) { live.m_visibleAnalysis = value; });
  });
  m_rotation = new wxButton(this, IDC_ROTATION, wxString::FromUTF8("Rotation des questions..."));
  m_rotation->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRotation(); });
  m_ivr = new wxButton(this, IDC_IVR, wxString::FromUTF8("SVI (inactive)..."));
  m_ivr->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnIVR(); });
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(m_rotation, 0, wxRIGHT, 6);
  buttons->Add(m_ivr, 0);
  m_sizer->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  m_sizer->Add(m_visibleAnalysis, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  m_sizer->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
}

int CRightChapterPage::GetDisplayRadio() const {
  for (int i = 0; i < 3; ++i)
    if (m_display[i]->GetValue()) return i;
  // No radio is on until a question has been loaded.
  return -1;
}

void CRightChapterPage::LoadDetails(const CQuestion& question) {
  m_loading = true;
  // A chapter that is not visible gives radio 2 whatever m_display holds; a visible one gives 0 or
  // 1 by m_display.
  m_display[DisplayRadio(question.m_visible, question.m_display)]->SetValue(true);
  m_visibleAnalysis->SetValue(question.m_visibleAnalysis);
  UpdateButtons(question);
  m_loading = false;
}

void CRightChapterPage::UpdateButtons(const CQuestion& question) {
  const bool ivr = !question.m_ivrNumber.empty();
  ShowFeatureState(*m_ivr, ivr, "SVI (active)...", "SVI (inactive)...");
  ShowFeatureState(*m_rotation, question.m_rotationType != 0, "Rotation (active)...", "Rotation (inactive)...");
  Layout();
}

void CRightChapterPage::OnDisplay(int radio) {
  if (m_loading || radio < 0 || radio > 2 || !Question()) return;
  // Choosing the mode already stored makes no undo step.
  if (Question()->m_visible == kVisible[radio] && Question()->m_display == kStops[radio]) return;
  // The two flags change in one edit, so one undo brings both back: radio 1 stores visible true
  // and stops false.
  Edit([radio](CQuestion& live) {
    live.m_visible = kVisible[radio];
    live.m_display = kStops[radio];
  });
  if (m_repaintTree) m_repaintTree();
}

void CRightChapterPage::OnRotation() {
  const CQuestion* chapter = Question();
  if (!chapter) return;
  CRotationDlg dialog(CRotationDlg::kQuestions, chapter->m_rotationType, chapter->m_rotationSeed, this);
  if (dialog.DoModal() != IDOK) return;
  // Confirming the dialog with nothing changed leaves the undo list alone.
  if (dialog.GetType() == chapter->m_rotationType && dialog.GetSeed() == chapter->m_rotationSeed) return;
  const std::int16_t type = dialog.GetType();
  const std::int32_t seed = dialog.GetSeed();
  Edit([&](CQuestion& live) {
    live.m_rotationType = type;
    live.m_rotationSeed = seed;
  });
  // The question is asked for again after the edit, so the captions do not depend on the earlier
  // pointer.
  UpdateButtons(*Question());
}

void CRightChapterPage::OnIVR() {
  const CQuestion* chapter = Question();
  if (!chapter) return;
  CIVRChapterDlg dialog(chapter->m_ivrNumber, this);
  // The number is read after OK alone; an unchanged one ends here too. An empty number is the
  // inactive state.
  if (dialog.DoModal() != IDOK || dialog.GetNumber() == chapter->m_ivrNumber) return;
  const std::string number = dialog.GetNumber();
  Edit([&](CQuestion& live) { live.SetIVRNumber(number); });
  UpdateButtons(*Question());
}

}  // namespace duvodi
