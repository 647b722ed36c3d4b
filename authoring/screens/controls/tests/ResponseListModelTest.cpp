// The response list's ticking, messages, sorting and refills.
#include <gtest/gtest.h>

#include "authoring/screens/controls/ResponseListModel.h"

using duvodi::CFilterListModel;
using duvodi::CResponseListModel;
using duvodi::SListResponse;

namespace {

using Msg = CResponseListModel::SMessage;
using Msgs = std::vector<Msg>;
// Short names for the message kinds, so that the expected messages below read as {kind, code}
// pairs.
constexpr int kChosen = CResponseListModel::kMsgChosen, kAdded = CResponseListModel::kMsgAdded,
              kRemoved = CResponseListModel::kMsgRemoved;

// Response 3 is the exclusive one (third field). The tests rely on these codes and on this order.
std::vector<SListResponse> Responses() {
  return {{1, "Café", false}, {2, "Thé", false}, {3, "Aucun", true}, {4, "Eau", false}};
}
// Goes from row to response index to code, since rows may be sorted or filtered. A code that is
// not shown gives -1, a row that ToggleRow ignores.
int RowOf(const CResponseListModel& list, std::int32_t code) {
  for (int r = 0; r < list.GetRowCount(); ++r)
    if (list.GetResponse(list.ResponseOfRow(r)).m_code == code) return r;
  return -1;
}
// The codes in row order, which is what the sorting and filtering tests compare.
std::vector<std::int32_t> Shown(const CResponseListModel& list) {
  std::vector<std::int32_t> codes;
  for (int r = 0; r < list.GetRowCount(); ++r) codes.push_back(list.GetResponse(list.ResponseOfRow(r)).m_code);
  return codes;
}

// The multiple flag decides what a second click on a ticked response does. It does not make plain
// responses replace each other: in the single list 1 and then 2 leaves both ticked. The exclusive
// flag is what clears the others.
TEST(ResponseListModel, TogglesAndTheirMessages) {
  const struct {
    const char* what;
    bool multiple;
    std::vector<std::int32_t> clicks;  // codes clicked in turn
    Msgs last;                         // messages of the last click
    // In response order, not in the order of the clicks.
    std::vector<std::int32_t> checked;
  } cases[] = {
      {"single: the checked one again does nothing", false, {1, 1}, {}, {1}},
      {"multiple: the checked one again unticks", true, {1, 1}, {{kRemoved, 1}}, {}},
      {"multiple: a second response adds", true, {1, 2}, {{kAdded, 2}}, {1, 2}},
      {"an exclusive one unticks the others silently", true, {1, 2, 3}, {{kChosen, 3}}, {3}},
      {"a plain one after an exclusive removes it first", true, {3, 4}, {{kRemoved, 3}, {kAdded, 4}}, {4}},
      {"single list, plain response after another", false, {1, 2}, {{kAdded, 2}}, {1, 2}},
  };
  for (const auto& c : cases) {
    CResponseListModel list(c.multiple);
    list.SetResponses(Responses());
    Msgs messages;
    // Each click overwrites the messages of the one before, so only the last click's remain to be
    // compared. The row is looked up by code at each click.
    for (std::int32_t code : c.clicks) messages = list.ToggleRow(RowOf(list, code));
    EXPECT_EQ(messages, c.last) << c.what;
    std::vector<std::int32_t> checked;
    for (int i = 0; i < list.GetResponseCount(); ++i)
      if (list.IsChecked(i)) checked.push_back(list.GetResponse(i).m_code);
    EXPECT_EQ(checked, c.checked) << c.what;
    // The row image must follow the tick through the row to response mapping: 1 when ticked, 0
    // otherwise.
    for (int r = 0; r < list.GetRowCount(); ++r) EXPECT_EQ(list.RowImage(r), list.IsChecked(list.ResponseOfRow(r)) ? 1 : 0);
  }
  CResponseListModel list(true);
  list.SetResponses(Responses());
  // A row outside the list, on either side, changes nothing and sends no message.
  EXPECT_TRUE(list.ToggleRow(-1).empty());
  EXPECT_TRUE(list.ToggleRow(9).empty());
}

// The second constructor argument turns the sorting on. Class comes first, then caption: 2, 7 and
// 5 are class 0 (Abricot, banane, zèbre), then -3, then -12, then 0, and last the class 4 pair
// with NR before NSP.
TEST(ResponseListModel, SortingByCodeClassThenCaptionWithoutCase) {
  CResponseListModel list(true, true);
  list.SetResponses({{-1, "NSP", true}, {0, "Nouveau...", false}, {5, "zèbre", false}, {-12, "autre b", false},
                     {-3, "Autre", false}, {2, "Abricot", false}, {7, "banane", false}, {-2, "NR", true}});
  EXPECT_EQ(Shown(list), (std::vector<std::int32_t>{2, 7, 5, -3, -12, 0, -2, -1}));
  const struct {
    std::int32_t code;
    // Positive codes are class 0, -3 is class 1, -4 and below class 2, 0 is class 3, and both -1
    // and -2 are class 4. Code 0 therefore sorts after the negative codes from -3 down.
    int sortClass;
  } classes[] = {{1, 0}, {-3, 1}, {-4, 2}, {-100, 2}, {0, 3}, {-1, 4}, {-2, 4}};
  for (const auto& c : classes) EXPECT_EQ(CResponseListModel::SortClass(c.code), c.sortClass) << c.code;
}

TEST(ResponseListModel, CheckUncheckClearAndAddedResponses) {
  CResponseListModel list(true);
  list.SetResponses(Responses());
  EXPECT_TRUE(list.CheckResponse(2));
  // Both calls take a response code, not a row, and return false for a code the list does not
  // hold.
  EXPECT_FALSE(list.CheckResponse(99));
  EXPECT_TRUE(list.UncheckResponse(2));
  EXPECT_FALSE(list.UncheckResponse(99));
  list.CheckResponse(1);
  list.CheckResponse(4);
  list.ClearChecks();
  for (int i = 0; i < list.GetResponseCount(); ++i) EXPECT_FALSE(list.IsChecked(i));
  // A typed response goes before the last item and gets the focus.
  const int row = list.AddResponse({-20, "   Tisane", false});
  // With four responses the new one takes row 3 and pushes code 4 to row 4.
  EXPECT_EQ(row, 3);
  EXPECT_EQ(list.GetFocusedRow(), 3);
  EXPECT_EQ(Shown(list), (std::vector<std::int32_t>{1, 2, 3, -20, 4}));
  // On an empty list it is appended.
  CResponseListModel empty(false);
  EXPECT_EQ(empty.AddResponse({-21, "   Eau gazeuse", false}), 0);
  EXPECT_EQ(Shown(empty), (std::vector<std::int32_t>{-21}));
  // An added response can be found by its code like the ones given to SetResponses.
  EXPECT_TRUE(empty.CheckResponse(-21));
}

// The steps share one list, so ticks carry over from one to the next. Ticked responses come first
// in a fill and do not count towards the limit on the unticked ones.
TEST(ResponseListModel, FilteredFillsAndTheTypedSearch) {
  std::vector<SListResponse> cities;
  const char* names[] = {"Europe/France/Paris", "Europe/France/Lyon",  "Europe/Spain/Madrid", "Europe/Spain/Sevilla",
                         "Asie/Japon/Tokyo",    "Asie/Japon/Osaka",    "Asie/Chine/Pékin",    "Europe/Italie/Rome",
                         "Europe/Italie/Milan", "Afrique/Maroc/Rabat"};
  // The code is 10 plus the index, so 12 is Madrid, 15 is Osaka, 18 is Milan and 19 is Rabat.
  for (int i = 0; i < 10; ++i) cities.push_back({10 + i, names[i], false});
  CResponseListModel list(true);
  list.SetResponses(cities);
  for (std::int32_t code : {12, 15, 19}) list.CheckResponse(code);
  std::vector<std::int32_t> all;
  for (const auto& c : cities) all.push_back(c.m_code);
  // Three checked ones and at most five unchecked.
  list.FillFiltered(all, '/', {}, false, 5);
  // After the three ticked ones come 10, 11, 13, 14 and 16; the limit of 5 leaves out 17 and 18.
  EXPECT_EQ(Shown(list), (std::vector<std::int32_t>{12, 15, 19, 10, 11, 13, 14, 16}));
  EXPECT_EQ(list.RowText(0), "Europe Spain Madrid") << "full captions show the separator as a space";
  // Level mode: the deepest level's caption; a response without one shows its full caption.
  std::vector<std::vector<std::string>> levels(3, std::vector<std::string>(10));
  // Indexed by level, then by response. Response 0 has a caption at the deepest level, response 1
  // only one level up, and response 3 (code 13) none.
  levels[2][0] = "Paris";
  levels[1][1] = "France";
  // Ticked responses led the previous fill; without ticks the rows follow the order of the codes
  // passed in.
  list.ClearChecks();
  list.FillFiltered({10, 11, 13}, '/', levels, true, 0);
  // A limit of 0 means no limit.
  EXPECT_EQ(Shown(list), (std::vector<std::int32_t>{10, 11, 13}));
  EXPECT_EQ(list.RowText(0), "Paris");
  EXPECT_EQ(list.RowText(1), "France");
  EXPECT_EQ(list.RowText(2), "Europe Spain Sevilla");
  // A response the filter hides comes back at the end when checked.
  EXPECT_TRUE(list.CheckResponse(18));
  EXPECT_EQ(Shown(list).back(), 18);

  const struct {
    const char* text;
    int limit;
    std::vector<std::int32_t> shown;
  } searches[] = {
      {"", 0, {18, 10, 11, 12, 13, 14, 15, 16, 17, 19}},
      {"", 2, {18, 10, 11}},
      {"JAPON", 0, {18, 14, 15}},
      {"introuvable", 0, {18}},
      {"e/", 3, {18, 10, 11, 12}},
  };
  // Code 18 is still ticked, so it leads every result, even when nothing matches. Each search
  // covers all ten responses, not the last fill or the previous result. "JAPON" matches without
  // regard to case, and "e/" shows that the text is compared with the caption that still has its
  // separators.
  for (const auto& s : searches) {
    list.FilterByText(s.text, s.limit);
    EXPECT_EQ(Shown(list), s.shown) << s.text << " " << s.limit;
  }
}

TEST(FilterListModel, OneMarkAtMostAndTheMessageEitherWay) {
  CFilterListModel list;
  // The second argument is the text to mark; "Europe" is row 1.
  list.SetTexts({"Asie", "Europe"}, "Europe");
  EXPECT_EQ(list.GetMarked(), 1);
  EXPECT_EQ(list.ToggleRow(0), (Msg{kChosen, 0}));
  EXPECT_EQ(list.GetMarkedText(), "Asie");
  // Unmarking sends the same message with the same row as marking, so a receiver has to ask
  // GetMarked to tell the two apart.
  EXPECT_EQ(list.ToggleRow(0), (Msg{kChosen, 0}));
  EXPECT_EQ(list.GetMarked(), -1);
  list.SetTexts({"France", "Spain"}, "Italie");
  EXPECT_EQ(list.GetMarked(), -1) << "a choice no longer offered is not marked";
}

}  // namespace
