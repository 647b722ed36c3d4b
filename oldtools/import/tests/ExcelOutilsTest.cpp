// Workbooks made by an outside tool (headless LibreOffice, from CSV and flat
// OpenDocument files), and our reader's cells checked against what FreeXL
// reads from the same files.
#include <freexl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "oldtools/import/LectureExcel.h"
#include "oldtools/import/tests/ClasseurXls.h"
#include "oldtools/shell/Textes.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using zuzevi::CLecteurExcel;
using zuzevitest::CClasseurXls;

namespace {

using Grille = std::vector<std::vector<std::string>>;

bool SofficePresent() {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "";
  for (std::size_t debut = 0; debut <= p.size();) {
    std::size_t fin = p.find(':', debut);
    if (fin == std::string::npos) fin = p.size();
    if (access((p.substr(debut, fin - debut) + "/soffice").c_str(), X_OK) == 0) return true;
    debut = fin + 1;
  }
  return false;
}

// Our reader's sheet as a grid `largeur` wide, rows by their index.
Grille NotreLecture(const std::string& chemin, std::size_t largeur, std::string& erreur) {
  Grille g;
  CLecteurExcel f;
  if (!f.Ouvrir(chemin, erreur)) return g;
  std::vector<std::string> cellules;
  std::uint32_t ligne = 0;
  while (f.LireLigne(cellules, ligne)) {
    if (ligne >= g.size()) g.resize(ligne + 1, std::vector<std::string>(largeur));
    for (std::size_t c = 0; c < cellules.size() && c < largeur; ++c) g[ligne][c] = cellules[c];
  }
  erreur = f.Erreur();
  return g;
}

// Each cell FreeXL gives a value, checked against ours; it reads formulas
// as empty, so those are left to the source's own values. Returns how many
// cells were compared.
int ComparerAvecFreexl(const std::string& chemin, const Grille& notre) {
  const void* h = nullptr;
  if (freexl_open(chemin.c_str(), &h) != FREEXL_OK) {
    ADD_FAILURE() << "FreeXL cannot open " << chemin;
    return 0;
  }
  int compares = 0;
  unsigned lignes = 0;
  unsigned short colonnes = 0;
  EXPECT_EQ(freexl_select_active_worksheet(h, 0), FREEXL_OK);
  EXPECT_EQ(freexl_worksheet_dimensions(h, &lignes, &colonnes), FREEXL_OK);
  for (unsigned l = 0; l < lignes; ++l) {
    for (unsigned c = 0; c < colonnes; ++c) {
      FreeXL_CellValue v;
      if (freexl_get_cell_value(h, l, static_cast<unsigned short>(c), &v) != FREEXL_OK) continue;
      std::string attendu;
      switch (v.type) {
        case FREEXL_CELL_NULL: continue;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: attendu = v.value.text_value; break;
        case FREEXL_CELL_INT: attendu = zuzevi::TexteNombre(v.value.int_value); break;
        case FREEXL_CELL_DOUBLE: attendu = zuzevi::TexteNombre(v.value.double_value); break;
        default: continue;  // dates: our reader gives their serial number
      }
      const std::string nous = l < notre.size() && c < notre[l].size() ? notre[l][c] : "(absente)";
      // a boolean constant is an integer to FreeXL
      if (v.type == FREEXL_CELL_INT && (nous == "Oui" || nous == "Non")) attendu = v.value.int_value ? "Oui" : "Non";
      EXPECT_EQ(nous, attendu) << chemin << " row " << l << " column " << c;
      ++compares;
    }
  }
  freexl_close(h);
  return compares;
}

std::string ChampCsv(const std::string& t) {
  std::string r = "\"";
  for (char ch : t) r += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return r + "\"";
}

// Random cells: empty, integers, quarters, texts with accents, quotes,
// commas and line feeds (a letter at each end so LibreOffice keeps them
// as text).
Grille GrilleAuHasard(std::uint32_t graine, int lignes, int colonnes) {
  std::mt19937 alea(graine);
  const std::vector<std::string> lettres = {"a", "b", "Z", "é", "€", "œ", "Ç", " ", "\n", "\"", ",", "ß", "1"};
  Grille g(static_cast<std::size_t>(lignes), std::vector<std::string>(static_cast<std::size_t>(colonnes)));
  for (int c = 0; c < colonnes; ++c) g[0][static_cast<std::size_t>(c)] = "Col" + std::to_string(c);
  for (int l = 1; l < lignes; ++l) {
    for (auto& cellule : g[static_cast<std::size_t>(l)]) {
      switch (alea() % 4) {
        case 0: break;
        case 1: cellule = zuzevi::TexteNombre(static_cast<int>(alea() % 2001) - 1000); break;
        case 2: cellule = zuzevi::TexteNombre((static_cast<int>(alea() % 4001) - 2000) / 4.0); break;
        default: {
          cellule = "t";
          for (unsigned n = alea() % 8; n > 0; --n) cellule += lettres[alea() % lettres.size()];
          cellule += "z";
        }
      }
    }
  }
  return g;
}

// The CSV form of a grid; numbers are written in C form.
std::string Csv(const Grille& g) {
  std::string s;
  for (const auto& ligne : g) {
    for (std::size_t c = 0; c < ligne.size(); ++c) {
      std::string v = ligne[c];
      const bool nombre = !v.empty() && (v[0] == '-' || (v[0] >= '0' && v[0] <= '9'));
      if (nombre) {
        for (char& ch : v) if (ch == ',') ch = '.';
      }
      s += (c ? "," : "") + (nombre || v.empty() ? v : ChampCsv(v));
    }
    s += "\n";
  }
  return s;
}

const char* const kFods = R"fods(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Feuille">
<table:table-row><table:table-cell office:value-type="string"><text:p>Nom</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Somme</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Texte</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Vrai</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>deux</text:p><text:p>lignes</text:p></table:table-cell><table:table-cell table:formula="of:=1+2.5" office:value-type="float" office:value="3.5"/><table:table-cell table:formula="of:=2*-3" office:value-type="float" office:value="-6"/><table:table-cell office:value-type="boolean" office:boolean-value="true"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Nom</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="-7"/><table:table-cell table:formula="of:=1=2" office:value-type="boolean" office:boolean-value="false"/><table:table-cell table:formula="of:=TRUE()" office:value-type="boolean" office:boolean-value="true"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Nom</text:p></table:table-cell><table:table-cell office:value-type="boolean" office:boolean-value="false"/><table:table-cell office:value-type="string"><text:p>deux</text:p><text:p>lignes</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)fods";

constexpr std::uint32_t kGraine = 4301;

// The workbooks, made once for the whole program: one soffice start.
class ExcelOutils : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!SofficePresent()) return;
    s_dossier = new nuvtest::CTempFolder();
    const std::string d = s_dossier->Path();
    s_hasard = GrilleAuHasard(kGraine, 40, 6);
    s_simple = {{"Nom", "Age", "Ville"},
                {"café", zuzevi::TexteNombre(12), "Paris"},
                {"Élodie", zuzevi::TexteNombre(2.5), "Lyon\nNord"},
                {"", zuzevi::TexteNombre(10), ""}};
    if (!platform::files::WriteFileAtomic(d + "simple.csv", Csv(s_simple)) ||
        !platform::files::WriteFileAtomic(d + "hasard.csv", Csv(s_hasard)) ||
        !platform::files::WriteFileAtomic(d + "formules.fods", kFods))
      return;
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string profil = "-env:UserInstallation=file://" + d + "profil";
      const std::string sortie = d + "xls";
      const int nul = open("/dev/null", O_WRONLY);
      if (nul >= 0) {
        dup2(nul, 1);
        dup2(nul, 2);
      }
      // comma, double quote, UTF-8, from line 1, standard cells, US English
      execlp("soffice", "soffice", "--headless", "--norestore", profil.c_str(), "--infilter=CSV:44,34,76,1,,1033",
             "--convert-to", "xls:MS Excel 97", "--outdir", sortie.c_str(), (d + "simple.csv").c_str(),
             (d + "hasard.csv").c_str(), (d + "formules.fods").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int statut = 0;
    if (pid > 0) waitpid(pid, &statut, 0);
    s_fait = pid > 0 && WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
  }
  static void TearDownTestSuite() {
    delete s_dossier;
    s_dossier = nullptr;
  }
  void SetUp() override {
    if (!SofficePresent()) GTEST_SKIP() << "soffice is not installed";
    ASSERT_TRUE(s_fait) << "soffice failed to convert the workbooks";
  }
  static std::string Xls(const std::string& nom) { return s_dossier->File("xls/" + nom + ".xls"); }

  static inline nuvtest::CTempFolder* s_dossier = nullptr;
  static inline bool s_fait = false;
  static inline Grille s_simple, s_hasard;
};

TEST_F(ExcelOutils, CsvWorkbooksReadAsTheirSourceAndAsFreexlReadsThem) {
  for (const auto& [nom, source] : {std::pair{"simple", &s_simple}, std::pair{"hasard", &s_hasard}}) {
    std::string erreur;
    const Grille notre = NotreLecture(Xls(nom), source->at(0).size(), erreur);
    EXPECT_EQ(erreur, "");
    EXPECT_EQ(notre, *source) << nom << " (seed " << kGraine << ")";
    EXPECT_GE(ComparerAvecFreexl(Xls(nom), notre), 8) << nom;
  }
}

TEST_F(ExcelOutils, FormulasBooleansAndMultiLineCellsOfAnOpenDocumentSheet) {
  std::string erreur;
  const Grille notre = NotreLecture(Xls("formules"), 4, erreur);
  EXPECT_EQ(erreur, "");
  const Grille attendu = {{"Nom", "Somme", "Texte", "Vrai"},
                          {"deux\nlignes", zuzevi::TexteNombre(3.5), zuzevi::TexteNombre(-6), "1"},
                          {"Nom", zuzevi::TexteNombre(-7), "Non", "Oui"},
                          {"Nom", "0", "deux\nlignes", ""}};
  EXPECT_EQ(notre, attendu);
  // LibreOffice keeps a boolean constant as the number 1 or 0 with a
  // boolean format, so only boolean formulas read as Oui/Non. The constants
  // (repeated shared strings among them) agree with FreeXL.
  EXPECT_GE(ComparerAvecFreexl(Xls("formules"), notre), 10);
}

// LibreOffice writes no Excel 95 workbooks, so these come from the test
// writer; FreeXL reads their code page on its own.
TEST(ExcelFreexl, Biff5TextInItsCodePageReadsAsFreexlReadsIt) {
  const std::vector<std::pair<std::uint16_t, std::string>> cas = {
      {1252, "caf\xE9 \x80"}, {850, "caf\x82 \x9C"}, {1250, "\x8A\xE8"}, {1251, "\xCF\xF0\xE8\xE2\xE5\xF2"}};
  nuvtest::CTempFolder dossier;
  for (const auto& [page, octets] : cas) {
    CClasseurXls x(5);
    x.Bof(0x0005);
    x.PageCode(page);
    // BOUNDSHEET, which FreeXL needs to find the sheet: its BOF comes after
    // this record and the globals' EOF (BOF 12 bytes, CODEPAGE 6, this 16, EOF 4)
    x.Enregistrement(0x0085, std::string("\x26\0\0\0\0\0\x05", 7) + "Sheet");
    x.Eof();
    x.Bof(0x0010);
    x.Label(0, 0, "Nom");
    x.Label(0, 1, "Nombre");
    x.Label(1, 0, octets);
    x.Rk(1, 1, 3);
    x.Eof();
    const std::string chemin = dossier.File("page" + std::to_string(page) + ".xls");
    ASSERT_TRUE(platform::files::WriteFileAtomic(chemin, x.Fichier("Book")));
    std::string erreur;
    const Grille notre = NotreLecture(chemin, 2, erreur);
    EXPECT_EQ(erreur, "") << page;
    EXPECT_EQ(ComparerAvecFreexl(chemin, notre), 4) << "page " << page;
  }
}

}  // namespace
