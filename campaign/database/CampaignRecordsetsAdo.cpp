#include "campaign/database/CampaignRecordsetsAdo.h"

#include "campaign/database/FieldExchange.h"

namespace tide {

void CADORecordset::DoADOExchange() {
  CFieldExchange fx(Raw(), CFieldExchange::Mode::Load);
  DoFieldExchange(fx);
}

}  // namespace tide
