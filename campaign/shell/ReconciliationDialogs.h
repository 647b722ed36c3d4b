// What the reconciliation page needs of the dialogs it opens: their
// inputs, their modal answer and what they give back. The real dialogs
// plug in here; tests script the answers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "campaign/model/Guid.h"

class CModalite;
class CQuestion;

namespace nuvra_wave {
class CModality;
class CQuestion;
}  // namespace nuvra_wave

namespace tide {

// Modal answers, as the dialogs give them.
inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

// Fix all differences: the dialog applies the fixes it is told to as
// commands of `group`, through the application.
class CampaignDiffsWaveEntry;

class IFixAllDialog {
 public:
  virtual ~IFixAllDialog() = default;
  // The wave and a copy of its differences, given before DoModal.
  virtual void SetWaveDiffs(std::int32_t /*waveID*/, const CampaignDiffsWaveEntry& /*diffs*/) {}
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

class CDiffInfo;
using DiffMap = std::multimap<std::int32_t, std::shared_ptr<CDiffInfo>>;

// The answers of the difference dialogs besides OK and Cancel.
inline constexpr int kDiffsUpdateAll = 257;
inline constexpr int kDiffsNewItem = 258;

// The question differences dialog: GetUpdates gives one element per
// difference, in property order, holding the text to take or nothing.
class IQuestionDiffsDialog {
 public:
  virtual ~IQuestionDiffsDialog() = default;
  virtual void SetDiffs(const DiffMap& diffs) = 0;
  // The wave and volume the page shows: the campaign's response count is
  // the one at that volume, as the comparison counts it.
  virtual void SetWave(std::int32_t waveID, std::int32_t volumeID) = 0;
  virtual void SetItems(nuvra_wave::CQuestion* question, ::CQuestion* source) = 0;
  virtual int DoModal() = 0;
  virtual bool GetUpdates(std::vector<std::optional<std::string>>& updates) = 0;
};

class IResponseDiffsDialog {
 public:
  virtual ~IResponseDiffsDialog() = default;
  virtual void SetDiffs(const DiffMap& diffs) = 0;
  virtual void SetItems(nuvra_wave::CModality* response, const CModalite* source) = 0;
  virtual int DoModal() = 0;
  virtual bool GetUpdates(std::vector<std::optional<std::string>>& updates) = 0;
};

}  // namespace tide
