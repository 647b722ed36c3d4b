// The simulated interview walk of the random interviews: one entry per
// question occurrence data entry could show (headings, questions, every
// iteration of a loop), the orders of the interview, the skips that routing
// and loops make, the masks of closed questions, the routing handed to the
// condition engine, the tokens of the texts sent out and the answers
// imported from ODBC sources. One interview at a time, on the thread of the
// tools window.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "nuvsai/Moteur.h"

namespace zuzevi {

using nuvsai::EntreeParcours;

// ---- Walk state --------------------------------------------------------------
inline std::vector<EntreeParcours> Parcours;
inline std::int32_t NbEntreesParcours = 0;
// The entries whose value a routing set (kinds 5 and 18): the value stays
// written when a later skip passes over the entry, as the interview engine
// keeps it.
inline std::vector<bool> ValeursDeRoutage;
inline std::int32_t PositionCourante = -1;
inline std::int32_t GraineInterview = 0;
inline std::int16_t EstFiltrageActif = 0;
inline std::int16_t EstParcoursEnCours = 0;
inline std::int16_t IndicateurMoteur = 0;
inline std::int16_t EstInterviewAEnregistrer = 0;
inline std::string MessageMoteur;
inline std::string InfoAppel;
inline std::string PrenomEnqueteur;
inline std::string NomEnqueteur;

bool EstRepondue(std::int16_t etat);
bool EstEtatActif(std::int16_t etat);
bool EstSautee(std::int16_t etat);

void InitialiserParcours(bool estAleatoire);
void ConstruireParcours(const std::vector<std::int32_t>& indices, std::int32_t nb,
                        std::int32_t entreeParent, bool estAleatoire, bool estAffichee);
// The codes of an answer; an answer of blanks gives the single code -1.
std::vector<std::int32_t> DecouperCodes(const std::string& texte);
std::string DonnerReponsesQuestion(std::int32_t position);
bool DonnerIteration(std::int32_t position, std::int32_t iteration, std::int32_t& cible);
// sens 0 backwards, 1 forwards, from `depart` (-1: from the end or the start).
std::int32_t ChercherEntreeParCode(std::int32_t code, int sens, std::int32_t depart);
std::int16_t DonnerNbDescendants(std::int16_t question);
std::int32_t MarquerSourceLien(std::int32_t code, std::int32_t nbEntrees);
// Mode 1 random from GraineInterview, 2 rotation by it, others unchanged.
void MelangerOrdre(std::int16_t mode, std::vector<std::int32_t>& valeurs, std::int32_t nb);

// ---- Skips and loop iterations ----------------------------------------------
void SauterBloc(std::int32_t origine, std::int32_t entree, std::int16_t marque);
void SauterEntrees(std::int32_t origine, std::int32_t arrivee, std::int16_t marque);
void RetablirEntrees(std::int32_t origine, std::int16_t marque);
void PropagerReponseBoucle(std::int16_t question, std::int32_t position,
                           const std::string& reponse);

// ---- Advancing ---------------------------------------------------------------
void AvancerQuestion();
void EnregistrerReponse(std::int32_t position, const std::string& reponse, bool estSaisie);
// A value a routing sets, stored and remembered as such.
void EnregistrerValeurRoutage(std::int32_t position, const std::string& reponse);
bool EstValeurDeRoutage(std::int32_t position);

// ---- Masks -------------------------------------------------------------------
// masque: one flag per code, true = hidden; sized and cleared by the caller.
void MasquerModalites(std::int32_t position, const std::vector<std::int32_t>& codes,
                      std::vector<bool>& masque);
void AppliquerFiltresModalites(std::int32_t position, const std::vector<std::int32_t>& codes,
                               std::vector<bool>& masque);
void MontrerModalitesPropres(std::int32_t entree, const std::vector<std::int32_t>& codes,
                             std::vector<bool>& masque);
bool EstLieeA(std::int32_t entree, std::int32_t source);

// ---- Routing -----------------------------------------------------------------
void IntegrerFiltres(std::int32_t position, bool estActionsActives);
bool EvaluerCondition(std::int32_t entree, std::int16_t filtre);
// The filters' response lists from labels to codes, once after loading.
void PreparerFiltres();
bool TraduireModalitesDepart(std::int16_t filtre, std::string& texte);
bool TraduireModalitesArrivee(std::int16_t filtre, std::string& texte);
// The statement on the source, the values bound to its "?" markers.
void ExecuterRequeteODBC(const std::string& base, const std::string& requete,
                         const std::vector<std::string>& valeurs);
// The program and its arguments, started without a shell.
void LancerCommande(const std::vector<std::string>& arguments);

// ---- Tokens ------------------------------------------------------------------
// A text with "??NAME??" tokens: the literal pieces and, between them, the
// values, so an answer reaches SQL only as a bound value.
struct TexteAJetons {
  std::vector<std::string> morceaux;  // one more than valeurs
  std::vector<std::string> valeurs;
};
TexteAJetons DecouperJetons(const std::string& texte, std::int32_t position);
// The text with its tokens replaced.
void SubstituerJetons(std::string& texte, std::int32_t position);
// The statement with a "?" marker in place of each token (quotes around a
// token dropped) and the values in marker order.
std::string SubstituerJetonsRequete(const std::string& texte, std::int32_t position,
                                    std::vector<std::string>& valeurs);
std::string DonnerTexteReponse(std::int32_t entree);
std::string DonnerNomEnqueteur();
// The clock of the date and time tokens (tests set it).
inline std::function<std::time_t()> HorlogeJetons;

// ---- Imports -----------------------------------------------------------------
bool ImporterReponse(std::int32_t position);

}  // namespace zuzevi
