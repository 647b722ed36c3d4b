/*
 * Drives CResponseRows, the editable list of a question's responses, through loading, editing,
 * moving, copying, pasting and text fitting, without opening a window. Most tests build a small
 * questionnaire with RowsFixture, load one question by its position, select rows, make a change
 * and compare the whole list flattened to one string. In that string "~" marks rows that come from
 * a linked question; they precede the question's own rows and are never changed. Row numbers count
 * both kinds, so expected rows are shifted by the number of inherited ones.
 */
#include "authoring/properties/ResponseRows.h"

#include <gtest/gtest.h>

#include <random>

#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"

using namespace duvodi;

namespace {

// Questions "Q<id>" with the given captions; `link` is the id of the source (0 none).
struct RowsFixture {
  CQuestionnaire q;
  // Response ids are derived from the question id: question 5 with two captions gets 501 and 502.
  // Tests that check ids rely on this. A non-zero `link` also sets the link type to 1; with 0 the
  // question stands alone.
  int Add(std::int32_t id, std::vector<std::string> captions, std::int32_t link = 0) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q" + std::to_string(id));
    question->SetCodeQuestion(id);
    question->m_linkType = link ? 1 : 0;
    question->m_linkSource = link;
    for (std::size_t i = 0; i < captions.size(); ++i)
      question->AddModalite(std::make_unique<CModalite>(id * 100 + static_cast<int>(i) + 1, captions[i]));
    return q.AddQuestion(std::move(question));
  }
};

// Flattens the list in display order, so one comparison covers captions, order and origin:
// "~a1,b1" is an inherited row followed by an own one.
std::string Captions(const CResponseRows& rows) {
  std::string out;
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (!out.empty()) out += ",";
    out += (rows.IsInherited(row) ? "~" : "") + rows.GetResponseCaption(row);
  }
  return out;
}

void Select(CResponseRows& rows, std::initializer_list<int> selected) {
  // Row -1 matches no row, so this empties the selection; rows left selected by an earlier step
  // would otherwise join the new ones.
  rows.SelectOnly(-1);
  for (int row : selected) rows.SetSelected(row, true);
}

// Stands in for a font: 7 pixels for each character. UTF-8 continuation bytes (10xxxxxx) are not
// counted, so "é", two bytes long, is still 7 wide.
int CharWidth(std::string_view text) {
  int chars = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  return chars * 7;
}

}  // namespace

// Follows links from the loaded question back to its sources. In the chain, Q3 takes from Q2 and
// Q2 from Q1, so Q3 lists a1, a2, b1 and then its own c1, c2. In the cycle Q1 points back to Q3,
// and the walk has to stop there, or Q3's own responses would also appear as inherited. A link to
// itself or to an id that does not exist adds nothing.
TEST(ResponseRows, LinksShowTheFarthestSourceFirstAndACycleOnce) {
  struct Case {
    const char* name;
    std::int32_t link1, link2, link3;
    // Position in the questionnaire, not an id: 2 loads Q3.
    int load;
    const char* expected;
  } cases[] = {
      {"chain", 0, 1, 2, 2, "~a1,~a2,~b1,c1,c2"},
      {"no link", 0, 1, 2, 0, "a1,a2"},
      {"cycle of three", 3, 1, 2, 2, "~a1,~a2,~b1,c1,c2"},
      {"self link", 1, 0, 0, 0, "a1,a2"},
      {"missing source", 99, 0, 0, 0, "a1,a2"},
  };
  for (const Case& c : cases) {
    RowsFixture f;
    f.Add(1, {"a1", "a2"}, c.link1);
    f.Add(2, {"b1"}, c.link2);
    f.Add(3, {"c1", "c2"}, c.link3);
    CResponseRows rows;
    rows.Load(&f.q, c.load);
    EXPECT_EQ(Captions(rows), c.expected) << c.name;
    // Inherited rows never go back into the question.
    CQuestion saved(*f.q.GetAdrQuestion(c.load));
    // In the chain case five rows are listed, yet the saved copy must still hold the two responses
    // of Q3. Saving into a copy keeps the fixture's question as the count to compare with, and
    // also shows that Save replaces the responses instead of adding to them.
    rows.Save(saved);
    EXPECT_EQ(saved.GetNbreModalite(), f.q.GetQuestion(c.load).GetNbreModalite()) << c.name;
  }
}

// Rows 0 to 2 are inherited and 3 to 4 are own, so 3 is the lowest row an insertion may return.
// With several rows selected, `before` places the new one above the first of them: {3, 4} gives 3.
TEST(ResponseRows, InsertNeverLandsAmongInheritedRows) {
  struct Case {
    std::vector<int> selected;
    bool before;
    int expectedRow;
  } cases[] = {
      {{}, false, 5},       // nothing selected: at the end
      {{0}, false, 3},      // after the first inherited row: skips to the first own
      {{0}, true, 3},       // before the first inherited row
      {{2}, true, 3},
      {{3}, true, 3},
      {{3}, false, 4},
      {{4}, false, 5},
      {{3, 4}, true, 3},
  };
  for (const Case& c : cases) {
    RowsFixture f;
    f.Add(1, {"a1", "a2", "a3"});
    f.Add(2, {"b1", "b2"}, 1);
    CResponseRows rows;
    rows.Load(&f.q, 1);
    rows.SelectOnly(-1);
    for (int row : c.selected) rows.SetSelected(row, true);
    // Read ahead of the insertion, so that the id check below does not depend on whether inserting
    // moves the counter.
    const std::int32_t before = f.q.m_lastResponseId;
    const int row = rows.InsertResponse("new", c.before);
    EXPECT_EQ(row, c.expectedRow);
    // The new row becomes the only selected one and takes the focus, whatever was selected before.
    EXPECT_EQ(rows.GetSelectedRows(), std::vector<int>{row});
    EXPECT_EQ(rows.GetFocus(), row);
    EXPECT_EQ(rows.GetResponseId(row), before + 1);
    EXPECT_FALSE(rows.IsInherited(row));
  }
}

// Rows 0 and 1 are inherited, 2 to 4 are b1, b2, b3. The selected rows are gathered in front of
// the target and keep their relative order, even when they were not adjacent: {2, 4} before row 3
// puts b1 and b3 ahead of b2.
TEST(ResponseRows, MovesKeepOrderSkipInheritedRowsAndGoToTheEndBeyondIt) {
  struct Case {
    std::vector<int> selected;
    // Counted in the list as it stands before the move. With five rows, 5 means the end, and so
    // does any larger number.
    int target;
    const char* expected;
  } cases[] = {
      {{4}, 6, "~a1,~a2,b1,b2,b3"},  // last row, down: target beyond the end
      {{2}, 5, "~a1,~a2,b2,b3,b1"},  // first own, down twice
      {{3, 4}, 99, "~a1,~a2,b1,b2,b3"},
      {{2, 3}, 5, "~a1,~a2,b3,b1,b2"},
      {{4}, 2, "~a1,~a2,b3,b1,b2"},  // up before the first own row
      {{4}, 0, "~a1,~a2,b3,b1,b2"},  // before an inherited row: goes to the first own row
      {{0, 1}, 5, "~a1,~a2,b1,b2,b3"},  // inherited rows do not move
      {{2, 4}, 3, "~a1,~a2,b1,b3,b2"},
  };
  for (const Case& c : cases) {
    RowsFixture f;
    f.Add(1, {"a1", "a2"});
    f.Add(2, {"b1", "b2", "b3"}, 1);
    CResponseRows rows;
    rows.Load(&f.q, 1);
    rows.SelectOnly(-1);
    for (int row : c.selected) rows.SetSelected(row, true);
    rows.MoveSelectedBefore(c.target);
    EXPECT_EQ(Captions(rows), c.expected) << c.target;
  }
}

// Each changing call reports its refusal in its own way: the two that return a row give -1, the
// others false.
TEST(ResponseRows, ReadOnlyRefusesDeletionAsItRefusesEveryOtherChange) {
  RowsFixture f;
  f.Add(1, {"a1", "a2", "a3"});
  CResponseRows rows;
  rows.Load(&f.q, 0);
  rows.m_readOnly = true;
  Select(rows, {0, 2});
  EXPECT_FALSE(rows.DeleteSelected());
  EXPECT_EQ(rows.InsertResponse("x", false), -1);
  EXPECT_EQ(rows.AppendResponse("x"), -1);
  EXPECT_FALSE(rows.MoveSelectedBefore(0));
  EXPECT_FALSE(rows.PasteLines({"x", "y"}));
  EXPECT_FALSE(rows.FreezeEntryCodes(false));
  EXPECT_FALSE(rows.CommitText(0, CResponseRows::kName, "x"));
  EXPECT_EQ(Captions(rows), "a1,a2,a3");
  // Copy stays available.
  std::string bytes, error;
  EXPECT_TRUE(rows.EncodeSelected(bytes, error)) << error;
  // Each caption ends with CR LF, the last one included.
  EXPECT_EQ(rows.SelectedText(), "a1\r\na3\r\n");
  // Rows 0 and 2 are not selected again here: the refused calls and the copying must have left the
  // selection alone, or the deletion would not leave just a2.
  rows.m_readOnly = false;
  EXPECT_TRUE(rows.DeleteSelected());
  EXPECT_EQ(Captions(rows), "a2");
}

TEST(ResponseRows, DeleteKeepsInheritedRowsAndSelectsTheRowAtTheLastIndex) {
  RowsFixture f;
  f.Add(1, {"a1"});
  f.Add(2, {"b1", "b2", "b3"}, 1);
  CResponseRows rows;
  rows.Load(&f.q, 1);
  // Row 0 is inherited and stays although it is selected; only b1 goes. The selection then rests
  // on index 1, which now holds b2.
  Select(rows, {0, 1});
  EXPECT_TRUE(rows.DeleteSelected());
  EXPECT_EQ(Captions(rows), "~a1,b2,b3");
  EXPECT_EQ(rows.GetSelectedRows(), std::vector<int>{1});
  // Deleting the last row leaves indexes 0 and 1, so the selection has to fall back from 2 to 1.
  Select(rows, {2});
  rows.DeleteSelected();
  EXPECT_EQ(rows.GetSelectedRows(), std::vector<int>{1});
  // The comma operator clears the selection first; with nothing selected there is nothing to
  // delete and the result is false.
  EXPECT_FALSE((Select(rows, {}), rows.DeleteSelected()));
}

// The commit calls return true only when the stored value really changes, so false can mean either
// "same as before" or "not accepted".
TEST(ResponseRows, CellEditsStoreOnlyChangesAndUpperCaseEntryCodes) {
  RowsFixture f;
  f.Add(1, {"a1", "a2"});
  CResponseRows rows;
  rows.Load(&f.q, 0);
  bool refused = false;
  EXPECT_TRUE(rows.CommitText(0, CResponseRows::kEntryCode, "ab1"));
  EXPECT_EQ(rows.Copy(0).GetEntryCode(), "AB1");
  // The comparison has to use the upper-case form: "ab1" was stored as "AB1", so typing "AB1"
  // changes nothing.
  EXPECT_FALSE(rows.CommitText(0, CResponseRows::kEntryCode, "AB1"));
  // The optional flag tells a text that is no number from one that merely changes nothing. A later
  // accepted edit has to set it back to false.
  EXPECT_FALSE(rows.CommitText(0, CResponseRows::kValue, "abc", &refused));
  EXPECT_TRUE(refused);
  EXPECT_TRUE(rows.CommitText(0, CResponseRows::kValue, "2.5", &refused));
  EXPECT_FALSE(refused);
  EXPECT_EQ(rows.CellText(0, CResponseRows::kValue), "2.5");
  // An empty text removes the value, and the cell then reads as empty rather than as 0.
  EXPECT_TRUE(rows.CommitText(0, CResponseRows::kValue, ""));
  EXPECT_EQ(rows.CellText(0, CResponseRows::kValue), "");
  EXPECT_FALSE(rows.CommitText(1, CResponseRows::kName, "a2"));
  // The last argument is the position in the cell's list of choices, not a stored value; for this
  // column 0 is "Oui".
  EXPECT_TRUE(rows.CommitChoice(1, CResponseRows::kExclusive, 0));
  EXPECT_EQ(rows.CellText(1, CResponseRows::kExclusive), "Oui");
  EXPECT_FALSE(rows.CommitChoice(1, CResponseRows::kExclusive, 0));
  EXPECT_TRUE(rows.CommitChoice(1, CResponseRows::kRotation, 2));
  EXPECT_EQ(rows.CellText(1, CResponseRows::kRotation), "Toujours après la précedente");
  EXPECT_TRUE(rows.CommitChoice(1, CResponseRows::kBaseType, 1));
  EXPECT_EQ(rows.CellText(1, CResponseRows::kBaseType), "Non-Réponse");
}

// Default codes are the row numbers from 1. With the same length asked for, they are padded with
// zeros to the width of the highest number, and "don't know" and a semi-open answer each count as
// one more: 9 responses alone need one digit, 9 plus one need two, 99 plus one need three.
TEST(ResponseRows, FreezeWritesTheDefaultCodesWithAndWithoutTheSameLength) {
  struct Case {
    int count;
    bool allowDK, semiOpen, sameLength;
    const char* first;
    const char* ninth;
  } cases[] = {
      {9, false, false, true, "1", "9"},
      {9, true, false, true, "01", "09"},
      {9, false, true, true, "01", "09"},
      {10, false, false, true, "01", "09"},
      {9, true, true, false, "1", "9"},
      {99, true, false, true, "001", "009"},
  };
  for (const Case& c : cases) {
    RowsFixture f;
    std::vector<std::string> captions;
    for (int i = 0; i < c.count; ++i) captions.push_back("r" + std::to_string(i));
    f.Add(1, captions);
    CQuestion* question = f.q.GetAdrQuestion(0);
    question->m_allowDK = c.allowDK;
    if (c.semiOpen) question->AddSemiOpen(std::make_unique<CSemiOpen>(1, "autre"));
    CResponseRows rows;
    rows.Load(&f.q, 0);
    // A code typed by hand, which freezing must leave as it is: row 2 ends as "X", not "3" or
    // "03".
    rows.CommitText(2, CResponseRows::kEntryCode, "x");
    bool isDefault = false;
    // Until it is frozen the code is only displayed: the cell shows the unpadded "1" and reports
    // it as a default. Freezing stores it, and the report turns false.
    EXPECT_EQ(rows.CellText(0, CResponseRows::kEntryCode, &isDefault), "1");
    EXPECT_TRUE(isDefault);
    EXPECT_TRUE(rows.FreezeEntryCodes(c.sameLength));
    EXPECT_EQ(rows.CellText(0, CResponseRows::kEntryCode, &isDefault), c.first) << c.count;
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(rows.Copy(8).GetEntryCode(), c.ninth) << c.count;
    EXPECT_EQ(rows.Copy(2).GetEntryCode(), "X");
  }
}

// Renaming happens only when as many rows are selected as there are lines. Three lines on three
// rows replace the captions in place; on two rows or none they are added at the end.
TEST(ResponseRows, PastedLinesRenameAMatchingSelectionOrAppend) {
  struct Case {
    std::vector<int> selected;
    const char* expected;
  } cases[] = {
      {{0, 1, 2}, "x,y,z"},
      {{0, 2}, "a1,a2,a3,x,y,z"},
      {{}, "a1,a2,a3,x,y,z"},
  };
  for (const Case& c : cases) {
    RowsFixture f;
    f.Add(1, {"a1", "a2", "a3"});
    CResponseRows rows;
    rows.Load(&f.q, 0);
    Select(rows, {});
    for (int row : c.selected) rows.SetSelected(row, true);
    // CR LF and a bare LF both end a line, and blank lines are dropped, so this text gives exactly
    // three lines.
    EXPECT_TRUE(rows.PasteLines(CResponseRows::ReadLines("x\r\n\r\ny\nz\r\n")));
    EXPECT_EQ(Captions(rows), c.expected);
  }
  // Nothing but blank lines leaves no line to paste, so the call returns false.
  CResponseRows rows;
  EXPECT_FALSE(rows.PasteLines(CResponseRows::ReadLines("\r\n\n")));
}

TEST(ResponseRows, PastedResponsesApplyToAMatchingSelectionOrArriveAsNewOnes) {
  RowsFixture source;
  source.Add(1, {"s1", "s2"});
  // Both questionnaires get the same two resources, so index 0 is a picture and index 1 a sound on
  // either side of the paste.
  auto addResources = [](CQuestionnaire& q) {
    auto picture = std::make_unique<CMediaResource>();
    picture->SetName("pic");
    auto sound = std::make_unique<CMediaResource>();
    sound->SetName("snd");
    sound->m_type = CMediaResource::kSound;
    q.AddResource(std::move(picture));
    q.AddResource(std::move(sound));
  };
  addResources(source.q);
  CResponseRows from;
  from.Load(&source.q, 0);
  from.Copy(0).SetValue(3);
  from.Copy(0).m_picture = 1;   // not a picture
  from.Copy(1).m_picture = 7;   // out of range
  from.SelectAll();
  std::string bytes, error;
  ASSERT_TRUE(from.EncodeSelected(bytes, error)) << error;

  for (bool matching : {true, false}) {
    RowsFixture f;
    f.Add(5, {"a1", "a2"});
    addResources(f.q);
    CResponseRows rows;
    rows.Load(&f.q, 0);
    rows.Copy(0).m_picture = 0;
    // Two responses are pasted: two selected rows match and are overwritten, one does not and the
    // responses arrive as new rows.
    Select(rows, matching ? std::initializer_list<int>{0, 1} : std::initializer_list<int>{0});
    ObArray<CModalite> pasted;
    ASSERT_TRUE(CResponseRows::DecodeResponses(bytes, pasted, error)) << error;
    EXPECT_TRUE(rows.PasteResponses(pasted));
    if (matching) {
      EXPECT_EQ(Captions(rows), "s1,s2");
      EXPECT_EQ(rows.Copy(0).GetValue(), 3);
      // The pasted picture index 1 names a sound here, so it is not taken over and the row keeps
      // its own picture 0. The row also keeps its id, 501.
      EXPECT_EQ(rows.Copy(0).m_picture, 0);  // kept
      EXPECT_EQ(rows.GetResponseId(0), 501);
    } else {
      EXPECT_EQ(Captions(rows), "a1,a2,s1,s2");
      // A new row has no earlier picture to keep, so an index that names a sound or lies out of
      // range becomes -1. The ids continue after 502.
      EXPECT_EQ(rows.Copy(2).m_picture, -1);
      EXPECT_EQ(rows.Copy(3).m_picture, -1);
      EXPECT_EQ(rows.GetResponseId(2), 503);
      EXPECT_EQ(rows.GetResponseId(3), 504);
    }
  }
}

TEST(ResponseRows, TruncatedOrHostileArchivesAreRefusedWithAnError) {
  RowsFixture f;
  f.Add(1, {"a1", "a2", "a3"});
  CResponseRows rows;
  rows.Load(&f.q, 0);
  rows.SelectAll();
  std::string bytes, error;
  ASSERT_TRUE(rows.EncodeSelected(bytes, error));
  // Tries every proper prefix of a valid archive, the empty one included. The error is cleared
  // each time, so that a message from the previous size cannot satisfy the check.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    ObArray<CModalite> out;
    error.clear();
    EXPECT_FALSE(CResponseRows::DecodeResponses(bytes.substr(0, size), out, error)) << size;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(out.empty());
  }
  // The lengths are given because the strings contain zero bytes, at which a plain literal would
  // be cut off.
  const std::string hostile[] = {std::string("\xff\xff\xff\x7f", 4), std::string("\x02\x00\x00\x00\x00\x00", 6),
                                 std::string("\x01\x00\x00\x00\xff\xff\x00\x00\x0a\x00", 10)};
  for (const std::string& h : hostile) {
    ObArray<CModalite> out;
    EXPECT_FALSE(CResponseRows::DecodeResponses(h, out, error));
  }
  // The fixed seed repeats the same 200 changes on each run. The result is not checked, since a
  // random byte can equal the one it replaces and leave the archive valid.
  std::mt19937 random(50);
  for (int i = 0; i < 200; ++i) {
    std::string mutated = bytes;
    mutated[random() % mutated.size()] = static_cast<char>(random());
    ObArray<CModalite> out;
    CResponseRows::DecodeResponses(mutated, out, error);  // must not crash
  }
}

TEST(ResponseRows, PastedValuesAndEntryCodesGoToTheSelectedRowsInOrder) {
  RowsFixture f;
  f.Add(1, {"a1", "a2", "a3"});
  CResponseRows rows;
  rows.Load(&f.q, 0);
  Select(rows, {0, 2});
  // Texts go to the selected rows in order: "1.5" to row 0, "x" to row 2, and "9" has no row left.
  // "x" is no number, so row 2 stays without a value, yet the paste as a whole still succeeds.
  EXPECT_TRUE(rows.PasteValues({"1.5", "x", "9"}));
  EXPECT_EQ(rows.Copy(0).GetValue(), 1.5);
  EXPECT_EQ(rows.Copy(2).GetValue(), nuv::kNotSet);
  // An entry code keeps its last 10 characters: the 14 letters lose A to D.
  EXPECT_TRUE(rows.PasteEntryCodes({"ABCDEFGHIJKLMN", "Z"}));
  EXPECT_EQ(rows.Copy(0).GetEntryCode(), "EFGHIJKLMN");
  EXPECT_EQ(rows.Copy(2).GetEntryCode(), "Z");
}

TEST(ResponseRows, SortIgnoresCase) {
  RowsFixture f;
  f.Add(1, {"b", "C", "a"});
  CResponseRows rows;
  rows.Load(&f.q, 0);
  EXPECT_TRUE(rows.SortByCaption());
  // Sorting by byte values would give "C,a,b", as capitals come before small letters.
  EXPECT_EQ(Captions(rows), "a,b,C");
}

TEST(ResponseRows, FittingShortensWithAnEllipsisFromTheFirst1023Characters) {
  bool shortened = false;
  EXPECT_EQ(CResponseRows::FitText("abc", 100, 4, CharWidth, &shortened), "abc");
  EXPECT_FALSE(shortened);
  // 10 characters of 7 pixels need 74 with the margin.
  EXPECT_EQ(CResponseRows::FitText("abcdefghij", 74, 4, CharWidth), "abcdefghij");
  // Shortened: the prefix, "..." (21) and the margin within 73 leave 6 characters.
  EXPECT_EQ(CResponseRows::FitText("abcdefghij", 73, 4, CharWidth, &shortened), "abcdef...");
  EXPECT_TRUE(shortened);
  // At least one character is kept, even when it does not fit either.
  EXPECT_EQ(CResponseRows::FitText("abcdefghij", 5, 4, CharWidth), "a...");
  EXPECT_EQ(CResponseRows::FitText("ééééé", 60, 4, CharWidth), "ééééé");
  // Six characters need 42 + 4 = 46. With "..." and the margin taking 25 of the 45, two characters
  // (14) fit and a third would not; the cut falls between characters, never inside a two-byte "é".
  EXPECT_EQ(CResponseRows::FitText("éééééé", 45, 4, CharWidth), "éé...");
  const std::string longText(2000, 'x');
  std::size_t measured = 0;
  const std::string fitted = CResponseRows::FitText(longText, 1 << 30, 0, [&](std::string_view t) {
    measured = std::max(measured, t.size());
    // Only the whole text is reported as too wide, and any prefix fits easily, so the cut at 1023
    // can come only from the length limit.
    return t.size() == 2000 ? (1 << 30) + 1 : static_cast<int>(t.size());
  });
  EXPECT_EQ(fitted, std::string(1023, 'x') + "...");
  // Against shortening one character at a time.
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    // Lengths of 1 to 40 need 19 to 292 pixels with the margin of 12, and widths run from 0 to
    // 319, so both fitting and shortened texts occur.
    const std::string text(random() % 40 + 1, 'm');
    const int width = static_cast<int>(random() % 320);
    std::string oracle = text;
    if (CharWidth(text) + 12 > width) {
      std::string cut = text;
      while (cut.size() > 1 && CharWidth(cut) + CharWidth("...") + 12 > width) cut.pop_back();
      oracle = cut + "...";
    }
    EXPECT_EQ(CResponseRows::FitText(text, width, 12, CharWidth), oracle) << "seed 7 case " << i;
  }
}

// A list of picture files (the library wizard's): the resource cell holds a
// path, recognised by either separator; any other text is ignored.
TEST(ResponseRows, APictureFileCellTakesOnlyATextNamingAFolder) {
  CResponseRows rows;
  // Turns the resource cell into a path typed as text. The list is never loaded from a question
  // here; rows are simply appended.
  rows.m_mediaPaths = true;
  int made = 0;
  // Called once for each new response, with the row it is about to take: 0 and then 1. Storing
  // that as the code lets the checks below see the argument.
  rows.m_prepareNew = [&made](CModaliteWork& copy, int before) {
    copy.SetCode(before);
    ++made;
  };
  ASSERT_EQ(rows.AppendResponse("Rouge"), 0);
  ASSERT_EQ(rows.AppendResponse("Vert"), 1);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(rows.Copy(0).GetCode(), 0);
  EXPECT_EQ(rows.Copy(1).GetCode(), 1);
  struct Case {
    const char* typed;
    bool taken;
    const char* path;
  } cases[] = {
      {"rouge.png", false, ""},
      {"/images/rouge.png", true, "/images/rouge.png"},
      {"/images/rouge.png", false, "/images/rouge.png"},  // the same again changes nothing
      {"C:\\images\\rouge.png", true, "C:\\images\\rouge.png"},
      {"", false, "C:\\images\\rouge.png"},
  };
  // The cases work on the same row one after another, so each starts from the path the previous
  // one left; the last shows that an empty text does not erase it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(rows.CommitText(0, CResponseRows::kResource, c.typed), c.taken);
    EXPECT_EQ(rows.Copy(0).m_mediaPath, c.path);
    EXPECT_EQ(rows.CellText(0, CResponseRows::kResource), c.path);
  }
  // A question's list keeps its resources: typed text is no cell value there.
  CResponseRows plain;
  plain.AppendResponse("Bleu");
  EXPECT_FALSE(plain.CommitText(0, CResponseRows::kResource, "/images/bleu.png"));
  EXPECT_EQ(plain.Copy(0).m_mediaPath, "");
}
