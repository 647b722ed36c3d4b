#include "campaign/model/CaptionLibrary.h"

#include <algorithm>

namespace nuvra_wave {

CCaptionLibraryBase::CCaptionLibraryBase(std::int32_t kind, const std::string* identifierText)
    : NodeKind(kind) {
  // Only texts long enough to be a GUID are read; anything unreadable gets a
  // fresh identifier so that nodes never share one by accident.
  if (!identifierText || identifierText->size() <= 35 || !SGuid::Parse(*identifierText, Identifier))
    Identifier = SGuid::Create();
}

// ---- Captions ----

CCaption::CCaption(const std::string& text, CCaptionGroup* group, const std::string& identifierText)
    : CCaptionLibraryBase(kKindCaption, &identifierText), Text(text), Group(group) {}

CCaption::CCaption(const std::string& text, CCaptionGroup* group)
    : CCaptionLibraryBase(kKindCaption, nullptr), Text(text), Group(group) {}

// ---- Groups ----

CCaptionGroup::CCaptionGroup(const std::string& name, const std::string& identifierText,
                             std::int32_t type)
    : CCaptionLibraryBase(kKindGroup, &identifierText), Name(name), Type(type) {}

CCaptionGroup::CCaptionGroup(const std::string& name)
    : CCaptionLibraryBase(kKindGroup, nullptr), Name(name) {}

CCaptionGroup::CCaptionGroup(const CCaptionGroup& other)
    : CCaptionLibraryBase(other),
      Name(other.Name),
      BaseLabelID(other.BaseLabelID),
      Type(other.Type) {
  for (const auto& caption : other.Captions) {
    auto copy = std::make_unique<CCaption>(*caption);
    copy->Group = this;
    Captions.push_back(std::move(copy));
  }
}

void CCaptionGroup::AddChild(std::unique_ptr<CCaption> caption) {
  caption->Group = this;
  Captions.push_back(std::move(caption));
}

bool CCaptionGroup::HasChild(const CCaption* caption) const {
  return std::any_of(Captions.begin(), Captions.end(),
                     [&](const auto& c) { return c.get() == caption; });
}

std::unique_ptr<CCaption> CCaptionGroup::RemoveChild(const CCaption* caption) {
  auto it = std::find_if(Captions.begin(), Captions.end(),
                         [&](const auto& c) { return c.get() == caption; });
  if (it == Captions.end()) return nullptr;
  std::unique_ptr<CCaption> removed = std::move(*it);
  Captions.erase(it);
  return removed;
}

CCaption* CCaptionGroup::GetCaption(int index) const {
  if (index < 0 || index >= static_cast<int>(Captions.size())) return nullptr;
  return Captions[index].get();
}

CCaption* CCaptionGroup::GetBaseCaption() const {
  for (const auto& caption : Captions)
    if (caption->Identifier == BaseLabelID) return caption.get();
  return nullptr;
}

// ---- Libraries ----

CCaptionLibrary::CCaptionLibrary(const std::string& name, const std::string& identifierText)
    : CCaptionLibraryBase(kKindLibrary, &identifierText), Name(name) {}

CCaptionLibrary::CCaptionLibrary(const std::string& name)
    : CCaptionLibraryBase(kKindLibrary, nullptr), Name(name) {}

namespace {

CCaptionGroup* FindGroup(const std::vector<CCaptionGroup*>& groups, const SGuid& id) {
  for (CCaptionGroup* group : groups)
    if (group->Identifier == id) return group;
  return nullptr;
}

CCaption* FindCaption(const CCaptionGroup& group, const SGuid& id) {
  for (const auto& caption : group.Captions)
    if (caption->Identifier == id) return caption.get();
  return nullptr;
}

}  // namespace

CCaptionLibrary::CCaptionLibrary(const CCaptionLibrary& source,
                                 const std::vector<CCaptionGroup*>& groups)
    : CCaptionLibraryBase(source), Name(source.Name) {
  for (const CCaptionGroup* sourceGroup : source.Groups) {
    CCaptionGroup* group = FindGroup(groups, sourceGroup->Identifier);
    if (!group) continue;
    Groups.push_back(group);
    for (const auto& sourceCaption : sourceGroup->Captions)
      if (CCaption* caption = FindCaption(*group, sourceCaption->Identifier))
        SetCaptionState(caption, source.GetCaptionState(sourceCaption.get()));
  }
  for (const auto& [sourceCaption, state] : source.States) {
    if (!sourceCaption->Group) continue;
    CCaptionGroup* group = FindGroup(Groups, sourceCaption->Group->Identifier);
    if (!group) continue;
    if (CCaption* caption = FindCaption(*group, sourceCaption->Identifier))
      SetCaptionState(caption, state);
  }
}

void CCaptionLibrary::AddChild(CCaptionGroup* group) { Groups.push_back(group); }

bool CCaptionLibrary::HasChild(const CCaptionGroup* group) const {
  return std::find(Groups.begin(), Groups.end(), group) != Groups.end();
}

CCaptionGroup* CCaptionLibrary::RemoveChild(const CCaptionGroup* group) {
  auto it = std::find(Groups.begin(), Groups.end(), group);
  if (it == Groups.end()) return nullptr;
  CCaptionGroup* removed = *it;
  Groups.erase(it);
  return removed;
}

CCaptionGroup* CCaptionLibrary::GetGroup(int index) const {
  if (index < 0 || index >= static_cast<int>(Groups.size())) return nullptr;
  return Groups[index];
}

std::int32_t CCaptionLibrary::GetCaptionState(const CCaption* caption) const {
  auto it = States.find(caption);
  return it == States.end() ? 0 : it->second;
}

void CCaptionLibrary::SetCaptionState(const CCaption* caption, std::int32_t state) {
  States[caption] = state;
}

bool CCaptionLibrary::RemoveCaptionState(const CCaption* caption) {
  return States.erase(caption) != 0;
}

bool CCaptionLibrary::RemoveGroup(const CCaptionGroup* group) {
  auto it = std::find(Groups.begin(), Groups.end(), group);
  if (it == Groups.end()) return false;
  for (const auto& caption : group->Captions) States.erase(caption.get());
  Groups.erase(it);
  return true;
}

// ---- The store ----

void FreeCaptionLibraries(CaptionGroupList& groups, CaptionLibraryList& libraries) {
  for (auto& library : libraries) library.reset();
  libraries.clear();
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) it->reset();
  groups.clear();
}

CCaptionLibraryStore::~CCaptionLibraryStore() { FreeCaptionLibraries(Groups, Libraries); }

void CCaptionLibraryStore::CopyCaptionLibraries(CaptionGroupList& groups,
                                                CaptionLibraryList& libraries) const {
  FreeCaptionLibraries(groups, libraries);
  std::vector<CCaptionGroup*> copies;
  for (const auto& group : Groups) {
    groups.push_back(std::make_unique<CCaptionGroup>(*group));
    copies.push_back(groups.back().get());
  }
  for (const auto& library : Libraries)
    libraries.push_back(std::make_unique<CCaptionLibrary>(*library, copies));
}

void CCaptionLibraryStore::SetCaptionLibraries(CaptionGroupList& groups,
                                               CaptionLibraryList& libraries) {
  FreeCaptionLibraries(Groups, Libraries);
  Groups = std::move(groups);
  Libraries = std::move(libraries);
  groups.clear();
  libraries.clear();
}

}  // namespace nuvra_wave
