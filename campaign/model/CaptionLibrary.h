// The caption library tree: caption groups owning their captions, and
// libraries that refer to groups and give their captions a state.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/model/Guid.h"

namespace nuvra_wave {

class CCaptionGroup;

class CCaptionLibraryBase {
 public:
  // Stored node kinds; GetType answers the reverse coding.
  static constexpr std::int32_t kKindCaption = 0;
  static constexpr std::int32_t kKindGroup = 1;
  static constexpr std::int32_t kKindLibrary = 2;

  virtual ~CCaptionLibraryBase() = default;
  virtual const std::string& GetName() const = 0;
  virtual void SetName(const std::string& name) = 0;
  // Library 0, group 1, caption 2.
  virtual std::int32_t GetType() const = 0;
  // The identifier's text without braces, as the library file writes it.
  std::string GetIdText() const { return Identifier.ToString(); }

  SGuid Identifier;
  std::int32_t NodeKind = 0;

 protected:
  CCaptionLibraryBase(std::int32_t kind, const std::string* identifierText);
  CCaptionLibraryBase(const CCaptionLibraryBase&) = default;
};

class CCaption : public CCaptionLibraryBase {
 public:
  CCaption(const std::string& text, CCaptionGroup* group, const std::string& identifierText);
  CCaption(const std::string& text, CCaptionGroup* group);
  CCaption(const CCaption& other) = default;

  const std::string& GetName() const override { return Text; }
  void SetName(const std::string& name) override { Text = name; }
  std::int32_t GetType() const override { return 2; }

  std::string Text;
  CCaptionGroup* Group = nullptr;  // the owning group
};

class CCaptionGroup : public CCaptionLibraryBase {
 public:
  CCaptionGroup(const std::string& name, const std::string& identifierText, std::int32_t type);
  explicit CCaptionGroup(const std::string& name);
  // Copies the group with duplicates of its captions.
  CCaptionGroup(const CCaptionGroup& other);

  const std::string& GetName() const override { return Name; }
  void SetName(const std::string& name) override { Name = name; }
  std::int32_t GetType() const override { return 1; }

  void AddChild(std::unique_ptr<CCaption> caption);
  bool HasChild(const CCaption* caption) const;
  std::unique_ptr<CCaption> RemoveChild(const CCaption* caption);
  CCaption* GetCaption(int index) const;
  CCaption* GetBaseCaption() const;

  std::string Name;
  std::vector<std::unique_ptr<CCaption>> Captions;
  SGuid BaseLabelID;
  std::int32_t Type = 0;
};

class CCaptionLibrary : public CCaptionLibraryBase {
 public:
  CCaptionLibrary(const std::string& name, const std::string& identifierText);
  explicit CCaptionLibrary(const std::string& name);
  // Copies `source` against copies of the groups, matched by identifier.
  CCaptionLibrary(const CCaptionLibrary& source, const std::vector<CCaptionGroup*>& groups);

  const std::string& GetName() const override { return Name; }
  void SetName(const std::string& name) override { Name = name; }
  std::int32_t GetType() const override { return 0; }

  void AddChild(CCaptionGroup* group);
  bool HasChild(const CCaptionGroup* group) const;
  CCaptionGroup* RemoveChild(const CCaptionGroup* group);
  CCaptionGroup* GetGroup(int index) const;
  std::int32_t GetCaptionState(const CCaption* caption) const;
  void SetCaptionState(const CCaption* caption, std::int32_t state);
  bool RemoveCaptionState(const CCaption* caption);
  // Forgets the group and the states of its captions; false when absent.
  bool RemoveGroup(const CCaptionGroup* group);

  std::string Name;
  std::vector<CCaptionGroup*> Groups;              // not owned
  std::map<const CCaption*, std::int32_t> States;  // by caption identity
};

using CaptionGroupList = std::vector<std::unique_ptr<CCaptionGroup>>;
using CaptionLibraryList = std::vector<std::unique_ptr<CCaptionLibrary>>;

// Deletes the libraries first to last, then the groups last to first.
void FreeCaptionLibraries(CaptionGroupList& groups, CaptionLibraryList& libraries);

// The program-wide caption groups and libraries, in file order.
class CCaptionLibraryStore {
 public:
  CCaptionLibraryStore() = default;
  CCaptionLibraryStore(const CCaptionLibraryStore&) = delete;
  CCaptionLibraryStore& operator=(const CCaptionLibraryStore&) = delete;
  ~CCaptionLibraryStore();

  // Working copies; what the lists held before is freed.
  void CopyCaptionLibraries(CaptionGroupList& groups, CaptionLibraryList& libraries) const;
  // Replaces the stored objects by the given ones, which the store takes.
  void SetCaptionLibraries(CaptionGroupList& groups, CaptionLibraryList& libraries);

  CaptionGroupList Groups;
  CaptionLibraryList Libraries;
};

}  // namespace nuvra_wave
