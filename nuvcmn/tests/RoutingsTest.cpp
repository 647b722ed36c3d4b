// Routings: data, copies, the archive and the exchange XML (root Routings).
#include <gtest/gtest.h>

#include "PartsTestUtil.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Questionnaire.h"

namespace {

// Checks routings as objects, in the archive and in the exchange document. TwoQuestions gives a
// questionnaire whose two shortcuts and ids the test chooses, and MessageRouting gives a routing
// between ids 1 and 2. The document names questions by shortcut, so writing needs the source
// questionnaire and reading needs the one pasted into, which supplies the new ids. A successful
// read replaces the list it is given; a failed one leaves the list alone and fills the error text.
CQuestionnaire TwoQuestions(const char* first, const char* second, std::int32_t firstId, std::int32_t secondId) {
  CQuestionnaire q;
  auto a = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, first);
  a->SetCodeQuestion(firstId);
  q.AddQuestion(std::move(a));
  auto b = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeNumeric, second);
  b->SetCodeQuestion(secondId);
  q.AddQuestion(std::move(b));
  return q;
}

// The start and end ids match the questions made by the exchange and clipboard tests, so both can
// be turned into shortcuts. The texts hold quotes, a lone line feed and a CR LF pair, which must
// all survive the writing.
CFiltre MessageRouting() {
  CFiltre f;
  f.SetCodeFiltre(12);
  f.SetTypeFiltre(CFiltre::kMessage);
  f.SetCodeQuestionDepart(1);
  f.SetCodeQuestionArrivee(2);
  f.m_conditionKind = 0;
  f.SetModalites("1;3");
  f.SetLocalisedMessage(1036, "Attention : réponse \"rare\"\nvérifiez");
  f.SetLocalisedMessage(2057, "Careful");
  f.m_blockingMessage = true;
  f.SetVersions({1, 4});
  f.SetDescription("ligne 1\r\nligne 2");
  f.m_evenWhenSkipped = true;
  f.m_orderNumber = 3;
  return f;
}

}  // namespace

TEST(Routings, NumericBoundsTravelAsEnglishText) {
  CFiltre f;
  f.SetBornes(1.5, nuv::kNotSet);
  // SetBornes also writes the bounds into the modalities text, joined by an at sign; an unset
  // bound is written as its number and not left out.
  EXPECT_EQ(f.GetModalites(), "1.5@-999999.99");
  CFiltre g;
  g.SetModalites("-2@1e3");
  // ReadBornes goes the other way, from the text to the two numbers. An exponent is accepted, so
  // 1e3 gives 1000, while the semicolon list below has no pair of bounds and is refused.
  ASSERT_TRUE(g.ReadBornes());
  EXPECT_EQ(g.m_borne1, -2);
  EXPECT_EQ(g.m_borne2, 1000);
  g.SetModalites("1;2");
  EXPECT_FALSE(g.ReadBornes());
}

TEST(Routings, MessagesByLanguageFallBackToTheNeutralOne) {
  CFiltre f;
  f.SetMessage("neutre");
  f.SetLocalisedMessage(2057, "english");
  EXPECT_EQ(f.GetLocalisedMessage(2057), "english");
  EXPECT_EQ(f.GetLocalisedMessage(1036), "neutre");
  EXPECT_EQ(f.GetMessageW(), "neutre");
}

TEST(Routings, ArchiveAndFieldXmlKeepEveryField) {
  CFiltre f = MessageRouting();
  auto back = partstest::ThroughArchive(f);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, f);
  EXPECT_EQ(partstest::ThroughXml(f), f);
  CFiltre copy(f);
  copy.SetDeleted();
  // Deletion counts in the comparison, so a deleted copy differs from its source.
  EXPECT_FALSE(copy == f);
}

TEST(Routings, ExchangeDocumentRoundTripsAndFindsQuestionsByShortcut) {
  CQuestionnaire source = TwoQuestions("AGE", "SEXE", 1, 2);
  ObArray<CFiltre> routings;
  routings.push_back(std::make_unique<CFiltre>(MessageRouting()));
  auto toEnd = std::make_unique<CFiltre>();
  toEnd->SetTypeFiltre(CFiltre::kAllerA);
  // The id -1 belongs to no question. It has to come back as -1 and must not make the shortcut
  // lookup fail.
  toEnd->SetCodeQuestionDepart(-1);
  toEnd->SetCodeQuestionArrivee(-1);
  routings.push_back(std::move(toEnd));

  std::string doc = CFiltre::RoutingsToXML(routings, source);
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(doc.rfind("<Routings>", 0), 0u) << doc;

  // Same questionnaire: equal routings.
  ObArray<CFiltre> back;
  std::string error;
  ASSERT_TRUE(CFiltre::RoutingsFromXML(doc, source, back, error)) << error;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(*back[0], *routings[0]);
  EXPECT_EQ(*back[1], *routings[1]);

  // Pasted into a questionnaire where the same shortcuts have other ids.
  CQuestionnaire target = TwoQuestions("SEXE", "AGE", 40, 41);
  ASSERT_TRUE(CFiltre::RoutingsFromXML(doc, target, back, error));
  EXPECT_EQ(back[0]->GetCodeQuestionDepart(), 41);
  EXPECT_EQ(back[0]->GetCodeQuestionArrivee(), 40);
  EXPECT_EQ(back[1]->GetCodeQuestionArrivee(), -1);
}

TEST(Routings, NuvraRoutingClipboardCarriesTheDocumentAsOneString) {
  CQuestionnaire q = TwoQuestions("A", "B", 1, 2);
  ObArray<CFiltre> routings;
  routings.push_back(std::make_unique<CFiltre>(MessageRouting()));
  CMemoryArchiveStream stream;
  {
    // The archive lives in its own block so that it is closed and gone before the stream is
    // rewound and read.
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    ar.m_version = CQuestionnaire::kNewestFileVersion;
    ar << CFiltre::RoutingsToXML(routings, q);
    ar.Close();
  }
  stream.Rewind();
  CArchiveVersion in(&stream, CArchiveVersion::load);
  in.m_version = CQuestionnaire::kNewestFileVersion;
  std::string doc;
  in >> doc;
  ObArray<CFiltre> pasted;
  std::string error;
  ASSERT_TRUE(CFiltre::RoutingsFromXML(doc, q, pasted, error)) << error;
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(*pasted[0], *routings[0]);
}

TEST(Routings, ExchangeRejectsOtherDocuments) {
  CQuestionnaire q;
  ObArray<CFiltre> out;
  // One routing is in the list beforehand, so that a read which clears it before failing is
  // noticed.
  out.push_back(std::make_unique<CFiltre>());
  std::string error;
  for (const char* doc : {"<Routing/>", "<Routings><Routing", ""}) {
    EXPECT_FALSE(CFiltre::RoutingsFromXML(doc, q, out, error)) << doc;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.size(), 1u) << "a failed read keeps the list";
  }
  // An empty root is a valid document with no routings, so here the old entry does go.
  ASSERT_TRUE(CFiltre::RoutingsFromXML("<Routings/>", q, out, error));
  EXPECT_TRUE(out.empty());
}
