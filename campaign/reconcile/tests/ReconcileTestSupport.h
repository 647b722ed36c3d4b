// Builders of source questionnaires and campaigns for the engine's tests,
// the campaign's text dump for deep comparisons, and command runs through
// the history.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/commands/CommandHistory.h"
#include "campaign/model/Campaign.h"
#include "campaign/reconcile/Reconcile.h"
#include "nuvcmn/Questionnaire.h"

namespace rtest {

struct SSrcResponse {
  std::int32_t id = 0;
  std::string entry;
  std::map<std::uint32_t, std::string> captions;  // language -> short caption
  std::string userData;
};

struct SSrcQuestion {
  std::int32_t id = 0;
  std::string shortcut;
  std::int16_t element = 1, type = 1, level = 1;
  std::map<std::uint32_t, std::pair<std::string, std::string>> captions;  // short, long
  std::vector<SSrcResponse> responses;
  std::string userData;
};

// A questionnaire in `languages` (the first is its own language).
std::unique_ptr<CQuestionnaire> MakeSource(const std::vector<std::uint32_t>& languages,
                                           const std::vector<SSrcQuestion>& questions);
// Writes it as a .qes file through the project's own writer.
std::string WriteSource(const std::string& folder, const std::string& name,
                        const CQuestionnaire& questionnaire);

// A closed question with responses "<shortcut>-r<k>" in English.
SSrcQuestion Closed(std::int32_t id, const std::string& shortcut, int responses,
                    std::int32_t firstResponseID);

// The campaign as text: every field the reconciliation may touch, in model
// order (lists) and identifier order (indexes).
std::string Dump(const nuvra_wave::CCampaign& campaign);

// A context with the settings' defaults, the report on and English.
tide::SReconcileContext Context(nuvra_wave::CCampaign& campaign);

bool Run(tide::CCommandHistory& history, std::unique_ptr<tide::CCmdVirtual> command);

// A campaign language record.
void AddCampaignLanguage(nuvra_wave::CCampaign& campaign, std::int32_t id, bool isDefault);

// A wave and a root or inheriting volume added directly (for engine tests).
nuvra_wave::CVolume& AddVolume(nuvra_wave::CCampaign& campaign, std::int32_t waveID,
                               std::int32_t volumeID, std::int32_t ancestor,
                               std::vector<std::uint32_t> questionMethods,
                               std::vector<std::uint32_t> responseMethods);

}  // namespace rtest
