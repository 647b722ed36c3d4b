// The media windows as the designer meets them: opened on the sample's
// resources through the application, a script typed, checked and saved.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "authoring/media/MediaDlg.h"
#include "authoring/media/MediaScript.h"
#include "authoring/media/MediaWindow.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "authoring/shell/frame/DocTemplates.h"
#include "nuvcmn/MediaResource.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"

namespace {

using duvodi::media::CMediaWindow;

class MediaWindowTest : public pagetest::QuestionPageTest {
 protected:
  int AddResource(std::int16_t type, const std::string& name, const std::string& path) {
    auto resource = std::make_unique<CMediaResource>();
    resource->m_type = type;
    resource->SetName(name);
    resource->SetPath(path);
    return app->GetCurrentQuestionnaire()->AddResource(std::move(resource));
  }
  CMediaWindow* Open(int resource) {
    wxView* view = app->ShowResourceDocument(resource);
    nuvtest::PumpRounds(10);
    return view ? dynamic_cast<CMediaWindow*>(view->GetFrame()) : nullptr;
  }
  std::string Bytes(const std::string& path) {
    std::string bytes;
    platform::files::ReadFile(path, bytes);
    return bytes;
  }
};

TEST_F(MediaWindowTest, PictureSoundAndScriptOpenInTheirWindows) {
  wxImage picture(40, 24);
  picture.SetRGB(wxRect(0, 0, 40, 24), 200, 30, 30);
  ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(folder.File("logo.png")), wxBITMAP_TYPE_PNG));
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("broken.png"), "not a picture"));
  std::string error;
  ASSERT_TRUE(duvodi::media::WriteScriptFile(folder.File("calc.ksx"), "Dim x\r\nx = 1", error));

  const int pic = AddResource(CMediaResource::kPicture, "Logo", folder.File("logo.png"));
  const int broken = AddResource(CMediaResource::kPicture, "Cassée", folder.File("broken.png"));
  const int sound = AddResource(CMediaResource::kSound, "Jingle", folder.File("jingle.wav"));
  const int script = AddResource(CMediaResource::kKsx, "Calcul", folder.File("calc.ksx"));

  CMediaWindow* w = Open(pic);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->HasPicture());
  EXPECT_EQ(w->GetEditor(), nullptr);
  EXPECT_FALSE(w->GetCompileButton()->IsEnabled()) << "Compiler is for scripts only";
  EXPECT_EQ(Open(pic), w) << "one window per resource";
  CMediaWindow* b = Open(broken);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->HasPicture());

  // Without a player the designer is told, and the window stays empty.
  nuvtest::Prompter().AnswerMessage(1, "Impossible");
  CMediaWindow* s = Open(sound);
  ASSERT_NE(s, nullptr);
  if (s->HasPlayer()) nuvtest::Prompter().Reset();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  CMediaWindow* k = Open(script);
  ASSERT_NE(k, nullptr);
  ASSERT_NE(k->GetEditor(), nullptr);
  EXPECT_EQ(std::string(k->GetEditor()->GetValue().utf8_str()), "Dim x\nx = 1");
  nuvtest::KeepPicture(*k, "media_script_window");
}

TEST_F(MediaWindowTest, TypedScriptIsCheckedAndSavedAsUtf16WithItsMark) {
  std::string error;
  const std::string path = folder.File("calc.ksx");
  ASSERT_TRUE(duvodi::media::WriteScriptFile(path, "Dim x\r\nx = 1", error));
  const int script = AddResource(CMediaResource::kKsx, "Calcul", path);
  CMediaWindow* k = Open(script);
  ASSERT_NE(k, nullptr);
  wxTextCtrl* editor = k->GetEditor();
  ASSERT_NE(editor, nullptr);
  auto* document =
      dynamic_cast<duvodi::CMediaDoc*>(app->ShowResourceDocument(script)->GetDocument());
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(Focus(*editor));
  editor->SetInsertionPointEnd();
  // A faulty script: the check's message, nothing written, the change kept.
  Type(" + )");
  EXPECT_TRUE(document->IsScriptModified());
  nuvtest::Prompter().AnswerMessage(1);
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Bytes(path), duvodi::media::ScriptFileBytes("Dim x\r\nx = 1"));
  EXPECT_TRUE(document->IsScriptModified());
  long from = 0, to = 0;
  editor->GetSelection(&from, &to);
  EXPECT_LE(from, to);
  EXPECT_LE(to, editor->GetLastPosition());

  editor->SetInsertionPointEnd();
  for (int i = 0; i < 4; ++i) Key(WXK_BACK);
  Type(" * 2 ' fin");
  // The first save of the questionnaire since it was opened asks for its note.
  duvodi::testing::AnswerRevision("");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::string text(editor->GetValue().utf8_str());
  EXPECT_EQ(text, "Dim x\nx = 1 * 2 ' fin");
  EXPECT_EQ(Bytes(path), duvodi::media::ScriptFileBytes("Dim x\r\nx = 1 * 2 ' fin"));
  EXPECT_EQ(Bytes(path).substr(0, 4), std::string("\xFF\xFE"
                                                  "D\0",
                                                  4));
  EXPECT_FALSE(document->IsScriptModified());

  // A file that cannot be written: its name in the message, the change kept.
  app->GetCurrentQuestionnaire()->GetAdrResource(script)->SetPath(folder.File("gone/calc.ksx"));
  ASSERT_TRUE(Focus(*editor));
  editor->SetInsertionPointEnd();
  Type("2");
  EXPECT_TRUE(document->IsScriptModified());
  nuvtest::Prompter().AnswerMessage(1, "gone/calc.ksx");
  Key('S', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(document->IsScriptModified());
}

}  // namespace

namespace {

// The resources pane's edit: a new file chosen in the dialog is copied into
// the questionnaire's folder, and one undo brings the old resource back.
TEST_F(MediaWindowTest, EditingAResourceCopiesTheChosenFileAndUndoesInOneStep) {
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("old.png"), "old"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(folder.File("new.png"), "new bytes"));
  const int pic = AddResource(CMediaResource::kPicture, "Logo", folder.File("old.png"));
  const int undo = app->GetDocument().UndoList().GetSize();
  nuvtest::Prompter().AnswerFile({folder.File("new.png")});
  nuvtest::Prompter().AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ASSERT_TRUE(user.Click(duvodi::media::CMediaDlg::IDC_BROWSE));
        ASSERT_TRUE(user.Click(IDOK));
        if (!user.WaitClosed()) user.Dialog().End(IDCANCEL);
      },
      duvodi::media::CMediaDlg::IDD);
  ASSERT_TRUE(app->EditResource(pic, app->GetMainFrame()));
  const CMediaResource& edited = app->GetCurrentQuestionnaire()->GetResource(pic);
  EXPECT_NE(edited.GetPath(), folder.File("new.png")) << "the questionnaire keeps its own copy";
  EXPECT_EQ(edited.GetFileName(), "new.png");
  EXPECT_EQ(Bytes(edited.GetPath()), "new bytes");
  EXPECT_EQ(app->GetDocument().UndoList().GetSize(), undo + 1);
  ASSERT_TRUE(app->GetDocument().UndoList().Undo());
  EXPECT_EQ(app->GetCurrentQuestionnaire()->GetResource(pic).GetPath(), folder.File("old.png"));
}

}  // namespace
