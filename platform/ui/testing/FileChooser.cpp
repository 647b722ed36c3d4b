/*
 * Finds, reads and answers GTK's file chooser through functions resolved by name at run time.
 * MappedFileChooser yields the widget the other calls take, and it alone checks that GTK is
 * loaded, so it comes first. Reading walks the widget tree recursively.
 */
#include "platform/ui/testing/FileChooser.h"

#include <dlfcn.h>

namespace nuvtest {

namespace {

template <class F>
F Gtk(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

bool Is(void* widget, const char* type) {
  return Gtk<int (*)(void*, unsigned long)>("g_type_check_instance_is_a")(widget, Gtk<unsigned long (*)()>(type)());
}

bool Mapped(void* widget) { return Gtk<int (*)(void*)>("gtk_widget_get_mapped")(widget) != 0; }

// Mirrors GLib's own list node, so the field order must stay as it is.
struct GList {
  void* data;
  GList* next;
  GList* prev;
};

void Keep(const char* text, std::set<std::string>& texts) {
  if (!text) return;
  std::string t;
  // Every underscore goes, so "_Open" is kept as "Open".
  for (const char* c = text; *c; ++c)
    if (*c != '_') t += *c;
  if (!t.empty()) texts.insert(t);
}

}  // namespace

void* MappedFileChooser() {
  if (!Gtk<void*>("gtk_window_list_toplevels")) return nullptr;
  void* found = nullptr;
  GList* all = Gtk<GList* (*)()>("gtk_window_list_toplevels")();
  // With several choosers mapped, the last in the list wins.
  for (GList* w = all; w; w = w->next)
    if (Is(w->data, "gtk_file_chooser_get_type") && Mapped(w->data)) found = w->data;
  // Frees the list nodes only; the windows stay GTK's.
  Gtk<void (*)(GList*)>("g_list_free")(all);
  return found;
}

void ReadShownTexts(void* widget, std::set<std::string>& texts) {
  if (!Mapped(widget)) return;
  if (Is(widget, "gtk_label_get_type")) Keep(Gtk<const char* (*)(void*)>("gtk_label_get_text")(widget), texts);
  if (Is(widget, "gtk_button_get_type")) Keep(Gtk<const char* (*)(void*)>("gtk_button_get_label")(widget), texts);
  if (!Is(widget, "gtk_container_get_type")) return;
  using Each = void (*)(void*, void*);
  // A lambda without captures converts to the C callback; the set travels through the data
  // pointer.
  Each each = [](void* child, void* data) { ReadShownTexts(child, *static_cast<std::set<std::string>*>(data)); };
  Gtk<void (*)(void*, Each, void*)>("gtk_container_forall")(widget, each, &texts);
}

void AnswerChooser(void* chooser, int response) { Gtk<void (*)(void*, int)>("gtk_dialog_response")(chooser, response); }

void NameInChooser(void* chooser, const std::string& folder, const std::string& name) {
  Gtk<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder")(chooser, folder.c_str());
  Gtk<void (*)(void*, const char*)>("gtk_file_chooser_set_current_name")(chooser, name.c_str());
}

std::string ChosenFile(void* chooser) {
  // GTK hands over a newly allocated string or null: it is copied before g_free, which accepts
  // null.
  char* chosen = Gtk<char* (*)(void*)>("gtk_file_chooser_get_filename")(chooser);
  std::string out = chosen ? chosen : "";
  Gtk<void (*)(void*)>("g_free")(chosen);
  return out;
}

}  // namespace nuvtest
