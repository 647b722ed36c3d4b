/*
 * Checks one evolved calculation and the list that holds several, in the two forms they are saved
 * in. The text form refers to sub-populations and weightings by identifier, the archive form by
 * name, and each is resolved against the study when it is read. A list with an identifier of its
 * own is a stored style: the archive then keeps its name and the operations come from the study.
 * The tests change the study between saving and reading to fix what happens when a name no longer
 * matches.
 */
#include <gtest/gtest.h>

#include "analysis/study/tests/SmallStudy.h"
#include "analysis/tables/CalculEvolue.h"
#include "analysis/tables/tests/Bytes.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class EvolvedTest : public SmallStudyTest {
 protected:
  std::unique_ptr<CCalculEvolue> Total() {
    auto op = std::make_unique<CCalculEvolue>(&m_study);
    op->m_type = 1;
    op->m_code = 9;
    op->m_caption = "Total";
    return op;
  }
};

}  // namespace

TEST_F(EvolvedTest, DefaultsAndCaptions) {
  CCalculEvolue op(&m_study);
  EXPECT_EQ(op.m_subPopulationName, "All interviews");
  EXPECT_EQ(op.m_weightingName, "No Weighting");
  EXPECT_EQ(op.m_levelName, "Interviews");
  EXPECT_EQ(op.m_position, 2);
  // Type and code choose the caption together, so a code means nothing by itself: 11 is the
  // standard deviation under type 1 and has no caption under type 2. Unknown pairs give an empty
  // caption.
  struct Case {
    std::int16_t type;
    std::int32_t code;
    const char* caption;
  } cases[] = {{0, 0, "Counts"},
               {0, 7, "Affinity index"},
               {0, 5, ""},
               {1, 8, "Weighting coefficient"},
               {1, 11, "Standard deviation"},
               {1, 2, ""},
               {2, 9, "Variance"},
               {2, 10, "Significance"},
               {2, 11, ""},
               {3, -1, "Khi2 test"},
               {4, 0, ""}};
  for (const Case& c : cases) {
    op.m_type = c.type;
    op.m_code = c.code;
    EXPECT_EQ(op.GetCalculationCaption(), c.caption) << c.type << "/" << c.code;
  }
}

TEST_F(EvolvedTest, TextFormsOfOperationsAndLists) {
  auto total = Total();
  // The fields are sub-population, weighting, level code, type, position, code, caption and test
  // line.
  EXPECT_EQ(total->ToString(), "-1;-1;0;1;2;9;Total;");
  auto op = std::make_unique<CCalculEvolue>(&m_study);
  op->m_subPopulationId = 7;
  op->m_weightingId = 9;
  op->m_levelIndex = 1;
  op->m_type = 3;
  op->m_code = -1;
  op->m_testLine = "Khi2 of A";
  // Level index 1 is written as its code 50, so the text does not depend on the order of the
  // levels. The empty field between the semicolons is the caption.
  EXPECT_EQ(op->ToString(), "7;9;50;3;2;-1;;Khi2 of A");

  auto read = CCalculEvolue::FromString(&m_study, op->ToString());
  ASSERT_NE(read, nullptr);
  // The names are not in the text. They are looked up from identifiers 7 and 9, just as the level
  // name is from code 50.
  EXPECT_EQ(read->m_subPopulationName, "Men");
  EXPECT_EQ(read->m_weightingName, "Census");
  EXPECT_EQ(read->m_levelIndex, 1);
  EXPECT_EQ(read->m_levelName, "Brands");
  EXPECT_EQ(read->m_testLine, "Khi2 of A");
  EXPECT_EQ(read->ToString(), op->ToString());

  // Six fields are the minimum, as caption and test line may be missing. An unknown level code
  // falls back to index 0, while an unknown sub-population keeps its identifier.
  auto six = CCalculEvolue::FromString(&m_study, "5;-1;99;0;1;4");
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->m_subPopulationId, 5);
  EXPECT_EQ(six->m_subPopulationName, "All interviews");  // no sub-population 5
  EXPECT_EQ(six->m_levelIndex, 0);
  EXPECT_TRUE(six->m_caption.empty());
  EXPECT_TRUE(six->m_testLine.empty());
  EXPECT_EQ(CCalculEvolue::FromString(&m_study, "1;2;3;4;5"), nullptr);
  EXPECT_EQ(CCalculEvolue::FromString(&m_study, "a;2;3;4;5;6"), nullptr);
  // The type is a 16-bit number and 99999 does not fit, so the operation is refused rather than
  // cut down to another type.
  EXPECT_EQ(CCalculEvolue::FromString(&m_study, "1;2;3;99999;5;6"), nullptr);

  CListeCalculsEvolues list(&m_study);
  list.Add(Total());
  list.Add(std::move(op));
  const std::string text = list.ToString();
  CListeCalculsEvolues back(&m_study);
  // Each operation ends with a bar. The unreadable one placed between two good ones is skipped and
  // the reading goes on after it.
  back.FromString(text.substr(0, text.find('|') + 1) + "garbage|" +
                  text.substr(text.find('|') + 1));
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.ToString(), text);
  back.FromString("");
  EXPECT_EQ(back.GetCount(), 0);
}

TEST_F(EvolvedTest, ArchiveFormsAtVersions403And404) {
  CListeCalculsEvolues list(&m_study);
  list.Add(Total());
  list.GetAt(0)->m_testLine = "kept from 404";
  list.GetAt(0)->m_subPopulationName = "Women";
  list.GetAt(0)->m_levelIndex = 1;
  const std::string v404 = Store(404, [&](CArchiveVersion& ar) { list.Serialize(ar); });
  const std::string v403 = Store(403, [&](CArchiveVersion& ar) { list.Serialize(ar); });
  // The leading 0 says that the operations follow in the stream. Each starts with its code, and
  // the sub-population and weighting are names here, not identifiers.
  const std::string head = CBytes()
                               .I32(0)
                               .Count(1)
                               .I32(9)
                               .Text("Total")
                               .I16(1)
                               .I16(2)
                               .I32(50)
                               .Text("Women")
                               .Text("No Weighting")
                               .Get();
  EXPECT_EQ(v403, head);
  // The test line is the last item of an operation and exists from version 404 on. Bytes must be
  // read with the version they were written with, or the reader would expect a text that is not
  // there.
  EXPECT_EQ(v404, head + CBytes().Text("kept from 404").Get());

  CListeCalculsEvolues a(&m_study), b(&m_study);
  ASSERT_TRUE(Load(v403, 403, [&](CArchiveVersion& ar) { a.Serialize(ar); }));
  ASSERT_TRUE(Load(v404, 404, [&](CArchiveVersion& ar) { b.Serialize(ar); }));
  ASSERT_EQ(a.GetCount(), 1);
  EXPECT_TRUE(a.GetAt(0)->m_testLine.empty());
  EXPECT_EQ(b.GetAt(0)->m_testLine, "kept from 404");
  EXPECT_EQ(b.GetAt(0)->m_subPopulationId, 3);
  EXPECT_EQ(b.GetAt(0)->m_levelIndex, 1);
  EXPECT_EQ(Store(404, [&](CArchiveVersion& ar) { b.Serialize(ar); }), v404);

  // A sub-population renamed since: identifier -1, the old name kept.
  m_study.m_subPopulations[0]->m_name = "Females";
  CListeCalculsEvolues c(&m_study);
  ASSERT_TRUE(Load(v404, 404, [&](CArchiveVersion& ar) { c.Serialize(ar); }));
  EXPECT_EQ(c.GetAt(0)->m_subPopulationId, -1);
  EXPECT_EQ(c.GetAt(0)->m_subPopulationName, "Women");

  // A lying count ends at the real end of the stream.
  std::string lying = CBytes().I32(0).Count(0xFFFFFFF0u).Get() + v404.substr(6);
  std::string error;
  EXPECT_FALSE(Load(
      lying, 404, [&](CArchiveVersion& ar) { c.Serialize(ar); }, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(EvolvedTest, AStoredStyleTravelsByName) {
  CListeCalculsEvolues style(&m_study);
  style.m_id = 5;
  style.m_name = "Waves";
  const std::string bytes = Store(404, [&](CArchiveVersion& ar) { style.Serialize(ar); });
  // A 1 and the name are all that is stored, without identifier or operations. The study must
  // still have a style of this name when the bytes are read.
  EXPECT_EQ(bytes, CBytes().I32(1).Text("Waves").Get());
  m_study.styles[5] = {"Waves", "-1;-1;0;1;2;9;Total;|-1;9;0;0;2;1;Across;|"};
  CListeCalculsEvolues found(&m_study);
  ASSERT_TRUE(Load(bytes, 404, [&](CArchiveVersion& ar) { found.Serialize(ar); }));
  EXPECT_EQ(found.m_id, 5);
  ASSERT_EQ(found.GetCount(), 2);
  EXPECT_EQ(found.GetAt(1)->m_weightingName, "Census");
  m_study.styles.clear();  // deleted from the database since
  CListeCalculsEvolues gone(&m_study);
  // A missing style is not a read error: the load succeeds with an empty list. A definition
  // holding such a list is then invalid.
  ASSERT_TRUE(Load(bytes, 404, [&](CArchiveVersion& ar) { gone.Serialize(ar); }));
  EXPECT_EQ(gone.GetCount(), 0);
}
