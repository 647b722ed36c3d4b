/*
 * Builds the survey tools window, a menu bar over an outline of the open survey's questions, and
 * routes its commands to the export, import, merge, coding and maintenance functions. The menus
 * come from constant tables, which both the building and the later captioning walk in the same
 * order. A command passes through OnCommande, which checks that it is allowed and keeps its
 * caption as a dialog title, then calls one handler. Handlers talk to the question pickers through
 * the shared Echange record and ask for files through the one m_dialogue. Charger brings captions,
 * menu states and outline up to date, and runs again after commands that may have changed the
 * survey.
 */
#include "oldtools/toolswindow/FenetreOutils.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/vlbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <exception>

#include "nuvsai/Questionnaire.h"
#include "oldtools/coding/DialoguesCodage.h"
#include "oldtools/coding/FenetreCodage.h"
#include "oldtools/export/Colonnage.h"
#include "oldtools/export/ExportAscii.h"
#include "oldtools/export/ExportFixe.h"
#include "oldtools/export/ExportSpad.h"
#include "oldtools/export/ExportSpss.h"
#include "oldtools/export/FenetreColonnage.h"
#include "oldtools/export/ImportFixe.h"
#include "oldtools/import/SelectionSeparateur.h"
#include "oldtools/merge/Fusion.h"
#include "oldtools/merge/Outils.h"
#include "oldtools/saisie/SaisieSimulee.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/MainWindow.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/Alceste.h"
#include "oldtools/toolswindow/AnalyseReponses.h"
#include "oldtools/toolswindow/DialogueSelection.h"
#include "oldtools/toolswindow/Dialogues.h"
#include "oldtools/toolswindow/ExportAccess.h"
#include "oldtools/toolswindow/Maintenance.h"
#include "oldtools/toolswindow/Services.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace ui = platform::ui;

namespace {

// An id below 0 marks a submenu whose entries sit in a table of their own, and an id above 0 is a
// command.
struct EntreeMenu {
  int id;  // 0 a separator
  std::int32_t texte;  // 0 keeps the design caption
  const char* design;
};

// One title of the menu bar. Other methods address titles by their rank in Modele(), so a menu's
// place in that table is part of its meaning.
struct MenuOutils {
  std::int32_t texte;
  const char* design;
  std::vector<EntreeMenu> entrees;
};

// The submenus of the file menu sit behind these ids.
constexpr int kSousMenuImporter = -10, kSousMenuExporter = -11;

// The commands that write to the open survey.
constexpr int kEcrivent[] = {idOutilsCompacter,        idOutilsReparer,        idOutilsImporterFixe,
                             idOutilsSupprimerTous,    idOutilsSupprimerSelection, idOutilsFusionInterviews,
                             idOutilsFusionMasque,     idOutilsFusionMasqueId, idOutilsModifierLC,
                             idOutilsCoderOuverte,     idOutilsInterviewsAleatoires, idOutilsInverserBoucle,
                             idOutilsTransformerBoucle};

// The order is relied on elsewhere: GetMenu(0) must be the file menu, titles 1 to 3 are greyed
// when the survey cannot be opened, and GetMenu(3) must be the one holding idOutilsCoderOuverte.
// Moving or inserting a menu means changing those numbers too.
const std::vector<MenuOutils>& Modele() {
  static const std::vector<MenuOutils> menus = {
      {399, "&Fichier",
       {{idOutilsOuvrir, 401, "&Ouvrir..."},
        {idOutilsCompacter, 1745, "Com&pacter"},
        {idOutilsReparer, 1746, "&Réparer"},
        {0, 0, ""},
        {kSousMenuImporter, 1119, "&Importer"},
        {kSousMenuExporter, 1748, "&Exporter"},
        {idOutilsColonnage, 1753, "&Colonnage"},
        {0, 0, ""},
        {idOutilsQuitter, 407, "&Quitter"}}},
      {410, "&Supprimer",
       {{idOutilsSupprimerTous, 1754, "Supprimer &tous les interviews"},
        {idOutilsSupprimerSelection, 1755, "&Supprimer une &sélection"}}},
      {1756, "F&usion",
       {{idOutilsFusionInterviews, 1757, "&Interviews..."},
        {idOutilsFusionMasque, 1758, "&Masque"},
        {idOutilsFusionMasqueId, 2165, "Masque par &Id"}}},
      {416, "&Outils",
       {{idOutilsAnalyserQuestion, 1759, "Analyser &une question"},
        {idOutilsAnalyserToutes, 1760, "Analyser &toutes les questions"},
        {0, 0, ""},
        {idOutilsModifierLC, 0, "Modifier les libellés courts"},
        {0, 0, ""},
        {idOutilsCoderOuverte, 1761, "&Post coder une question ouverte..."},
        {idOutilsInterviewsAleatoires, 2141, "&Generer des interviews aléatoires"},
        {0, 0, ""},
        {idOutilsInverserBoucle, 2193, "&Inverser boucle question"},
        {idOutilsTransformerBoucle, 2202, "Transformer en &boucle"}}},
      {879, "&?", {{idOutilsAideIndex, 1762, "Rubriques d'aide..."}, {idOutilsAideApropos, 430, "A &propos..."}}},
  };
  return menus;
}

const std::vector<EntreeMenu>& EntreesImporter() {
  static const std::vector<EntreeMenu> e = {{idOutilsImporterFixe, 1747, "Ascii &longueur fixe..."}};
  return e;
}

// TesterOuvertureBase recognises the export submenu by the presence of idOutilsExporterSpad, so
// that entry has to stay in this table and out of the import one.
const std::vector<EntreeMenu>& EntreesExporter() {
  static const std::vector<EntreeMenu> e = {{idOutilsExporterSpad, 1749, "&Spad 3..."},
                                            {idOutilsExporterAscii, 1750, "Ascii &délimité (libellés)..."},
                                            {idOutilsExporterAsciiValeurs, 1763, "Ascii délimité (&valeurs)..."},
                                            {idOutilsExporterFixe, 1747, "Ascii &longueur fixe..."},
                                            {idOutilsExporterAccess, 1751, "Base S&QLite"},
                                            {idOutilsExporterAlceste, 1752, "A&lceste"},
                                            {idOutilsExporterSPSS, 0, "S&PSS"}};
  return e;
}

// The other survey's questions stand in for the open one's while its
// picker is shown.
class CQuestionsPretees {
 public:
  // Construction and destruction perform the same exchange, so the open survey gets its questions
  // back on every way out of the scope, an exception included. A copy would exchange once too
  // often, hence the deleted copies.
  explicit CQuestionsPretees(QuestionnaireAutre& autre) : m_autre(autre) { Echanger(); }
  ~CQuestionsPretees() { Echanger(); }
  CQuestionsPretees(const CQuestionsPretees&) = delete;
  CQuestionsPretees& operator=(const CQuestionsPretees&) = delete;

 private:
  void Echanger() {
    // Table and count change hands together; a count from one survey over the other's table would
    // let loops bounded by NbQuestions run past its end.
    std::swap(TabQuestions, m_autre.questions);
    std::swap(NbQuestions, m_autre.nombre);
  }
  QuestionnaireAutre& m_autre;
};

// A text number of 0 means there is no resource to read, so the design caption is shown as it
// stands, as for "S&PSS".
std::string Libelle(const EntreeMenu& e) { return e.texte ? LireTexteRessource(e.texte) : std::string(e.design); }

// An empty text shows nothing, so callers can pass a result's error on without testing it.
void Avertir(const std::string& texte) {
  if (!texte.empty()) ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

// ValeurDialogue can hold several types. The exports set it to false before showing the picker, so
// if the picker leaves no number there this gives 0, which they treat as a cancel.
std::int16_t NombreChoisi() {
  if (const auto* n = std::get_if<std::int32_t>(&Echange.ValeurDialogue)) return static_cast<std::int16_t>(*n);
  return 0;
}

}  // namespace

// The outline: one line per item, shifted by its indent, with its picture
// (0 closed folder, 1 open folder, 2 leaf) drawn here since the program
// ships no bitmaps for them.
class COutlineQuestions : public wxVListBox {
 public:
  // One line of the outline. The indent counts from 1 for the outermost level, and both the
  // drawing and Outline() subtract 1 from it.
  struct Item {
    wxString texte;
    int indent;
    int picture;
  };
  explicit COutlineQuestions(wxWindow* parent) : wxVListBox(parent, wxID_ANY) {}
  void Vider() {
    m_items.clear();
    SetItemCount(0);
  }
  void Ajouter(Item item) {
    m_items.push_back(std::move(item));
    // The list control asks for lines by number up to this count and OnDrawItem indexes m_items
    // without a check, so the count must follow each change of the vector.
    SetItemCount(m_items.size());
  }
  const std::vector<Item>& Items() const { return m_items; }

 private:
  static constexpr int kRetrait = 18;
  static constexpr int kImage = 16;

  // Pictures 0 and 1 share the closed folder's body, and 1 then gets the flap drawn over it; the
  // leaf returns before any of that.
  static void DessinerImage(wxDC& dc, const wxRect& r, int picture) {
    if (picture == 2) {
      // A leaf: a page with its corner folded.
      dc.SetPen(wxPen(wxColour(80, 80, 80)));
      dc.SetBrush(*wxWHITE_BRUSH);
      wxPoint page[] = {{r.x + 3, r.y + 1}, {r.x + 10, r.y + 1}, {r.x + 13, r.y + 4}, {r.x + 13, r.y + 14}, {r.x + 3, r.y + 14}};
      dc.DrawPolygon(5, page);
      dc.DrawLine(r.x + 10, r.y + 1, r.x + 10, r.y + 4);
      dc.DrawLine(r.x + 10, r.y + 4, r.x + 13, r.y + 4);
      return;
    }
    dc.SetPen(wxPen(wxColour(150, 110, 20)));
    dc.SetBrush(wxBrush(wxColour(240, 200, 80)));
    dc.DrawRectangle(r.x + 1, r.y + 2, 6, 3);  // the tab
    dc.DrawRectangle(r.x + 1, r.y + 4, 14, 10);
    if (picture == 1) {
      // An open folder: its front flap tilted down.
      dc.SetBrush(wxBrush(wxColour(250, 225, 130)));
      wxPoint rabat[] = {{r.x + 4, r.y + 7}, {r.x + 16, r.y + 7}, {r.x + 13, r.y + 14}, {r.x + 1, r.y + 14}};
      dc.DrawPolygon(4, rabat);
    }
  }

  wxCoord OnMeasureItem(size_t) const override {
    // The line must hold the taller of picture and text. With a character height of 13 it is
    // max(20, 17) = 20 pixels, with 24 it is max(20, 28) = 28.
    return std::max(kImage + 4, GetCharHeight() + 4);
  }

  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    const Item& item = m_items[n];
    // Level 1 starts 2 pixels from the left edge and each further level adds 18, so level 3 starts
    // at 2 + 18 * 2 = 38. The text follows 20 pixels after the picture's left side.
    const int x = rect.x + 2 + kRetrait * (item.indent - 1);
    DessinerImage(dc, wxRect(x, rect.y + (rect.height - kImage) / 2, kImage, kImage), item.picture);
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_LISTBOXTEXT));
    dc.DrawText(item.texte, x + kImage + 4, rect.y + (rect.height - dc.GetCharHeight()) / 2);
  }

  std::vector<Item> m_items;
};

// The outline and the menu bar are created before the handlers are bound, since the handlers use
// both. The controls belong to the frame, which destroys them with itself. The menus carry their
// design captions until Charger runs.
CFenetreOutils::CFenetreOutils(CMdiMain& principale)
    : wxFrame(&principale, wxID_ANY, wxString::FromUTF8("Zizuzoz de la base"), wxDefaultPosition, wxSize(520, 420)),
      m_principale(principale) {
  m_outline = new COutlineQuestions(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_outline, 1, wxEXPAND);
  SetSizer(sizer);
  ConstruireMenus();
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnCommande(event.GetId()); });
  Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
    // Only the tools menu has an entry that depends on the selected question, so only its opening
    // calls for this extra update.
    if (event.GetMenu() == m_barre->GetMenu(3)) OuvrirMenuOutils();
    event.Skip();  // the frame then runs the menu's updates
  });
  // A survey this user cannot write: what would write to it is greyed as
  // its menu opens; reads and exports to other files stay.
  for (int id : kEcrivent)
    Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& ui) {
      // The coding command needs a writable survey and also an open question selected; the other
      // writing commands need just the writable survey.
      if (id == idOutilsCoderOuverte) ui.Enable(!LectureSeule() && QuestionOuverteChoisie());
      else ui.Enable(!LectureSeule());
    }, id);
}

// An empty path or an absent file does not count as read-only, so in those cases the writing
// commands are not greyed on this ground.
bool CFenetreOutils::LectureSeule() const {
  return !CheminBaseEnquete.empty() && platform::files::FileExists(CheminBaseEnquete) &&
         !platform::jet::CanWriteFile(CheminBaseEnquete);
}

bool CFenetreOutils::QuestionOuverteChoisie() const {
  // The outline has one line per question in table order, so the selected line number is also the
  // index into TabQuestions. With nothing selected it is -1, and the upper bound covers a table
  // that has become shorter than the outline.
  const int s = Selection();
  if (s < 0 || s >= NbQuestions) return false;
  const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(s)];
  return q.PictureType == 1 && q.TypeQuestion == 4;
}

// Appends one menu item for each table entry, separators included. LireChaineRessource finds the
// items again by position, so an entry skipped here would shift the captions of those after it.
void CFenetreOutils::ConstruireMenus() {
  m_barre = new wxMenuBar;
  for (const MenuOutils& m : Modele()) {
    auto* menu = new wxMenu;
    for (const EntreeMenu& e : m.entrees) {
      if (e.id == 0) {
        menu->AppendSeparator();
        continue;
      }
      if (e.id == kSousMenuImporter || e.id == kSousMenuExporter) {
        auto* sous = new wxMenu;
        for (const EntreeMenu& s : e.id == kSousMenuImporter ? EntreesImporter() : EntreesExporter())
          sous->Append(s.id, wxString::FromUTF8(s.design));
        menu->AppendSubMenu(sous, wxString::FromUTF8(e.design));
        continue;
      }
      menu->Append(e.id, wxString::FromUTF8(e.design));
    }
    m_barre->Append(menu, wxString::FromUTF8(m.design));
  }
  SetMenuBar(m_barre);
}

// Replaces the design captions with the resource texts by walking the tables and the menus side by
// side. It can be run again at each load, because it only relabels existing items.
void CFenetreOutils::LireChaineRessource() {
  m_dialogue.DialogTitle = LireTexteRessource(1742);
  m_dialogue.Filter = LireTexteRessource(1743);
  const auto& menus = Modele();
  for (std::size_t i = 0; i < menus.size(); ++i) {
    m_barre->SetMenuLabel(i, wxString::FromUTF8(LireTexteRessource(menus[i].texte)));
    wxMenu* menu = m_barre->GetMenu(i);
    std::size_t position = 0;
    for (const EntreeMenu& e : menus[i].entrees) {
      // The position advances on separators too, since they take a place in the menu. In the file
      // menu the separator is at 3, so the import submenu is found at 4.
      wxMenuItem* item = menu->FindItemByPosition(position++);
      if (e.id == 0) continue;
      item->SetItemLabel(wxString::FromUTF8(Libelle(e)));
      if (!item->IsSubMenu()) continue;
      std::size_t p = 0;
      for (const EntreeMenu& s : e.id == kSousMenuImporter ? EntreesImporter() : EntreesExporter())
        item->GetSubMenu()->FindItemByPosition(p++)->SetItemLabel(wxString::FromUTF8(Libelle(s)));
    }
  }
  SetTitle(wxString::FromUTF8(LireTexteRessource(1740)));
}

// Opens the survey file just to learn whether it can be opened, and closes it at once. On failure
// it shows the reason and greys what needs a survey. It never lifts the greying itself:
// Maintenance does that after a successful run.
bool CFenetreOutils::TesterOuvertureBase() {
  std::string erreur;
  try {
    platform::jet::Database base = platform::jet::Database::Open(CheminBaseEnquete);
    if (base.IsOpen()) {
      base.Close();
      return true;
    }
    erreur = CheminBaseEnquete;
  } catch (const std::exception& e) {
    erreur = e.what();
  }
  ui::Prompter().MessageBox(erreur, ui::AppTitle(), MB_OK | MB_ICONSTOP);
  // The file menu's Open, Compact, Repair, Import, layout and Quit stay.
  for (std::size_t titre : {1u, 2u, 3u}) m_barre->EnableTop(titre, false);
  // The export submenu is told from the import one by its content, because a submenu's item does
  // not carry the negative id of the table.
  wxMenu* fichier = m_barre->GetMenu(0);
  for (wxMenuItem* item : fichier->GetMenuItems())
    if (item->IsSubMenu() && item->GetSubMenu()->FindItem(idOutilsExporterSpad)) item->Enable(false);
  return false;
}

void CFenetreOutils::AfficherQuestions() {
  m_outline->Vider();
  std::int16_t precedent = 0;
  for (std::int16_t i = 0; i < NbQuestions; ++i) {
    const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(i)];
    // An item goes at most one level below the one before it; else level 1.
    std::int16_t indent = q.Indent;
    // The comparison uses the corrected level of the line before, not its stored one. Stored
    // indents 1, 3, 2 are shown as 1, 1, 2: the 3 exceeds 1 + 1 and falls back to 1, then the 2 is
    // allowed under that 1.
    if (indent < 1 || indent > precedent + 1) indent = 1;
    precedent = indent;
    // A picture number outside 0 to 2 is drawn as a leaf.
    const int picture = q.PictureType >= 0 && q.PictureType <= 2 ? q.PictureType : 2;
    m_outline->Ajouter({wxString::FromUTF8(q.LibelleCourt), indent, picture});
  }
  // Filling the list puts the selection back on the first question, so a caller that wants to keep
  // the user's place must select it again afterwards. An empty questionnaire selects nothing.
  if (NbQuestions > 0) m_outline->SetSelection(0);
  m_outline->RefreshAll();
}

// Pass true when the questionnaire is already in memory and false to read it again from the
// survey. The captions are set before anything can fail, so the window has its texts even if the
// survey does not open. On either failure the outline keeps the lines it had.
void CFenetreOutils::Charger(bool questionnaireLu) {
  wxBusyCursor sablier;
  LireChaineRessource();
  if (!TesterOuvertureBase()) return;
  if (!questionnaireLu) {
    std::string erreur;
    if (!LireQuestionnaire(&erreur)) {
      ui::Prompter().MessageBox(erreur, ui::AppTitle(), MB_OK | MB_ICONSTOP);
      return;
    }
  }
  AfficherQuestions();
  // Runs after the outline on both paths, whether the questionnaire was just read here or by the
  // caller. CoderOuverte repeats the same pair of calls when it finds new questions.
  ConvertirFiltresEnCodes();
}

void CFenetreOutils::OuvrirMenuOutils() {
  // Worked out from the current selection each time, so it must run before the entry's enabled
  // state is relied on.
  m_barre->Enable(idOutilsCoderOuverte, !LectureSeule() && QuestionOuverteChoisie());
}

void CFenetreOutils::MontrerSelection() { AfficherSelectionQuestions(); }

// Returns true only with a non-empty file name, and leaves `chemin` untouched when the dialog is
// cancelled. The title is m_commande, which OnCommande must have set beforehand.
bool CFenetreOutils::ChoisirSortie(const std::string& extension, const std::string& filtre, bool sauver,
                                   std::string& chemin) {
  auto& d = m_dialogue;
  d.DialogTitle = m_commande;
  d.DefaultExt = extension;
  d.Filter = filtre;
  d.Flags = sauver ? 2 : 0;
  // The dialog object is shared by the whole window, so the name left by an earlier command is
  // cleared first.
  d.FileName.clear();
  if (!(sauver ? d.ShowSave() : d.ShowOpen())) return false;
  chemin = d.FileName;
  return !chemin.empty();
}

// Asks for the questions, then the separators, then the file, and writes only after all three are
// given. Leaving at any step ends the command before a file is touched.
void CFenetreOutils::ExporterAscii(bool valeurs) {
  Echange.ValeurDialogue = false;
  Echange.ModeDialogue = 0;
  MontrerSelection();
  const std::int16_t n = NombreChoisi();
  // A confirmed picker with no question chosen is treated like a cancel.
  if (Echange.RetourDialogue == kFaux || n == 0) return;
  SeparateursTexte separateurs;
  bool noms = false;
  if (!ChoisirSeparateurs(true, separateurs, noms)) return;
  std::string chemin;
  if (!ChoisirSortie("txt", LireTexteRessource(1796), true, chemin)) return;
  SeparateursExport sep;
  // The dialog and the export use different structures with differing names for the same settings,
  // so a separator added to one must be carried over here.
  sep.DelimiteurChamp = separateurs.SeparateurChamp;
  sep.NonReponseModalite = separateurs.NonReponseModalite;
  sep.NonReponseNumerique = separateurs.NonReponseNumerique;
  sep.NonInterroge = separateurs.NonInterroge;
  sep.DelimiteurMultiple = separateurs.SeparateurMultiple;
  wxBusyCursor sablier;
  // The namespace is needed: inside the class the plain name finds the method itself, which hides
  // the free function.
  zuzevi::ExporterAscii(chemin, sep, n, Echange.TabSelection, noms, valeurs);
}

void CFenetreOutils::ExporterSpad() {
  Echange.ValeurDialogue = false;
  // The picker is shown in mode 3 here, where the other two exports of this kind use mode 0.
  Echange.ModeDialogue = 3;
  MontrerSelection();
  const std::int16_t n = NombreChoisi();
  if (Echange.RetourDialogue == kFaux || n == 0) return;
  std::string chemin;
  if (!ChoisirSortie("sba", LireTexteRessource(1799), true, chemin)) return;
  wxBusyCursor sablier;
  const ResultatExportSpad r = ExporterBaseSpad(chemin, n, Echange.TabSelection);
  // Only a failure is announced; the other outcomes end without a message.
  if (r.issue == IssueExport::Echec) Avertir(r.erreur);
}

void CFenetreOutils::ExporterSPSS() {
  Echange.ValeurDialogue = false;
  Echange.ModeDialogue = 0;
  MontrerSelection();
  const std::int16_t n = NombreChoisi();
  if (Echange.RetourDialogue == kFaux || n == 0) return;
  // No is the default button, so pressing Enter straight away gives false.
  const bool raccourcis = ui::Prompter().MessageBox(LireTexteRessource(5011), ui::AppTitle(),
                                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
  std::string chemin;
  if (!ChoisirSortie("sav", "SPSS (*.sav)|*.sav", true, chemin)) return;
  wxBusyCursor sablier;
  zuzevi::ExporterSPSS(chemin, n, Echange.TabSelection, raccourcis);
}

// Import and export share the same column layout, so both load and check it here before the file
// is asked for. `exporter` also decides between a save dialog and an open dialog.
void CFenetreOutils::LongueurFixe(bool exporter) {
  std::vector<ColonnageQuestion> colonnage;
  std::int16_t nombre = 0;
  std::int32_t largeur = 0;
  std::string erreur;
  // A survey that did not open has no layout; one another program holds
  // says so.
  if (!ChargerColonnage(colonnage, nombre, &erreur)) {
    const std::string tenue = LireTexteRessource(5007);
    // Tests whether the error starts with text 5007 up to its "|1" placeholder, since what follows
    // varies. Were the text "Base |1 prise", an error beginning with "Base " would match. Other
    // load errors are not shown as such but fall through to the zero width below.
    if (erreur.rfind(tenue.substr(0, tenue.find("|1")), 0) == 0) {
      Avertir(erreur);
      return;
    }
    largeur = 0;
  } else if (!CalculerPositions(colonnage, nombre, largeur, &erreur)) {
    Avertir(erreur);
    return;
  }
  // Reached with 0 both when the layout could not be loaded and when its questions take up no
  // column; text 1797 serves for both.
  if (largeur == 0) {
    Avertir(LireTexteRessource(1797));
    return;
  }
  std::string chemin;
  if (!ChoisirSortie("txt", LireTexteRessource(1796), exporter, chemin)) return;
  wxBusyCursor sablier;
  if (exporter) {
    // The three outcomes tested here each give a message: the error, text 1341 for a survey
    // without tables, or text 1343 with the count in nonConformes. Another outcome stays silent.
    const ResultatExportFixe r = ExporterFixe(chemin, colonnage, nombre, largeur);
    if (r.issue == IssueExport::Echec) Avertir(r.erreur);
    else if (r.issue == IssueExport::SansTables) Avertir(LireTexteRessource(1341));
    else if (r.issue == IssueExport::Fini)
      Avertir(FormaterTexteRessource(1343, {{"|1", static_cast<double>(r.nonConformes)}}));
  } else {
    const ResultatImportFixe r = ImporterFixe(chemin, colonnage, nombre, largeur);
    if (!r.ok) Avertir(r.erreur);
    else Avertir(FormaterTexteRessource(1374, {{"|1", static_cast<double>(r.lignes)}}));
  }
}

// Runs one maintenance action and reloads the window only if it finished. Deleting a selection of
// interviews is the default case and returns without a reload.
void CFenetreOutils::Maintenance(int id) {
  IssueMaintenance issue = IssueMaintenance::Abandon;
  switch (id) {
    case idOutilsCompacter: issue = CompacterBase(); break;
    case idOutilsReparer: issue = ReparerBase(); break;
    case idOutilsModifierLC: issue = ModifierLibellesCourts(); break;
    case idOutilsSupprimerTous: issue = SupprimerTousInterviews(); break;
    default: SupprimerSelectionInterviews(); return;
  }
  if (issue != IssueMaintenance::Fini) return;
  // Compact and repair may follow a failed open: the menus come back.
  for (std::size_t titre : {1u, 2u, 3u}) m_barre->EnableTop(titre, true);
  for (wxMenuItem* item : m_barre->GetMenu(0)->GetMenuItems())
    if (item->IsSubMenu()) item->Enable(true);
  // This must come after the menus are enabled: it tests the opening again, and greys them once
  // more if the survey still does not open.
  Charger(false);
}

void CFenetreOutils::Analyser(bool toutes) {
  const ChoixRemplacements choisir = AfficherRemplacer;
  if (toutes) {
    AnalyserToutesQuestions(choisir);
    return;
  }
  const int s = Selection();
  // Analysing a single question needs a selected line; analysing all of them ignores the
  // selection.
  if (s < 0) return;
  AnalyserQuestion(static_cast<std::int16_t>(s), true, choisir);
}

// Asks for the other survey, runs one of the three merges and reloads the window when the survey
// may have changed.
void CFenetreOutils::Fusionner(int id) {
  auto& d = m_dialogue;
  d.DefaultExt.clear();
  d.DialogTitle = LireTexteRessource(1742);
  d.Filter = LireTexteRessource(id == idOutilsFusionInterviews ? 1743 : 329);
  d.Flags = 0;
  d.FileName.clear();
  if (!d.ShowOpen() || d.FileName.empty()) return;
  // The path is copied before the shared dialog is cleared, as the merge needs it later.
  const std::string chemin = d.FileName;
  d.FileName.clear();
  ResultatFusion r;
  {
    wxBusyCursor sablier;
    if (id == idOutilsFusionInterviews) {
      // Its progress and Annuler come with the first interview copied, so
      // a refused merge never shows them.
      std::unique_ptr<CProgressionOutils> progression;
      // The progress object lives in this branch only, so it is gone before the reload below. The
      // value it returns is handed back to the merge on each call.
      r = FusionnerInterviews(chemin, [this, &progression](std::int32_t fait, std::int32_t total) {
        if (!progression) progression = std::make_unique<CProgressionOutils>(this, LireTexteRessource(1802));
        return progression->AvancerParfois(fait, total);
      });
    } else if (id == idOutilsFusionMasque) {
      r = FusionnerMasque(chemin);
    } else {
      // Supplies the pair of matching questions, the open survey's first and the other survey's
      // second. An empty result means that one of the two pickers was not confirmed.
      r = FusionnerMasque(chemin, [](QuestionnaireAutre& autre) -> std::optional<std::pair<std::int16_t, std::int16_t>> {
        Echange.RetourDialogue = kFaux;
        AfficherSelectionUneQuestion(2166);
        if (Echange.RetourDialogue != kVrai) return std::nullopt;
        const std::int16_t ici = NombreChoisi();
        // The first picker left kVrai here; without this reset, a second picker that did not set
        // the field would pass for confirmed.
        Echange.RetourDialogue = kFaux;
        {
          // The exchange lasts for this block only, so the open survey's own table is back before
          // the choice is examined and before the merge continues.
          CQuestionsPretees pretees(autre);
          AfficherSelectionUneQuestion(2167);
        }
        if (Echange.RetourDialogue != kVrai) return std::nullopt;
        return std::make_pair(ici, NombreChoisi());
      });
    }
  }
  // A merge that ran (or was rolled back) brings the window up to date.
  if (r.issue == IssueFusion::Fini || r.issue == IssueFusion::Echec || r.issue == IssueFusion::Abandon) Charger(false);
}

// Inverting works on the question selected in the outline, while transforming lets the user choose
// in the picker. A failure reloads the window just as a success does; only IssueOutil::Rien skips
// it among the outcomes named here.
void CFenetreOutils::OutilBoucle(int id) {
  IssueOutil issue = IssueOutil::Rien;
  if (id == idOutilsInverserBoucle) {
    wxBusyCursor sablier;
    issue = InverserBoucle(Selection());
  } else {
    issue = TransformerEnBoucle([this] { MontrerSelection(); });
  }
  if (issue == IssueOutil::Fini || issue == IssueOutil::Echec) Charger(false);
}

void CFenetreOutils::CoderOuverte() {
  // Read before the coding starts, because refilling the outline moves the selection to the first
  // line and this position is restored at the end.
  const int position = Selection();
  const auto demander = [](const std::string& libelleLong) { return DemanderCodageOuverte(libelleLong); };
  const auto coder = [](std::int16_t ouverte, std::int16_t codage) {
    AfficherCodage(ouverte, codage, [](const std::string& invite, std::string& texte) {
      // Prompt and text travel through Echange in both directions. `texte` is replaced only when
      // the dialog is confirmed, so a cancel leaves the caller's text as it was.
      Echange.SaisieMessage = invite;
      Echange.SaisieValeur = texte;
      if (!AfficherSaisirChaine()) return false;
      texte = Echange.SaisieValeur;
      return true;
    });
  };
  // The question count before and after is the sign that a question was added; with an equal count
  // the outline is left alone.
  const std::int16_t avant = NbQuestions;
  CoderQuestionOuverte(position, demander, coder);
  // A coding question made on the way joins the outline (the questionnaire
  // was read again, as after a load).
  if (NbQuestions != avant) {
    AfficherQuestions();
    ConvertirFiltresEnCodes();
    Selectionner(position);
  }
}

void CFenetreOutils::InterviewsAleatoires() {
  CSaisieParcours saisie;
  CRandomSequence hasard(GraineDuRun());
  // The progress comes with the first interview written, so a refused count
  // never shows it.
  std::unique_ptr<CProgressionOutils> progression;
  GenererInterviewsAleatoires(saisie, hasard, [] { return AfficherSaisirChaine(); },
                              [this, &progression](std::int32_t fait, std::int32_t total) {
                                if (!progression) {
                                  std::string titre = LireTexteRessource(2141);
                                  // The text doubles as a menu caption, so its mnemonic mark is
                                  // removed: "&Generer" becomes "Generer" in the title.
                                  std::erase(titre, '&');
                                  progression = std::make_unique<CProgressionOutils>(this, titre);
                                }
                                return progression->Avancer(fait, total);
                              });
}

void CFenetreOutils::OnCommande(int id) {
  // A command can also arrive through RunCommand, without a menu having been shown, so a greyed
  // entry is refused here too.
  if (!m_barre->IsEnabled(id)) return;
  // The greying dates from the last menu update and the file may have become read-only since, so
  // the commands that write are checked again at the moment of running.
  if (LectureSeule() && std::find(std::begin(kEcrivent), std::end(kEcrivent), id) != std::end(kEcrivent)) return;
  {
    // "Ascii &délimité (libellés)..." titles its dialogs "Ascii délimité (libellés)".
    std::string nom = wxStripMenuCodes(m_barre->GetLabel(id)).utf8_string();
    while (!nom.empty() && (nom.back() == '.' || nom.back() == ' ')) nom.pop_back();
    // Stored before the switch because ChoisirSortie uses it as the dialog title.
    m_commande = nom;
  }
  switch (id) {
    case idOutilsOuvrir: {
      // The main window's Open unloads this window first.
      CMdiMain* principale = &m_principale;
      // The call is put off until this handler has returned, since it leads to this window being
      // unloaded. The lambda holds the main window's pointer and not `this`, which may no longer
      // exist by then.
      principale->CallAfter([principale] { principale->RunCommand(idFichierOuvrir); });
      Hide();
      return;
    }
    // Quit closes the main window, not just this one.
    case idOutilsQuitter: m_principale.Close(); return;
    case idOutilsAideIndex: m_principale.RunCommand(idAideIndex); return;
    case idOutilsAideApropos: m_principale.RunCommand(idAideApropos); return;
    case idOutilsCompacter:
    case idOutilsReparer:
    case idOutilsModifierLC:
    case idOutilsSupprimerTous:
    case idOutilsSupprimerSelection: Maintenance(id); return;
    case idOutilsImporterFixe: LongueurFixe(false); return;
    case idOutilsExporterFixe: LongueurFixe(true); return;
    case idOutilsExporterAscii: ExporterAscii(false); return;
    case idOutilsExporterAsciiValeurs: ExporterAscii(true); return;
    case idOutilsExporterSpad: ExporterSpad(); return;
    case idOutilsExporterSPSS: ExporterSPSS(); return;
    case idOutilsColonnage: AfficherColonnage(); return;
    case idOutilsExporterAccess:
      // An empty optional stands for a cancelled file dialog; a path is returned only when
      // ChoisirSortie accepted one.
      CommandeExporterAccess([this] { MontrerSelection(); }, [this]() -> std::optional<std::string> {
        std::string chemin;
        if (!ChoisirSortie("sqlite", LireTexteRessource(1791), true, chemin)) return std::nullopt;
        return chemin;
      });
      return;
    case idOutilsExporterAlceste:
      // The first argument of the callback is ignored; just the caption number reaches the picker.
      CommandeExporterAlceste([](std::int16_t, std::int32_t legende) { AfficherSelectionQuestions(legende); },
                              [this]() -> std::optional<std::string> {
                                std::string chemin;
                                if (!ChoisirSortie("txt", LireTexteRessource(1796), true, chemin)) return std::nullopt;
                                return chemin;
                              });
      return;
    case idOutilsAnalyserQuestion: Analyser(false); return;
    case idOutilsAnalyserToutes: Analyser(true); return;
    case idOutilsFusionInterviews:
    case idOutilsFusionMasque:
    case idOutilsFusionMasqueId: Fusionner(id); return;
    case idOutilsInverserBoucle:
    case idOutilsTransformerBoucle: OutilBoucle(id); return;
    case idOutilsCoderOuverte: CoderOuverte(); return;
    case idOutilsInterviewsAleatoires: InterviewsAleatoires(); return;
    default: return;
  }
}

// Runs a command as if it had been picked from the menu. The event is handled before this returns,
// so any dialog the command shows has been closed by then.
void CFenetreOutils::RunCommand(int id) {
  // An id that is not in the menu bar stops here, because OnCommande asks the bar about the id
  // without checking that it exists.
  if (m_barre->FindItem(id) == nullptr) return;
  // No menu opens on this path, so the update that normally goes with the opening of the tools
  // menu is made by hand.
  if (id == idOutilsCoderOuverte || id == idOutilsAnalyserQuestion || id == idOutilsAnalyserToutes ||
      id == idOutilsModifierLC)
    OuvrirMenuOutils();
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

// Describes the menu bar as text, one string per title, entry and submenu entry, with ">" between
// levels, "-" for a separator and a leading "!" for what is disabled. A greyed export submenu
// gives "!&Fichier>&Exporter". Its entries get the "!" as well, even if enabled themselves,
// whereas a greyed title does not mark its entries.
std::vector<std::string> CFenetreOutils::Menus() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < m_barre->GetMenuCount(); ++i) {
    const std::string titre = m_barre->GetMenuLabel(i).utf8_string();
    out.push_back((m_barre->IsEnabledTop(i) ? "" : "!") + titre);
    for (const wxMenuItem* item : m_barre->GetMenu(i)->GetMenuItems()) {
      if (item->IsSeparator()) {
        out.push_back(titre + ">-");
        continue;
      }
      const std::string libelle = item->GetItemLabel().utf8_string();
      out.push_back((item->IsEnabled() ? "" : "!") + titre + ">" + libelle);
      if (item->IsSubMenu())
        for (const wxMenuItem* sous : item->GetSubMenu()->GetMenuItems())
          out.push_back((sous->IsEnabled() && item->IsEnabled() ? "" : "!") + titre + ">" + libelle + ">" +
                        sous->GetItemLabel().utf8_string());
    }
  }
  return out;
}

// Gives the outline as text with four spaces per level below the first, so level 3 is preceded by
// 8. AfficherQuestions never stores a level under 1, which keeps the unsigned width from wrapping.
std::vector<std::string> CFenetreOutils::Outline() const {
  std::vector<std::string> out;
  for (const auto& item : m_outline->Items())
    out.push_back(std::string(static_cast<std::size_t>(4 * (item.indent - 1)), ' ') + item.texte.utf8_string());
  return out;
}

// The level and picture of each line as displayed, after the corrections made in
// AfficherQuestions, in the same order as Outline().
std::vector<std::pair<int, int>> CFenetreOutils::OutlineNiveaux() const {
  std::vector<std::pair<int, int>> out;
  for (const auto& item : m_outline->Items()) out.emplace_back(item.indent, item.picture);
  return out;
}

int CFenetreOutils::Selection() const { return m_outline->GetSelection(); }
void CFenetreOutils::Selectionner(int position) { m_outline->SetSelection(position); }

bool CFenetreOutils::MenuActif(int id) const {
  const wxMenuItem* item = m_barre->FindItem(id);
  // An id absent from the bar counts as inactive.
  return item && item->IsEnabled();
}

bool CFenetreOutils::MenuTitreActif(std::size_t position) const { return m_barre->IsEnabledTop(position); }

}  // namespace zuzevi

namespace zuzevi {

// Expects the questionnaire to be in memory already, as it loads the window without reading it
// again. The window is shown first, so it is already on screen if loading has to report an error.
wxWindow* OuvrirFenetreOutils(CMdiMain& principale) {
  auto* fenetre = new CFenetreOutils(principale);
  // Closed by its frame, the window goes with the main window's child.
  fenetre->Bind(wxEVT_CLOSE_WINDOW, [&principale](wxCloseEvent&) {
    CMdiMain* p = &principale;
    // The event is not skipped, so the frame's default handling does not destroy it; that is left
    // to UnloadChild, which runs once this handler is over.
    p->CallAfter([p] { p->UnloadChild(); });
  });
  fenetre->Show();
  fenetre->Charger(true);
  return fenetre;
}

}  // namespace zuzevi
