// The one-question picker, the text input and the replacement dialog, each
// driven as a user does, and the analysis of a question replacing an answer
// through the replacement dialog from the tools window's menu.
#include "oldtools/toolswindow/Dialogues.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>

#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/AnalyseReponses.h"
#include "oldtools/toolswindow/tests/OutilsOuverts.h"
#include "platform/jet/Database.h"

using namespace zuzevi;
namespace ui = platform::ui;

namespace {

// A row of a list clicked, an entry of a drop-down list chosen with the
// keys; the entry a drop-down shows already is left as it is.
void Choisir(nuvtest::CDialogUser& u, int id, int ligne) {
  // Each line acts only if the control is of its type, so one helper serves lists and drop-downs.
  // A failed ASSERT leaves this helper alone; the caller goes on.
  if (auto* l = u.Dialog().Item<wxListBox>(id)) ASSERT_TRUE(nuvtest::ClickListRow(*l, ligne));
  if (auto* c = u.Dialog().Item<wxChoice>(id); c && c->GetSelection() != ligne)
    ASSERT_TRUE(nuvtest::ChooseFromList(*c, ligne));
}

}  // namespace

TEST(Dialogues, TheTextInputRefusesBlanksKeepsSpacesAndCancelKeepsTheValue) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::COutilsOuverts f;
  auto& p = nuvtest::Prompter();
  // Echange carries values both ways: SaisieMessage goes in as the prompt and comes back as "True"
  // or "False"; SaisieValeur goes in as the proposed text and comes back as the accepted one.
  Echange.SaisieMessage = LireTexteRessource(2138);
  Echange.SaisieValeur = "100";
  // The handler is queued first because AfficherSaisirChaine returns only once its dialog is
  // closed; these steps run while it is open.
  p.AnswerDialog([](ui::CModalWindow& w) {
    nuvtest::CDialogUser u(w);
    ASSERT_TRUE(u.Ready());
    zuzevitest::Capturer(*u.Dialog().GetSafeHwnd(), "zuzevi-text-input.png");
    EXPECT_EQ(u.Dialog().GetWindowText(), "Nuvra");
    EXPECT_EQ(u.Dialog().GetDlgItemText(kTxtChaine), "100");
    for (const char* refuse : {"", "   "}) {
      u.Dialog().SetDlgItemText(kTxtChaine, refuse);
      u.Click(IDOK);
      // Gives a dialog that wrongly took the text time to close before IsOpen is checked.
      nuvtest::PumpRounds();
      EXPECT_TRUE(u.Dialog().IsOpen()) << '"' << refuse << '"';
    }
    // Only a text made wholly of blanks is refused: " 12 " passes and comes back untrimmed.
    u.Dialog().SetDlgItemText(kTxtChaine, " 12 ");
    u.Click(IDOK);
    u.WaitClosed();
  }, kSaisirChaineDialogue);
  EXPECT_TRUE(AfficherSaisirChaine());
  EXPECT_EQ(Echange.SaisieMessage, "True");
  EXPECT_EQ(Echange.SaisieValeur, " 12 ");
  // Both fields are set again, since the first run left "True" and " 12 " in them.
  Echange.SaisieMessage = "Nombre ?";
  Echange.SaisieValeur = "7";
  p.AnswerDialog(zuzevitest::Annuler, kSaisirChaineDialogue);
  EXPECT_FALSE(AfficherSaisirChaine());
  EXPECT_EQ(Echange.SaisieMessage, "False");
  EXPECT_EQ(Echange.SaisieValeur, "7");
  EXPECT_EQ(p.Pending(), 0u);
}

TEST(Dialogues, TheOneQuestionPickerNeedsASelectionAndTakesADoubleClick) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::COutilsOuverts f;
  // The picker is shown here without opening the tools window, so the test loads the questionnaire
  // itself.
  CheminBaseEnquete = f.chemin;
  ASSERT_TRUE(LireQuestionnaire());
  auto& p = nuvtest::Prompter();
  Echange.RetourDialogue = kFaux;
  p.AnswerDialog([](ui::CModalWindow& w) {
    nuvtest::CDialogUser u(w);
    ASSERT_TRUE(u.Ready());
    EXPECT_EQ(u.Dialog().GetWindowText(), LireTexteRessource(2166));
    auto* liste = u.Dialog().Item<wxListBox>(kLstUneQuestion);
    EXPECT_EQ(liste->GetCount(), 5u);
    // Takes off any row chosen on opening, so that the OK below is pressed with no selection and
    // must leave the dialog open.
    liste->SetSelection(wxNOT_FOUND);
    EXPECT_EQ(liste->GetSelection(), wxNOT_FOUND);
    zuzevitest::Capturer(*u.Dialog().GetSafeHwnd(), "zuzevi-one-question.png");
    u.Click(IDOK);
    nuvtest::PumpRounds();
    EXPECT_TRUE(u.Dialog().IsOpen());
    Choisir(u, kLstUneQuestion, 2);
    u.Click(IDOK);
    u.WaitClosed();
  }, kSel1QuestionDialogue);
  AfficherSelectionUneQuestion(2166);
  EXPECT_EQ(Echange.RetourDialogue, kVrai);
  EXPECT_EQ(std::get<std::int32_t>(Echange.ValeurDialogue), 2);
  p.AnswerDialog([](ui::CModalWindow& w) {
    nuvtest::CDialogUser u(w);
    ASSERT_TRUE(u.Ready());
    // The last argument asks for a double click, which must close the picker without OK.
    ASSERT_TRUE(nuvtest::ClickListRow(*u.Dialog().Item<wxListBox>(kLstUneQuestion), 4, 2));
    u.WaitClosed();
  }, kSel1QuestionDialogue);
  AfficherSelectionUneQuestion(2166);
  EXPECT_EQ(std::get<std::int32_t>(Echange.ValeurDialogue), 4);
  p.AnswerDialog(zuzevitest::Annuler, kSel1QuestionDialogue);
  AfficherSelectionUneQuestion(2166);
  EXPECT_EQ(Echange.RetourDialogue, kFaux);
  EXPECT_EQ(p.Pending(), 0u);
}

TEST(Dialogues, TheReplacementDialogShowsAndWritesEachRowsChoice) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::CModule module;
  AnomaliesQuestion a;
  // Two pairs of parallel lists: lignes describes valeurs, and codesValides holds the code behind
  // each entry of libellesValides, so choosing "Femme" at position 1 yields 22.
  a.valeurs = {99, -7, 55};
  a.lignes = {"99 inconnu", "-7 inconnu", "55 inconnu"};
  a.libellesValides = {"Homme", "Femme"};
  a.codesValides = {21, 22};
  auto& p = nuvtest::Prompter();
  p.AnswerDialog([](ui::CModalWindow& w) {
    nuvtest::CDialogUser u(w);
    ASSERT_TRUE(u.Ready());
    ui::CDialog& d = u.Dialog();
    auto* combo = d.Item<wxChoice>(kCmbModalite);
    auto option = [&d](int id) { return d.Item<wxRadioButton>(id)->GetValue(); };
    EXPECT_EQ(d.GetWindowText(), LireTexteRessource(1810));
    // Row 0 starts at its own value: left as it is.
    EXPECT_TRUE(option(kOptRien));
    EXPECT_FALSE(combo->IsEnabled());
    u.Click(kOptNonInterroge);
    // A choice is stored at once, at the current row's position in TabSelection, without waiting
    // for OK.
    EXPECT_EQ(Echange.TabSelection[0], -2);
    Choisir(u, kLstReponse, 1);
    u.Click(kOptModalite);
    EXPECT_TRUE(combo->IsEnabled());
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    // Until a response is picked the entry keeps its value.
    EXPECT_EQ(Echange.TabSelection[1], -7);
    Choisir(u, kCmbModalite, 1);
    EXPECT_EQ(Echange.TabSelection[1], 22);
    Choisir(u, kLstReponse, 2);
    u.Click(kOptNonReponse);
    EXPECT_EQ(Echange.TabSelection[2], -1);
    // Back on each row, its choice shows again.
    Choisir(u, kLstReponse, 0);
    EXPECT_TRUE(option(kOptNonInterroge));
    EXPECT_FALSE(combo->IsEnabled());
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    Choisir(u, kLstReponse, 1);
    EXPECT_TRUE(option(kOptModalite));
    EXPECT_EQ(combo->GetSelection(), 1);
    // A code no response carries: a response wanted, none selected.
    Echange.TabSelection[2] = 500;
    // 500 is none of 55, -1, -2, 21 and 22. It was put in while row 1 was current, so coming back
    // to row 2 must read the entry again.
    Choisir(u, kLstReponse, 2);
    EXPECT_TRUE(option(kOptModalite));
    EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
    u.Click(kOptRien);
    // kOptRien brings back the row's starting value from a.valeurs, whatever was chosen since: 55,
    // after -1 and 500.
    EXPECT_EQ(Echange.TabSelection[2], 55);
    u.Click(IDOK);
    u.WaitClosed();
  }, kRemplacerDialogue);
  std::vector<std::int32_t> r = a.valeurs;
  ASSERT_TRUE(AfficherRemplacer(a, r));
  EXPECT_EQ(r, (std::vector<std::int32_t>{-2, 22, 55}));
  EXPECT_EQ(Echange.RetourDialogue, kVrai);
  p.AnswerDialog(zuzevitest::Annuler, kRemplacerDialogue);
  // The first run changed r, so it starts again from the original values, which a cancelled dialog
  // must leave alone.
  r = a.valeurs;
  EXPECT_FALSE(AfficherRemplacer(a, r));
  EXPECT_EQ(r, a.valeurs);
  EXPECT_EQ(Echange.RetourDialogue, kFaux);
  EXPECT_EQ(p.Pending(), 0u);
}

TEST(Dialogues, AnalysingAQuestionFromTheMenuReplacesThroughTheDialog) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::COutilsOuverts f;
  {
    // The block closes the table and the database before the window opens the same file.
    platform::jet::Database base = platform::jet::Database::Open(f.chemin);
    platform::jet::Recordset t = base.OpenRecordset(NomTableReponse(1), platform::jet::dbOpenTable);
    t.AddNew();
    t.SetField("Cle1", platform::jet::Value::Long(1));
    t.SetField("20;1", platform::jet::Value::Long(99));
    t.Update();
  }
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  p.AnswerDialog([](ui::CModalWindow& m) {
    nuvtest::CDialogUser u(m);
    ASSERT_TRUE(u.Ready());
    EXPECT_EQ(u.Dialog().GetDlgItemText(kLblQuestionRemplacer), "Texte de Sexe");
    // 99 is the only value to replace, so its row is already current and the option can be clicked
    // directly.
    u.Click(kOptModalite);
    Choisir(u, kCmbModalite, 1);
    zuzevitest::Capturer(*u.Dialog().GetSafeHwnd(), "zuzevi-replace-dialog.png");
    u.Click(IDOK);
    u.WaitClosed();
  }, kRemplacerDialogue);
  // Position 1 is the question whose code, 20, names the column "20;1" filled above.
  w->Selectionner(1);
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsAnalyserQuestion));
  EXPECT_EQ(p.Pending(), 0u);
  platform::jet::Database base = platform::jet::Database::Open(f.chemin, true);
  platform::jet::Recordset t = base.OpenRecordset(NomTableReponse(1), platform::jet::dbOpenTable);
  ASSERT_FALSE(t.IsEOF());
  // The file was opened again after the command, so this is the stored value: 99 became 22, the
  // code behind position 1 of the drop-down.
  EXPECT_EQ(t.GetField("20;1").AsLong(), 22);
}
