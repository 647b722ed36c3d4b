/*
 * Hands an address-based conversation between a web page and the program over to a questionnaire
 * import. OnInitDialog stores the service address and opens it; OnOK only runs a script in the
 * page; the answer arrives as navigations, which OnPageMessage strips of their folder and feeds to
 * m_reader. A complete text goes to ImportSelection, and its success is what ends the dialog with
 * IDOK. m_serviceAddress must be set before the first navigation, because the folder length is
 * measured from it.
 */
#include "authoring/testrun/browser/SelectK4QuestionsDlg.h"

#include <wx/window.h>

#include <algorithm>

#include "authoring/settings/IniFile.h"
#include "authoring/testrun/browser/HtmlEmulatorCtrl.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "platform/ui/MessageBox.h"

namespace duvodi::testrun {

namespace ui = platform::ui;

namespace {

// Positions here are starting values: LayoutControls moves all three controls as soon as the
// dialog is initialised.
ui::CDialogTemplate K4Template() {
  ui::CDialogTemplate t;
  t.id = CSelectK4QuestionsDlg::IDD;
  t.caption = "Selection de questions kestrelFour";
  t.cx = 327;
  t.cy = 319;
  t.resizable = true;
  t.controls = {{CSelectK4QuestionsDlg::IDC_BROWSER, ui::CtrlKind::Custom, "", 10, 10, 307, 278, 0},
                {IDOK, ui::CtrlKind::Button, "OK", 205, 298, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, ui::CtrlKind::Button, "Annuler", 270, 298, 50, 14, 0}};
  return t;
}

}  // namespace

CSelectK4QuestionsDlg::CSelectK4QuestionsDlg(int languageId, wxWindow* parent)
    : CDialog(K4Template(), parent), m_languageId(languageId) {}

// Defined here, where CQuestionnaire is complete: the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
CSelectK4QuestionsDlg::~CSelectK4QuestionsDlg() = default;

wxWindow* CSelectK4QuestionsDlg::CreateCustomControl(const ui::CDialogControl&, wxWindow* parent) {
  m_browser = new CHtmlEmulatorCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize);
  // Every navigation is offered to the dialog first: the page's messages
  // never reach the browser's own handling.
  m_browser->GetView()->m_onAddress = [this](const std::string& address) {
    return OnPageMessage(address);
  };
  return m_browser;
}

bool CSelectK4QuestionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CIniFile ini;
  int width = 0, height = 0;
  ini.GetK4DlgSize(width, height);
  wxWindow* window = GetSafeHwnd();
  // Both values start at 0, so a missing size keeps the template's own.
  if (width > 0 && height > 0)
    window->SetSize(window->GetPosition().x, window->GetPosition().y, width, height);
  // Laid out explicitly, since without a stored size nothing above resizes the window.
  const wxSize client = window->GetClientSize();
  LayoutControls(client.x, client.y);
  m_serviceAddress = ini.GetK4ServiceAddress();
  if (!m_serviceAddress.empty()) m_browser->Navigate(m_serviceAddress);
  return true;
}

void CSelectK4QuestionsDlg::OnSize(int width, int height) { LayoutControls(width, height); }

void CSelectK4QuestionsDlg::LayoutControls(int width, int height) {
  wxWindow* ok = GetDlgItem(IDOK);
  wxWindow* cancel = GetDlgItem(IDCANCEL);
  // A size that arrives before the controls exist is ignored.
  if (!m_browser || !ok || !cancel) return;
  const wxSize cancelSize = cancel->GetSize(), okSize = ok->GetSize();
  cancel->Move(width - 10 - cancelSize.x, height - 10 - cancelSize.y);
  const int okLeft = width - 10 - cancelSize.x - 10 - okSize.x;
  const int okTop = height - 10 - okSize.y;
  ok->Move(okLeft, okTop);
  // In a 500 x 400 client with 75 x 25 buttons, okTop is 365 and the browser gets 480 x 345,
  // ending 10 above the buttons. The wxWindow:: prefix is needed because the control has its own
  // SetSize, which simulates a screen.
  m_browser->wxWindow::SetSize(10, 10, std::max(0, width - 20), std::max(0, okTop - 20));
}

void CSelectK4QuestionsDlg::OnOK() {
  const wxSize client = GetSafeHwnd()->GetClientSize();
  CIniFile().SetK4DlgSize(client.x, client.y);
  // The page answers through its messages; the dialog stays open.
  m_browser->ExecScript("getSelection();");
}

bool CSelectK4QuestionsDlg::OnPageMessage(const std::string& address) {
  // For "svc/k4/page.htm" the folder is 7 characters, so "svc/k4/kvmsg_x" leaves "kvmsg_x".
  // Shorter addresses are turned away first, as substr would throw on them.
  const std::size_t folder = m_serviceAddress.size() - AddressFileName(m_serviceAddress).size();
  if (address.size() < folder) return false;
  std::string selection;
  switch (m_reader.OnMessage(std::string_view(address).substr(folder), selection)) {
    case CSelectionReader::Kind::NotAMessage:
      return false;
    case CSelectionReader::Kind::Pending:
      return true;
    case CSelectionReader::Kind::TooLarge:
      // In this case `selection` holds the text to show the user, not data.
      AfxMessageBox(selection, MB_OK | MB_ICONEXCLAMATION);
      return true;
    case CSelectionReader::Kind::Complete:
      // After a failed import the navigation is still cancelled, and the user can select again.
      if (ImportSelection(selection)) EndDialog(IDOK);
      return true;
  }
  return true;
}

bool CSelectK4QuestionsDlg::ImportSelection(const std::string& escaped) {
  const std::string text = CStaticTools::FromUTF8(CStaticTools::EscapeToAscii(escaped));
  CMarkup xml;
  auto result = std::make_unique<CQuestionnaire>();
  result->AddLanguage(std::make_unique<CLanguage>(static_cast<std::uint32_t>(m_languageId), true));
  std::vector<SServiceQuestion> service;
  bool read = xml.SetDoc(text);
  if (read) {
    // The ids and codes the service gave, before the import renumbers them.
    CMarkup copy(xml);
    CQuestionnaire sent;
    // If this first reading fails, `service` stays empty and the import still goes ahead.
    if (sent.FromXML(copy))
      for (int i = 0; i < sent.GetNbreQuestion(); ++i)
        service.push_back({static_cast<long>(sent.GetQuestion(i).GetCodeQuestion()),
                           sent.GetQuestion(i).GetChaineImportation()});
    read = result->ImportQuestions(xml, 1) >= 0;
  }
  if (!read) {
    const std::string reason = result->GetLastError();
    AfxMessageBox("La s\xC3\xA9lection de questions ne peut pas \xC3\xAAtre lue" +
                      (reason.empty() ? std::string(".") : " : " + reason),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Gives one entry per imported question: extra entries are cut, missing ones get id 0 and an
  // empty code.
  service.resize(static_cast<std::size_t>(result->GetNbreQuestion()));
  // Assigned last, so a failed import leaves an earlier result as it was.
  m_result = std::move(result);
  m_service = std::move(service);
  return true;
}

}  // namespace duvodi::testrun
