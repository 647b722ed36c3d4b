// The base of every undoable campaign edit, its change records and the value
// holders through which change commands receive their new values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "campaign/model/Guid.h"

namespace nuvra_wave {
class CCampaign;
}

namespace tide {

// What a run, undo or redo of a command changed, for the views. Each command
// has its own kind; views tell them apart by their run-time type.
class CCallBackInfo {
 public:
  virtual ~CCallBackInfo() = default;
};
using CallBackInfoPtr = std::unique_ptr<CCallBackInfo>;

class CCmdVirtual {
 public:
  explicit CCmdVirtual(nuvra_wave::CCampaign* campaign = nullptr) : m_campaign(campaign) {}
  CCmdVirtual(const CCmdVirtual&) = delete;
  CCmdVirtual& operator=(const CCmdVirtual&) = delete;
  virtual ~CCmdVirtual() = default;

  // Each stores a new change record in `info` on success; a failure leaves
  // `info` alone and, where the command knows why, writes the error text.
  virtual bool Execute(CallBackInfoPtr& info) = 0;
  virtual bool Undo(CallBackInfoPtr& info) = 0;
  virtual bool Redo(CallBackInfoPtr& info) = 0;
  // Asked just before an undo or a redo.
  virtual void CreatePreUndoInfo(CallBackInfoPtr& info) { CreateCallBackInfo(info); }
  virtual void CreatePreRedoInfo(CallBackInfoPtr& info) { CreateCallBackInfo(info); }
  virtual bool CanUndo() const { return true; }
  virtual bool CanRedo() const { return true; }
  // Names the command in "Undo %s" and "Redo %s".
  virtual std::string GetDescription() const { return {}; }
  virtual void CreateCallBackInfo(CallBackInfoPtr& info) = 0;

  // The stored error text, or "no error information available".
  std::string GetErrorText() const;
  std::string GetErrorDescription() const { return GetErrorText(); }
  const std::string& GetRawErrorText() const { return m_errorText; }
  void SetErrorText(std::string text) { m_errorText = std::move(text); }

  void SetHistoryBarrier(std::int32_t barrier) { m_historyBarrier = barrier ? 1 : 0; }
  bool IsHistoryBarrier() const { return m_historyBarrier != 0; }

  // Commands with the same non-nil group are undone and redone as one step.
  nuvra_wave::SGuid groupGuid{};

 protected:
  nuvra_wave::CCampaign* m_campaign;  // not owned; composites carry none

 private:
  std::int32_t m_historyBarrier = 0;
  std::string m_errorText;
};

// A new value of a property-change command, always held as text.
class CValue {
 public:
  explicit CValue(int value);
  explicit CValue(std::string text) : text(std::move(text)) {}
  virtual ~CValue() = default;

  std::string text;
};

class CCaptionValue : public CValue {
 public:
  CCaptionValue(std::string caption, std::int32_t languageID)
      : CValue(std::move(caption)), languageId(languageID) {}

  std::int32_t languageId;
};

}  // namespace tide
