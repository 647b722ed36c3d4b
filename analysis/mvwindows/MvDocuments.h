// The documents of the independence test (template 20), opened on a pair of
// questions, and of the significant cross-tabs (template 22), opened empty;
// neither has a file. The cross-tabs document closes the table windows of its
// results when it closes.
#pragma once

#include <functional>

#include "platform/ui/DocTemplates.h"

namespace zizuzoz {

class CQuestionAna;

struct SQuestionPair {
  CQuestionAna* lines = nullptr;
  CQuestionAna* columns = nullptr;
};

class CTstIndependanceDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentPair = 20;
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  const SQuestionPair& GetPair() const { return m_pair; }

 private:
  SQuestionPair m_pair;  // the study's questions
};

class CTrisSignificatifsDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentEmpty = 22;
  explicit CTrisSignificatifsDoc(std::function<void(const void*)> closeResultWindowsOf)
      : m_closeResultWindowsOf(std::move(closeResultWindowsOf)) {}
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  bool OnCloseDocument() override;

 private:
  std::function<void(const void*)> m_closeResultWindowsOf;
};

}  // namespace zizuzoz
