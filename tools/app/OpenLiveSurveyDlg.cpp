#include "tools/app/OpenLiveSurveyDlg.h"

#include <wx/choice.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string_view>

#include "nuvcmn/Encryption.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "tools/shell/IniFile.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

// The user's roaming application-data folder: the XDG data folder.
std::string RoamingAppDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

CDialogTemplate LiveSurveyTemplate() {
  using D = COpenLiveSurveyDlg;
  CDialogTemplate t;
  t.id = D::IDD;
  t.caption = "Open live survey";
  t.cx = 260;
  t.cy = 122;
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "RwtWebAPI URL:", 7, 9, 62, 10, 0},
      {D::IDC_URL, CtrlKind::Edit, "", 72, 7, 181, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Login:", 7, 25, 62, 10, 0},
      {D::IDC_LOGIN, CtrlKind::Edit, "", 72, 23, 120, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Mot de passe:", 7, 41, 62, 10, 0},
      {D::IDC_PASSWORD, CtrlKind::Edit, "", 72, 39, 120, 12, ui::kCtrlPassword},
      {D::IDC_CONNECT, CtrlKind::Button, "Connecter", 198, 39, 55, 14, 0},
      {D::IDC_KEEP_PASSWORD, CtrlKind::CheckBox, "Conserver mot de passe", 72, 55, 120, 10, 0},
      {IDC_STATIC, CtrlKind::Static, "Enquêtes:", 7, 75, 62, 10, 0},
      {D::IDC_SURVEYS, CtrlKind::DropList, "", 72, 73, 181, 80, ui::kCtrlDisabled},
      {IDOK, CtrlKind::Button, "OK", 145, 101, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 203, 101, 50, 14, 0},
  };
  return t;
}

}  // namespace

COpenLiveSurveyDlg::COpenLiveSurveyDlg(std::string module, bool downloadContent, bool fetchKeys,
                                       wxWindow* parent)
    : CDialog(LiveSurveyTemplate(), parent),
      m_module(std::move(module)),
      m_downloadContent(downloadContent),
      m_fetchKeys(fetchKeys) {
  CIniFile ini;
  m_address = ini.GetFieldApiUrl();
  m_login = ini.GetFieldApiLogin();
  m_password = ini.GetFieldApiPassword();
  m_keepPassword = m_password.empty() ? 0 : 1;
  MapCommand(IDC_CONNECT, [this] { OnConnect(); });
  // A changed address, login or password needs a new log-in.
  for (int id : {IDC_URL, IDC_LOGIN, IDC_PASSWORD}) MapChange(id, [this] { m_token.clear(); });
}

COpenLiveSurveyDlg::~COpenLiveSurveyDlg() = default;

bool COpenLiveSurveyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!Connect(true)) return true;
  if (wxWindow* list = GetDlgItem(IDC_SURVEYS)) SetInitialFocus(list);
  return false;
}

void COpenLiveSurveyDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_URL, m_address);
  ui::DDX_Text(dx, IDC_LOGIN, m_login);
  ui::DDX_Text(dx, IDC_PASSWORD, m_password);
  ui::DDX_Check(dx, IDC_KEEP_PASSWORD, m_keepPassword);
}

bool COpenLiveSurveyDlg::Connect(bool quiet) {
  if (!m_token.empty()) return true;
  if (m_address.empty()) {
    if (!quiet) AfxMessageBox(6001, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (m_login.empty()) {
    if (!quiet) AfxMessageBox(6002, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  wxBusyCursor wait;
  CRwtWebAPI client(m_address, m_module);
  std::string token;
  if (!client.Login(m_login, m_password, token)) {
    if (!quiet) AfxMessageBox(client.m_lastError, MB_OK | MB_ICONERROR);
    return false;
  }
  m_token = token;
  client.m_token = token;
  std::vector<SurveyTask> tasks;
  if (!client.GetSurveyTasks(tasks)) {
    m_token.clear();
    if (!quiet) AfxMessageBox(client.m_lastError, MB_OK | MB_ICONERROR);
    return false;
  }
  m_tasks = std::move(tasks);
  if (auto* list = Item<wxChoice>(IDC_SURVEYS)) {
    list->Clear();
    for (const SurveyTask& task : m_tasks) {
      list->Append(wxString::FromUTF8(task.name));
      if (task.id == m_taskId) list->SetSelection(static_cast<int>(list->GetCount()) - 1);
    }
    list->Enable(true);
  }
  return true;
}

void COpenLiveSurveyDlg::OnConnect() {
  if (UpdateData(true) && Connect(false)) AfxMessageBox(6003, MB_OK | MB_ICONINFORMATION);
}

void COpenLiveSurveyDlg::OnOK() {
  if (!UpdateData(true) || !Connect(false)) return;
  CIniFile ini;
  ini.SetFieldApiUrl(m_address);
  ini.SetFieldApiLogin(m_login);
  ini.SetFieldApiPassword(m_keepPassword ? m_password : std::string());
  auto* list = Item<wxChoice>(IDC_SURVEYS);
  const int selected = list ? list->GetSelection() : wxNOT_FOUND;
  if (selected == wxNOT_FOUND || static_cast<std::size_t>(selected) >= m_tasks.size()) {
    AfxMessageBox(6009, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const SurveyTask& task = m_tasks[static_cast<std::size_t>(selected)];
  m_taskId = task.id;
  wxBusyCursor wait;
  if (m_downloadContent && !DownloadContent(task.name)) return;
  if (m_fetchKeys) FetchKeys();
  EndDialog(IDOK);
}

std::string COpenLiveSurveyDlg::ContentFolder(const std::string& module,
                                              const std::string& address) {
  std::string host = address;
  for (const char* word : {"https", "http", "/", ":"})
    for (std::size_t at; (at = host.find(word)) != std::string::npos;)
      host.erase(at, std::string(word).size());
  return RoamingAppDataFolder() + "/Nuvra/" + SafeFileName(module) + "/" + SafeFileName(host);
}

std::string COpenLiveSurveyDlg::SafeFileName(const std::string& name) {
  std::string out;
  for (unsigned char c : name)
    out += (c < 32 ||
            std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
               ? '_'
               : static_cast<char>(c);
  // "." and ".." would leave the folder; an empty name would be the folder.
  if (out.empty() || out.find_first_not_of('.') == std::string::npos) out = "_" + out;
  return out;
}

bool COpenLiveSurveyDlg::DownloadContent(const std::string& taskName) {
  CRwtWebAPI client(m_address, m_module, m_token);
  std::vector<std::uint8_t> content;
  if (!client.DownloadSurveyContent(m_taskId, content)) {
    AfxMessageBox(client.m_lastError, MB_OK | MB_ICONERROR);
    return false;
  }
  const std::string folder = ContentFolder(m_module, m_address);
  const std::string path = folder + "/" + SafeFileName(taskName) + ".qex";
  std::string error;
  if (!platform::files::CreateFolders(folder) ||
      !platform::files::WriteFileAtomic(
          path, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()),
          &error)) {
    AfxMessageBox(error.empty() ? "Cannot create the folder " + folder : error,
                  MB_OK | MB_ICONERROR);
    return false;
  }
  m_contentPath = path;
  return true;
}

void COpenLiveSurveyDlg::FetchKeys() {
  std::string privateKey, publicKey;
  if (!CEncryptionKey::GeneratePublicPrivateKeyPairRSA(privateKey, publicKey, true)) {
    AfxMessageBox("No key pair could be made for the database settings.", MB_OK | MB_ICONERROR);
    return;
  }
  CRwtWebAPI client(m_address, m_module, m_token);
  SurveyTaskDatabaseSettings settings;
  if (!client.GetDatabaseSettings(m_taskId, publicKey, settings))
    AfxMessageBox(client.m_lastError, MB_OK | MB_ICONERROR);
  // The keys stay enciphered for our public key; the key object recovers them.
  const auto makeKey = [&](const std::string& text) {
    const std::string bytes = CEncryption::Base64ToByteArray(text);
    return std::make_shared<CEncryptionKey>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size(), privateKey);
  };
  m_connection.clear();
  if (!settings.EncryptionKeyConnectionString.empty()) {
    CEncryption cipher;
    if (cipher.Initialize(makeKey(settings.EncryptionKeyConnectionString), true, false))
      m_connection =
          cipher.DecryptString(CEncryption::Base64ToByteArray(settings.ConnectionString));
    // Said rather than left to a store that later cannot connect.
    if (m_connection.empty()) AfxMessageBox(cipher.GetLastError(), MB_OK | MB_ICONERROR);
  }
  if (!settings.EncryptionKeyRegularQuestions.empty())
    m_regularKey = makeKey(settings.EncryptionKeyRegularQuestions);
  if (!settings.EncryptionKeyAnonymizedQuestions.empty())
    m_anonymizedKey = makeKey(settings.EncryptionKeyAnonymizedQuestions);
}

}  // namespace nuvratools
