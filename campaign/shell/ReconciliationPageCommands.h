// What the reconciliation page needs of the creation commands that are not
// built yet (new question, new response, creating a matching): factories
// the shell fills once they exist; a missing one makes its flow do nothing.
#pragma once

#include <cstdint>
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

// The change record of a creation: the new campaign item's ID.
class CCallBackInfoPageNewItem : public CCallBackInfo {
 public:
  std::int32_t questionID = 0;
  std::int32_t modalityID = 0;
};

struct SPageCommandFactory {
  // A campaign question made from the source question in the volume; its
  // records are CCallBackInfoPageNewItem with the new QuestionID.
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
};

}  // namespace tide
