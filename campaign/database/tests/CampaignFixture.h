// A small campaign in memory and the comparisons the tests of the campaign
// file share.
#pragma once

#include <memory>
#include <string>

#include "campaign/model/Campaign.h"

namespace vadtest {

// Two waves, three volumes (one inheriting), four questions (one flagged
// deleted) with captions in two languages, responses, matchings, a merging,
// a class and a version. Relative sources resolve against `campaignFile`.
std::unique_ptr<nuvra_wave::CCampaign> MakeCampaign(const std::string& campaignFile);

// Every stored field of both campaigns compared; `sameLanguageState` also
// compares the current language and the abbreviations (the read-only back
// end leaves those as they were).
void ExpectSameCampaign(const nuvra_wave::CCampaign& expected, const nuvra_wave::CCampaign& actual,
                        bool sameLanguageState = true);

// Creates the file and saves the campaign into it; fails the test otherwise.
void CreateCampaignFile(const std::string& path, const nuvra_wave::CCampaign& campaign);
// Reads the whole file with the read-write back end.
std::unique_ptr<nuvra_wave::CCampaign> ReadCampaignFile(const std::string& path);
// The rows of a table.
long RowCount(const std::string& path, const std::string& table);
// The whole content of the file as text (every table, row by row), to show
// that a failed operation left it as it was.
std::string DumpFile(const std::string& path);

}  // namespace vadtest
