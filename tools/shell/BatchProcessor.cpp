#include "tools/shell/BatchProcessor.h"

#include <ostream>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace nuvratools {

namespace {

// Nobody is there to answer during a batch run: each message is printed and
// answered at once, No where the box has it, else Cancel, else OK; file,
// folder and colour choices and the program's own dialogs are cancelled.
class CBatchPrompter : public platform::ui::CPrompter {
 public:
  explicit CBatchPrompter(std::ostream& out) : m_out(out) {}
  int MessageBox(const std::string& text, const std::string&, unsigned type) override {
    m_out << "\nNuvraTools: " << text << "\n";
    m_out.flush();
    switch (type & MB_TYPEMASK) {
      case MB_YESNO:
      case MB_YESNOCANCEL: return IDNO;
      case MB_OKCANCEL:
      case MB_RETRYCANCEL: return IDCANCEL;
      case MB_ABORTRETRYIGNORE: return IDABORT;
      default: return IDOK;
    }
  }
  bool FileDialog(const platform::ui::FileDialogRequest&, std::vector<std::string>&) override { return false; }
  bool FolderDialog(const platform::ui::FolderDialogRequest&, std::string&) override { return false; }
  bool ColourDialog(std::uint32_t&) override { return false; }
  int ModalDialog(platform::ui::CModalWindow&) override { return IDCANCEL; }

 private:
  std::ostream& m_out;
};

// The batch prompter for the length of a run, the previous one back after.
class CBatchPrompterScope {
 public:
  explicit CBatchPrompterScope(std::ostream& out)
      : m_previous(platform::ui::SetPrompter(std::make_unique<CBatchPrompter>(out))) {}
  ~CBatchPrompterScope() { platform::ui::SetPrompter(std::move(m_previous)); }
  CBatchPrompterScope(const CBatchPrompterScope&) = delete;
  CBatchPrompterScope& operator=(const CBatchPrompterScope&) = delete;

 private:
  std::unique_ptr<platform::ui::CPrompter> m_previous;
};

SBatchOutcome Fail(std::ostream& messages, const std::string& what, std::int32_t code = 1) {
  messages << "\nNuvraTools: " << what << "\n";
  messages.flush();
  return {true, code == 0 ? 1 : code};
}

}  // namespace

SBatchOutcome RunBatchCommand(const std::vector<std::string>& argv,
                              const CBatchOperations& operations, std::ostream& messages) {
  if (argv.size() < 3) return {};
  const std::string& survey = argv[1];
  CBatchParameters params;
  std::string error;
  const std::vector<std::string> rest(argv.begin() + 2, argv.end());
  // A refused value stops the run before anything is opened or changed.
  if (!ParseBatchArguments(rest, params, messages, error)) return Fail(messages, error);
  if (params.verb == kVerbNone) return {};

  const std::string verbWord = BatchVerbWord(params.verb);
  const auto entry = operations.verbs.find(params.verb);
  if (entry == operations.verbs.end() || !entry->second)
    return Fail(messages, verbWord + " : cette opération n'est pas disponible dans cette version");

  const CBatchPrompterScope prompter(messages);
  std::unique_ptr<IBatchSurvey> opened;
  if (!IsFileVerb(params.verb)) {
    if (!operations.openSurvey) return Fail(messages, verbWord + " : l'enquête ne peut pas être ouverte");
    opened = operations.openSurvey(survey, params, error);
    if (!opened)
      return Fail(messages,
                  verbWord + ": " + (error.empty() ? "l'enquête ne peut pas être ouverte" : error));
  }

  CBatchContext context{params, survey, opened.get(), messages};
  error.clear();
  const bool ok = entry->second(context, error);
  if (!ok)
    return Fail(messages, verbWord + ": " + (error.empty() ? "l'opération a échoué" : error),
                context.exitCode);
  return {true, context.exitCode};
}

}  // namespace nuvratools
