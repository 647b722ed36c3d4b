// The documents of the independence test (template 20), opened on a pair of
// questions, and of the significant cross-tabs (template 22), opened empty;
// neither has a file. The cross-tabs document closes the table windows of its
// results when it closes.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/DocTemplates.h"

namespace zizuzoz {

class CDendogramme;
class CMapping;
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

// The document of a map window (template 11), opened on the map it shows;
// the map stays its analysis's.
class CMappingDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentMap = 11;
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  CMapping* GetMapping() const { return m_map; }
  // Closes when the map belongs to `owner`; true when it closed.
  bool CloseIfOwnedBy(const void* owner);

 private:
  CMapping* m_map = nullptr;
};

// The document of a dendrogram window (template 14), opened on the tree it
// shows; the tree stays its classification's.
class CDendogrammeDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentTree = 14;
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  CDendogramme* GetDendrogramme() const { return m_tree; }
  bool CloseIfOwnedBy(const void* owner);

 private:
  CDendogramme* m_tree = nullptr;
};

// The analysis document of the typology (template 12) and the other
// multivariate windows: the kind the command chose (0 typology, 1 numeric
// typology, 2 and 3 classifications, 4 and 5 factorial analyses).
class CAnalyseFactorielleDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentKind = 12;
  // The regression window's document has no analysis kind of its own.
  static constexpr int kRegressionKind = 6;
  CAnalyseFactorielleDoc() = default;
  // Maps and tables of the analysis point into its window: they close first.
  explicit CAnalyseFactorielleDoc(std::function<void(const void*)> closeResultWindowsOf)
      : m_closeResultWindowsOf(std::move(closeResultWindowsOf)) {}
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  bool OnCloseDocument() override;
  int GetKind() const { return m_kind; }

 private:
  int m_kind = -1;
  std::function<void(const void*)> m_closeResultWindowsOf;
};

// The document of a direct analysis (template 18): its own copy of the
// analysed table and the kind, 4 (principal components) or 6
// (correspondence analysis); its results' windows close with it.
class CTableau;
struct SDirectAnalysis {
  int kind = 4;
  const CTableau* table = nullptr;
};

class CAnalyseDirecteDoc : public platform::ui::CArgumentDocument {
 public:
  static constexpr int kArgumentTable = 18;
  explicit CAnalyseDirecteDoc(std::function<void(const void*)> closeResultWindowsOf);
  ~CAnalyseDirecteDoc() override;
  bool OnOpenArgument(const platform::ui::SDocumentArgument& argument) override;
  bool OnCloseDocument() override;
  const CTableau* GetTable() const { return m_table.get(); }
  int GetKind() const { return m_kind; }

 private:
  std::unique_ptr<CTableau> m_table;
  int m_kind = 4;
  std::function<void(const void*)> m_closeResultWindowsOf;
};

}  // namespace zizuzoz
