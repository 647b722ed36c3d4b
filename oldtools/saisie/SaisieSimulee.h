// The random interviews' data entry: the walk of Parcours.h behind the
// interface the tools window's command drives, written by
// EcrireInterviewAleatoire.
#pragma once

#include <cstdint>
#include <functional>

#include "oldtools/merge/Outils.h"

namespace zuzevi {

// The clock a run's sequence is seeded from, in microseconds (tests fix it).
inline std::function<std::int64_t()> HorlogeInterviews;
std::uint32_t GraineDuRun();

class CSaisieParcours : public ISaisieSimulee {
 public:
  void PreparerCompteurs() override;
  void CommencerSaisie(bool appliquerOrdres, std::int32_t graine) override;
  void AvancerSaisie() override;
  std::int32_t& Position() override;
  std::int32_t NbEtapes() const override;
  const EtapeSaisie& Etape(std::int32_t position) const override;
  void StockerReponseSaisie(std::int32_t position, const std::string& reponse,
                            bool repondu) override;
  std::vector<bool> ExclureModalitesFiltrees(std::int32_t position,
                                             const std::vector<std::int32_t>& codes) override;
  bool EcritureDemandee() const override;
  bool EcrireInterviewSaisie() override;

 private:
  mutable EtapeSaisie m_etape;
};

}  // namespace zuzevi
