// A second program for the clipboard tests, so that data crosses between
// two processes as between two running designers.
//   get <format> <file>               writes the format's bytes to the file
//                                     (exit 0; 2 when the clipboard lacks it)
//   put <format> <file> [<format> <file> ...]
//                                     puts the files' bytes, prints "ready"
//                                     and serves the clipboard until stopped
// "text" as a format name stands for the Unicode text format.
#include "platform/ui/Clipboard.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class CHelperApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

unsigned Format(const std::string& name) {
  return name == "text" ? platform::ui::CF_UNICODETEXT : platform::ui::RegisterClipboardFormat(name);
}

int Get(const std::string& name, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!platform::ui::GetClipboardData(Format(name), bytes)) return 2;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}

int Put(int argc, char** argv) {
  std::vector<platform::ui::CClipboardItem> items;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::ifstream in(argv[i + 1], std::ios::binary);
    items.push_back({Format(argv[i]), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  std::string error;
  if (!platform::ui::SetClipboardData(items, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  wxEventLoop loop;
  return loop.Run();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  wxApp::SetInstance(new CHelperApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 1;
  std::string mode = argv[1];
  int result = 1;
  if (mode == "get" && argc == 4) result = Get(argv[2], argv[3]);
  if (mode == "put" && argc >= 4) result = Put(argc, argv);
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
