// The window of one media resource (document template 137): a picture drawn
// at its size, a sound or a video in a player, an extended script edited,
// checked ("Compiler") and saved back to its file (Ctrl+S, "Enregistrer"),
// after which the application's own save runs.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/DocTemplates.h"

namespace duvodi {
class CMediaDoc;
}

class wxMediaCtrl;
class wxScrolledWindow;
class wxTextCtrl;
class wxButton;
class wxImage;
class CQuestionnaire;
class CMediaResource;

namespace duvodi::media {

class CMediaWindow : public platform::ui::CChildFrame {
 public:
  // `appSave`: the application's Save command, run after a script was saved.
  CMediaWindow(wxWindow* parent, CMediaDoc& document, CQuestionnaire& questionnaire, int resource,
               std::function<bool()> appSave);
  ~CMediaWindow() override;

  int GetResourceIndex() const { return m_resource; }
  // The script editor, null unless the resource is an extended script.
  wxTextCtrl* GetEditor() const { return m_editor; }
  wxButton* GetCompileButton() const { return m_compile; }
  bool HasPicture() const { return m_pictureWidth > 0; }
  bool HasPlayer() const { return m_player != nullptr; }
  const std::string& GetSavedScript() const { return m_savedScript; }

  // "Compiler": the check with its success or error box.
  bool CompileScript(bool showSuccess);
  // The save step: check, write beside and rename; true when written (or
  // when there is no script to write).
  bool SaveScripts();
  // Ctrl+S and "Enregistrer": the save step, then the application's save.
  void OnSaveCommand();

 private:
  CMediaResource* Resource() const;
  void BuildPicture();
  void BuildPlayer();
  void BuildScript();
  void OnScriptChanged();

  CMediaDoc& m_document;
  CQuestionnaire& m_questionnaire;
  int m_resource;
  std::function<bool()> m_appSave;
  wxTextCtrl* m_editor = nullptr;
  wxMediaCtrl* m_player = nullptr;
  wxScrolledWindow* m_canvas = nullptr;
  wxButton* m_compile = nullptr;
  wxButton* m_save = nullptr;
  int m_pictureWidth = 0, m_pictureHeight = 0;
  std::string m_savedScript;
};

}  // namespace duvodi::media
