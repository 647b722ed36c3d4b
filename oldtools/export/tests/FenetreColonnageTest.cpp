// The column layout window on the test display, driven by clicks and keys
// as a user does; NUV_SCREENSHOT_DIR=<folder> keeps its picture.
#include "oldtools/export/FenetreColonnage.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "oldtools/export/Colonnage.h"
#include "oldtools/export/FenetreOptions.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"
#include "nuvcmn/Questionnaire.h"
#include "tools/datamap/DataMap.h"

using namespace zuzevi;
using nuvratools::CDataMap;
using nuvratools::CDataMapCol;
using nuvratools::CDataMapOption;
using nuvtest::CDialogUser;
namespace jet = platform::jet;

namespace {

// `n` questions Q1 .. Qn, odd ones closed (Oui, Non), even ones numeric,
// none exported yet.
class ColonnageFenetre : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without a
  // display reports a skip instead of a failure.
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  // Writes the survey base to disk, then loads it into the global questionnaire that the window
  // works on. The ASSERT lines leave only this method, so after a failed one the calling test
  // still goes on.
  void Enquete(int n) {
    CheminBaseEnquete = module.Dossier().File("c.qes");
    ASSERT_TRUE(CreerBaseEnquete());
    {
      // The writer lives in its own block so that it is destroyed before LireQuestionnaire opens
      // the same path.
      zuzevitest::CEnqueteEcrite e(CheminBaseEnquete);
      for (int k = 1; k <= n; ++k) {
        const std::string nom = "Q" + std::to_string(k);
        // Type 1 makes a closed question and type 5 a numeric one. The key 10 * k ties the two
        // responses below to their question: Q3 has key 30, and so do its Oui and Non.
        e.Question(k, 10 * k, nom.c_str(), 1, k % 2 ? 1 : 5, 1);
        if (k % 2) {
          e.Reponse(10 * k, 0, "Oui", 1);
          e.Reponse(10 * k, 1, "Non", 2);
        }
      }
    }
    ASSERT_TRUE(LireQuestionnaire());
  }
  // AfficherColonnage does not return until the window closes, so `mains` is queued first and runs
  // once the window is up. The result is true after Ok and false after a cancel.
  bool Executer(const std::function<void(CDialogUser&)>& mains) {
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          mains(u);
          // `mains` may end while the window is still closing. Waiting here keeps `u` and `w` from
          // being dropped too early.
          if (w.IsOpen()) u.WaitClosed();
        },
        kColonnageDialogue);
    const bool r = AfficherColonnage();
    // An answer still queued means that an expected window or message never came. The streamed
    // front() is evaluated only when the check fails, thus only when the list has an entry.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << nuvtest::Prompter().PendingAnswers().front();
    return r;
  }
  // Replaces the content of a text box: the click gives it the focus, the pumped rounds let that
  // focus arrive, and Ctrl+A selects the old text so that typing overwrites it.
  static void Taper(CDialogUser& u, int id, const std::string& texte) {
    ASSERT_TRUE(u.Click(id));
    nuvtest::PumpRounds();
    u.Key('A', wxMOD_CONTROL);
    u.Type(texte);
  }
  static std::string Texte(CDialogUser& u, int id) { return u.Dialog().GetDlgItemText(id); }
  static bool Visible(CDialogUser& u, int id) { return u.Dialog().GetDlgItem(id)->IsShown(); }
  zuzevitest::CModule module;
};

void Photographier(wxWindow& fenetre, const std::string& nom) {
  const char* dossier = std::getenv("NUV_SCREENSHOT_DIR");
  if (!dossier || !*dossier) return;
  // The toolkit draws on its frame clock: give it a few frames.
  fenetre.Refresh();
  fenetre.Update();
  // The condition is never true, so this is a plain wait for the full limit while events keep
  // being handled.
  nuvtest::PumpUntil([] { return false; }, 400);
  wxClientDC dc(&fenetre);
  const wxSize taille = fenetre.GetClientSize();
  wxBitmap image(taille);
  wxMemoryDC memoire(image);
  memoire.Blit(0, 0, taille.x, taille.y, &dc, 0, 0);
  // The bitmap has to be taken out of the memory DC before it is saved; wxWidgets does not allow
  // other use of it while it is selected.
  memoire.SelectObject(wxNullBitmap);
  EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(std::string(dossier) + "/" + nom + ".png"), wxBITMAP_TYPE_PNG));
}

}  // namespace

TEST_F(ColonnageFenetre, GeneratesScrollsToTheLastPageAndSaves) {
  Enquete(30);
  ASSERT_TRUE(Executer([](CDialogUser& u) {
    auto* barre = u.Dialog().Item<wxScrollBar>(kVscScroll);
    ASSERT_NE(barre, nullptr);
    EXPECT_TRUE(barre->IsShown());
    // Twelve rows show at a time, so 30 questions leave 30 - 12 = 18 scroll positions after the
    // first.
    EXPECT_EQ(barre->GetRange() - barre->GetThumbSize(), 18);
    EXPECT_EQ(Texte(u, kLblQuestion), "Q1");
    // Nothing is exported yet, and a row's boxes show only while its export box is ticked.
    EXPECT_FALSE(Visible(u, kTxtDebut));
    u.Click(kCmdGenerer);
    // Closed questions 1 wide, numeric ones 10 (the options' default).
    EXPECT_TRUE(u.Dialog().Item<wxCheckBox>(kChkExporte)->GetValue());
    // Q1 takes column 1 alone, so Q2 starts at 2 and runs for ten columns.
    EXPECT_EQ(Texte(u, kTxtDebut), "1");
    EXPECT_EQ(Texte(u, kTxtDebut + 1), "2");
    EXPECT_EQ(Texte(u, kTxtLongueur + 1), "10");
    EXPECT_TRUE(Visible(u, kTxtDebut + 1));
    // Dark green marks an accepted value; the overlap test meets the dark red of a refused one.
    EXPECT_EQ(u.Dialog().GetDlgItem(kTxtLongueur + 1)->GetForegroundColour(), wxColour(0, 127, 0));
    EXPECT_EQ(u.Dialog().GetDlgItem(kTxtDebut + 1)->GetForegroundColour(), wxColour(0, 127, 0));
    // Only closed questions can be coded in binary.
    EXPECT_TRUE(u.Dialog().GetDlgItem(kChkBinaire)->IsEnabled());
    EXPECT_FALSE(u.Dialog().GetDlgItem(kChkBinaire + 1)->IsEnabled());
    Photographier(*u.Dialog().GetSafeHwnd(), "zuzevi-column-layout");
    // A click at the bottom of the bar takes it to the last page.
    const wxRect r = barre->GetScreenRect();
    wxUIActionSimulator sim;
    // Three pixels above the lower edge still falls on the bar itself.
    sim.MouseMove(r.x + r.width / 2, r.y + r.height - 3);
    sim.MouseClick();
    // The simulated click comes back through the event queue, so both the thumb and the row
    // captions are waited for instead of read at once.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return barre->GetThumbPosition() == 18; }, 5000))
        << barre->GetThumbPosition();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return Texte(u, kLblQuestion) == "Q19"; }, 5000));
    EXPECT_EQ(Texte(u, kLblQuestion + 11), "Q30");
    // Q30 is the twelfth row of the last page. Before it lie 15 closed questions of 1 column and
    // 14 numeric ones of 10, which is 155 columns, so it starts at 156.
    EXPECT_EQ(Texte(u, kTxtDebut + 11), std::to_string(15 * 1 + 14 * 10 + 1));
    u.Click(IDOK);
  }));
  std::vector<ColonnageQuestion> c;
  std::int16_t n = 0;
  ASSERT_TRUE(ChargerColonnage(c, n));
  ASSERT_EQ(n, 30);
  // The list counts from 0, so index 29 is Q30.
  EXPECT_TRUE(c[29].EstExporte);
  EXPECT_EQ(c[29].Debut, 156);
  EXPECT_EQ(c[29].Longueur, 10);
}

TEST_F(ColonnageFenetre, AnOverlapIsRefusedAndCancelSavesNothing) {
  Enquete(3);
  EXPECT_FALSE(Executer([](CDialogUser& u) {
    // Three questions fit in the twelve rows: the bar is hidden and so is the fourth row.
    EXPECT_FALSE(u.Dialog().Item<wxScrollBar>(kVscScroll)->IsShown());
    EXPECT_FALSE(Visible(u, kLblQuestion + 3));
    u.Click(kCmdGenerer);
    // Q2 is moved onto column 1, which Q1 holds. The box stays green because each number is valid
    // by itself; the clash is only found by Ok.
    Taper(u, kTxtDebut + 1, "1");
    EXPECT_EQ(Texte(u, kTxtDebut + 1), "1");
    EXPECT_EQ(u.Dialog().GetDlgItem(kTxtDebut + 1)->GetForegroundColour(), wxColour(0, 127, 0));
    // Only closed questions can be coded in binary.
    EXPECT_TRUE(u.Dialog().GetDlgItem(kChkBinaire)->IsEnabled());
    EXPECT_FALSE(u.Dialog().GetDlgItem(kChkBinaire + 1)->IsEnabled());
    // The answer must be queued before the click that raises the message. Its text names the
    // column, 1, and then the two questions that meet there.
    nuvtest::Prompter().AnswerMessage(
        IDOK, FormaterTexteRessource(1860, {{"|1", 1.0}, {"|2", std::string("Q1")}, {"|3", std::string("Q2")}}));
    u.Click(IDOK);
    // A refused layout leaves the window open so that the user can correct it.
    EXPECT_TRUE(u.Dialog().IsOpen());
    // A length of 0 is red and not kept; the binary box leaves the length.
    Taper(u, kTxtLongueur + 2, "0");
    EXPECT_EQ(u.Dialog().GetDlgItem(kTxtLongueur + 2)->GetForegroundColour(), wxColour(127, 0, 0));
    u.Click(kChkBinaire + 2);
    EXPECT_TRUE(u.Dialog().Item<wxCheckBox>(kChkBinaire + 2)->GetValue());
    // Unticking hides the row's boxes.
    u.Click(kChkExporte);
    EXPECT_FALSE(Visible(u, kTxtDebut));
    EXPECT_FALSE(Visible(u, kChkBinaire));
    u.Click(IDCANCEL);
  }));
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  // The base was created without any layout, so a single row here would mean that Cancel had
  // written something.
  jet::Recordset rs = base.OpenRecordset("SELECT * FROM [Questionnaire] WHERE [ExpDebut] IS NOT NULL");
  EXPECT_TRUE(rs.IsEOF());
}

// Wave 1 of the sample holding the layout NuvraTools saves for its Triple-S
// export (its brand loop exported): Générer and Ok close the window with a
// layout whose brand loop iterations all come before PREFEREE.
TEST_F(ColonnageFenetre, GeneratedAndSavedOverNuvraToolsLayoutOfWave1) {
  CheminBaseEnquete = module.Dossier().File("cafe-wave1.qes");
  // The test works on a copy because both NuvraTools and the window write into the survey file.
  std::filesystem::copy_file(nuvtest::BuildDir() + "samples/cafe-wave1.qes", CheminBaseEnquete);
  {
    CQuestionnaire q;
    ASSERT_TRUE(q.ReadFromQesFormat(CheminBaseEnquete));
    CDataMap map(&q, CheminBaseEnquete, 0);
    map.LoadDefinition();
    // Stores a layout with default options first, so that the window starts from existing columns
    // instead of an empty layout. The block ends before the file is read again below.
    map.Generate(CDataMapOption{});
    ASSERT_TRUE(map.SaveDefinition(true)) << map.GetLastError();
  }
  ASSERT_TRUE(LireQuestionnaire());
  ASSERT_TRUE(Executer([](CDialogUser& u) {
    u.Click(kCmdGenerer);
    u.Click(IDOK);
  }));
  std::vector<ColonnageQuestion> c;
  std::int16_t n = 0;
  ASSERT_TRUE(ChargerColonnage(c, n));
  std::int32_t fin = 0;
  // A question inside a loop has one start per iteration; this call fills Positions with them.
  ASSERT_TRUE(CalculerPositions(c, n, fin));
  std::int32_t preferee = -1, boucle = 0;
  for (std::int16_t i = 0; i < n; ++i) {
    const ColonnageQuestion& e = c[static_cast<std::size_t>(i)];
    const std::string& nom = TabQuestions[static_cast<std::size_t>(e.IndexQuestion)].LibelleCourt;
    if (nom == "PREFEREE") preferee = e.Debut;
    if (nom == "BOUCLEMARQUE" || nom == "SATIS" || nom == "PRIXMARQUE") {
      ASSERT_TRUE(e.EstExporte) << nom;
      // back() on an empty vector is undefined, hence an ASSERT that stops the test and not an
      // EXPECT.
      ASSERT_FALSE(e.Positions.empty()) << nom;
      // Start plus width is the first free column after the last iteration: a start of 40 with
      // width 2 gives 42. The largest of the three questions is kept.
      boucle = std::max(boucle, e.Positions.back() + e.Longueur);
    }
  }
  // The initial -1 would remain if PREFEREE were not found, so this also proves that it was found
  // and placed.
  EXPECT_GT(preferee, 0);
  // Equality is allowed, since `boucle` is already one column past the end of the loop.
  EXPECT_LE(boucle, preferee);
}

TEST_F(ColonnageFenetre, RepackedUntickedAndSaved) {
  Enquete(3);
  ASSERT_TRUE(Executer([](CDialogUser& u) {
    u.Click(kCmdGenerer);
    u.Click(kChkBinaire + 2);
    Taper(u, kTxtDebut + 2, "40");
    u.Click(kChkExporte + 1);
    // Generating gave Q1 column 1, Q2 columns 2 to 11 and Q3 column 12, then Q3 was typed to 40.
    // With Q2 unticked, repacking closes both gaps and Q3 lands on 2.
    u.Click(kCmdAjuster);
    EXPECT_EQ(Texte(u, kTxtDebut + 2), "2");
    EXPECT_EQ(Texte(u, kTxtLongueur + 2), "1");
    u.Click(IDOK);
  }));
  jet::Database base = jet::Database::Open(CheminBaseEnquete);
  jet::Recordset rs = base.OpenRecordset("SELECT * FROM [Questionnaire] ORDER BY [CodeQuestion]");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetField("ExpDebut").ToLong(0), 1);
  rs.MoveNext();
  // An unticked question is saved with nulls in all three columns, not with zeros.
  EXPECT_TRUE(rs.IsNull("ExpDebut"));
  EXPECT_TRUE(rs.IsNull("ExpLongueur"));
  EXPECT_TRUE(rs.IsNull("ExpEspacement"));
  rs.MoveNext();
  EXPECT_EQ(rs.GetField("ExpDebut").ToLong(0), 2);
  // Q3 had its binary box ticked, and that is stored as -1 in ExpEspacement.
  EXPECT_EQ(rs.GetField("ExpEspacement").ToLong(0), -1);
}

TEST_F(ColonnageFenetre, TheMapYesNoOrCancelAndTheOptionsWindow) {
  Enquete(2);
  const std::string map = module.Dossier().File("plan.txt");
  EXPECT_FALSE(Executer([&](CDialogUser& u) {
    auto& p = nuvtest::Prompter();
    u.Click(kCmdGenerer);
    // Answers are queued in the order in which the windows come: the file choice, then the
    // question whether to list the responses.
    p.AnswerFile({map});
    p.AnswerMessage(IDYES, LireTexteRessource(2207));
    u.Click(kCmdMap);
    std::string t;
    ASSERT_TRUE(platform::files::ReadFile(map, t));
    // Yes adds a line with code and label under each closed question. Q2 is numeric and has none.
    EXPECT_EQ(t, "Caption\tStart\tLength\r\nQ1\t1\t1\r\n\t1\tOui\r\n\t2\tNon\r\nQ2\t2\t10\r\n");
    p.AnswerFile({map});
    // The file from the first pass still exists, so a replace question comes between the other
    // two.
    p.AnswerMessage(IDYES);  // replace the file
    p.AnswerMessage(IDNO, LireTexteRessource(2207));
    u.Click(kCmdMap);
    ASSERT_TRUE(platform::files::ReadFile(map, t));
    EXPECT_EQ(t, "Caption\tStart\tLength\r\nQ1\t1\t1\r\nQ2\t2\t10\r\n");
    // With the file gone no replace question comes up, and its absence afterwards proves that
    // Cancel wrote nothing.
    std::filesystem::remove(map);
    p.AnswerFile({map});
    p.AnswerMessage(IDCANCEL, LireTexteRessource(2207));
    u.Click(kCmdMap);
    EXPECT_FALSE(std::filesystem::exists(map));
    // An empty list stands for a cancelled file choice, so no message answer is queued behind it.
    p.AnswerFile({});
    u.Click(kCmdMap);
    p.AnswerDialog(
        [](platform::ui::CModalWindow& w) {
          CDialogUser o(w);
          ASSERT_TRUE(o.Ready());
          o.Click(IDCANCEL);
          o.WaitClosed();
        },
        kOptColonnageDialogue);
    u.Click(kCmdOption);
    // The options window was modal over this one, so it has to be ready again before it gets the
    // key.
    ASSERT_TRUE(u.Ready());
    u.Key(WXK_ESCAPE);
  }));
}

// Every caption is whole and in French; the grid's headers fit their columns.
TEST_F(ColonnageFenetre, CaptionsAreWholeAndInFrench) {
  Enquete(2);
  EXPECT_FALSE(Executer([&](CDialogUser& u) {
    for (wxWindow* c : u.Dialog().GetSafeHwnd()->GetChildren()) {
      // Text boxes are left out because their content is data and may be longer than the box.
      if (!c->IsShown() || c->GetLabel().empty() || dynamic_cast<wxTextCtrl*>(c)) continue;
      // The ampersand of a shortcut is not drawn as a character, so it must not count in the
      // width.
      const wxString texte = wxStripMenuCodes(c->GetLabel());
      // Buttons need some room for their border on top of the text.
      const int marge = dynamic_cast<wxButton*>(c) ? 8 : 0;
      EXPECT_LE(c->GetTextExtent(texte).x + marge, c->GetSize().x) << texte;
      EXPECT_EQ(texte.Find("map"), wxNOT_FOUND) << texte;
    }
    EXPECT_EQ(u.Dialog().GetDlgItemText(kCmdMap), "E&xporter le plan");
    nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "zuzevi-column-layout");
    u.Click(IDCANCEL);
  }));
}
