// The survey-task web client against the stand-in service on a loopback
// port: the log-in, the tasks, the database settings whose keys and
// connection string decipher with the key pair made here, the download
// with its polling on a replaced clock, the upload's body byte for byte,
// and every failure giving false with its reason instead of an exception.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

#include "LoopbackSurveyService.h"
#include "nuvcmn/Encryption.h"
#include "tools/remote/RwtWebAPI.h"

// The HTTP library's worker threads live until the program ends, and with
// them OpenSSL's per-thread state of a refused handshake; the leak checker
// sees those only from OpenSSL's own frames.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  // LeakSanitizer matches this pattern against the frames of a leak's stack, so one frame inside
  // libcrypto.so is enough to hide the report.
  return "leak:libcrypto.so\n";
}

namespace {

using nuvratools::CRwtWebAPI;
using nuvratools::SurveyTask;
using nuvratools::SurveyTaskDatabaseSettings;
using nuvremote::FromHex;
using nuvremote::json;

// Gives two lower-case digits per byte, high half first, so byte 0xE9 becomes "e9". FromHex turns
// the text back into the bytes. The case matters where the result is compared as text with the
// keys the service wrote.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Read as unsigned, byte 0xFF gives the indexes 15 and 15. A signed char would give a negative
  // index after the shift.
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

class RwtWebAPITest : public ::testing::Test {
 protected:
  // Start() reports a missing tool with GTEST_SKIP and a failure with ASSERT. Both return only
  // from Start(), but GoogleTest then leaves out the test body because they happened during SetUp.
  void SetUp() override { service.Start(); }
  // A client already logged in, its clock moved only by its own waits.
  std::unique_ptr<CRwtWebAPI> Client(const std::string& address = "") {
    auto client =
        std::make_unique<CRwtWebAPI>(address.empty() ? service.Address() : address, "Tools");
    std::string token;
    // EXPECT and not ASSERT, since an ASSERT returns without a value and this method has to return
    // the client. A refused log-in therefore still hands back a client, with whatever token came
    // out.
    EXPECT_TRUE(client->Login("nuv", "s\"3\\cret", token)) << client->m_lastError;
    client->m_token = token;
    // Both callbacks hold the fixture's address, so a client must not outlive its test. The tests
    // keep theirs in local variables, which go before the fixture does.
    client->m_tickCount = [this] { return now; };
    // Nothing sleeps here: a wait moves the clock forward by its length and is counted, so a time
    // limit of a minute is reached at once and the totals are exact.
    client->m_wait = [this](int ms) {
      now += static_cast<std::uint64_t>(ms);
      ++waits;
    };
    return client;
  }
  nuvremote::LoopbackSurveyService service;
  // Starts away from zero, so a check on the elapsed time has to add this start, as 5000 + 61000
  // does for the content that is never ready.
  std::uint64_t now = 5000;
  int waits = 0;
};

TEST_F(RwtWebAPITest, LogInListTasksAndFetchTheKeysOfATask) {
  // A base address with a path keeps it before every operation's path.
  service.Config()["prefix"] = "/api/v2";
  service.Config()["no_anonymized"] = true;
  // Config() changes only the copy in memory; the service learns of it through the file written
  // here. It has to come before Client(), whose log-in already goes to the prefixed path.
  service.WriteConfig();
  auto client = Client(service.Address() + "/api/v2");
  EXPECT_EQ(client->m_token, "tok-81f");
  std::vector<SurveyTask> tasks;
  ASSERT_TRUE(client->GetSurveyTasks(tasks)) << client->m_lastError;
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].id, 42);
  EXPECT_EQ(tasks[0].name, "Zèbre café");
  EXPECT_EQ(tasks[1].id, 7);
  // An account without tasks: an empty list, and true.
  service.Config()["tasks"] = json::array();
  service.WriteConfig();
  std::vector<SurveyTask> none;
  EXPECT_TRUE(client->GetSurveyTasks(none)) << client->m_lastError;
  EXPECT_TRUE(none.empty());

  std::string privateKey, publicKey;
  // The pair is made for this run. Only the public half is passed to the client; the private half
  // stays in the test to open the keys that come back.
  ASSERT_TRUE(CEncryptionKey::GeneratePublicPrivateKeyPairRSA(privateKey, publicKey, true));
  SurveyTaskDatabaseSettings settings;
  ASSERT_TRUE(client->GetDatabaseSettings(42, publicKey, settings)) << client->m_lastError;
  EXPECT_EQ(settings.DataEncryptionType, 2);
  EXPECT_EQ(settings.NonEncryptedQuestionIds, (std::set<std::int32_t>{1, 3}));
  EXPECT_TRUE(settings.EncryptionKeyAnonymizedQuestions.empty());  // null in the reply
  // Read after the settings were fetched, because the file holds the clear keys belonging to the
  // last settings reply.
  const json keys = service.Keys();
  // Undoes the two layers of a key in the reply: the Base64 text first, then the RSA encipherment
  // with the private key. GetKey() then gives the clear bytes to compare with the service's own.
  const auto key = [&](const std::string& text) {
    const std::string bytes = CEncryption::Base64ToByteArray(text);
    return std::make_shared<CEncryptionKey>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size(), privateKey);
  };
  auto connectionKey = key(settings.EncryptionKeyConnectionString);
  EXPECT_EQ(Hex(connectionKey->GetKey()), keys["connection"]);
  EXPECT_EQ(Hex(key(settings.EncryptionKeyRegularQuestions)->GetKey()), keys["regular"]);
  CEncryption cipher;
  // The connection string is enciphered with the key just recovered, so deciphering it shows that
  // the key works as well as matches.
  ASSERT_TRUE(cipher.Initialize(connectionKey, true, false)) << cipher.GetLastError();
  EXPECT_EQ(cipher.DecryptString(CEncryption::Base64ToByteArray(settings.ConnectionString)),
            "Driver=SQLite3;Database=/live/survey.db");

  const std::vector<json> seen = service.Requests();
  // The log-in, the list with two tasks, the empty list and the settings, in that order; the
  // indexes below rely on it.
  ASSERT_EQ(seen.size(), 4u);
  // The log-in: no session header; its body valid JSON in the service's order.
  EXPECT_EQ(seen[0]["method"], "POST");
  EXPECT_EQ(seen[0]["path"], "/api/v2/Session");
  EXPECT_TRUE(seen[0]["auth"].is_null());
  EXPECT_EQ(seen[0]["type"], "application/json");
  // Compared as text and not as parsed JSON, so the order of the members and the escaping of the
  // quote and the backslash in the password are checked too.
  EXPECT_EQ(FromHex(seen[0]["body"]),
            R"({"username":"nuv","password":"s\"3\\cret","module":"Tools","AllowKeepAlive":true})");
  EXPECT_EQ(seen[1]["path"],
            "/api/v2/SurveyTasks?settings=%7BAppointmentSettings:false,CallResultSettings:false,"
            "CallbackOptions:false,DialingSettings:false,ListsSettings:false,ObjectState:false%7D");
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i]["auth"], "Bearer tok-81f");
  // Only the start of the path is compared, because the public key that follows differs from run
  // to run.
  EXPECT_EQ(seen[3]["path"].get<std::string>().rfind(
                "/api/v2/SurveyTasks/42/DatabaseSettings?RSAPublicKey=", 0),
            0u);
}

TEST_F(RwtWebAPITest, TheDownloadPollsUntilTheContentIsReady) {
  std::string content = "QEX\0\x01\xff";
  content += std::string(300000, 'z');
  service.SetContent(content);
  service.Config()["ready_after"] = 3;
  service.WriteConfig();
  auto client = Client();
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(client->DownloadSurveyContent(42, bytes)) << client->m_lastError;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
  // With ready_after at 3 the polls and waits alternate: poll, wait, poll, wait, poll. Three
  // status requests thus need two waits, and none follows the successful poll.
  EXPECT_EQ(waits, 2);
  std::vector<std::string> paths;
  for (const json& r : service.Requests()) paths.push_back(r["path"]);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "/Session", "/SurveyTasks/42/Content", "/Files/Requests/req-42/Status",
                       "/Files/Requests/req-42/Status", "/Files/Requests/req-42/Status",
                       "/Files/Requests/req-42/Download"}));
  // Ready at the first poll: no wait at all.
  waits = 0;
  service.Config()["ready_after"] = 1;
  service.Config()["data_token"] = "req-fresh";
  service.WriteConfig();
  ASSERT_TRUE(client->DownloadSurveyContent(7, bytes)) << client->m_lastError;
  EXPECT_EQ(waits, 0);
}

TEST_F(RwtWebAPITest, AContentNeverReadyEndsAfterSixtyOneSeconds) {
  service.Config()["ready_after"] = -1;
  service.WriteConfig();
  auto client = Client();
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(client->DownloadSurveyContent(42, bytes));
  EXPECT_EQ(client->m_lastError, "Download took too long");
  EXPECT_EQ(now, 5000u + 61000u);
  // 305 waits adding up to 61000 ms make 200 ms a wait.
  EXPECT_EQ(waits, 305);
  EXPECT_TRUE(bytes.empty());
  // The last request is still a status poll, so giving up does not try the download.
  EXPECT_EQ(service.Requests().back()["path"], "/Files/Requests/req-42/Status");
}

TEST_F(RwtWebAPITest, TheUploadSendsItsBodyByteForByte) {
  service.Config()["warnings"] = "Question Q3 changed type";
  service.WriteConfig();
  auto client = Client();
  // The clock's value ends up in the file name of the upload, here UpdateSurvey42_1234.qex, so it
  // is set just before the call.
  now = 1234;
  // The length is given because the first byte is zero: without it the string would end there and
  // be empty. The 14 bytes become 20 Base64 characters, the last one padding.
  const std::string content("\x00\x01QEX\xff\xfe\x80 est\xc3\xa9", 14);
  std::string warnings;
  ASSERT_TRUE(client->UploadSurveyContent(42, reinterpret_cast<const std::uint8_t*>(content.data()),
                                          content.size(), true, warnings))
      << client->m_lastError;
  EXPECT_EQ(warnings, "Question Q3 changed type");
  now = 1300;
  // A size of zero is a valid upload, and the later clock gives it another file name.
  ASSERT_TRUE(client->UploadSurveyContent(42, reinterpret_cast<const std::uint8_t*>(content.data()),
                                          0, false, warnings));
  const std::vector<json> seen = service.Requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1]["method"], "PUT");
  EXPECT_EQ(seen[1]["path"], "/SurveyTasks/42/Content?ignoreWarnings=true");
  EXPECT_EQ(seen[1]["type"], "multipart/mixed; boundary=\"40c6af67-706e-43ca-b990-66cc35a05e0f\"");
  // The whole body is fixed, down to the closing boundary, which has no line break after it.
  EXPECT_EQ(FromHex(seen[1]["body"]),
            "--40c6af67-706e-43ca-b990-66cc35a05e0f\r\n"
            "Content-Disposition: attachement; FileName=UpdateSurvey42_1234.qex\r\n"
            "Content-Type: application/octet-stream\r\n"
            "Content-Transfer-Encoding: base64\r\n\r\n"
            "AAFRRVj//oAgZXN0w6k=\r\n"
            "--40c6af67-706e-43ca-b990-66cc35a05e0f--");
  EXPECT_EQ(seen[2]["path"], "/SurveyTasks/42/Content?ignoreWarnings=false");
  EXPECT_NE(FromHex(seen[2]["body"]).find("FileName=UpdateSurvey42_1300.qex\r\n"),
            std::string::npos);
}

// A port nobody listens on.
int ClosedPort() {
  // Port 0, left by the zeroed address, lets the system choose a free port. getsockname reads
  // which one it was, and the socket is closed without ever listening.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  // The socket address holds the port in network byte order, while the URL needs the plain number.
  return ntohs(a.sin_port);
}

TEST_F(RwtWebAPITest, EveryFailureIsFalseWithItsReason) {
  // One row is one fault: the path it strikes, the call that meets it, and a piece of the message
  // expected in m_lastError.
  struct Case {
    const char* name;
    const char* faultPath;  // the service's path that misbehaves
    const char* fault;
    int step;  // 0 tasks, 1 settings, 2 download
    const char* error;
  } cases[] = {
      {"status 500", "/SurveyTasks", "500", 0, "Internal Server Error"},
      {"not JSON", "/SurveyTasks", "nonjson", 0, "is not JSON (text/html)"},
      {"broken JSON", "/SurveyTasks", "badjson", 0, "is not JSON:"},
      {"nested without end", "/SurveyTasks", "deep", 0, "Nesting too deep"},
      {"wrong type", "/SurveyTasks", "wrongtype", 0, "The member Response is not an array"},
      {"missing members", "/SurveyTasks/42/DatabaseSettings", "missing", 1,
       "Key not found: Response.DataEncryptionType"},
      {"missing token", "/SurveyTasks/42/Content", "missing", 2,
       "Key not found: Response.DataToken"},
      {"oversized download", "/Files/Requests/req-42/Download", "oversize", 2,
       "is too large (4294967296 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The inner pair makes a JSON object with one member, path to fault. Assigning it replaces the
    // fault of the row before, so the log-in in Client() still succeeds.
    service.Config()["faults"] = {{c.faultPath, c.fault}};
    service.WriteConfig();
    auto client = Client();
    std::vector<SurveyTask> tasks;
    SurveyTaskDatabaseSettings settings;
    std::vector<std::uint8_t> bytes;
    const bool ok = c.step == 0   ? client->GetSurveyTasks(tasks)
                    : c.step == 1 ? client->GetDatabaseSettings(42, "key", settings)
                                  : client->DownloadSurveyContent(42, bytes);
    EXPECT_FALSE(ok);
    EXPECT_NE(client->m_lastError.find(c.error), std::string::npos) << client->m_lastError;
    // A failed call must leave its output empty. The two outputs the row does not use are empty
    // anyway, so one check serves all three calls.
    EXPECT_TRUE(tasks.empty() && bytes.empty() && settings.ConnectionString.empty());
  }
  // This reaches the service only with the next WriteConfig(), together with the empty token.
  service.Config()["faults"] = json::object();

  // An empty request token.
  service.Config()["data_token"] = "";
  service.WriteConfig();
  auto client = Client();
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(client->DownloadSurveyContent(42, bytes));
  EXPECT_FALSE(client->m_lastError.empty());

  // A log-in refused, and a log-in reply without its token.
  CRwtWebAPI refused(service.Address(), "Tools");
  std::string token;
  // Built directly and not by Client(), which expects its log-in to succeed. The same object is
  // used again below, so its second error must replace the first.
  EXPECT_FALSE(refused.Login("nuv", "wrong", token));
  EXPECT_EQ(refused.m_lastError, "Unauthorized");
  service.Config()["faults"] = {{"/Session", "missing"}};
  service.WriteConfig();
  EXPECT_FALSE(refused.Login("nuv", "s\"3\\cret", token));
  EXPECT_EQ(refused.m_lastError, "Key not found: Response.Token");
  EXPECT_TRUE(token.empty());

  // Nobody listening: the log-in and a GET alike.
  CRwtWebAPI nobody("http://127.0.0.1:" + std::to_string(ClosedPort()), "Tools", "tok");
  EXPECT_FALSE(nobody.Login("nuv", "x", token));
  EXPECT_EQ(nobody.m_lastError, "Exception during POST - missing http?");
  std::vector<SurveyTask> tasks;
  EXPECT_FALSE(nobody.GetSurveyTasks(tasks));
  // Only the prefix is compared for GET and PUT, with the rest of the message left open; the POST
  // message above is compared whole.
  EXPECT_EQ(nobody.m_lastError.rfind("Exception during GET - ", 0), 0u) << nobody.m_lastError;
  std::string warnings;
  EXPECT_FALSE(nobody.UploadSurveyContent(42, reinterpret_cast<const std::uint8_t*>("x"), 1, false,
                                          warnings));
  EXPECT_EQ(nobody.m_lastError.rfind("Exception during PUT - ", 0), 0u) << nobody.m_lastError;
}

TEST_F(RwtWebAPITest, PasswordsTravelOnlyOverTls) {
  // Refused before any connection: nothing reaches the outside address.
  for (const char* address :
       {"http://survey.example.com/api", "HTTP://10.0.0.8:8080", "http://127.0.0.1.example.com",
        "http://localhost.example.com:80", "ftp://127.0.0.1"}) {
    SCOPED_TRACE(address);
    CRwtWebAPI client(address, "Tools");
    std::string token;
    EXPECT_FALSE(client.Login("nuv", "s\"3\\cret", token));
    EXPECT_NE(client.m_lastError.find(
                  std::string(address).rfind("ftp", 0) == 0 ? "not a web address" : "https://"),
              std::string::npos)
        << client.m_lastError;
  }
  service.ClearRequests();
  // A loopback address may be plain.
  CRwtWebAPI local("http://127.0.0.1:" + std::to_string(service.Port()), "Tools");
  std::string token;
  EXPECT_TRUE(local.Login("nuv", "s\"3\\cret", token)) << local.m_lastError;
  // So may localhost by name; whether the machine resolves that name is its
  // own business, so only the refusal is checked.
  CRwtWebAPI named("http://localhost:" + std::to_string(service.Port()), "Tools");
  named.Login("nuv", "s\"3\\cret", token);
  EXPECT_EQ(named.m_lastError.find("https://"), std::string::npos) << named.m_lastError;
}

// Does not use the fixture, whose SetUp would start the service without TLS.
TEST(RwtWebAPITls, ACertificateNobodyTrustsIsRefused) {
  nuvremote::LoopbackSurveyService service;
  service.Start(true);
  // A skip or a fatal failure inside Start() returns only from Start(). Outside SetUp the test
  // body runs on, so it has to stop itself here.
  if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure()) return;
  CRwtWebAPI client(service.Address("https"), "Tools");
  std::string token;
  EXPECT_FALSE(client.Login("nuv", "s\"3\\cret", token));
  EXPECT_FALSE(client.m_lastError.empty());
  EXPECT_TRUE(token.empty());
  EXPECT_TRUE(service.Requests().empty());  // the handshake failed: no request was read
}

}  // namespace
