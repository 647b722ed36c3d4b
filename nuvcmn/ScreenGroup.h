// CScreenGroup: a named set of screens generated with one set of generation
// settings (whose id identifies the group).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Types.h"

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Objet.h"

class CEcran;
class CQuestionnaire;

class CScreenGroup : public CObjet {
  NUV_DECLARE_SERIAL(CScreenGroup)
 public:
  CScreenGroup() = default;
  CScreenGroup(const CScreenGroup&) = default;
  CScreenGroup& operator=(const CScreenGroup& other);
  ~CScreenGroup() override = default;

  std::string m_name;
  CGenerationSettings m_settings;
  std::vector<std::int32_t> m_screens;  // indexes into the questionnaire's screens
  bool m_deleted = false;

  const std::string& GetName() const { return m_name; }
  void SetName(std::string_view n) { m_name = n; }
  bool IsDeleted() const { return m_deleted; }
  // Deleting a group flags its settings deleted too.
  void SetDeleted(bool d = true) { m_deleted = d; m_settings.m_deleted = d; }
  std::int32_t GetID() const { return m_settings.m_id; }

  // A new id for the group's settings: 1 + the highest id of the groups of
  // `questionnaire` (or of the group's own questionnaire); for a group of no
  // questionnaire, an id unique in this run.
  std::int32_t CreateID(const CQuestionnaire* questionnaire = nullptr);

  const CGenerationSettings& GetGenerationSettings() const { return m_settings; }
  CGenerationSettings& GetGenerationSettings() { return m_settings; }
  // Takes the settings; the group keeps its id.
  void CopyGenerationSettings(const CGenerationSettings& settings);
  // Name, settings and deleted flag of `source`, not its screens.
  void CopyProperties(const CScreenGroup& source);

  int GetScreensCount() const { return static_cast<int>(m_screens.size()); }
  // -1 for a bad index (debug builds stop).
  std::int32_t GetScreenIndex(int i) const {
    if (i >= 0 && static_cast<std::size_t>(i) < m_screens.size()) return m_screens[static_cast<std::size_t>(i)];
    nuv::BadIndex("GetScreenIndex", i, m_screens.size());
    return -1;
  }
  // The group's i-th screen in `questionnaire`, nullptr for a bad index.
  CEcran* GetEcran(CQuestionnaire& questionnaire, int i) const;
  void AddScreen(std::int32_t questionnaireIndex) { m_screens.push_back(questionnaireIndex); }
  void RemoveScreenReferences() { m_screens.clear(); }
  // Drops the references; with `flagScreens` (the default) the screens are
  // also flagged deleted in `questionnaire`.
  void DeleteScreens(CQuestionnaire* questionnaire, bool flagScreens);
  // The same in the questionnaire the group belongs to (set by AddScreenGroup).
  void DeleteScreens(bool flagScreens = true) { DeleteScreens(m_questionnaire, flagScreens); }
  CEcran* GetEcran(int i) const { return m_questionnaire ? GetEcran(*m_questionnaire, i) : nullptr; }
  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
  void SetQuestionnaire(CQuestionnaire* q) { m_questionnaire = q; }

  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;
  bool operator==(const CScreenGroup& o) const {
    return m_name == o.m_name && m_settings == o.m_settings && m_screens == o.m_screens && m_deleted == o.m_deleted;
  }

 private:
  CQuestionnaire* m_questionnaire = nullptr;  // not owned
};
