/*
 * Edits three general settings through a dialog that keeps a copy of them in its members. When the
 * dialog is initialised, TransferDataToWindow takes the settings into the members and from there
 * into the controls; OK runs the same path backwards and ends in the setters. Until then the
 * settings stay untouched, which is what makes Cancel work.
 */
#include "analysis/shell/OptionsGenerales.h"

#include "platform/strings/StringTable.h"

#include "analysis/study/Settings.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace zizuzoz {

namespace {

// The program's text, the English where no table is registered.
wxString Text(unsigned id, const char* english) {
  // LoadString tells by its result whether it found the text; if not, the English literal is used.
  std::string text;
  return wxString::FromUTF8(platform::strings::LoadString(id, text) ? text : english);
}

}  // namespace

COptionsGenerales::COptionsGenerales(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Options") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_completedBox = new wxCheckBox(this, kIdCompletedOnly,
                                  Text(63747, "Only use completed interviews (re-open the file to be taken in account)"));
  sizer->Add(m_completedBox, 0, wxALL, 8);
  auto* total = new wxBoxSizer(wxHORIZONTAL);
  total->Add(new wxStaticText(this, wxID_ANY, Text(63748, "Total line on flat counts:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_totalChoice = new wxChoice(this, kIdTotalType);
  total->Add(m_totalChoice, 1);
  sizer->Add(total, 0, wxALL | wxEXPAND, 8);
  m_inversionBox = new wxCheckBox(this, kIdCheckInversion, Text(63749, "Check inverted files when opening a survey"));
  sizer->Add(m_inversionBox, 0, wxALL, 8);
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
  SetSizerAndFit(sizer);
  // This handler does not call Skip, so the dialog's default OK handling does not run after it.
  Bind(wxEVT_BUTTON, &COptionsGenerales::OnOK, this, wxID_OK);
}

bool COptionsGenerales::TransferDataToWindow() {
  m_checkInversion = GetCheckInversion() ? 1 : 0;
  m_completedOnly = GetUseCompletedOnly();
  m_totalType = GetTotalType();
  // The dialog can be initialised more than once, and without this test the two entries would be
  // added again each time.
  if (m_totalChoice->IsEmpty()) {
    m_totalChoice->Append(Text(63750, "Show the number of responses"));
    m_totalChoice->Append(Text(63751, "Show the number of interviews"));
  }
  m_completedBox->SetValue(m_completedOnly != 0);
  // The stored type serves directly as list index: 0 shows responses, 1 interviews. Reordering the
  // entries would change what a stored value means.
  m_totalChoice->SetSelection(m_totalType);
  m_inversionBox->SetValue(m_checkInversion != 0);
  return true;
}

bool COptionsGenerales::TransferDataFromWindow() {
  m_completedOnly = m_completedBox->GetValue() ? 1 : 0;
  m_totalType = m_totalChoice->GetSelection();
  m_checkInversion = m_inversionBox->GetValue() ? 1 : 0;
  return true;
}

void COptionsGenerales::OnOK(wxCommandEvent&) {
  // On failure the dialog stays open and none of the three settings is written.
  if (!Validate() || !TransferDataFromWindow()) return;
  SetCheckInversion(m_checkInversion != 0);
  SetUseCompletedOnly(m_completedOnly);
  SetTotalType(static_cast<std::int16_t>(m_totalType));
  // EndModal is valid only in a modal loop; a modeless dialog records its result and hides
  // instead.
  if (IsModal())
    EndModal(wxID_OK);
  else {
    SetReturnCode(wxID_OK);
    Hide();
  }
}

}  // namespace zizuzoz
