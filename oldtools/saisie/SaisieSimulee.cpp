#include "oldtools/saisie/SaisieSimulee.h"

#include <chrono>

#include "oldtools/saisie/Ecriture.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/saisie/Scripts.h"
#include "oldtools/shell/Module.h"

namespace zuzevi {

std::uint32_t GraineDuRun() {
  const std::int64_t t = HorlogeInterviews
                             ? HorlogeInterviews()
                             : std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
  return static_cast<std::uint32_t>(t ^ (t >> 32));
}

void CSaisieParcours::PreparerCompteurs() {
  EstFiltrageActif = kVrai;
  InstallerEvaluateurScripts();
}

void CSaisieParcours::CommencerSaisie(bool appliquerOrdres, std::int32_t graine) {
  GraineInterview = graine;
  InitialiserParcours(appliquerOrdres);
  EstParcoursEnCours = kVrai;
  PositionCourante = -1;
}

void CSaisieParcours::AvancerSaisie() { AvancerQuestion(); }
std::int32_t& CSaisieParcours::Position() { return PositionCourante; }
std::int32_t CSaisieParcours::NbEtapes() const { return NbEntreesParcours; }

const EtapeSaisie& CSaisieParcours::Etape(std::int32_t position) const {
  const EntreeParcours& e = Parcours[static_cast<std::size_t>(position)];
  m_etape = {e.IndiceQuestion, e.Etat, e.Reponse};
  return m_etape;
}

void CSaisieParcours::StockerReponseSaisie(std::int32_t position, const std::string& reponse,
                                           bool repondu) {
  EnregistrerReponse(position, reponse, repondu);
}

std::vector<bool> CSaisieParcours::ExclureModalitesFiltrees(
    std::int32_t position, const std::vector<std::int32_t>& codes) {
  std::vector<bool> masque(codes.size(), false);
  MasquerModalites(position, codes, masque);
  return masque;
}

bool CSaisieParcours::EcritureDemandee() const { return EstInterviewAEnregistrer != kFaux; }
bool CSaisieParcours::EcrireInterviewSaisie() { return EcrireInterviewAleatoire() != -1; }

}  // namespace zuzevi
