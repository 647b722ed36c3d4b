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

// The windows a record refreshes while it applies: the screen and resource
// windows by index, the screen list of screen mode and the resources pane.
// All do nothing by default (no windows).
class CUndoWindows {
 public:
  virtual ~CUndoWindows() = default;
  // Whether the window of that screen (resource) is open; with `open` one
  // is opened when none is.
  virtual bool FindScreenWindow(int /*screen*/, bool /*open*/) { return false; }
  // The screen's window shows it again (its properties, tabs and drawing).
  virtual void RefreshScreenWindow(int /*screen*/) {}
  virtual void CloseScreenWindow(int /*screen*/) {}
  virtual bool FindMediaWindow(int /*resource*/, bool /*open*/) { return false; }
  virtual void RepaintMediaWindow(int /*resource*/) {}
  virtual void CloseMediaWindow(int /*resource*/) {}
  virtual void AddScreenToScreenList(int /*screen*/) {}
  virtual void RemoveScreenFromScreenList(int /*screen*/) {}
  virtual void AddScreenGroupToScreenList(int /*group*/, bool /*select*/) {}
  virtual void RemoveScreenGroupFromScreenList(int /*group*/) {}
  virtual void RefreshScreenList() {}
  // The screen list emptied and filled again from the model.
  virtual void RebuildScreenList() {}
  virtual void ShowResourceInList(int /*resource*/) {}
  virtual void HideResourceInList(int /*resource*/) {}
  virtual void RepaintResourceView() {}
  // The routing list of routing mode: rows of routings by index.
  virtual void RemoveRoutingRow(int /*routing*/) {}
  virtual void AddRoutingRow(int /*routing*/) {}
  virtual void FillRoutingList() {}
  virtual void SelectRouting(int /*routing*/, bool /*show*/) {}
};

// What a record asks of the application while it applies: the questionnaires,
// the live objects it swaps with, and the windows it refreshes. The defaults
// answer "no such object" and refresh nothing, which is what a headless
// caller needs.
class CScreenActionHost : public CUndoWindows {
 public:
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
  void MarkRevision(CScreenActionHost& host, CRevision& revision) const;

  // The records of a group record.
  int GetCount() const { return static_cast<int>(m_objects.size()); }
  CScreenAction* GetAt(int index) const;
  CObjet* GetObject(int index) const { return m_objects.at(static_cast<std::size_t>(index)).get(); }

 private:
  bool ApplyOne(CScreenActionHost& host, bool bringIntoView, bool inGroup, bool& firstQuestions,
                bool& treeMet);
  bool CanApply(CScreenActionHost& host) const;
  // `open`: the record's window is opened when none is (outside a group).
  bool SwapScreens(CScreenActionHost& host, bool open);
  bool SwapElements(CScreenActionHost& host, bool open);
  bool SwapMedia(CScreenActionHost& host, bool open);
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
