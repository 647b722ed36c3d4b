#include "mailer/editor/OptionsWindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "mailer/editor/MailWindow.h"
#include "mailer/editor/MainWindow.h"
#include "mailer/editor/Preview.h"
#include "mailer/sending/ParamPop.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/TagLibrary.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/forms/InputBox.h"

namespace postrel {

namespace {
wxString W(const std::string& s) { return wxString::FromUTF8(s); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }
wxString T(unsigned id) { return W(LoadResString(id)); }
wxString Plain(unsigned id) { return W(StripAccessKeys(LoadResString(id))); }
COptionsWindow* g_options = nullptr;

std::string Two(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// The leading number of a text, rounded; nothing when it has none.
std::optional<double> LeadingValue(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str() + b, &end);
  if (end == s.c_str() + b) return std::nullopt;
  return v;
}

void ShowError(const std::string& text) {
  platform::ui::Prompter().MessageBox(text, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

wxStaticText* Label(wxWindow* parent, unsigned id) {
  return new wxStaticText(parent, wxID_ANY, T(id));
}
}  // namespace

COptionsWindow* COptionsWindow::Current() { return g_options; }

COptionsWindow* COptionsWindow::Open(CMdiMenu* main, int tab) {
  if (!g_options) g_options = new COptionsWindow(main);
  if (tab == kSetup && g_isIntegration) tab = kGeneral;
  g_options->sstabOptions->SetSelection(static_cast<size_t>(tab));
  g_options->Show();
  g_options->Raise();
  g_options->Activated();
  return g_options;
}

COptionsWindow::COptionsWindow(CMdiMenu* main)
    : wxFrame(main, wxID_ANY, W(StripAccessKeys(LoadResString(1008))), wxDefaultPosition,
              wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      m_main(main) {
  SetName("frmOptions");
  auto* panel = new wxPanel(this);
  auto* top = new wxBoxSizer(wxVERTICAL);
  sstabOptions = new wxNotebook(panel, wxID_ANY);
  sstabOptions->SetName("sstabOptions");
  sstabOptions->AddPage(BuildGeneral(sstabOptions), T(228));
  sstabOptions->AddPage(BuildTags(sstabOptions), Plain(130));
  sstabOptions->AddPage(BuildSign(sstabOptions), T(178));
  sstabOptions->AddPage(BuildSetup(sstabOptions), T(243));
  top->Add(sstabOptions, 1, wxEXPAND | wxALL, 6);
  cmdClose = new wxButton(panel, wxID_ANY, Plain(103));
  cmdClose->SetName("cmdClose");
  top->Add(cmdClose, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  panel->SetSizer(top);
  top->SetSizeHints(this);
  Fit();
  SetMinSize(GetSize());

  cmdClose->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
    if (e.GetActive()) Activated();
    e.Skip();
  });
  // shown again by a signature window that closes: its slot may have changed,
  // whether or not the desktop activates the dialog
  Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
    if (e.IsShown()) LoadSignList();
    e.Skip();
  });
  // a page the integration mode closes cannot be chosen
  sstabOptions->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [](wxBookCtrlEvent& e) {
    if (g_isIntegration && e.GetSelection() == kSetup) e.Veto();
  });

  m_loading = true;
  LoadGeneralOptions();
  LoadSetupOptions();
  m_loading = false;
  LoadSignList();
  LoadTags(0);
}

COptionsWindow::~COptionsWindow() {
  if (m_paramPop) m_paramPop->DestroyWindow();
  if (g_options == this) g_options = nullptr;
}

wxWindow* COptionsWindow::BuildGeneral(wxWindow* parent) {
  auto* page = new wxPanel(parent);
  page->SetName("tabGeneral");
  auto* s = new wxBoxSizer(wxVERTICAL);
  auto* head = new wxStaticBoxSizer(wxVERTICAL, page, T(229));
  wxWindow* hb = head->GetStaticBox();
  auto* grid = new wxFlexGridSizer(2, 4, 6);
  grid->AddGrowableCol(1);
  lblFrom = Label(hb, 140);
  txtFromName = new wxTextCtrl(hb, wxID_ANY);
  txtFromName->SetName("txtFromName");
  lblFromMail = Label(hb, 141);
  txtFromMail = new wxTextCtrl(hb, wxID_ANY);
  txtFromMail->SetName("txtFromMail");
  const int wide = txtFromName->GetTextExtent(wxString('x', 36)).x;
  txtFromName->SetMinSize(wxSize(wide, -1));
  txtFromMail->SetMinSize(wxSize(wide, -1));
  grid->Add(lblFrom, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(txtFromName, 1, wxEXPAND);
  grid->Add(lblFromMail, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(txtFromMail, 1, wxEXPAND);
  head->Add(grid, 0, wxEXPAND | wxALL, 4);
  s->Add(head, 0, wxEXPAND | wxALL, 4);
  auto* other = new wxStaticBoxSizer(wxVERTICAL, page, T(230));
  wxWindow* ob = other->GetStaticBox();
  chkIsNotHtml = new wxCheckBox(ob, wxID_ANY, T(231));
  chkIsNotHtml->SetName("chkIsNotHtml");
  chkIsSaveHeader = new wxCheckBox(ob, wxID_ANY, T(232));
  chkIsSaveHeader->SetName("chkIsSaveHeader");
  other->Add(chkIsNotHtml, 0, wxALL, 4);
  other->Add(chkIsSaveHeader, 0, wxALL, 4);
  auto* testRow = new wxBoxSizer(wxHORIZONTAL);
  lblAdrSendTest = Label(ob, 233);
  txtSendTestTo = new wxTextCtrl(ob, wxID_ANY);
  txtSendTestTo->SetName("txtSendTestTo");
  txtSendTestTo->SetMinSize(wxSize(wide * 3 / 4, -1));
  testRow->Add(lblAdrSendTest, 0, wxALIGN_CENTER_VERTICAL);
  testRow->Add(txtSendTestTo, 1, wxLEFT, 4);
  other->Add(testRow, 0, wxEXPAND | wxALL, 4);
  s->Add(other, 0, wxEXPAND | wxALL, 4);
  cmdApply[0] = new wxButton(page, wxID_ANY, T(185));
  cmdApply[0]->SetName("cmdApply0");
  s->Add(cmdApply[0], 0, wxALIGN_RIGHT | wxALL, 4);
  page->SetSizer(s);

  auto changed = [this](wxCommandEvent&) { cmdApply[0]->Enable(); };
  for (wxTextCtrl* t : {txtFromName, txtFromMail, txtSendTestTo}) t->Bind(wxEVT_TEXT, changed);
  for (wxCheckBox* c : {chkIsNotHtml, chkIsSaveHeader}) c->Bind(wxEVT_CHECKBOX, changed);
  cmdApply[0]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplyGeneral(); });
  return page;
}

wxWindow* COptionsWindow::BuildSetup(wxWindow* parent) {
  auto* page = new wxPanel(parent);
  page->SetName("tabSetup");
  auto* s = new wxBoxSizer(wxVERTICAL);
  s->Add(Label(page, 244), 0, wxLEFT | wxRIGHT | wxTOP, 6);
  auto* smtpRow = new wxBoxSizer(wxHORIZONTAL);
  txtSmtp = new wxTextCtrl(page, wxID_ANY);
  txtSmtp->SetName("txtSmtp");
  txtSmtp->SetMinSize(wxSize(txtSmtp->GetTextExtent(wxString('x', 30)).x, -1));
  cmdParam = new wxButton(page, wxID_ANY, T(318));
  cmdParam->SetName("cmdParam1");
  smtpRow->Add(txtSmtp, 1, wxALIGN_CENTER_VERTICAL);
  smtpRow->Add(cmdParam, 0, wxLEFT, 6);
  s->Add(smtpRow, 0, wxEXPAND | wxALL, 6);
  auto* grid = new wxFlexGridSizer(2, 4, 6);
  grid->AddGrowableCol(1);
  txtPort = new wxTextCtrl(page, wxID_ANY);
  txtPort->SetName("txtPort");
  txtPort->SetMinSize(wxSize(txtPort->GetTextExtent("0000000").x, -1));
  grid->Add(Label(page, 1005), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(txtPort);
  txtPlainLoginHost = new wxTextCtrl(page, wxID_ANY);
  txtPlainLoginHost->SetName("txtPlainLoginHost");
  txtPlainLoginHost->SetMinSize(wxSize(txtSmtp->GetTextExtent(wxString('x', 20)).x, -1));
  grid->Add(Label(page, 1007), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(txtPlainLoginHost, 1, wxEXPAND);
  auto* caRow = new wxBoxSizer(wxHORIZONTAL);
  txtCaFile = new wxTextCtrl(page, wxID_ANY);
  txtCaFile->SetName("txtCaFile");
  txtCaFile->SetMinSize(wxSize(txtSmtp->GetTextExtent(wxString('x', 20)).x, -1));
  cmdCaFile = new wxButton(page, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  cmdCaFile->SetName("cmdCaFile");
  caRow->Add(txtCaFile, 1, wxALIGN_CENTER_VERTICAL);
  caRow->Add(cmdCaFile, 0, wxLEFT, 4);
  grid->Add(Label(page, 1010), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(caRow, 1, wxEXPAND);
  s->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, page, "");
  wxWindow* gb = group->GetStaticBox();
  auto* g1 = new wxBoxSizer(wxHORIZONTAL);
  txtNGroup = new wxTextCtrl(gb, wxID_ANY);
  txtNGroup->SetName("txtNGroup");
  txtNGroup->SetMinSize(wxSize(txtNGroup->GetTextExtent("0000000").x, -1));
  g1->Add(Label(gb, 245), 0, wxALIGN_CENTER_VERTICAL);
  g1->Add(txtNGroup, 0, wxLEFT, 4);
  group->Add(g1, 0, wxALL, 4);
  auto* g2 = new wxBoxSizer(wxHORIZONTAL);
  lstIntervalHour = new wxChoice(gb, wxID_ANY);
  lstIntervalHour->SetName("lstIntervalHour");
  lstIntervalMin = new wxChoice(gb, wxID_ANY);
  lstIntervalMin->SetName("lstIntervalMin");
  for (int i = 0; i <= 12; ++i) lstIntervalHour->Append(Two(i));
  for (int i = 0; i <= 24; ++i) lstIntervalMin->Append(Two(i));
  g2->Add(Label(gb, 246), 0, wxALIGN_CENTER_VERTICAL);
  g2->Add(lstIntervalHour, 0, wxLEFT, 4);
  g2->Add(new wxStaticText(gb, wxID_ANY, "hr(s)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  g2->Add(lstIntervalMin, 0, wxLEFT, 8);
  g2->Add(new wxStaticText(gb, wxID_ANY, "min(s)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  group->Add(g2, 0, wxALL, 4);
  s->Add(group, 0, wxEXPAND | wxALL, 6);
  chkUpdateDataBase = new wxCheckBox(page, wxID_ANY, T(451));
  chkUpdateDataBase->SetName("chkUpdateDataBase");
  chkValidateEmail = new wxCheckBox(page, wxID_ANY, T(457));
  chkValidateEmail->SetName("chkValidateEmail");
  chkDynamicAttachment = new wxCheckBox(page, wxID_ANY, T(1006));
  chkDynamicAttachment->SetName("chkDynamicAttachment");
  for (wxCheckBox* c : {chkUpdateDataBase, chkValidateEmail, chkDynamicAttachment})
    s->Add(c, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  cmdApply[1] = new wxButton(page, wxID_ANY, T(185));
  cmdApply[1]->SetName("cmdApply1");
  s->Add(cmdApply[1], 0, wxALIGN_RIGHT | wxALL, 4);
  page->SetSizer(s);

  for (wxTextCtrl* t : {txtSmtp, txtNGroup, txtPort, txtPlainLoginHost, txtCaFile})
    t->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      if (!m_loading) CheckSetupApply();
    });
  for (wxCheckBox* c : {chkUpdateDataBase, chkValidateEmail, chkDynamicAttachment})
    c->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { CheckSetupApply(); });
  cmdApply[1]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ApplySetup(); });
  cmdParam->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenParameters(); });
  cmdCaFile->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    platform::ui::FileDialogRequest r;
    r.title = LoadResString(1010);
    r.filter = "PEM (*.pem;*.crt)|*.pem;*.crt|*.*|*.*||";
    r.fileName = U(txtCaFile->GetValue());
    std::vector<std::string> paths;
    if (platform::ui::Prompter().FileDialog(r, paths) && !paths.empty()) txtCaFile->SetValue(W(paths[0]));
  });
  return page;
}

wxWindow* COptionsWindow::BuildTags(wxWindow* parent) {
  auto* page = new wxPanel(parent);
  page->SetName("tabTags");
  auto* s = new wxBoxSizer(wxVERTICAL);
  lstTag = new wxListCtrl(page, wxID_ANY, wxDefaultPosition, wxSize(-1, 150),
                          wxLC_REPORT | wxLC_SINGLE_SEL);
  lstTag->SetName("lstTag");
  lstTag->InsertColumn(0, T(234), wxLIST_FORMAT_LEFT, 120);
  lstTag->InsertColumn(1, T(235), wxLIST_FORMAT_LEFT, 260);
  s->Add(lstTag, 1, wxEXPAND | wxALL, 4);
  auto* grid = new wxFlexGridSizer(2, 4, 6);
  grid->AddGrowableCol(1);
  txtTag = new wxTextCtrl(page, wxID_ANY);
  txtTag->SetName("txtTag");
  txtTag->SetMaxLength(kMaxTagChars);
  txtComment = new wxTextCtrl(page, wxID_ANY);
  txtComment->SetName("txtComment");
  grid->Add(Label(page, 234), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(txtTag, 1, wxEXPAND);
  grid->Add(Label(page, 235), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(txtComment, 1, wxEXPAND);
  s->Add(grid, 0, wxEXPAND | wxALL, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto button = [&](unsigned id, const char* name) {
    auto* b = new wxButton(page, wxID_ANY, T(id));
    b->SetName(name);
    b->SetToolTip(Plain(id));
    buttons->Add(b, 0, wxRIGHT, 4);
    return b;
  };
  cmdNewTag = button(236, "cmdNewTag");
  cmdEditTag = button(237, "cmdEditTag");
  cmdSaveTag = button(104, "cmdSaveTag");
  cmdDelTag = button(238, "cmdDelTag");
  buttons->AddStretchSpacer();
  cmdDefaultTag = new wxButton(page, wxID_ANY, T(239));
  cmdDefaultTag->SetName("cmdDefaultTag");
  buttons->Add(cmdDefaultTag);
  s->Add(buttons, 0, wxEXPAND | wxALL, 4);
  page->SetSizer(s);

  cmdNewTag->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { NewTag(); });
  cmdEditTag->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditTag(); });
  cmdSaveTag->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveTag(); });
  cmdDelTag->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteTag(); });
  cmdDefaultTag->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RestoreDefaultTags(); });
  lstTag->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    m_isNewTag = false;
    ShowTag(static_cast<int>(e.GetIndex()));
    cmdDelTag->Enable();
  });
  lstTag->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
    if ((e.GetKeyCode() == WXK_DELETE || e.GetKeyCode() == WXK_BACK) && lstTag->GetItemCount() > 0)
      DeleteTag();
    e.Skip();
  });
  for (wxTextCtrl* t : {txtTag, txtComment})
    t->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
      cmdSaveTag->Enable(txtTag->IsEnabled() && !txtTag->IsEmpty() && !txtComment->IsEmpty());
    });
  return page;
}

wxWindow* COptionsWindow::BuildSign(wxWindow* parent) {
  auto* page = new wxPanel(parent);
  page->SetName("tabSign");
  auto* s = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  cmbSignName = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(180, 110));
  cmbSignName->SetName("cmbSignName");
  left->Add(cmbSignName, 1, wxEXPAND | wxALL, 4);
  auto* buttons = new wxGridSizer(2, 4, 4);
  auto button = [&](unsigned id, const char* name, bool caption) {
    auto* b = new wxButton(page, wxID_ANY, caption ? T(id) : Plain(id));
    b->SetName(name);
    b->SetToolTip(Plain(id));
    buttons->Add(b, 0, wxEXPAND);
    return b;
  };
  cmdAddSign = button(236, "cmdAddSign", true);
  cmdEditSign = button(237, "cmdEditSign", true);
  cmdRenSign = button(242, "cmdRenSign", false);
  cmdDelSign = button(238, "cmdDelSign", true);
  cmdDefaultSign = button(241, "cmdDefaultSign", false);
  left->Add(buttons, 0, wxALL, 4);
  s->Add(left, 0, wxEXPAND);
  auto* view = new wxStaticBoxSizer(wxVERTICAL, page, T(247));
  wxWindow* vb = view->GetStaticBox();
  if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) {
    wbViewSign =
        wxWebView::New(vb, wxID_ANY, wxWebViewDefaultURLStr, wxDefaultPosition, wxSize(260, 180));
    wbViewSign->SetName("wbViewSign");
    view->Add(wbViewSign, 1, wxEXPAND | wxALL, 4);
  } else {
    txtViewSign = new wxTextCtrl(vb, wxID_ANY, "", wxDefaultPosition, wxSize(260, 180),
                                 wxTE_MULTILINE | wxTE_READONLY);
    view->Add(txtViewSign, 1, wxEXPAND | wxALL, 4);
  }
  s->Add(view, 1, wxEXPAND | wxALL, 4);
  page->SetSizer(s);

  cmbSignName->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { PreviewSign(); });
  cmdAddSign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSign(); });
  cmdEditSign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditSign(); });
  cmdRenSign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RenameSign(); });
  cmdDelSign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSign(); });
  cmdDefaultSign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetDefaultSign(); });
  return page;
}

// ---- General and Set-up

void COptionsWindow::LoadGeneralOptions() {
  txtFromName->SetValue(W(g_sFromName));
  txtFromMail->SetValue(W(g_sFromMail));
  chkIsNotHtml->SetValue(!g_isHtml);
  chkIsSaveHeader->SetValue(g_isSaveHeader);
  txtSendTestTo->SetValue(W(g_sSendTestTo));
  cmdApply[0]->Enable();
}

void COptionsWindow::LoadSetupOptions() {
  txtSmtp->SetValue(W(g_sSMTP));
  txtPort->SetValue(std::to_string(g_nSMTPPort));
  txtPlainLoginHost->SetValue(W(g_sSMTPPlainLoginHost));
  txtCaFile->SetValue(W(g_sSMTPCaFile));
  txtNGroup->SetValue(std::to_string(g_nMailInGroup));
  lstIntervalHour->SetStringSelection(Two(g_nHourInterval));
  lstIntervalMin->SetStringSelection(Two(g_nMinInterval));
  chkUpdateDataBase->SetValue(g_isUpdateDbDuringSending);
  chkValidateEmail->SetValue(g_nEmailValidation == 1);
  chkDynamicAttachment->SetValue(g_isUseDynamicAttachment);
  cmdApply[1]->Enable();
}

void COptionsWindow::CheckSetupApply() {
  std::optional<double> group = LeadingValue(U(txtNGroup->GetValue()));
  std::optional<double> port = LeadingValue(U(txtPort->GetValue()));
  const bool groupOk = group && std::round(*group) >= 1 && std::round(*group) <= 32767;
  const bool portOk = port && std::round(*port) >= 1 && std::round(*port) <= 65535;
  cmdApply[1]->Enable(groupOk && portOk && !txtSmtp->IsEmpty());
}

void COptionsWindow::ApplyGeneral() {
  if (!g_isIntegration) {
    g_sFromName = U(txtFromName->GetValue());
    g_sFromMail = U(txtFromMail->GetValue());
    g_sSendTestTo = U(txtSendTestTo->GetValue());
  }
  g_isHtml = !chkIsNotHtml->GetValue();
  g_isSaveHeader = chkIsSaveHeader->GetValue();
  bool ok = WriteSetting("Header Default", "sFromName", g_sFromName);
  ok = WriteSetting("Header Default", "sFromMail", g_sFromMail) && ok;
  ok = WriteSetting("Settings", "isNotHtml", g_isHtml ? "0" : "1") && ok;
  ok = WriteSetting("Settings", "isSaveHeader", g_isSaveHeader ? "1" : "0") && ok;
  ok = WriteSetting("Settings", "sSendTestTo", g_sSendTestTo) && ok;
  if (!ok) ShowError(LoadResString(1009));
  cmdApply[0]->Disable();
}

void COptionsWindow::ApplySetup() {
  g_sSMTP = U(txtSmtp->GetValue());
  bool ok = WriteSetting("Settings", "sSMTP", g_sSMTP);
  g_nSMTPPort = static_cast<int>(std::round(LeadingValue(U(txtPort->GetValue())).value_or(25)));
  ok = WriteSetting("Settings", "nSMTPPort", std::to_string(g_nSMTPPort)) && ok;
  g_sSMTPPlainLoginHost = U(txtPlainLoginHost->GetValue());
  ok = WriteSetting("Settings", "sSMTPPlainLoginHost", g_sSMTPPlainLoginHost) && ok;
  g_sSMTPCaFile = U(txtCaFile->GetValue());
  ok = WriteSetting("Settings", "sSMTPCaFile", g_sSMTPCaFile) && ok;
  g_nMailInGroup =
      static_cast<std::int32_t>(std::round(LeadingValue(U(txtNGroup->GetValue())).value_or(50)));
  ok = WriteSetting("Settings", "nMailInGroup", std::to_string(g_nMailInGroup)) && ok;
  const int minutes = std::max(0, lstIntervalMin->GetSelection());
  const int hours = std::max(0, lstIntervalHour->GetSelection());
  g_nMinInterval = minutes;
  ok = WriteSetting("Settings", "nMinInterval", Two(minutes)) && ok;
  g_nHourInterval = hours;
  ok = WriteSetting("Settings", "nHourInterval", Two(hours)) && ok;
  g_isUpdateDbDuringSending = chkUpdateDataBase->GetValue();
  ok = WriteSetting("Settings", "isUpdateDbDuringSending", g_isUpdateDbDuringSending ? "1" : "0") &&
       ok;
  g_nEmailValidation = chkValidateEmail->GetValue() ? 1 : 0;
  ok = WriteSetting("Options", "EmailValidation", g_nEmailValidation ? "1" : "0") && ok;
  g_isUseDynamicAttachment = chkDynamicAttachment->GetValue();
  ok =
      WriteSetting("Options", "isUseDynamicAttachment", g_isUseDynamicAttachment ? "1" : "0") && ok;
  if (!ok) ShowError(LoadResString(1009));
  cmdApply[1]->Disable();
  // the main window's watch follows the server and port
  if (m_main) m_main->StartConnectionWatch();
}

void COptionsWindow::OpenParameters() {
  if (m_paramPop && m_paramPop->GetSafeHwnd()) {
    m_paramPop->GetSafeHwnd()->Raise();
    return;
  }
  if (m_paramPop) m_paramPop->DestroyWindow();
  m_paramPop = std::make_unique<CParamPop>(this);
  m_paramPop->m_isPop3 = false;
  m_paramPop->Create(this);
}

void COptionsWindow::Activated() {
  LoadSignList();
  if (!g_isIntegration) return;
  for (wxWindow* w :
       std::initializer_list<wxWindow*>{lblFrom, txtFromName, lblFromMail, txtFromMail})
    w->Disable();
  if (!m_integrationNoted) {
    m_integrationNoted = true;
    const wxString note = " <" + T(453) + ">";
    txtFromName->ChangeValue(txtFromName->GetValue() + note);
    txtFromMail->ChangeValue(txtFromMail->GetValue() + note);
  }
  for (wxTextCtrl* t : {txtFromName, txtFromMail})
    t->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  lblAdrSendTest->Hide();
  txtSendTestTo->Hide();
  if (wxWindow* setup = sstabOptions->GetPage(kSetup)) setup->Disable();
}

// ---- Tags library

void COptionsWindow::LoadTags(int select) {
  std::vector<TagItem> tags;
  std::string error;
  lstTag->DeleteAllItems();
  if (!LoadTagLibrary(tags, &error)) {
    ShowError(error);
  }
  for (const TagItem& t : tags) {
    long row = lstTag->InsertItem(lstTag->GetItemCount(), W(t.tag));
    lstTag->SetItem(row, 1, W(t.description));
  }
  for (wxTextCtrl* t : {txtTag, txtComment}) t->Disable();
  cmdNewTag->Enable();
  cmdEditTag->Enable(lstTag->GetItemCount() > 0);
  cmdSaveTag->Disable();
  if (select >= lstTag->GetItemCount()) select = lstTag->GetItemCount() - 1;
  if (select < 0 && lstTag->GetItemCount() > 0) select = 0;
  if (select >= 0) {
    lstTag->SetItemState(select, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    ShowTag(select);
  }
}

void COptionsWindow::ShowTag(int index) {
  if (index < 0 || index >= lstTag->GetItemCount()) return;
  txtTag->ChangeValue(lstTag->GetItemText(index, 0));
  txtComment->ChangeValue(lstTag->GetItemText(index, 1));
  for (wxTextCtrl* t : {txtTag, txtComment}) t->Disable();
  cmdNewTag->Enable();
  cmdEditTag->Enable();
  cmdSaveTag->Disable();
}

void COptionsWindow::NewTag() {
  m_isNewTag = true;
  txtTag->ChangeValue("");
  txtComment->ChangeValue("");
  for (wxTextCtrl* t : {txtTag, txtComment}) t->Enable();
  for (wxButton* b : {cmdNewTag, cmdEditTag, cmdSaveTag, cmdDelTag}) b->Disable();
  txtTag->SetFocus();
}

void COptionsWindow::EditTag() {
  if (lstTag->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) < 0) return;
  for (wxTextCtrl* t : {txtTag, txtComment}) t->Enable();
  cmdSaveTag->Enable(!txtTag->IsEmpty() && !txtComment->IsEmpty());
  for (wxButton* b : {cmdEditTag, cmdNewTag, cmdDelTag}) b->Disable();
  txtTag->SetFocus();
}

void COptionsWindow::SaveTag() {
  const long selected = lstTag->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (!m_isNewTag && selected < 0) return;
  std::string error;
  if (!postrel::SaveTag(m_isNewTag, static_cast<int>(selected) + 1, U(txtTag->GetValue()),
                        U(txtComment->GetValue()), &error)) {
    ShowError(error);  // the typed text stays
    return;
  }
  m_isNewTag = false;
  LoadTags(lstTag->GetItemCount() + 1);  // the last tag, as after every save
  cmdDelTag->Enable();
  if (CMailWindow* mail = m_main ? m_main->ActiveMail() : nullptr) mail->ReloadTagList();
}

void COptionsWindow::DeleteTag() {
  const long k = lstTag->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (k < 0) return;
  std::string error;
  if (!postrel::DeleteTag(static_cast<int>(k) + 1, &error)) {
    ShowError(error);
    return;
  }
  LoadTags(k > 0 ? static_cast<int>(k) - 1 : 0);
  if (CMailWindow* mail = m_main ? m_main->ActiveMail() : nullptr) mail->ReloadTagList();
}

void COptionsWindow::RestoreDefaultTags() {
  const int answer =
      platform::ui::Prompter().MessageBox(LoadResString(297) + "\r\n" + LoadResString(298),
                                          LoadResString(216), MB_YESNO | MB_ICONEXCLAMATION);
  if (answer != IDYES) return;
  std::string error;
  if (!WriteDefaultTags(&error)) ShowError(error);
  LoadTags(0);
  if (CMailWindow* mail = m_main ? m_main->ActiveMail() : nullptr) mail->ReloadTagList();
}

// ---- Sign

void COptionsWindow::LoadSignList() {
  const int keep = cmbSignName->GetSelection();
  SSignMenu all = LoadSign();
  m_signs = SSignMenu{};
  m_signs.defaultSign = -1;
  for (size_t j = 0; j < all.entries.size(); ++j) {
    if (!SignFileUsable(all.entries[j].path)) continue;  // missing or empty: not listed
    if (static_cast<int>(j) == all.defaultSign)
      m_signs.defaultSign = static_cast<int>(m_signs.entries.size());
    m_signs.entries.push_back(all.entries[j]);
  }
  cmbSignName->Clear();
  for (size_t j = 0; j < m_signs.entries.size(); ++j) {
    std::string text = m_signs.entries[j].name;
    if (static_cast<int>(j) == m_signs.defaultSign) text += " (" + LoadResString(241) + ")";
    cmbSignName->Append(W(text));
  }
  const int count = static_cast<int>(cmbSignName->GetCount());
  int select = keep >= 0 && keep < count ? keep : m_signs.defaultSign;
  if (select < 0 && count > 0) select = 0;
  if (select >= 0) cmbSignName->SetSelection(select);
  PreviewSign();
  const bool any = count > 0;
  cmdEditSign->Enable(any);
  cmdRenSign->Enable(any);
  cmdDefaultSign->Enable(any);
  cmdAddSign->Enable(NewSignSlot(all) >= 0 && count < 5);
  cmdDelSign->Enable(count > 1);  // the last signature stays
  if (m_main) m_main->LoadSignMenu();
}

void COptionsWindow::PreviewSign() {
  const int k = cmbSignName->GetSelection();
  std::string text;
  if (k >= 0 && k < static_cast<int>(m_signs.entries.size()))
    ReadSignature(m_signs.entries[static_cast<size_t>(k)].path, text);
  if (wbViewSign) wbViewSign->SetPage(W(PreviewPage(text)), "");
  if (txtViewSign) txtViewSign->ChangeValue(W(text));
}

void COptionsWindow::AddSign() {
  const int slot = NewSignSlot(LoadSign());
  if (slot < 0 || !m_main) return;
  CMailWindow* w =
      m_main->NewSignEditor(slot, false, "", LoadResString(178) + std::to_string(slot + 1), this);
  if (w) Hide();
}

void COptionsWindow::EditSign() {
  const int k = cmbSignName->GetSelection();
  if (k < 0 || k >= static_cast<int>(m_signs.entries.size()) || !m_main) return;
  const SSignEntry& e = m_signs.entries[static_cast<size_t>(k)];
  CMailWindow* w = m_main->NewSignEditor(e.slot, true, e.path, e.name, this);
  if (w) Hide();
}

void COptionsWindow::RenameSign() {
  const int k = cmbSignName->GetSelection();
  if (k < 0 || k >= static_cast<int>(m_signs.entries.size())) return;
  std::optional<std::string> answer = platform::ui::forms::InputBox(
      LoadResString(299), LoadResString(300), m_signs.entries[static_cast<size_t>(k)].name);
  if (!answer || answer->empty()) return;
  std::string error;
  if (!postrel::RenameSign(m_signs, k, *answer, &error)) {
    ShowError(error);
    return;
  }
  LoadSignList();
}

void COptionsWindow::DeleteSign() {
  const int k = cmbSignName->GetSelection();
  if (k < 0 || cmbSignName->GetCount() <= 1) return;
  std::string error;
  if (!postrel::DeleteSign(m_signs, k, &error)) {
    ShowError(error);
    return;
  }
  cmbSignName->SetSelection(wxNOT_FOUND);
  LoadSignList();
}

void COptionsWindow::SetDefaultSign() {
  const int k = cmbSignName->GetSelection();
  if (k < 0) return;
  std::string error;
  if (!postrel::SetDefaultSign(m_signs, k, &error)) {
    ShowError(error);
    return;
  }
  LoadSignList();
}

}  // namespace postrel
