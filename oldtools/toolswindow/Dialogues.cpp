/*
 * Three modal dialogs and the functions that run them, with the shared Echange record carrying
 * input and results. The prompt dialog reads Echange while it is constructed, so its fields must
 * be filled beforehand. The replacement dialog edits Echange.TabSelection in place as the user
 * clicks, and the caller's vector receives a copy after confirmation. In all three, a DoModal
 * result other than IDOK is turned into a cancel by the calling function.
 */
#include "oldtools/toolswindow/Dialogues.h"

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <string>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/AnalyseReponses.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessagePump.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

// Repairs levels that jump: a row may be at most one deeper than the row before, otherwise it
// falls back to level 1. The corrected level is what the next row is measured against, so levels
// 1, 2, 4, 3 are shown as 1, 2, 1, 1.
wxString TexteOutline(std::int16_t i, std::int16_t& precedent) {
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(i)];
  std::int16_t indent = q.Indent;
  if (indent < 1 || indent > precedent + 1) indent = 1;
  precedent = indent;
  return wxString(' ', static_cast<std::size_t>(4 * (indent - 1))) + wxString::FromUTF8(q.LibelleCourt);
}

class CSel1Question : public ui::CDialog {
 public:
  explicit CSel1Question(std::int32_t legende)
      : CDialog({kSel1QuestionDialogue,
                 LireTexteRessource(legende),
                 200,
                 200,
                 false,
                 false,
                 {{kLstUneQuestion, ui::CtrlKind::ListBox, "", 7, 7, 186, 160},
                  {IDOK, ui::CtrlKind::Button, LireTexteRessource(505), 86, 178, 50, 14, ui::kCtrlDefault},
                  {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(504), 143, 178, 50, 14}}}) {}

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* liste = Item<wxListBox>(kLstUneQuestion);
    std::int16_t precedent = 0;
    // No question is skipped, so the row number is the question index that OnOK stores. Starting
    // precedent at 0 forces the first row to level 1.
    for (std::int16_t i = 0; i < NbQuestions; ++i) liste->Append(TexteOutline(i, precedent));
    liste->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOK(); });
    return true;
  }
  void OnOK() override {
    const int s = Item<wxListBox>(kLstUneQuestion)->GetSelection();
    // Without a selected row the dialog stays open and Echange is not touched.
    if (s == wxNOT_FOUND) return;
    Echange.RetourDialogue = kVrai;
    Echange.ValeurDialogue = static_cast<std::int32_t>(s);
    EndDialog(IDOK);
  }
};

class CSaisirChaine : public ui::CDialog {
 public:
  CSaisirChaine()
      : CDialog({kSaisirChaineDialogue,
                 "Nuvra",
                 220,
                 70,
                 false,
                 false,
                 {{ui::IDC_STATIC, ui::CtrlKind::Static, Echange.SaisieMessage, 7, 7, 206, 18},
                  {kTxtChaine, ui::CtrlKind::Edit, Echange.SaisieValeur, 7, 28, 206, 12},
                  {IDOK, ui::CtrlKind::Button, "&Ok", 106, 49, 50, 14, ui::kCtrlDefault},
                  {IDCANCEL, ui::CtrlKind::Button, "&Annuler", 163, 49, 50, 14}}}) {}
  // Filled when OK accepts the text; AfficherSaisirChaine reads it after DoModal returns.
  std::string m_texte;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* zone = Item<wxTextCtrl>(kTxtChaine);
    // The selection is postponed with CallAfter until the focus event has been handled, since the
    // control's own focus handling could otherwise undo it. Skip lets that native handling run.
    zone->Bind(wxEVT_SET_FOCUS, [zone](wxFocusEvent& e) {
      if (!zone->IsEmpty()) zone->CallAfter([zone] { zone->SelectAll(); });
      e.Skip();
    });
    return true;
  }
  void OnOK() override {
    const std::string texte = GetDlgItemText(kTxtChaine);
    // An empty or all-blank text is refused without a word.
    if (texte.find_first_not_of(' ') == std::string::npos) return;
    // Kept with its outer spaces: " ab " remains four characters.
    m_texte = texte;
    EndDialog(IDOK);
  }
};

// Echange.TabSelection runs parallel to valeurs and lignes: entry r is the current replacement for
// the value on row r. The radio buttons and the combo show and change the entry of the selected
// row, so moving between rows loses no choice.
class CRemplacer : public ui::CDialog {
 public:
  explicit CRemplacer(const AnomaliesQuestion& a)
      : CDialog({kRemplacerDialogue,
                 LireTexteRessource(1810),
                 300,
                 190,
                 false,
                 false,
                 {{kLblQuestionRemplacer, ui::CtrlKind::Static, LireTexteRessource(1816), 7, 7, 286, 10},
                  {ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(1818), 7, 20, 286, 10},
                  {kLstReponse, ui::CtrlKind::ListBox, "", 7, 32, 286, 70},
                  {kOptModalite, ui::CtrlKind::RadioButton, LireTexteRessource(1812), 7, 108, 140, 10, ui::kCtrlGroup},
                  {kCmbModalite, ui::CtrlKind::DropList, "", 150, 106, 143, 80},
                  {kOptNonInterroge, ui::CtrlKind::RadioButton, LireTexteRessource(1813), 7, 122, 200, 10},
                  {kOptNonReponse, ui::CtrlKind::RadioButton, LireTexteRessource(1814), 7, 136, 200, 10},
                  {kOptRien, ui::CtrlKind::RadioButton, LireTexteRessource(1815), 7, 150, 200, 10},
                  {IDOK, ui::CtrlKind::Button, LireTexteRessource(505), 186, 170, 50, 14, ui::kCtrlDefault},
                  {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(522), 243, 170, 50, 14}}}),
        m_a(a) {
    MapCommand(kLstReponse, [this] { MontrerChoix(); });
    MapCommand(kOptModalite, [this] { Option(kOptModalite); });
    MapCommand(kOptNonInterroge, [this] { Option(kOptNonInterroge); });
    MapCommand(kOptNonReponse, [this] { Option(kOptNonReponse); });
    MapCommand(kOptRien, [this] { Option(kOptRien); });
    // The combo is filled from libellesValides, so its position m is also the position in
    // codesValides; the two vectors must stay parallel.
    MapCommand(kCmbModalite, [this] {
      const int r = Ligne(), m = Item<wxChoice>(kCmbModalite)->GetSelection();
      if (r >= 0 && m != wxNOT_FOUND) Entree(r) = m_a.codesValides[static_cast<std::size_t>(m)];
    });
  }

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // With no valid question index the label keeps text 1816 from the template.
    if (m_a.question >= 0 && m_a.question < NbQuestions) {
      const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(m_a.question)];
      SetDlgItemText(kLblQuestionRemplacer, q.LibelleLong.empty() ? q.LibelleCourt : q.LibelleLong);
    }
    auto* combo = Item<wxChoice>(kCmbModalite);
    for (const std::string& l : m_a.libellesValides) combo->Append(wxString::FromUTF8(l));
    auto* liste = Item<wxListBox>(kLstReponse);
    for (const std::string& l : m_a.lignes) liste->Append(wxString::FromUTF8(l));
    // Must come before MontrerChoix, which reads TabSelection through Entree. Starting from the
    // values themselves makes every row begin as "no change".
    Echange.TabSelection = m_a.valeurs;
    if (!m_a.valeurs.empty()) {
      liste->SetSelection(0);
      MontrerChoix();
    }
    return true;
  }
  void OnOK() override {
    Echange.RetourDialogue = kVrai;
    EndDialog(IDOK);
  }

 private:
  // Gives wxNOT_FOUND (-1) when no row is selected; callers test for that before using Entree,
  // which does not check its index.
  int Ligne() const { return Item<wxListBox>(kLstReponse)->GetSelection(); }
  std::int32_t& Entree(int r) { return Echange.TabSelection[static_cast<std::size_t>(r)]; }

  // Derives the option from the stored entry. The comparison with the original value comes first,
  // so a value that is itself -1 or -2 shows as unchanged. For an original value of 12, an entry
  // of 12 selects kOptRien, -2 selects kOptNonInterroge and 3 selects kOptModalite.
  void MontrerChoix() {
    const int r = Ligne();
    if (r < 0) return;
    const std::int32_t v = Entree(r);
    const int option = v == m_a.valeurs[static_cast<std::size_t>(r)] ? kOptRien
                       : v == -2                                    ? kOptNonInterroge
                       : v == -1                                    ? kOptNonReponse
                                                                    : kOptModalite;
    // SetValue sends no command event, so Option is called explicitly to bring the combo into
    // line.
    Item<wxRadioButton>(option)->SetValue(true);
    Option(option);
    if (option != kOptModalite) return;
    // Has to follow Option, which empties the combo's selection.
    for (std::size_t m = 0; m < m_a.codesValides.size(); ++m)
      if (m_a.codesValides[m] == v) {
        Item<wxChoice>(kCmbModalite)->SetSelection(static_cast<int>(m));
        break;
      }
  }

  // For kOptModalite this only enables the combo: the entry keeps its value until a combo item is
  // picked, which also lets MontrerChoix call it without losing the stored code. The other options
  // write the entry at once.
  void Option(int option) {
    auto* combo = Item<wxChoice>(kCmbModalite);
    combo->SetSelection(wxNOT_FOUND);
    combo->Enable(option == kOptModalite);
    const int r = Ligne();
    if (option == kOptModalite || r < 0) return;
    Entree(r) = option == kOptNonInterroge ? -2
                : option == kOptNonReponse ? -1
                                           : m_a.valeurs[static_cast<std::size_t>(r)];
  }

  // A reference, not a copy: the anomalies must outlive the dialog.
  const AnomaliesQuestion& m_a;
};

}  // namespace

// A cancel changes RetourDialogue alone; ValeurDialogue keeps what it held, so test RetourDialogue
// first.
void AfficherSelectionUneQuestion(std::int32_t legende) {
  CSel1Question dlg(legende);
  if (dlg.DoModal() != IDOK) Echange.RetourDialogue = kFaux;
}

// SaisieMessage is both the prompt and the result, so it has to be set again before each call.
bool AfficherSaisirChaine() {
  CSaisirChaine dlg;
  if (dlg.DoModal() != IDOK) {
    Echange.SaisieMessage = "False";
    return false;
  }
  Echange.SaisieMessage = "True";
  Echange.SaisieValeur = dlg.m_texte;
  return true;
}

bool AfficherRemplacer(const AnomaliesQuestion& anomalies, std::vector<std::int32_t>& remplacements) {
  CRemplacer dlg(anomalies);
  if (dlg.DoModal() != IDOK) {
    Echange.RetourDialogue = kFaux;
    return false;
  }
  // One entry per value in the same order, unchanged values included, which is the pairing
  // RemplacerAnomalies expects. On a cancel the caller's vector is left as it was.
  remplacements = Echange.TabSelection;
  return true;
}

}  // namespace zuzevi
