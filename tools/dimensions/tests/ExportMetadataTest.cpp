// The export's metadata document by the cases that decide its shape, and
// the category values read back from the saved file.
#include <gtest/gtest.h>

#include <set>

#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Types.h"
#include "platform/files/Files.h"
#include "tools/dimensions/ExportMetadata.h"
#include "tools/dimensions/MdmToQuestionnaire.h"

using namespace nuvratools::dimensions;

namespace {

// The questionnaire takes ownership and keeps a flat list in which the level gives the nesting.
// The returned pointer stays in use after later additions, when the test sets flags and looks up
// codes through it.
CQuestion* AddExportElement(CQuestionnaire& q, std::int16_t element, std::int16_t type, const char* shortcut,
                            std::int16_t level) {
  auto e = std::make_unique<CQuestion>(element, type, shortcut);
  e->SetLevel(level);
  e->SetCodeQuestion(q.NewQuestionId());
  e->SetLongCaption(1036, std::string("libellé ") + shortcut);
  return q.GetAdrQuestion(q.AddQuestion(std::move(e)));
}

// The entry codes matter because the export turns them into category names. Repeated codes are
// added as separate responses.
void AddResponses(CQuestionnaire& q, CQuestion* e, std::vector<std::string> entryCodes) {
  for (const std::string& code : entryCodes) {
    auto r = std::make_unique<CModalite>(q.NewResponseId(), "");
    r->SetShortCaption(1036, "r" + code);
    r->SetEntryCode(code);
    e->AddModalite(std::move(r));
  }
}

}  // namespace

TEST(ExportMetadata, FieldsAndCategories) {
  CQuestionnaire q;
  q.AddLanguage(std::make_unique<CLanguage>(1036, true));
  q.SetCurrentLanguage(1036);
  // The next element has the same level, so this chapter has no content, while C holds what
  // follows it up to G.
  AddExportElement(q, nuv::kElementChapter, 0, "Empty", 1);
  AddExportElement(q, nuv::kElementChapter, 0, "C", 1);
  CQuestion* closed = AddExportElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "Q-1", 2);
  closed->m_allowDK = true;
  closed->m_semiOpen = true;
  AddResponses(q, closed, {"a", "b", "c"});
  CQuestion* dup = AddExportElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "Q 1", 2);
  dup->m_multiple = true;
  dup->m_maxResponses = 3;
  // These codes begin with a digit and one repeats: the export must prefix the names and still
  // give three categories three values.
  AddResponses(q, dup, {"01", "02", "02"});
  AddExportElement(q, nuv::kElementLoop, nuv::kLoopIteration, "InChapter", 2);
  AddExportElement(q, nuv::kElementQuestion, nuv::kTypeNumeric, "N1", 3);
  CQuestion* grid = AddExportElement(q, nuv::kElementLoop, nuv::kLoopTable, "G", 1);
  AddResponses(q, grid, {"x", "y"});
  AddExportElement(q, nuv::kElementQuestion, nuv::kTypeOpen, "O", 2);
  CQuestion* counter = AddExportElement(q, nuv::kElementLoop, nuv::kLoopCounter, "K", 1);
  counter->m_maxResponses = 12;
  AddExportElement(q, nuv::kElementQuestion, nuv::kTypeDate, "D", 2);
  AddExportElement(q, nuv::kElementQuestion, nuv::kTypeNumeric, "N2", 2);

  const std::string dir = platform::files::CreateTempFolder("dimexp");
  SExportMetadata meta;
  std::string error;
  ASSERT_TRUE(BuildExportMetadata(dir + "/e.mdd", q, false, meta, error)) << error;
  SMdmDocument doc;
  ASSERT_TRUE(ReadMdmDocument(dir + "/e.mdd", doc, error)) << error;
  // The five are the serial, Empty, C, G and K; elements of level 2 and 3 sit inside their
  // parents.
  ASSERT_EQ(doc.fields.size(), 5u);
  EXPECT_EQ(doc.fields[0].name, "RespondentSerial");
  EXPECT_EQ(doc.fields[1].kind, kMdmVariable);  // a chapter without content
  EXPECT_EQ(doc.fields[1].dataType, kMdmNone);
  const SMdmField& c = doc.fields[2];
  ASSERT_EQ(c.kind, kMdmBlock);
  ASSERT_EQ(c.fields.size(), 3u);
  // Names a variable cannot hold make two names, the second numbered.
  EXPECT_NE(c.fields[0].name, c.fields[1].name);
  EXPECT_FALSE(c.fields[0].name.empty());
  // The names follow the questionnaire's element positions: Empty is 0, C is 1 and Q-1 is 2.
  EXPECT_EQ(meta.names[2], c.fields[0].name);
  std::vector<std::string> names;
  for (const SMdmElement& e : c.fields[0].elements) names.push_back(e.name);
  // The three responses keep their entry codes as names; then the semi-open flag adds P_other and
  // the don't-know flag adds P_dk.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "P_other", "P_dk"}));
  // Its typed texts go to the other category's helper field.
  EXPECT_TRUE(c.fields[0].elements[3].other);
  EXPECT_FALSE(c.fields[0].elements[4].other);
  EXPECT_EQ(c.fields[0].minValue, 0);
  EXPECT_EQ(c.fields[0].maxValue, 1);
  names.clear();
  for (const SMdmElement& e : c.fields[1].elements) names.push_back(e.name);
  const std::string p = "P";
  EXPECT_EQ(names[0], p + "01");
  EXPECT_EQ(c.fields[1].maxValue, 3);
  EXPECT_EQ(c.fields[1].minValue, 1);
  EXPECT_EQ(c.fields[2].kind, kMdmLoop);  // a one-question loop inside a chapter stays an array
  EXPECT_EQ(c.fields[2].loopKind, 2);
  EXPECT_EQ(doc.fields[3].kind, kMdmGrid);
  const SMdmField& k = doc.fields[4];
  EXPECT_EQ(k.kind, kMdmLoop);
  // The counter was given no responses, so its m_maxResponses of 12 becomes twelve categories,
  // numbered with two digits.
  ASSERT_EQ(k.elements.size(), 12u);
  EXPECT_EQ(k.elements[0].name, "C01");
  EXPECT_EQ(k.elements[11].name, "C12");
  EXPECT_EQ(k.fields[0].dataType, kMdmDate);
  EXPECT_EQ(k.fields[1].dataType, kMdmDouble);
  // The values read back: one per category position, unique in the document.
  const auto& values = meta.categoryValues.at(closed->GetCodeQuestion());
  ASSERT_EQ(values.size(), 5u);
  std::set<std::int32_t> distinct;
  for (const auto& [pos, v] : values) distinct.insert(v);
  for (const auto& [pos, v] : meta.categoryValues.at(dup->GetCodeQuestion())) distinct.insert(v);
  // Five categories of Q-1 and three of "Q 1" make 8, so the two responses that share entry code
  // 02 have different values too.
  EXPECT_EQ(distinct.size(), 8u);
  EXPECT_EQ(values.at(0), c.fields[0].elements[0].value);
  EXPECT_EQ(meta.otherNames.at(closed->GetCodeQuestion()), "P_other");

  // The walk reads the document back into the same shapes.
  CQuestionnaire back;
  back.AddLanguage(std::make_unique<CLanguage>(1036, true));
  back.SetCurrentLanguage(1036);
  CDimensionsCategoryTable categories;
  SMdmReadOptions options;
  CMdmReader reader(doc, back, categories, options);
  reader.ReadFields(doc.fields, 1);
  // Searched by the name in the document, because the export had to change the shortcut Q-1. The
  // index is checked before GetQuestion uses it.
  const int b = back.FindQuestionByShortcut(c.fields[0].name);
  ASSERT_GE(b, 0);
  // The other category is no response: the question is semi-open again.
  EXPECT_EQ(back.GetQuestion(b).GetNbreModalite(), 4);
  EXPECT_TRUE(back.GetQuestion(b).m_semiOpen);
  // With no response to carry it, the other category is filed under a key made from the question's
  // code.
  EXPECT_EQ(categories.at(OtherSpecifyKey(back.GetQuestion(b).GetCodeQuestion())).name, "P_other");
  EXPECT_EQ(back.GetQuestion(b).GetLongCaption(1036), "libellé Q-1");
  EXPECT_EQ(back.GetQuestion(back.FindQuestionByShortcut("K")).GetNbMaxReponse(), 12);
  platform::files::RemoveFolder(dir);
}
