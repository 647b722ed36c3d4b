// Hostile and damaged input: lying zip sizes, deep JSON, outside paths,
// non-finite reals, and the .qex format marker.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <typeinfo>

#include "Fixture.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Crc32.h"
#include "nuvcmn/DataObject.h"
#include "nuvcmn/JSONParser.h"
#include "nuvcmn/ResponseBlock.h"
#include "nuvcmn/Revision.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Zip.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Appends the low bytes of v, least significant first: Le(out, 0x21, 2) adds 21 00. Higher bytes
// are dropped, and bytes may be at most 8 because a shift by 64 is undefined.
void Le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A one-entry zip whose deflated data is `data` (a stored deflate block) but
// whose headers claim `claimed` unpacked bytes; zip64 fields when asked.
std::string LyingZip(const std::string& name, const std::string& data, std::uint64_t claimed, bool zip64) {
  // The bits of 1 mean last block, stored without compression. Length and its complement follow in
  // two bytes each: the 13 characters of "<KvxPackage/>" give 0D 00 F2 FF. Data must therefore
  // stay below 64 KB.
  std::string deflated = "\x01";
  Le(deflated, data.size(), 2);
  Le(deflated, ~data.size() & 0xFFFF, 2);
  deflated += data;
  // The checksum is that of the real data, so the unpacked size is the only false statement in the
  // headers.
  std::uint32_t crc = CCrc32::Crc32(data);
  std::string extra;
  if (zip64) {
    // The zip64 field: tag 1, then 16 bytes of content, which are the unpacked and the packed size
    // in that order.
    Le(extra, 1, 2);
    Le(extra, 16, 2);
    Le(extra, claimed, 8);
    Le(extra, deflated.size(), 8);
  }
  // All ones in a 32-bit size sends the reader to the zip64 field for the value.
  std::uint32_t usize = zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(claimed);
  std::uint32_t csize = zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(deflated.size());
  std::string z;
  // The run of fields that the local and the central header share, in the same order. The central
  // one adds "made by" before it and the fields from the comment length on after it.
  auto common = [&](std::string& h) {
    Le(h, zip64 ? 45 : 20, 2);  // version needed
    Le(h, 0, 2);                // flags
    Le(h, 8, 2);                // deflate
    Le(h, 0, 2);
    Le(h, 0x21, 2);             // time, date
    Le(h, crc, 4);
    Le(h, csize, 4);
    Le(h, usize, 4);
    Le(h, name.size(), 2);
    Le(h, extra.size(), 2);
  };
  z += "PK\x03\x04";
  common(z);
  z += name + extra + deflated;
  // Taken before the central header is appended, because the end record needs this offset as well
  // as the size computed from it.
  std::size_t central = z.size();
  z += "PK\x01\x02";
  Le(z, zip64 ? 45 : 20, 2);  // made by
  common(z);
  Le(z, 0, 2);  // comment
  Le(z, 0, 2);  // disk
  Le(z, 0, 2);  // internal
  Le(z, 0, 4);  // external
  // Zero, as the only entry starts the file.
  Le(z, 0, 4);  // local header offset
  z += name + extra;
  std::size_t centralSize = z.size() - central;
  z += "PK\x05\x06";
  // The end record: two disk numbers, the entry count for this disk and in total, the directory's
  // size and offset, and an empty comment. It needs no zip64 form, because only the entry's sizes
  // use the wide fields.
  Le(z, 0, 4);
  Le(z, 1, 2);
  Le(z, 1, 2);
  Le(z, centralSize, 4);
  Le(z, central, 4);
  Le(z, 0, 2);
  return z;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers' shadow memory needs more address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// __has_feature has a nested directive of its own because a preprocessor without it could not
// parse the call.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Runs `body` in a child under a 512 MB address-space (not under sanitizers)
// and 20 s CPU cap; the child's exit status (0 when `body` returned true), or -signal.
int InCappedChild(const std::function<bool()>& body) {
  // The child works on a copy of the parent's memory. It sees what body captured, but nothing it
  // changes or records comes back, so body has to report through its return value and not through
  // EXPECT macros.
  pid_t pid = ::fork();
  if (pid == 0) {
    rlimit mem{512u << 20, 512u << 20};
    // An allocation past the limit then fails, which normally surfaces as bad_alloc and ends in
    // the catch below.
    if (!kSanitized) setrlimit(RLIMIT_AS, &mem);
    rlimit cpu{20, 20};
    // A child that runs past the limit is ended by a signal and shows up as a negative result.
    setrlimit(RLIMIT_CPU, &cpu);
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
      // 3 tells an exception from a plain false, which gives 1. _exit also keeps the child from
      // running the exit handlers it inherited or going on with the parent's tests.
      _exit(3);
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace

TEST(HostileZip, LyingSizesEndInCleanErrors) {
  // Both claims exceed the child's 512 MB, so reserving the claimed size up front would fail.
  // 0xFFFFFFF0 stays just below the all-ones value that would mean zip64.
  struct Case {
    const char* what;
    std::uint64_t claimed;
    bool zip64;
  } cases[] = {{"4 GB claimed", 0xFFFFFFF0u, false}, {"1 TB claimed (zip64)", 1ull << 40, true}};
  for (const auto& c : cases) {
    std::string bytes = LyingZip("package.xml", "<KvxPackage/>", c.claimed, c.zip64);
    int rc = InCappedChild([&] {
      HZIP z = OpenZipU(bytes, true);
      if (!z) return true;  // refused at open: clean
      ZIPENTRY e;
      // Filled beforehand so that the check below can tell whether a failing UnzipItem touched its
      // target.
      std::string data = "kept";
      ZRESULT r = FindZipItemW(z, "package.xml", e) == ZR_OK ? UnzipItem(z, e.index, data) : ZR_NOTFOUND;
      CloseZipU(z);
      // ZR_MORE is excluded because it reports a partial read, not a refusal.
      return r != ZR_OK && r != ZR_MORE && data == "kept";
    });
    EXPECT_EQ(rc, 0) << c.what;
    int kvc = InCappedChild([&] {
      // The same bytes one layer up: the package reader must fail and also leave an error text.
      CKvxObject k;
      return !k.ReadFromMemory(bytes, "") && !k.GetLastError().empty();
    });
    EXPECT_EQ(kvc, 0) << c.what << " through a package";
  }
}

TEST(HostileZip, ItemsPastTheCapAreRefused) {
  // A real bomb: 64 MB of zeros deflate to about 64 KB, past 200 x its size + 1 MB.
  HZIP w = CreateZipZ(std::size_t{0});
  ASSERT_EQ(ZipAdd(w, "zeros", std::string(64u << 20, '\0')), ZR_OK);
  std::string bytes;
  ASSERT_EQ(ZipGetMemory(w, bytes), ZR_OK);
  CloseZipZ(w);
  // Checks the premise. With an archive of 65,000 bytes the limit would be 13,000,000 + 1,048,576,
  // far below the 67,108,864 bytes of zeros. If compression got worse, this line would fail rather
  // than the refusal below.
  ASSERT_LT(bytes.size() * 200 + (1u << 20), 64u << 20);
  HZIP z = OpenZipU(bytes, true);
  ASSERT_NE(z, nullptr);
  std::string data;
  EXPECT_EQ(UnzipItem(z, 0, data), ZR_TOOLARGE);
  EXPECT_TRUE(data.empty());
  // With an explicit limit of 100, the item just refused still yields its first 100 bytes.
  EXPECT_EQ(UnzipItem(z, 0, data, 100), ZR_MORE);
  EXPECT_EQ(data, std::string(100, '\0'));
  CloseZipU(z);
}

TEST(ExchangeMarker, FormatEntryIsTheMarkerAndNewerVersionsAreRefused) {
  nuvtest::CTempFolder folder;
  CQuestionnaire q = MakeFixture();
  std::filesystem::create_directories(folder.File("res"));
  Spit(folder.File("res/logo.png"), std::string(3000, 'p'));
  ASSERT_TRUE(q.SaveToExchangeFormat(folder.File("a.qex"), folder.File("res"))) << q.GetLastError();
  std::string bytes = Slurp(folder.File("a.qex"));
  HZIP z = OpenZipU(bytes, true);
  ASSERT_NE(z, nullptr);
  ZIPENTRY e;
  ASSERT_EQ(FindZipItemW(z, "format", e), ZR_OK);
  std::string format;
  EXPECT_EQ(UnzipItem(z, e.index, format), ZR_OK);
  EXPECT_EQ(format, "NuvraQEX 1\n");
  CloseZipU(z);

  // The same file with other markers, entry sizes kept: newer versions are
  // refused, anything unreadable (earlier writers) reads as version 1.
  struct Case {
    // Each marker is exactly 11 bytes long, like the one it replaces; any other length would shift
    // the offsets and sizes recorded in the zip.
    const char* marker;
    int code;
  } cases[] = {{"NuvraQEX 2\n", 4}, {"NuvraQEX 9\n", 4}, {"NuvraQEX 1\n", 0},
               {"\x01\x02garbage\xff\n", 0}, {"NuvraQEX x\n", 0}, {"NuvraQEX 0\n", 0}};
  // Searching the raw file works only while the entry holds its text uncompressed.
  std::size_t at = bytes.find("NuvraQEX 1\n");
  ASSERT_NE(at, std::string::npos);
  for (const auto& c : cases) {
    std::string patched = bytes;
    patched.replace(at, 11, c.marker);
    std::uint32_t crc = CCrc32::Crc32(std::string_view(c.marker, 11));
    // The CRC sits in the local header (offset 14) and the central one.
    std::string oldCrc, newCrc;
    Le(oldCrc, CCrc32::Crc32("NuvraQEX 1\n"), 4);
    Le(newCrc, crc, 4);
    // Each place with the old checksum is rewritten, or the entry would fail as damaged before its
    // marker is judged. One marker equals the text already there, so both checksums are the same;
    // without p += 4 the search would find the same place forever.
    for (std::size_t p = 0; (p = patched.find(oldCrc, p)) != std::string::npos; p += 4) patched.replace(p, 4, newCrc);
    Spit(folder.File("m.qex"), patched);
    CQuestionnaire back;
    bool ok = back.ReadFromExchangeFormat(folder.File("m.qex"), folder.File("out"));
    EXPECT_EQ(back.GetLastErrorCode(), c.code) << c.marker << back.GetLastError();
    EXPECT_EQ(ok, c.code == 0) << c.marker;
    // A refused file is judged by its code alone; an accepted one must also give back the whole
    // questionnaire.
    if (c.code == 0) { EXPECT_TRUE(back == q) << c.marker; }
  }
}

namespace {

// A minimal package with one category and one property. The name goes into the XML unescaped, so
// it must not contain quotes, ampersands or angle brackets; it later comes back through GetName().
std::string PackageZip(const std::string& name) {
  HZIP z = CreateZipZ(std::size_t{0});
  ZipAdd(z, "package.xml",
         "<KvxPackage Kind=\"control\" Name=\"" + name +
             "\" Single=\"1\"><Category Name=\"c\" Caption=\"C\"/><Property Name=\"Mode\" Type=\"1\" Category=\"0\">"
             "<Option Name=\"a\" Value=\"1\"/></Property></KvxPackage>");
  std::string bytes;
  ZipGetMemory(z, bytes);
  CloseZipZ(z);
  return bytes;
}

}  // namespace

TEST(ResourceFiles, PathsNamingOutsideFilesAreNeverRead) {
  nuvtest::CTempFolder folder;
  std::filesystem::create_directories(folder.File("outside"));
  std::filesystem::create_directories(folder.File("res"));
  // The file outside is a readable package, so a failure below comes from its place and not from
  // its content.
  Spit(folder.File("outside/secret.kvc"), PackageZip("Secret"));
  for (const std::string& path : {folder.File("outside/secret.kvc"), std::string("../outside/secret.kvc"),
                                  std::string(".."), std::string("res/..")}) {
    // The path travels through XML first, so q holds it the way a received document would deliver
    // it.
    CQuestionnaire source = MakeFixture();
    auto r = std::make_unique<CMediaResource>();
    r->m_type = CMediaResource::kKvc;
    r->SetName("pkg");
    r->SetPath(path);
    source.AddResource(std::move(r));
    CMarkup xml;
    source.GetQuestionsAsXML(xml, true, true);
    CMarkup in;
    ASSERT_TRUE(in.SetDoc(xml.GetDoc()));
    CQuestionnaire q;
    ASSERT_TRUE(q.FromXML(in)) << q.GetLastError();
    q.SetTemporaryPath(folder.File("res/"));
    EXPECT_FALSE(q.PrepareExtensions()) << path;
    EXPECT_FALSE(q.GetResource(0).HasMemory()) << path << ": nothing kept";
    EXPECT_EQ(q.GetResource(0).GetKvxObject(), nullptr);
    // Saving still succeeds; the resource's file is simply not packed.
    ASSERT_TRUE(q.SaveToExchangeFormat(folder.File("a.qex"), folder.File("res"))) << q.GetLastError();
    HZIP z = OpenZipU(folder.File("a.qex"));
    ASSERT_NE(z, nullptr);
    ZIPENTRY e;
    EXPECT_EQ(FindZipItemW(z, "resources/secret.kvc", e), ZR_NOTFOUND) << path;
    // Index -1 asks for the number of entries, which is returned in e.index.
    GetZipItemW(z, -1, e);
    EXPECT_EQ(e.index, 2) << path << ": only the marker and the XML";
    CloseZipU(z);
  }
  // The same name inside the resource folder is read.
  Spit(folder.File("res/secret.kvc"), PackageZip("Inside"));
  CMediaResource r;
  r.m_type = CMediaResource::kKvc;
  // Only the last part, secret.kvc, is looked up in the given folder, even with Windows
  // separators. The name "Inside" proves which of the two files was read.
  r.SetPath("C:\\elsewhere\\secret.kvc");
  ASSERT_TRUE(r.PrepareKvxObject(folder.File("res"))) << r.GetLastError();
  EXPECT_EQ(r.GetKvxObject()->GetName(), "Inside");
}

TEST(ResourceFiles, CopiesCarryTheirOwnPreparedObject) {
  nuvtest::CTempFolder folder;
  for (int type : {CMediaResource::kKvc, CMediaResource::kKvp}) {
    CMediaResource r;
    r.m_type = type;
    r.SetPath("pkg.kvx");
    // The bytes are handed over directly, so no pkg.kvx has to exist in the folder.
    r.SetMemory(PackageZip("Pkg"));
    ASSERT_TRUE(r.PrepareKvxObject(folder.Path())) << r.GetLastError();
    // Copy construction and assignment are separate code paths, so both are checked.
    CMediaResource copy(r);
    CMediaResource assigned;
    assigned = r;
    for (const CMediaResource* c : {&copy, &assigned}) {
      ASSERT_NE(c->GetKvxObject(), nullptr);
      // A different pointer with equal content means a deep copy. A shared object would tie the
      // copies to each other's lifetime.
      EXPECT_NE(c->GetKvxObject(), r.GetKvxObject());
      EXPECT_TRUE(*c->GetKvxObject() == *r.GetKvxObject());
      // typeid on the dereferenced objects gives their dynamic types, so a copy cut down to the
      // base class would show here even if the base parts compare equal.
      EXPECT_EQ(typeid(*c->GetKvxObject()), typeid(*r.GetKvxObject()));
      if (type == CMediaResource::kKvc) {
        EXPECT_TRUE(dynamic_cast<const CZodObject&>(*c->GetKvxObject()) ==
                    dynamic_cast<const CZodObject&>(*r.GetKvxObject()));
      }
    }
    CQuestionnaire q;
    q.AddResource(std::make_unique<CMediaResource>(r));
    CQuestionnaire working(q);
    ASSERT_NE(working.GetResource(0).GetKvxObject(), nullptr) << "the working copy keeps its page object";
    EXPECT_EQ(working.GetResource(0).GetKvxObject()->GetName(), "Pkg");
  }
}

TEST(DeepJson, NestingPastTheCapIsRefusedAndTheStreamGoesOn) {
  std::vector<std::string> seen;
  // Collects the id of each object the parser delivers, which shows whether reading resumes after
  // the refused value.
  CJSONParser parser([&](const CDataObject& o) { seen.push_back(o.GetString("id")); });
  constexpr int kDeep = 100000;
  std::string open(kDeep, '['), close(kDeep, ']');
  std::string stream = "{\"id\":\"before\"}" + open + "\"x\"" + close + "{\"id\":\"after\"}";
  bool ok = true;
  // Pieces of 777 bytes break the stream at arbitrary points inside the nesting. Feed stands left
  // of && so that it still runs after an earlier piece has failed; the other way round, "after"
  // would never be delivered.
  for (std::size_t at = 0; at < stream.size(); at += 777) ok = parser.Feed(std::string_view(stream).substr(at, 777)) && ok;
  EXPECT_FALSE(ok);
  EXPECT_NE(parser.GetLastError().find("deeper"), std::string::npos);
  EXPECT_EQ(seen, (std::vector<std::string>{"before", "after"}));
  EXPECT_FALSE(parser.HasPendingText());

  // Exactly at the cap still reads; one more level does not.
  for (int depth : {CDataObject::kMaxDepth, CDataObject::kMaxDepth + 1, kDeep}) {
    std::string text = std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
    // A known value in the target shows that a refused text leaves it unchanged.
    CDataObject o = CDataObject("kept");
    std::string error;
    bool read = CDataObject::FromJson(text, o, &error);
    EXPECT_EQ(read, depth <= CDataObject::kMaxDepth) << depth;
    if (!read) {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(o.AsString(), "kept");
    }
  }
  // Brackets inside strings are not nesting.
  CDataObject o;
  // The text also has an escaped quote after the brackets. Taking it for the end of the string
  // would break the parse.
  EXPECT_TRUE(CDataObject::FromJson("{\"a\":\"" + open + "\\\"\"}", o));
}

TEST(DeepJson, DeepValuesAreDestroyedWithoutRecursion) {
  CDataObject root = CDataObject::MakeArray();
  CDataObject* at = &root;
  // Even steps go down through a member, odd ones through an array element, and at follows the
  // reference to the new child. Step 0 is even, so the root created as an array gets a member and
  // counts 0 elements.
  for (int i = 0; i < 200000; ++i) at = i % 2 ? &at->Append(CDataObject::MakeArray()) : &at->SetMember("k", CDataObject::MakeObject());
  // The chain now belongs to moved and is destroyed at the end of the test. One stack frame for
  // each of the 200,000 levels could exhaust the stack.
  CDataObject moved = std::move(root);
  EXPECT_EQ(moved.GetCount(), 0) << "the first level is an object member";
}

TEST(NonFiniteReals, AreRefusedByEveryReader) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  // XML: the value is skipped, code 10.
  for (const char* text : {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e999", "-1e999"}) {
    // 1e999 contains no special word but exceeds the largest double, about 1.8e308, and so would
    // turn into infinity.
    CQuestionnaire q = MakeFixture();
    CMarkup xml;
    q.GetQuestionsAsXML(xml, true, true);
    std::string doc = xml.GetDoc();
    // The blank at the end keeps the search from matching "<Questions". The pattern is 10
    // characters long, so at + 10 is where the attributes of the first question start.
    std::size_t at = doc.find("<Question ");
    ASSERT_NE(at, std::string::npos);
    doc.insert(at + 10, std::string("Minimum=\"") + text + "\" ");
    CMarkup in;
    ASSERT_TRUE(in.SetDoc(doc));
    CQuestionnaire back;
    // Reading succeeds as a whole; the bad value is reported only through the error code.
    ASSERT_TRUE(back.FromXML(in));
    EXPECT_EQ(back.GetLastErrorCode(), 10) << text;
    EXPECT_TRUE(std::isfinite(back.GetQuestion(0).m_minimum)) << text;
    // Not a tautology: NaN differs from itself, so a NaN in a compared field would make this
    // false.
    EXPECT_TRUE(back == back);
  }
  // Archive: damage, the target unchanged.
  for (double bad : {kNaN, kInf, -kInf}) {
    // Place 0 is a question's minimum, place 1 the real number of a revision.
    for (int where = 0; where < 2; ++where) {
      CQuestionnaire q = MakeFixture();
      if (where == 0) q.GetAdrQuestion(1)->m_minimum = bad;
      else q.AddRevision(std::make_unique<CRevision>(1, "me", bad));
      CMemoryArchiveStream s;
      {
        CArchiveVersion ar(&s, CArchiveVersion::store);
        ar.m_version = CQuestionnaire::kNewestFileVersion;
        // Storing accepts the bad value; the refusal comes when the bytes are loaded.
        q.Serialize(ar, "");
      }
      CMemoryArchiveStream in(s.GetBytes());
      CArchiveVersion ar(&in, CArchiveVersion::load);
      ar.m_version = CQuestionnaire::kNewestFileVersion;
      // The target starts out filled, so the comparison after the exception shows that a failed
      // load leaves nothing half replaced.
      CQuestionnaire target = MakeFixture();
      EXPECT_THROW(target.Serialize(ar, ".\\"), CArchiveException) << bad << " " << where;
      EXPECT_TRUE(target == MakeFixture());
    }
  }
  // Text forms: the value is named and nothing changes.
  CResponseBlock block;
  // 12.5 is easy to find in the text form, where the loop below swaps its four characters for a
  // bad number.
  block.SetRBStyleSize(1, 0, 12.5);
  std::string text = block.GetResponseBlockAsString();
  ASSERT_NE(text.find("12.5"), std::string::npos) << text;
  for (const char* bad : {"nan", "inf", "-inf", "1e999"}) {
    std::string t = text;
    t.replace(t.find("12.5"), 4, bad);
    CResponseBlock target;
    target.SetRBStyleSize(2, 0, 3);
    std::string before = target.GetResponseBlockAsString(), error;
    EXPECT_FALSE(target.SetResponseBlockFromString(t, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_EQ(target.GetResponseBlockAsString(), before) << bad;
  }
}

TEST(XmlOutput, EveryControlCharacterGivesConformingXmlAndReadsBack) {
  nuvtest::CTempFolder folder;
  std::string all;
  for (int c = 1; c < 32; ++c) all += static_cast<char>(c);
  // The literal is split before A because A is a hex digit and would otherwise extend the escape
  // \x80.
  all += "\xEE\x80\x80" "A|\xEE\x80\x80|\r\n|\r";
  CQuestionnaire q = MakeFixture();
  q.GetAdrQuestion(1)->SetLongCaption(1036, all);
  q.GetAdrQuestion(1)->SetUserData(all);
  // One language for each control character, 1037 to 1067, so a failure with one is not hidden by
  // the others.
  for (int c = 1; c < 32; ++c) q.GetAdrQuestion(2)->SetShortCaption(1036 + c, std::string("x") + static_cast<char>(c) + "y");
  CMarkup xml;
  q.GetQuestionsAsXML(xml, true, true);
  std::string doc = xml.GetDoc();
  // XML readers turn a raw CR LF or CR into a line feed, so a raw CR in the output would not
  // survive reading.
  EXPECT_EQ(doc.find('\r'), std::string::npos);
  for (int c = 1; c < 32; ++c)
    if (c != '\t' && c != '\n') { EXPECT_EQ(doc.find(static_cast<char>(c)), std::string::npos) << c; }
  Spit(folder.File("q.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doc);
  // Needs xmllint on the search path. Its messages go to lint.txt and are shown if the check
  // fails. The single quotes work as long as the folder's path contains none.
  std::string command = "xmllint --noout '" + folder.File("q.xml") + "' 2>'" + folder.File("lint.txt") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << Slurp(folder.File("lint.txt"));
  CMarkup in;
  ASSERT_TRUE(in.SetDoc(doc));
  CQuestionnaire back;
  ASSERT_TRUE(back.FromXML(in));
  EXPECT_EQ(back.GetQuestion(1).GetLongCaption(1036), all);
  EXPECT_TRUE(back == q);
  // Through the file form and the .qex too.
  ASSERT_TRUE(q.SaveXMLFile(folder.File("f.xml")));
  CQuestionnaire viaFile;
  ASSERT_TRUE(viaFile.ReadXMLFile(folder.File("f.xml")));
  EXPECT_TRUE(viaFile == q);
  ASSERT_TRUE(q.SaveToExchangeFormat(folder.File("a.qex"), ""));
  CQuestionnaire viaQex;
  ASSERT_TRUE(viaQex.ReadFromExchangeFormat(folder.File("a.qex"), ""));
  EXPECT_TRUE(viaQex == q);
  // Files of earlier writers: numeric references still read.
  CMarkup old;
  ASSERT_TRUE(old.SetDoc("<a v=\"x&#01;y&#13;\">t&#01;&#31;</a>"));
  ASSERT_TRUE(old.FindElem("a"));
  // Character 1 is not allowed in XML 1.0 even as a reference, yet this reader has to accept it.
  EXPECT_EQ(old.GetAttrib("v"), "x\x01y\r");
  EXPECT_EQ(old.GetData(), "t\x01\x1f");
}
