#include "nuvcmn/Objet.h"

#include <map>
#include <mutex>
#include <string>

namespace {

std::map<std::string, const CRuntimeClass*, std::less<>>& Registry() {
  static std::map<std::string, const CRuntimeClass*, std::less<>> registry;
  return registry;
}

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

const CRuntimeClass CObjet::classCObjet = {"CObjet", 1, nullptr, nullptr};

const CRuntimeClass& CObjet::GetRuntimeClass() const { return classCObjet; }

void CObjet::Serialize(CArchiveVersion&) {}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass& base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == &base) return true;
  return false;
}

void CRuntimeClass::Register(const CRuntimeClass& rc) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry()[rc.m_lpszClassName] = &rc;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto& r = Registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}
