#include "platform/ui/WxPrompter.h"

#include <gtest/gtest.h>

TEST(Prompter, FiltersLoseTheirClosingBars) {
  EXPECT_EQ(platform::ui::WxFilter("Questionnaire (*.qes)|*.qes||"), "Questionnaire (*.qes)|*.qes");
  EXPECT_EQ(platform::ui::WxFilter("All (*.*)|*.*|"), "All (*.*)|*.*");
}

#include <wx/modalhook.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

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
