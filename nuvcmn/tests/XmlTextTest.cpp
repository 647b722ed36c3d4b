// The XML text writer of the file savers against the tree GetQuestionsAsXML
// builds: the same bytes for seeded questionnaires whose every field is
// random or left at its default (texts with CR, control characters, quotes,
// the escape character), in the C locale and under fr_FR.UTF-8, and the text
// reads back into the same model.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <random>

#include "Fixture.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"

namespace {

// Gives about half the fields of an object a random value (the others keep
// their defaults, which the writers leave out).
class FieldScrambler : public CFieldVisitor {
 public:
  // The generator is held by reference, so the visitor and its caller draw from one sequence; it
  // must outlive the visitor.
  explicit FieldScrambler(std::mt19937& random) : m_random(random) {}
  void Field(const char*, bool& v) override {
    // Flipping, rather than drawing a value, makes sure that a picked flag leaves its default.
    if (Pick()) v = !v;
  }
  void Field(const char*, std::uint8_t& v) override {
    // The cast keeps the low bits, so values too wide for the field still give usable ones: 1036
    // becomes 12 and 32767 becomes 255.
    if (Pick()) v = static_cast<std::uint8_t>(Whole());
  }
  void Field(const char*, std::int16_t& v) override {
    if (Pick()) v = static_cast<std::int16_t>(Whole());
  }
  void Field(const char*, std::int32_t& v) override {
    if (Pick()) v = static_cast<std::int32_t>(Whole());
  }
  void Field(const char*, std::uint32_t& v) override {
    if (Pick()) v = static_cast<std::uint32_t>(Whole());
  }
  void Field(const char*, double& v) override {
    // Values that are hard to print and read back exactly: a negative zero, the smallest
    // subnormal, numbers near the largest double and fractions without a finite binary form,
    // besides the two markers of the library.
    static const double values[] = {0.0, -0.0, 1.5, -2.25, 0.1, 1e308, -1e308, 5e-324, 1e15, 1e-5, 123456789.123456789,
                                    nuv::kNotSet, nuv::kNotAsked, 1.0 / 3};
    if (Pick()) v = values[Below(static_cast<int>(std::size(values)))];
  }
  void Field(const char*, std::string& v) override {
    if (Pick()) v = Text();
  }
  void Field(const char*, CDWordArray& v) override {
    // Leaving before the clear keeps the default; a picked array gets 0 to 3 items, so it can also
    // end up empty.
    if (!Pick()) return;
    v.clear();
    for (int i = Below(4); i > 0; --i) v.push_back(static_cast<std::uint32_t>(Whole()));
  }
  void Field(const char*, std::vector<std::int32_t>& v) override {
    if (!Pick()) return;
    v.clear();
    for (int i = Below(4); i > 0; --i) v.push_back(static_cast<std::int32_t>(Whole()));
  }
  void Field(const char*, CCaptionMap& v) override {
    if (!Pick()) return;
    v.clear();
    // The key is 0 or one of 1036 and 2057 (1036 + 1021), the two languages MakeScrambled adds. A
    // key drawn twice overwrites its text, so the map can hold fewer entries than were drawn.
    for (int i = Below(3); i > 0; --i) v[static_cast<std::uint32_t>(Below(3) == 0 ? 0 : 1036 + 1021 * Below(2))] = Text();
  }

  std::string Text() {
    // Includes a lone lead byte that is not valid UTF-8 and text that already looks escaped. One
    // literal is split before its "A" because the compiler would otherwise read that letter as
    // another digit of the hexadecimal escape.
    static const char* pieces[] = {"a", "Zz", " ", "\r\n", "\r", "\n", "\t", "\x01", "\x1f", "\x0b", "&", "<", ">",
                                   "\"", "'", "&amp;", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xEE\x80\x80",
                                   "\xEE\x80\x80" "A", "\xEE", "]]>", "  ", "=", ";"};
    std::string out;
    // Up to six pieces are joined without a separator, so neighbours can form new sequences, such
    // as "\r" followed by "\n".
    for (int i = Below(7); i > 0; --i) out += pieces[Below(static_cast<int>(std::size(pieces)))];
    return out;
  }

 private:
  // A plain remainder of the generator's output gives the same number with every standard library,
  // which std::uniform_int_distribution does not promise. n must be above zero.
  int Below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
  bool Pick() { return Below(2) == 0; }
  long long Whole() {
    static const long long values[] = {0, 1, -1, 2, 7, 255, 32767, -32768, 2147483647, -2147483647 - 1, 1036};
    return values[Below(static_cast<int>(std::size(values)))];
  }
  std::mt19937& m_random;
};

template <class T>
void Scramble(T& object, FieldScrambler& s) {
  object.VisitFields(s);
}

// The seed decides the whole questionnaire. Adding, removing or moving a draw changes everything
// drawn after it, so a seed noted from a failure then stands for another model.
CQuestionnaire MakeScrambled(std::uint32_t seed) {
  std::mt19937 random(seed);
  FieldScrambler s(random);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  CQuestionnaire q;
  q.SetName(s.Text());
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  q.AddLanguage(std::make_unique<CLanguage>(2057));
  Scramble(*q.GetAdrLanguage(1), s);
  if (below(2)) {
    auto v = std::make_unique<CVersion>();
    Scramble(*v, s);
    q.AddVersion(std::move(v));
  }
  for (int i = below(3); i > 0; --i) q.SetCustomErrorMessage(1036, 2 + i, s.Text());
  // Ids are scrambled too (up to the largest): the counters are not used.
  std::int32_t responseId = 0;
  // One to five questions, numbered downwards: a draw of 4 gives S5 to S1.
  for (int i = 1 + below(5); i > 0; --i) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "S" + std::to_string(i));
    question->SetCodeQuestion(i);
    Scramble(*question, s);
    for (int r = below(4); r > 0; --r) {
      // The counter runs on across questions, so two responses start with different ids even when
      // they belong to different questions.
      auto m = std::make_unique<CModalite>(++responseId, "");
      Scramble(*m, s);
      question->AddModalite(std::move(m));
    }
    if (below(3) == 0) {
      auto o = std::make_unique<CSemiOpen>(1, "");
      Scramble(*o, s);
      question->AddSemiOpen(std::move(o));
    }
    q.AddQuestion(std::move(question));
  }
  for (int i = below(3); i > 0; --i) {
    auto f = std::make_unique<CFiltre>();
    Scramble(*f, s);
    f->SetCodeFiltre(i);  // a code of 0 would be numbered after the highest
    q.AddFiltre(std::move(f));
  }
  for (int i = below(3); i > 0; --i) {
    auto screen = std::make_unique<CEcran>();
    for (int e = below(4); e > 0; --e) {
      auto element = std::make_unique<CElement>(kElemLabel);
      Scramble(*element, s);
      // Set after the scramble, which may have overwritten it, so that the elements of a screen
      // have distinct codes.
      element->m_codeElement = e;
      screen->AddElement(std::move(element));
    }
    Scramble(*screen, s);
    screen->SetCodeEcran(i);
    q.AddEcran(std::move(screen));
  }
  if (below(2)) {
    auto g = std::make_unique<CScreenGroup>();
    Scramble(*g, s);
    q.AddScreenGroup(std::move(g));
  }
  for (int i = below(3); i > 0; --i) {
    auto r = std::make_unique<CMediaResource>();
    Scramble(*r, s);
    q.AddResource(std::move(r));
  }
  if (below(2)) Scramble(q.GetInternetOptions(), s);
  return q;
}

// A part written by a newer library: kept as markup and written back.
CQuestionnaire WithUnknownPart(const CQuestionnaire& q) {
  CMarkup m;
  q.GetQuestionsAsXML(m);
  m.ResetPos();
  m.FindElem();
  m.IntoElem();
  // Walks to the last child of the root, so that the new element is added after the existing ones.
  while (m.FindElem()) {
  }
  // Holds what a careless copy would lose: a carriage return as a character reference, a tab in an
  // attribute, text beside elements, a comment and a CDATA section.
  m.AddSubDoc("<Future Kind=\"a&#13;b\tc\"><Item>x&#13;\ny</Item><Empty/>text<!-- c --><![CDATA[d]]></Future>");
  CQuestionnaire back;
  CMarkup again(m.GetDoc());
  back.FromXML(again);
  return back;
}

std::string TreeText(const CQuestionnaire& q, bool withAll, bool withScreens, std::string_view prefix) {
  CMarkup m;
  q.GetQuestionsAsXML(m, withAll, withScreens);
  return m.GetDoc(prefix);
}

std::uint32_t TextSeedCount() {
  // NUV_SEEDS sets how many seeds run. Text that is not a number reads as 0 and is raised to 1, so
  // at least one seed is tested.
  const char* env = std::getenv("NUV_SEEDS");
  return env ? static_cast<std::uint32_t>(std::max(1, std::atoi(env))) : 40u;
}

void ExpectTextIsTree(const char* locale) {
  for (std::uint32_t seed = 1; seed <= TextSeedCount(); ++seed) {
    CQuestionnaire q = MakeScrambled(seed);
    // With the default 40 seeds, ten of them (4, 8 and so on up to 40) also carry an unknown part.
    if (seed % 4 == 0) q = WithUnknownPart(q);
    // Bit 0 is withAll and bit 1 withScreens, so 0 to 3 covers the four combinations; the prefix
    // is tried with both set.
    for (int flags = 0; flags < 4; ++flags) {
      bool withAll = flags & 1, withScreens = flags & 2;
      std::string prefix = flags == 3 ? "<?xml version=\"1.0\"?>\n" : "";
      // ASSERT_EQ returns from this function on the first mismatch, which is why the function is
      // void; the message names the seed to run again.
      ASSERT_EQ(q.GetQuestionsAsXMLText(withAll, withScreens, prefix), TreeText(q, withAll, withScreens, prefix))
          << "seed " << seed << ", flags " << flags << ", locale " << locale;
    }
  }
}

// Puts the process-wide locale back on every way out of a test, a skip included. The name is
// copied into a string because a later setlocale call may overwrite the buffer it points to.
class LocaleScope {
 public:
  LocaleScope() : m_old(std::setlocale(LC_ALL, nullptr)) {}
  ~LocaleScope() { std::setlocale(LC_ALL, m_old.c_str()); }

 private:
  std::string m_old;
};

}  // namespace

TEST(XmlText, SameBytesAsTheTree) {
  LocaleScope scope;
  std::setlocale(LC_ALL, "C");
  ExpectTextIsTree("C");
}

TEST(XmlText, SameBytesAsTheTreeUnderADecimalComma) {
  LocaleScope scope;
  // setlocale gives null and changes nothing when the locale is missing. Under this one the C
  // library prints 1.5 as "1,5", so a writer that used printf for its numbers would differ here.
  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 is not installed (scripts/install-deps)";
  ExpectTextIsTree("fr_FR.UTF-8");
}

TEST(XmlText, ReadsBackTheSameModel) {
  CQuestionnaire q = MakeLargeQuestionnaire(30, 4);
  // An XML reader turns a bare CR LF into LF, and the character 0x01 is not allowed in XML 1.0, so
  // both come back only if the writer escapes them.
  q.GetAdrQuestion(2)->SetLongCaption(1036, "a\r\nb\x01<>&\"'\xEE\x80\x80");
  CMarkup m;
  ASSERT_TRUE(m.SetDoc(q.GetQuestionsAsXMLText()));
  CQuestionnaire back;
  ASSERT_TRUE(back.FromXML(m));
  EXPECT_EQ(back.GetLastErrorCode(), 0) << back.GetLastError();
  EXPECT_TRUE(back == q);
}

TEST(XmlText, AnEmptyModel) {
  CQuestionnaire q;
  // Calling without arguments must equal both flags on and no prefix.
  EXPECT_EQ(q.GetQuestionsAsXMLText(), TreeText(q, true, true, ""));
  EXPECT_EQ(q.GetQuestionsAsXMLText(false, false), TreeText(q, false, false, ""));
}
