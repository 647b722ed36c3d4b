// The bridge's reading of the engine's stream, against a simple oracle.
#include <gtest/gtest.h>

#include <random>

#include "authoring/testrun/engine/BridgeStream.h"
#include "nuvcmn/DataObject.h"

namespace {

struct StreamCapture {
  std::vector<std::string> objects, errors;
  CBridgeStream stream{[this](const CDataObject& o) { objects.push_back(o.ToJson()); },
                       [this](const std::string& e) { errors.push_back(e); }};
};

TEST(BridgeStream, EveryObjectOfAFrameAndOfARead) {
  struct Case {
    std::string bytes;
    std::size_t objects, errors;
  } cases[] = {
      {std::string("{\"a\":1}") + '\0', 1, 0},
      {std::string("{\"a\":1}") + '\0' + "{\"b\":2}" + '\0', 2, 0},
      {std::string("{\"a\":1}{\"b\":2}") + '\0', 2, 0},  // concatenated in one frame
      {std::string("{\"a\":\"\xC3\xA9\"}") + '\0', 1, 0},
      {std::string("{\"a\":\"\xC3\"}") + '\0', 0, 1},          // a cut character is not UTF-8
      {std::string("{\"a\":\"\xED\xA0\x80\"}") + '\0', 0, 1},  // a surrogate
      {std::string("{\"a\":\"\xC0\xAF\"}") + '\0', 0, 1},      // an overlong form
      {std::string("not json") + '\0' + "{\"ok\":1}" + '\0', 1, 1},
      {std::string(1, '\0') + std::string(3, '\0'), 0, 0},
      {std::string("{\"a\":1}"), 0, 0},  // not ended yet
  };
  for (const auto& c : cases) {
    StreamCapture s;
    s.stream.Feed(c.bytes);
    EXPECT_EQ(s.objects.size(), c.objects) << c.bytes;
    EXPECT_EQ(s.errors.size(), c.errors) << c.bytes;
  }
}

TEST(BridgeStream, ReadsCutAnywhereGiveTheSameObjects) {
  const unsigned seed = 20261217;
  std::mt19937 rng(seed);
  std::string all;
  std::vector<std::string> expected;
  const char* words[] = {"é", "€", "😀", "a\\\"b", "x", "\\u00e9"};
  for (int i = 0; i < 200; ++i) {
    std::string text;
    for (int k = 0; k < 1 + static_cast<int>(rng() % 5); ++k) text += words[rng() % 6];
    std::string json = "{\"id\":" + std::to_string(i) + ",\"t\":\"" + text + "\"}";
    CDataObject o;
    ASSERT_TRUE(CDataObject::FromJson(json, o));
    expected.push_back(o.ToJson());
    all += json;
    all += '\0';
  }
  StreamCapture s;
  for (std::size_t at = 0; at < all.size();) {
    std::size_t n = std::min<std::size_t>(1 + rng() % 40, all.size() - at);
    s.stream.Feed(std::string_view(all).substr(at, n));
    at += n;
  }
  EXPECT_EQ(s.objects, expected) << "seed " << seed;
  EXPECT_TRUE(s.errors.empty());
}

TEST(BridgeStream, AFrameOverTheLimitIsDroppedWithoutKeepingIt) {
  StreamCapture s;
  std::string piece(1 << 20, 'x');
  for (std::size_t sent = 0; sent <= CBridgeStream::kMaxFrame; sent += piece.size())
    s.stream.Feed(piece);
  EXPECT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.stream.PendingBytes(), 0u) << "nothing of it is kept";
  s.stream.Feed(std::string("tail") + '\0' + "{\"ok\":true}" + '\0');
  ASSERT_EQ(s.objects.size(), 1u);
}

}  // namespace
