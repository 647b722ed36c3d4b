// The library box of the web settings dialog without its window: the web
// templates of the local and the global question library, the one chosen,
// the working copy the pages edit, and the new, save and delete buttons.
// Questions and errors go through the prompter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/InternetOptions.h"

namespace duvodi::websettings {

class CWebTemplates {
 public:
  enum Kind : std::int16_t { kNew = 0, kLocal = 1, kGlobal = 2 };
  struct SItem {
    std::string text;
    int image = 2;   // 0 the "Locale" heading, 1 "Globale", 2 a template
    int indent = 1;  // 0 for the headings
    int data = 0;    // -1 / -2 the headings, else the template's index
  };

  // Questionnaire form: the working copy starts as a copy of `settings`.
  CWebTemplates(const CInternetOptions& settings, std::string localPath, std::string globalPath);
  // Library form: the template `templateId` of the local (kind 1) or global
  // library becomes the working copy once the lists are read.
  CWebTemplates(int libraryKind, std::int32_t templateId, std::string localPath,
                std::string globalPath);

  // Reads both libraries (only the local one's errors are shown) and
  // chooses the template equal to the working copy, or the one asked for.
  void Fill();

  CInternetOptions& Working() { return m_working; }
  const CInternetOptions& Working() const { return m_working; }
  const std::vector<SItem>& Items() const { return m_items; }
  int CurrentItem() const { return m_currentItem; }
  int CurrentTemplate() const { return m_current; }
  const CInternetOptions* Template(int index) const;
  Kind TemplateKind(int index) const { return m_kinds.at(index); }
  const std::string& EditText() const { return m_editText; }
  // The save and delete buttons.
  bool CanSaveOrDelete() const { return m_current >= 0; }

  // The user chose item `item` (-1: none). False when the change was
  // refused (Cancel to the save question): the box goes back to the
  // current item.
  bool Select(int item);
  // The box's edit text changed: the working copy's name.
  void Rename(const std::string& name);
  // Before leaving the current template: when the working copy differs from
  // it, asks whether to save (Yes saves, No goes on, Cancel stays).
  bool ConfirmTemplateChange();
  bool NewTemplate();
  bool Save();
  bool Delete();
  // OK of the dialog: the save question first.
  bool ConfirmOk() { return ConfirmTemplateChange(); }

  // Called when the working copy was replaced by a template (the pages
  // reload, the package choice follows).
  std::function<void()> m_onLoaded;

 private:
  void FillList(const std::string& path, bool reportErrors, Kind kind);
  void Choose(int item);
  const std::string& PathOf(Kind kind) const { return kind == kLocal ? m_localPath : m_globalPath; }

  bool m_libraryForm = false;
  int m_wantedKind = kLocal;
  std::int32_t m_wantedId = 0;
  std::string m_localPath, m_globalPath;
  CInternetOptions m_working;
  std::vector<std::unique_ptr<CInternetOptions>> m_templates;  // null once deleted
  std::vector<Kind> m_kinds;
  std::vector<SItem> m_items;
  int m_current = -1;
  int m_currentItem = -1;
  bool m_renamed = false;
  std::string m_editText;
};

}  // namespace duvodi::websettings
