// The SMTP connection watch: its cycle of five ticks on a scripted socket,
// each state's picture and tool tip, and a real loopback port.
#include "mailer/sending/ConnectionWatch.h"
#include "mailer/sending/Texts.h"
#include "mailer/sending/tests/MailerTestEnv.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

using namespace postrel;

TEST(ConnectionWatchTest, EachStateHasItsPictureAndToolTip) {
  CTestLanguage language("en_US.UTF-8");
  struct {
    int state, picture;
    std::string tip;
  } cases[] = {
      {0, 105, "Port closed\r\nNo active connection "},
      {1, 105, "Port listening"},
      {4, 105, "Searching remote host\r\nWait... "},
      {6, 105, "Connecting \r\nWait... "},
      {7, 104, "Connected to the remote host"},
      {8, 105, "Connection closed by the remote host"},
      {9, 105, "Connection is not possible !!!\r\nUnaccessible remote host "},
  };
  for (const auto& c : cases) {
    int picture = 0;
    std::string tip;
    ASSERT_TRUE(WatchPanelFor(c.state, picture, tip)) << c.state;
    EXPECT_EQ(picture, c.picture) << c.state;
    EXPECT_EQ(tip, c.tip) << c.state;
  }
  int picture = 0;
  std::string tip;
  EXPECT_FALSE(WatchPanelFor(10, picture, tip));
  EXPECT_FALSE(WatchPanelFor(-1, picture, tip));
}

TEST(ConnectionWatchTest, ThreeTicksWatchTwoRestAndTheCycleStartsOver) {
  CTestLanguage language("en_US.UTF-8");
  std::string calls;
  int state = 6;
  CConnectionWatch watch("h", 25, {[&] { calls += "C"; }, [&] { calls += "X"; }, [&] { return state; }});
  watch.Start();
  EXPECT_EQ(watch.Picture(), 0);  // nothing shown before the first tick
  // tick: 1 2 3 (closes) 4 5 6 (connects) 7 8 (closes) ...
  const char* expected[] = {"C", "C", "CX", "CX", "CX", "CXC", "CXC", "CXCX"};
  const int pictures[] = {105, 104, 103, 103, 103, 104, 104, 103};
  for (int t = 0; t < 8; ++t) {
    state = t == 1 || t >= 5 ? 7 : 6;
    watch.Tick();
    EXPECT_EQ(calls, expected[t]) << "tick " << t + 1;
    EXPECT_EQ(watch.Picture(), pictures[t]) << "tick " << t + 1;
  }
  EXPECT_EQ(watch.Tip(), "Connected to the remote host");  // kept while resting
  state = 42;  // an unknown state changes nothing
  watch.Tick();
  watch.Tick();
  watch.Tick();  // connects again and reads the unknown state
  EXPECT_EQ(calls, "CXCXC");
  EXPECT_EQ(watch.Picture(), 103);
  EXPECT_EQ(watch.Tip(), "Connected to the remote host");
}

TEST(ConnectionWatchTest, AListeningLoopbackPortShowsConnectedWithinTheWatch) {
  CTestLanguage language("en_US.UTF-8");
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::listen(fd, 4);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  platform::net::CTcpProbe probe;
  CConnectionWatch watch("127.0.0.1", ntohs(a.sin_port),
                         {[&] { probe.Connect("127.0.0.1", ntohs(a.sin_port)); }, [&] { probe.Close(); },
                          [&] {
                            // a tick comes a second later: the attempt has settled by then
                            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                            auto s = probe.State();
                            while ((s == platform::net::ESocketState::resolving ||
                                    s == platform::net::ESocketState::connecting) &&
                                   std::chrono::steady_clock::now() < until)
                              s = probe.State();
                            return static_cast<int>(s);
                          }});
  watch.Start();
  watch.Tick();
  EXPECT_EQ(watch.Picture(), kPictureConnected);
  EXPECT_EQ(watch.Tip(), LoadResString(264));
  ::close(fd);
}
