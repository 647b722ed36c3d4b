/*
 * Puts three kinds of question to the coder through modal boxes, each a local class wrapped by a
 * free function. The function builds the box, runs DoModal and reads the public result fields only
 * after IDOK, so a cancelled box hands nothing back. The two entry boxes check what was typed
 * before they close, and a refused value brings a warning and returns to the field. The spelling
 * box also talks to the DeZeza library, which holds the change-all and ignore-all words from one
 * box to the next.
 */
#include "oldtools/coding/DialoguesCodage.h"

#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <vector>

#include "oldtools/coding/DeZeza.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Textes.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

// Cuts spaces only, not tabs or line ends, and keeps the inner ones: "  ab c " starts at 2, ends
// at 5 and gives "ab c". A blank text returns early, so the length below is computed only when a
// character was found.
std::string SansEspaces(const std::string& s) {
  const auto debut = s.find_first_not_of(' ');
  if (debut == std::string::npos) return {};
  return s.substr(debut, s.find_last_not_of(' ') - debut + 1);
}

void Avertir(const std::string& texte, unsigned icone = MB_ICONEXCLAMATION) {
  ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | icone);
}

// Both names are stored before EndDialog, since DemanderCodageOuverte reads them from the object
// once the box has closed.
class CCodageOuverte : public ui::CDialog {
 public:
  explicit CCodageOuverte(const std::string& libelleLong)
      : CDialog({kCodageOuverteDialogue,
                 LireTexteRessource(1879),
                 240,
                 118,
                 false,
                 false,
                 {{ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1881), 7, 9, 60, 10},
                  {kTxtRaccourci, ui::CtrlKind::Edit, "", 70, 7, 163, 12},
                  {ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1880), 7, 26, 226, 10},
                  {kTxtLibelleLong, ui::CtrlKind::Edit, libelleLong, 7, 38, 226, 52,
                   ui::kCtrlMultiLine},
                  {IDOK, ui::CtrlKind::Button, LireTexteRessource(505), 126, 97, 50, 14},
                  {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(504), 183, 97, 50, 14}}}) {}
  std::string m_court, m_long;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    if (auto* court = Item<wxTextCtrl>(kTxtRaccourci)) court->SetMaxLength(50);
    return true;
  }
  // The box stays open until the short name holds something other than spaces. A long label left
  // blank takes the short name, so both results are non-empty after IDOK.
  void OnOK() override {
    const std::string court = SansEspaces(GetDlgItemText(kTxtRaccourci));
    if (court.empty()) {
      Avertir(LireTexteRessource(1883));
      GotoDlgCtrl(kTxtRaccourci);
      return;
    }
    m_court = court;
    m_long = SansEspaces(GetDlgItemText(kTxtLibelleLong));
    if (m_long.empty()) m_long = court;
    EndDialog(IDOK);
  }
};

// The current number is shown first, and a result is accepted only from 1 to m_maximum.
class CNroIntvw : public ui::CDialog {
 public:
  CNroIntvw(std::int32_t courant, std::int32_t maximum)
      : CDialog({kNroIntvwDialogue,
                 LireTexteRessource(1110),
                 170,
                 50,
                 false,
                 false,
                 {{ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1111), 7, 9, 70, 10},
                  {kTxtNro, ui::CtrlKind::Edit, std::to_string(courant), 80, 7, 83, 12},
                  {IDOK, ui::CtrlKind::Button, LireTexteRessource(505), 56, 29, 50, 14,
                   ui::kCtrlDefault},
                  {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(504), 113, 29, 50, 14}}}),
        m_maximum(maximum) {}
  std::int32_t m_numero = 0;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* zone = Item<wxTextCtrl>(kTxtNro);
    zone->Bind(wxEVT_SET_FOCUS, [zone](wxFocusEvent& e) {
      // The selection is deferred with CallAfter so that it comes after the control's own focus
      // handling, which could otherwise undo it. The whole number is then replaced by the first
      // digit typed.
      zone->CallAfter([zone] { zone->SelectAll(); });
      e.Skip();
    });
    return true;
  }
  void OnOK() override {
    const std::string t = SansEspaces(GetDlgItemText(kTxtNro));
    // Stays -1, and so out of range, unless the text is made of digits alone.
    long long n = -1;
    // Ten digits at most keep std::stoll from throwing: 9999999999 fits a long long. It is then
    // refused by the range test, before the cast to 32 bits. A sign, a decimal point or an inner
    // space is refused as well.
    if (!t.empty() && t.size() <= 10 && t.find_first_not_of("0123456789") == std::string::npos)
      n = std::stoll(t);
    if (n < 1 || n > m_maximum) {
      Avertir(FormaterTexteRessource(1113, {{"|1", static_cast<double>(m_maximum)}}));
      GotoDlgCtrl(kTxtNro);
      return;
    }
    m_numero = static_cast<std::int32_t>(n);
    EndDialog(IDOK);
  }

 private:
  std::int32_t m_maximum;
};

// Each way of answering ends in Repondre, which fills m_reponse and closes with IDOK. Ignoring or
// adding answers with the word itself, so the caller can replace the word in every case without
// knowing which button was used.
class CSpellErreur : public ui::CDialog {
 public:
  CSpellErreur(const std::string& mot, const std::string& suggestions)
      : CDialog({kSpellErreurDialogue,
                 LireTexteRessource(567),
                 250,
                 130,
                 false,
                 false,
                 {{ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(572), 7, 9, 60, 10},
                  {kTxtMot, ui::CtrlKind::Edit, mot, 70, 7, 110, 12, ui::kCtrlReadOnly},
                  {kTxtCorrige, ui::CtrlKind::Edit, "", 7, 25, 173, 12},
                  {kLstMot, ui::CtrlKind::ListBox, "", 7, 42, 173, 81},
                  {kCmdChanger, ui::CtrlKind::Button, LireTexteRessource(556), 186, 7, 57, 14},
                  {kCmdChangerTous, ui::CtrlKind::Button, LireTexteRessource(569), 186, 25, 57, 14},
                  {kCmdIgnorer, ui::CtrlKind::Button, LireTexteRessource(571), 186, 43, 57, 14},
                  {kCmdIgnorerTous, ui::CtrlKind::Button, LireTexteRessource(570), 186, 61, 57, 14},
                  {kCmdAjouter, ui::CtrlKind::Button, LireTexteRessource(568), 186, 79, 57, 14},
                  {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(522), 186, 109, 57, 14}}}),
        m_mot(mot),
        m_suggestions(suggestions) {
    MapCommand(kCmdChanger, [this] { Changer(false); });
    MapCommand(kCmdChangerTous, [this] { Changer(true); });
    MapCommand(kCmdIgnorer, [this] { Repondre(m_mot); });
    MapCommand(kCmdIgnorerTous, [this] {
      // The library must learn the word before the box closes, as the caller resumes its search
      // right afterwards.
      dezeza::SPLIgnorerTous(m_mot);
      Repondre(m_mot);
    });
    MapCommand(kCmdAjouter, [this] {
      // A list that cannot be written brings a warning, but the word is still accepted for this
      // run, so the box closes either way.
      AjouterMotDictionnaire(m_mot);
      Repondre(m_mot);
    });
    MapCommand(kLstMot, [this] { CopierSuggestion(); });
  }
  std::string m_reponse;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* liste = Item<wxListBox>(kLstMot);
    std::int16_t n = 0;
    std::vector<std::string> parties;
    // The suggestions come as one string with a zero character after each. Blank parts are
    // dropped, so an empty piece after the last zero never becomes a row.
    DecouperChaine(m_suggestions, std::string(1, '\0'), n, parties);
    for (int i = 0; i < n; ++i) {
      const std::string s = SansEspaces(parties[static_cast<std::size_t>(i)]);
      if (!s.empty()) m_liste.push_back(s);
    }
    // Rows are added in the order of m_liste, which lets CopierSuggestion use the row number as an
    // index.
    for (const std::string& s : m_liste) liste->Append(wxString::FromUTF8(s));
    if (m_liste.empty()) {
      // This row is a message and has no counterpart in m_liste.
      liste->Append(wxString::FromUTF8(LireTexteRessource(575)));
    } else {
      // The first suggestion is copied by hand because SetSelection sends no selection event in
      // wxWidgets.
      liste->SetSelection(0);
      CopierSuggestion();
    }
    liste->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
      CopierSuggestion();
      Changer(false);
    });
    GotoDlgCtrl(kTxtCorrige);
    // False, by the MFC convention, tells the dialog that the focus has already been placed.
    return false;
  }

 private:
  void CopierSuggestion() {
    const int s = Item<wxListBox>(kLstMot)->GetSelection();
    // The "no suggestion" entry is not a word.
    if (s == wxNOT_FOUND || m_liste.empty()) return;
    SetDlgItemText(kTxtCorrige, m_liste[static_cast<std::size_t>(s)]);
  }
  // The correction is itself checked first. Either non-zero result, an unknown word or one
  // registered for change-all, asks for a confirmation, and anything but Yes leaves the box open
  // with the text as typed.
  void Changer(bool tous) {
    const std::string correction = GetDlgItemText(kTxtCorrige);
    std::string mot, suggestions;
    std::int32_t position = 0, longueur = 0;
    if (dezeza::SPLVerifier(correction, mot, position, longueur, suggestions) != 0 &&
        ui::Prompter().MessageBox(LireTexteRessource(574), ui::AppTitle(),
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    // Registered only once the correction is confirmed; later occurrences then come back from
    // SPLVerifier as result 2, with no box.
    if (tous) dezeza::SPLChangerTous(m_mot, correction);
    Repondre(correction);
  }
  void Repondre(const std::string& reponse) {
    m_reponse = reponse;
    EndDialog(IDOK);
  }

  std::string m_mot, m_suggestions;
  std::vector<std::string> m_liste;
};

}  // namespace

std::optional<std::pair<std::string, std::string>> DemanderCodageOuverte(
    const std::string& libelleLong) {
  CCodageOuverte dlg(libelleLong);
  if (dlg.DoModal() != IDOK) return std::nullopt;
  return std::make_pair(dlg.m_court, dlg.m_long);
}

std::optional<std::int32_t> DemanderNroInterview(std::int32_t courant, std::int32_t maximum) {
  CNroIntvw dlg(courant, maximum);
  if (dlg.DoModal() != IDOK) return std::nullopt;
  return dlg.m_numero;
}

// `remplacement` is written only on true; a cancelled box leaves the caller's string as it was.
bool AfficherErreurOrthographe(const std::string& mot, const std::string& suggestions,
                               std::string& remplacement) {
  CSpellErreur dlg(mot, suggestions);
  if (dlg.DoModal() != IDOK) return false;
  remplacement = dlg.m_reponse;
  return true;
}

// Only -1 means that the list was written. The warning names the list's path so that the user can
// see which file refused the word.
void AjouterMotDictionnaire(const std::string& mot) {
  if (dezeza::SPLAjouterDictionnaire(mot) != -1)
    Avertir("Le mot « " + mot + " » n'a pas pu être écrit dans " + dezeza::SPLListePersonnelle() +
            ".");
}

}  // namespace zuzevi
