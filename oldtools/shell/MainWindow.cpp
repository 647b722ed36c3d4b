/*
 * Builds the main frame, opens or imports surveys and hosts the single tools window. The
 * constructor creates the widgets and binds the commands; Charger then supplies the texts and the
 * recent files. Opening and importing meet in ChargerEnquete, which replaces the tools window and
 * works on the shared path CheminBaseEnquete. The menus are drawn from the lists m_fichier and
 * m_importer, so a changed caption or visibility appears only after ReconstruireMenuFichier.
 */
#include "oldtools/shell/MainWindow.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/shell/Aide.h"
#include "oldtools/shell/Analyse.h"
#include "oldtools/shell/Apropos.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/FenetreComparaison.h"
#include "oldtools/shell/FenetreRemplacement.h"
#include "oldtools/shell/Importeurs.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Ouverture.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace {

// Twips to pixels at the 96 dots per inch the layout was drawn for.
int Pixels(int twips) { return twips / 15; }

// Separators have negative ids. The one after the recent files uses kSeparateur - 1, that is -2,
// because AfficherMenu must find it by id to show or hide it; EntreeDe would return the first
// separator for -1.
constexpr int kSeparateur = -1;

}  // namespace

CMdiMain::CMdiMain()
    : wxFrame(nullptr, wxID_ANY, "mdiMain", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE) {
  ConstruireFenetre();
  ConstruireMenus();
  Bind(wxEVT_CLOSE_WINDOW, &CMdiMain::OnClose, this);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnOuvrir(); }, idFichierOuvrir);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOuvrir(); }, idOpenButton);
  // Relies on the import ids being consecutive in IdMenu, from idImporterTexte to
  // idImporterQuestion. Each handler captures its own copy of `id`.
  for (int id = idImporterTexte; id <= idImporterQuestion; ++id)
    Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { OnImporter(id); }, id);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnRecent(0); }, idMRU1);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnRecent(1); }, idMRU2);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnRecent(2); }, idMRU3);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, idFichierQuitter);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnApropos(); }, idAideApropos);
  Bind(wxEVT_MENU, [](wxCommandEvent&) { CFenetreRemplacement::Montrer(); }, idReplaceFixedAscii);
  Bind(wxEVT_MENU, [](wxCommandEvent&) { CFenetreComparaison::Montrer(); }, idCompareDB);
  Bind(wxEVT_MENU, [](wxCommandEvent&) { OnAide(); }, idAideIndex);
}

// The repaint callback captures `this`, so it is dropped with the frame; a later repaint would
// otherwise reach destroyed labels.
CMdiMain::~CMdiMain() { LigneEtatPrincipale().repeindre = nullptr; }

void CMdiMain::ConstruireFenetre() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* haut = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, Pixels(435)));
  auto* hautSizer = new wxBoxSizer(wxHORIZONTAL);
  auto* cmdOpen = new wxBitmapButton(haut, idOpenButton, wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_BUTTON));
  m_lblGauge = new wxStaticText(haut, wxID_ANY, wxString());
  m_lblGauge->Hide();
  hautSizer->Add(cmdOpen, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  hautSizer->Add(m_lblGauge, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
  haut->SetSizer(hautSizer);
  m_enfants = new wxPanel(this, wxID_ANY);
  // MontrerAnalyse adds the tools window to this sizer, so it has to exist before the first survey
  // is opened.
  m_enfants->SetSizer(new wxBoxSizer(wxVERTICAL));
  auto* bas = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, Pixels(375)), wxBORDER_SUNKEN);
  auto* basSizer = new wxBoxSizer(wxHORIZONTAL);
  m_lblQuestion = new wxStaticText(bas, wxID_ANY, wxString());
  m_lblQuestion->SetFont(wxFont(wxFontInfo(9.75).Bold().FaceName("Times New Roman")));
  basSizer->Add(m_lblQuestion, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  bas->SetSizer(basSizer);
  sizer->Add(haut, 0, wxEXPAND);
  // The child area alone has a proportion, so it takes the height left over by the top and bottom
  // bars.
  sizer->Add(m_enfants, 1, wxEXPAND);
  sizer->Add(bas, 0, wxEXPAND);
  SetSizer(sizer);
  // 7305 by 4005 twips give a client area of 487 by 267 pixels.
  SetClientSize(Pixels(7305), Pixels(4005));
  // Copies the shared status line into the label. The layout is redone because the label's width
  // follows its text, and Update paints at once, so the text can change during long work that does
  // not return to the event loop.
  LigneEtatPrincipale().repeindre = [this] {
    const LigneEtat& l = LigneEtatPrincipale();
    m_lblGauge->SetLabel(wxString::FromUTF8(l.caption));
    m_lblGauge->Show(l.visible);
    m_lblGauge->GetParent()->Layout();
    m_lblGauge->Update();
  };
}

void CMdiMain::ConstruireMenus() {
  // Every importer shows: the delimited-text, Access and Excel ones were hidden once.
  m_importer = {{idImporterTexte, "Ascii délimité", true},   {idImporterAccess, "Base Access", true},
                {idImporterExcel, "Fichier Excel", true},    {idImporterDestin, "Enquête D", true},
                {idImporterSphynx, "Enquête S", true},       {idImporterQuestion, "Enquête Q", true}};
  // LireChaineRessource replaces the captions of the open, import and quit commands, and
  // AfficherMenu those of the recent files; the CompareDB and ReplaceFixedAscii entries keep the
  // ones given here.
  m_fichier = {{idFichierOuvrir, "&Ouvrir...", true}, {idFichierImporter, "&Importer", true},
               {kSeparateur, "-", true},             {idCompareDB, "&CompareDB", true},
               {idReplaceFixedAscii, "ReplaceFixed&Ascii", true}, {kSeparateur, "-", true},
               {idMRU1, "MRU1", false}, {idMRU2, "MRU2", false}, {idMRU3, "MRU3", false},
               {kSeparateur - 1, "-", false},        {idFichierQuitter, "&Quitter", true}};
  auto* barre = new wxMenuBar;
  m_menuFichier = new wxMenu;
  m_menuAide = new wxMenu;
  barre->Append(m_menuFichier, wxString::FromUTF8(m_titreFichier));
  barre->Append(m_menuAide, wxString::FromUTF8(m_titreAide));
  // The bar must be attached before the rebuild, which sets the menu titles through GetMenuBar().
  SetMenuBar(barre);
  ReconstruireMenuFichier();
}

// Returns a reference so that callers edit the entry in place. An id found in neither list gives
// the first file entry, the open command, so a mistyped id would alter that one.
CMdiMain::Entree& CMdiMain::EntreeDe(int id) {
  for (Entree& e : m_fichier)
    if (e.id == id) return e;
  for (Entree& e : m_importer)
    if (e.id == id) return e;
  return m_fichier.front();
}

// wx menus cannot hide an entry: the menus are built again from the
// entries that are visible, in the layout's order.
void CMdiMain::ReconstruireMenuFichier() {
  while (m_menuFichier->GetMenuItemCount() > 0) m_menuFichier->Destroy(m_menuFichier->FindItemByPosition(0));
  // The previous submenu was deleted together with its item in the loop above, so a new one is
  // made on each rebuild.
  m_menuImporter = new wxMenu;
  for (const Entree& e : m_importer)
    if (e.visible) m_menuImporter->Append(e.id, wxString::FromUTF8(e.caption));
  for (const Entree& e : m_fichier) {
    if (!e.visible) continue;
    // Both separator ids are negative while the command ids lie above wxID_HIGHEST, so the sign is
    // enough to tell them apart.
    if (e.id < 0) m_menuFichier->AppendSeparator();
    else if (e.id == idFichierImporter) m_menuFichier->AppendSubMenu(m_menuImporter, wxString::FromUTF8(e.caption));
    else m_menuFichier->Append(e.id, wxString::FromUTF8(e.caption));
  }
  while (m_menuAide->GetMenuItemCount() > 0) m_menuAide->Destroy(m_menuAide->FindItemByPosition(0));
  m_menuAide->Append(idAideIndex, wxString::FromUTF8(m_aideIndex));
  m_menuAide->Append(idAideApropos, wxString::FromUTF8(m_aideApropos));
  GetMenuBar()->SetMenuLabel(0, wxString::FromUTF8(m_titreFichier));
  GetMenuBar()->SetMenuLabel(1, wxString::FromUTF8(m_titreAide));
}

void CMdiMain::Charger() {
  m_helpFile = "Zuzevi.chm";
  InitialiserCaractereNul();
  InitialiserConstantesRegionales();
  LireChaineRessource();
  AfficherMenu();
  // What imports killed in the folders last used left there.
  ListeRecents liste;
  // Up to three folders are swept; empty slots are skipped, and a folder shared by two recent
  // files is swept twice.
  LireFichiersRecents(liste);
  for (const std::string& r : liste)
    if (!r.empty()) BalayerImportsMorts(platform::files::FolderOf(r));
}

void CMdiMain::LireChaineRessource() {
  CMDialog1.Filter = LireTexteRessource(329);
  const std::pair<int, std::int32_t> legendes[] = {
      {idFichierOuvrir, 401}, {idImporterTexte, 1120}, {idImporterAccess, 1121}, {idImporterExcel, 1122},
      {idImporterDestin, 1123}, {idImporterSphynx, 1124}, {idImporterQuestion, 1125}, {idFichierImporter, 1119},
      {idFichierQuitter, 407}};
  // The captions go into the entry lists, not into the wx items, so the rebuild at the end is what
  // makes them visible.
  for (auto [id, texte] : legendes) EntreeDe(id).caption = LireTexteRessource(texte);
  m_titreFichier = LireTexteRessource(399);
  m_aideIndex = LireTexteRessource(880);
  m_aideApropos = LireTexteRessource(430);
  m_titreAide = LireTexteRessource(879);
  SetTitle(wxString::FromUTF8(LireTexteRessource(1114)));
  ReconstruireMenuFichier();
}

// Hides the recent entries and their separator, then shows those that have a stored path. The
// first slot decides for the whole group: when it is empty, nothing of it is shown.
void CMdiMain::AfficherMenu() {
  for (int id : {kSeparateur - 1, int(idMRU1), int(idMRU2), int(idMRU3)}) EntreeDe(id).visible = false;
  ListeRecents liste;
  LireFichiersRecents(liste);
  if (!liste[0].empty()) {
    EntreeDe(kSeparateur - 1).visible = true;
    const int ids[] = {idMRU1, idMRU2, idMRU3};
    for (int i = 0; i < 3; ++i) {
      if (liste[i].empty()) continue;
      Entree& e = EntreeDe(ids[i]);
      // The menu shows the path in capitals; the command opens it as stored.
      e.caption = Majuscules(liste[i]);
      e.visible = true;
      m_recents[i] = liste[i];
    }
  }
  ReconstruireMenuFichier();
}

bool CMdiMain::SelectionnerFichierQES(const std::string& titre, std::string& chemin) {
  // The qualifier is needed: without it the name would find this member, which takes two
  // arguments, and not the free function.
  return zuzevi::SelectionnerFichierQES(CMDialog1, titre, chemin);
}

// Does nothing when there is no tools window. Destroy deletes a child window at once, so the
// pointer is cleared straight away; other methods test it to know whether a child exists.
void CMdiMain::UnloadChild() {
  if (!m_analyse) return;
  m_analyse->Destroy();
  m_analyse = nullptr;
  m_enfants->Layout();
}

void CMdiMain::MontrerAnalyse(bool dejaLu) {
  if (!m_analyse) {
    m_analyse = new CAnalyse(m_enfants, *this);
    m_enfants->GetSizer()->Add(m_analyse, 1, wxEXPAND);
  }
  // The window is shown and laid out before Charger runs, so it already has its place while the
  // survey loads.
  m_analyse->Show();
  m_enfants->Layout();
  // The tools window opens the survey on load; a failure unloads it, the
  // frame goes on.
  if (!m_analyse->Charger(dejaLu)) UnloadChild();
}

// CheminBaseEnquete must name the new survey before the call, since both the recent list and the
// tools window work from it; `titre` only feeds the panel.
void CMdiMain::ChargerEnquete(const std::string& titre, bool dejaLu) {
  UnloadChild();
  m_lblQuestion->SetLabel(wxString::FromUTF8(titre));
  AjouterFichierRecent(CheminBaseEnquete);
  MontrerAnalyse(dejaLu);
}

bool CMdiMain::OuvrirFichier(const std::string& chemin, const std::string& titre) {
  const std::string ancien = CheminBaseEnquete;
  {
    CQuestionnaireDeCote deCote;
    // OuvrirEnquete receives no path and works on CheminBaseEnquete, so this is set first. It can
    // come back changed, which is why it is compared with `chemin` further down.
    CheminBaseEnquete = chemin;
    std::string message;
    if (!OuvrirEnquete(CMDialog1, message)) {
      // The questionnaire and its path are put back together, so that memory and CheminBaseEnquete
      // still refer to the same survey after a failure.
      deCote.Remettre();
      CheminBaseEnquete = ancien;
      // An empty message means a failure with nothing more to tell, and no box appears.
      if (!message.empty())
        platform::ui::Prompter().MessageBox(message, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  }
  // A survey converted from Windows is opened under its new name.
  ChargerEnquete(CheminBaseEnquete == chemin ? titre : DonnerNomFichier(CheminBaseEnquete), true);
  // One that this user may not write is read as it is; its writes will say why they fail.
  if (!platform::jet::CanWriteFile(CheminBaseEnquete))
    platform::ui::Prompter().MessageBox(
        platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly,
                               {CheminBaseEnquete}),
        platform::ui::AppTitle(), MB_OK | MB_ICONINFORMATION);
  return true;
}

void CMdiMain::OnOuvrir() {
  // The dialog is shared with the importers and with OuvrirEnquete, so its filter and title are
  // set again on each use.
  CMDialog1.Filter = LireTexteRessource(329);
  // "&Ouvrir..." titles its dialog "Ouvrir".
  std::string commande = wxStripMenuCodes(wxString::FromUTF8(LireTexteRessource(401))).utf8_string();
  while (!commande.empty() && (commande.back() == '.' || commande.back() == ' ')) commande.pop_back();
  CMDialog1.DialogTitle = commande;
  if (!CMDialog1.ShowOpen()) return;
  // Path and title are copied before FileName is cleared. OuvrirFichier passes this same dialog on
  // to OuvrirEnquete, which then starts with an empty name.
  const std::string chemin = CMDialog1.FileName;
  const std::string titre = CMDialog1.FileTitle();
  CMDialog1.FileName.clear();
  OuvrirFichier(chemin, titre);
}

// `index` runs from 0 to 2 for idMRU1 to idMRU3; AfficherMenu fills m_recents at the same
// positions.
void CMdiMain::OnRecent(int index) {
  // The stored path, letter case kept: on this system the case names
  // another file.
  const std::string chemin = m_recents[static_cast<std::size_t>(index)];
  OuvrirFichier(chemin, DonnerNomFichier(chemin));
}

void CMdiMain::OnImporter(int id) {
  bool (*importeur)(platform::ui::forms::CCommonDialog&) = nullptr;
  switch (id) {
    case idImporterTexte: importeur = ImporterTexte; break;
    case idImporterAccess: importeur = ImporterAccess; break;
    case idImporterExcel: importeur = ImporterExcel; break;
    case idImporterDestin: importeur = ImporterDestin; break;
    case idImporterSphynx: importeur = ImporterSphinx; break;
    default: importeur = ImporterQuestion; break;
  }
  // An import given up before the questionnaire in memory was emptied leaves NbQuestions above 0,
  // and the open tools window then stays as it is. On a reload, the panel's own text serves again
  // as the title.
  if (!importeur(CMDialog1)) {
    // A failed or stopped import puts the open survey back on disk, not in
    // memory: the tools window loads it again.
    if (m_analyse && !CheminBaseEnquete.empty() && NbQuestions == 0) ChargerEnquete(SurveyPanelText());
    return;
  }
  // `dejaLu` stays false here, so the tools window reads the imported survey itself from the path
  // the importer left.
  ChargerEnquete(CMDialog1.FileTitle());
}

void CMdiMain::OnApropos() {
  ParametreDialogue = false;
  MontrerApropos();
}

void CMdiMain::OnAide() {
  std::string erreur;
  if (!OuvrirAide(&erreur))
    platform::ui::Prompter().MessageBox(erreur, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

void CMdiMain::OnClose(wxCloseEvent&) {
  // The tools window goes before the databases are closed, so it is no longer there to use them.
  // The event is not vetoed: the quit command and the window's close button both end here.
  UnloadChild();
  FermerBasesOuvertes();
  Destroy();
}

// The button is bound to wxEVT_BUTTON and the menu entries to wxEVT_MENU, so the event type has to
// follow the id. The handler has finished when this returns.
void CMdiMain::RunCommand(int id) {
  wxCommandEvent event(id == idOpenButton ? wxEVT_BUTTON : wxEVT_MENU, id);
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

// Reads the real wx menu, so hidden entries are missing. Labels keep their mnemonic marks: with
// the built-in captions an import entry reads "&Importer>Base Access".
std::vector<std::string> CMdiMain::FileMenuEntries() const {
  std::vector<std::string> out;
  for (const wxMenuItem* item : m_menuFichier->GetMenuItems()) {
    if (item->IsSeparator()) {
      out.push_back("-");
      continue;
    }
    out.push_back(item->GetItemLabel().utf8_string());
    if (item->IsSubMenu())
      for (const wxMenuItem* sub : item->GetSubMenu()->GetMenuItems())
        out.push_back(item->GetItemLabel().utf8_string() + ">" + sub->GetItemLabel().utf8_string());
  }
  return out;
}

// The titles of the menu bar come first, then the entries of the help menu, in one list.
std::vector<std::string> CMdiMain::MenuTitles() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < GetMenuBar()->GetMenuCount(); ++i) out.push_back(GetMenuBar()->GetMenuLabel(i).utf8_string());
  for (const wxMenuItem* item : m_menuAide->GetMenuItems()) out.push_back(item->GetItemLabel().utf8_string());
  return out;
}

// OnImporter also uses this text, as the title when it reloads a survey.
std::string CMdiMain::SurveyPanelText() const { return m_lblQuestion->GetLabel().utf8_string(); }
// The text remains readable while the label is hidden; StatusLineShown tells whether the user sees
// it.
std::string CMdiMain::StatusLineText() const { return m_lblGauge->GetLabel().utf8_string(); }
bool CMdiMain::StatusLineShown() const { return m_lblGauge->IsShown(); }

}  // namespace zuzevi
