// What the reconciliation page needs of the dialogs it opens: their
// inputs, their modal answer and what they give back. The real dialogs
// plug in here; tests script the answers.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "campaign/model/Guid.h"

class CQuestion;

namespace tide {

// Modal answers, as the dialogs give them.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

// Fix all differences: the dialog applies the fixes it is told to as
// commands of `group`, through the application.
class IFixAllDialog {
 public:
  virtual ~IFixAllDialog() = default;
  virtual int DoModal(const nuvra_wave::SGuid& group) = 0;
};

// The caption-library dialog; mode 1 applies the libraries.
class ICaptionLibraryDialog {
 public:
  virtual ~ICaptionLibraryDialog() = default;
  virtual int DoModal(int mode) = 0;
};

// Find question: offered the rows' source questions and the campaign
// questions allowed; tells which one the user chose.
class IFindQuestionDialog {
 public:
  virtual ~IFindQuestionDialog() = default;
  virtual void AddSourceQuestion(std::int32_t volumeID, const std::string& sourceKey,
                                 const ::CQuestion* question) = 0;
  virtual void SetWave(std::int32_t waveID, const std::set<std::int32_t>& allowedQuestions) = 0;
  virtual int DoModal() = 0;
  virtual bool ChoseCampaignQuestion() const = 0;
  virtual std::int32_t GetQuestionID() const = 0;
  virtual std::string GetSourceKey() const = 0;
  virtual std::int32_t GetVolumeID() const = 0;
};

}  // namespace tide
