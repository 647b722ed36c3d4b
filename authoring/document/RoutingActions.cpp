/*
 * Maps a routing's type number to its French action text through a fixed table, and gives an empty
 * string for a number outside the table.
 */
#include "authoring/document/RoutingActions.h"

#include "nuvcmn/Filtre.h"

namespace duvodi::routing {

namespace {

// The position is the type number, so the order must not change: type 0 gives "Aller à" and type
// 15 "Revenir à". A new type needs its text at its own index, since an entry left out at the end
// would be a null pointer.
constexpr const char* kActionTexts[CFiltre::kTypeCount] = {
    "Aller à",
    "Ne pas poser",
    "Afficher un message",
    "Aller à sans sauver",
    "Ignorer réponses",
    "Spécifier une valeur",
    "Démarrer une requête SQL",
    "Démarrer programme",
    "Spécifier une langue",
    "Specifier jeu de caractères",
    "Envoyer e-mail",
    "Change l'ordre des sous-variables",
    "Sélectionner scénario courant",
    "Rendre question invisible",
    "Démarrer un trigger de predictive dialing",
    "Revenir à",
    "Sélectionner la prochaine carte conjointe",
    "Ne poser que si",
    "Spécifier valeur et cacher",
    "Démarrer enregistrement",
    "Interrompre enregistrement",
    "Evaluer les groupes d’écran",
    "Aller à et marquer en tant qu’incomplet",
    "Changer l’ordre des réponses",
    "Exécuter un Script Nuvra",
};

}  // namespace

const char* ActionText(int type) {
  return type >= 0 && type < CFiltre::kTypeCount ? kActionTexts[type] : "";
}

}  // namespace duvodi::routing
