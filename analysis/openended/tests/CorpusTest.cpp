// Building, loading and refusing corpus files; lemmas and restrictions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/multivariate/RunProgress.h"
#include "analysis/openended/tests/Helpers.h"
#include "nuvcmn/ArchiveVersion.h"
#include "analysis/study/StudyStrings.h"
#include "platform/files/Files.h"

using namespace zizuzoz;
using namespace zizuzoz::ouvtest;

namespace {

// The return value decides, because a failed search leaves i at the form count, not at -1.
int IndexOf(const COuvCorpus& c, const char* text) {
  int i = -1;
  return c.FindFormByText(text, i) ? i : -1;
}

}  // namespace

TEST(OuvCorpus, BuildsTheDictionaryAndTheSequence) {
  Folder f;
  COuvCorpus c(Source(f, {"Bon produit", "", "bon, BON prix"}));
  ASSERT_TRUE(c.Open());
  ASSERT_EQ(c.GetPlainCount(), 3);
  EXPECT_EQ(c.GetForm(0)->text, "bon");
  EXPECT_EQ(c.GetForm(0)->frequency, 3);
  EXPECT_EQ(c.GetForm(1)->text, "prix");
  EXPECT_EQ(c.GetForm(2)->text, "produit");
  // Identifiers follow first appearance, positions the dictionary order.
  EXPECT_EQ(c.GetForm(2)->identifier, 1);
  // Each answer ends with a "|" mark, so the empty second answer shows as two marks in a row.
  EXPECT_EQ(Texts(c, c.GetSequence()),
            (std::vector<std::string>{"bon", "produit", "|", "|", "bon", "bon", "prix", "|"}));
  std::vector<std::int32_t> pos, ans;
  c.GetOccurrences(0, pos, ans);
  // Positions count the marks too: "bon" at 0, "produit" at 1, marks at 2 and 3, then "bon" at 4
  // and 5.
  EXPECT_EQ(pos, (std::vector<std::int32_t>{0, 4, 5}));
  EXPECT_EQ(ans, (std::vector<std::int32_t>{0, 2, 2}));
  // The empty answer still belongs to the base.
  EXPECT_EQ(c.GetAnswerBase(), 3);
  int i = 0;
  EXPECT_FALSE(c.FindFormByText("absent", i));
  EXPECT_EQ(i, c.GetFormCount());
  EXPECT_TRUE(c.FindFormById(1, i));
  EXPECT_EQ(i, 2);
}

TEST(OuvCorpus, ByteFixturesOfTheThreeFilesLoad) {
  Folder f;
  COuvSource s = Source(f, {"x", "y"});
  COuvCorpus c(s);
  // Two answers "b a" and "b"; forms a (id 1) and b (id 0); lemma "ab" of both.
  auto put = [&](const std::string& path, std::string bytes) { ASSERT_TRUE(WriteFileAtomic(path, bytes)); };
  // The explicit length is needed because the bytes hold zeros, at which a plain C string would
  // end. The literals are split so that "\x01" does not swallow the "a" as a further hex digit.
  // Layout: total of 3 words, 2 forms, then for each form a length, its text and a four-byte
  // identifier.
  const std::string dic("\x03\0\0\0" "\x02\0" "\x01" "a" "\x01\0\0\0" "\x01" "b" "\0\0\0\0", 18);
  // Two answers, each a word count followed by identifiers: 2 words (0, 1), then 1 word (0).
  const std::string crp("\x02\0" "\x02\0" "\0\0\0\0" "\x01\0\0\0" "\x01\0" "\0\0\0\0", 18);
  // One lemma: its name, identifier 7, then two members stored by text, which lets them be found
  // again when positions change.
  const std::string lem("\x01\0" "\x02" "ab" "\x07\0\0\0" "\x02\0" "\x01" "a" "\x01" "b", 15);
  put(c.DictionaryPath(), dic);
  put(c.AnswersPath(), crp);
  put(c.LemmasPath(), lem);
  // The stamp ties the hand-made files to the interview keys of this source.
  put(c.StampPath(), COuvCorpus::InterviewStamp(s.interviewKeys));
  ASSERT_TRUE(c.Load());
  ASSERT_EQ(c.GetFormCount(), 3);
  // The dictionary file holds only a total, so the frequencies of the forms come from the answers:
  // a once, b twice, and the lemma 1 + 2 = 3.
  EXPECT_EQ(c.GetForm(0)->frequency, 1);
  EXPECT_EQ(c.GetForm(1)->frequency, 2);
  EXPECT_EQ(c.GetForm(2)->text, "ab");
  EXPECT_EQ(c.GetForm(2)->frequency, 3);
  EXPECT_EQ(c.GetForm(2)->identifier, 7);
  // A form grouped into a lemma is no longer in use by itself.
  EXPECT_FALSE(c.GetForm(0)->inUse);
  // Written files load back equal.
  ASSERT_TRUE(c.SaveLemmas());
  std::string back;
  ASSERT_TRUE(ReadFile(c.LemmasPath(), back));
  std::vector<COuvCorpus::LemmaRecord> a, b;
  std::string why;
  // The two files are compared as parsed records, so a different encoding of the texts would not
  // fail the test.
  ASSERT_TRUE(COuvCorpus::ReadLemmas(lem, a, why));
  ASSERT_TRUE(COuvCorpus::ReadLemmas(back, b, why));
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a[0].name, b[0].name);
  EXPECT_EQ(a[0].identifier, b[0].identifier);
  EXPECT_EQ(a[0].members, b[0].members);
  COuvCorpus::Dictionary d;
  ASSERT_TRUE(COuvCorpus::ReadDictionary(dic, d, why));
  EXPECT_EQ(d.total, 3);
}

// A build writes the layouts byte for byte, and a segments file made by hand loads.
TEST(OuvCorpus, WrittenFilesEqualTheByteFixturesAndTheSegmentsFixtureLoads) {
  Folder f;
  COuvCorpus c(Source(f, {"b a", "b a"}));
  ASSERT_TRUE(c.Build());
  std::string dic, crp;
  ASSERT_TRUE(ReadFile(c.DictionaryPath(), dic));
  ASSERT_TRUE(ReadFile(c.AnswersPath(), crp));
  // b is met first (identifier 0), a sorts first; texts in the archive's wide form.
  EXPECT_EQ(dic, std::string("\x04\0\0\0" "\x02\0" "\xFF\xFE\xFF\x01" "a\0" "\x01\0\0\0" "\xFF\xFE\xFF\x01" "b\0"
                             "\0\0\0\0",
                             26));
  // Each answer takes 2 + 2 * 4 = 10 bytes, which with the leading count makes 22.
  EXPECT_EQ(crp, std::string("\x02\0" "\x02\0" "\0\0\0\0" "\x01\0\0\0" "\x02\0" "\0\0\0\0" "\x01\0\0\0", 22));
  ASSERT_TRUE(c.Load());
  // One segment "b a" in answers 0 and 1: its class record, occurrences, then words (entry positions).
  const std::string sgm("\x01\0" "\xFF\xFF" "\x01\0" "\x08\0" "CSegment" "\x02\0" "\0\0\0\0" "\x01\0\0\0"
                        "\x02\0" "\x01\0\0\0" "\0\0\0\0",
                        36);
  ASSERT_TRUE(WriteFileAtomic(c.SegmentsPath(), sgm));
  ASSERT_TRUE(c.LoadSegments());
  ASSERT_EQ(c.GetSegmentCount(), 1);
  // The file stores no text: words 1 and 0 are positions in the sorted dictionary, where a is 0
  // and b is 1, and the text is built from them.
  EXPECT_EQ(c.GetSegment(0)->text, "b a");
  EXPECT_EQ(c.GetSegment(0)->frequency, 2);
  std::vector<std::unique_ptr<COuvSegment>> read;
  std::string why;
  ASSERT_TRUE(COuvCorpus::ReadSegments(sgm, 2, 2, read, why)) << why;
  EXPECT_EQ(COuvCorpus::WriteSegments(read), sgm);
  // Detection finds the same segment and writes the same bytes.
  ASSERT_TRUE(c.RebuildSegments());
  std::string written;
  ASSERT_TRUE(ReadFile(c.SegmentsPath(), written));
  EXPECT_EQ(written, sgm);
}

TEST(OuvCorpus, DamagedFilesAreRefusedAndRebuilt) {
  struct Case {
    const char* name;
    bool dictionary;
    std::string bytes;
    const char* reason;  // as the French program words it
  } cases[] = {
      {"unknown identifier in the answers", false, std::string("\x01\0\x01\0\x09\0\0\0", 8),
       "réponses : le nombre d'interviews diffère"},
      {"lying answer count", false, std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6),
       "réponses : le fichier se termine trop tôt"},
      {"lying word count", false, std::string("\x01\0\xFF\xFF\xFF\xFF\xFF\x0F", 8),
       "réponses : le fichier se termine trop tôt"},
      {"identifier out of range", true, std::string("\x01\0\0\0\x01\0\x01z\x05\0\0\0", 12),
       "dictionnaire : identifiant de forme hors limites"},
      {"truncated", true, std::string("\x01\0", 2), "dictionnaire : le fichier se termine trop tôt"},
      {"lying form count", true, std::string("\x01\0\0\0\xFF\xFF\xFF\xFF\xFF\x7F", 10),
       "dictionnaire : le fichier se termine trop tôt"},
  };
  // The reasons are compared as French texts, so the strings must be registered and the language
  // set first. The current language is kept and put back at the end, since the setting outlives
  // this test.
  RegisterStudyStrings();
  const int language = platform::strings::GetLanguage();
  platform::strings::SetLanguage(platform::strings::kLangFrench);
  // Every case spoils one file in a folder of its own, so no damage carries over to the next. A
  // lying count announces far more items than the few bytes behind it can hold, and must be
  // refused as a file that ends too soon.
  for (const Case& k : cases) {
    Folder f;
    COuvCorpus c(Source(f, {"un deux", "deux"}));
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(WriteFileAtomic(k.dictionary ? c.DictionaryPath() : c.AnswersPath(), k.bytes));
    std::string why;
    EXPECT_FALSE(c.Load(&why)) << k.name;
    EXPECT_EQ(why, k.reason) << k.name;
    // A refused load must leave an empty corpus, not a half-filled one; Open then rebuilds the two
    // forms from the answers.
    EXPECT_EQ(c.GetFormCount(), 0) << k.name;
    EXPECT_TRUE(c.GetSequence().empty()) << k.name;
    ASSERT_TRUE(c.Open()) << k.name;
    EXPECT_EQ(c.GetPlainCount(), 2) << k.name;
  }
  platform::strings::SetLanguage(language);
}

TEST(OuvCorpus, FilesServeOnlyTheSameInterviews) {
  Folder f;
  {
    COuvCorpus c(Source(f, {"chat", "chien"}));
    ASSERT_TRUE(c.Open());
  }
  // Same keys, edited answers: the stored files are reused until Reread.
  COuvCorpus same(Source(f, {"oiseau", "poisson"}));
  ASSERT_TRUE(same.Open());
  // "chat" is in neither of the new answers, so finding it proves that the stored files were read.
  EXPECT_EQ(IndexOf(same, "chat"), 0);
  ASSERT_TRUE(same.Reread());
  EXPECT_EQ(IndexOf(same, "chat"), -1);
  EXPECT_GE(IndexOf(same, "oiseau"), 0);
  // Same count, other interviews: rebuilt.
  COuvSource other = Source(f, {"lapin", "lapin"});
  // Folder and number of interviews stay the same, so only the keys can trigger the rebuild.
  other.interviewKeys = Keys(2, "z");
  COuvCorpus o(other);
  ASSERT_TRUE(o.Open());
  ASSERT_EQ(o.GetPlainCount(), 1);
  EXPECT_EQ(o.GetForm(0)->text, "lapin");
}

TEST(OuvCorpus, LemmasAssociateDissociateAndSurviveARebuild) {
  Folder f;
  COuvSource s = Source(f, {"cher prix", "chers", "co\xC3\xBBteux"});
  {
    COuvCorpus c(s);
    ASSERT_TRUE(c.Open());
    int a = c.Associate({IndexOf(c, "cher"), IndexOf(c, "chers")});
    // Lemmas come after the plain forms, so the first one sits at the plain count.
    ASSERT_EQ(a, c.GetPlainCount());
    EXPECT_EQ(c.GetForm(a)->text, "cher");
    EXPECT_EQ(c.GetForm(a)->frequency, 2);
    // A lemma can be a member: it brings its own forms along, giving 1 + 2 = 3, and the new lemma
    // is named after the first entry listed.
    int b = c.Associate({IndexOf(c, "co\xC3\xBBteux"), a});
    EXPECT_EQ(c.GetForm(b)->frequency, 3);
    EXPECT_FALSE(c.GetForm(a)->inUse);
    std::vector<std::int32_t> answers;
    c.GetAnswersOfEntry(b, answers);
    EXPECT_EQ(answers, (std::vector<std::int32_t>{0, 1, 2}));
    auto lem = c.GetLemmatisedSequence();
    // Each member is replaced by its lemma, while "prix", which is in none, stays as it is.
    EXPECT_EQ(Texts(c, lem), (std::vector<std::string>{"co\xC3\xBBteux", "prix", "|", "co\xC3\xBBteux", "|",
                                                       "co\xC3\xBBteux", "|"}));
    int visible = -1;
    // A plain form and the lemma share this text; the visible one is the lemma, as its member is
    // out of use.
    EXPECT_TRUE(c.FindVisibleFormByText("co\xC3\xBBteux", visible));
    EXPECT_EQ(visible, b);
  }
  // A third interview changes the set: rebuilt, the lemma found again by text.
  s.interviewKeys.push_back("k9");
  s.answers.push_back("chers");
  COuvCorpus c(s);
  ASSERT_TRUE(c.Open());
  // Only one lemma is left, as the second took in the first.
  ASSERT_EQ(c.GetFormCount(), c.GetPlainCount() + 1);
  int lemma = c.GetPlainCount();
  // "cher" once, "chers" now twice and the accented form once make 4.
  EXPECT_EQ(c.GetForm(lemma)->frequency, 4);
  // The four forms have identifiers 0 to 3 by first appearance; the lemma keeps its 5 through the
  // rebuild.
  EXPECT_EQ(c.GetForm(lemma)->identifier, 5);
  auto members = c.Dissociate(lemma);
  EXPECT_EQ(members.size(), 3u);
  EXPECT_TRUE(c.GetForm(IndexOf(c, "cher"))->inUse);
  // Loading again shows that the dissociation reached the file, not just the memory.
  ASSERT_TRUE(c.Load());
  EXPECT_EQ(c.GetFormCount(), c.GetPlainCount());
  // Rereading drops the lemmas.
  int x = c.Associate({IndexOf(c, "cher"), IndexOf(c, "prix")});
  ASSERT_GE(x, 0);
  ASSERT_TRUE(c.Reread());
  EXPECT_EQ(c.GetFormCount(), c.GetPlainCount());
}

TEST(OuvCorpus, RestrictionCountsTheChosenInterviews) {
  Folder f;
  COuvCorpus c(Source(f, {"a b", "a", "b b"}));
  ASSERT_TRUE(c.Open());
  // The lemma of both forms lands at position 2, so its count must follow every restriction as the
  // sum of the two.
  c.Associate({0, 1});
  struct Case {
    std::vector<double> values;
    int a, b, base;
  } cases[] = {
      {{1, 1, 1}, 2, 3, 3}, {{1, 0, 1}, 1, 3, 2}, {{0, 1, 0}, 1, 0, 1}, {{0, 0, 0}, 0, 0, 0},
  };
  for (const Case& k : cases) {
    // Each restriction starts from the full corpus: the second answer, left out by {1, 0, 1},
    // counts again under {0, 1, 0}. For {1, 0, 1}, b gets 1 + 2 = 3 and the base is 2 answers.
    c.RestrictToSubPopulation(k.values);
    EXPECT_EQ(c.GetForm(0)->frequency, k.a);
    EXPECT_EQ(c.GetForm(1)->frequency, k.b);
    EXPECT_EQ(c.GetForm(2)->frequency, k.a + k.b);
    EXPECT_EQ(c.GetAnswerBase(), k.base);
  }
}

TEST(OuvCorpus, RebuildDeletesTheSegmentsFile) {
  Folder f;
  COuvCorpus c(Source(f, {"tr\xC3\xA8s bon", "tr\xC3\xA8s bon"}));
  ASSERT_TRUE(c.Open());
  ASSERT_TRUE(c.OpenSegments());
  ASSERT_TRUE(FileExists(c.SegmentsPath()));
  // Segments refer to dictionary positions, which a new build can shift, so an old segments file
  // must not outlive it.
  ASSERT_TRUE(c.Build());
  EXPECT_FALSE(FileExists(c.SegmentsPath()));
}

namespace {

// Stops the build once `after` answers are done.
class CStopAfter : public IRunProgress {
 public:
  explicit CStopAfter(double after) : m_after(after) {}
  bool Continue(double done) override {
    // Counting the calls lets the test check that the build went on after a first go-ahead.
    ++asked;
    // The limit itself stops: with 0.5, a value of 0.49 goes on and 0.5 does not.
    return done < m_after;
  }
  int asked = 0;

 private:
  double m_after;
};

}  // namespace

// A build cancelled half-way touches no file: the previous corpus and its
// segments stay and load; without the progress the next build runs through.
TEST(OuvCorpus, ACancelledBuildLeavesTheFilesAsTheyWere) {
  Folder f;
  std::vector<std::string> answers(2000, "tr\xC3\xA8s bon prix");
  // The word occurs only here, beyond the half where the first build is stopped, so finding it at
  // the end proves that the last build read on past that point.
  answers[1500] = "nouveau";
  {
    // This smaller corpus in the same folder lacks "prix", so a dictionary written by the
    // cancelled build would differ from the one kept.
    COuvCorpus old(Source(f, {"tr\xC3\xA8s bon", "tr\xC3\xA8s bon"}));
    ASSERT_TRUE(old.Open());
    ASSERT_TRUE(old.OpenSegments());
  }
  std::string dictionary, segments;
  COuvCorpus c(Source(f, answers));
  ASSERT_TRUE(platform::files::ReadFile(c.DictionaryPath(), dictionary));
  ASSERT_TRUE(platform::files::ReadFile(c.SegmentsPath(), segments));
  CStopAfter stop(0.5);
  c.SetProgress(&stop);
  // Starts non-empty so that the later check proves the build cleared it: a cancellation is told
  // by Cancelled(), not by an error text.
  std::string error = "before";
  EXPECT_FALSE(c.Build(&error));
  EXPECT_TRUE(c.Cancelled());
  EXPECT_TRUE(error.empty());
  EXPECT_GE(stop.asked, 2);
  std::string after;
  ASSERT_TRUE(platform::files::ReadFile(c.DictionaryPath(), after));
  EXPECT_EQ(after, dictionary);
  ASSERT_TRUE(platform::files::ReadFile(c.SegmentsPath(), after));
  EXPECT_EQ(after, segments);
  c.SetProgress(nullptr);
  ASSERT_TRUE(c.Build(&error)) << error;
  // The flag describes the latest build, so a completed one must reset it.
  EXPECT_FALSE(c.Cancelled());
  ASSERT_TRUE(c.Load(&error)) << error;
  EXPECT_GE(IndexOf(c, "nouveau"), 0);
}
