// CRwtWebAPI: the client of the survey-task web service (log-in, the
// account's survey tasks, a task's database settings with its keys
// enciphered for our public key, the download and upload of a task's
// content). Every call answers true or false with the reason in
// m_lastError; no exception leaves the client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace web::json {
class value;
}

namespace nuvratools {

struct SurveyTaskDatabaseSettings {
  std::int32_t DataEncryptionType = 0;
  std::set<std::int32_t> NonEncryptedQuestionIds;
  std::string EncryptionKeyConnectionString;
  std::string ConnectionString;
  std::string EncryptionKeyRegularQuestions;
  std::string EncryptionKeyAnonymizedQuestions;
};

struct SurveyTask {
  std::int32_t id = 0;
  std::string name;
};

class CRwtWebAPI {
 public:
  CRwtWebAPI();
  CRwtWebAPI(std::string baseAddress, std::string module);
  CRwtWebAPI(std::string baseAddress, std::string module, std::string token);
  virtual ~CRwtWebAPI();

  // One request each, on a client built for it on the base address; the
  // path (with its query) follows the base address's own path.
  bool PostJson(const std::string& path, const std::string& body, web::json::value& out);
  bool GetJson(const std::string& path, web::json::value& out);
  bool GetBytes(const std::string& path, std::vector<std::uint8_t>& out);
  bool PutBody(const std::string& path, const std::vector<std::uint8_t>& body,
               const std::string& contentType, web::json::value& out);

  bool Login(const std::string& user, const std::string& password, std::string& token);
  bool GetSurveyTasks(std::vector<SurveyTask>& tasks);
  bool GetDatabaseSettings(std::int32_t taskId, const std::string& publicKey,
                           SurveyTaskDatabaseSettings& settings);
  bool DownloadSurveyContent(std::int32_t taskId, std::vector<std::uint8_t>& content);
  bool UploadSurveyContent(std::int32_t taskId, const std::uint8_t* bytes, std::size_t count,
                           bool ignoreWarnings, std::string& warnings);

  std::string m_baseAddress;
  std::string m_module;
  std::string m_token;
  std::string m_lastError;

  // The millisecond clock of the download's wait and the pause between its
  // polls (the steady clock and a sleep unless replaced).
  std::function<std::uint64_t()> m_tickCount;
  std::function<void(int milliseconds)> m_wait;
  // No reply body beyond this is read: a content is a questionnaire file.
  std::size_t m_maxReplyBytes = kMaxReplyBytes;
  static constexpr std::size_t kMaxReplyBytes = std::size_t{256} << 20;
  // How long the content may take to become ready.
  static constexpr std::uint64_t kDownloadWaitMs = 61000;

 private:
  struct Reply;
  bool Send(const char* method, const std::string& path, const std::vector<std::uint8_t>* body,
            const std::string& contentType, Reply& reply);
  bool CheckAddress();
  bool ParseJson(const std::string& path, const Reply& reply, web::json::value& out);
};

}  // namespace nuvratools
