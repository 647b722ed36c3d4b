// The campaign file: its 13 tables with their columns, indexes and the ten
// cascading relations, and the creation of a new file's tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/jet/Schema.h"

namespace platform::jet {
class Database;
}

namespace tide {

// The tables in creation order.
const std::vector<std::string>& CampaignTableNames();
// The current definition of one table (columns in creation order); empty
// name when the table is not a campaign table.
platform::jet::TableDef CampaignTableDef(std::string_view table);
// The relations in creation order.
std::vector<platform::jet::RelationDef> CampaignRelations();
// Maximum characters of a text column (a size-0 column gets the engine's
// 255); 0 for a column without a limit (memo, numbers) or an unknown one.
int CampaignColumnSize(std::string_view table, std::string_view column);

// One creation per table: defines it with its columns and indexes and
// appends it to the open database; false when the engine refuses.
bool CreateCampaignsTable(platform::jet::Database& db);
bool CreateWavesTable(platform::jet::Database& db);
bool CreateVolumesTable(platform::jet::Database& db);
bool CreateQuestionsTable(platform::jet::Database& db);
bool CreateQuestionMatchingsTable(platform::jet::Database& db);
bool CreateQuestionClassesTable(platform::jet::Database& db);
bool CreateQuestionCaptionsTable(platform::jet::Database& db);
bool CreateModalitiesTable(platform::jet::Database& db);
bool CreateModalityMatchingsTable(platform::jet::Database& db);
bool CreateModalityCaptionsTable(platform::jet::Database& db);
bool CreateLanguagesTable(platform::jet::Database& db);
bool CreateVersionsTable(platform::jet::Database& db);
bool CreateModalityMergingsTable(platform::jet::Database& db);

}  // namespace tide
