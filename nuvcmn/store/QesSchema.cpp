/*
 * Builds the table definitions of a questionnaire file from short rows of data, and converts
 * between numbers and the names and version texts stored in it. `Make` turns a set of column and
 * index rows into a `TableDef`; `BuildCatalogue` lists the fixed tables in order, and `Catalogue`
 * keeps the one built list that `FindTable` searches. Response tables are not in that list:
 * `ResponseTableDef` derives one from its number and key count, with key names from `KeyName` and,
 * for table 1, extra columns from `InterviewColumns`.
 */
#include "nuvcmn/store/QesSchema.h"

#include <charconv>
#include <cstdio>

namespace nuv::qes {

using platform::jet::dbAutoIncrField;
using platform::jet::FieldDef;
using platform::jet::IndexDef;
using platform::jet::IndexField;

namespace {

// One-letter aliases keep a column of the catalogue to one short row; `InterviewColumns` and
// `ResponseTableDef` use them too.
constexpr FieldType B = FieldType::Boolean, I = FieldType::Integer, L = FieldType::Long,
                    D = FieldType::Double, T = FieldType::Date, X = FieldType::Text,
                    M = FieldType::Memo;

// One column row. Rows are brace lists read by position, so a new member belongs at the end with a
// default, or existing rows would change meaning. To reach `zeroLength` a row must spell out size
// and counter first, as `MessageText` does.
struct Col {
  const char* name;
  FieldType type;
  int size = 0;
  bool counter = false;
  bool zeroLength = true;  // Text and Memo only
};

// One index row. `unique` is false unless the row says otherwise, even for an index named
// `PrimaryKey`.
struct Idx {
  const char* name;
  std::vector<IndexField> fields;
  bool unique = false;
};

TableDef Make(const char* name, std::vector<Col> cols, std::vector<Idx> idx) {
  TableDef t;
  t.name = name;
  for (const Col& c : cols) {
    FieldDef& f = t.AddField(c.name, c.type, c.size, c.counter ? dbAutoIncrField : 0);
    // Set for each column, so a Long or Date column ends up false although `Col` defaults to true;
    // Text and Memo follow their row.
    f.allowZeroLength = (c.type == X || c.type == M) && c.zeroLength;
  }
  for (Idx& i : idx) {
    // The third argument is false for each index made here, whatever its name; `ResponseTableDef`
    // passes true in that place.
    IndexDef d(i.name, std::move(i.fields), false, i.unique);
    t.indexes.push_back(std::move(d));
  }
  return t;
}

// Called once, by `Catalogue`. The position of a row sets the position of its column in `fields`,
// so a row put in the middle shifts those after it.
std::vector<TableDef> BuildCatalogue() {
  std::vector<TableDef> c;
  // The older tools' four base tables (their indexes are plain: duplicates allowed).
  c.push_back(Make(kQuestionnaire,
                   {{"OrdreQuestion", L},
                    {"CodeQuestion", L},
                    {"LibelleCourt", X, 50},
                    {"Indent", I},
                    {"PictureType", I},
                    {"LibelleLong", M},
                    {"TypeQuestion", I},
                    {"EstNonReponse", B},
                    {"EstEchelle", B},
                    {"EstSemiOuverte", B},
                    {"NbreDecimal", I},
                    {"BorneMin", D},
                    {"BorneMax", D},
                    {"EstMultiple", B},
                    {"NbMaxReponse", I},
                    {"NroTableReponse", I},
                    {"EstSupprime", I},
                    {"TypeLiaison", I},
                    {"CodeQuestionSource", L},
                    {"EstEntete", I},
                    {"ExpressionCalculee", M},
                    {"OrdreReponse", I},
                    {"EstVisible", I},
                    {"EstOrthographe", I},
                    {"ExpDebut", L},
                    {"ExpLongueur", L},
                    {"ExpEspacement", L},
                    {"EstClasse", I},
                    {"EstArret", I},
                    {"TypeImportation", I},
                    {"ChaineImportation", M},
                    {"BaseImportation", X, 50},
                    {"EstImportationParNumero", I},
                    {"EstQuota", I},
                    {"EstSauvegarde", I},
                    {"EstVisibleDansAnalyse", I},
                    {"NroTableReponseBoucle", I},
                    {"EstTableau", B},
                    {"CodeBoucleSource", L},
                    {"EstDevelopperNiveau", B},
                    {"NroTableReponseReference", I},
                    {"FastFinderBase", X, 50},
                    {"FastFinderQuery", X, 255},
                    {"FastFinderMustMatch", B},
                    {"IsUppercase", I},
                    {"IsLevelLink", B},
                    // The common library's columns after the older tools' 46.
                    {"AdditionalTables", M},
                    {kModelData, M}},
                   {{kPrimaryKey, {{"CodeQuestion"}}}, {kIndex1, {{"OrdreQuestion"}}}}));
  // `CodeModalite` is a counter, so the engine numbers the rows; the 0 before the flag is there
  // only to reach it. `Index1` leads with `CodeQuestion`, so the rows of one question can be read
  // together in `OrdreModalite` order.
  c.push_back(
      Make(kModalite,
           {{"CodeModalite", L, 0, true},
            {"CodeQuestion", L},
            {"OrdreModalite", I},
            {"LibelleModalite", M},
            {"EstSupprime", B},
            {"SemiOuverte", B},
            {"LibelleLongModalite", M},
            {"ValeurModalite", D},
            {"CodeSaisie", X, 10},
            {"IsExclusive", B},
            {"RotationBehaviour", I},
            {kModelData, M}},
           {{kPrimaryKey, {{"CodeModalite"}}}, {kIndex1, {{"CodeQuestion"}, {"OrdreModalite"}}}}));
  c.push_back(Make(kFiltre,
                   {{"CodeFiltre", L, 0, true},
                    {"TypeFiltre", I},
                    {"CodeQuestionDepart", L},
                    {"CodeQuestionArrivee", L},
                    {"TypeCondition", I},
                    {"ModalitesFiltres", M},
                    {"Condition", M},
                    {"Message", X, 255},
                    {"EstBloquant", I},
                    {"ModalitesNePasPoser", M},
                    {"SpecifierValeur", M},
                    {"SpecifierValeurSinon", M},
                    {"EstAvant", I},
                    {"EstPendant", I},
                    {"EstApres", I},
                    {kModelData, M}},
                   {{kPrimaryKey, {{"CodeFiltre"}}},
                    {kIndex1, {{"CodeQuestionDepart"}, {"TypeFiltre", true}}}}));
  // Keyed by message and language together, so one `MessageId` can have a row per `LanguageId`.
  // `MessageText` is the catalogue's only column that opts out of zero-length text.
  c.push_back(Make(kErrorMessages,
                   {{"MessageId", L}, {"LanguageId", I}, {"MessageText", X, 255, false, false}},
                   {{kPrimaryKey, {{"MessageId"}, {"LanguageId"}}}}));
  // Made with the schema (not on first load), so a load never writes.
  c.push_back(Make(kPropriete,
                   {{"Cle", L},
                    {"DateCreation", T},
                    {"DateModifStructure", T},
                    {"DateModifSaisie", T},
                    {"Description", M},
                    {"EstReponseMaj", I},
                    {"EstTurboMaj", I},
                    {"CheminTurbo", M},
                    {"Version", X, 10}},
                   {{kPrimaryKey, {{"Cle"}}}}));
  c.push_back(
      Make(kSemiOuverte,
           {{"CodeReponseSO", L, 0, true},
            {"CodeQuestion", L},
            {"LibelleSO", X, 50},
            {"DateCreation", T},
            {"Confirmed", I},
            {"CodeInto", L},
            {kModelData, M}},
           {{kPrimaryKey, {{"CodeReponseSO"}}}, {kIndex1, {{"CodeQuestion"}, {"LibelleSO"}}}}));
  c.push_back(Make(kEnqueteur, {{"CodeEnqueteur", L, 0, true}, {"Nom", X, 50}, {"Prenom", X, 50}},
                   {{kPrimaryKey, {{"CodeEnqueteur"}}}, {kIndex1, {{"Nom"}, {"Prenom"}}}}));
  // The common library's own parts.
  c.push_back(Make(kParametre, {{"Cle", X, 64}, {"Valeur", M}}, {{kPrimaryKey, {{"Cle"}}, true}}));
  // The unique key is the position, `Ordre`, not the code: two rows cannot share a position, while
  // nothing in the table stops a `LanguageId` from repeating. The version, class, screen and
  // screen group tables below are built the same way.
  c.push_back(Make(kLangue, {{"Ordre", L}, {"LanguageId", L}, {kModelData, M}},
                   {{kPrimaryKey, {{"Ordre"}}, true}}));
  c.push_back(Make(kVersion, {{"Ordre", L}, {"CodeVersion", L}, {kModelData, M}},
                   {{kPrimaryKey, {{"Ordre"}}, true}}));
  c.push_back(Make(kRevision,
                   {{"Numero", L}, {"Auteur", X, 255}, {"DateRevision", T}, {kModelData, M}},
                   {{kPrimaryKey, {{"Numero"}}, true}}));
  c.push_back(Make(kClasse, {{"Ordre", L}, {"CodeClasse", L}, {kModelData, M}},
                   {{kPrimaryKey, {{"Ordre"}}, true}}));
  c.push_back(Make(kEcran, {{"Ordre", L}, {"CodeEcran", L}, {kModelData, M}},
                   {{kPrimaryKey, {{"Ordre"}}, true}}));
  c.push_back(Make(kGroupeEcran, {{"Ordre", L}, {"CodeGroupe", L}, {kModelData, M}},
                   {{kPrimaryKey, {{"Ordre"}}, true}}));
  c.push_back(Make(kInternet, {{"Cle", L}, {kModelData, M}}, {{kPrimaryKey, {{"Cle"}}, true}}));
  return c;
}

}  // namespace

std::string ResponseTableName(int n) { return "NUV Reponse" + std::to_string(n); }
std::string KeyName(int i) { return "Cle" + std::to_string(i); }
std::string FieldName(std::int32_t questionId, int k) {
  return std::to_string(questionId) + ";" + std::to_string(k);
}

// Reverses `FieldName`: the name is split at its first semicolon and both halves must be whole
// decimal integers. "12;3" gives 12 and 3, "-4;0" gives -4 and 0. "Cle1" has no semicolon and
// fails, which lets the planner pass over key and interview columns.
bool ParseFieldName(std::string_view name, std::int32_t& questionId, int& k) {
  auto semi = name.find(';');
  // Rejects an empty half before parsing: ";3" and "12;" are no field names.
  if (semi == std::string_view::npos || semi == 0 || semi + 1 >= name.size()) return false;
  const char* b = name.data();
  auto r1 = std::from_chars(b, b + semi, questionId);
  auto r2 = std::from_chars(b + semi + 1, b + name.size(), k);
  // The error codes alone are not enough, since `from_chars` stops quietly at the first character
  // it cannot use: "12;3x" yields 3 and stops before the x, which the end pointers catch. The
  // outputs may already be changed when the result is false, so test it before using them.
  return r1.ec == std::errc() && r1.ptr == b + semi && r2.ec == std::errc() &&
         r2.ptr == b + name.size();
}

const std::vector<TableDef>& Catalogue() {
  // Built on the first call, once even with several threads, and kept until the program ends, so
  // pointers from `FindTable` stay valid.
  static const std::vector<TableDef> c = BuildCatalogue();
  return c;
}

// Searches the fixed tables alone: "NUV Reponse1" gives nullptr.
const TableDef* FindTable(std::string_view name) {
  for (const auto& t : Catalogue())
    if (platform::jet::SameName(t.name, std::string(name))) return &t;
  return nullptr;
}

// `ResponseTableDef` puts these nine columns after the key of table 1. The planner leaves
// `LanguageId` and `VersionId` out of its field count by name, so renaming them here means
// changing it there too.
const std::vector<FieldDef>& InterviewColumns() {
  static const std::vector<FieldDef> cols = [] {
    std::vector<FieldDef> v;
    v.emplace_back("CodeEnqueteur", L);
    v.emplace_back("DebutInterview", T);
    v.emplace_back("FinInterview", T);
    v.emplace_back("Seed", L);
    v.emplace_back("CallId", L);
    v.emplace_back("IPAddress", X, 15);
    // These columns do not go through `Make`, so the permission is set by hand, while `back()` is
    // still the address column.
    v.back().allowZeroLength = true;
    v.emplace_back("Completed", B);
    v.emplace_back("LanguageId", L);
    // The version the interview was walked in (Null: none), which a replay needs.
    v.emplace_back("VersionId", L);
    return v;
  }();
  return cols;
}

// `keyCount` is the loop depth plus one. (3, 2) gives "NUV Reponse3" with `Cle1`, `Cle2` and
// `Ordre`; (1, 1) gives `Cle1` and the interview columns, without `Ordre`.
TableDef ResponseTableDef(int n, int keyCount) {
  TableDef t;
  t.name = ResponseTableName(n);
  std::vector<IndexField> keys;
  for (int i = 1; i <= keyCount; ++i) {
    // Only `Cle1` of table 1 is a counter: there the engine makes the number of a new interview.
    // In other tables it is a plain Long, so their rows can repeat that number.
    t.AddField(KeyName(i), L, 0, n == 1 && i == 1 ? dbAutoIncrField : 0);
    keys.push_back({KeyName(i)});
  }
  if (keyCount > 1) t.AddField("Ordre", I);
  if (n == 1)
    for (const auto& f : InterviewColumns()) t.fields.push_back(f);
  // Unique: one row per interview and iteration, which the readers rely on.
  t.indexes.emplace_back(kPrimaryKey, std::move(keys), true, true);
  return t;
}

// The remainder is written without padding: 505 gives "5.5", not "5.05".
std::string VersionText(std::int32_t fileVersion) {
  return std::to_string(fileVersion / 100) + "." + std::to_string(fileVersion % 100);
}

// The part after the dot is a whole number, not a decimal fraction: "5.1" is 501 and "5.10" is
// 510, which matches `VersionText`.
std::int32_t ParseVersionText(std::string_view text) {
  auto dot = text.find('.');
  if (dot == std::string_view::npos) return 200;
  // Both start at 0 because `from_chars` leaves its target untouched when it finds no number: "5."
  // gives 500.
  int major = 0, minor = 0;
  std::from_chars(text.data(), text.data() + dot, major);
  std::from_chars(text.data() + dot + 1, text.data() + text.size(), minor);
  return major * 100 + minor;
}

}  // namespace nuv::qes
