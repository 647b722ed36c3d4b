/*
 * Builds table definitions on a small study, writes them to bytes and reads them back, comparing
 * either with byte fixtures laid out by hand or with a second save of what was read. Definitions
 * refer to questions, sub-populations, weightings, stored profiles and styles by name, so several
 * tests rename or delete the target between saving and reading to fix what a stale reference
 * gives. Other tests cut or damage the stream, generate definitions from seeds, and cover the
 * computed table that carries a definition, with its headers, codes and merge map. Saving always
 * comes before the study is changed, because reading resolves against the study as it stands at
 * that moment.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "analysis/study/tests/SmallStudy.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tables/tests/Bytes.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

// Expected identifiers come from the small study: sub-population Women is 3 and Men is 7,
// weighting Census is 9, and level code 50 is level index 1.
class DefinitionTest : public SmallStudyTest {
 protected:
  // A failed save is reported but does not stop the test, so the bytes returned after a failure
  // may be incomplete.
  std::string Save(CTraitement& t, int version = 404) {
    std::string bytes, error;
    EXPECT_TRUE(StoreDefinition(t, version, bytes, error)) << error;
    return bytes;
  }
  // The definition is created on the fixture's study, so names in the bytes are looked up among
  // its current questions, sub-populations and weightings.
  std::unique_ptr<CTraitement> Read(const std::string& bytes, int version = 404) {
    auto t = std::make_unique<CTraitement>(&m_study);
    std::string error;
    EXPECT_TRUE(LoadDefinition(bytes, version, *t, error)) << error;
    return t;
  }
  // Saved, read back and saved again: the same bytes.
  std::unique_ptr<CTraitement> RoundTrip(CTraitement& t, int version = 404) {
    // Comparing bytes covers whatever the format stores without naming the fields. A field the
    // format leaves out cannot show a difference here and needs its own check.
    const std::string bytes = Save(t, version);
    auto back = Read(bytes, version);
    EXPECT_EQ(Save(*back, version), bytes);
    return back;
  }
  // What follows the title in a stored definition: merge options (a merge
  // to the portfolio), default presentations, not a chart, no evolved list.
  static void EndOfDefinition(CBytes& b) {
    // Built without the user's saved defaults, so the fixture does not depend on settings another
    // step may have written.
    CPresentationTableau presentation(CPresentationTableau::NoDefaults{});
    CPresentationGraphique chart(CPresentationGraphique::NoDefaults{});
    // In stored order: merge type 2, no tab per line question, no tab per column question, legend
    // shown, to portfolio, no empty line. That is 2 + 5 * 4 = 22 bytes.
    b.I16(2).I32(0).I32(0).I32(1).I32(1).I32(0);
    // Written at version 404, the version the fixtures are read with. At 405 the table
    // presentation would be four bytes longer and the reader would lose its place.
    b.Raw(Store(404, [&](CArchiveVersion& ar) { presentation.Serialize(ar); }));
    b.Raw(Store(404, [&](CArchiveVersion& ar) { chart.Serialize(ar); }));
    b.I32(0).I32(0);
  }
  // Copies the responses in position order, so a test can rename, shade or remove entries without
  // touching the question.
  Responses All(CQuestionAna* q) {
    Responses r;
    for (int i = 0; i < q->GetNbreModalite(); ++i)
      r.push_back(std::make_unique<CModaliteAna>(q->ResponseAt(i)));
    return r;
  }
  // Five lines come out of this: the three responses of Q1, calculation 3 and a total with code
  // -4. Sub-population and weighting are set by name and their identifiers left alone, so a test
  // that finds 7 and 9 after reading knows they were looked up.
  std::unique_ptr<CTraitement> Crossed() {
    auto t = std::make_unique<CTraitement>(&m_study);
    t->m_tableKind = 2;
    t->m_lineKind = 0;
    t->m_columnKind = 0;
    Responses lines = All(m_q1);
    auto calc = std::make_unique<CModaliteAna>(&m_study);
    calc->SetCode(3);
    calc->SetCaption("Overall percentage");
    // This mark separates calculation 3 from the response whose code is 3. After a round trip the
    // entry is a CCalcul, not a plain line.
    calc->m_calculation = true;
    lines.push_back(std::move(calc));
    t->SetLines(m_q1, lines, 0);
    (*t->GetLines(0))[1]->m_caption = "Rather not";
    (*t->GetLines(0))[0]->m_bold = 1;
    auto total = std::make_unique<CLigne>("Total");
    total->m_code = -4;
    t->GetLines(0)->push_back(std::move(total));
    t->SetLines(m_q2, All(m_q2), 1);
    Calculs calcs;
    m_study.GetDefaultCalculations(calcs);
    t->SetCalculations(calcs);
    t->m_title = "Drinks by answer";
    t->m_levelIndex = 1;
    t->m_subPopulationName = "Men";
    t->m_weightingName = "Census";
    t->m_asChart = 1;
    return t;
  }
};

}  // namespace

TEST_F(DefinitionTest, CalculationCaptionsUseTheEscapedLengths) {
  // Each length sits at or next to a change of form: up to 254 fits one byte, 255 is the first to
  // need the 16-bit form, and 65534 the first to need the 32-bit form, since 0xFFFE and 0xFFFF are
  // taken as marks.
  for (std::size_t length : {0u, 254u, 255u, 65534u, 70000u}) {
    CCalcul c(std::string(length, 'x'), 6, true);
    c.m_italic = 1;
    c.m_useAltFont = 1;
    c.m_fromResponse = 1;
    const std::string bytes = Store(404, [&](CArchiveVersion& ar) { c.Serialize(ar); });
    CBytes expected;
    // After code and caption come five words. The first is the flag given to the constructor and
    // the third is m_italic. The last two stay 0 although m_useAltFont and m_fromResponse were
    // both set, which shows that neither is written.
    expected.I32(6).Text(std::string(length, 'x')).I32(1).I32(0).I32(1).I32(0).I32(0);
    EXPECT_EQ(bytes, expected.Get()) << length;
    CCalcul back;
    ASSERT_TRUE(Load(bytes, 404, [&](CArchiveVersion& ar) { back.Serialize(ar); }));
    EXPECT_EQ(back.m_caption.size(), length);
    EXPECT_EQ(back.m_italic, 1);
    EXPECT_EQ(back.m_useAltFont, 0);  // not stored
    EXPECT_EQ(back.m_fromResponse, 0);
    // The single-byte form of older files reads too.
    if (length < 255) {
      // A single length byte can only express lengths below 255, because 0xFF announces a longer
      // form.
      CBytes older;
      older.I32(6).Ansi(std::string(length, 'y')).I32(1).I32(0).I32(1).I32(0).I32(0);
      ASSERT_TRUE(Load(older.Get(), 404, [&](CArchiveVersion& ar) { back.Serialize(ar); }));
      EXPECT_EQ(back.m_caption, std::string(length, 'y'));
    }
  }
  // Copying in memory keeps the alternative font flag that the archive drops, so a copy must not
  // be replaced by a save and a read.
  CCalcul copy(CCalcul("A", 1, false));
  copy.m_useAltFont = 1;
  EXPECT_EQ(CCalcul(copy).m_useAltFont, 1);
}

TEST_F(DefinitionTest, ASingleCountDefinitionReadsFromItsLayout) {
  CBytes b;
  b.I16(1);                                               // table kind
  // The count announces three entries, but the last names a position Q1 does not have, so two
  // lines remain and the definition is still valid.
  b.I16(0).Ansi("Q1").Count(3);                           // lines: Q1
  // The stored number is a position counted from 0, not a response code: 1 gives the second
  // response, whose code is 2.
  b.I32(1).Ansi("").I32(1).I32(0).I32(0).I32(0);          // response 2, own caption
  b.I32(-8).Ansi("Mention").I32(0).I32(1).I32(0).I32(0);  // calculation 3
  b.I32(7).Ansi("gone").I32(0).I32(0).I32(0).I32(0);      // no such position: skipped
  b.I16(4);                                               // columns: none
  // One calculation, written as a polymorphic object: 0xFFFF announces a class not met before in
  // the stream, then come schema 1, the name length 7 and the seven letters of the name. The
  // object's own data starts at the code 0.
  b.Count(1)
      .I16(0xFFFF)
      .I16(1)
      .I16(7)
      .Raw("CCalcul")
      .I32(0)
      .Ansi("Counts")
      .I32(1)
      .I32(0)
      .I32(0)
      .I32(0)
      .I32(0);
  b.Count(0);
  // The level is stored by its code, so 50 comes back as index 1. Women is found in the study and
  // Nobody is not, which tests both outcomes in one read.
  b.Ansi("My title").I32(50).Ansi("Women").Ansi("Nobody");
  EndOfDefinition(b);
  auto t = Read(b.Get());
  EXPECT_FALSE(t->IsInvalid());
  EXPECT_EQ(t->m_tableKind, 1);
  EXPECT_EQ(t->GetQuestion(0), m_q1);
  ASSERT_EQ(t->GetLines(0)->size(), 2u);
  EXPECT_EQ((*t->GetLines(0))[0]->m_code, 2);
  // The caption comes from the question, as the entry carried none of its own.
  EXPECT_EQ((*t->GetLines(0))[0]->m_caption, "No");
  EXPECT_EQ((*t->GetLines(0))[0]->m_selected, 1);
  auto* calc = dynamic_cast<CCalcul*>((*t->GetLines(0))[1].get());
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->m_code, 3);
  EXPECT_EQ(calc->m_italic, 1);
  ASSERT_EQ(t->m_calculations.size(), 1u);
  EXPECT_EQ(t->m_calculations[0]->m_caption, "Counts");
  EXPECT_EQ(t->m_levelIndex, 1);
  EXPECT_EQ(t->m_subPopulationId, 3);
  EXPECT_EQ(t->m_weightingId, -1);  // no weighting of that name
  // The name survives although nothing matches it, so the definition still tells which weighting
  // it was made for.
  EXPECT_EQ(t->m_weightingName, "Nobody");
  EXPECT_EQ(t->m_mergeOptions.m_mergeType, 2);
  EXPECT_EQ(t->m_mergeOptions.m_toPortfolio, 1);
}

// An older numeric profile listing a closed question with responses keeps
// only its numeric items, so what it writes reads back the same.
TEST_F(DefinitionTest, AnOlderNumericProfileKeepsOnlyItsNumericItems) {
  CBytes b;
  b.I16(2);                                                    // table kind
  b.I16(4);                                                    // lines: none
  // A column kind of 3 is a numeric profile. Its three items follow with their questions' names
  // and response positions.
  b.I16(3).I32(0).Count(3);                                    // columns: numeric profile, older form
  b.Ansi("Q1").Count(1).I32(1);                                // a closed question with a response
  b.Ansi("").Count(0);                                         // a separator
  b.Ansi("N1").Count(0);                                       // a numeric question
  b.I32(0);                                                    // without total
  b.Count(0).Count(0);
  b.Ansi("").I32(0).Ansi("").Ansi("");
  EndOfDefinition(b);
  auto t = Read(b.Get());
  ASSERT_NE(t->GetProfile(1), nullptr);
  // Of the three items the separator and N1 remain. The closed question is dropped after its
  // response has been read, so N1 moves from index 2 to index 1.
  ASSERT_EQ(t->GetProfile(1)->GetCount(), 2);
  EXPECT_EQ(t->GetProfile(1)->GetItemQuestionAt(1), m_n1);
  // The first save already has the reduced profile, so another read and save changes nothing.
  RoundTrip(*t);
}

TEST_F(DefinitionTest, EveryDimensionKindRoundTrips) {
  auto crossed = Crossed();
  auto back = RoundTrip(*crossed);
  EXPECT_FALSE(back->IsInvalid());
  // Three responses, one calculation and the total, in the order they were added.
  ASSERT_EQ(back->GetLines(0)->size(), 5u);
  EXPECT_EQ((*back->GetLines(0))[1]->m_caption, "Rather not");
  EXPECT_EQ((*back->GetLines(0))[0]->m_caption, "Yes");
  EXPECT_EQ((*back->GetLines(0))[0]->m_bold, 1);
  EXPECT_NE(dynamic_cast<CCalcul*>((*back->GetLines(0))[3].get()), nullptr);
  EXPECT_EQ((*back->GetLines(0))[4]->m_code, -4);
  // The total was built as a plain line, yet reading sets this mark on it.
  EXPECT_EQ((*back->GetLines(0))[4]->m_fromResponse, 1);
  EXPECT_EQ(back->m_calculations.size(), crossed->m_calculations.size());
  EXPECT_EQ(back->m_levelIndex, 1);
  EXPECT_EQ(back->m_subPopulationId, 7);
  EXPECT_EQ(back->m_weightingId, 9);
  EXPECT_EQ(back->m_asChart, 1);

  // A response caption changed since: an empty stored caption follows it.
  const std::string saved = Save(*crossed);
  m_q1->ResponseAt(0).SetLocalisedShortCaption(kEnglish, "Yes indeed");
  EXPECT_EQ((*Read(saved)->GetLines(0))[0]->m_caption, "Yes indeed");
  EXPECT_EQ((*Read(saved)->GetLines(0))[1]->m_caption, "Rather not");

  // Regrouped lines (kind 1), profiles of closed and numeric questions (2, 3),
  // numeric (5), open (6) and open profiles (7).
  CTraitement regrouped(&m_study);
  regrouped.m_tableKind = 12;
  regrouped.m_lineKind = 1;
  regrouped.m_columnKind = 0;
  GroupItems items;
  // The arguments are code, caption and level. Hot has code 0 and Coffee sits one level deeper, so
  // the checks below make sure that both a zero code and a nesting level survive.
  items.push_back(std::make_unique<CModaliteGroupe>(&m_study, 0, "Hot", 0));
  items.push_back(std::make_unique<CModaliteGroupe>(&m_study, 2, "Coffee", 1));
  items.push_back(std::make_unique<CModaliteGroupe>(&m_study, 3, "Water", 0));
  regrouped.SetRecode(m_q2, items, 0);
  regrouped.GetRecode(0)->m_label = "Temperature";
  regrouped.SetLines(m_q1, All(m_q1), 1);
  auto r = RoundTrip(regrouped);
  ASSERT_NE(r->GetRecode(0), nullptr);
  ASSERT_EQ(r->GetRecode(0)->m_items.size(), 3u);
  EXPECT_EQ(r->GetRecode(0)->m_items[1]->GetCode(), 2);
  EXPECT_EQ(r->GetRecode(0)->m_items[1]->m_level, 1);
  EXPECT_EQ(r->GetRecode(0)->m_items[0]->GetCode(), 0);
  EXPECT_EQ(r->GetRecode(0)->m_label, "Temperature");

  CTraitement profiles(&m_study);
  profiles.m_tableKind = 13;
  profiles.m_lineKind = 2;
  profiles.m_columnKind = 3;
  CProfil closed;
  Responses some = All(m_q2);
  // With one response removed the profile holds a subset, so a reader that simply took all
  // responses of the question would fail the comparison.
  some.erase(some.begin());
  some[0]->m_shaded = true;
  closed.AddItem(m_q2, some);
  closed.AddEmptyItem();  // a group separator stays one
  closed.AddItem(m_q1, All(m_q1));
  profiles.SetProfile(closed, 0);
  profiles.SetWithTotal(1, 0);
  CProfil numeric;
  numeric.AddQuestionItem(m_n1);
  profiles.SetProfile(numeric, 1);
  auto p = RoundTrip(profiles);
  ASSERT_NE(p->GetProfile(0), nullptr);
  EXPECT_FALSE(p->IsInvalid());
  // The text form compares the whole profile at once: items, separator and chosen responses.
  EXPECT_EQ(p->GetProfile(0)->ToString(m_study), closed.ToString(m_study));
  EXPECT_EQ(p->GetWithTotal(0), 1);
  ASSERT_NE(p->GetProfile(1), nullptr);
  EXPECT_EQ(p->GetProfile(1)->GetItemQuestionAt(0), m_n1);

  CTraitement stats(&m_study);
  stats.m_tableKind = 7;
  stats.m_lineKind = 0;
  stats.m_columnKind = 5;
  // Kind 0 needs a question and its lines, while kind 5 needs just the numeric question.
  stats.SetLines(m_q1, All(m_q1), 0);
  stats.SetQuestion(m_n1, 1);
  EXPECT_FALSE(RoundTrip(stats)->IsInvalid());

  CTraitement open(&m_study);
  open.m_tableKind = 21;
  open.m_lineKind = 7;
  open.m_columnKind = -1;
  CProfil opens;
  opens.AddQuestionItem(m_o1);
  open.SetProfile(opens, 0);
  EXPECT_EQ(RoundTrip(open)->GetProfile(0)->GetCount(), 1);
  // The same open question is used in both dimensions, so each dimension must store its own
  // reference.
  CTraitement openCross(&m_study);
  openCross.m_tableKind = 18;
  openCross.m_lineKind = 6;
  openCross.m_columnKind = 6;
  openCross.SetQuestion(m_o1, 0);
  openCross.SetQuestion(m_o1, 1);
  EXPECT_EQ(RoundTrip(openCross)->GetQuestion(1), m_o1);

  // A column kind of 4 stores nothing after its code.
  CTraitement single(&m_study);
  single.m_tableKind = 3;
  single.m_lineKind = 5;
  single.m_columnKind = 4;
  single.SetQuestion(m_n1, 0);
  CTraitement none(&m_study);
  none.m_tableKind = 3;
  none.m_lineKind = 5;
  none.m_columnKind = -1;
  none.SetQuestion(m_n1, 0);
  // Sizes are compared rather than bytes, since the two kinds are different numbers and only the
  // absence of further data matters.
  EXPECT_EQ(Save(single).size(), Save(none).size());
}

TEST_F(DefinitionTest, AStoredProfileAndStyleAreFoundByName) {
  // The study's stored profile has the content, while the one placed in the definition below has
  // just an identifier and a name. The single response found after reading must therefore come
  // from the study.
  m_study.closedProfiles[11] = {"Hot drinks", "13@@0@2:0:0:0:0;|"};
  CTraitement t(&m_study);
  t.m_tableKind = 14;
  t.m_lineKind = 2;
  t.m_columnKind = 2;
  CProfil stored;
  stored.m_id = 11;
  stored.m_name = "Hot drinks";
  t.SetProfile(stored, 0);
  // This profile is given neither identifier nor name, so its items have to travel inside the
  // definition.
  CProfil held;
  held.AddItem(m_q1, All(m_q1));
  t.SetProfile(held, 1);
  auto styles = std::make_unique<CListeCalculsEvolues>(&m_study);
  styles->Add(std::make_unique<CCalculEvolue>(&m_study));
  t.SetEvolvedCalculations(std::move(styles));
  auto back = RoundTrip(t);
  EXPECT_FALSE(back->IsInvalid());
  ASSERT_NE(back->GetProfile(0), nullptr);
  EXPECT_EQ(back->GetProfile(0)->m_id, 11);
  EXPECT_EQ(back->GetProfile(0)->GetItemResponseCount(0), 1);
  ASSERT_NE(back->GetEvolvedCalculations(), nullptr);
  EXPECT_EQ(back->GetEvolvedCalculations()->GetCount(), 1);

  // The stored profile deleted since: a message, no profile, invalid.
  const std::string bytes = Save(t);
  m_study.closedProfiles.clear();
  auto gone = Read(bytes);
  EXPECT_TRUE(gone->IsInvalid());
  EXPECT_EQ(gone->GetProfile(0), nullptr);
  // Exactly one message also shows that the successful reads above reported nothing.
  ASSERT_EQ(m_study.messages.size(), 1u);
  EXPECT_NE(m_study.messages[0].find("Hot drinks"), std::string::npos);

  // An evolved list present but empty makes the definition invalid.
  t.SetEvolvedCalculations(std::make_unique<CListeCalculsEvolues>(&m_study));
  // The profile is put back so that the empty evolved list is the one remaining reason for the
  // definition to be invalid.
  m_study.closedProfiles[11] = {"Hot drinks", "13@@0@2:0:0:0:0;|"};
  EXPECT_TRUE(Read(Save(t))->IsInvalid());
}

TEST_F(DefinitionTest, AQuestionThatNoLongerExistsGivesAnInvalidDefinitionWhoseCopyIsValid) {
  auto crossed = Crossed();
  const std::string bytes = Save(*crossed);
  // Questions are found by shortcut, so renaming one has the same effect on a saved definition as
  // deleting it.
  m_q1->SetShortcut("Q1 renamed");
  auto t = Read(bytes);
  EXPECT_TRUE(t->IsInvalid());
  EXPECT_EQ(t->GetQuestion(0), nullptr);
  // The reader must still consume these entries although it has no question for them. Otherwise
  // the column question and the title would be read from the wrong place.
  EXPECT_TRUE(t->GetLines(0)->empty());  // the entries were read and dropped
  EXPECT_EQ(t->GetQuestion(1), m_q2);    // what follows was read in place
  EXPECT_EQ(t->m_title, "Drinks by answer");
  CTraitement copy(*t);
  // The invalid mark describes a failed read and is not carried over by copying. The copy still
  // lacks its line question, so saving does not repair anything.
  EXPECT_FALSE(copy.IsInvalid());
  // Saved again, it loads again as invalid.
  EXPECT_TRUE(Read(Save(*t))->IsInvalid());
  // A numeric dimension on a closed question is invalid too.
  CTraitement wrong(&m_study);
  wrong.m_lineKind = 5;
  wrong.m_columnKind = 4;
  wrong.SetQuestion(m_q2, 0);
  EXPECT_TRUE(Read(Save(wrong))->IsInvalid());
  // An unknown sub-population keeps its name and gets -1.
  CTraitement unknown(&m_study);
  unknown.m_subPopulationName = "Retired";
  auto u = Read(Save(unknown));
  EXPECT_EQ(u->m_subPopulationId, -1);
  EXPECT_EQ(u->m_subPopulationName, "Retired");
}

TEST_F(DefinitionTest, DefinitionOperations) {
  auto t = Crossed();
  // Keeps the calculation with this code and removes the others. A code that is absent, such as 99
  // below, therefore empties the list.
  t->KeepCalculation(2);
  ASSERT_EQ(t->m_calculations.size(), 1u);
  EXPECT_EQ(t->m_calculations[0]->m_code, 2);
  t->KeepCalculation(99);
  EXPECT_TRUE(t->m_calculations.empty());
  t->RemoveTotalLines();
  // Five lines become four: the one with code -4 goes and calculation 3 stays, as it is not a
  // total line.
  EXPECT_EQ(t->GetLines(0)->size(), 4u);
  t->SetToPortfolio(1);
  EXPECT_EQ(t->m_mergeOptions.m_toPortfolio, 1);
  CProfil p;
  p.AddEmptyItem();
  t->SetProfile(p, 0);
  // Setting the question of a dimension discards its profile and its lines, so a caller has to set
  // the lines again afterwards.
  t->SetQuestion(m_q2, 0);
  EXPECT_EQ(t->GetProfile(0), nullptr);
  EXPECT_TRUE(t->GetLines(0)->empty());
  // Dimensions are 0 for lines and 1 for columns. Index 2 gives a null pointer, not an error.
  EXPECT_EQ(t->GetProfile(2), nullptr);
  EXPECT_EQ(t->GetLines(2), nullptr);
}

TEST_F(DefinitionTest, DamagedStreamsGiveAClearErrorInBoundedTime) {
  auto crossed = Crossed();
  auto styles = std::make_unique<CListeCalculsEvolues>(&m_study);
  styles->Add(std::make_unique<CCalculEvolue>(&m_study));
  crossed->SetEvolvedCalculations(std::move(styles));
  const std::string bytes = Save(*crossed);
  // Tries every shorter length, from no bytes at all to one byte missing. Each must fail with a
  // message, so a cut definition cannot pass for a complete one.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    CTraitement t(&m_study);
    std::string error;
    EXPECT_FALSE(LoadDefinition(bytes.substr(0, n), 404, t, error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
  // Lying counts and kinds: the lines count at offset 8 (after three int16 and "Q1").
  struct Case {
    std::size_t at;
    std::string value;
  } cases[] = {{2, CBytes().I16(9).Get()},                         // unknown line kind
               {11, CBytes().I16(0xFFFF).I32(0xFFFFFFFFu).Get()},  // 4 billion lines
               {bytes.size() - 4, CBytes().I32(7).Get()}};         // bad evolved flag
  for (const Case& c : cases) {
    std::string damaged =
        bytes.substr(0, c.at) + c.value + bytes.substr(std::min(bytes.size(), c.at + 2));
    CTraitement t(&m_study);
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LoadDefinition(damaged, 404, t, error)) << c.at;
    // A stream that promises more entries than it holds has to fail when the data runs out, not
    // after working through the promised count.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

TEST_F(DefinitionTest, SeededDefinitionsRoundTrip) {
  const char* env = std::getenv("NUV_SEEDS");
  // At least one seed runs even if the variable is not a number, because atoi then gives 0.
  // Without the variable 20 seeds run.
  const int seeds = env ? std::max(1, std::atoi(env)) : 20;
  for (int seed = 1; seed <= seeds; ++seed) {
    // The generator's sequence is fixed by the seed, so the seed printed on failure reproduces the
    // same definition. Adding or moving a call to rng changes all later choices for that seed.
    std::mt19937 rng(static_cast<unsigned>(seed));
    CTraitement t(&m_study);
    CQuestionAna* closed[] = {m_q1, m_q2, m_q3};
    // The numeric and open profiles, kinds 3 and 7, are left to the test of dimension kinds.
    const std::int16_t kinds[] = {0, 1, 2, 4, 5, 6};
    t.m_tableKind = static_cast<std::int16_t>(rng() % 22);
    t.m_lineKind = kinds[rng() % 6];
    t.m_columnKind = kinds[rng() % 6];
    for (int d = 0; d < 2; ++d) {
      std::int16_t kind = d == 0 ? t.m_lineKind : t.m_columnKind;
      CQuestionAna* q = closed[rng() % 3];
      // About half of the responses are kept. The selection may be empty, in which case lines and
      // regroupings are set without entries and the profile stays without an item.
      Responses r;
      for (int k = 0; k < q->GetNbreModalite(); ++k)
        if (rng() % 2) r.push_back(std::make_unique<CModaliteAna>(q->ResponseAt(k)));
      if (kind == 0) t.SetLines(q, r, d);
      if (kind == 1) {
        GroupItems items;
        for (const auto& x : r)
          items.push_back(std::make_unique<CModaliteGroupe>(&m_study, x->GetCode(), "g",
                                                            static_cast<std::int16_t>(rng() % 3)));
        t.SetRecode(q, items, d);
      }
      if (kind == 2) {
        CProfil p;
        if (!r.empty()) p.AddItem(q, r);
        t.SetProfile(p, d);
      }
      if (kind == 5) t.SetQuestion(m_n1, d);
      if (kind == 6) t.SetQuestion(m_o1, d);
    }
    Calculs calcs;
    m_study.GetStatisticsCalculations(calcs);
    // Leaves from 0 up to one less than all calculations. The list must not be empty beforehand,
    // or the remainder would divide by zero.
    calcs.resize(rng() % calcs.size());
    t.SetCalculations(calcs);
    // Up to 299 characters, so some titles pass 254 and need the longer length form.
    t.m_title = std::string(rng() % 300, static_cast<char>('a' + seed % 26));
    t.m_presentation.m_showLevel = static_cast<std::int32_t>(rng() % 2);
    t.m_graphPresentation.m_chartType = static_cast<std::int16_t>(rng() % 7);
    // Both 404 and 405 occur. At 404 the level flag set above is not written, and the bytes still
    // match because the second save leaves it out too.
    const int version = 404 + static_cast<int>(rng() % 2);
    const std::string bytes = Save(t, version);
    auto back = Read(bytes, version);
    EXPECT_EQ(Save(*back, version), bytes) << "seed " << seed;
    EXPECT_EQ(back->m_calculations.size(), t.m_calculations.size()) << "seed " << seed;
  }
}

TEST_F(DefinitionTest, AComputedTableStoresItsDefinitionOnly) {
  CTableau empty(&m_study);
  const std::string none = Store(404, [&](CArchiveVersion& ar) { empty.Serialize(ar); });
  // Without a definition the table is a single 16-bit 0. With one, as below, a 1 comes first and
  // the definition follows.
  EXPECT_EQ(none, CBytes().I16(0).Get());
  // One header level each way, three rows, two columns and code mode 1, where a code belongs to a
  // whole column.
  CTableau t(&m_study, 1, 1, 3, 2, 1);
  t.SetValue(2, 1, 7.5);
  t.SetDefinition(Crossed());
  CLigne head("Line");
  t.SetLineHeader(0, 2, &head);
  CCalcul calc("Counts", 0, true);
  t.SetColumnHeader(0, 1, &calc);
  // A null header is allowed and must stay null in a copy.
  t.SetLineHeader(0, 1, nullptr);
  const std::string bytes = Store(404, [&](CArchiveVersion& ar) { t.Serialize(ar); });
  EXPECT_EQ(bytes.substr(0, 2), CBytes().I16(1).Get());
  CTableau back(&m_study);
  ASSERT_TRUE(Load(bytes, 404, [&](CArchiveVersion& ar) { back.Serialize(ar); }));
  ASSERT_NE(back.GetDefinition(), nullptr);
  EXPECT_EQ(back.GetDefinition()->m_title, "Drinks by answer");

  // The copy is deep: it has its own definition and the header keeps its real class CCalcul
  // instead of becoming a plain line.
  CTableau copy(t);
  EXPECT_EQ(copy.GetValue(2, 1), 7.5);
  EXPECT_NE(dynamic_cast<CCalcul*>(copy.GetColumnHeader(0, 1)), nullptr);
  EXPECT_EQ(copy.GetLineHeader(0, 1), nullptr);
  EXPECT_NE(copy.GetDefinition(), t.GetDefinition());
  EXPECT_EQ(copy.m_ownedByWindow, 1);
  t.SetCodeAt(1, 3);
  EXPECT_EQ(t.GetCode(0, 1), 3);
  EXPECT_EQ(t.GetCode(2, 1), 3);  // mode 1 ignores the row
  CPresentationTableau p;
  p.m_countDigits = 2;
  // The presentation also reaches the definition the table carries, so it will be saved with it.
  t.SetPresentation(p);
  EXPECT_EQ(t.GetDefinition()->m_presentation.m_countDigits, 2);
  EXPECT_EQ(t.AddNote("a"), 0);
  EXPECT_EQ(t.AddNote("b"), 1);

  // Header and body sizes add up to 2 + 3 = 5 rows and 1 + 2 = 3 columns, so (4, 2) is the last
  // cell and row 5 is outside.
  CFusion map(2, 1, 3, 2);
  // Storing 0 creates no grid, since a map without one already answers 0. A write outside is
  // ignored in the same way.
  map.Set(0, 0, 0);
  EXPECT_FALSE(map.HasGrid());
  EXPECT_EQ(map.Get(4, 2), 0);
  map.Set(5, 0, 3);  // outside
  EXPECT_FALSE(map.HasGrid());
  map.Set(4, 2, 3);
  EXPECT_EQ(map.Get(4, 2), 3);
  CFusion rows(2, 2, 1, 1), columns(2, 2, 1, 1);
  // The 2 by 2 corner is merged in both maps at once: columns is marked at (1, 0) and rows at (0,
  // 1).
  CFusion::MergeCorner(rows, columns, 2, 2);
  EXPECT_EQ(columns.Get(1, 0), 1);
  EXPECT_EQ(rows.Get(0, 1), 1);

  CTableau sample(&m_study);
  sample.BuildSample();
  EXPECT_EQ(sample.GetValue(1, 0), 200);
  EXPECT_EQ(sample.GetLineHeader(0, 2)->m_caption, "Line 3");
  EXPECT_EQ(sample.GetCode(0, 1), 1);
  EXPECT_EQ(sample.m_subPopulationText, "All interviews");
  EXPECT_EQ(sample.m_baseTotal, 500);
}

TEST_F(DefinitionTest, HeadersCopiesAndLineStyles) {
  // In mode 2 each cell has its own code, so setting (1, 0) leaves (0, 0) at 0.
  CTableau t(&m_study, 1, 1, 2, 2, 2);
  CLigne styled("Bold line");
  styled.m_bold = 1;
  t.SetLineHeader(0, 0, &styled);
  CCalcul calc("Counts", 0, true);
  t.SetColumnHeader(0, 1, &calc);
  t.SetCellCode(1, 0, 4);
  EXPECT_EQ(t.GetCode(1, 0), 4);
  EXPECT_EQ(t.GetCode(0, 0), 0);
  // Takes the texts and drops styles and classes: the bold line is no longer bold and the
  // calculation header is a plain line.
  auto captions = CTableau::CopyCaptionsOnly(t);
  EXPECT_EQ(captions->GetLineHeader(0, 0)->m_caption, "Bold line");
  EXPECT_EQ(captions->GetLineHeader(0, 0)->m_bold, 0);
  EXPECT_EQ(dynamic_cast<CCalcul*>(captions->GetColumnHeader(0, 1)), nullptr);
  EXPECT_EQ(t.GetDisplayLineHeader(0, 0), t.GetLineHeader(0, 0));
  // Orientation 1 swaps the axes for display, so the line header shown is the column header, while
  // the stored headers stay where they are.
  t.m_presentation.m_orientation = 1;
  EXPECT_EQ(t.GetDisplayLineHeader(0, 1), t.GetColumnHeader(0, 1));

  CPoliceAna font, alternative;
  font.m_italic = 1;
  alternative.m_face = "Arial";
  // Without a line the font is left as it was, and the alternative face is not used either.
  ApplyLineStyle(nullptr, font, alternative);
  EXPECT_EQ(font.m_face, "Times New Roman");
  styled.m_useAltFont = 1;
  styled.m_underline = 1;
  ApplyLineStyle(&styled, font, alternative);
  EXPECT_EQ(font.m_face, "Arial");
  // Italic was set on the font beforehand and neither the line nor the alternative asks for it.
  // Applying a style adds attributes and does not clear those already there.
  EXPECT_EQ(font.m_italic, 1);
  EXPECT_EQ(font.m_bold, 1);
  EXPECT_EQ(font.m_underline, 1);
  EXPECT_EQ(font.m_shaded, 0);

  Calculs totals;
  m_study.GetEvolvedTotalCalculations(totals);
  std::vector<std::int32_t> codes;
  for (const auto& c : totals) codes.push_back(c->m_code);
  EXPECT_EQ(codes, (std::vector<std::int32_t>{0, 1, 8, 4, 9}));
}
