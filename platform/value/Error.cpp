/*
 * Builds the database layer's error texts and turns them into French for the messages shown to
 * users. An error carries a number and an English description, made either from the numbered
 * templates (JetText, Throw) or from the layer's own table (OwnText). French is not stored with
 * the error: FrenchDescription recognises the finished English sentence, takes its arguments back
 * out and puts them into the French pattern. English wording is therefore a key as well as a
 * message, and text that matches nothing passes through unchanged. The functions in texts wrap
 * either language in fixed sentences.
 */
#include "platform/value/Error.h"

#include <iterator>
#include <string>
#include <vector>

namespace platform::jet {

// Returns at most n bytes of the description without splitting a UTF-8 character, so the result
// can be a little shorter than n. With "Dépassement" and n = 2, byte 2 is the second half of "é";
// the cut moves back to 1 and "D" is returned.
std::string JetError::Truncated(std::size_t n) const {
  // Besides saving the work, this makes index n valid for the loop below.
  if (m_description.size() <= n) return m_description;
  std::size_t cut = n;
  while (cut > 0 && (static_cast<unsigned char>(m_description[cut]) & 0xC0) == 0x80) --cut;
  // The byte at cut is now the start of a character, or cut is 0, so what stands before it is
  // whole.
  return m_description.substr(0, cut);
}

// Groups engine numbers by what a caller can tell the user or do next. A number not listed, 3049
// among them, falls to kOther, so a new number has to be added here to be handled apart.
FailCase CaseOfNumber(int number) {
  switch (number) {
    // Of these, just 3045 and 3218 have a template below; for the others JetText gives the
    // caller's argument as the whole text.
    case 3006: case 3008: case 3045: case 3211: case 3218: case 3260: case 3262:
      return FailCase::kHeld;
    case 3027: return FailCase::kReadOnly;
    case 3026: return FailCase::kDiskFull;
    case 3343: return FailCase::kNotSurvey;
    case 3024: case 3044: return FailCase::kMissing;
    default: return FailCase::kOther;
  }
}

// English text for an engine number. Each template holds at most one %s, and both JetText and
// FrenchDescription rely on that: the first fills a single placeholder, the second splits the text
// around it. A change of wording here also changes what FrenchDescription recognises.
static const char* Template(int number) {
  switch (number) {
    case 6: return "Overflow";
    case 5: return "Invalid procedure call or argument";
    case 7: return "Out of memory";
    case 11: return "Division by zero";
    case 3085: return "Undefined function '%s' in expression.";
    case 13: return "Type mismatch";
    case 94: return "Invalid use of Null";
    case 3003: return "Could not start transaction; too many transactions already nested.";
    case 3010: return "Table '%s' already exists.";
    case 3012: return "Object '%s' already exists.";
    case 3019: return "Operation invalid without a current index.";
    case 3020: return "Update or CancelUpdate without AddNew or Edit.";
    case 3021: return "No current record.";
    case 3022:
      return "The changes you requested to the table were not successful because they would "
             "create duplicate values in the index, primary key, or relationship. Change the data "
             "in the field or fields that contain duplicate data, remove the index, or redefine "
             "the index to permit duplicate entries and try again.";
    case 3024: return "Could not find file '%s'.";
    case 3026: return "Not enough space on disk.";
    case 3027: return "Cannot update. Database or object is read-only.";
    case 3034: return "You tried to commit or rollback a transaction without first beginning a transaction.";
    case 3044:
      return "'%s' isn't a valid path. Make sure that the path name is spelled correctly and that "
             "you are connected to the server on which the file resides.";
    case 3045: return "Could not use '%s'; file already in use.";
    case 3049:
      return "Cannot open database '%s'. It may not be a database that your application "
             "recognizes, or the file may be corrupt.";
    case 3058: return "Index or primary key cannot contain a Null value.";
    // The argument is a count already written as text, since the templates take strings only.
    case 3061: return "Too few parameters. Expected %s.";
    case 3065: return "Cannot execute a select query.";
    case 3075: return "Syntax error (missing operator) in query expression '%s'.";
    case 3078:
      return "The Microsoft Jet database engine cannot find the input table or query '%s'. Make "
             "sure it exists and that its name is spelled correctly.";
    case 3125:
      return "'%s' isn't a valid name. Make sure that it does not include invalid characters or "
             "punctuation and that it is not too long.";
    case 3129: return "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.";
    case 3163: return "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data.";
    case 3167: return "Record is deleted.";
    case 3190: return "Too many fields defined.";
    case 3191: return "Cannot define field more than once.";
    case 3200: return "The record cannot be deleted or changed because table '%s' includes related records.";
    case 3201: return "You cannot add or change a record because a related record is required in table '%s'.";
    case 3204: return "Database already exists.";
    case 3218: return "Could not update; currently locked.";
    case 3219: return "Invalid operation.";
    case 3251: return "Operation is not supported for this type of object.";
    case 3264: return "No field defined--cannot append TableDef or Index.";
    case 3265: return "Item not found in this collection.";
    case 3280: return "Can't delete a field that is part of an index or is needed by the system.";
    case 3283: return "Primary key already exists.";
    case 3284: return "Index already exists.";
    case 3290: return "Syntax error in CREATE TABLE statement.";
    case 3293: return "Syntax error in ALTER TABLE statement.";
    case 3303: return "Cannot delete this field. It's part of one or more relationships.";
    case 3314:
      return "The field '%s' cannot contain a Null value because the Required property for this "
             "field is set to True. Enter a value in this field.";
    case 3315: return "Field '%s' cannot be a zero-length string.";
    case 3343: return "Unrecognized database format '%s'.";
    case 3349: return "Numeric field overflow.";
    case 3360: return "Query is too complex.";
    case 3380: return "Field '%s' already exists in table.";
    case 3420: return "Object invalid or no longer set.";
    case 3421: return "Data type conversion error.";
    case 3464: return "Data type mismatch in criteria expression.";
    // An unknown number has no sentence of its own: the argument becomes the entire message, so
    // JetText(9999, "x") gives "x".
    default: return "%s";
  }
}

// The same texts in French, for the sentences the French programs build
// around the engine's message.
static const char* FrenchTemplate(int number) {
  // Covers the same numbers as Template. A number added there but not here still works, but its
  // description stays in English unless the layer's own table knows it.
  switch (number) {
    case 6: return "Dépassement de capacité";
    case 5: return "Appel de procédure ou argument incorrect";
    case 7: return "Mémoire insuffisante";
    case 11: return "Division par zéro";
    case 3085: return "Fonction '%s' non définie dans l'expression.";
    case 13: return "Type incompatible";
    case 94: return "Utilisation incorrecte de Null";
    case 3003: return "Impossible de démarrer la transaction : trop de transactions imbriquées.";
    case 3010: return "La table '%s' existe déjà.";
    case 3012: return "L'objet '%s' existe déjà.";
    case 3019: return "Opération impossible sans index courant.";
    case 3020: return "Update ou CancelUpdate sans AddNew ni Edit.";
    case 3021: return "Aucun enregistrement en cours.";
    case 3022:
      return "Les modifications demandées n'ont pas été effectuées : elles créeraient des doublons dans "
             "l'index, la clé primaire ou la relation. Modifiez les données en double, supprimez l'index ou "
             "redéfinissez-le pour accepter les doublons, puis recommencez.";
    // The placeholder may stand elsewhere than in the English, as it does here, because the
    // argument is cut out of the English before it is put in.
    case 3024: return "Fichier '%s' introuvable.";
    case 3026: return "Espace disque insuffisant.";
    case 3027: return "Mise à jour impossible : la base de données ou l'objet est en lecture seule.";
    case 3034: return "Validation ou annulation d'une transaction qui n'a pas été commencée.";
    case 3044:
      return "'%s' n'est pas un chemin d'accès valide. Vérifiez que le chemin est correctement orthographié "
             "et que vous êtes connecté au serveur qui contient le fichier.";
    case 3045: return "Impossible d'utiliser '%s' : fichier déjà utilisé.";
    case 3049:
      return "Impossible d'ouvrir la base de données '%s'. Ce n'est peut-être pas une base de données "
             "reconnue, ou le fichier est endommagé.";
    case 3058: return "Un index ou une clé primaire ne peut pas contenir une valeur Null.";
    case 3061: return "Trop peu de paramètres. %s attendu(s).";
    case 3065: return "Impossible d'exécuter une requête sélection.";
    case 3075: return "Erreur de syntaxe (opérateur absent) dans l'expression '%s'.";
    case 3078:
      return "Le moteur de base de données ne trouve pas la table ou la requête source '%s'. Vérifiez "
             "qu'elle existe et que son nom est correctement orthographié.";
    case 3125:
      return "'%s' n'est pas un nom valide. Vérifiez qu'il ne contient ni caractère ni ponctuation "
             "incorrects et qu'il n'est pas trop long.";
    case 3129: return "Instruction SQL incorrecte ; 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' ou 'UPDATE' attendu.";
    case 3163: return "Le champ est trop petit pour accepter la quantité de données à ajouter. Essayez d'en ajouter moins.";
    case 3167: return "L'enregistrement est supprimé.";
    case 3190: return "Trop de champs définis.";
    case 3191: return "Impossible de définir un champ plusieurs fois.";
    case 3200:
      return "L'enregistrement ne peut pas être supprimé ou modifié car la table '%s' comprend des "
             "enregistrements associés.";
    case 3201:
      return "Impossible d'ajouter ou de modifier un enregistrement car un enregistrement associé est "
             "requis dans la table '%s'.";
    case 3204: return "La base de données existe déjà.";
    case 3218: return "Mise à jour impossible : enregistrement verrouillé.";
    case 3219: return "Opération non valide.";
    case 3251: return "Opération non prise en charge pour ce type d'objet.";
    case 3264: return "Aucun champ défini : impossible d'ajouter la table ou l'index.";
    case 3265: return "Élément non trouvé dans cette collection.";
    case 3280: return "Impossible de supprimer un champ qui fait partie d'un index ou dont le système a besoin.";
    case 3283: return "La clé primaire existe déjà.";
    case 3284: return "L'index existe déjà.";
    case 3290: return "Erreur de syntaxe dans l'instruction CREATE TABLE.";
    case 3293: return "Erreur de syntaxe dans l'instruction ALTER TABLE.";
    case 3303: return "Impossible de supprimer ce champ : il fait partie d'une ou de plusieurs relations.";
    case 3314:
      return "Le champ '%s' ne peut pas contenir une valeur Null car sa propriété Null interdit est "
             "définie à Oui. Entrez une valeur dans ce champ.";
    case 3315: return "Le champ '%s' ne peut pas être une chaîne de longueur nulle.";
    case 3343: return "Format de base de données '%s' non reconnu.";
    case 3349: return "Dépassement de capacité d'un champ numérique.";
    case 3360: return "La requête est trop complexe.";
    case 3380: return "Le champ '%s' existe déjà dans la table.";
    case 3420: return "Objet incorrect ou qui n'est plus défini.";
    case 3421: return "Erreur de conversion de type de données.";
    case 3464: return "Type de données incompatible dans l'expression du critère.";
    // Null, unlike Template's "%s", tells FrenchDescription that there is no numbered sentence and
    // that it should look in the layer's own table.
    default: return nullptr;
  }
}

// Fills the number's template with arg. Where the template has no placeholder, arg is dropped:
// JetText(3021, "x") is just "No current record."
std::string JetText(int number, std::string_view arg) {
  std::string t = Template(number);
  auto pos = t.find("%s");
  // A single replacement, with no second search, so a "%s" inside arg stays as it is.
  if (pos != std::string::npos) t.replace(pos, 2, arg);
  return t;
}

// Never returns. The text is complete when thrown, so a handler sees the English sentence and must
// go through texts for the French one.
void Throw(int number, std::string_view arg) { throw JetError(number, JetText(number, arg)); }

namespace {

// One of the layer's own messages in both languages. Some rows are whole sentences; others, such
// as "its table list cannot be read", are phrases that go into the %s of another row, and
// FrenchOwn translates them there.
struct SOwnText {
  // Serves both to build the message and to recognise it later, so the two uses cannot drift
  // apart.
  const char* en;
  // Arguments are filled in by position, so its %s must be as many as in en and in the same order.
  const char* fr;
};

// In the order of Own. « » marks an outside library's words in French.
constexpr SOwnText kOwnTexts[] = {
    {"Cannot open '%s' read-only: the changes a program wrote into '%s-wal' (a program that stopped while "
     "writing, or one writing it now) can be read only by a writable open, and the file or its folder cannot "
     "be written. Open it once where it can be written, or keep the -wal file with it when copying it.",
     "Impossible d'ouvrir '%s' en lecture seule : les modifications qu'un programme a écrites dans '%s-wal' "
     "(un programme arrêté pendant une écriture, ou qui écrit en ce moment) ne se lisent que par une ouverture "
     "en écriture, et le fichier ou son dossier n'est pas accessible en écriture. Ouvrez-le une fois là où il "
     "peut être écrit, ou copiez le fichier -wal avec lui."},
    {"Cannot open '%s' read-only: a program that stopped while writing left an unfinished change that only a "
     "writable open can undo, and the file or its folder cannot be written.",
     "Impossible d'ouvrir '%s' en lecture seule : un programme arrêté pendant une écriture a laissé une "
     "modification inachevée que seule une ouverture en écriture peut défaire, et le fichier ou son dossier "
     "n'est pas accessible en écriture."},
    {"Operation is not supported for this type of object (an ODBC connection).",
     "Opération non prise en charge pour ce type d'objet (une connexion ODBC)."},
    {"Cannot update. Database or object is read-only. '%s' is an outside Jet file, read through mdbtools "
     "without writing; convert it to the suite's format to change it.",
     "Mise à jour impossible : la base de données ou l'objet est en lecture seule. '%s' est un fichier Jet "
     "extérieur, lu par mdbtools sans écriture ; convertissez-le au format de la suite pour le modifier."},
    {"Provider cannot be found. It may not be properly installed. '%s' is not available here.",
     "Fournisseur introuvable. Il n'est peut-être pas installé correctement. '%s' n'est pas disponible ici."},
    {"Cannot write the compacted copy '%s'.", "Impossible d'écrire la copie compactée '%s'."},
    {"Cannot copy '%s' into '%s'.", "Impossible de copier '%s' dans '%s'."},
    {"Cannot convert '%s' into '%s'.", "Impossible de convertir '%s' en '%s'."},
    {"Cannot repair '%s': %s: %s.", "Impossible de réparer '%s' : %s : « %s »."},
    {"the file cannot be opened", "le fichier ne peut pas être ouvert"},
    {"its table list cannot be read", "sa liste des tables ne peut pas être lue"},
    {"its catalogue cannot be read", "son catalogue ne peut pas être lu"},
    {"the new file cannot be made", "le nouveau fichier ne peut pas être créé"},
    {"writing the new file", "en écrivant le nouveau fichier"},
    {"its table list is damaged at '%s'", "sa liste des tables est endommagée à '%s'"},
    {"Cannot repair '%s': its catalogue table '%s' lost rows.",
     "Impossible de réparer '%s' : sa table de catalogue '%s' a perdu des lignes."},
    {"The database '%s' is still damaged after its repair: %s.",
     "La base de données '%s' est encore endommagée après sa réparation : « %s »."},
    {"Cannot open database '%s': table '%s' %s. The file is damaged or incomplete.",
     "Impossible d'ouvrir la base de données '%s' : la table '%s' %s. Le fichier est endommagé ou incomplet."},
    {"cannot be read", "ne peut pas être lue"},
    {"has a damaged definition", "a une définition endommagée"},
    {"holds an object without a name, a number or a type", "contient un objet sans nom, sans numéro ou sans type"},
    {"holds a damaged property list", "contient une liste de propriétés endommagée"},
    {"has no readable fields", "n'a aucun champ lisible"},
    {"cannot be mirrored (%s)", "ne peut pas être recopiée (%s)"},
    {"changed its fields", "a changé ses champs"},
    {"holds a long value that cannot be read whole", "contient une valeur longue qui ne peut pas être lue entière"},
    {"holds a row that cannot be kept (%s)", "contient une ligne qui ne peut pas être gardée (%s)"},
    {"is marked as a system table", "est marquée comme table système"},
    {"gave %s of its %s rows", "a donné %s de ses %s lignes"},
    {"Nested transactions are not supported on an ODBC connection.",
     "Les transactions imbriquées ne sont pas prises en charge sur une connexion ODBC."},
    {"Integrated (Windows) security cannot be used here: give a SQL Server login (User ID and Password) in the "
     "connection.",
     "La sécurité intégrée (Windows) n'est pas utilisable ici : donnez un compte SQL Server (User ID et "
     "Password) dans la connexion."},
    {"The SQL Server connection names no server (Data Source).",
     "La connexion SQL Server ne nomme aucun serveur (Data Source)."},
    {"The SQL Server connection has no login: give a User ID and a Password in the connection.",
     "La connexion SQL Server n'a pas de compte : donnez un User ID et un Password dans la connexion."},
    {"The ODBC connection names no data source.", "La connexion ODBC ne nomme aucune source de données."},
    {"Field '%s' already exists in table '%s'.", "Le champ '%s' existe déjà dans la table '%s'."},
    {"Cannot add. Object already exists... data in table '%s' violates referential integrity rules.",
     "Ajout impossible : les données de la table '%s' enfreignent les règles d'intégrité référentielle."},
    {"Wrong number of arguments used with function in query expression '%s'.",
     "Nombre d'arguments incorrect pour la fonction dans l'expression '%s'."},
    {"Syntax error in date in query expression '#%s#'.", "Erreur de syntaxe dans la date de l'expression '#%s#'."},
    {"TOP in a union query is not supported: '%s'.", "TOP dans une requête union n'est pas pris en charge : '%s'."},
    {"Outer joins in an update are not supported: '%s'.",
     "Les jointures externes dans une mise à jour ne sont pas prises en charge : '%s'."},
    {"Numeric field overflow. Table '%s', field '%s' holds a value outside its type's range.",
     "Dépassement de capacité d'un champ numérique. Dans la table '%s', le champ '%s' contient une valeur hors "
     "des limites de son type."},
    {"Seek: the number of key values does not fit the current index.",
     "Seek : le nombre de valeurs de clé ne correspond pas à l'index courant."},
    {"Seek: invalid comparison '%s'.", "Seek : comparaison '%s' incorrecte."},
    {"Provider cannot be found. It may not be properly installed. '%s' is not available here: Jet and ACE files, "
     "ODBC data sources and SQL Server open.",
     "Fournisseur introuvable. Il n'est peut-être pas installé correctement. '%s' n'est pas disponible ici : "
     "s'ouvrent les fichiers Jet et ACE, les sources de données ODBC et SQL Server."},
    {"CHECK constraint failed in %s", "une contrainte CHECK n'est pas respectée dans %s"},
    {"the check could not run", "la vérification n'a pas pu se faire"},
    {"The file '%s' is locked by another program.", "Le fichier '%s' est verrouillé par un autre programme."},
    {"The repair of '%s' was stopped: the file is as it was.",
     "La réparation de '%s' a été arrêtée : le fichier est tel qu'il était."},
};
// Stops the build when a row is added without an enumerator, or the reverse, as long as
// kRepairStopped stays the last one. It counts only: two rows in the wrong order would compile and
// give each other's text.
static_assert(std::size(kOwnTexts) == static_cast<std::size_t>(Own::kRepairStopped) + 1);

// Replaces each %s with the next argument in one pass over the pattern. Inserted text is not
// scanned again, so a file name containing "%s" comes out unchanged. "gave %s of its %s rows" with
// "3" and "10" gives "gave 3 of its 10 rows".
std::string FillAll(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  auto a = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      // With too few arguments the remaining placeholders vanish from the text; surplus arguments
      // are ignored.
      if (a != args.end()) out += *a++;
      // Steps over the "s"; the loop's own increment steps over the "%".
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// The arguments `text` gives the pattern's %s, when it is that pattern's
// text: literal runs matched in order, the last one at the end.
bool Match(std::string_view pattern, std::string_view text, std::vector<std::string>& args) {
  // The literal pieces between placeholders, empty ones included: n placeholders give n + 1 runs,
  // so a pattern ending in %s has an empty last run.
  std::vector<std::string_view> runs;
  for (std::size_t from = 0;;) {
    const std::size_t at = pattern.find("%s", from);
    runs.push_back(pattern.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 2;
  }
  // The caller reuses one vector for many patterns. After a false return it may hold a partial
  // result, so it is to be read only after true.
  args.clear();
  // The first run is anchored at the start of the text, as the last is at its end; only the runs
  // between them are searched for.
  if (text.substr(0, runs.front().size()) != runs.front()) return false;
  // No placeholder: the prefix already matched, so equal length means equal text.
  if (runs.size() == 1) return text.size() == runs.front().size();
  // From here `at` is where the current argument starts. For "gave 3 of its 10 rows" it begins at
  // 5; " of its " is found at 6, giving "3"; `at` becomes 14, the last run " rows" starts at 16,
  // and the second argument is "10".
  std::size_t at = runs.front().size();
  for (std::size_t r = 1; r < runs.size(); ++r) {
    const bool last = r + 1 == runs.size();
    std::size_t next;
    if (last) {
      // The length test comes first: it keeps the last run from overlapping text already matched
      // and keeps the subtraction from going below zero.
      if (text.size() < at + runs[r].size() || text.substr(text.size() - runs[r].size()) != runs[r]) return false;
      // Anchoring at the end lets the last argument contain the closing run's own characters, such
      // as the full stop in a file name.
      next = text.size() - runs[r].size();
    } else {
      // Takes the earliest occurrence, so an argument is as short as it can be. An empty run
      // between two adjacent placeholders gives the first of them an empty argument.
      next = runs[r].empty() ? at : text.find(runs[r], at);
      if (next == std::string_view::npos) return false;
    }
    // Copied into a string, so FrenchOwn can replace an argument with its translation without
    // touching the text.
    args.emplace_back(text.substr(at, next - at));
    at = next + runs[r].size();
  }
  return true;
}

// The layer's own text in French, its arguments that are phrases of the
// table in French too; empty when `text` is none of them.
std::string FrenchOwn(std::string_view text, int depth = 0) {
  // Each level of the recursion has its own vector, so translating an argument does not disturb
  // the arguments of the sentence around it.
  std::vector<std::string> args;
  for (const SOwnText& t : kOwnTexts) {
    // The first row that matches wins, so where two patterns could fit the same text their order
    // in the table decides.
    if (!Match(t.en, text, args)) continue;
    // Sentences hold phrases, and phrases can hold arguments of their own. In "Cannot open
    // database 'a.db': table 'T' gave 3 of its 10 rows. The file is damaged or incomplete." the
    // second level turns "gave 3 of its 10 rows" into "a donné 3 de ses 10 lignes". The limit
    // allows two levels below the sentence. Arguments that are not phrases, such as 'a.db', come
    // back empty and are kept.
    if (depth < 2)
      for (std::string& a : args)
        if (std::string fr = FrenchOwn(a, depth + 1); !fr.empty()) a = fr;
    // Taken after the translations, since assigning to an argument can move its characters; args
    // must not change while the views are in use.
    std::vector<std::string_view> views(args.begin(), args.end());
    std::string out;
    std::size_t next = 0;
    const std::string_view fr = t.fr;
    // The same substitution as FillAll, over a vector because the number of arguments is known
    // only at run time and an initializer_list cannot be built that way.
    for (std::size_t i = 0; i < fr.size(); ++i) {
      if (fr[i] == '%' && i + 1 < fr.size() && fr[i + 1] == 's') {
        if (next < views.size()) out += views[next++];
        ++i;
      } else {
        out += fr[i];
      }
    }
    return out;
  }
  // Empty can only mean "not found", because no row has an empty French text.
  return {};
}

}  // namespace

// Gives the English text, indexed by the enumerator's value, which is why the rows must follow the
// order of Own. The result keeps no trace of which row it came from; FrenchOwn finds that again
// from the words.
std::string OwnText(Own text, std::initializer_list<std::string_view> args) {
  return FillAll(kOwnTexts[static_cast<std::size_t>(text)].en, args);
}

namespace texts {
// Fills the placeholders of a sentence in order, in its own copy. Unlike FillAll, it leaves a
// placeholder in place when the arguments run out.
static std::string Fill(std::string t, std::initializer_list<std::string_view> args) {
  std::size_t from = 0;
  for (auto a : args) {
    auto pos = t.find("%s", from);
    if (pos == std::string::npos) break;
    t.replace(pos, 2, a);
    // Continues after the inserted text, so a "%s" inside an argument is not taken for a
    // placeholder. "Error %s:%s" with "a%s" and "b" gives "Error a%s:b".
    from = pos + a.size();
  }
  return t;
}
// Tries the numbered template first, then the layer's own table, and otherwise returns the
// description as it is. The number alone is not enough to choose the French sentence, because a
// JetError can be built with any text: replacing that text by the number's sentence would lose
// what it says.
std::string FrenchDescription(const JetError& e) {
  // A local copy that has to live until the return, because the argument passed to Fill at the end
  // is a view into it.
  const std::string d = e.Description();
  const char* fr = FrenchTemplate(e.Number());
  // Else the layer's own text, or an outside library's as it stands.
  const auto own = [&] {
    std::string mine = FrenchOwn(d);
    return mine.empty() ? d : mine;
  };
  if (!fr) return own();
  const std::string en = Template(e.Number());
  const auto at = en.find("%s");
  // Needs the exact sentence. With number 3251, "Operation is not supported for this type of
  // object (an ODBC connection)." differs from the template, so the table's own row is used and
  // the part in brackets is kept.
  if (at == std::string::npos) return d == en ? fr : own();
  // The engine's own text: its argument goes into the French one.
  const std::string head = en.substr(0, at), tail = en.substr(at + 2);
  // The length is checked first so that head and tail cannot claim the same characters and the
  // subtraction stays in range.
  if (d.size() < head.size() + tail.size() || d.compare(0, head.size(), head) != 0 ||
      d.compare(d.size() - tail.size(), tail.size(), tail) != 0)
    return own();
  // What lies between head and tail is the argument. For 3010, "Table 'Clients' already exists."
  // leaves "Clients" and gives "La table 'Clients' existe déjà."
  return Fill(fr, {std::string_view(d).substr(head.size(), d.size() - head.size() - tail.size())});
}

// Translates first and cuts afterwards, since a cut English sentence would have lost the end that
// FrenchDescription compares. The temporary JetError is there to apply Truncated's cut to the
// French text, whose accented letters take two bytes each.
static std::string FrenchTruncated(const JetError& e, std::size_t n) {
  return JetError(e.Number(), FrenchDescription(e), e.Source()).Truncated(n);
}

// Keeps the English description. The limit of 254 bytes is for the description alone; the words
// around it come on top.
std::string ErrorS(const JetError& e) { return Fill("Error %s", {e.Truncated(254)}); }
std::string ErreurDansOperation(const JetError& e, std::string_view op) {
  // The limit of 255 bytes applies to the translated description; op is added whole.
  return Fill("Erreur de base de données '%s' dans '%s'", {FrenchTruncated(e, 255), op});
}
std::string ErreurInOperation(const JetError& e, std::string_view op) {
  return Fill("Erreur de base de données :'%s' in '%s'", {FrenchTruncated(e, 255), op});
}
std::string AdoErrorInSss(const JetError& e, std::string_view op) {
  // The description goes in uncut and in English, whatever language the program speaks.
  return Fill("%s\n Error in SSS.\n\tSource: %s\n\tDescription %s", {op, e.Source(), e.Description()});
}
std::string ErreurSourceDescription(const JetError& e) {
  // Translated like the sentences above, but without a length limit.
  return Fill("Erreur de base de données %s : %s", {e.Source(), FrenchDescription(e)});
}
std::string ErrorSourceColon(const JetError& e) {
  return Fill("Error %s:%s\n", {e.Source(), e.Description()});
}
std::string ErreurSystemeNumero(const JetError& e) {
  // Shows the number only, so it needs neither a template nor a translation.
  return "Erreur système n° " + std::to_string(e.Number()) + " !";
}
}  // namespace texts

}  // namespace platform::jet
