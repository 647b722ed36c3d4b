// The table or query picker, driven by keys and clicks on the test display.
#include "oldtools/import/SelectionTable.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>

#include <functional>

#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zuzevi;
namespace jet = platform::jet;
using nuvtest::CDialogUser;

namespace {

std::string Nwind() { return nuvtest::SharedFixtures() + "jet/nwind.mdb"; }

// Marks a query with a trailing "?", so one comparison of strings checks names, order and kind
// together.
std::vector<std::string> Noms(const std::vector<ElementBase>& e) {
  std::vector<std::string> v;
  for (const auto& x : e) v.push_back(x.nom + (x.requete ? "?" : ""));
  return v;
}

// Each table gets a single Long field, as the picker tests look only at names. The base is closed
// before the code under test opens the file.
void Base(const std::string& chemin, const std::vector<std::string>& tables) {
  jet::Database b = jet::Database::Create(chemin);
  for (const std::string& t : tables) {
    jet::TableDef d;
    d.name = t;
    d.AddField("A", jet::FieldType::Long);
    b.CreateTable(d);
  }
  b.Close();
}

// Queues the user's actions, then opens the picker, which runs them before it returns. `mains` is
// copied into the queued function, so it does not depend on this parameter's lifetime.
bool Choisir(const std::string& source, std::function<void(CDialogUser&)> mains, std::string& nom, bool& requete) {
  nuvtest::Prompter().AnswerDialog(
      [mains](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        mains(u);
        u.WaitClosed();
      },
      kSelTableDialogue);
  return ChoisirTableAccess(source, nom, requete);
}

class SelectionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  zuzevitest::CModule module;
};

}  // namespace

// The prefix test respects case: "msysData" stays in the list while "MSysCache" is dropped.
TEST_F(SelectionTable, TablesComeBeforeQueriesAndOnlyMSysInThatCaseIsLeftOut) {
  const std::string b = module.Dossier().File("b.mdb");
  Base(b, {"Clients", "msysData", "MSysCache"});
  std::vector<ElementBase> e;
  std::string erreur;
  ASSERT_TRUE(ListerTablesRequetes(b, true, true, e, erreur)) << erreur;
  EXPECT_EQ(Noms(e), (std::vector<std::string>{"Clients", "msysData"}));
  // The vector still holds two names from the call above, so an empty result shows that the list
  // is cleared on each call.
  ASSERT_TRUE(ListerTablesRequetes(b, false, false, e, erreur));
  EXPECT_TRUE(e.empty());
  EXPECT_FALSE(ListerTablesRequetes(module.Dossier().File("rien.mdb"), true, true, e, erreur));
  // The checks on the small base have already run at this point; only those that need a base with
  // saved queries are skipped.
  if (!platform::files::PathExists(Nwind())) GTEST_SKIP() << "no nwind.mdb";
  ASSERT_TRUE(ListerTablesRequetes(Nwind(), true, true, e, erreur)) << erreur;
  ASSERT_FALSE(e.empty());
  EXPECT_FALSE(e.front().requete);
  EXPECT_TRUE(e.back().requete);
  // Becomes true at the first query and stays so, which makes any table found later in the list
  // fail.
  bool vuRequete = false;
  for (const auto& x : e) {
    EXPECT_FALSE(vuRequete && !x.requete) << "a table after a query: " << x.nom;
    EXPECT_NE(x.nom.compare(0, 4, "MSys"), 0) << x.nom;
    vuRequete = vuRequete || x.requete;
  }
}

TEST_F(SelectionTable, TheUserPicksTypesOrIsToldWhatIsWrong) {
  const std::string b = module.Dossier().File("b.mdb");
  Base(b, {"Clients", "Ventes"});
  auto& p = nuvtest::Prompter();
  struct Cas {
    const char* quoi;
    std::function<void(CDialogUser&)> mains;
    bool accepte;
    std::string nom;
  };
  const std::vector<Cas> cas = {
      {"a name typed in another case, Enter",
       [](CDialogUser& u) {
         // The name is matched without regard to case and comes back as typed: "ventes", not the
         // stored "Ventes".
         u.Click(kTxtTable);
         u.Type("ventes");
         u.Key(WXK_RETURN);
       },
       true, "ventes"},
      {"an item selected with the keys fills the name box",
       [](CDialogUser& u) {
         u.Click(kOutBase);
         u.Dialog().GotoDlgCtrl(kOutBase);
         // Home selects the first entry, and the selection alone must copy "Clients" into the name
         // box before OK is pressed.
         u.Key(WXK_HOME);
         EXPECT_EQ(u.Dialog().GetDlgItemText(kTxtTable), "Clients");
         u.Click(IDOK);
       },
       true, "Clients"},
      {"an empty name, then one with a space, then Escape",
       [&p](CDialogUser& u) {
         p.AnswerMessage(IDOK, "Tapez le nom");
         u.Click(IDOK);
         p.AnswerMessage(IDOK, "n'existe pas");
         u.Click(kTxtTable);
         // The trailing space counts: "Clients " is not taken for "Clients", and the dialog stays
         // open until Escape cancels it.
         u.Type("Clients ");
         u.Key(WXK_RETURN);
         u.Key(WXK_ESCAPE);
       },
       false, ""},
      {"a table hidden by its check box, then the close box",
       [&p](CDialogUser& u) {
         // Unticking the box empties the list, and a typed name is then refused even though the
         // table exists in the base.
         u.Click(kChkTable);
         EXPECT_EQ(u.Dialog().Item<wxListBox>(kOutBase)->GetCount(), 0u);
         p.AnswerMessage(IDOK, "n'existe pas");
         u.Click(kTxtTable);
         u.Type("Clients");
         u.Click(IDOK);
         u.Dialog().GetSafeHwnd()->Close();
       },
       false, ""},
  };
  for (const Cas& c : cas) {
    // Both start with values that the expected result would not give by itself: "avant" must
    // survive a cancel, and `requete` must be set to false when a table is accepted.
    std::string nom = "avant";
    bool requete = true;
    const bool ok = Choisir(b, c.mains, nom, requete);
    EXPECT_EQ(ok, c.accepte) << c.quoi;
    if (c.accepte) {
      EXPECT_EQ(nom, c.nom) << c.quoi;
      EXPECT_FALSE(requete) << c.quoi;
    } else {
      EXPECT_EQ(nom, "avant") << c.quoi;
    }
    EXPECT_EQ(p.Pending(), 0u) << c.quoi;
  }
}

TEST_F(SelectionTable, ASavedQueryIsPickedWithItsKind) {
  if (!platform::files::PathExists(Nwind())) GTEST_SKIP() << "no nwind.mdb";
  std::vector<ElementBase> e;
  std::string erreur;
  // With tables switched off the list holds queries only, so its first entry can serve as the name
  // to type.
  ASSERT_TRUE(ListerTablesRequetes(Nwind(), false, true, e, erreur)) << erreur;
  ASSERT_FALSE(e.empty());
  const std::string requete = e.front().nom;
  std::string nom;
  // Starts false, so the true checked at the end has to come from the picker having recognised the
  // typed name as a query.
  bool estRequete = false;
  ASSERT_TRUE(Choisir(Nwind(), [&](CDialogUser& u) {
    u.Click(kTxtTable);
    u.Type(requete);
    u.Key(WXK_RETURN);
  }, nom, estRequete));
  EXPECT_EQ(nom, requete);
  EXPECT_TRUE(estRequete);
}
