// CMasqueSaisieLocal: the designer's interview engine, with a quota of its
// own and the screens' resources taken from the questionnaire's test path.
#pragma once

#include <memory>

#include "nuvcmn/interview/MasqueSaisie.h"

class CMasqueSaisieLocal : public CMasqueSaisie {
 public:
  explicit CMasqueSaisieLocal(CQuestionnaire* questionnaire);
  // A copy gets its own copy of the quota.
  CMasqueSaisieLocal(const CMasqueSaisieLocal& other);
  CMasqueSaisieLocal& operator=(const CMasqueSaisieLocal& other);
  ~CMasqueSaisieLocal() override;

  // The web settings' resource test path, "./" when it is empty.
  void UpdateResourcePath(const CEcran* screen) override;

 private:
  std::unique_ptr<CQuota> m_ownQuota;
};
