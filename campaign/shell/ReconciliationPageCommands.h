// The commands the reconciliation page's creation flows build, as
// factories: the program fills them with the real commands
// (MakePageCommands); a test may replace one to see a later step fail.
#pragma once

#include <functional>
#include <memory>

#include "campaign/commands/CmdVirtual.h"

class CModalite;
class CQuestion;

namespace nuvra_wave {
class CCampaign;
class CModality;
class CQuestion;
class CVolume;
}  // namespace nuvra_wave

namespace tide {

class CWaveAppCore;

struct SPageCommandFactory {
  // A campaign question made from the source question in the volume.
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, nuvra_wave::CVolume&,
                                             ::CQuestion&)>
      newQuestion;
  // A campaign response of the question made from the source response.
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, nuvra_wave::CVolume&,
                                             nuvra_wave::CQuestion&, const CModalite&)>
      newModality;
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, nuvra_wave::CVolume&,
                                             nuvra_wave::CQuestion&, ::CQuestion&)>
      createQuestionMatching;
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, nuvra_wave::CVolume&,
                                             nuvra_wave::CModality&, const CModalite&)>
      createModalityMatching;
  // The volumes inheriting from the volume matched again.
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, nuvra_wave::CVolume&,
                                             nuvra_wave::CQuestion&)>
      rematchQuestion;
  std::function<std::unique_ptr<CCmdVirtual>(nuvra_wave::CCampaign&, nuvra_wave::CVolume&,
                                             nuvra_wave::CQuestion&, ::CQuestion&,
                                             nuvra_wave::CModality&)>
      rematchModality;
};

// The real commands, built with the application's reconcile settings of
// the moment each one is made.
SPageCommandFactory MakePageCommands(CWaveAppCore& core);

}  // namespace tide
