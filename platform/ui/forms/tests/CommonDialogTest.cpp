/*
 * Runs CCommonDialog against scripted answers instead of real dialogs, checking what ends up in
 * FileName after a choice, a cancel, and a yes or no to the replace question.
 */
#include "platform/ui/forms/CommonDialog.h"

#include <gtest/gtest.h>

#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using platform::ui::forms::CCommonDialog;

TEST(CommonDialog, ACancelReportsAFailureAndKeepsTheFileName) {
  CCommonDialog d;
  d.FileName = "/avant.qes";
  nuvtest::Prompter().AnswerFile({});
  EXPECT_FALSE(d.ShowOpen());
  EXPECT_EQ(d.FileName, "/avant.qes");
  // DefaultExt is empty here, so the chosen path is taken exactly as answered, capitals included.
  nuvtest::Prompter().AnswerFile({"/x/Enquête.QES"});
  d.Filter = "Enquêtes (*.qes)|*.qes";
  ASSERT_TRUE(d.ShowOpen());
  EXPECT_EQ(d.FileName, "/x/Enquête.QES");
  EXPECT_EQ(d.FileTitle(), "Enquête.QES");
}

TEST(CommonDialog, ASaveAddsTheExtensionAndAsksBeforeReplacing) {
  nuvtest::CTempFolder dossier;
  // The replace question depends on the file being on disk, so a real one is written.
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier.File("la.qes"), "x"));
  CCommonDialog d;
  d.DefaultExt = "qes";
  d.Flags = platform::ui::forms::cdlOFNOverwritePrompt;
  d.DialogTitle = "Nouvelle";
  // "neuve" has no dot and becomes "neuve.qes"; no such file exists, so no question comes despite
  // the flag.
  nuvtest::Prompter().AnswerFile({dossier.File("neuve")});
  ASSERT_TRUE(d.ShowSave());
  EXPECT_EQ(d.FileName, dossier.File("neuve.qes"));
  // An existing file: "no" shows the dialog again, then "yes" takes it.
  nuvtest::Prompter().AnswerFile({dossier.File("la")});
  // "la" has become "la.qes" before the existence check, so the question names the full file.
  nuvtest::Prompter().AnswerMessage(IDNO, "la.qes");
  nuvtest::Prompter().AnswerFile({dossier.File("la.qes")});
  nuvtest::Prompter().AnswerMessage(IDYES, "la.qes");
  ASSERT_TRUE(d.ShowSave());
  EXPECT_EQ(d.FileName, dossier.File("la.qes"));
  // Without the flag nothing is asked; a cancel after "no" ends it.
  d.FileName = "garde";
  nuvtest::Prompter().AnswerFile({dossier.File("la.qes")});
  nuvtest::Prompter().AnswerMessage(IDNO, "la.qes");
  nuvtest::Prompter().AnswerFile({});
  EXPECT_FALSE(d.ShowSave());
  // The refused path went only into the request, so FileName still holds its earlier value.
  EXPECT_EQ(d.FileName, "garde");
  d.Flags = 0;
  nuvtest::Prompter().AnswerFile({dossier.File("la.qes")});
  EXPECT_TRUE(d.ShowSave());
  const auto& h = nuvtest::Prompter().History();
  // The last thing recorded is the file dialog itself, which shows that no message box followed
  // it.
  EXPECT_EQ(h.back().kind, platform::ui::CTestPrompter::Kind::File);
  EXPECT_EQ(h.back().text, "Nouvelle");
}
