// The bridge against a fake engine: framing, split characters, several
// objects in one read, invalid requests, restarts, the token, the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "TestRunFixture.h"
#include "authoring/testrun/engine/EngineBridge.h"
#include "nuvcmn/DataObject.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using namespace testrun_test;

std::string BridgeBase64(const std::string& bytes) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                 (unsigned char)bytes[i + 2];
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], t[v & 63]};
  }
  if (i + 1 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16;
    out += {t[v >> 18], t[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    out += {t[v >> 18], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
  }
  return out;
}

std::vector<CDataObject> BridgeReadLog(const std::string& path) {
  std::vector<CDataObject> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    CDataObject o;
    if (CDataObject::FromJson(line, o)) lines.push_back(o);
  }
  return lines;
}

struct BridgeRecorder {
  std::mutex m;
  std::vector<std::pair<int, std::string>> errors;
  std::vector<std::tuple<int, std::string, std::string, std::string>> requests;
  int ready = 0;
  std::size_t ErrorCount() {
    std::lock_guard l(m);
    return errors.size();
  }
  std::size_t RequestCount() {
    std::lock_guard l(m);
    return requests.size();
  }
  bool HasError(int code) {
    std::lock_guard l(m);
    for (auto& e : errors)
      if (e.first == code) return true;
    return false;
  }
};

struct EngineBridgeTest : ::testing::Test {
  nuvtest::CTempFolder temp;
  BridgeRecorder rec;
  std::string log = temp.File("log.txt");
  void SetUp() override {
    if (!HaveNode()) GTEST_SKIP() << "node or the checkout is missing";
    setenv("FAKE_LOG", log.c_str(), 1);
    setenv("FAKE_STATE", temp.File("state").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("FAKE_MODE");
    unsetenv("FAKE_CHUNKS");
  }
  std::unique_ptr<CEngineBridge> Make(int socketPort = 43100, int webPort = 43500,
                                      std::string name = "S%20x") {
    auto b = std::make_unique<CEngineBridge>(name, std::vector<std::string>{"/r1/"},
                                             std::vector<std::string>{"/s1/"}, "node",
                                             FakeEngineScript(), socketPort, webPort);
    return b;
  }
  void Start(CEngineBridge& b) {
    b.Start(
        [this](int code, const std::string& msg) {
          std::lock_guard l(rec.m);
          rec.errors.push_back({code, msg});
        },
        [this](int, int) {
          std::lock_guard l(rec.m);
          ++rec.ready;
        },
        [this](int id, const std::string& method, const std::string& url,
               const std::string& params) {
          std::lock_guard l(rec.m);
          rec.requests.push_back({id, method, url, params});
        });
  }
  std::vector<CDataObject> Inits() {
    std::vector<CDataObject> inits;
    for (auto& o : BridgeReadLog(log))
      if (o.GetString("command") == "init") inits.push_back(o);
    return inits;
  }
};

TEST_F(EngineBridgeTest, ObjectsAreFramedSplitCharactersJoinAndSeveralObjectsOfOneReadAreAllRead) {
  // "é" is cut between its two bytes across two writes; the second write
  // holds the end of that object and two more.
  std::string first =
      std::string("{\"event\":\"request\",\"id\":1,\"method\":\"GET\",\"url\":\"/x?v=") + "\xC3";
  std::string second =
      std::string("\xA9\",\"params\":\"\"}") + '\0' +
      "{\"event\":\"request\",\"id\":2,\"method\":\"POST\",\"url\":\"/y\",\"params\":\"a=1\"}" +
      '\0' + "{\"event\":\"request\",\"id\":3,\"method\":\"GET\",\"url\":\"/z\"}" + '\0' +
      "{\"event\":\"Ready\"}" + '\0' +
      "{\"event\":\"request\",\"id\":4,\"method\":\"GET\",\"url\":\"/w\",\"params\":\"\"}" + '\0' +
      "{\"event\":\"ready\"}" + '\0';
  setenv("FAKE_MODE", "script", 1);
  setenv("FAKE_CHUNKS",
         ("[\"" + BridgeBase64(first) + "\",\"" + BridgeBase64(second) + "\"]").c_str(), 1);
  auto b = Make();
  EXPECT_FALSE(b->SendPrint(1, "text/html", "x", 200)) << "not started";
  Start(*b);
  ASSERT_TRUE(WaitFor([&] { return rec.ready > 0; })) << "no ready";
  ASSERT_EQ(rec.RequestCount(), 3u);
  EXPECT_EQ(std::get<2>(rec.requests[0]), "/x?v=\xC3\xA9");
  EXPECT_EQ(std::get<0>(rec.requests[1]), 2);
  EXPECT_EQ(std::get<3>(rec.requests[1]), "a=1");
  EXPECT_EQ(std::get<0>(rec.requests[2]), 4)
      << "the request without params is refused, the next one read";
  EXPECT_TRUE(rec.HasError(10));
  EXPECT_EQ(rec.ready, 1) << "\"Ready\" is not \"ready\"";

  // init as the engine read it.
  auto inits = Inits();
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].GetString("surveyName"), "S%20x");
  EXPECT_EQ(inits[0].GetInteger("webport"), b->GetWebPort());
  EXPECT_EQ(inits[0].GetString("baseUrl"),
            "http://localhost:" + std::to_string(b->GetWebPort()) + "/design/cgi-bin/NuvraExt.dll");
  ASSERT_NE(inits[0].GetMember("resourcesPaths"), nullptr);
  EXPECT_EQ(inits[0].GetMember("resourcesPaths")->GetItem(0).AsString(), "/r1/");
  EXPECT_EQ(inits[0].GetMember("scriptsPaths")->GetItem(0).AsString(), "/s1/");

  // Answers from two threads arrive whole and in order per thread.
  std::thread other([&] {
    for (int i = 0; i < 50; ++i) b->SendRedirect(1000 + i, "NuvraExt.dll?x=" + std::to_string(i));
  });
  for (int i = 0; i < 50; ++i)
    b->SendPrint(i, "text/html; charset=utf-8", std::string(3000, 'a' + i % 26), 200);
  other.join();
  ASSERT_TRUE(WaitFor([&] { return BridgeReadLog(log).size() >= 101; }));
  int prints = 0, redirects = 0;
  for (auto& o : BridgeReadLog(log)) {
    if (o.GetString("command") == "print") {
      EXPECT_EQ(o.GetInteger("id"), prints);
      EXPECT_EQ(o.GetString("message"), std::string(3000, 'a' + prints % 26));
      ++prints;
    } else if (o.GetString("command") == "redirect") {
      EXPECT_EQ(o.GetInteger("id"), 1000 + redirects);
      ++redirects;
    }
  }
  EXPECT_EQ(prints, 50);
  EXPECT_EQ(redirects, 50);
}

// Binds a socket to 127.0.0.1:port, listening or not; false when the port is
// taken (on a loaded machine any port may be the local end of a connection).
bool BridgeHoldPort(boost::asio::ip::tcp::acceptor& a, int port, bool listen) {
  namespace ip = boost::asio::ip;
  boost::system::error_code ec;
  if (a.is_open()) a.close(ec);
  a.open(ip::tcp::v4(), ec);
  if (!ec) a.bind({ip::address_v4::loopback(), static_cast<unsigned short>(port)}, ec);
  if (!ec && listen) a.listen(boost::asio::socket_base::max_listen_connections, ec);
  return !ec;
}

// The first port from `from` that the probe calls free and that this test
// could bind; -1 when none within a bounded search.
int BridgeHoldFreePort(boost::asio::ip::tcp::acceptor& a, int from, bool listen) {
  for (int attempt = 0; attempt < 64; ++attempt, ++from) {
    from = CEngineBridge::FindFreePort(from);
    if (from < 0) return -1;
    if (BridgeHoldPort(a, from, listen)) return from;
  }
  return -1;
}

TEST_F(EngineBridgeTest, ATakenPortIsPassedOverAndTheEngineIsToldTheOneTaken) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor taken(io);
  int port = BridgeHoldFreePort(taken, 43200, true);
  ASSERT_GT(port, 0);
  auto b = Make(port);
  Start(*b);
  ASSERT_TRUE(WaitFor([&] { return rec.ready > 0; }));
  EXPECT_GT(b->GetSocketPort(), port);
  EXPECT_EQ(CEngineBridge::FindFreePort(70000), -1);
}

// A port bound but not listening looks free to the probe; its bind fails,
// and the bridge goes on to the next port instead of ending with error 5.
TEST_F(EngineBridgeTest, APortThatLooksFreeButRefusesTheBindIsPassedOver) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor bound(io);
  int port = BridgeHoldFreePort(bound, 43250, false);
  ASSERT_GT(port, 0);
  ASSERT_EQ(CEngineBridge::FindFreePort(port), port) << "nothing listens there";
  auto b = Make(port);
  Start(*b);
  ASSERT_TRUE(WaitFor([&] { return rec.ready > 0 || rec.ErrorCount() > 0; }));
  EXPECT_EQ(rec.ErrorCount(), 0u);
  EXPECT_EQ(rec.ready, 1);
  EXPECT_GT(b->GetSocketPort(), port);
}

TEST_F(EngineBridgeTest, NoPortLeftIsErrorFourAndNoEngine) {
  auto b = Make(65535);
  Start(*b);
  ASSERT_TRUE(WaitFor([&] { return rec.ErrorCount() > 0; }));
  EXPECT_TRUE(rec.HasError(4));
  EXPECT_EQ(b->GetEngineStarts(), 0);
  EXPECT_TRUE(WaitFor([&] { return !b->IsRunning(); })) << "the thread ended";
}

TEST_F(EngineBridgeTest, AnEngineThatEndsIsStartedAgainAndGetsAFreshlySearchedWebPort) {
  setenv("FAKE_MODE", "exit-once", 1);
  // Rarely another socket of the machine has the web port as its local end,
  // so this test cannot hold it: then the run is made again further on.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::remove(log.c_str());
    std::remove(temp.File("state").c_str());
    rec.ready = 0;
    auto b = Make(43300, 43600 + 40 * attempt);
    Start(*b);
    ASSERT_TRUE(WaitFor([&] { return rec.ready > 0; }));
    EXPECT_EQ(b->GetEngineStarts(), 2);
    auto inits = Inits();
    ASSERT_EQ(inits.size(), 2u);
    EXPECT_TRUE(b->IsRunning());
    // The web port of the first engine is held now: the next search passes it.
    boost::asio::io_context io;
    int held = b->GetWebPort();
    boost::asio::ip::tcp::acceptor taken(io);
    if (!BridgeHoldPort(taken, held, true)) continue;
    kill(b->GetEnginePid(), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return Inits().size() == 3; }));
    EXPECT_GT(Inits()[2].GetInteger("webport"), held);
    return;
  }
  FAIL() << "no web port could be held";
}

TEST_F(EngineBridgeTest, ACrashLoopingEngineIsGivenUpWithErrorNine) {
  setenv("FAKE_MODE", "crash", 1);
  auto b = Make(43400);
  b->SetRestartLimit(2, std::chrono::milliseconds(60000));
  Start(*b);
  ASSERT_TRUE(WaitFor([&] { return rec.HasError(9); }));
  EXPECT_FALSE(b->IsRunning());
  EXPECT_EQ(b->GetEngineStarts(), 3) << "the first start and two restarts";
  EXPECT_FALSE(b->SendPrint(1, "text/html", "x", 200));
}

TEST_F(EngineBridgeTest, AConnectionWithoutTheTokenIsClosedBeforeInit) {
  setenv("FAKE_MODE", "wrong-token", 1);
  auto b = Make(43450);
  b->SetRestartLimit(1, std::chrono::milliseconds(60000));
  Start(*b);
  ASSERT_TRUE(WaitFor([&] {
    for (auto& o : BridgeReadLog(log))
      if (o.GetBool("closed")) return true;
    return false;
  }));
  EXPECT_TRUE(Inits().empty());
  // Nor does anyone else on this machine get the survey by connecting.
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket s(io);
  s.connect(
      {boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(b->GetSocketPort())});
  std::string hello =
      std::string(
          "{\"event\":\"request\",\"id\":1,\"method\":\"GET\",\"url\":\"/\",\"params\":\"\"}") +
      '\0';
  boost::asio::write(s, boost::asio::buffer(hello));
  char c;
  boost::system::error_code ec;
  std::size_t n = s.read_some(boost::asio::buffer(&c, 1), ec);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(ec) << "closed without a word";
  EXPECT_EQ(rec.RequestCount(), 0u);

  // Closed connections leave the watch list: more of them than it holds
  // never make it full.
  for (int i = 0; i < CEngineBridge::kMaxConnections + 10; ++i) {
    boost::asio::ip::tcp::socket one(io);
    one.connect(
        {boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(b->GetSocketPort())});
    boost::asio::write(one, boost::asio::buffer(hello));
    boost::system::error_code e;
    one.read_some(boost::asio::buffer(&c, 1), e);
    ASSERT_TRUE(e) << "connection " << i << " was not closed";
  }
  EXPECT_FALSE(rec.HasError(7));
}

// A probe on the bridge's port: tokenless, garbage and silent connections,
// more of them than the bridge keeps at once. None reaches the user (no
// error callback, so no dialog), each is closed within a second with a log
// line, and the real engine, started again meanwhile, still connects.
TEST_F(EngineBridgeTest, UnprovenPeersAreDroppedSilentlyAndTheEngineStillConnects) {
  // What the test process held before the bridge (from whoever started it).
  std::set<std::string> before;
  {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
      const auto target = std::filesystem::read_symlink(entry.path(), ec);
      if (!ec) before.insert(target.string());
    }
  }
  auto b = Make(43700, 44100);
  std::mutex logLock;
  std::vector<std::string> lines;
  b->SetLog([&](const std::string& line) {
    std::lock_guard l(logLock);
    lines.push_back(line);
  });
  Start(*b);
  ASSERT_TRUE(WaitFor([&] { return rec.ready > 0; }));
  namespace asio = boost::asio;
  asio::io_context io;
  const asio::ip::tcp::endpoint bridge{asio::ip::address_v4::loopback(),
                                       static_cast<unsigned short>(b->GetSocketPort())};
  auto closedWithin = [](asio::ip::tcp::socket& s, int ms) {
    // The bridge closes: a read ends with an error (or nothing) in time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    s.non_blocking(true);
    for (;;) {
      char c;
      boost::system::error_code e;
      const std::size_t n = s.read_some(asio::buffer(&c, 1), e);
      if (e != asio::error::would_block) return e && n == 0;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  const std::string tokenless = std::string("{\"event\":\"hello\",\"token\":\"guess\"}") + '\0';
  const std::string garbage = std::string("\x01\x02}{not json at all\xff") + '\0';
  for (const std::string& bytes : {tokenless, garbage, std::string()}) {
    asio::ip::tcp::socket s(io);
    s.connect(bridge);
    if (!bytes.empty()) asio::write(s, asio::buffer(bytes));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(closedWithin(s, 1500))
        << "closed: " << (bytes.empty() ? "silent" : bytes.substr(0, 12));
    EXPECT_LE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));
  }
  // The program holds descriptors a child could inherit: a lock file as
  // Duvodi's autosave keeps, a file and a socket opened inheritable.
  nuvtest::CTempFolder held;
  platform::files::CInstanceLock lock;
  ASSERT_TRUE(lock.Acquire(held.File("Duvodi-probe.lock")));
  const int inheritableFile = ::open(held.File("open.txt").c_str(), O_WRONLY | O_CREAT, 0600);
  const int inheritableSocket = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(inheritableFile, 0);
  ASSERT_GE(inheritableSocket, 0);
  // A flood of silent connections, while the engine is lost and comes back.
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> flood;
  const int startsBefore = b->GetEngineStarts();
  kill(b->GetEnginePid(), SIGKILL);
  for (int i = 0; i < CEngineBridge::kMaxConnections + CEngineBridge::kMaxUnproven; ++i) {
    flood.push_back(std::make_unique<asio::ip::tcp::socket>(io));
    flood.back()->connect(bridge);
  }
  EXPECT_TRUE(WaitFor([&] { return b->GetEngineStarts() > startsBefore && rec.ready > 1; }))
      << "the engine connects again through the flood";
  // The engine started again keeps 0 to 2 and its bridge socket, nothing
  // of the bridge's process: no socket of it (the listening one, the
  // peers'), no file it has open, even those opened inheritable.
  auto links = [](pid_t pid) {
    std::map<int, std::string> targets;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
      const auto target = std::filesystem::read_symlink(entry.path(), ec);
      if (!ec) targets[std::stoi(entry.path().filename().string())] = target.string();
    }
    return targets;
  };
  std::set<std::string> ours;
  for (const auto& [fd, target] : links(getpid())) ours.insert(target);
  ASSERT_TRUE(
      ours.count(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(inheritableSocket))
                     .string()));
  const auto engines = links(b->GetEnginePid());
  ASSERT_FALSE(engines.empty());
  int engineSockets = 0;
  for (const auto& [fd, target] : engines) {
    // Anonymous kinds (the engine's own epoll) and /dev/null share a name.
    const bool named = target.rfind("anon_inode:", 0) != 0 && target != "/dev/null";
    if (fd > 2 && named) {
      EXPECT_FALSE(ours.count(target)) << "the engine inherited " << fd << " " << target;
    }
    if (target.rfind("socket:", 0) == 0) ++engineSockets;
  }
  EXPECT_GE(engineSockets, 1) << "the engine's bridge socket";
  // A child started the plain way (fork and exec, no descriptor closed)
  // gets none of the bridge's sockets either: they are close-on-exec. It
  // may hold only what the test itself opened inheritable.
  std::set<std::string> testOwn = before;
  auto own = [&](int fd) {
    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (!ec) testOwn.insert(target.string());
  };
  own(inheritableFile);
  own(inheritableSocket);
  for (const auto& f : flood) own(f->native_handle());
  for (int fd = 0; fd <= 2; ++fd) own(fd);
  const pid_t plain = ::fork();
  ASSERT_GE(plain, 0);
  if (plain == 0) {
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_TRUE(WaitFor([&] {
    std::ifstream comm("/proc/" + std::to_string(plain) + "/comm");
    std::string name;
    return std::getline(comm, name) && name == "sleep";
  }));
  // The child's own start (the loader, the locale) opens files of its own
  // and closes them; what it inherited stays open for all of its sleep.
  std::string strays;
  EXPECT_TRUE(WaitFor([&] {
    strays.clear();
    for (const auto& [fd, target] : links(plain))
      if (!testOwn.count(target) && target.rfind("anon_inode:", 0) != 0)
        strays += " " + std::to_string(fd) + " " + target;
    return strays.empty();
  })) << "a plain child inherited" << strays;
  ::kill(plain, SIGKILL);
  ::waitpid(plain, nullptr, 0);
  ::close(inheritableFile);
  ::close(inheritableSocket);
  // Closed for good: the engine started again holds none of them.
  for (std::size_t i = 0; i < flood.size(); ++i)
    EXPECT_TRUE(closedWithin(*flood[i], 1500)) << "flood " << i;
  {
    std::lock_guard l(rec.m);
    for (const auto& [code, message] : rec.errors)
      ADD_FAILURE() << "the user would see " << code << " " << message;
  }
  std::lock_guard l(logLock);
  EXPECT_GE(lines.size(), flood.size() + 3);
}

TEST_F(EngineBridgeTest, TheDestructorJoinsTheThreadAndEndsTheEngine) {
  auto b = Make(43480);
  Start(*b);
  ASSERT_TRUE(WaitFor([&] { return rec.ready > 0; }));
  pid_t pid = b->GetEnginePid();
  ASSERT_GT(pid, 0);
  int port = b->GetSocketPort();
  b.reset();
  EXPECT_NE(kill(pid, 0), 0) << "the engine is gone";
  EXPECT_EQ(CEngineBridge::FindFreePort(port), port) << "the listening socket is closed";
}
