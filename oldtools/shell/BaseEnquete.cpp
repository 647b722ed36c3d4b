/*
 * Creates survey databases and brings older ones up to the current set of columns. A new database
 * is built under a temporary name and moved into place only when complete; the version pair set at
 * that point is what CreerTablePropriete later stores as text. Column definitions come from the
 * catalogue, so the upgrade list here holds names only. Engine exceptions are turned into a false
 * result, with the reason where the caller asked for it.
 */
#include "oldtools/shell/BaseEnquete.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "nuvcmn/store/QesSchema.h"
#include "oldtools/shell/Module.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"

namespace zuzevi {

namespace jet = platform::jet;

namespace {

// The columns later versions added, in the order they are tested.
struct ColonneAjoutee {
  const char* table;
  const char* colonne;
};
// A column listed here must also exist in the catalogue under the same table, or
// CompleterStructureQuestionnaire stops at it with an error.
constexpr ColonneAjoutee kColonnesAjoutees[] = {
    {"Questionnaire", "ExpDebut"},          {"Questionnaire", "ExpLongueur"},
    {"Questionnaire", "ExpEspacement"},     {"Questionnaire", "EstClasse"},
    {"Questionnaire", "EstArret"},          {"Questionnaire", "TypeImportation"},
    {"Questionnaire", "ChaineImportation"}, {"Questionnaire", "BaseImportation"},
    {"Questionnaire", "EstImportationParNumero"}, {"Questionnaire", "EstQuota"},
    {"Questionnaire", "EstSauvegarde"},     {"Questionnaire", "EstVisibleDansAnalyse"},
    {"Questionnaire", "NroTableReponseBoucle"}, {"Questionnaire", "EstTableau"},
    {"Questionnaire", "CodeBoucleSource"},  {"Questionnaire", "EstDevelopperNiveau"},
    {"Questionnaire", "NroTableReponseReference"}, {"Questionnaire", "FastFinderBase"},
    {"Questionnaire", "FastFinderQuery"},   {"Questionnaire", "FastFinderMustMatch"},
    {"Questionnaire", "IsUppercase"},       {"Questionnaire", "IsLevelLink"},
    {"Modalite", "IsExclusive"},            {"Modalite", "RotationBehaviour"},
    {"Filtre", "EstAvant"},                 {"Filtre", "EstPendant"},
    {"Filtre", "EstApres"},
};

// The result points into the catalogue's definition and is null when the table or the column is
// unknown there.
const jet::FieldDef* ColonneCatalogue(const char* table, const char* colonne) {
  if (const jet::TableDef* t = nuv::qes::FindTable(table))
    for (const jet::FieldDef& f : t->fields)
      if (jet::SameName(f.name, colonne)) return &f;
  return nullptr;
}

void Echec(std::string* erreur, const std::string& texte) {
  if (erreur) *erreur = texte;
}

// Renames without replacing: a file that appeared meanwhile is kept.
bool RenommerSansRemplacer(const std::string& de, const std::string& vers, std::string& raison) {
  // link fails when the target exists, with test and creation in one step, whereas a plain rename
  // would replace the file. Dropping the old name then completes the move.
  if (::link(de.c_str(), vers.c_str()) == 0) {
    ::unlink(de.c_str());
    return true;
  }
  if (errno == EEXIST) {
    raison = jet::JetText(jet::err::DatabaseExists);
    return false;
  }
  // File systems without hard links: the check and the rename are apart.
  if (platform::files::PathExists(vers)) {
    raison = jet::JetText(jet::err::DatabaseExists);
    return false;
  }
  return platform::files::ReplaceFile(de, vers, &raison);
}

}  // namespace

bool CreerBaseEnquete(std::string* erreur) {
  // Set before the first test, so even a refused creation lets FermerBasesOuvertes do its work.
  EstBaseUtilisee = kVrai;
  const std::string cible = CheminBaseEnquete;
  if (platform::files::PathExists(cible)) {
    Echec(erreur, jet::JetText(jet::err::DatabaseExists));
    return false;
  }
  const std::string dossier = platform::files::FolderOf(cible);
  // Made in the target's own folder because hard links and renames work only within one file
  // system; a bare file name means the current folder.
  const std::string temp = platform::files::CreateTempFile(".nouvelle-", ".qes", dossier.empty() ? "." : dossier);
  if (temp.empty()) {
    Echec(erreur, jet::JetText(jet::err::InvalidPath, cible));
    return false;
  }
  // Only the unique name is wanted, since Database::Create makes the file itself.
  platform::files::RemoveFile(temp);
  try {
    jet::Database base = jet::Database::Create(temp, jet::dbLangGeneral, jet::dbVersion30);
    for (const char* nom : {nuv::qes::kQuestionnaire, nuv::qes::kModalite, nuv::qes::kFiltre,
                            nuv::qes::kErrorMessages})
      base.CreateTable(*nuv::qes::FindTable(nom));
    // Closed before the move, so the final name never shows a database still being written.
    base.Close();
  } catch (const std::exception& e) {
    // Unwinding has already destroyed `base` here, so the file is removed after the object that
    // had it open.
    platform::files::RemoveFile(temp);
    Echec(erreur, e.what());
    return false;
  }
  std::string raison;
  if (!RenommerSansRemplacer(temp, cible, raison)) {
    platform::files::RemoveFile(temp);
    Echec(erreur, raison);
    return false;
  }
  VersionMajeure = 3;
  VersionMineure = 11;
  return true;
}

bool EstTableExistante(const std::string& nom, jet::Database& base) {
  // Opening is the test itself, so a table that exists but cannot be opened also counts as
  // missing.
  try {
    jet::Recordset rs = base.OpenRecordset(nom);
    rs.Close();
    return true;
  } catch (...) {
    return false;
  }
}

bool CreerTablePropriete(jet::Database& base, std::string* erreur) {
  try {
    base.CreateTable(*nuv::qes::FindTable(nuv::qes::kPropriete));
    jet::Recordset rs = base.OpenRecordset(nuv::qes::kPropriete);
    rs.AddNew();
    rs.SetField("Cle", 1);
    rs.SetField("DateCreation", jet::Now());
    // The pair 3 and 11 is stored as "3.11", so both numbers must be set before this call.
    rs.SetField("Version", std::to_string(VersionMajeure) + "." + std::to_string(VersionMineure));
    rs.Update();
    rs.Close();
    return true;
  } catch (const std::exception& e) {
    Echec(erreur, e.what());
    return false;
  }
}

bool EstChampExistant(const std::string& champ, const std::string& table, jet::Database& base) {
  try {
    const jet::TableDef def = base.GetTableDef(table);
    for (const jet::FieldDef& f : def.fields)
      if (jet::SameName(f.name, champ)) return true;
  } catch (...) {
  }
  return false;
}

bool CompleterStructureQuestionnaire(jet::Database& base, std::string* erreur) {
  for (const ColonneAjoutee& c : kColonnesAjoutees) {
    // Skipping the columns present makes the upgrade repeatable: after a failure, a new run goes
    // on with those still missing.
    if (EstChampExistant(c.colonne, c.table, base)) continue;
    try {
      const jet::FieldDef* f = ColonneCatalogue(c.table, c.colonne);
      // Thrown inside the try so that an unknown column is reported the same way as an engine
      // error.
      if (!f) throw std::logic_error(std::string("colonne inconnue ") + c.colonne);
      base.AddField(c.table, *f);
    } catch (const std::exception& e) {
      Echec(erreur, e.what());
      return false;
    }
  }
  return true;
}

void FermerBasesOuvertes() {
  if (EstBaseUtilisee == kFaux) return;
  try {
    jet::Engine::CloseAll();
  } catch (...) {
  }
}

}  // namespace zuzevi
