// The test run's outside input: the engine's byte stream to the bridge
// (framing, UTF-8, JSON) and the bodies of the pages a browser posts, read
// into a running test interview. The first byte chooses where the stream is
// cut; what the stream holds is the same whole or cut.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestRunFixture.h"
#include "authoring/testrun/engine/BridgeStream.h"
#include "authoring/testrun/engine/LocalRun.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "fuzz/FuzzCheck.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/Questionnaire.h"

namespace {

class FuzzHost : public duvodi::testrun::ITestServerHost {
 public:
  std::unique_ptr<CQuestionnaire> MakeTestQuestionnaire() override {
    return testrun_test::MakeScreenSurvey();
  }
  int GetNextTestInterviewNumber() override { return ++m_counter; }
  void PostUiRequest(int, int) override {}
  void ReportError(const std::string&) override {}
  int m_counter = 0;
};

std::vector<std::string> Objects(std::string_view bytes, std::size_t cut) {
  std::vector<std::string> objects;
  CBridgeStream stream([&](const CDataObject& o) { objects.push_back(o.ToJson()); },
                       [](const std::string&) {});
  stream.Feed(bytes.substr(0, cut));
  stream.Feed(bytes.substr(cut));
  return objects;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);
  NUV_FUZZ_CHECK(Objects(text, cut) == Objects(text, 0));

  // The same bytes as a form posted to an interview standing on its first page.
  static FuzzHost host;
  static duvodi::testrun::CLocalSurveyServer server(host);
  static bool started = [] {
    server.StartDetached([](int, const PageResult&) {});
    server.OnBridgeRequest(1, "GET", "/x?Action=StartSurvey", "");
    return true;
  }();
  (void)started;
  std::string body(text);
  server.OnBridgeRequest(2, "POST", "/x", "Intvw=1&Position=1&" + body);
  server.OnBridgeRequest(3, "POST", "/x", body);

  // And as a page message to the run without a server, over page files.
  static std::string folder = [] {
    char name[] = "/tmp/nuv-fuzz-localrun-XXXXXX";
    const char* made = mkdtemp(name);
    return made ? std::string(made) + "/" : std::string("/tmp/");
  }();
  static duvodi::testrun::CLocalInterviewRun run(
      [] { return testrun_test::MakeScreenSurvey(); }, [] { return 1; },
      {folder, folder, true, nullptr, ""});
  if (!run.GetInterview()) run.OnPageMessage("findidentity");
  run.OnPageMessage(body);
  run.OnPageMessage("Action=NextPage&Position=1&" + body);
  return 0;
}
