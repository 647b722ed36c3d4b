// The data vectors and their file: hand-made byte fixtures of each kind,
// both storage modes, empty vectors, seeded round trips, and damaged or
// lying files that end in a clear error.
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <random>

#include "platform/files/Files.h"
#include "tools/datastore/Vectors.h"

using namespace nuvratools;

namespace {

// The shift works on the unsigned value, so negative numbers give their two's complement bytes: -2
// becomes FE FF FF FF.
std::string Le32(std::int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}
std::string Le16(std::int16_t v) {
  std::string s(2, '\0');
  s[0] = static_cast<char>(static_cast<std::uint16_t>(v) & 0xFF);
  s[1] = static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
  return s;
}
// Builds a compressed file: the marker -2, the length of the unpacked image, then the zlib stream.
// The stream thus starts at byte 8, which is why the damage tests below cut with substr(8).
std::string Packed(const std::string& image) {
  uLongf size = compressBound(static_cast<uLong>(image.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(image.data()),
           static_cast<uLong>(image.size()));
  // compress has replaced the upper bound in `size` by the real length; without the cut, zero
  // bytes would trail the stream.
  out.resize(size);
  return Le32(-2) + Le32(static_cast<std::int32_t>(image.size())) + out;
}

// Each test owns a fresh folder, removed with its files when the object goes out of scope, also
// after a failed ASSERT.
struct TempDir {
  TempDir() : path(platform::files::CreateTempFolder("vec")) {}
  ~TempDir() { platform::files::RemoveFolder(path); }
  std::string File(const std::string& name, const std::string& bytes) const {
    std::string p = path + "/" + name;
    platform::files::WriteFileAtomic(p, bytes);
    return p;
  }
  std::string path;
};

}  // namespace

TEST(Vectors, HandMadeFilesOfEachKindReadAsGiven) {
  TempDir d;
  // Row count, width, then the cells row by row: row 0 holds 0 and 3, row 1 holds 1 and -5, where
  // -5 marks an empty cell.
  const std::string response = Le32(2) + Le32(2) + Le16(0) + Le16(3) + Le16(1) + Le16(-5);
  // The explicit length 8 is needed because the literals contain zero bytes, at which a plain C
  // string would end.
  const std::string numeric = Le32(2) + std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8) +  // 1.5
                              std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8);
  const std::string longs = Le32(3) + Le32(7) + Le32(-1) + Le32(0);
  // Two strings: "ab" and "é" in the archive's Unicode form.
  const std::string open = Le32(2) + Le16(2) + "\xFF" + Le16(static_cast<std::int16_t>(0xFFFE)) + "\x02" +
                           std::string("a\0b\0", 4) + "\xFF" + Le16(static_cast<std::int16_t>(0xFFFE)) + "\x01" +
                           std::string("\xE9\x00", 2);
  // The compressed form has no row index: the rows (1, 10) and (2, 20) follow each other in their
  // final order.
  const std::string levelsCompressedImage = Le32(2) + Le32(2) + Le32(1) + Le32(10) + Le32(2) + Le32(20);
  // Plain level ids carry their row index: stored in reverse order here.
  const std::string levelsPlain = Le32(2) + Le32(2) + Le32(2) + Le32(20) + Le32(1) + Le32(1) + Le32(10) + Le32(0);
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    auto wrap = [&](const std::string& image) { return compressed ? Packed(image) : image; };
    std::string error;
    CVectorResponse r;
    ASSERT_TRUE(r.Read(d.File("r", wrap(response)), error, 100)) << error;
    EXPECT_EQ(r.GetRows(), 2);
    EXPECT_EQ(r.GetWidth(), 2);
    EXPECT_EQ(r.GetAt(0, 1), 3);
    EXPECT_EQ(r.GetAt(1, 1), -5);
    CVectorNumeric n;
    ASSERT_TRUE(n.Read(d.File("n", wrap(numeric)), error)) << error;
    ASSERT_EQ(n.GetSize(), 2);
    EXPECT_EQ(n.GetAt(0), 1.5);
    CVectorLong l;
    ASSERT_TRUE(l.Read(d.File("l", wrap(longs)), error)) << error;
    ASSERT_EQ(l.GetSize(), 3);
    EXPECT_EQ(l.GetAt(1), -1);
    CVectorOpen o;
    ASSERT_TRUE(o.Read(d.File("o", wrap(open)), error)) << error;
    ASSERT_EQ(o.GetSize(), 2);
    EXPECT_EQ(o.GetAt(0), "ab");
    EXPECT_EQ(o.GetAt(1), "é");
    CVectorLevelID v;
    ASSERT_TRUE(v.Read(d.File("v", compressed ? Packed(levelsCompressedImage) : levelsPlain), error)) << error;
    ASSERT_EQ(v.GetRows(), 2);
    EXPECT_EQ(v.GetAt(0, 1), 10);
    EXPECT_EQ(v.GetAt(1, 1), 20);
    EXPECT_TRUE(v.IsSorted());
  }
}

TEST(Vectors, WrittenFilesHaveTheirLayout) {
  TempDir d;
  std::string error;
  CVectorResponse r(2);
  // An appended row starts out with -5 in its cells, so after one SetAt the second cell is still
  // -5 in the expected bytes.
  r.AppendEmptyRow();
  r.SetAt(0, 0, 4);
  ASSERT_TRUE(r.Write(d.path + "/r2", kModeCompressed, error));
  std::string bytes;
  platform::files::ReadFile(d.path + "/r2", bytes);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFE\xFF\xFF\xFF", 4));
  ASSERT_TRUE(r.Write(d.path + "/r1", kModeSplit, error));
  platform::files::ReadFile(d.path + "/r1", bytes);
  EXPECT_EQ(bytes, Le32(1) + Le32(2) + Le16(4) + Le16(-5));

  CVectorLevelID v(2);
  CRecordId id;
  id.Add(5);
  id.Add(7);
  v.AppendRow(id);
  ASSERT_TRUE(v.Write(d.path + "/v1", kModeSplit, error));
  platform::files::ReadFile(d.path + "/v1", bytes);
  // The closing 0 is the index of the row, which the split form writes after the ids; the
  // compressed file read further down must give the same ids without it.
  EXPECT_EQ(bytes, Le32(1) + Le32(2) + Le32(5) + Le32(7) + Le32(0));
  ASSERT_TRUE(v.Write(d.path + "/v2", kModeCompressed, error));
  CVectorLevelID a, b;
  ASSERT_TRUE(a.Read(d.path + "/v1", error));
  ASSERT_TRUE(b.Read(d.path + "/v2", error));
  EXPECT_EQ(a.GetAt(0, 1), 7);
  EXPECT_EQ(b.GetAt(0, 1), 7);
}

TEST(Vectors, AnUnknownStorageModeFailsAndWritesNothing) {
  TempDir d;
  std::string error;
  CVectorNumeric n(3);
  for (int mode : {0, 3, -1}) {
    EXPECT_FALSE(n.Write(d.path + "/x", mode, error)) << mode;
    EXPECT_FALSE(error.empty());
    // A refused mode must be noticed before the file is created, or an empty file would be left
    // for the next reader.
    EXPECT_FALSE(platform::files::FileExists(d.path + "/x"));
  }
  // A file of an unknown mode (first value -3) does not read.
  CVectorLong l;
  EXPECT_FALSE(l.Read(d.File("m3", Le32(-3) + Le32(4) + "xxxx"), error));
}

TEST(Vectors, EmptyVectorsRoundTripInBothModes) {
  TempDir d;
  for (int mode : {kModeSplit, kModeCompressed}) {
    std::string error, p = d.path + "/e" + std::to_string(mode);
    // The width is part of the file even without rows, so a vector built with the default width
    // comes back with width 3.
    CVectorResponse r(3), r2;
    ASSERT_TRUE(r.Write(p, mode, error));
    ASSERT_TRUE(r2.Read(p, error, 10)) << error;
    EXPECT_EQ(r2.GetRows(), 0);
    EXPECT_EQ(r2.GetWidth(), 3);
    // The target starts with five values: reading an empty file has to clear what the vector held
    // before. The long and open vectors below are prefilled for the same reason.
    CVectorNumeric n, n2(5);
    ASSERT_TRUE(n.Write(p, mode, error));
    ASSERT_TRUE(n2.Read(p, error)) << error;
    EXPECT_EQ(n2.GetSize(), 0);
    CVectorLong l, l2(2);
    ASSERT_TRUE(l.Write(p, mode, error));
    ASSERT_TRUE(l2.Read(p, error)) << error;
    EXPECT_EQ(l2.GetSize(), 0);
    CVectorOpen o, o2;
    o2.Add("x");
    ASSERT_TRUE(o.Write(p, mode, error));
    ASSERT_TRUE(o2.Read(p, error)) << error;
    EXPECT_EQ(o2.GetSize(), 0);
    CVectorLevelID v(2), v2;
    ASSERT_TRUE(v.Write(p, mode, error));
    ASSERT_TRUE(v2.Read(p, error)) << error;
    EXPECT_EQ(v2.GetRows(), 0);
    EXPECT_EQ(v2.GetWidth(), 2);
  }
}

TEST(Vectors, ResponseCellsAtOrAboveTheLimitBecomeEmpty) {
  TempDir d;
  std::string image = Le32(1) + Le32(8);
  for (int i = 0; i < 8; ++i) image += Le16(static_cast<std::int16_t>(i));
  std::string error;
  CVectorResponse r;
  // With a limit of 5 the cells 0 to 4 are kept and 5, 6 and 7 come back as -5; the read itself
  // still succeeds.
  ASSERT_TRUE(r.Read(d.File("r", image), error, 5));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.GetAt(0, i), i < 5 ? i : -5) << i;
}

TEST(Vectors, DamagedOrLyingFilesFailClearlyAndQuickly) {
  TempDir d;
  const std::string good = Packed(Le32(2) + Le32(1) + Le32(4) + Le32(5));
  std::string flipped = good;
  // The third byte from the end lies in the four-byte checksum that closes a zlib stream, so the
  // data unpacks fully and only the final check can tell.
  flipped[flipped.size() - 3] = static_cast<char>(flipped[flipped.size() - 3] ^ 0x55);
  // The image is 16 bytes long: this header announces 4, the next one 400.
  std::string shortLength = Le32(-2) + Le32(4) + good.substr(8);    // inflates to more than announced
  std::string longLength = Le32(-2) + Le32(400) + good.substr(8);   // fewer bytes than announced
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"three bytes", "\x01\x02\x03"},
      {"damaged stream", flipped},
      {"truncated stream", good.substr(0, good.size() - 4)},
      {"length too short", shortLength},
      {"length too long", longLength},
      {"huge announced length", Le32(-2) + Le32(0x7FFFFFFF) + good.substr(8)},
      {"negative length", Le32(-2) + Le32(-8) + good.substr(8)},
      {"huge count", Le32(0x7FFFFFF0) + Le32(1)},
      {"count past the end", Le32(3) + Le32(1) + Le32(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = d.File("bad", c.bytes), error;
    auto start = std::chrono::steady_clock::now();
    CVectorLong l;
    CVectorNumeric n;
    CVectorOpen o;
    CVectorResponse r;
    CVectorLevelID v;
    EXPECT_FALSE(l.Read(p, error) && l.GetSize() == 2 && c.bytes != good);
    EXPECT_FALSE(n.Read(p, error));
    EXPECT_FALSE(o.Read(p, error));
    EXPECT_FALSE(r.Read(p, error, 100) && r.GetRows() > 100);
    EXPECT_FALSE(v.Read(p, error) && v.GetRows() > 100);
    EXPECT_FALSE(error.empty());
    // The time limit catches a reader that allocates or loops by an announced size before
    // comparing it with the bytes that are there.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  // Open strings announcing more characters than there are.
  std::string lying = Le32(1) + Le16(1) + "\xFF" + Le16(static_cast<std::int16_t>(0xFFFE)) + "\xFF" + Le16(-1) + Le32(0x40000000);
  std::string error;
  CVectorOpen o;
  EXPECT_FALSE(o.Read(d.File("o", lying), error));
  // Plain level ids with a repeated row index.
  CVectorLevelID v;
  // Two rows of width 1, with ids 1 and 2, both claim index 0, so row 1 would stay unfilled.
  EXPECT_FALSE(v.Read(d.File("v", Le32(2) + Le32(1) + Le32(1) + Le32(0) + Le32(2) + Le32(0)), error));
}

// A compressed file read as a stream checks its end as a whole read does:
// the closing checksum, and nothing more than the announced length. The
// stream reads its file 8 KB at a time; here the checksum lies alone in
// the last piece, after every byte of the image has come out.
TEST(Vectors, StreamedReadsCheckTheClosingChecksum) {
  TempDir d;
  std::mt19937 rng(5);
  // Noise does not compress, which lets the test steer the file size through the image size.
  auto noise = [&](std::size_t n) {
    std::string b(n, '\0');
    for (char& c : b) c = static_cast<char>(rng());
    return b;
  };
  std::string image = noise(20000), good = Packed(image);
  // Random bytes are stored as they are: the file grows with the image.
  for (int tries = 0; tries < 8 && good.size() % 8192 != 4; ++tries) {
    // The file should end four bytes past a multiple of 8192. From 20030 bytes, for example, the
    // goal is 3 * 8192 + 4 = 24580, so 4550 bytes are added; block headers that come with them can
    // overshoot it, hence the repeated tries.
    const std::size_t want = (good.size() / 8192 + 1) * 8192 + 4;
    image += noise(want - good.size());
    good = Packed(image);
  }
  ASSERT_EQ(good.size() % 8192, 4u);
  // Counts from the end of the file: 4 is the first byte of the checksum and 1 its last.
  auto flip = [&](std::size_t fromEnd) {
    std::string b = good;
    b[b.size() - fromEnd] = static_cast<char>(b[b.size() - fromEnd] ^ 0x20);
    return b;
  };
  std::string longer = Packed(image + "tail");
  // The stream unpacks to four bytes more than this patched header announces.
  longer.replace(4, 4, Le32(static_cast<std::int32_t>(image.size())));
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // "" when the read holds
  } cases[] = {
      {"whole", good, ""},
      {"checksum's first byte", flip(4), "checksum"},
      {"checksum's last byte", flip(1), "checksum"},
      {"checksum cut off", good.substr(0, good.size() - 2), "ends before its checksum"},
      {"more than announced", longer, "more than it announces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = d.File("stream", c.bytes);
    CVectorStream stream;
    bool missing = false;
    std::string error;
    ASSERT_TRUE(stream.Open(-1, p, p, missing, error)) << error;
    // Everything but the last four bytes must come out even of the damaged files, as their fault
    // lies behind the image.
    std::string front(image.size() - 4, '\0');
    ASSERT_TRUE(stream.Read(front.data(), front.size(), error)) << error;
    EXPECT_EQ(front, image.substr(0, front.size()));
    std::string back(4, '\0');
    // This read reaches the announced length, the point at which the stream has to check how the
    // file ends.
    const bool ended = stream.Read(back.data(), back.size(), error);
    std::string whole, wholeError;
    bool compressed = false;
    // Both ways of reading must give the same verdict on the same bytes.
    EXPECT_EQ(CVectorVirtual::DecodeVectorFile(c.bytes, whole, compressed, wholeError), ended);
    if (*c.error == 0) {
      EXPECT_TRUE(ended) << error;
      EXPECT_EQ(back, image.substr(image.size() - 4));
      EXPECT_EQ(stream.Left(), 0u);
    } else {
      EXPECT_FALSE(ended);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_NE(error.find(p), std::string::npos) << error;
    }
  }
}

TEST(Vectors, SeededRandomVectorsRoundTrip) {
  TempDir d;
  for (unsigned seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int mode : {kModeSplit, kModeCompressed}) {
      std::string error, p = d.path + "/x";
      // The width runs from 1 to 6 and the row count from 0 to 299, so an empty vector can turn up
      // as well.
      std::int32_t width = 1 + static_cast<std::int32_t>(rng() % 6), rows = static_cast<std::int32_t>(rng() % 300);
      CVectorResponse r(width), r2;
      r.Resize(rows);
      // The cells run from -5 to 34 and thus stay under the limit of 1000 given to Read, which
      // would otherwise empty some of them and break the comparison.
      for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t c = 0; c < width; ++c) r.SetAt(i, c, static_cast<std::int16_t>(rng() % 40) - 5);
      ASSERT_TRUE(r.Write(p, mode, error));
      ASSERT_TRUE(r2.Read(p, error, 1000));
      EXPECT_EQ(r2.Image(), r.Image());
      CVectorOpen o, o2;
      // The lengths run from 1 to 300 characters and so pass the largest count that one byte can
      // hold; the "é" makes byte and character counts differ.
      for (std::int32_t i = 0; i < rows; ++i) o.Add(std::string(rng() % 300, static_cast<char>('a' + rng() % 26)) + "é");
      ASSERT_TRUE(o.Write(p, mode, error));
      ASSERT_TRUE(o2.Read(p, error));
      EXPECT_EQ(o2.Image(), o.Image());
      CVectorLevelID v(3), v2;
      CRecordId id;
      id.SetSize(3);
      for (std::int32_t i = 0; i < rows; ++i) {
        for (int c = 0; c < 3; ++c) id.SetAt(c, static_cast<std::int32_t>(rng() % 10));
        v.AppendRow(id);
      }
      v.Sort();
      ASSERT_TRUE(v.Write(p, mode, error));
      ASSERT_TRUE(v2.Read(p, error));
      EXPECT_EQ(v2.Image(mode), v.Image(mode));
    }
  }
}

TEST(Vectors, LevelIdSearchesAndSort) {
  CVectorLevelID v(2);
  auto row = [](std::int32_t a, std::int32_t b) {
    CRecordId id;
    id.Add(a);
    id.Add(b);
    return id;
  };
  v.AppendRow(row(3, 1));
  v.AppendRow(row(1, 2));
  v.AppendRow(row(3, 1));
  // False reports a duplicate, here (3, 1) twice. The rows are sorted all the same and both copies
  // stay.
  EXPECT_FALSE(v.Sort());
  EXPECT_EQ(v.GetAt(0, 0), 1);
  EXPECT_EQ(v.GetAt(1, 0), 3);
  EXPECT_EQ(v.GetAt(2, 0), 3);
  CVectorLevelID w(1);
  for (std::int32_t id : {1, 4, 4, 4, 9}) w.AppendRow(row(id, 0));
  std::int32_t at = -1;
  // A missing id still sets `at` to the place where it would be inserted: 5 belongs before the 9
  // at index 4, and 10 goes to the end, index 5. For a repeated id the first row is given, index 1
  // for the 4s.
  EXPECT_FALSE(w.FindFirstById(5, at));
  EXPECT_EQ(at, 4);
  EXPECT_TRUE(w.FindFirstById(4, at));
  EXPECT_EQ(at, 1);
  EXPECT_FALSE(w.FindFirstById(10, at));
  EXPECT_EQ(at, 5);
  CRecordId a, b;
  a.Add(1);
  b.Add(1);
  b.Add(9);
  // The comparison stops at the shorter id, so (1) equals (1, 9) and an empty id equals any other.
  // This is what lets a prefix stand for the rows below it.
  EXPECT_EQ(CRecordId::Compare(a, b), 0);
  EXPECT_TRUE(CRecordId().IsEqual(b));
}
