// The response list on the test display: keys to the focused list, its
// in-place editors, its popup commands, its drawing and its clipboard, also
// with a second running designer.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <fstream>

#include "authoring/properties/ResponseList.h"
#include "authoring/properties/VersionComboBox.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/Version.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/HelperProcess.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
namespace ui = platform::ui;

namespace {

// Shows a response list over a questionnaire with one closed question, whose responses are coded
// from 1 in the order of the captions. The panel around the list plays the host: it counts the
// change messages and logs the editing ones. It needs a display, so each test checks for one
// before building it.
struct ListFixture {
  explicit ListFixture(std::vector<std::string> captions = {"Arabica", "Robusta", "Moka"}) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "Q1");
    question->SetCodeQuestion(1);
    for (std::size_t i = 0; i < captions.size(); ++i)
      question->AddModalite(std::make_unique<CModalite>(static_cast<int>(i) + 1, captions[i]));
    q.AddQuestion(std::move(question));
    frame = new wxFrame(nullptr, wxID_ANY, "responses", wxPoint(40, 40), wxSize(700, 300));
    panel = new wxPanel(frame);
    list = new CResponseList(panel, 1102);
    list->SetSize(0, 0, 680, 260);
    list->InitList();
    list->LoadResponses(&q, 0);
    // Bound after the load, so messages sent during the load are not counted. The handlers keep a
    // pointer to this fixture, which therefore must stay where it was built.
    ui::BindMessage(*panel, CResponseList::kListChanged, [this](ui::WPARAM, ui::LPARAM) {
      ++changes;
      return ui::LRESULT(0);
    });
    // An opened editor is logged by its kind, a closed one as -1. One caption edit from start to
    // end leaves {0, -1}.
    ui::BindMessage(*panel, CResponseList::kEditingState, [this](ui::WPARAM open, ui::LPARAM kind) {
      editing.push_back(open ? static_cast<int>(kind) : -1);
      return ui::LRESULT(0);
    });
    frame->Show();
    // The simulated pointer and keys go to what is really on the screen, so the frame must have
    // appeared before a test goes on.
    nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); });
    nuvtest::PumpRounds(10);
  }
  ~ListFixture() {
    // The frame goes at the next idle time, after the questionnaire.
    list->LoadResponses(nullptr, -1);
    // The panel and the list are children of the frame and go with it.
    frame->Destroy();
  }
  // The list's popup, opened by a right click on `row`, its item chosen
  // with the pointer: false when it is greyed.
  bool FromPopup(int row, unsigned id) {
    // The pointer is sent to this cell, so the row has to be in view.
    const wxRect cell = list->CellRect(row, 0);
    return nuvtest::CMenuUser().ChoosePopupId(*list->Body(), wxPoint(cell.x + 4, cell.y + cell.height / 2),
                                              ui::WxId(id));
  }
  // A click below the rows, and the focus in the list.
  bool FocusList() {
    // The point lies 4 pixels above the bottom of the body, which is empty as long as the list has
    // few rows. Tests that need a selected row select it after this call, so the click cannot
    // disturb it.
    wxUIActionSimulator user;
    user.MouseMove(list->Body()->ClientToScreen(wxPoint(300, list->Body()->GetClientSize().y - 4)));
    nuvtest::PumpRounds(5);
    user.MouseClick();
    nuvtest::PumpRounds(10);
    // Falls back to setting the focus directly when the click did not bring it. The result tells
    // whether it arrived, and callers assert it, since keys would otherwise go elsewhere.
    if (wxWindow::FindFocus() != list->Body()) list->Body()->SetFocus();
    return nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == list->Body(); }, 3000);
  }
  // The key goes to whatever has the focus, the list or its open editor, so the same call serves
  // to start an edit and to end it.
  void Key(int code, int modifiers = 0) {
    wxUIActionSimulator user;
    user.Char(code, modifiers);
    nuvtest::PumpRounds(10);
  }
  std::string Captions() const {
    std::string out;
    for (int row = 0; row < list->GetItemCount(); ++row) out += (row ? "," : "") + list->GetResponseCaption(row);
    return out;
  }

  CQuestionnaire q;
  wxFrame* frame;
  wxPanel* panel;
  CResponseList* list;
  int changes = 0;
  std::vector<int> editing;
};

// Read as raw bytes, so line ends compare exactly. A file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ResponseList, AReadOnlyListRefusesDeletionByKeyCommandAndHostButLikeCut) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f;
  f.list->SetReadOnly(true);
  ASSERT_TRUE(f.FocusList());
  f.list->SelectRow(1);
  f.Key(WXK_DELETE);
  EXPECT_FALSE(f.FromPopup(1, CResponseList::ID_DELETE)) << "greyed in the popup";
  f.list->DeleteSelected();  // the host's delete button
  EXPECT_FALSE(f.FromPopup(1, CResponseList::ID_CUT)) << "greyed in the popup";
  EXPECT_EQ(f.Captions(), "Arabica,Robusta,Moka");
  // A refused command must not tell the host of a change either, or the host would take the
  // questionnaire as modified.
  EXPECT_EQ(f.changes, 0);
  // The state expected for each command in both modes. Copy alone stays enabled when read-only,
  // and history is disabled in both.
  struct Case {
    unsigned id;
    bool readOnly, readWrite;
  } cases[] = {{CResponseList::ID_DELETE, false, true}, {CResponseList::ID_CUT, false, true},
               {CResponseList::ID_COPY, true, true},    {CResponseList::ID_PASTE, false, true},
               {CResponseList::ID_INSERT, false, true}, {CResponseList::ID_FREEZE, false, true},
               {CResponseList::ID_HISTORY, false, false}};
  for (const Case& c : cases) EXPECT_EQ(f.list->IsCommandEnabled(c.id), c.readOnly) << c.id;
  f.list->SetReadOnly(false);
  for (const Case& c : cases) EXPECT_EQ(f.list->IsCommandEnabled(c.id), c.readWrite) << c.id;
  // Row 1 is still selected after the refused attempts, so the same key that did nothing before
  // now removes Robusta.
  f.Key(WXK_DELETE);
  EXPECT_EQ(f.Captions(), "Arabica,Moka");
  EXPECT_EQ(f.changes, 1);
}

TEST(ResponseList, KeysInsertEditAndSelect) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f;
  ASSERT_TRUE(f.FocusList());
  f.list->SelectRow(0);
  f.Key(WXK_RETURN);  // a new response after the selection
  EXPECT_EQ(f.list->GetItemCount(), 4);
  // The new row comes after row 0 and takes the selection, so F2 below edits the new response and
  // not Arabica.
  EXPECT_EQ(f.list->GetSelectedRows(), std::vector<int>{1});
  EXPECT_EQ(f.changes, 1);
  f.Key(WXK_F2);
  ASSERT_TRUE(f.list->IsEditing());
  EXPECT_EQ(wxWindow::FindFocus(), f.list->EditBox());
  EXPECT_EQ(f.editing, std::vector<int>{0});
  wxUIActionSimulator user;
  user.Text("Liberica");
  nuvtest::PumpRounds(10);
  f.Key(WXK_RETURN);
  EXPECT_FALSE(f.list->IsEditing());
  EXPECT_EQ(f.Captions(), "Arabica,Liberica,Robusta,Moka");
  // The insertion is one change and the caption entered afterwards is a second.
  EXPECT_EQ(f.changes, 2);
  EXPECT_EQ(f.editing, (std::vector<int>{0, -1}));
}

// On the test display the keyboard does not come back to the frame once an
// editor has hidden, so each key sequence starts on a fresh list.
TEST(ResponseList, EscapeAbandonsTheEditAndCtrlASelectsEveryRow) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f;
  ASSERT_TRUE(f.FocusList());
  f.list->SelectRow(1);
  f.Key('a', wxMOD_CONTROL);
  EXPECT_EQ(f.list->GetSelectedRows().size(), 3u);
  // Row 1 was selected alone before Ctrl+A. With three rows selected, F2 must still open an
  // editor.
  f.Key(WXK_F2);
  ASSERT_TRUE(f.list->IsEditing());
  wxUIActionSimulator user;
  user.Text("x");
  nuvtest::PumpRounds(5);
  f.Key(WXK_ESCAPE);
  EXPECT_FALSE(f.list->IsEditing());
  EXPECT_EQ(f.Captions(), "Arabica,Robusta,Moka");
  EXPECT_EQ(f.changes, 0);
  // An abandoned edit still reports its end, so the host does not go on believing that an editor
  // is open, but it reports no change.
  EXPECT_EQ(f.editing, (std::vector<int>{0, -1}));
}

TEST(ResponseList, CellEditorsTakeTheirValuesAndEntryCodesGoUpperCase) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f;
  ASSERT_TRUE(f.FocusList());
  // Columns are looked up by kind, so the test does not depend on their order.
  f.list->BeginEdit(1, f.list->ColumnOfKind(CResponseRows::kEntryCode));
  ASSERT_TRUE(f.list->IsEditing());
  EXPECT_EQ(f.list->EditBox()->GetValue(), "");  // the default code is not edited
  wxUIActionSimulator user;
  user.Text("ab");
  nuvtest::PumpRounds(10);
  f.Key(WXK_RETURN);
  EXPECT_EQ(f.list->Rows().Copy(1).GetEntryCode(), "AB");
  f.list->BeginEdit(1, f.list->ColumnOfKind(CResponseRows::kValue));
  user.Text("abc");
  nuvtest::PumpRounds(10);
  // Taken after the typing, so the comparison covers just what Return does.
  const int before = f.changes;
  f.Key(WXK_RETURN);  // not a number: refused
  EXPECT_EQ(f.changes, before);
  EXPECT_EQ(f.list->Rows().Copy(1).GetValue(), nuv::kNotSet);
  f.list->BeginEdit(2, f.list->ColumnOfKind(CResponseRows::kRotation));
  ASSERT_TRUE(f.list->DropDown()->IsShown());
  EXPECT_EQ(f.list->DropDown()->GetCount(), 3u);
  // SetSelection sends no event in wxWidgets, so the choice event a user would cause is sent by
  // hand. It stores the value and closes the editor.
  f.list->DropDown()->SetSelection(1);
  wxCommandEvent chosen(wxEVT_CHOICE, CResponseList::IDC_DROP);
  chosen.SetEventObject(f.list->DropDown());
  f.list->DropDown()->ProcessWindowEvent(chosen);
  EXPECT_EQ(f.list->Rows().Copy(2).m_rotation, 1);
  EXPECT_FALSE(f.list->IsEditing());
}

TEST(ResponseList, TheVersionEditorTakesEveryTickedVersionWhenItClosesAndNothingOnEscape) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f;
  // The versions are added after the list has loaded the question, and the editor must still offer
  // them.
  for (auto [id, name] : {std::pair<int, const char*>{31, "Paris"}, {32, "Lyon"}, {33, "Nice"}})
    f.q.AddVersion(std::make_unique<CVersion>(id, name));
  ASSERT_TRUE(f.FocusList());
  const int column = f.list->ColumnOfKind(CResponseRows::kVersions);
  ASSERT_GE(column, 0);
  struct Case {
    std::vector<int> ticks;  // lines ticked while the editor is open
    int endKey;
    CDWordArray stored;
    int changes;
  } cases[] = {
      {{1, 2}, WXK_RETURN, {31, 32}, 1},  // two ticks, one change when it closes
      {{3}, WXK_ESCAPE, {31, 32}, 0},     // abandoned
      {{2}, WXK_RETURN, {31}, 1},
      {{}, WXK_RETURN, {31}, 0},          // closed unchanged: no change
  };
  for (const Case& c : cases) {
    const int before = f.changes;
    f.list->BeginEdit(0, column);
    ASSERT_TRUE(f.list->IsEditing());
    CVersionComboBox* editor = f.list->VersionsEditor();
    ASSERT_TRUE(editor->IsShown());
    for (int line : c.ticks) editor->ToggleLine(line);
    EXPECT_TRUE(f.list->IsEditing());
    // Ticks stay in the editor until it closes. A change sent for each tick would make the first
    // case count two instead of one.
    EXPECT_EQ(f.changes, before);
    // The focus may sit on the combo itself or on a child of it, and IsDescendant accepts both.
    // FindFocus can return null, so that is tested first.
    if (wxWindow::FindFocus() == nullptr || !editor->IsDescendant(wxWindow::FindFocus())) editor->SetFocus();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() && editor->IsDescendant(wxWindow::FindFocus()); }, 3000));
    // The key as the combo's own hook gets it: under the test display the
    // simulated key does not reach a combo opened in the list.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = c.endKey;
    key.SetEventObject(wxWindow::FindFocus());
    wxWindow::FindFocus()->ProcessWindowEvent(key);
    // The editor may close a little after the key, so events are pumped until it has.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return !f.list->IsEditing(); }, 3000)) << c.endKey;
    EXPECT_EQ(f.list->Rows().Copy(0).GetVersions(), c.stored);
    EXPECT_EQ(f.changes, before + c.changes);
  }
  // The column lies beyond the window's width: its cell text, not its drawing.
  EXPECT_EQ(f.list->Rows().CellText(0, CResponseRows::kVersions), "Paris");
}

TEST(ResponseList, TheResourceDropDownOffersPicturesByNameAndStoresTheirIndex) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f;
  // Returns the index the questionnaire gives the resource, which is what a row is expected to
  // store.
  auto resource = [&f](const char* name, std::int16_t type) {
    auto r = std::make_unique<CMediaResource>();
    r->SetName(name);
    r->m_type = type;
    return f.q.AddResource(std::move(r));
  };
  // Zeta goes in before Alpha, so the order by index differs from the order by name. A row that
  // stored the place in the drop-down instead of the index would fail.
  const int zeta = resource("Zeta", 0);
  resource("Son", 1);  // a sound: never offered
  const int alpha = resource("Alpha", 0);
  const int column = f.list->ColumnOfKind(CResponseRows::kResource);
  ASSERT_GE(column, 0);
  // The cases follow one another on row 1. Picking Alpha a second time counts no change, and the
  // first entry, "Aucun", takes the picture away: -1 is stored and the cell is empty.
  struct Case {
    int pick;          // entry chosen in the drop-down
    int stored;        // the row's picture afterwards
    const char* text;  // the drawn cell
    int changes;
  } cases[] = {{2, zeta, "Zeta", 1}, {1, alpha, "Alpha", 1}, {1, alpha, "Alpha", 0}, {0, -1, "", 1}};
  // The row starts without a picture, so the first opening shows "Aucun".
  int expectedSelection = 0;
  for (const Case& c : cases) {
    const int before = f.changes;
    f.list->BeginEdit(1, column);
    ASSERT_TRUE(f.list->DropDown()->IsShown());
    // "Aucun" and the two pictures. A fourth entry would mean that the sound was let in.
    ASSERT_EQ(f.list->DropDown()->GetCount(), 3u);
    EXPECT_EQ(f.list->DropDown()->GetString(0), "Aucun");
    EXPECT_EQ(f.list->DropDown()->GetString(1), "Alpha");
    EXPECT_EQ(f.list->DropDown()->GetString(2), "Zeta");
    // It opens on the row's picture.
    EXPECT_EQ(f.list->DropDown()->GetSelection(), expectedSelection);
    f.list->DropDown()->SetSelection(c.pick);
    wxCommandEvent chosen(wxEVT_CHOICE, CResponseList::IDC_DROP);
    chosen.SetEventObject(f.list->DropDown());
    f.list->DropDown()->ProcessWindowEvent(chosen);
    EXPECT_FALSE(f.list->IsEditing());
    EXPECT_EQ(f.list->Rows().Copy(1).m_picture, c.stored);
    EXPECT_EQ(f.list->Rows().CellText(1, CResponseRows::kResource), c.text);
    EXPECT_EQ(f.changes, before + c.changes);
    expectedSelection = c.pick;
  }
}

TEST(ResponseList, LongCaptionsAreDrawnShortenedWithAnEllipsis) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f({"short", std::string(300, 'w'), std::string(2000, 'i')});
  EXPECT_EQ(f.list->DrawnText(0, CResponseRows::kName), "short");
  const std::string wide = f.list->DrawnText(1, CResponseRows::kName);
  // Must stop the test here: for a shorter text, size() - 3 would wrap around and substr would
  // throw.
  ASSERT_GT(wide.size(), 3u);
  EXPECT_EQ(wide.substr(wide.size() - 3), "...");
  // Shorter than the caption even with the dots, so characters were really dropped.
  EXPECT_LT(wide.size(), 300u);
  // Wide enough for 1200 of the characters, not for 2000.
  wxClientDC dc(f.list->Body());
  // Measured in the font of the list, as the column width below is computed from this text extent.
  dc.SetFont(f.list->Body()->GetFont());
  f.list->SetColumnWidth(0, dc.GetTextExtent(wxString(1200, 'i')).x + 18 + 4);
  const std::string cut = f.list->DrawnText(2, CResponseRows::kName);
  // The column has room for 1200 of these characters, yet 1023 are kept before the dots. So a
  // limit on the length applies besides the width, and this case reaches it first.
  EXPECT_EQ(cut, std::string(1023, 'i') + "...");
  // A default entry code is its row number.
  EXPECT_EQ(f.list->DrawnText(2, CResponseRows::kEntryCode), "3");
}

TEST(ResponseList, APopupOffersTheCommandsOfTheListAndSendsThemToIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f;
  f.list->SelectRow(0);
  // Read-only comes first because the other round writes an entry code into the row, after which
  // an untouched row could no longer be told from a frozen one.
  for (bool readOnly : {true, false}) {
    f.list->SetReadOnly(readOnly);
    // The popup a right click on the selected row opens, as shown.
    wxWindow& rows = *f.list->Body();
    const wxRect cell = f.list->CellRect(0, 0);
    const wxPoint at(cell.x + 4, cell.y + cell.height / 2);
    nuvtest::CMenuUser user;
    std::vector<unsigned> ids;
    for (const nuvtest::SShownItem& item : user.ReadPopup(rows, at)) {
      // Entries that open a submenu are passed over. The ids below are those of the plain
      // commands.
      if (item.submenu) continue;
      ids.push_back(item.id);
      EXPECT_EQ(item.enabled, f.list->IsCommandEnabled(item.id)) << item.id;
    }
    // The same ids in the same order in both rounds: a read-only list greys commands but does not
    // remove them.
    EXPECT_EQ(ids, (std::vector<unsigned>{32859, 32797, 57635, 57634, 57637, 33081, 32990, 32989, 33133, 32929}));
    // Read-only, the item is greyed and cannot be chosen.
    EXPECT_EQ(user.ChoosePopupId(rows, at, ui::WxId(CResponseList::ID_FREEZE_SAME)), !readOnly);
    // Row 0 has no code of its own until the command writes the shown one, "1". In the read-only
    // round it stays empty.
    EXPECT_EQ(f.list->Rows().Copy(0).GetEntryCode(), readOnly ? "" : "1");
  }
}

TEST(ResponseList, FreezingWritesTheShownCodesAndPasteTextAppendsLines) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f;
  f.list->SelectRow(0);
  ASSERT_TRUE(f.FromPopup(0, CResponseList::ID_FREEZE));
  // The last row gets its code although just the first is selected, and the whole freeze counts as
  // one change.
  EXPECT_EQ(f.list->Rows().Copy(2).GetEntryCode(), "3");
  EXPECT_EQ(f.changes, 1);
  // Both kinds of line end separate responses, and the one at the end adds no empty response: the
  // text gives x and y.
  ASSERT_TRUE(ui::SetClipboardData({{ui::CF_UNICODETEXT, {'x', '\r', '\n', 'y', '\n'}}}));
  f.list->SelectRow(0);
  f.list->Paste();
  // The new responses go to the end, not after the selected row 0.
  EXPECT_EQ(f.Captions(), "Arabica,Robusta,Moka,x,y");
  EXPECT_EQ(f.changes, 2);
}

TEST(ResponseList, DroppingTheDraggedRowsMovesThemBeforeTheRowUnderThePointer) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  ListFixture f;
  f.list->SelectRow(2);
  // The drag as the mouse drives it: begin on the row, release over row 0.
  ASSERT_TRUE(f.list->BeginDrag(2));
  EXPECT_TRUE(f.list->IsDragging());
  const wxRect first = f.list->CellRect(0, 0);
  f.list->MoveDrag(first.GetTopLeft() + wxPoint(4, 2));
  // The end of the drag takes a screen position, the move one inside the body, hence the
  // conversion here alone.
  f.list->EndDrag(f.list->Body()->ClientToScreen(first.GetTopLeft() + wxPoint(4, 2)));
  EXPECT_FALSE(f.list->IsDragging());
  EXPECT_EQ(f.Captions(), "Moka,Arabica,Robusta");
  EXPECT_EQ(f.changes, 1);
  // Released outside the list: nothing moves.
  ASSERT_TRUE(f.list->BeginDrag(0));
  // A screen position far from the list. The drag ends without a move, and the order from the
  // first drag must stand.
  f.list->EndDrag(wxPoint(-500, -500));
  EXPECT_EQ(f.Captions(), "Moka,Arabica,Robusta");
  f.list->SetReadOnly(true);
  // Read-only, the drag is refused at its start, so no drop has to be checked.
  EXPECT_FALSE(f.list->BeginDrag(0));
}

TEST(ResponseList, ResponsesCrossBetweenTwoRunningDesigners) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // Declared outside the blocks so that the folder lasts until the pasted file has been read.
  nuvtest::CTempFolder folder;
  {
    // Copied in the other designer, pasted here as new responses.
    nuvtest::CHelperProcess helper("duvodi_response_clipboard_helper", {"copy", "Noir", "Crème"});
    ASSERT_TRUE(helper.Started());
    // The helper prints this once it has copied. Pasting earlier could find the clipboard as it
    // was before.
    ASSERT_EQ(helper.ReadLine(), "ready");
    ListFixture f;
    f.list->SelectRow(0);
    f.list->Paste();
    EXPECT_EQ(f.Captions(), "Arabica,Robusta,Moka,Noir,Crème");
    // Two responses arrive in one paste, which counts as one change.
    EXPECT_EQ(f.changes, 1);
  }
  {
    // Copied here, pasted in the other designer.
    ListFixture f;
    f.list->Rows().SelectAll();
    f.list->Copy();
    const std::string out = folder.File("pasted");
    nuvtest::CHelperProcess helper("duvodi_response_clipboard_helper", {"paste", out});
    ASSERT_TRUE(helper.Started());
    // The data stays with the program that copied, so this one has to keep answering while the
    // helper pastes. An exit code of 0 means that the helper has written its file.
    EXPECT_EQ(helper.ServeUntilExit(), 0);
    // "kept" is the response the helper starts with; the pasted ones follow it in their order
    // here.
    EXPECT_EQ(ReadFile(out), "kept\nArabica\nRobusta\nMoka\n");
  }
}

// This designer copies, the other one copies after it, this one pastes: it
// gets the other designer's responses, at once, each round.
TEST(ResponseList, APasteAfterAnotherDesignerCopiedGetsItsResponses) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  for (int round = 0; round < 3; ++round) {
    ListFixture f;
    f.list->SelectRow(1);
    // Puts Robusta on the clipboard from this side first. If the paste below took this older copy,
    // the list would end in a second Robusta instead of Noir and Crème.
    f.list->Copy();
    nuvtest::CHelperProcess helper("duvodi_response_clipboard_helper", {"copy", "Noir", "Crème"});
    ASSERT_TRUE(helper.Started());
    ASSERT_EQ(helper.ReadLine(), "ready") << "round " << round;
    f.list->SelectRow(0);
    {
      // The paste waits for data from another process and is the step that could hang, so the
      // guard covers it alone and ends before the checks.
      nuvtest::CHangGuard guard(30);
      f.list->Paste();
    }
    EXPECT_EQ(f.Captions(), "Arabica,Robusta,Moka,Noir,Crème") << "round " << round;
    EXPECT_EQ(f.changes, 1) << "round " << round;
  }
}

TEST(ResponseList, ATruncatedArchiveFromAnotherProgramIsRefusedAndChangesNothing) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  nuvtest::CTempFolder folder;
  std::string archive, error;
  {
    // The source list is gone at the end of this block. What stays is the archive of its three
    // responses as bytes.
    ListFixture source;
    source.list->Rows().SelectAll();
    ASSERT_TRUE(source.list->Rows().EncodeSelected(archive, error));
  }
  // Cut in the middle, one byte short of the end, and after 3 bytes. The last size is written as
  // std::size_t because the values in the braces must share one type.
  for (std::size_t size : {archive.size() / 2, archive.size() - 1, std::size_t(3)}) {
    const std::string path = folder.File("cut" + std::to_string(size));
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // helper opens it.
    std::ofstream(path, std::ios::binary) << archive.substr(0, size);
    nuvtest::CHelperProcess helper("duvodi_response_clipboard_helper", {"raw", path});
    ASSERT_TRUE(helper.Started());
    ASSERT_EQ(helper.ReadLine(), "ready");
    ListFixture f;
    f.list->SelectRow(0);
    // The answer is set up before the paste, because the message appears while Paste is still
    // running.
    nuvtest::Prompter().AnswerMessage(IDOK, "Impossible de coller");
    f.list->Paste();
    // Nothing is pasted in part, not even when just the last byte is missing.
    EXPECT_EQ(f.Captions(), "Arabica,Robusta,Moka") << size;
    EXPECT_EQ(f.changes, 0);
  }
}
