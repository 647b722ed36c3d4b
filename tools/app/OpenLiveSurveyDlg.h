// "Open live survey" (template 6000): the survey-task web service's
// address, login and password, Connect, one of the account's survey tasks;
// OK downloads the task's content into the application-data folder and
// fetches the live database's connection and keys, enciphered for a key
// pair made for this one OK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/remote/RwtWebAPI.h"

class CEncryptionKey;

namespace nuvratools {

class COpenLiveSurveyDlg : public platform::ui::CDialog {
 public:
  enum : int {
    IDD = 6000,
    IDC_URL = 6003,
    IDC_CONNECT = 6004,
    IDC_LOGIN = 6005,
    IDC_PASSWORD = 6006,
    IDC_SURVEYS = 6007,
    IDC_KEEP_PASSWORD = 6008
  };
  COpenLiveSurveyDlg(std::string module, bool downloadContent, bool fetchKeys,
                     wxWindow* parent = nullptr);
  ~COpenLiveSurveyDlg() override;

  // Logs in and lists the tasks unless a session is held; `quiet` shows no
  // message (the first attempt when the dialog opens).
  bool Connect(bool quiet);

  // The folder the content of the service at `address` is downloaded to.
  static std::string ContentFolder(const std::string& module, const std::string& address);
  // A task name as one file-name component.
  static std::string SafeFileName(const std::string& name);

  std::string m_module;
  bool m_downloadContent, m_fetchKeys;
  std::string m_address, m_login, m_password;
  int m_keepPassword = 0;
  std::string m_token;
  std::int32_t m_taskId = -1;
  // Results after OK.
  std::string m_contentPath, m_connection;
  std::shared_ptr<CEncryptionKey> m_regularKey, m_anonymizedKey;
  const std::vector<SurveyTask>& Tasks() const { return m_tasks; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;

 private:
  void OnConnect();
  bool DownloadContent(const std::string& taskName);
  void FetchKeys();
  std::vector<SurveyTask> m_tasks;  // in the list's order
};

}  // namespace nuvratools
