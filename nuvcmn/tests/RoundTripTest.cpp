// Seeded random questionnaires (texts with CR, control characters, emoji and
// the escape character, extreme reals, routings, screens, resources) through
// the XML, the .qex and the archive: equal, and a second write gives the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "Fixture.h"
#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Makes one random questionnaire for each seed and compares it with what comes back from each
// format, first as an object and then as written bytes. All choices are drawn from a single
// engine, so adding, removing or moving a draw changes everything generated after it for the same
// seed. Make adds the questions first, because routings and screen elements then pick a question
// by position and copy its id. Failure messages carry the seed, which is enough to run the same
// case again.
class Generator {
 public:
  explicit Generator(std::uint32_t seed) : m_random(seed) {}
  // Gives 0 to n - 1 and needs n above zero, since n = 0 would divide by zero. The raw engine
  // output is reduced directly because the sequences of the standard distributions differ between
  // libraries.
  int Below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }

  std::string Text() {
    // The literal before the A is split because a hex escape takes in all hex digits that follow
    // it, and A is one. CR and LF are pieces of their own as well as a pair, so they can meet in
    // either order.
    static const char* pieces[] = {"a", "Zz", " ", "\r\n", "\r", "\n", "\t", "\x01", "\x1f", "\x0b", "&", "<", ">",
                                   "\"", "'", "\\", ";", "=", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xEE\x80\x80",
                                   "\xEE\x80\x80" "A", "]]>", "  ", "%s", "{}"};
    // The leading t keeps the text from being empty or starting with a blank or control character.
    // With at most seven pieces of up to four bytes, the longest text has 29 bytes.
    std::string out = "t";
    int n = Below(8);
    for (int i = 0; i < n; ++i) out += pieces[Below(static_cast<int>(std::size(pieces)))];
    return out;
  }

  double Real() {
    // Includes the smallest denormal and the smallest normal double, values near the largest one,
    // and fractions such as 1/3 that need up to 17 significant digits to come back unchanged from
    // text.
    static const double values[] = {0.0, 1.5, -2.25, 0.1, 1e308, -1e308, 5e-324, 2.2250738585072014e-308,
                                    123456789.123456789, nuv::kNotSet, nuv::kNotAsked, 46000.999999, 1.0 / 3};
    return values[Below(static_cast<int>(std::size(values)))];
  }

  CQuestionnaire Make() {
    CQuestionnaire q;
    q.SetName(Text());
    q.AddLanguage(std::make_unique<CLanguage>(1036, true));
    q.AddLanguage(std::make_unique<CLanguage>(2057));
    int count = 3 + Below(12);
    std::int16_t level = 1;
    // Tells whether the element added last was something other than a question. It starts false,
    // so the first element stays at level 1. When the level drops, Below(level) at level 3 gives 0
    // to 2, so the new level is 1 to 3 and may also stay the same.
    bool container = false;
    for (int i = 0; i < count; ++i) {
      // A valid tree: one level down only under a chapter or a loop.
      if (container && Below(2)) ++level;
      else if (level > 1 && Below(3) == 0) level = static_cast<std::int16_t>(1 + Below(level));
      std::int16_t kind = static_cast<std::int16_t>(Below(3));
      auto question = std::make_unique<CQuestion>(kind, kind == nuv::kElementQuestion ? nuv::kTypeClosed : nuv::kTypeUnknown,
                                                  "S" + std::to_string(i));
      // The id has to be set before the question is moved into the questionnaire; the loops below
      // read it back to link routings and elements.
      question->SetCodeQuestion(q.NewQuestionId());
      question->SetLevel(level);
      question->SetLongCaption(1036, Text());
      question->SetShortCaption(2057, Text());
      question->SetUserData(Text());
      question->m_minimum = Real();
      question->m_maximum = Real();
      // Counting down draws the number of turns once. A limit drawn in the loop condition would be
      // drawn again on each turn.
      for (int r = Below(4); r > 0; --r) {
        auto m = std::make_unique<CModalite>(q.NewResponseId(), "");
        m->SetShortCaption(1036, Text());
        question->AddModalite(std::move(m));
      }
      container = kind != nuv::kElementQuestion;
      q.AddQuestion(std::move(question));
    }
    for (int i = Below(4); i > 0; --i) {
      auto f = std::make_unique<CFiltre>();
      f->SetTypeFiltre(CFiltre::kMessage);
      // count is at least 3, so the position exists and the routing starts from a real question.
      f->SetCodeQuestionDepart(q.GetQuestion(Below(count)).GetCodeQuestion());
      f->m_conditionKind = 6;
      f->SetBornes(Real(), Real());
      f->SetLocalisedMessage(1036, Text());
      q.AddFiltre(std::move(f));
    }
    for (int i = Below(3); i > 0; --i) {
      auto screen = std::make_unique<CEcran>();
      for (int e = Below(4); e > 0; --e) {
        auto element = std::make_unique<CElement>(kElemLabel);
        element->SetCodeQuestion(q.GetQuestion(Below(count)).GetCodeQuestion());
        element->m_rect = CRectDouble(Real(), 1.25, 100, 50);
        screen->AddElement(std::move(element));
      }
      screen->SetCaption(Text(), Below(2) == 0);
      q.AddEcran(std::move(screen));
    }
    for (int i = Below(3); i > 0; --i) {
      auto r = std::make_unique<CMediaResource>();
      r->SetName(Text());
      r->SetPath("res/file" + std::to_string(i) + ".png");
      q.AddResource(std::move(r));
    }
    return q;
  }

 private:
  std::mt19937 m_random;
};

// Twelve seeds when the variable is unset. Text that is no number gives 0 from atoi and a negative
// number stays below 1, so both are raised to one seed.
std::uint32_t Seeds() {
  const char* env = std::getenv("NUV_SEEDS");
  return env ? static_cast<std::uint32_t>(std::max(1, std::atoi(env))) : 12u;
}

}  // namespace

TEST(RoundTrip, SeededQuestionnairesThroughEveryFormat) {
  nuvtest::CTempFolder folder;
  for (std::uint32_t seed = 1; seed <= Seeds(); ++seed) {
    Generator g(seed);
    CQuestionnaire q = g.Make();
    std::string doc = Xml(q);
    CMarkup m;
    ASSERT_TRUE(m.SetDoc(doc)) << "seed " << seed;
    CQuestionnaire viaXml;
    ASSERT_TRUE(viaXml.FromXML(m)) << "seed " << seed;
    // A true result from FromXML is not enough: the read must also leave the error code at 0.
    EXPECT_EQ(viaXml.GetLastErrorCode(), 0) << "seed " << seed << " " << viaXml.GetLastError();
    EXPECT_TRUE(viaXml == q) << "seed " << seed;
    // Writing the read object again catches differences that its equality operator does not look
    // at.
    EXPECT_EQ(Xml(viaXml), doc) << "seed " << seed;

    ASSERT_TRUE(q.SaveToExchangeFormat(folder.File("a.qex"), "")) << "seed " << seed;
    CQuestionnaire viaQex;
    ASSERT_TRUE(viaQex.ReadFromExchangeFormat(folder.File("a.qex"), "")) << "seed " << seed;
    EXPECT_EQ(viaQex.GetLastErrorCode(), 0) << "seed " << seed;
    EXPECT_TRUE(viaQex == q) << "seed " << seed;
    // The second file is written from the object that was read, so equal bytes mean that nothing
    // was lost, added or reordered on the way.
    ASSERT_TRUE(viaQex.SaveToExchangeFormat(folder.File("b.qex"), ""));
    EXPECT_EQ(Slurp(folder.File("a.qex")), Slurp(folder.File("b.qex"))) << "seed " << seed;

    std::string bytes = Archive(q);
    CMemoryArchiveStream s(bytes);
    CArchiveVersion ar(&s, CArchiveVersion::load);
    // The version is set by hand before Serialize, so it is in place when the first field is read.
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    CQuestionnaire viaArchive;
    viaArchive.Serialize(ar, ".\\");
    EXPECT_TRUE(viaArchive == q) << "seed " << seed;
    EXPECT_EQ(Archive(viaArchive), bytes) << "seed " << seed;
  }
}
