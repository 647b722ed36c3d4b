// Ordering a campaign's questions and responses as the sources of a wave
// have them, and the savers of orders that undo uses.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/bimap.hpp>
#include <boost/bimap/set_of.hpp>

namespace nuvra_wave {
class CCampaign;
class CModality;
class CQuestion;
class CWave;
}  // namespace nuvra_wave

namespace tide {

// Identifier <-> current order value, both sides unique.
using OrderIndex = boost::bimap<boost::bimaps::set_of<std::int32_t>,
                                boost::bimaps::set_of<std::int32_t>>;

// Puts an item that no source placed right after the item whose order
// value is one less (placing that one first), or at the front when it has
// the smallest value. The position in the list, -1 when the item is
// neither placed nor in the index.
int PlaceAfterPredecessor(const OrderIndex& index, std::vector<std::int32_t>& placement,
                          std::set<std::int32_t>& placed, std::int32_t id);

// False, with the message for the user, when the volume used has lost the
// matched question from its source; the caller has read the sources.
bool ReorderResponsesAsInSource(nuvra_wave::CCampaign& campaign, nuvra_wave::CQuestion& question,
                                const nuvra_wave::CWave& wave, std::string* error);
bool ReorderAllResponsesAsInSource(nuvra_wave::CCampaign& campaign,
                                   const nuvra_wave::CWave& wave, std::string* error);
// Reads the volumes' sources where needed; false, with the message, when
// one cannot be read.
bool ReorderQuestionsAsInSource(nuvra_wave::CCampaign& campaign, const nuvra_wave::CWave& wave,
                                std::string* error);

// An entry, once made, is never replaced; re-sorting after a restore is the
// caller's.
using SavedQuestionOrders = std::map<nuvra_wave::CQuestion*, std::int32_t>;
using SavedModalityOrders = std::map<nuvra_wave::CModality*, std::int32_t>;
void SaveQuestionOrders(SavedQuestionOrders& saved, const nuvra_wave::CCampaign& campaign);
void RestoreSavedQuestionOrders(const SavedQuestionOrders& saved);
void SaveModalityOrders(SavedModalityOrders& saved, const nuvra_wave::CCampaign& campaign);
void RestoreSavedModalityOrders(const SavedModalityOrders& saved);

}  // namespace tide
