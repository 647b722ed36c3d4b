// Seeded campaigns of near-alike questions and responses reconciled wave
// after wave under several matching settings: the matchings found must stay
// those recorded in tests/expected/seeded-matchings.txt, which were taken
// before the pair search was narrowed, and the new questions' places those
// in tests/expected/seeded-places.txt. NUV_UPDATE_EXPECTED=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// A linear congruential generator whose unsigned state wraps at 32 bits, so one seed gives the
// same texts on every platform. The recorded expectations depend on the exact number and order of
// draws: one draw more, fewer or moved changes everything generated after it.
struct SRandom {
  std::uint32_t state;
  std::uint32_t Next() {
    state = state * 1103515245u + 12345u;
    // The low eight bits are dropped because in a generator with a power-of-two modulus they
    // repeat after very short periods. The result lies in 0 to 16777215.
    return (state >> 8) & 0xFFFFFF;
  }
  // Gives 0 to n - 1. n must be positive, as zero would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

// Few words, so texts often tie, repeat, differ by case or spaces, or share
// their grams in another order.
std::string Words(SRandom& random, int count) {
  // The ten entries belong to the Below(10) in the loop, and their order decides what each draw
  // yields, so an edit here changes the recorded texts.
  static const char* words[] = {"ab",   "ba",   "coffee", "tea", "Tea",
                                "home", "abab", "baba",   "x",   "at"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += words[random.Below(10)];
  }
  return text;
}

// Takes its text by value, so callers can assign the result back to the string they passed. One
// draw decides: 0 to 4 each make a change, while 5, 6 and 7 leave the text alone, three times in
// eight.
std::string Mutate(SRandom& random, std::string text) {
  switch (random.Below(8)) {
    case 0:
      return text + "s";
    case 1:
      return " " + text + " ";
    case 2:
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return text;
    case 3:
      // Texts of one or two characters stay as they are: "Q7" is kept, while "Q12" becomes "1Q2".
      if (text.size() > 2) std::swap(text[0], text[1]);
      return text;
    // A blank result puts empty shortcuts and captions through the matching too.
    case 4:
      return std::string();
    default:
      return text;
  }
}

std::vector<rtest::SSrcQuestion> Questions(SRandom& random, int count, std::int32_t firstID) {
  std::vector<rtest::SSrcQuestion> out;
  for (int i = 0; i < count; ++i) {
    rtest::SSrcQuestion q;
    q.id = firstID + i;
    // Drawn one by one: in one expression the order would be the compiler's.
    const bool plain = random.Below(3) != 0;
    // The number is drawn with repeats, so several questions of one source can share a shortcut.
    // With a count of 60 it runs from Q0 to Q59, and about one in three gets the "a".
    q.shortcut = "Q" + std::to_string(random.Below(count)) + (plain ? "" : "a");
    // A braced list is evaluated from left to right, so the short caption (one to three words)
    // always draws before the long one (two to seven).
    q.captions[1033] = {Words(random, 1 + random.Below(3)), Words(random, 2 + random.Below(6))};
    const int responses = 1 + random.Below(5);
    for (int r = 0; r < responses; ++r) {
      rtest::SSrcResponse response;
      // At most five responses per question keep these identifiers apart: the third response of
      // question 1003 is 100302, and question 1004 starts at 100400.
      response.id = q.id * 100 + r;
      // Entry codes run from 1 to 6 and may repeat within a question.
      response.entry = std::to_string(1 + random.Below(6));
      response.captions[1033] = Words(random, 1 + random.Below(2));
      q.responses.push_back(response);
    }
    out.push_back(q);
  }
  return out;
}

// The next wave's source: the same questions changed a little, some new,
// in another order.
std::vector<rtest::SSrcQuestion> NextWave(SRandom& random,
                                          std::vector<rtest::SSrcQuestion> questions,
                                          std::int32_t firstID) {
  std::int32_t id = firstID;
  for (auto& q : questions) {
    // Every question gets a new identifier, so nothing can be matched by an unchanged one. From 60
    // questions starting at 1000, the second wave has 2000 to 2059 here and 2060 to 2063 for the
    // added ones.
    q.id = id++;
    if (random.Below(3) == 0) q.shortcut = Mutate(random, q.shortcut);
    auto& [shortCaption, longCaption] = q.captions[1033];
    if (random.Below(2) == 0) shortCaption = Mutate(random, shortCaption);
    if (random.Below(2) == 0) longCaption = Mutate(random, longCaption);
    int r = 0;
    for (auto& response : q.responses) {
      response.id = q.id * 100 + r++;
      if (random.Below(3) == 0) response.captions[1033] = Mutate(random, response.captions[1033]);
      if (random.Below(4) == 0) response.entry = std::to_string(1 + random.Below(6));
    }
    // Done after the renumbering, so identifiers and positions no longer run in step. With a
    // single response both ends are the same element and nothing changes.
    if (random.Below(3) == 0) std::swap(q.responses.front(), q.responses.back());
  }
  // A partial shuffle from the back: about one position in three trades places with an element at
  // or before it, so most neighbours stay near each other. The second draw happens only when the
  // first one hits.
  for (std::size_t i = questions.size(); i > 1; --i)
    if (random.Below(3) == 0)
      std::swap(questions[i - 1],
                questions[static_cast<std::size_t>(random.Below(static_cast<int>(i)))]);
  // id is now one past the last identifier given out. The four new questions go into the middle,
  // at index 30 of 60, so they have known questions on both sides.
  auto added = Questions(random, 4, id);
  questions.insert(questions.begin() + static_cast<long>(questions.size() / 2), added.begin(),
                   added.end());
  return questions;
}

// The rows of the case table fill these fields by position, so a moved or inserted field shifts
// the values of every row. The last three numbers of a row are gram length, threshold and
// ignoreWhitespace.
struct SCase {
  const char* name;
  std::uint32_t seed;
  std::vector<std::uint32_t> questionMethods, responseMethods;
  bool strict, caseSensitive;
  int gramLength, threshold, ignoreWhitespace;
};

// Lists matchings in the order the volumes hold them, so a changed order shows up as well as a
// changed pair. " v1: 12=1003 | 7=100301" would mean that in volume 1 question 12 is matched to
// source 1003 and response 7 to source 100301.
std::string Matchings(const nuvra_wave::CCampaign& campaign) {
  std::ostringstream out;
  for (const auto& wave : campaign.Waves)
    for (const auto& volume : wave->Volumes) {
      out << " v" << volume->VolumeID << ':';
      for (const auto& m : volume->QuestionMatchings)
        out << ' ' << m->QuestionID << '=' << m->SourceID;
      out << " |";
      for (const auto& m : volume->ModalityMatchings)
        out << ' ' << m->ModalityID << '=' << m->ModalitySourceID;
    }
  return out.str();
}

TEST(SeededMatching, NarrowedPairSearchKeepsEveryMatching) {
  const std::vector<SCase> cases = {
      {"in turn, bigrams", 11, {1, 2, 3}, {1, 2}, false, false, 2, 95, 1},
      {"in turn, trigrams, loose", 12, {2, 1}, {2, 1}, false, false, 3, 60, 1},
      {"in turn, long grams", 13, {3, 2}, {2}, false, true, 4, 80, 0},
      {"in turn, case and spaces count", 14, {1, 3}, {2, 1}, false, true, 2, 90, 0},
      {"in turn, any score", 15, {2}, {2}, false, false, 2, 0, 1},
      {"strict, bigrams", 21, {1, 2, 3}, {1, 2}, true, false, 2, 95, 1},
      {"strict, trigrams, loose", 22, {2, 3}, {2, 1}, true, false, 3, 50, 1},
      {"strict, long grams, case", 23, {3, 1}, {1, 2}, true, true, 5, 70, 0},
  };
  std::ostringstream all;
  for (const SCase& c : cases) {
    // All three sources of a case draw from this one generator, and they are complete before the
    // first reconciliation, which therefore cannot affect them.
    SRandom random{c.seed};
    nuvra_wave::CCampaign campaign;
    rtest::AddCampaignLanguage(campaign, 1033, true);
    auto first = Questions(random, 60, 1000);
    auto second = NextWave(random, first, 2000);
    auto third = NextWave(random, second, 3000);
    std::int32_t v = 1;
    // The campaign is shared by the three passes, so each wave is reconciled against what the
    // earlier ones left in it.
    for (const auto* source : {&first, &second, &third}) {
      nuvra_wave::CVolume& volume =
          rtest::AddVolume(campaign, v, v, v, c.questionMethods, c.responseMethods);
      volume.IsMatchingStrict = c.strict ? 1 : 0;
      volume.CaseSensitiveMatching = c.caseSensitive ? 1 : 0;
      volume.SourceQuestionnaire = rtest::MakeSource({1033}, *source);
      tide::SReconcileContext context = rtest::Context(campaign);
      context.settings.ngram.nGramLength = c.gramLength;
      context.settings.ngram.nGramThreshold = c.threshold;
      context.settings.ngram.ignoreWhitespace = c.ignoreWhitespace;
      context.settings.createReport = false;
      tide::ReconcileRecords records;
      std::string text;
      ASSERT_TRUE(tide::ReconcileWave(context, v, records, text, false, false, nullptr, nullptr,
                                      false, false))
          << c.name;
      // The records list removed matchings by raw pointer and go out of scope with this pass, so
      // the matchings are freed here.
      for (auto& [id, record] : records) tide::DeleteRemovedMatchings(*record);
      ++v;
    }
    all << c.name << ':' << Matchings(campaign) << '\n';
  }
  const std::string path =
      nuvtest::SourceDir() + "campaign/reconcile/tests/expected/seeded-matchings.txt";
  // An update run writes the file and then goes on to read it back and compare, so it also checks
  // that the file can be read.
  if (std::getenv("NUV_UPDATE_EXPECTED"))
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, all.str()));
  std::string expected;
  ASSERT_TRUE(platform::files::ReadFile(path, expected)) << path;
  // Each case is one line that begins with its name, so comparing line by line shows which
  // settings changed a matching.
  std::istringstream got(all.str()), want(expected);
  for (std::string g, w; std::getline(want, w);) {
    std::getline(got, g);
    EXPECT_EQ(g, w);
  }
}

// Levels from 1 to 3 and some loops, drawn apart from the texts.
void Nest(std::uint32_t seed, std::vector<rtest::SSrcQuestion>& questions) {
  SRandom random{seed};
  for (auto& q : questions) {
    // Levels are drawn independently, so a question of level 3 can directly follow one of level 1.
    q.level = static_cast<std::int16_t>(1 + random.Below(3));
    q.element = static_cast<std::int16_t>(random.Below(4) == 0 ? 2 : 1);
  }
}

// Where each new question of nested, looped sources lands, wave after wave:
// the sequences must stay those recorded in tests/expected/seeded-places.txt,
// taken while each question was still added to the campaign one at a time.
TEST(SeededMatching, NewQuestionsKeepTheirPlaces) {
  struct SPlaceCase {
    const char* name;
    std::uint32_t seed;
    bool strict;
  };
  const SPlaceCase cases[] = {
      {"in turn", 31, false}, {"strict", 32, true}, {"in turn, more", 33, false}};
  std::ostringstream all;
  for (const SPlaceCase& c : cases) {
    SRandom random{c.seed};
    nuvra_wave::CCampaign campaign;
    rtest::AddCampaignLanguage(campaign, 1033, true);
    auto first = Questions(random, 40, 1000);
    auto second = NextWave(random, first, 2000);
    auto third = NextWave(random, second, 3000);
    // Each wave gets its own nesting seed, so a question carried over from the wave before may
    // change its level or element.
    Nest(c.seed + 1, first);
    Nest(c.seed + 2, second);
    Nest(c.seed + 3, third);
    std::int32_t v = 1;
    for (const auto* source : {&first, &second, &third}) {
      nuvra_wave::CVolume& volume = rtest::AddVolume(campaign, v, v, v, {1, 2, 3}, {1, 2});
      volume.IsMatchingStrict = c.strict ? 1 : 0;
      volume.SourceQuestionnaire = rtest::MakeSource({1033}, *source);
      tide::SReconcileContext context = rtest::Context(campaign);
      context.settings.createReport = false;
      tide::ReconcileRecords records;
      std::string text;
      ASSERT_TRUE(tide::ReconcileWave(context, v, records, text, false, false, nullptr, nullptr,
                                      false, false))
          << c.name;
      for (auto& [id, record] : records) tide::DeleteRemovedMatchings(*record);
      ++v;
    }
    // One entry per question in the campaign's own order: "12@5/2/1" is question 12 with order 5,
    // indent 2 and element type 1.
    all << c.name << ':';
    for (const auto& q : campaign.Questions)
      all << ' ' << q->QuestionID << '@' << q->Order << '/' << q->Indent << '/' << q->ElementType;
    all << '\n';
  }
  const std::string path =
      nuvtest::SourceDir() + "campaign/reconcile/tests/expected/seeded-places.txt";
  if (std::getenv("NUV_UPDATE_EXPECTED"))
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, all.str()));
  std::string expected;
  ASSERT_TRUE(platform::files::ReadFile(path, expected)) << path;
  EXPECT_EQ(all.str(), expected);
}

}  // namespace
