#include "platform/ui/WxPrompter.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/timer.h>

TEST(Prompter, FiltersLoseTheirClosingBars) {
  EXPECT_EQ(platform::ui::WxFilter("Questionnaire (*.qes)|*.qes||"), "Questionnaire (*.qes)|*.qes");
  EXPECT_EQ(platform::ui::WxFilter("All (*.*)|*.*|"), "All (*.*)|*.*");
}

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/strings/StringTable.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Takes the toolkit's message box before it shows and notes its parent.
class CParentNote : public wxModalDialogHook {
 public:
  wxWindow* parent = nullptr;
  int shown = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    if (!dynamic_cast<wxMessageDialogBase*>(dialog)) return wxID_NONE;  // the program's own dialogs run
    ++shown;
    parent = dialog->GetParent();
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

}  // namespace

TEST(Prompter, AMessageAskedFromADialogStandsOverThatDialog) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  // The program's main window, and a dialog over it.
  auto* frame = new wxFrame(nullptr, wxID_ANY, "Duvodi");
  frame->Show();
  wxTheApp->SetTopWindow(frame);
  platform::ui::CDialog dialog(
      {600, "Fiche", 100, 40, false, false, {{IDOK, platform::ui::CtrlKind::Button, "OK", 45, 20, 50, 14}}}, frame);
  CParentNote note;
  note.Register();
  int answer = 0;
  bool overTheDialog = false;
  nuvtest::Prompter().AnswerDialog([&](platform::ui::CModalWindow& window) {
    platform::ui::CWxPrompter prompter;
    answer = prompter.MessageBox("Question", "Duvodi", MB_OK);
    overTheDialog = note.parent && note.parent == dynamic_cast<platform::ui::CDialog&>(window).GetSafeHwnd();
    window.End(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  note.Unregister();
  EXPECT_EQ(note.shown, 1);
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(overTheDialog);
  delete frame;
}

namespace {

// Notes the button texts of the toolkit's message box and answers No.
class CButtonNote : public wxModalDialogHook {
 public:
  std::vector<std::string> labels;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    if (!box) return wxID_NONE;
    // GTK keeps the mnemonic as "_".
    for (const wxString& l :
         {box->GetYesLabel(), box->GetNoLabel(), box->GetCancelLabel(), box->GetOKLabel()}) {
      std::string text = l.utf8_string();
      for (char& c : text)
        if (c == '_') c = '&';
      labels.push_back(text);
    }
    return wxID_NO;
  }
  void Exit(wxDialog*) override {}
};

}  // namespace

// The buttons speak the program's language whatever the locale says.
TEST(Prompter, MessageBoxButtonsSpeakTheProgramsLanguageWhateverTheLocale) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const int language = platform::strings::GetLanguage();
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const struct {
    int language;
    const char* locale;
    std::vector<std::string> labels;
  } cases[] = {{platform::strings::kLangFrench, "C", {"&Oui", "&Non", "Annuler", "OK"}},
               {platform::strings::kLangEnglish, "fr_FR.UTF-8", {"&Yes", "&No", "Cancel", "OK"}},
               {platform::strings::kLangEnglish, "C", {"&Yes", "&No", "Cancel", "OK"}}};
  for (const auto& c : cases) {
    platform::strings::SetLanguage(c.language);
    std::setlocale(LC_ALL, c.locale);
    CButtonNote note;
    note.Register();
    platform::ui::CWxPrompter prompter;
    EXPECT_EQ(prompter.MessageBox("Save?", "Program", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    note.Unregister();
    EXPECT_EQ(note.labels, c.labels) << c.locale;
  }
  std::setlocale(LC_ALL, saved.c_str());
  platform::strings::SetLanguage(language);
}

namespace {

// Notes the toolkit's box as it opens (it is shown, not answered, here).
class CBoxNote : public wxModalDialogHook {
 public:
  wxDialog* box = nullptr;

 protected:
  int Enter(wxDialog* dialog) override {
    if (dynamic_cast<wxMessageDialogBase*>(dialog)) box = dialog;
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

}  // namespace

// A short text under a longer title: the box is as wide as the title needs,
// as the box reports once mapped, and a long text's box no narrower.
TEST(Prompter, AShortMessageIsWideEnoughForItsTitle) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  using GetWidth = int (*)(void*);
  using IsMapped = int (*)(void*);
  using Respond = void (*)(void*, int);
  auto width = reinterpret_cast<GetWidth>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
  auto mapped = reinterpret_cast<IsMapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
  auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
  if (!width || !mapped || !respond) GTEST_SKIP() << "not GTK";
  const std::string longText(300, 'x');
  for (const std::string& text : {std::string("Invalid entry"), longText}) {
    CBoxNote note;
    note.Register();
    int seen = 0, shownWidth = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      void* widget = note.box ? static_cast<void*>(note.box->GetHandle()) : nullptr;
      if (!widget || !mapped(widget)) return;
      // The size the box reports after it has settled a few rounds.
      const int now = width(widget);
      if (now != shownWidth) {
        shownWidth = now;
        seen = 0;
        return;
      }
      if (++seen < 5) return;
      respond(widget, -4);
    });
    timer.Start(20);
    platform::ui::CWxPrompter().MessageBox(text, "NuvraEntry", MB_OK);
    timer.Stop();
    note.Unregister();
    EXPECT_GE(shownWidth, platform::ui::MessageBoxTitleWidth("NuvraEntry")) << text.size();
  }
}
