#include "nuvcmn/script/ScriptErrors.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

const std::unordered_map<int, std::string>& Texts() {
  static const std::unordered_map<int, std::string> texts = {
      {0, "Condition vide"},
      {1, "Expression numérique invalide"},
      {2, "Caractère inconnu (utiliser ?\?)"},
      {3, "Marqueur de question manquant (?\?)"},
      {4, "Question inconnue"},
      {5, "Impossible d'utiliser des chapitres"},
      {6, "Marqueur de date manquant : (#)"},
      {7, "Date invalide"},
      {8, "Marqueur de temps manquant : (&)"},
      {9, "Temps invalide"},
      {10, "Marqueur de chaîne manquant : (\")"},
      {11, "Marqueur d'ensemble manquant : (})"},
      {12, "Un ensemble est défini par des nombre positifs d'éléments séparés par ';'. Ex : {1 ; 3 ; NR ; Autre }"},
      {13, "Caractère inattendu"},
      {14, "Marqueur de valeur de question manquant ($$)"},
      {15, "Marqueur de code de saisie de question manquant (%%)"},
      {101, "Erreur de syntaxe : opérateur inattendu"},
      {102, "Parenthèse inattendue"},
      {103, "Parenthèse de fin manquante"},
      {104, "Expression invalide"},
      {105, "Syntaxe ambigue : utilisez des paranthèses"},
      {106, "Erreur de syntaxe : valeur inattendue"},
      {107, "Crochet inattendu"},
      {108, "Crochet de fin manquant : (])"},
      {109, "Erreur de syntaxe : valeur attendue"},
      {110, "Erreur de syntaxe : un nombre est attendu"},
      {111, "Chaîne attendue"},
      {112, "Date attendue"},
      {113, "Vous ne pouvez pas ajouter ces valeurs"},
      {114, "Vous ne pouvez pas soustraire ces valeurs"},
      {115, "Vous ne pouvez pas intersecter ces valeurs"},
      {116, "Vous ne pouvez pas multiplier ces valeurs"},
      {117, "Vous ne pouvez pas diviser ces valeurs"},
      {118, "Impossible d'utiliser modulo"},
      {119, "Vous ne pouvez pas comparer ces valeurs"},
      {120, "Vous ne pouvez utiliser un operateur logique avec ces valeurs"},
      {121, "L'indice doit être un nombre"},
      {122, "L'indice ne s'applique qu'aux ensembles"},
      {123, "Le script renvoie plus d'une valeur"},
      {124, "Il manque un paramètre à cette fonction"},
      {125, "Les paramètres n'ont pas tous le même type"},
      {126, "Nom de variable attendue"},
      {127, "Nom de variable invalide"},
      {128, "Variable déjà declarée"},
      {129, "Variable non declarée"},
      {130, "Ensemble attendu"},
      {131, "Tableau attendu"},
      {132, "Trop de paramètres!"},
      {133, "La question doit être à échelle !"},
      {134, "L’opérateur ‘.’ attend un objet"},
      {135, "Une propriété doit etre appelée avec ‘.’ Ex: Objet.Proprieté"},
      {136, "Cette propriété n’est pas supportée par cet objet"},
      {137, "Marqueur d’objet question ^ manquant"},
      {138, "Déclaration de variable inattendue"},
      {139, "La variable attend une affectation (=)"},
      {140, "La variable est utilisée avant d’être initialisée"},
      {141, "Ceci changerait le type ou la dimension de la variable"},
      {143, "Erreur de syntaxe sur For Next"},
      {144, "Erreur de syntaxe sur If Then Else"},
      {145, "EndIf manquant"},
      {146, "Else a déjà été défini"},
      {147, "Les valeurs de retour ne sont pas cohérentes au cours du script"},
      {148, "Le raccourci d’une boucle parente est attendu"},
      {149, "La question doit être dans une boucle"},
      {150, "Cet item de boucle a déjà été spécifié"},
      {151, "La question doit être une boucle"},
      {152, "La question n’est pas à modalités"},
      {153, "Cette propriété n’est pas disponible en dehors de la boucle"},
      {154, "Le mot clé CurrentKVC n’est pas disponible ici !"},
      {155, "Nom invalide pour une étiquette de Goto"},
      {156, "Les Gotos ne peuvent pas revenir en arrière au risqué de créer des boucles infinies"},
      {157, "Destination inconnue pour le Goto (utiliser étiquette :) "},
      {158, "Destination de Goto déjà définie"},
      {159, "Le paramètre n’a pas le bon type"},
      {160, "Un tableau de chaines est attendu ici"},
      {161, "Question dynamique inconnue"},
      {162, "Erreur de syntaxe près de Break"},
      {163, "Erreur de syntaxe près de While"},
      {164, "Question invalide"},
      {165, "Nom de fonction invalide"},
      {166, "Déclaration de fonction invalide"},
      {167, "Nom de paramètre invalide"},
      {168, "Le paramètre a déjà été défini"},
      {169, "Mot clé As attendu"},
      {170, "Type invalide"},
      {171, "Les fonctions locales ne sont pas supportées (EndFunction manquant ?)"},
      {172, "Déclaration de module invalide"},
      {173, "Les modules imbriques ne sont pas supportés (EndModule manquant?)"},
      {174, "Nom de module invalide"},
      {175, "Module inattendu"},
      {176, "Fonction ou variable de module non reconnue"},
      {177, "Vous ne pouvez définir cette variable en tant qu’  \" Export \""},
      {178, "Module attendu"},
      {179, "Module inconnu"},
      {nuvscript::kErrRecursion, "Récursion infinie dans '%s'"},
  };
  return texts;
}

}  // namespace

const std::string& ScriptErrorText(int code) {
  static const std::string none;
  auto it = Texts().find(code);
  return it == Texts().end() ? none : it->second;
}

bool ScriptErrorHasMessage(int code) { return Texts().count(code) != 0; }

unsigned ScriptErrorMessageId(int code) {
  if (!ScriptErrorHasMessage(code)) return 0;
  return nuvscript::kErrorStringBase + static_cast<unsigned>(code);
}

std::string ScriptErrorStringTable() {
  std::vector<int> codes;
  for (const auto& [code, text] : Texts()) codes.push_back(code);
  std::sort(codes.begin(), codes.end());
  std::string table;
  for (int code : codes) {
    table += std::to_string(ScriptErrorMessageId(code));
    table += '\t';
    // The table's escapes: a backslash doubled, a line feed as \n.
    for (char c : Texts().at(code)) {
      if (c == '\\') table += "\\\\";
      else if (c == '\n') table += "\\n";
      else if (c == '\t') table += "\\t";
      else table += c;
    }
    table += '\n';
  }
  return table;
}
