#include "mailer/editor/FindReplaceWindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "mailer/editor/MailWindow.h"
#include "mailer/sending/Texts.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace postrel {

namespace {
wxString T(unsigned id) { return wxString::FromUTF8(LoadResString(id)); }
CFindReplaceWindow* g_find = nullptr;

wxString FindCaption() {
  wxString s = T(220);
  s.Replace(" :", "");
  return s;
}
}  // namespace

CFindReplaceWindow* CFindReplaceWindow::Current() { return g_find; }

CFindReplaceWindow* CFindReplaceWindow::Open(wxWindow* parent, CMailWindow* mail, bool replace) {
  if (g_find) {
    g_find->m_fMail = mail;
    g_find->m_isReplace = replace;
  } else {
    g_find = new CFindReplaceWindow(parent, mail, replace);
  }
  g_find->Show();
  g_find->Raise();
  // what is typed next is the word to find, not text for the mail; the
  // focus is given again once the window is on screen
  g_find->TakeFocus();
  wxWeakRef<CFindReplaceWindow> weak(g_find);
  g_find->CallAfter([weak] {
    if (weak) weak->TakeFocus();
  });
  return g_find;
}

void CFindReplaceWindow::TakeFocus() {
  txtWordFind->SetFocus();
  txtWordFind->SelectAll();
}

void CFindReplaceWindow::FindNext(wxWindow* parent, CMailWindow* mail) {
  if (!g_find) g_find = new CFindReplaceWindow(parent, mail, false);  // loaded, not shown
  g_find->m_fMail = mail;
  g_find->Find();
}

CFindReplaceWindow::CFindReplaceWindow(wxWindow* parent, CMailWindow* mail, bool replace)
    : wxFrame(parent, wxID_ANY, T(219), wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER | wxSTAY_ON_TOP |
                  wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT),
      m_fMail(mail),
      m_isReplace(replace) {
  SetName("frmFindReplace");
  auto* panel = new wxPanel(this);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxFlexGridSizer(2, 4, 6);
  left->AddGrowableCol(1);
  lblFind = new wxStaticText(panel, wxID_ANY, T(220));
  txtWordFind = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  txtWordFind->SetName("txtWordFind");
  txtWordFind->SetMinSize(wxSize(txtWordFind->GetTextExtent(wxString('x', 28)).x, -1));
  lblReplace = new wxStaticText(panel, wxID_ANY, T(221));
  txtWordReplace = new wxTextCtrl(panel, wxID_ANY);
  txtWordReplace->SetName("txtWordReplace");
  lblDirection = new wxStaticText(panel, wxID_ANY, T(223));
  cmbDirection = new wxChoice(panel, wxID_ANY);
  cmbDirection->SetName("cmbDirection");
  cmbDirection->Append(T(226));
  cmbDirection->Append(T(225));
  chkCompareText = new wxCheckBox(panel, wxID_ANY, T(222));
  chkCompareText->SetName("chkCompareText");
  left->Add(lblFind, 0, wxALIGN_CENTER_VERTICAL);
  left->Add(txtWordFind, 1, wxEXPAND);
  left->Add(lblReplace, 0, wxALIGN_CENTER_VERTICAL);
  left->Add(txtWordReplace, 1, wxEXPAND);
  left->Add(lblDirection, 0, wxALIGN_CENTER_VERTICAL);
  left->Add(cmbDirection);
  left->AddSpacer(0);
  left->Add(chkCompareText);
  top->Add(left, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  auto button = [&](wxButton*& b, const wxString& text, const char* name) {
    b = new wxButton(panel, wxID_ANY, text);
    b->SetName(name);
    buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 4);
  };
  button(cmdFind, FindCaption(), "cmdFind");
  button(cmdReplace, T(117), "cmdReplace");
  button(cmdReplaceAll, T(224), "cmdReplaceAll");
  button(cmdCancel, T(186), "cmdCancel");
  // the widest caption the find button takes, so it never grows over the others
  cmdFind->SetMinSize(
      wxSize(std::max(cmdFind->GetBestSize().x,
                      cmdFind->GetSizeFromTextSize(cmdFind->GetTextExtent(T(227)).x).x),
             -1));
  top->Add(buttons, 0, wxALL, 8);
  panel->SetSizer(top);
  top->SetSizeHints(this);
  Fit();
  SetMinSize(GetSize());

  cmbDirection->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { DirectionChanged(); });
  chkCompareText->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_state.compareMode = chkCompareText->GetValue() ? 0 : 1;
    DirectionChanged();
  });
  txtWordFind->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
    // the release of the Enter that just found leaves the search where it is
    if (e.GetKeyCode() != WXK_RETURN && e.GetKeyCode() != WXK_NUMPAD_ENTER) SetFindOrReplace();
    e.Skip();
  });
  cmdFind->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Find(); });
  // Enter in the find box is the find button
  txtWordFind->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
    if (cmdFind->IsEnabled()) Find();
  });
  cmdReplace->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Replace(); });
  cmdReplaceAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ReplaceEvery(); });
  cmdCancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });

  cmbDirection->SetSelection(0);
  m_state.searchStart = 1;
  if (CMailWindow* m = m_fMail.get())
    txtWordFind->ChangeValue(m->txtMailBody->GetStringSelection());
  m_state.compareMode = 1;
  SetFindOrReplace();
}

CFindReplaceWindow::~CFindReplaceWindow() {
  if (g_find == this) g_find = nullptr;
}

std::wstring CFindReplaceWindow::Body() const {
  CMailWindow* m = m_fMail.get();
  return m ? m->txtMailBody->GetValue().ToStdWstring() : std::wstring();
}

void CFindReplaceWindow::SetFindOrReplace() {
  if (m_isReplace) {
    cmdFind->SetLabel(T(227));
    cmdReplaceAll->Show();
    cmdReplaceAll->Enable();
    cmdReplace->Enable();
    lblReplace->Show();
    txtWordReplace->Show();
  } else {
    cmdFind->SetLabel(FindCaption());
    cmdReplaceAll->Hide();
    lblReplace->Hide();
    txtWordReplace->Hide();
  }
  Layout();
}

void CFindReplaceWindow::DirectionChanged() {
  m_state.searchStart = DirectionStart(Body(), cmbDirection->GetSelection() == 1);
  SetFindOrReplace();
}

void CFindReplaceWindow::Find() {
  CMailWindow* m = m_fMail.get();
  if (!m || txtWordFind->IsEmpty()) return;
  const std::wstring word = txtWordFind->GetValue().ToStdWstring();
  const long long pos = postrel::FindNext(Body(), word, cmbDirection->GetSelection() == 1, m_state);
  if (pos > 0) {
    m->txtMailBody->SetSelection(static_cast<long>(pos - 1),
                                 static_cast<long>(pos - 1 + word.size()));
    m->txtMailBody->SetFocus();
    cmdFind->SetLabel(T(227));
    return;
  }
  const long at = m->txtMailBody->GetInsertionPoint();
  m->txtMailBody->SetSelection(at, at);
  m->txtMailBody->SetFocus();
  platform::ui::Prompter().MessageBox(LoadResString(301), platform::ui::AppTitle(), MB_OK);
}

void CFindReplaceWindow::Replace() {
  CMailWindow* m = m_fMail.get();
  if (!m_isReplace) {
    m_isReplace = true;
    SetFindOrReplace();
    return;
  }
  if (!m) return;
  const std::wstring selected = m->txtMailBody->GetStringSelection().ToStdWstring();
  const std::wstring word = txtWordFind->GetValue().ToStdWstring();
  if (!SameIgnoringCase(selected, word) || word.empty()) {
    Find();
    return;
  }
  const wxString with = txtWordReplace->GetValue();
  long from = 0, to = 0;
  m->txtMailBody->GetSelection(&from, &to);
  m->txtMailBody->Replace(from, to, with);  // an edit of the body: the mail is marked edited
  m->txtMailBody->SetSelection(from, from + static_cast<long>(with.length()));
  m->txtMailBody->SetFocus();
  m->RefreshBrowser();
}

void CFindReplaceWindow::ReplaceEvery() {
  CMailWindow* m = m_fMail.get();
  if (!m || txtWordFind->IsEmpty()) return;
  const std::wstring out =
      ReplaceAll(Body(), txtWordFind->GetValue().ToStdWstring(),
                 txtWordReplace->GetValue().ToStdWstring(), m_state.compareMode);
  m->txtMailBody->SetValue(wxString(out));
  m->RefreshBrowser();
  cmdReplace->Disable();
  cmdReplaceAll->Disable();
}

}  // namespace postrel
