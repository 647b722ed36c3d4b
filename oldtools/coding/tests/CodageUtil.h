// What the coding windows' GUI tests share: clicks on list entries, and the
// small dictionary of the fixtures.
#pragma once

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include <functional>

#include "oldtools/coding/DeZeza.h"
#include "oldtools/coding/Orthographe.h"
#include "oldtools/coding/tests/Dictionnaire.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

namespace zuzevitest {

// Where entry n of a list is on the screen (found by hit tests).
inline wxPoint PointEntree(wxListBox& liste, int n) {
  const wxSize s = liste.GetClientSize();
  for (int y = 1; y < s.y; ++y)
    if (liste.HitTest(wxPoint(s.x / 3, y)) == n)
      return liste.ClientToScreen(wxPoint(s.x / 3, y + 3));
  return wxPoint(-1, -1);
}

// A real click (or double click) on entry n.
inline void CliquerEntree(wxListBox& liste, int n, bool double_ = false) {
  // An entry out of view is scrolled to; GTK scrolls smoothly, so the
  // entry's place is taken once it no longer moves.
  wxPoint p = PointEntree(liste, n);
  if (p.x == -1) {
    liste.EnsureVisible(n);
    int calme = 0;
    nuvtest::PumpUntil(
        [&] {
          nuvtest::PumpRounds(2);
          const wxPoint q = PointEntree(liste, n);
          calme = q == p && q.x != -1 ? calme + 1 : 0;
          p = q;
          return calme >= 10;
        },
        3000);
  }
  ASSERT_NE(p.x, -1) << "entry " << n << " not on screen";
  wxUIActionSimulator souris;
  souris.MouseMove(p);
  nuvtest::PumpRounds(3);
  if (double_)
    souris.MouseDblClick();
  else
    souris.MouseClick();
  nuvtest::PumpRounds(5);
}

using Pilote = std::function<void(nuvtest::CDialogUser&)>;

// Answers the next dialog of template `modele` with what `pilote` does.
inline void Repondre(int modele, Pilote pilote) {
  nuvtest::Prompter().AnswerDialog(
      [pilote](platform::ui::CModalWindow& w) {
        nuvtest::CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        pilote(u);
        u.WaitClosed();
      },
      modele);
}

// Tests that hold one skip first when it is absent (ZUZEVI_PASSER_SANS_DICTIONNAIRE).
struct CPetitDictionnaire {
  nuvtest::CTempFolder dossier;
  CPetitDictionnaire() {
    dezeza::SPLDefinirDossier(DossierDictionnaire());
    dezeza::SPLDefinirListePersonnelle(dossier.File("perso.dic"));
    EXPECT_EQ(dezeza::SPLInitialiser(1036), -1);
    dezeza::SPLTerminer();
    zuzevi::OrthographeInitialisee = true;
  }
  ~CPetitDictionnaire() {
    zuzevi::OrthographeInitialisee = false;
    dezeza::SPLDefinirDossier("");
    dezeza::SPLDefinirListePersonnelle("");
  }
};

}  // namespace zuzevitest
