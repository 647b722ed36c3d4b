// The undoable commands that break, remove or fold matchings: break what a
// volume sees of a response or a question, remove one matching record,
// merge two responses from a volume on, and fold a duplicate response or
// question into the item kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/model/Matching.h"

// Two different types share the name CQuestion: this global one and the one in nuvra_wave. Code in
// tide may bring the latter in with a using declaration, so the global one is spelled ::CQuestion
// below.
class CModalite;
class CQuestion;

namespace nuvra_wave {
class CModality;
class CQuestion;
class CVolume;
class CWave;
}  // namespace nuvra_wave

namespace tide {

inline constexpr unsigned IDS_BREAK_QUESTION_MATCHING_DESCRIPTION = 63317;
inline constexpr unsigned IDS_BREAK_RESPONSE_MATCHING_DESCRIPTION = 63321;
inline constexpr unsigned IDS_MERGE_RESPONSES_DESCRIPTION = 63325;
inline constexpr unsigned IDS_REMOVE_DUPLICATE_DESCRIPTION = 63438;
inline constexpr unsigned IDS_REMOVE_QUESTION_MATCHING_DESCRIPTION = 63538;
inline constexpr unsigned IDS_REMOVE_RESPONSE_MATCHING_DESCRIPTION = 63539;

// The end a matching cut before `volume` takes: the latest volume of its
// ancestor's family before it, else the ancestor.
std::int32_t CutPointOf(const nuvra_wave::CVolume& volume);

// Matchings taken out of their holders (owned while out) and found back
// by their VolumeID.
template <class M>
class CDetachedMatchings {
 public:
  // Detach, Reattach and DetachAgain have no body in this header, so each M they are used with
  // needs an instantiation made where the bodies are visible.
  void Detach(nuvra_wave::CCampaign& campaign, M* matching);
  void Reattach(nuvra_wave::CCampaign& campaign);
  void DetachAgain(nuvra_wave::CCampaign& campaign);
  const std::vector<M*>& Items() const { return m_items; }
  // Records the pointer without taking ownership: it goes into m_items alone, and m_owned stays as
  // it is.
  void Add(M* matching) { m_items.push_back(matching); }
  // Takes a matching someone else already took out of its holder.
  void Adopt(M* detached) {
    // The pointer goes into both lists, and from here on m_owned deletes it. The caller must have
    // released it first; adopting the same matching twice would give it two owners and delete it
    // twice.
    m_items.push_back(detached);
    m_owned.emplace_back(detached);
  }
  // Adds made matchings to their holders, or takes them out, by identity.
  void AttachAll(nuvra_wave::CCampaign& campaign) { Reattach(campaign); }

 private:
  std::vector<M*> m_items;
  // Whatever is still here when the object dies is deleted with it, so a matching handed back to
  // its holder has to be released from this list.
  std::vector<std::unique_ptr<M>> m_owned;
};

class CCallBackInfoBreakModMatching : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CModality* response = nullptr;
  CModalite* sourceResponse = nullptr;
};
class CCallBackInfoBreakQuesMatching : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CQuestion* question = nullptr;
  ::CQuestion* sourceQuestion = nullptr;
};

class CCmdBreakModMatching : public CCmdVirtual {
 public:
  CCmdBreakModMatching(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                       nuvra_wave::CModality* response, std::string sourceIdText);
  // A nullptr as last argument selects this overload, since the conversion to a pointer ranks
  // above the one to std::string; a string literal selects the other.
  CCmdBreakModMatching(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                       nuvra_wave::CModality* response, CModalite* sourceResponse);
  ~CCmdBreakModMatching() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CModality* m_response;
  CModalite* m_sourceResponse = nullptr;
  std::string m_sourceIdText;
  // Not owned; m_detached is the member that can own a matching. Moving a unique_ptr does not move
  // the object, so this address stays good whether the matching is in or out of its holder.
  nuvra_wave::CModalityMatching* m_matching = nullptr;
  std::int32_t m_endBefore = 0, m_endAfter = 0;
  std::unique_ptr<nuvra_wave::CModalityMatching> m_detached;
};

class CCmdBreakQuesMatching : public CCmdVirtual {
 public:
  CCmdBreakQuesMatching(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                        nuvra_wave::CQuestion* question, std::string sourceIdText);
  CCmdBreakQuesMatching(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                        nuvra_wave::CQuestion* question, ::CQuestion* sourceQuestion);
  ~CCmdBreakQuesMatching() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CQuestion* m_question;
  ::CQuestion* m_sourceQuestion = nullptr;
  std::string m_sourceIdText;
  nuvra_wave::CQuestionMatching* m_matching = nullptr;
  std::int32_t m_cutPoint = 0, m_endBefore = 0;
  std::unique_ptr<nuvra_wave::CQuestionMatching> m_detached;
  // Breaking a question reaches response matchings as well. This map keeps one number for each
  // matching that is cut, keyed by its address, while those taken out whole go to
  // m_detachedResponses.
  std::map<nuvra_wave::CModalityMatching*, std::int32_t> m_cutResponses;
  CDetachedMatchings<nuvra_wave::CModalityMatching> m_detachedResponses;
};

class CCallBackInfoRemoveModalityMatching : public CCallBackInfo {
 public:
  nuvra_wave::CModalityMatching* matching = nullptr;
};
class CCallBackInfoRemoveQuestionMatching : public CCallBackInfo {
 public:
  nuvra_wave::CQuestionMatching* matching = nullptr;
};

// One template serves both kinds of matching: Record is the callback type and Description the
// string id, which must be a compile-time constant. Undo and Take are only declared here, so a
// further alias needs its own instantiation where their bodies are.
template <class M, class Record, unsigned Description>
class CCmdRemoveMatching : public CCmdVirtual {
 public:
  CCmdRemoveMatching(nuvra_wave::CCampaign* campaign, M* matching) : CCmdVirtual(campaign), m_matching(matching) {}
  // Execute and Redo are the same step, so Undo has to leave the matching where Take can find it
  // again.
  bool Execute(CallBackInfoPtr& info) override { return Take(info); }
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override { return Take(info); }
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  bool Take(CallBackInfoPtr& info);
  M* m_matching;
  std::unique_ptr<M> m_detached;
};
using CCmdRemoveModalityMatching =
    CCmdRemoveMatching<nuvra_wave::CModalityMatching, CCallBackInfoRemoveModalityMatching,
                       IDS_REMOVE_RESPONSE_MATCHING_DESCRIPTION>;
using CCmdRemoveQuestionMatching =
    CCmdRemoveMatching<nuvra_wave::CQuestionMatching, CCallBackInfoRemoveQuestionMatching,
                       IDS_REMOVE_QUESTION_MATCHING_DESCRIPTION>;

class CCallBackInfoMergeModalities : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CModality* master = nullptr;
  nuvra_wave::CModality* child = nullptr;
};

class CCmdMergeModalities : public CCmdVirtual {
 public:
  CCmdMergeModalities(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume,
                      nuvra_wave::CModality* master, nuvra_wave::CModality* child)
      : CCmdVirtual(campaign), m_volume(volume), m_master(master), m_child(child) {}
  ~CCmdMergeModalities() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CModality* m_master;
  nuvra_wave::CModality* m_child;
  std::unique_ptr<nuvra_wave::CModalityMerging> m_removed;  // while undone
  // Not owned by the command, and const, so it serves to recognise the merging and not to change
  // it.
  const nuvra_wave::CModalityMerging* m_made = nullptr;
};

// ---- Duplicates ----

class CCallBackInfoRemoveDuplicateModality : public CCallBackInfo {
 public:
  nuvra_wave::CWave* wave = nullptr;
  nuvra_wave::CVolume* volume = nullptr;
  std::string sourceIdText;
  nuvra_wave::CModality* kept = nullptr;
  nuvra_wave::CModality* duplicate = nullptr;
};

class CCmdRemoveDuplicateModality : public CCmdVirtual {
 public:
  // The question is passed in but no member keeps it. The source id text is kept although no
  // argument supplies it, so it has to be worked out from the others.
  CCmdRemoveDuplicateModality(nuvra_wave::CCampaign* campaign, nuvra_wave::CWave* wave,
                              nuvra_wave::CVolume* volume, nuvra_wave::CQuestion* question,
                              nuvra_wave::CModality* kept, nuvra_wave::CModality* duplicate);
  ~CCmdRemoveDuplicateModality() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  void MarkDeleted();
  nuvra_wave::CWave* m_wave;
  nuvra_wave::CVolume* m_volume;
  nuvra_wave::CModality* m_kept;
  nuvra_wave::CModality* m_duplicate;
  std::string m_sourceIdText;
  CDetachedMatchings<nuvra_wave::CModalityMatching> m_removed, m_made;
  // The duplicate's values from before the command. Undo needs them because the response is marked
  // as deleted, while the duplicate question below is taken out and owned by its command.
  std::int32_t m_oldDeletionWaveId = 0, m_oldIsDeleted = 0;
};

class CCallBackInfoRemoveDuplicateQuestion : public CCallBackInfo {
 public:
  nuvra_wave::CQuestion* kept = nullptr;
  nuvra_wave::CQuestion* duplicate = nullptr;
};

class CCmdRemoveDuplicateQuestion : public CCmdVirtual {
 public:
  CCmdRemoveDuplicateQuestion(nuvra_wave::CCampaign* campaign, nuvra_wave::CQuestion* kept,
                              nuvra_wave::CQuestion* duplicate);
  // Kept out of line because destroying a unique_ptr needs the complete type, and this header
  // itself only forward-declares CQuestion and CModality.
  ~CCmdRemoveDuplicateQuestion() override;
  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  void TakeOut();
  nuvra_wave::CQuestion* m_kept;
  // The address stays valid while the command is executed, since m_ownedQuestion then keeps the
  // question alive. If the command is destroyed in that state the question goes with it, and
  // pointers to it in callback records dangle.
  nuvra_wave::CQuestion* m_duplicate;
  CDetachedMatchings<nuvra_wave::CQuestionMatching> m_removedQuestionMatchings, m_madeQuestionMatchings;
  CDetachedMatchings<nuvra_wave::CModalityMatching> m_removedResponseMatchings, m_madeResponseMatchings;
  std::unique_ptr<nuvra_wave::CQuestion> m_ownedQuestion;              // while executed
  // Members are destroyed in reverse order of declaration, so the mergings go before these
  // responses, and the responses before the question. Moving the declarations changes that order.
  std::vector<std::unique_ptr<nuvra_wave::CModality>> m_ownedResponses;  // while executed
  // The mergings of the removed responses, with their places in the list.
  std::vector<std::pair<std::size_t, std::unique_ptr<nuvra_wave::CModalityMerging>>> m_ownedMergings;
  // The whole sequence, not just one index, so the earlier order can be given back exactly. The
  // pointers are not owned.
  std::vector<nuvra_wave::CQuestion*> m_sequence;                      // question list before
  std::vector<nuvra_wave::CModality*> m_responseSequence;              // response list before
  std::int32_t m_oldMaxModalityID = 0, m_oldMaxQuestionID = 0, m_oldMaxOrder = 0;
};

}  // namespace tide
