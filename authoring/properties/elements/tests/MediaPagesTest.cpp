// The media page with its picture and other-media sub-pages, and the
// media-capture page, driven through the element sheet on the test display
// over the sample's fixture screen.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/elements/BitmapPropertyPage.h"
#include "authoring/properties/elements/CapturePropertyPage.h"
#include "authoring/properties/elements/CaptureSettings.h"
#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/properties/elements/OtherMMPropertyPage.h"
#include "authoring/properties/elements/tests/ElementSheetHost.h"
#include "authoring/properties/elements/tests/MediaFixture.h"
#include "authoring/document/DuvodiStrings.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/PropertyList.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace duvodi {
namespace {

using namespace platform::ui;
using nuvtest::CDialogUser;
using Sub = CMultimediaPropertyPage::ESubPage;

// Holds the sample screen and four resources, one of each plain kind, and drives a sheet over
// chosen elements. The tests set element fields directly, act through Drive, and then read the
// fields and the host's records.
class MediaPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    RegisterDuvodiStrings();
    // The remembered page is shared by successive sheets, so it is put back to the first one
    // before each test.
    LastElementPage() = 0;
    CQuestionnaire& q = m_host.Questionnaire();
    m_picture = test::AddMediaResource(q, CMediaResource::kPicture, "logo.png");
    m_object = test::AddMediaResource(q, CMediaResource::kObject, "plan.bin");
    m_sound = test::AddMediaResource(q, CMediaResource::kSound, "bip.wav");
    m_other = test::AddMediaResource(q, CMediaResource::kOther, "notice.pdf");
  }
  // The installed controls and the sub-page factory are registered outside the fixture, and the
  // tests' callbacks hold references to their local variables. Those locals are gone once the test
  // body ends, so the callbacks must not stay registered.
  void TearDown() override {
    SetInstalledControls({});
    SetKvcSubPageFactory({});
  }

  CElement& At(int position) { return *m_host.Screen().GetAdrElement(position); }

  // Opens the sheet on `positions` at `page` and hands the driver the sheet
  // and the page; the sheet's result is returned.
  template <class Page>
  int Drive(const std::vector<int>& positions, EElementPage page,
            const std::function<void(CDialogUser&, CElementPropertySheet&, Page&)>& driver) {
    // The sheet lives just for this call. The driver is queued first and runs inside DoModal; what
    // it applied is in the host by the time Drive returns.
    CElementPropertySheet sheet(m_host, m_host.Screen(), positions, nullptr);
    nuvtest::Prompter().AnswerDialog([&](CModalWindow& window) {
      CDialogUser user(window);
      ASSERT_TRUE(user.Ready());
      // The cast also checks the page's type: a selection without this page, or with another class
      // on it, fails here instead of in the driver.
      auto* p = dynamic_cast<Page*>(sheet.Page(page));
      ASSERT_NE(p, nullptr);
      sheet.Sheet().SetActivePage(p);
      nuvtest::PumpRounds();
      driver(user, sheet, *p);
      // A failed assertion returns from the driver alone. Cancelling a sheet that is still open
      // lets DoModal return, and also ends the drivers that leave the sheet open on purpose.
      if (sheet.Sheet().IsOpen()) user.Click(IDCANCEL);
    });
    return sheet.DoModal();
  }

  // Returns void because GoogleTest's ASSERT macros need it. A failure here therefore ends this
  // helper and not the driver that called it.
  static void Choose(CMultimediaPropertyPage& page, const std::string& text) {
    auto* list = page.Item<wxBitmapComboBox>(CMultimediaPropertyPage::IDC_RESOURCE);
    ASSERT_NE(list, nullptr);
    // The entry is found by its text, since its index depends on the resources that the sample
    // already holds.
    const int index = list->FindString(wxString::FromUTF8(text));
    ASSERT_NE(index, wxNOT_FOUND) << text;
    EXPECT_TRUE(nuvtest::ChooseFromList(*list, index)) << text;
  }

  test::CElementSheetHost m_host;
  // Indexes into the questionnaire's resources, filled by SetUp; -1 is the value for no resource.
  int m_picture = -1, m_object = -1, m_sound = -1, m_other = -1;
};

// Walks the resource list through picture, sound, object and other entries and checks which
// sub-page stands below it, then applies "Aucun" to two elements that held different resources.
TEST_F(MediaPagesTest, TheResourceListShowsTheSubPageOfTheKindChosen) {
  const int a = m_host.PositionOf(kElemLabel);
  const int b = m_host.AddDifferent(kElemLabel);
  At(a).m_resource = m_object;
  At(b).m_resource = m_other;
  const int result = Drive<CMultimediaPropertyPage>(
      {a, b}, EElementPage::Media,
      [&](CDialogUser& user, CElementPropertySheet&, CMultimediaPropertyPage& page) {
        auto* list = page.Item<wxBitmapComboBox>(CMultimediaPropertyPage::IDC_RESOURCE);
        ASSERT_NE(list, nullptr);
        // Different resources: nothing selected, no sub-page.
        EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(page.Shown(), Sub::None);
        EXPECT_EQ(list->GetString(0), "Aucun");
        // A picture and an object share the picture sub-page, while a file of the other kind has
        // none. The sound comes twice so that its sub-page is reached once from the picture one
        // and once from an empty page.
        const struct {
          const char* entry;
          Sub shown;
        } steps[] = {{"logo.png", Sub::Picture},   {"bip.wav", Sub::OtherMedia},
                     {"plan.bin", Sub::Picture},   {"notice.pdf", Sub::None},
                     {"bip.wav", Sub::OtherMedia}, {"Aucun", Sub::None}};
        for (const auto& step : steps) {
          Choose(page, step.entry);
          EXPECT_EQ(page.Shown(), step.shown) << step.entry;
        }
        // A sub-page fills the page's width below the list.
        Choose(page, "logo.png");
        const wxRect sub = page.Picture()->GetSafeHwnd()->GetRect();
        EXPECT_GT(sub.y, list->GetRect().GetBottom());
        // wxRect::GetBottom is the last row inside the rectangle, hence the added 1. With a client
        // height of 300 the sub-page must end at 290, leaving a margin of 10.
        EXPECT_EQ(sub.GetBottom() + 1, page.GetSafeHwnd()->GetClientSize().y - 10);
        nuvtest::KeepPicture(*page.GetSafeHwnd()->GetParent()->GetParent(), "media_page_picture");
        Choose(page, "Aucun");
        ASSERT_TRUE(user.Click(IDOK));
      });
  EXPECT_EQ(result, IDOK);
  ASSERT_EQ(m_host.records.size(), 1u);
  // The earlier choices in the list were all replaced by "Aucun" before OK, so both elements end
  // at -1 and a single record is expected.
  EXPECT_EQ(At(a).m_resource, -1);
  EXPECT_EQ(At(b).m_resource, -1);
  // The caption still differs from the first element's, which shows that the apply wrote the
  // edited field and not a whole copy of one element.
  EXPECT_EQ(At(b).GetLibelle(), "Other 1") << "nothing else was written";
}

// Two elements share a picture but differ in stretch, justification and the text after it. The
// test checks how agreeing and differing values are shown, then that three edits reach both
// elements in one apply.
TEST_F(MediaPagesTest, PictureSettingsOverTwoElementsThatDiffer) {
  const int a = m_host.PositionOf(kElemLabel);
  const int b = m_host.AddDifferent(kElemLabel);
  // The same resource on both is what makes a sub-page appear; with two different ones the page
  // would show none.
  for (int p : {a, b}) At(p).m_resource = m_picture;
  At(a).m_stretch = true;
  At(b).m_stretch = false;
  At(a).m_justification = 0;
  At(b).m_justification = 2;
  At(a).SetMMAfter("<i>");
  At(b).SetMMAfter("<u>");
  At(a).SetDynamicResource("same");
  At(b).SetDynamicResource("same");
  bool applyEnabled = false;
  const int result = Drive<CMultimediaPropertyPage>(
      {a, b}, EElementPage::Media,
      [&](CDialogUser& user, CElementPropertySheet& sheet, CMultimediaPropertyPage& page) {
        ASSERT_EQ(page.Shown(), Sub::Picture);
        CBitmapPropertyPage& picture = *page.Picture();
        auto* stretch = picture.Item<wxCheckBox>(CBitmapPropertyPage::IDC_STRETCH);
        auto* ratio = picture.Item<wxCheckBox>(CBitmapPropertyPage::IDC_KEEP_RATIO);
        auto* justification = picture.Item<wxChoice>(CBitmapPropertyPage::IDC_JUSTIFICATION);
        ASSERT_TRUE(stretch && ratio && justification);
        EXPECT_EQ(stretch->Get3StateValue(), wxCHK_UNDETERMINED);
        // The ratio is not set by this test. The second element was copied from the first, so the
        // two agree and the box has a definite state.
        EXPECT_EQ(ratio->Get3StateValue(), wxCHK_CHECKED);
        EXPECT_EQ(justification->GetSelection(), wxNOT_FOUND);
        // The labels follow the drawing: 1 is left, 2 right.
        ASSERT_EQ(justification->GetCount(), 3u);
        EXPECT_EQ(justification->GetString(0).utf8_string(), "Centr\xC3\xA9");
        EXPECT_EQ(justification->GetString(1), "Gauche");
        EXPECT_EQ(justification->GetString(2), "Droite");
        EXPECT_EQ(picture.GetDlgItemText(CMediaSubPage::IDC_AFTER), "");
        EXPECT_EQ(picture.GetDlgItemText(CMediaSubPage::IDC_DYNAMIC), "same");
        wxWindow* apply = sheet.Sheet().GetDlgItem(ID_APPLY_NOW);
        // Accepts a sheet without the button as well as one where it is disabled; the check after
        // the first edit requires it to be there and enabled.
        EXPECT_FALSE(apply && apply->IsEnabled());
        // One click from the third state clears the box on both elements.
        ASSERT_TRUE(user.Click(*stretch));
        EXPECT_TRUE(
            nuvtest::PumpUntil([&] { return stretch->Get3StateValue() != wxCHK_UNDETERMINED; }));
        // Kept in a variable so that it is asserted after the sheet has closed. It is read right
        // after the first change, before the other edits could enable the button.
        applyEnabled = apply && apply->IsEnabled();
        EXPECT_TRUE(nuvtest::ChooseFromList(*justification, 1));
        ASSERT_TRUE(user.Click(*picture.GetDlgItem(CMediaSubPage::IDC_AFTER)));
        user.Type("<br>");
        // The wait asks for the typed text alone, so it would fail if the typing were added to the
        // first element's own text.
        EXPECT_TRUE(nuvtest::PumpUntil(
            [&] { return picture.GetDlgItemText(CMediaSubPage::IDC_AFTER) == "<br>"; }));
        ASSERT_TRUE(user.Click(IDOK));
      });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(applyEnabled);
  ASSERT_EQ(m_host.records.size(), 1u);
  for (int p : {a, b}) {
    SCOPED_TRACE(p);
    // This shows that the two agree; the value itself, cleared, is checked after the loop.
    EXPECT_EQ(At(p).m_stretch, At(a).m_stretch);
    EXPECT_EQ(At(p).m_justification, 1);
    EXPECT_EQ(At(p).m_mmAfter, "<br>");
    EXPECT_EQ(At(p).m_dynamicResource, "same");
    EXPECT_EQ(At(p).m_resource, m_picture);
  }
  EXPECT_FALSE(At(a).m_stretch) << "the third state clicked clears";
  // The rectangles were different from the start and were not edited, so the apply must have left
  // each element its own.
  EXPECT_NE(At(a).m_rect, At(b).m_rect);
}

// Covers the sound sub-page, whose rules for a mixed selection are not those of the picture one:
// differing flags show cleared instead of undetermined, and the repeat count shows the first
// element's value.
TEST_F(MediaPagesTest, OtherMediaSettingsAndARepeatCountThatDoesNotRead) {
  const int a = m_host.PositionOf(kElemLabel);
  const int b = m_host.AddDifferent(kElemLabel);
  for (int p : {a, b}) At(p).m_resource = m_sound;
  At(a).m_startWhenLoaded = true;
  At(b).m_startWhenLoaded = false;
  At(a).m_fullScreen = At(b).m_fullScreen = true;
  At(a).m_repeatCount = 3;
  At(b).m_repeatCount = 7;
  // The answer is queued before the sheet opens, because the prompt comes up while the driver is
  // still typing.
  nuvtest::Prompter().AnswerMessage(IDOK, "32767");
  Drive<CMultimediaPropertyPage>(
      {a, b}, EElementPage::Media,
      [&](CDialogUser& user, CElementPropertySheet&, CMultimediaPropertyPage& page) {
        ASSERT_EQ(page.Shown(), Sub::OtherMedia);
        COtherMMPropertyPage& other = *page.OtherMedia();
        auto* start = other.Item<wxCheckBox>(COtherMMPropertyPage::IDC_START);
        auto* full = other.Item<wxCheckBox>(COtherMMPropertyPage::IDC_FULL_SCREEN);
        auto* repeat = other.Item<wxTextCtrl>(COtherMMPropertyPage::IDC_REPEAT);
        ASSERT_TRUE(start && full && repeat);
        EXPECT_FALSE(start->GetValue()) << "differing flags show cleared";
        EXPECT_TRUE(full->GetValue());
        EXPECT_EQ(repeat->GetValue(), "3");
        // Both elements are full screen, so the box starts checked and one click clears the flag
        // on both.
        ASSERT_TRUE(user.Click(*full));
        ASSERT_TRUE(user.Click(*repeat));
        repeat->SelectAll();
        // The text is read as it is typed: 9999 is within the limit of 32767, the fifth digit
        // makes 99999 and brings the prompt, and the edit goes back to 9999.
        user.Type("99999");
        // Past the range: the prompt, and the count before it back.
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::Prompter().Pending() == 0; }));
        nuvtest::PumpRounds();
        EXPECT_EQ(repeat->GetValue(), "9999");
        repeat->SelectAll();
        user.Type("12");
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return repeat->GetValue() == "12"; }));
        ASSERT_TRUE(user.Click(IDOK));
      });
  ASSERT_EQ(m_host.records.size(), 1u);
  for (int p : {a, b}) {
    EXPECT_FALSE(At(p).m_fullScreen);
    EXPECT_EQ(At(p).m_repeatCount, 12);
  }
  EXPECT_TRUE(At(a).m_startWhenLoaded) << "not clicked: each keeps its own";
  // The start flags were shown cleared without being edited, so showing a mixed flag that way must
  // not write it.
  EXPECT_FALSE(At(b).m_startWhenLoaded);
}

// Chooses an installed control twice, leaving by Cancel and then by OK, and counts the calls that
// add it to the questionnaire. Choosing it shows the sub-page in both rounds; adding it must wait
// for OK.
TEST_F(MediaPagesTest, AnInstalledControlIsAddedToTheQuestionnaireOnlyByOk) {
  test::SInstalled installed;
  installed.Add("Etoiles", test::ControlXml("Etoiles", "control", "Single=\"1\""));
  std::vector<int> added;
  // The first callback lists the controls, the second adds one by its position in that list and
  // returns the index of the new resource, which the element then stores.
  SetInstalledControls({[&] { return installed.List(); },
                        [&](int control, CQuestionnaire& q) {
                          added.push_back(control);
                          return test::AddMediaResource(q, CMediaResource::kKvc, "Etoiles");
                        }});
  // The extension-control sub-page as a program plugs it in.
  std::vector<std::string> given;
  // The sub-page is an empty dialog created inside the given parent. Its setControl callback notes
  // the control's name, so the test can tell that the page was told of the choice.
  SetKvcSubPageFactory([&](const std::vector<CElement*>&, CDialog& parent) {
    SKvcSubPage sub;
    sub.page = std::make_unique<CDialog>(CDialogTemplate{0, "", 100, 50, false, true, {}},
                                         parent.GetSafeHwnd());
    sub.page->Create(parent.GetSafeHwnd());
    sub.setControl = [&](const CKvcControl& control) { given.push_back(control.GetName()); };
    return sub;
  });
  const int single = m_host.PositionOf(kElemSingle);
  // Cancel goes first, so its checks run while the list of additions is still empty and the
  // questionnaire has not grown.
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    const int before = m_host.Questionnaire().GetResourceCount();
    Drive<CMultimediaPropertyPage>(
        {single}, EElementPage::Media,
        [&](CDialogUser& user, CElementPropertySheet&, CMultimediaPropertyPage& page) {
          // Installed controls come last in the list, so the last entry is the one registered
          // above.
          EXPECT_EQ(page.Entries().back().icon, kMediaIconInstalledControl);
          Choose(page, "Etoiles");
          EXPECT_EQ(page.Shown(), Sub::Control);
          ASSERT_TRUE(user.Click(button));
        });
    if (button == IDCANCEL) {
      EXPECT_TRUE(added.empty());
      EXPECT_EQ(m_host.Questionnaire().GetResourceCount(), before);
      EXPECT_EQ(At(single).m_resource, -1);
    } else {
      // Zero is the position of the control in the installed list, not a resource index.
      EXPECT_EQ(added, std::vector<int>{0});
      EXPECT_EQ(m_host.Questionnaire().GetResourceCount(), before + 1);
      // The new resource is appended, so its index equals the count before it: with 5 resources it
      // would be number 5.
      EXPECT_EQ(At(single).m_resource, before);
    }
  }
  // One name per round: the sub-page is told of the control on choosing, even when the sheet is
  // then cancelled.
  EXPECT_EQ(given, (std::vector<std::string>{"Etoiles", "Etoiles"}));
}

// Registers the list of installed controls with an empty add callback and no sub-page factory. The
// control can still be chosen, but it has no sub-page and OK cannot complete.
TEST_F(MediaPagesTest, ExtensionControlsHaveNoSubPageUntilOneIsPluggedIn) {
  test::SInstalled installed;
  installed.Add("Etoiles", test::ControlXml("Etoiles", "control", "Single=\"1\""));
  SetInstalledControls({[&] { return installed.List(); }, {}});
  Drive<CMultimediaPropertyPage>(
      {m_host.PositionOf(kElemSingle)}, EElementPage::Media,
      [&](CDialogUser& user, CElementPropertySheet&, CMultimediaPropertyPage& page) {
        EXPECT_EQ(page.ControlPage(), nullptr);
        Choose(page, "Etoiles");
        EXPECT_EQ(page.Shown(), Sub::None);
        // Without a way to add the control, OK keeps the sheet open.
        ASSERT_TRUE(user.Click(IDOK));
        nuvtest::PumpRounds();
        // The sheet is left open here, and Drive cancels it after the driver returns, so no record
        // is expected.
        EXPECT_TRUE(page.GetSheet()->IsOpen());
      });
  EXPECT_TRUE(m_host.records.empty());
}

// Opens the picture sub-page on a resource whose bytes are no readable picture, moves to one whose
// file does not exist, and checks that a text of about 100000 characters comes through an edit
// whole.
TEST_F(MediaPagesTest, DamagedAndMissingPicturesAndAVeryLongTextOpenAndApplyWithNothingLost) {
  CQuestionnaire& q = m_host.Questionnaire();
  const int damaged =
      test::AddMediaResource(q, CMediaResource::kPicture, "broken.gif", "GIF89a\x01\x02garbage");
  const int missing = test::AddMediaResource(q, CMediaResource::kPicture, "absent.png", "");
  // With no bytes in memory and a path that leads nowhere, the picture has no source to be read
  // from.
  q.GetAdrResource(missing)->SetPath("/nowhere/absent.png");
  const int a = m_host.PositionOf(kElemLabel);
  At(a).m_resource = damaged;
  std::string longText;
  // Each paragraph holds the length reached before it, 0, then 19, then 39, so a piece that was
  // cut, repeated or moved would make the comparison fail.
  while (longText.size() < 100000)
    longText += "<p class=\"x\">" + std::to_string(longText.size()) + "</p>\n";
  At(a).SetMMAfter(longText);
  Drive<CMultimediaPropertyPage>(
      {a}, EElementPage::Media,
      [&](CDialogUser& user, CElementPropertySheet&, CMultimediaPropertyPage& page) {
        EXPECT_EQ(page.Shown(), Sub::Picture);
        auto* after = page.Picture()->Item<wxTextCtrl>(CMediaSubPage::IDC_AFTER);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->GetValue().utf8_string(), longText);
        Choose(page, "absent.png");
        EXPECT_EQ(page.Shown(), Sub::Picture);
        ASSERT_TRUE(user.Click(*after));
        // The click may put the caret anywhere in the text, so it is moved to the end for the "z"
        // to land after the last paragraph.
        after->SetInsertionPointEnd();
        user.Type("z");
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return after->GetValue().EndsWith("z"); }));
        ASSERT_TRUE(user.Click(IDOK));
      });
  EXPECT_EQ(At(a).m_resource, missing);
  // Changing the resource in the same session must not drop the text: both edits are expected on
  // the element.
  EXPECT_EQ(At(a).m_mmAfter, longText + "z");
  EXPECT_EQ(q.GetResource(damaged).GetMemory(), std::string("GIF89a\x01\x02garbage"));
}

// The capture settings are stored in the element's in-control text, which the picture sub-page
// also shows. The test checks that the password is masked there and that editing the masked text
// does not store the mask.
TEST_F(MediaPagesTest, TheCapturePasswordNeverShowsOnTheMediaPage) {
  const int a = m_host.PositionOf(kElemPictureCapture);
  const std::string stored = "CAPType=1;CAPUser=bob;CAPPwd=Tr0ub4dor;";
  At(a).SetMMInControl(stored);
  // A picture resource is needed to bring up the sub-page that holds this text.
  At(a).m_resource = m_picture;
  Drive<CMultimediaPropertyPage>(
      {a}, EElementPage::Media,
      [&](CDialogUser& user, CElementPropertySheet&, CMultimediaPropertyPage& page) {
        ASSERT_EQ(page.Shown(), Sub::Picture);
        auto* text = page.Picture()->Item<wxTextCtrl>(CMediaSubPage::IDC_IN_CONTROL);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetValue().utf8_string().find("Tr0ub4dor"), std::string::npos);
        // Checks that the mask stands in the text, so the password entry is replaced and not
        // simply left out.
        EXPECT_NE(text->GetValue().utf8_string().find(PasswordMask()), std::string::npos);
        // An edit of another entry keeps the password.
        ASSERT_TRUE(user.Click(*text));
        // The text ends with a semicolon, so what is typed at the end becomes an entry of its own.
        text->SetInsertionPointEnd();
        user.Type("Extra=1;");
        EXPECT_TRUE(nuvtest::PumpUntil([&] { return text->GetValue().EndsWith("Extra=1;"); }));
        ASSERT_TRUE(user.Click(IDOK));
      });
  // The stored text is parsed again instead of compared, so the test does not depend on the order
  // of the entries.
  const CPropertyList list(At(a).m_mmInControl);
  EXPECT_EQ(list.GetPropertyString("CAPPwd"), "Tr0ub4dor");
  EXPECT_EQ(list.GetPropertyString("Extra"), "1");
}

// Follows the capture page through two refused OKs and an accepted one over two elements, then
// over one element with the password kept and retyped, and last over a list that names no type.
TEST_F(MediaPagesTest, CapturePageRefusesWhatIsMissingAndKeepsThePasswordUnlessRetyped) {
  using P = CCapturePropertyPage;
  const int a = m_host.PositionOf(kElemVideoCapture);
  const int b = m_host.AddDifferent(kElemVideoCapture);
  // The two lists agree on type, login and port and differ in address and password. The extra
  // "Keep" entry, which the page has no field for, must survive the apply.
  At(a).SetMMInControl("CAPType=2;CAPUrl=ftps://a;CAPUser=bob;CAPPwd=first;CAPPort=990;Keep=1;");
  At(b).SetMMInControl("CAPType=2;CAPUrl=ftps://b;CAPUser=bob;CAPPwd=second;CAPPort=990;");
  // This sheet is never run; it is built to see that a selection of capture elements gets the
  // capture page, as the last one.
  CElementPropertySheet probe(m_host, m_host.Screen(), {a, b}, nullptr);
  EXPECT_EQ(probe.Pages().back(), EElementPage::MediaCapture);
  // The two messages are queued in the order in which the refusals come: the emptied login at the
  // first OK, the unreadable port at the second.
  nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez entrer un login!");
  nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez entrer un port!");
  int beeps = -1;
  Drive<P>({a, b}, EElementPage::MediaCapture,
           [&](CDialogUser& user, CElementPropertySheet& sheet, P& page) {
             auto* type = page.Item<wxChoice>(P::IDC_TYPE);
             auto* url = page.Item<wxTextCtrl>(P::IDC_URL);
             auto* login = page.Item<wxTextCtrl>(P::IDC_USER);
             auto* password = page.Item<wxTextCtrl>(P::IDC_PASSWORD);
             auto* port = page.Item<wxTextCtrl>(P::IDC_PORT);
             ASSERT_TRUE(type && url && login && password && port);
             nuvtest::KeepPicture(*sheet.Sheet().GetSafeHwnd(), "capture_page");
             EXPECT_EQ(type->GetSelection(), 2);
             EXPECT_EQ(type->GetString(1), "Dans le cloud Amazon");
             EXPECT_EQ(login->GetValue(), "bob");
             EXPECT_EQ(port->GetValue(), "990");
             EXPECT_TRUE(password->HasFlag(wxTE_PASSWORD));
             EXPECT_EQ(password->GetValue(), "") << "the passwords differ";
             // The address differs: the focus shows the first one, leaving empties it.
             ASSERT_TRUE(user.Click(*url));
             EXPECT_TRUE(nuvtest::PumpUntil([&] { return url->GetValue() == "ftps://a"; }));
             ASSERT_TRUE(user.Click(*login));
             EXPECT_TRUE(nuvtest::PumpUntil([&] { return url->GetValue().empty(); }));
             // Amazon with the login emptied: refused, focus on the login, the sheet stays.
             EXPECT_TRUE(nuvtest::ChooseFromList(*type, 1));
             EXPECT_FALSE(url->IsEnabled());
             EXPECT_FALSE(port->IsEnabled());
             ASSERT_TRUE(user.Click(*login));
             login->SelectAll();
             user.Key(WXK_DELETE);
             EXPECT_TRUE(nuvtest::PumpUntil([&] { return login->GetValue().empty(); }));
             // Enter in an edit takes the value and goes no further.
             user.Key(WXK_RETURN);
             nuvtest::PumpRounds();
             EXPECT_TRUE(sheet.Sheet().IsOpen());
             // Read after Enter in the emptied login: unlike the number field of the probe page,
             // this edit takes an empty value without a beep.
             beeps = page.BeepCount();
             ASSERT_TRUE(user.Click(IDOK));
             // The focus on the login shows that the refusal has been handled, and where the user
             // is sent to correct it.
             EXPECT_TRUE(nuvtest::PumpUntil([&] { return user.FocusId() == P::IDC_USER; }));
             EXPECT_TRUE(sheet.Sheet().IsOpen());
             // FTPS with a port that is not a number.
             EXPECT_TRUE(nuvtest::ChooseFromList(*type, 2));
             ASSERT_TRUE(user.Click(*login));
             user.Type("carl");
             ASSERT_TRUE(user.Click(*port));
             port->SelectAll();
             user.Type("21x");
             EXPECT_TRUE(nuvtest::PumpUntil([&] { return port->GetValue() == "21x"; }));
             ASSERT_TRUE(user.Click(IDOK));
             EXPECT_TRUE(nuvtest::PumpUntil([&] { return user.FocusId() == P::IDC_PORT; }));
             // The refusal has already put the focus on the port, so the text is selected and
             // retyped without a click.
             port->SelectAll();
             user.Type("21");
             EXPECT_TRUE(nuvtest::PumpUntil([&] { return port->GetValue() == "21"; }));
             ASSERT_TRUE(user.Click(IDOK));
           });
  EXPECT_EQ(beeps, 0);
  // The two refused OKs must not have applied anything: the one record comes from the third.
  ASSERT_EQ(m_host.records.size(), 1u);
  const CPropertyList la(At(a).m_mmInControl), lb(At(b).m_mmInControl);
  EXPECT_EQ(la.GetPropertyString("CAPUser"), "carl");
  EXPECT_EQ(lb.GetPropertyString("CAPUser"), "carl");
  EXPECT_EQ(la.GetPropertyString("CAPPort"), "21");
  // The address was shown on focus and emptied on leaving, and its edit was disabled and enabled
  // again; none of that counts as an edit.
  EXPECT_EQ(la.GetPropertyString("CAPUrl"), "ftps://a") << "not edited: each keeps its own";
  EXPECT_EQ(lb.GetPropertyString("CAPUrl"), "ftps://b");
  // An edit left empty because the passwords differ must not be written as an empty password.
  EXPECT_EQ(la.GetPropertyString("CAPPwd"), "first");
  EXPECT_EQ(lb.GetPropertyString("CAPPwd"), "second");
  EXPECT_EQ(la.GetPropertyString("Keep"), "1");

  // One element: the password edit holds a stand-in; typing replaces it.
  m_host.records.clear();
  Drive<P>({a}, EElementPage::MediaCapture,
           [&](CDialogUser& user, CElementPropertySheet&, P& page) {
             auto* password = page.Item<wxTextCtrl>(P::IDC_PASSWORD);
             ASSERT_NE(password, nullptr);
             // With a single element there is a common password, but the edit receives the mask,
             // not the stored value.
             EXPECT_EQ(password->GetValue().utf8_string(), PasswordMask());
             ASSERT_TRUE(user.Click(*password));
             // Enter on the stand-in keeps the password.
             user.Key(WXK_RETURN);
             nuvtest::PumpRounds();
             ASSERT_TRUE(user.Click(IDOK));
           });
  // Had Enter taken the edit's text as typed, the mask itself would now be stored as the password.
  EXPECT_EQ(CPropertyList(At(a).m_mmInControl).GetPropertyString("CAPPwd"), "first");
  Drive<P>({a}, EElementPage::MediaCapture,
           [&](CDialogUser& user, CElementPropertySheet&, P& page) {
             auto* password = page.Item<wxTextCtrl>(P::IDC_PASSWORD);
             ASSERT_NE(password, nullptr);
             ASSERT_TRUE(user.Click(*password));
             password->SelectAll();
             user.Type("n3w");
             EXPECT_TRUE(nuvtest::PumpUntil([&] { return password->GetValue() == "n3w"; }));
             ASSERT_TRUE(user.Click(IDOK));
           });
  EXPECT_EQ(CPropertyList(At(a).m_mmInControl).GetPropertyString("CAPPwd"), "n3w");

  // A list without a type: the interview file, every edit disabled.
  const int sound = m_host.PositionOf(kElemSoundCapture);
  // The list is not empty but has no type entry, so the page has to choose the type itself.
  At(sound).SetMMInControl("Other=1;");
  // The driver just looks, and Drive cancels the sheet afterwards.
  Drive<P>({sound}, EElementPage::MediaCapture, [&](CDialogUser&, CElementPropertySheet&, P& page) {
    EXPECT_EQ(page.Item<wxChoice>(P::IDC_TYPE)->GetSelection(), kCaptureInInterview);
    for (int id : {P::IDC_URL, P::IDC_USER, P::IDC_PASSWORD, P::IDC_PORT})
      EXPECT_FALSE(page.GetDlgItem(id)->IsEnabled()) << id;
  });
}

}  // namespace
}  // namespace duvodi

namespace duvodi {
namespace {

// In a generation defaults page the sub-pages edit the page's defaults.
TEST(MediaSubPagesDefaults, ClicksWriteTheParentsDefaultsAndMarkItModified) {
  // This test has no fixture, so it checks for a display itself before creating any window.
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "defaults");
  // The pages get pointers to these locals and write through them, so the locals are declared
  // outside the block that holds the pages.
  std::int32_t justification = 1, repeat = 4;
  bool stretch = true, keepRatio = false, fullScreen = false, start = true;
  int modified = 0;
  // The first member is the mode that the picture page reports below; the callback at the end
  // counts the changes.
  SMediaDefaults defaults{2,           &justification, &stretch, &keepRatio,
                          &fullScreen, &start,         &repeat,  [&] { ++modified; }};
  {
    CBitmapPropertyPage picture(defaults, frame);
    COtherMMPropertyPage other(defaults, frame);
    EXPECT_EQ(picture.Mode(), 2);
    auto* box = picture.Item<wxCheckBox>(CBitmapPropertyPage::IDC_STRETCH);
    auto* list = picture.Item<wxChoice>(CBitmapPropertyPage::IDC_JUSTIFICATION);
    auto* full = other.Item<wxCheckBox>(COtherMMPropertyPage::IDC_FULL_SCREEN);
    auto* count = other.Item<wxTextCtrl>(COtherMMPropertyPage::IDC_REPEAT);
    ASSERT_TRUE(box && list && full && count);
    EXPECT_EQ(box->Get3StateValue(), wxCHK_CHECKED);
    EXPECT_EQ(list->GetStringSelection(), "Gauche");
    EXPECT_EQ(count->GetValue(), "4");
    // The two pages stand one over the other in a frame of their own, never
    // shown, as the defaults page holds them: no click reaches one of them,
    // and each control's change is told as the control tells it.
    box->Set3StateValue(wxCHK_UNCHECKED);
    // Setting a check box or a list from code sends no event in wxWidgets, so the command is sent
    // by hand for the page to notice the change.
    picture.SendCommand(CBitmapPropertyPage::IDC_STRETCH);
    list->SetSelection(2);
    picture.SendCommand(CBitmapPropertyPage::IDC_JUSTIFICATION);
    full->SetValue(true);
    other.SendCommand(COtherMMPropertyPage::IDC_FULL_SCREEN);
    // No command is sent here because wxTextCtrl::SetValue raises the text event itself; a second
    // notice would upset the count of changes.
    count->SetValue("9");
  }
  EXPECT_FALSE(stretch);
  EXPECT_FALSE(keepRatio);
  EXPECT_EQ(justification, 2);
  EXPECT_TRUE(fullScreen);
  EXPECT_TRUE(start);
  EXPECT_EQ(repeat, 9);
  // One notice for each edited control: stretch, justification, full screen and repeat count. The
  // ratio and start flags were not touched and keep their first values.
  EXPECT_EQ(modified, 4);
  // Destroy on a top-level window puts off the deletion, so some rounds of the event loop are run
  // to let it happen before the test ends.
  frame->Destroy();
  nuvtest::PumpRounds();
}

}  // namespace
}  // namespace duvodi
