// CTableauDoc: the document of a table window (template 2). It opens on the
// computed table it shows, handed over as a typed argument, never on a path,
// and gives the table to its window when the window is made.
#pragma once

#include <memory>

#include "platform/ui/DocTemplates.h"

namespace zizuzoz {

class CTableau;
class CTableauView;

class CTableauDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentTable = 2;

  CTableauDoc();
  ~CTableauDoc() override;
  // Takes the table the argument points at (released by the caller for this).
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  std::unique_ptr<CTableau> TakeTable() { return std::move(m_pending); }
  CTableauView* GetView() const { return m_view; }
  void SetView(CTableauView* view) { m_view = view; }
  // The table shown, whether still here or in the window.
  CTableau* GetTable() const;

 private:
  std::unique_ptr<CTableau> m_pending;
  CTableauView* m_view = nullptr;  // the toolkit's
};

// CQuestionDoc: the document of a question window (template 17), opened on
// the entry it shows; the entry stays the study's.
class CQuestionAna;
class CQuestionView;

class CQuestionDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentQuestion = 17;
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  CQuestionAna* GetQuestion() const { return m_question; }
  CQuestionView* GetView() const { return m_view; }
  void SetView(CQuestionView* view) { m_view = view; }

 private:
  CQuestionAna* m_question = nullptr;  // the study's
  CQuestionView* m_view = nullptr;     // the toolkit's
};

}  // namespace zizuzoz
