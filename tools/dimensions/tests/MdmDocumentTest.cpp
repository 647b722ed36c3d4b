// The metadata document: seeded random documents saved and read back (and
// checked by a plain reading of the XML), category values given at save and
// kept, refusals, hostile files within bounds, and a writer killed mid-save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <regex>
#include <set>

#include "platform/files/Files.h"
#include "tools/dimensions/MdmDocument.h"

using namespace nuvratools::dimensions;

namespace {

std::string MdmTempParent() { return platform::files::FolderExists("/dev/shm") ? "/dev/shm" : ""; }

// Builds documents from one generator, so the seed decides the whole document. The members draw in
// sequence: an extra Pick anywhere shifts what follows for that seed. The serial passed by
// reference keeps names distinct across fields and categories.
struct CMdmRandom {
  std::mt19937 rng;
  explicit CMdmRandom(unsigned seed) : rng(seed) {}
  int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  std::string Text() {
    const char* pieces[] = {"a", "É", "'", "<", "&", "\"", " ", "x\ny", "]]>", "é", "q"};
    std::string s;
    // Pick(11) must match the number of pieces. They include markup characters, a line break and
    // the CDATA end mark, which have to be escaped on writing to come back intact.
    for (int k = Pick(5); k > 0; --k) s += pieces[Pick(11)];
    return s;
  }
  // Leaves a language out one time in four and files a label under the last context one time in
  // three. The document's contexts must be filled beforehand, since back() on an empty vector is
  // undefined.
  CMdmLabels Labels(const SMdmDocument& d) {
    CMdmLabels l;
    for (const std::string& lang : d.languages)
      if (Pick(4)) l[{Pick(3) ? "" : d.contexts.back(), lang}] = Text();
    return l;
  }
  SMdmElement Element(const SMdmDocument& d, int depth, int& serial) {
    SMdmElement e;
    e.name = "c" + std::to_string(++serial);
    e.labels = Labels(d);
    // Lists can start at depth 0 or 1, so categories reach depth 2 at most. A list returns early,
    // without factor, index or entry code.
    if (depth < 2 && Pick(8) == 0) {
      e.objectKind = kMdmObjectList;
      for (int k = 1 + Pick(3); k > 0; --k) e.elements.push_back(Element(d, depth + 1, serial));
      return e;
    }
    e.elementType = Pick(6) ? 0 : 4097;
    if (Pick(3) == 0) e.factor = std::to_string(Pick(100)) + ".5";
    if (Pick(3) == 0) e.qvAllIndex = Pick(10);
    if (Pick(3) == 0) e.entryCode = std::to_string(Pick(20));
    return e;
  }
  SMdmField Field(const SMdmDocument& d, int depth, int& serial) {
    SMdmField f;
    f.name = "F" + std::to_string(++serial);
    f.labels = Labels(d);
    // At depth 3 the roll is fixed at 0, a plain variable, which ends the recursion. Above that, 8
    // gives a loop, 9 a block and 0 to 7 a variable.
    const int roll = depth < 3 ? Pick(10) : 0;
    if (roll >= 8) {
      f.kind = roll == 8 ? kMdmLoop : kMdmBlock;
      if (f.kind == kMdmLoop) {
        f.loopKind = Pick(2) ? 1 : 3;
        f.levelCode = Pick(2);
      }
      if (f.kind == kMdmLoop && f.loopKind != 1)
        for (int k = 1 + Pick(3); k > 0; --k) f.elements.push_back(Element(d, 0, serial));
      for (int k = 1 + Pick(3); k > 0; --k) f.fields.push_back(Field(d, depth + 1, serial));
      return f;
    }
    f.dataType = 1 + Pick(7);
    f.usage = Pick(10) == 0 ? 8 : 0;
    if (f.dataType == kMdmCategorical) {
      f.maxValue = 1 + Pick(12);
      for (int k = Pick(6); k > 0; --k) f.elements.push_back(Element(d, 0, serial));
      // Depth 2 rules out a list, so this is a single category.
      if (Pick(4) == 0) f.extraElements.push_back(Element(d, 2, serial));
      f.entryCodes = Pick(2);
    } else if (Pick(2)) {
      // The minimum lies in -99 to 0 and the maximum in 0 to 999, so they cannot cross.
      f.minValue = -Pick(100);
      f.maxValue = Pick(1000);
    }
    return f;
  }
  SMdmDocument Document() {
    SMdmDocument d;
    d.languages = {"FRA", "ENU"};
    d.currentLanguage = d.languages[static_cast<std::size_t>(Pick(2))];
    d.contexts = {"Question", "Analysis"};
    d.currentContext = "Question";
    int serial = 0;
    for (int k = 1 + Pick(8); k > 0; --k) d.fields.push_back(Field(d, 0, serial));
    return d;
  }
};

void CollectValues(const std::vector<SMdmElement>& elements, std::vector<std::int32_t>& out) {
  for (const SMdmElement& e : elements) {
    // A list is not expected to carry a value, but the categories in it are, so the walk goes on
    // below it.
    if (e.objectKind != kMdmObjectList) out.push_back(e.value);
    CollectValues(e.elements, out);
  }
}
void CollectValues(const std::vector<SMdmField>& fields, std::vector<std::int32_t>& out) {
  for (const SMdmField& f : fields) {
    CollectValues(f.elements, out);
    CollectValues(f.extraElements, out);
    CollectValues(f.fields, out);
  }
}

int CountFields(const std::vector<SMdmField>& fields) {
  int n = 0;
  for (const SMdmField& f : fields) n += 1 + CountFields(f.fields);
  return n;
}

// Runs `body` in a child with address-space and CPU caps; its exit code.
int CappedChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) {
    rlimit cpu{10, 10};
    setrlimit(RLIMIT_CPU, &cpu);
#if !defined(NUV_ASAN)
    // 2048 << 20 is 2 GiB. AddressSanitizer reserves far more address space than that for its
    // shadow memory, so its builds cannot run under this cap.
    rlimit as{2048ull << 20, 2048ull << 20};
    setrlimit(RLIMIT_AS, &as);
#endif
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be written a second time.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A signal is reported as 100 plus its number, 111 for a segmentation fault (11) on Linux, so a
  // crash cannot pass for exit code 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

TEST(MdmDocument, SeededDocumentsRoundTrip) {
  const std::string dir = platform::files::CreateTempFolder("mdm", MdmTempParent());
  const int seeds = std::getenv("NUV_SEEDS") ? std::atoi(std::getenv("NUV_SEEDS")) : 40;
  for (int seed = 1; seed <= seeds; ++seed) {
    CMdmRandom r(static_cast<unsigned>(seed));
    SMdmDocument doc = r.Document();
    const std::string path = dir + "/s.mdd";
    std::string error;
    // Saving also fills the missing category values into doc, which is why the document read back
    // can be compared with it directly.
    ASSERT_TRUE(SaveMdmDocument(doc, path, error)) << "seed " << seed << ": " << error;
    // Values: every category has one, none twice.
    std::vector<std::int32_t> values;
    CollectValues(doc.fields, values);
    std::set<std::int32_t> distinct(values.begin(), values.end());
    EXPECT_EQ(distinct.size(), values.size()) << "seed " << seed;
    // Zero means that no value was given, so none may remain after a save.
    EXPECT_EQ(distinct.count(0), 0u) << "seed " << seed;
    SMdmDocument back;
    ASSERT_TRUE(ReadMdmDocument(path, back, error)) << "seed " << seed << ": " << error;
    EXPECT_TRUE(back == doc) << "seed " << seed;
    // A plain reading of the text: as many <field and <category elements as the model holds.
    std::string xml;
    ASSERT_TRUE(platform::files::ReadFile(path, xml));
    // The needles end in a space, so the tag that wraps the fields is not counted as a field
    // itself.
    auto count = [&](const std::string& needle) {
      std::size_t n = 0;
      for (std::size_t p = xml.find(needle); p != std::string::npos; p = xml.find(needle, p + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("<field "), static_cast<std::size_t>(CountFields(doc.fields))) << "seed " << seed;
    EXPECT_EQ(count("<category "), values.size()) << "seed " << seed;
    // A second save keeps every value.
    SMdmDocument again = back;
    ASSERT_TRUE(SaveMdmDocument(again, path, error));
    EXPECT_TRUE(again == doc) << "seed " << seed;
  }
  platform::files::RemoveFolder(dir);
}

TEST(MdmDocument, ValuesGivenAtSaveAreKept) {
  SMdmDocument doc;
  SMdmField f;
  f.name = "Q";
  f.dataType = kMdmCategorical;
  for (const char* n : {"a", "b", "c"}) {
    SMdmElement e;
    e.name = n;
    f.elements.push_back(e);
  }
  // 7 is the highest value in use, so a and c take 8 and 9 in document order while b keeps 7.
  f.elements[1].value = 7;
  doc.fields.push_back(f);
  std::string error;
  ASSERT_TRUE(AssignCategoryValues(doc, error));
  EXPECT_EQ(doc.fields[0].elements[0].value, 8);
  EXPECT_EQ(doc.fields[0].elements[1].value, 7);
  EXPECT_EQ(doc.fields[0].elements[2].value, 9);
  // A category added later takes a new value; the others stay.
  SMdmElement d;
  d.name = "d";
  // d goes in front yet takes 10, one past the highest, so the values now read 10, 8, 7, 9.
  doc.fields[0].elements.insert(doc.fields[0].elements.begin(), d);
  ASSERT_TRUE(AssignCategoryValues(doc, error));
  EXPECT_EQ(doc.fields[0].elements[0].value, 10);
  EXPECT_EQ(doc.fields[0].elements[1].value, 8);
  // b already holds 7, so this is a duplicate, and the error must name the value.
  doc.fields[0].elements[0].value = 7;
  EXPECT_FALSE(AssignCategoryValues(doc, error));
  EXPECT_NE(error.find("7"), std::string::npos);
}

TEST(MdmDocument, RefusedFilesSayWhy) {
  struct Row {
    std::string xml, needle;
  };
  const Row rows[] = {
      {"", "not well-formed"},
      {"<other/>", "not a metadata document"},
      {"<metadata version=\"2\"/>", "version 2"},
      {"<metadata version=\"x\"/>", "not a whole number"},
      {"<metadata version=\"1\"><fields><field kind=\"1\"/></fields></metadata>", "without a name"},
      {"<metadata version=\"1\"><fields><field name=\"A\" kind=\"99999999999\"/></fields></metadata>", "kind"},
      {"<metadata version=\"1\"><fields><bogus/></fields></metadata>", "<bogus>"},
      {"<metadata version=\"1\"><fields><field name=\"A\"><elements><category value=\"1e3\"/></elements></field>"
       "</fields></metadata>",
       "value"},
  };
  for (const Row& r : rows) {
    SMdmDocument doc;
    std::string error;
    EXPECT_FALSE(ParseMdmDocument(r.xml, doc, error)) << r.xml;
    EXPECT_NE(error.find(r.needle), std::string::npos) << r.xml << " -> " << error;
  }
  SMdmDocument doc;
  std::string error;
  EXPECT_FALSE(ReadMdmDocument("/nonexistent/x.mdd", doc, error));
  EXPECT_NE(error.find("/nonexistent/x.mdd"), std::string::npos);
}

TEST(MdmDocument, HostileFilesEndWithinBounds) {
  const auto start = std::chrono::steady_clock::now();
  std::string deep = "<metadata version=\"1\">";
  for (int k = 0; k < 200000; ++k) deep += "<fields><field name=\"a\">";
  std::string deepCats = "<metadata version=\"1\"><fields><field name=\"a\">";
  for (int k = 0; k < 200000; ++k) deepCats += "<elements><list name=\"l\">";
  std::string wide = "<metadata version=\"1\"><fields>";
  for (int k = 0; k < 300000; ++k) wide += "<field name=\"f\"/>";
  wide += "</fields></metadata>";
  for (const std::string* xml : {&deep, &deepCats}) {
    // Runs in a child because a stack overflow would take the test program down with it. Exit code
    // 0 here means that the parser refused the input by itself.
    int code = CappedChild([&] {
      SMdmDocument doc;
      std::string error;
      return ParseMdmDocument(*xml, doc, error) ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
  }
  // Nesting closed properly but past the bound is refused, not followed.
  std::string closed = "<metadata version=\"1\">";
  for (int k = 0; k < 100; ++k) closed += "<fields><field name=\"a\">";
  for (int k = 0; k < 100; ++k) closed += "</field></fields>";
  closed += "</metadata>";
  SMdmDocument doc;
  std::string error;
  EXPECT_FALSE(ParseMdmDocument(closed, doc, error));
  EXPECT_NE(error.find("too deeply"), std::string::npos) << error;
  // Siblings are not nesting: all 300000 fields must be read within the caps. Exit code 0 means
  // success here, the reverse of the calls above.
  EXPECT_EQ(CappedChild([&] {
              SMdmDocument d;
              std::string e;
              return ParseMdmDocument(wide, d, e) && d.fields.size() == 300000 ? 0 : 1;
            }),
            0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(MdmDocument, KilledWriterLeavesAWholeFile) {
  const std::string dir = platform::files::CreateTempFolder("mdmkill", MdmTempParent());
  const std::string path = dir + "/k.mdd";
  for (int round = 0; round < 3; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      for (unsigned seed = 1;; ++seed) {
        CMdmRandom r(seed);
        SMdmDocument doc = r.Document();
        int serial = 1000;
        for (int k = 0; k < 50; ++k) doc.fields.push_back(r.Field(doc, 0, serial));
        std::string error;
        if (!SaveMdmDocument(doc, path, error)) _exit(3);
        char b = 1;
        // One byte goes out after each finished save, so the parent knows that a whole file exists
        // before it kills.
        if (write(fds[1], &b, 1) != 1) _exit(4);
      }
    }
    // With the parent's write end closed, a child that stops early makes read return 0 instead of
    // blocking for ever.
    close(fds[1]);
    // Kill after a few more saves each round.
    for (int k = 0; k < 2 + 5 * round; ++k) {
      char b;
      ASSERT_EQ(read(fds[0], &b, 1), 1);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    SMdmDocument doc;
    std::string error;
    // Wherever the kill landed, the path must hold one complete document, from the save before or
    // the one just finished.
    EXPECT_TRUE(ReadMdmDocument(path, doc, error)) << error;
    EXPECT_FALSE(doc.fields.empty());
  }
  platform::files::RemoveFolder(dir);
}
