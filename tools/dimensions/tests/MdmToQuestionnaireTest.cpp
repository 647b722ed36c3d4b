// The metadata walk by the cases that decide a questionnaire's shape.
#include <gtest/gtest.h>

#include "nuvcmn/Language.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Types.h"
#include "tools/dimensions/MdmToQuestionnaire.h"

using namespace nuvratools::dimensions;

namespace {

// Labels are filed under the language FRA, which CWalk::Rename later replaces with the
// questionnaire's own name for it.
SMdmElement Category(const std::string& name, const std::string& label, std::optional<std::int32_t> index = {},
                     std::string entry = {}) {
  SMdmElement e;
  e.name = name;
  e.labels[{"", "FRA"}] = label;
  e.qvAllIndex = index;
  e.entryCode = std::move(entry);
  return e;
}

SMdmField Variable(const std::string& name, std::int32_t type, std::optional<std::int32_t> max = {}) {
  SMdmField f;
  f.name = name;
  f.dataType = type;
  f.maxValue = max;
  f.labels[{"", "FRA"}] = "libellé " + name;
  f.labels[{"", "ENU"}] = "label " + name;
  return f;
}

// Holds a document, the questionnaire filled from it and the category table filled beside it.
// Options must be set before Run, which hands all four to the reader; the results are then read
// from q and categories.
struct CWalk {
  SMdmDocument doc;
  CQuestionnaire q;
  CDimensionsCategoryTable categories;
  SMdmReadOptions options;
  CWalk() {
    doc.languages = {"FRA", "ENU"};
    doc.currentLanguage = "FRA";
    q.AddLanguage(std::make_unique<CLanguage>(1036, true));
    q.AddLanguage(std::make_unique<CLanguage>(1033));
    q.SetCurrentLanguage(1036);
    // The document names languages as the questionnaire does.
    doc.languages = {q.GetLanguage(0).GetName(), q.GetLanguage(1).GetName()};
    doc.currentLanguage = doc.languages[0];
  }
  // The language is part of the map key, so the labels are rebuilt under new keys instead of
  // changed in place. Whatever is not FRA goes to the second language, so fields must still carry
  // the short names when they arrive here.
  void Rename(SMdmField& f) {
    CMdmLabels l;
    for (auto& [k, v] : f.labels) l[{k.first, k.second == "FRA" ? doc.languages[0] : doc.languages[1]}] = v;
    f.labels = l;
    for (SMdmElement& e : f.elements) Rename(e);
    for (SMdmField& s : f.fields) Rename(s);
  }
  void Rename(SMdmElement& e) {
    CMdmLabels l;
    for (auto& [k, v] : e.labels) l[{k.first, k.second == "FRA" ? doc.languages[0] : doc.languages[1]}] = v;
    e.labels = l;
    for (SMdmElement& s : e.elements) Rename(s);
  }
  // Takes the fields by value: renaming touches the copies, so a test can alter its own fields and
  // use them in another walk, as happens with noAnswer.
  void Run(std::vector<SMdmField> fields) {
    for (SMdmField& f : fields) Rename(f);
    doc.fields = fields;
    CMdmReader reader(doc, q, categories, options);
    reader.ReadFields(doc.fields, 1);
  }
  std::string Captions(int i) const {
    std::string out;
    const CQuestion& e = q.GetQuestion(i);
    for (int r = 0; r < e.GetNbreModalite(); ++r) out += (r ? "," : "") + e.GetModalite(r).GetShortCaption(1036);
    return out;
  }
};

}  // namespace

TEST(MdmWalk, ClosedQuestions) {
  CWalk w;
  SMdmField twelve = Variable("S", kMdmCategorical, 1);
  for (int k = 1; k <= 12; ++k)
    twelve.elements.push_back(Category("c" + std::to_string(k), "r" + std::to_string(k), {}, std::to_string(k)));
  twelve.entryCodes = true;
  // 300 is past the ceiling of 250 that the walk must apply.
  SMdmField wide = Variable("W", kMdmCategorical, 300);
  wide.elements = {Category("a", "A"), Category("b", "B")};
  SMdmField placed = Variable("P", kMdmCategorical, 3);
  SMdmElement list;
  list.objectKind = kMdmObjectList;
  list.name = "list";
  list.elements = {Category("l1", "L1"), Category("l2", "L2")};
  // X takes position 0, Y asks for 0 as well and is appended, and Z asks for 3. The two responses
  // of the list come before them.
  placed.elements = {Category("x", "X", 0), list, Category("y", "Y", 0), Category("z", "Z", 3)};
  SMdmField noAnswer = Variable("N", kMdmCategorical, 0);
  noAnswer.elements = {Category("a", "A"), Category("na", "Sans réponse"), Category("b", "B")};
  SMdmField boolean = Variable("B", kMdmBoolean);
  SMdmField dropped = Variable("D", kMdmLong);
  dropped.usage = 8;
  w.options.noAnswerCaptions = {"Sans réponse"};
  w.Run({twelve, wide, placed, noAnswer, boolean, dropped, Variable("V", kMdmDouble), Variable("T", kMdmText),
         Variable("Dt", kMdmDate), Variable("O", kMdmObject)});
  // Ten fields go in. D, with its usage of 8, and O, with its object type, give no question.
  ASSERT_EQ(w.q.GetNbreQuestion(), 8);
  const CQuestion& s = w.q.GetQuestion(0);
  EXPECT_FALSE(s.m_multiple);
  ASSERT_EQ(s.GetNbreModalite(), 12);
  // Twelve entry codes need two digits, so "1" and "9" are padded to "01" and "09".
  EXPECT_EQ(s.GetModalite(0).GetEntryCode(), "01");
  EXPECT_EQ(s.GetModalite(8).GetEntryCode(), "09");
  EXPECT_EQ(s.GetModalite(11).GetEntryCode(), "12");
  EXPECT_EQ(s.GetLongCaption(1036), "libellé S");
  EXPECT_EQ(s.GetLongCaption(1033), "label S");
  EXPECT_TRUE(s.m_imported && s.m_allowDK);
  EXPECT_TRUE(w.q.GetQuestion(1).m_multiple);
  EXPECT_EQ(w.q.GetQuestion(1).GetNbMaxReponse(), 250);
  // The list's responses first, then the collection by position; a taken position appends.
  EXPECT_EQ(w.Captions(2), "L1,L2,X,Y,Z");
  const CQuestion& n = w.q.GetQuestion(3);
  EXPECT_EQ(n.GetNbMaxReponse(), 3);  // no maximum: the response count decides
  EXPECT_TRUE(n.m_multiple);
  EXPECT_TRUE(n.GetModalite(1).m_exclusive);
  EXPECT_EQ(n.GetModalite(1).m_baseType, 1);
  // Without grouping this response has a positive code of its own; with groupNoAnswers, below,
  // both questions use -1.
  EXPECT_GT(n.GetModalite(1).GetCode(), 0);
  // The boolean field brings no categories, so the walk supplies both responses, the negative one
  // first.
  EXPECT_EQ(w.Captions(4), "Non,Oui");
  EXPECT_FALSE(w.q.GetQuestion(4).m_multiple);
  EXPECT_EQ(w.q.GetQuestion(5).GetShortcut(), "V");
  EXPECT_EQ(w.q.GetQuestion(5).m_length, 2);
  EXPECT_EQ(w.q.GetQuestion(6).GetTypeQuestion(), nuv::kTypeOpen);
  EXPECT_EQ(w.q.GetQuestion(7).GetTypeQuestion(), nuv::kTypeDate);
  // Category values by response code; codes unique and in creation order.
  auto it = w.categories.find(s.GetModalite(2).GetCode());
  ASSERT_NE(it, w.categories.end());
  EXPECT_EQ(it->second.name, "c3");
  EXPECT_LT(s.GetModalite(0).GetCode(), s.GetModalite(1).GetCode());

  CWalk grouped;
  grouped.options.noAnswerCaptions = {"Sans réponse"};
  grouped.options.groupNoAnswers = true;
  // Two questions whose don't-know share the system code: each answer reads
  // back as its own question's, by that question's category value.
  SMdmField other = noAnswer;
  other.name = "N2";
  // The values differ while the response code is -1 in both questions, so reading an answer
  // depends on the value kept for that question.
  noAnswer.elements[1].value = 7;
  other.elements[1].value = 9;
  grouped.Run({noAnswer, other});
  ASSERT_EQ(grouped.q.GetNbreQuestion(), 2);
  for (int i = 0; i < 2; ++i) {
    const CQuestion& question = grouped.q.GetQuestion(i);
    EXPECT_EQ(question.GetModalite(1).GetCode(), -1);
    std::vector<std::int32_t> codes;
    ASSERT_TRUE(ParseCategoryList(i ? "{9}" : "{7}", codes, question, grouped.categories));
    EXPECT_EQ(codes, std::vector<std::int32_t>{-1}) << question.GetShortcut();
    // A value of the other question is no parse failure; it just gives no code. The vector still
    // holds -1 from the call before, so an empty result also shows that it is reset.
    ASSERT_TRUE(ParseCategoryList(i ? "{7}" : "{9}", codes, question, grouped.categories));
    EXPECT_TRUE(codes.empty()) << question.GetShortcut();
  }
}

TEST(MdmWalk, LoopsGridsAndBlocks) {
  CWalk w;
  SMdmField counter;
  counter.kind = kMdmLoop;
  counter.name = "K";
  counter.loopKind = 1;
  counter.levelCode = 1;
  SMdmField chapter;
  chapter.kind = kMdmBlock;
  chapter.name = "C";
  chapter.fields = {Variable("Q", kMdmLong)};
  counter.fields = {chapter};
  SMdmField brands;
  brands.kind = kMdmLoop;
  brands.name = "L";
  brands.loopKind = 2;
  brands.levelCode = 1;
  brands.elements = {Category("a", "A"), Category("b", "B")};
  // Copied before brands gets its fields, so M takes over the categories and level code of L but
  // starts without content.
  SMdmField inner = brands;
  inner.name = "M";
  inner.fields = {Variable("R", kMdmText)};
  brands.fields = {inner};
  SMdmField grid;
  grid.kind = kMdmGrid;
  grid.name = "G";
  grid.elements = {Category("m", "Morning"), Category("e", "Evening")};
  SMdmField nested = chapter;  // a grid reads variables only
  grid.fields = {Variable("GQ", kMdmCategorical, 1), nested};
  // L and M both ask for the flag through levelCode 1, but under this limit M, nested in L, does
  // not get it.
  w.options.maxLoopDepth = 2;
  w.Run({counter, brands, grid});
  // These are K, C, Q, L, M, R, G and GQ in walk order; the block inside the grid adds nothing.
  ASSERT_EQ(w.q.GetNbreQuestion(), 8);
  const CQuestion& k = w.q.GetQuestion(0);
  EXPECT_EQ(k.GetTypeQuestion(), nuv::kLoopCounter);
  // The counter gives neither categories nor a maximum, so 300 is used; L below has two categories
  // and gets 2.
  EXPECT_EQ(k.GetNbMaxReponse(), 300);
  EXPECT_TRUE(k.m_pause && k.m_loopLevelFlag);
  EXPECT_EQ(w.q.GetQuestion(1).GetShortCaption(1036), "");  // the chapter is not tagged
  // The tag is the loop's name between double question marks. It follows the long caption and
  // fills the short one, and it reaches Q through the chapter in between.
  EXPECT_EQ(w.q.GetQuestion(2).GetShortCaption(1036), "??K??");
  EXPECT_EQ(w.q.GetQuestion(2).GetLongCaption(1036), "libellé Q ??K??");
  // K is at level 1, C at 2 and Q at 3.
  EXPECT_EQ(w.q.GetQuestion(2).GetLevel(), 3);
  const CQuestion& l = w.q.GetQuestion(3);
  EXPECT_EQ(l.GetTypeQuestion(), nuv::kLoopTable);
  EXPECT_EQ(l.GetNbMaxReponse(), 2);
  EXPECT_TRUE(l.m_loopLevelFlag);
  EXPECT_FALSE(w.q.GetQuestion(4).m_loopLevelFlag);  // past the depth
  // Inner tag then outer tag; the short caption is the outer one's.
  EXPECT_EQ(w.q.GetQuestion(5).GetLongCaption(1036), "libellé R ??M?? ??L??");
  EXPECT_EQ(w.q.GetQuestion(5).GetShortCaption(1036), "??L??");
  EXPECT_EQ(w.Captions(6), "Morning,Evening");
  EXPECT_EQ(w.q.GetQuestion(7).GetShortCaption(1036), "??G??");
  EXPECT_EQ(w.q.GetParentQuestion(7), 6);
}
