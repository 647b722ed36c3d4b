// CScreenAction: the designer's undo record. It holds copies of the objects an
// edit changed, taken before the change; applying it swaps each copy with the
// live object, so one Apply undoes and the next one redoes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "nuvcmn/Objet.h"
#include "nuvcmn/Types.h"

class CEcran;
class CElement;
class CFiltre;
class CInternetOptions;
class CMediaResource;
class CQuestion;
class CQuestionnaire;
class CRevision;
class CScreenGroup;

namespace duvodi {

class CTreePosition;

// What a record asks of the application while it applies: the questionnaires,
// the live objects it swaps with, and the windows it refreshes. The defaults
// answer "no such object" and refresh nothing, which is what a headless
// caller needs.
class CScreenActionHost {
 public:
  virtual ~CScreenActionHost() = default;
  virtual CQuestionnaire* GetMainQuestionnaire() = 0;
  virtual CQuestionnaire* GetCurrentQuestionnaire() = 0;

  virtual CEcran* GetLiveScreen(int) { return nullptr; }
  virtual CElement* GetLiveElement(int /*screen*/, int /*element*/) { return nullptr; }
  virtual CMediaResource* GetLiveResource(int) { return nullptr; }
  virtual CScreenGroup* GetLiveScreenGroup(int) { return nullptr; }
  virtual CFiltre* GetLiveRouting(int) { return nullptr; }
  virtual CInternetOptions* GetLiveWebSettings() { return nullptr; }

  // Modes: 0 question, 1 routing, 2 screen; always without confirmation.
  virtual void SwitchMode(int /*mode*/) {}
  virtual void SetScreensModified() {}
  // The question pages show the restored values of this question.
  virtual void SelectQuestion(int /*index*/) {}
  // Moves the tree items to the saved places and writes their present
  // places back into the positions (the tree lives in its window).
  virtual bool ApplyTreePositions(std::vector<CTreePosition*>& /*positions*/) { return true; }
};

class CScreenAction : public CObjet {
 public:
  enum Kind : std::int16_t {
    kScreens = 0,
    kElements = 1,
    kMedia = 2,
    kGroup = 3,
    kQuestions = 4,
    kTree = 5,
    kRoutings = 6,
    kSemiOpens = 7,
    kWebSettings = 8,
    kScreenGroup = 9,
  };

  // Kinds 3 (sub-records) and 5 (tree positions); the detail is not used.
  CScreenAction(std::int16_t kind, ObArray<CObjet> objects);
  // Kinds 0, 1, 4, 6 and 7: object i belongs to the live object positions[i].
  CScreenAction(std::int16_t kind, ObArray<CObjet> objects, CDWordArray positions,
                std::int32_t detail);
  CScreenAction(std::int16_t kind, std::unique_ptr<CEcran> screen, int screenIndex);
  CScreenAction(std::int16_t kind, std::unique_ptr<CInternetOptions> webSettings);
  CScreenAction(std::int16_t kind, std::unique_ptr<CMediaResource> resource, int resourceIndex);
  CScreenAction(std::int16_t kind, std::unique_ptr<CScreenGroup> group, int groupIndex);
  CScreenAction(std::int16_t kind, std::unique_ptr<CTreePosition> position);
  ~CScreenAction() override;

  CScreenAction(const CScreenAction&) = delete;
  CScreenAction& operator=(const CScreenAction&) = delete;

  std::int16_t GetKind() const { return m_kind; }
  std::int32_t GetDetail() const { return m_detail; }
  const CDWordArray& GetPositions() const { return m_positions; }

  // Undo and redo are the same exchange. False for an unknown kind, or when
  // a saved object no longer matches a live one (nothing is changed then).
  bool Apply(CScreenActionHost& host, bool bringIntoView);
  // True when `next` can be folded into this record (same kind 4 or 6, same
  // non-zero detail, same positions): this record then stands for both.
  bool CanMerge(const CScreenAction& next) const;
  // Notes the questions, responses and routings the record touches.
  void MarkRevision(CRevision& revision) const;

  // The records of a group record.
  int GetCount() const { return static_cast<int>(m_objects.size()); }
  CScreenAction* GetAt(int index) const;
  CObjet* GetObject(int index) const { return m_objects.at(static_cast<std::size_t>(index)).get(); }

 private:
  bool ApplyOne(CScreenActionHost& host, bool bringIntoView, bool inGroup, bool& firstQuestions,
                bool& treeMet);
  bool CanApply(CScreenActionHost& host) const;
  bool SwapScreens(CScreenActionHost& host);
  bool SwapElements(CScreenActionHost& host);
  bool SwapMedia(CScreenActionHost& host);
  bool SwapQuestions(CScreenActionHost& host, bool selectFirst);
  bool SwapRoutings(CScreenActionHost& host);
  bool SwapWebSettings(CScreenActionHost& host);
  bool SwapScreenGroup(CScreenActionHost& host);
  bool ApplyTree(CScreenActionHost& host);
  bool ApplyGroup(CScreenActionHost& host);

  std::int16_t m_kind;
  ObArray<CObjet> m_objects;
  CDWordArray m_positions;
  std::int32_t m_detail = 0;
  std::unique_ptr<CInternetOptions> m_webSettings;  // kind 8 (not a CObjet)
};

}  // namespace duvodi
