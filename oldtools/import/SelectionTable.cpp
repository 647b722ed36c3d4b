/*
 * Lists the tables and queries of an Access database and lets the user pick one by name. The
 * dialog keeps the list in m_elements and shows it in the list box in the same order, so a list
 * position is also an index into the vector. Ticking a box rebuilds both, selecting an item copies
 * its name to the edit box, and OK looks the typed name up in m_elements. ChoisirTableAccess
 * copies the result out only after IDOK.
 */
#include "oldtools/import/SelectionTable.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/toplevel.h>

#include <exception>

#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"

namespace zuzevi {

namespace ui = platform::ui;

// Engine exceptions stop here and become false with the source name in front of the message. The
// list is emptied first, so a new call never adds to an earlier result.
bool ListerTablesRequetes(const std::string& source, bool tables, bool requetes, std::vector<ElementBase>& elements,
                          std::string& erreur) {
  elements.clear();
  try {
    platform::jet::Database b = platform::jet::Database::Open(source, true);
    // A name shorter than four characters compares unequal to "MSys" and is kept. Tables go in
    // before queries, an order OnOK depends on when names coincide.
    if (tables)
      for (const std::string& t : b.TableNames(true))
        if (t.compare(0, 4, "MSys") != 0) elements.push_back({t, false});
    if (requetes)
      for (const std::string& q : b.QueryNames()) elements.push_back({q, true});
    return true;
  } catch (const std::exception& e) {
    erreur = "« " + source + " » : " + e.what();
    return false;
  }
}

namespace {

ui::CDialogTemplate Modele() {
  return {kSelTableDialogue,
          LireTexteRessource(1820),
          200,
          150,
          false,
          false,
          {{kChkRequete, ui::CtrlKind::CheckBox, LireTexteRessource(1822), 7, 7, 80, 10},
           {kChkTable, ui::CtrlKind::CheckBox, LireTexteRessource(1823), 95, 7, 80, 10},
           {ui::IDC_STATIC, ui::CtrlKind::Static, LireTexteRessource(2249), 7, 22, 130, 8},
           {kOutBase, ui::CtrlKind::ListBox, "", 7, 32, 130, 90},
           {kTxtTable, ui::CtrlKind::Edit, "", 7, 127, 130, 12},
           {IDOK, ui::CtrlKind::Button, LireTexteRessource(523), 143, 32, 50, 14, ui::kCtrlDefault},
           {IDCANCEL, ui::CtrlKind::Button, LireTexteRessource(522), 143, 50, 50, 14}}};
}

class CSelTable : public ui::CDialog {
 public:
  explicit CSelTable(std::string source) : CDialog(Modele()), m_source(std::move(source)) {
    MapCommand(kChkRequete, [this] { Remplir(); });
    MapCommand(kChkTable, [this] { Remplir(); });
    MapCommand(kOutBase, [this] { Selectionner(); });
  }
  std::string m_nom;
  bool m_requete = false;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // Remplir reads both boxes, so they are ticked first; wxCheckBox::SetValue raises no event,
    // hence the explicit call below.
    Item<wxCheckBox>(kChkRequete)->SetValue(true);
    Item<wxCheckBox>(kChkTable)->SetValue(true);
    if (auto* f = dynamic_cast<wxTopLevelWindow*>(GetSafeHwnd())) f->CentreOnScreen();
    Item<wxListBox>(kOutBase)->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { SendCommand(IDOK); });
    Remplir();
    return true;
  }

  // Only the elements currently listed are searched, ignoring case: "clients" finds "Clients", and
  // m_nom keeps "clients". If a table and a query share a name, the table wins because it comes
  // first. A blank or unknown name shows a message and leaves the dialog open.
  void OnOK() override {
    const std::string nom = GetDlgItemText(kTxtTable);
    auto message = [](std::int32_t texte) {
      ui::Prompter().MessageBox(LireTexteRessource(texte), ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    };
    if (nom.find_first_not_of(' ') == std::string::npos) return message(1826);
    const std::string cherche = Majuscules(nom);
    for (const ElementBase& e : m_elements)
      if (Majuscules(e.nom) == cherche) {
        m_nom = nom;
        m_requete = e.requete;
        EndDialog(IDOK);
        return;
      }
    message(1827);
  }

 private:
  // Reads the database again at each change of a box. When that fails, the list box stays empty
  // and the name already typed is kept.
  void Remplir() {
    auto* liste = Item<wxListBox>(kOutBase);
    liste->Clear();
    std::string erreur;
    if (!ListerTablesRequetes(m_source, Item<wxCheckBox>(kChkTable)->GetValue(),
                              Item<wxCheckBox>(kChkRequete)->GetValue(), m_elements, erreur)) {
      ui::Prompter().MessageBox(erreur, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    for (const ElementBase& e : m_elements) liste->Append(wxString::FromUTF8(e.nom));
  }
  void Selectionner() {
    // wxListBox gives -1 when nothing is selected, which the lower bound rejects before the cast
    // to an unsigned index.
    const int i = Item<wxListBox>(kOutBase)->GetSelection();
    if (i >= 0 && static_cast<std::size_t>(i) < m_elements.size())
      SetDlgItemText(kTxtTable, m_elements[static_cast<std::size_t>(i)].nom);
  }

  std::string m_source;
  std::vector<ElementBase> m_elements;
};

}  // namespace

bool ChoisirTableAccess(const std::string& source, std::string& nom, bool& estRequete) {
  CSelTable dlg(source);
  if (dlg.DoModal() != IDOK) return false;
  nom = dlg.m_nom;
  estRequete = dlg.m_requete;
  return true;
}

}  // namespace zuzevi
