/*
 * Each engine owns one CQuota and hands the base its raw pointer through SetQuota, again after
 * every copy or assignment, so that two engines don't share counts.
 */
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisieLocal.h"
#include "nuvcmn/interview/Quota.h"

#include <new>


CMasqueSaisieLocal::CMasqueSaisieLocal(CQuestionnaire* questionnaire) : CMasqueSaisie(questionnaire) {
  // A failed allocation leaves a null quota instead of throwing; the copies below carry that null
  // over.
  m_ownQuota.reset(new (std::nothrow) CQuota());
  SetQuota(m_ownQuota.get());
}

CMasqueSaisieLocal::CMasqueSaisieLocal(const CMasqueSaisieLocal& other) : CMasqueSaisie(other) {
  m_ownQuota = other.m_ownQuota ? std::make_unique<CQuota>(*other.m_ownQuota) : nullptr;
  SetQuota(m_ownQuota.get());
}

CMasqueSaisieLocal& CMasqueSaisieLocal::operator=(const CMasqueSaisieLocal& other) {
  if (this == &other) return *this;
  CMasqueSaisie::operator=(other);
  m_ownQuota = other.m_ownQuota ? std::make_unique<CQuota>(*other.m_ownQuota) : nullptr;
  // The assignment above freed the old quota, so the base must be given the new pointer.
  SetQuota(m_ownQuota.get());
  return *this;
}

CMasqueSaisieLocal::~CMasqueSaisieLocal() = default;

void CMasqueSaisieLocal::UpdateResourcePath(const CEcran*) {
  const CQuestionnaire* q = GetQuestionnaire();
  const std::string path = q ? q->GetInternetOptions().ResourceTestPath : std::string();
  SetResourcePath(path.empty() ? "./" : path);
}
