// The program-wide values of Zuzevi's shared module, set at start-up and by
// the open, import and load steps; everything runs on the user-interface
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zuzevi {

inline constexpr std::int16_t kVrai = -1;
inline constexpr std::int16_t kFaux = 0;

// Full path of the current survey database.
inline std::string CheminBaseEnquete;
// True once a survey database was created or loaded in the run.
inline std::int16_t EstBaseUtilisee = kFaux;
// Format version of the open survey database (3.11 for one made here).
inline std::int16_t VersionMajeure = 0;
inline std::int16_t VersionMineure = 0;

// A value handed to a modal dialog before it shows, or handed back.
inline std::variant<std::monostate, bool, std::int32_t, std::string> ParametreDialogue;

// Set once at start-up (texts by number and regional settings).
inline std::string SeparateurDecimal;
inline std::string LibelleNonReponse;
inline std::string LibelleSemiOuverte;
inline std::string CaractereNul;

}  // namespace zuzevi

namespace zuzevi {

// What the tools window's modal dialogs take and give back: the caller sets
// the inputs just before it shows one, and reads the results once it is gone.
struct EchangeDialogue {
  std::int16_t RetourDialogue = 0;  // -1 confirmed, 0 cancelled
  std::variant<std::monostate, bool, std::int32_t> ValeurDialogue;
  std::int16_t ModeDialogue = 0;
  std::vector<std::int32_t> TabSelection;
  std::string SaisieMessage;
  std::string SaisieValeur;
  std::string SeparateurChamp;
};
inline EchangeDialogue Echange;

}  // namespace zuzevi
