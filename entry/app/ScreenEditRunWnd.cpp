#include "entry/app/ScreenEditRunWnd.h"

#include <memory>

#include "authoring/fastentry/MasqueGotoDlg.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/screens/images/ImageDraw.h"
#include "entry/core/IniFile.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/ui/MessageBox.h"

namespace nuvraentry {

CScreenEditRunWnd::CScreenEditRunWnd(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info)
    : CScreenRunWnd(screen, engine, info) {}

CScreenEditRunWnd::~CScreenEditRunWnd() = default;

bool CScreenEditRunWnd::ConfirmGoTo() {
  duvodi::CMasqueGotoDlg dialog(&m_engine, false, GetDialog());
  if (dialog.DoModal() != IDOK || dialog.m_position < 0 || dialog.m_position >= m_engine.GetNbreReponse()) return false;
  // Equal positions go back, never forward.
  if (m_engine.m_currentPosition < dialog.m_position) m_engine.Reposition(dialog.m_position);
  else m_engine.ReculerUpTo(dialog.m_position);
  return true;
}

namespace {

// The screens' pictures come from a cache of the shown survey's resources.
// Each screen gets its own: the survey may change between two screens, and a
// new questionnaire could be given the old one's address.
std::shared_ptr<duvodi::CImageContainer> ShowPicturesOf(CQuestionnaire* questionnaire) {
  auto pictures = std::make_shared<duvodi::CImageContainer>();
  pictures->SetQuestionnaire(questionnaire);
  duvodi::CScreenWindowServices services = duvodi::ScreenWindowServices();
  services.picture = [pictures](int resource) {
    const duvodi::CImageCP* image = pictures->GetImage(resource);
    return image ? duvodi::MakeBitmap(*image) : wxBitmap();
  };
  duvodi::InstallScreenWindowServices(std::move(services));
  return pictures;
}

class CEntryScreenWindow : public IEntryScreenWindow {
 public:
  CEntryScreenWindow(CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info, wxWindow* parent)
      : m_pictures(ShowPicturesOf(engine.GetQuestionnaire())), m_window(screen, engine, info), m_parent(parent) {}
  ~CEntryScreenWindow() override { m_window.Close(); }
  int RunModal() override {
    const int code = m_window.RunModal(m_parent);
    // The run window numbers go-to 103; its 106 (debug) is not offered here.
    return code == duvodi::CScreenWnd::kGoTo ? kEndGoTo : code == kEndGoTo ? kEndGoTo + 1 : code;
  }
  CScreenEditRunWnd& Window() { return m_window; }

 private:
  std::shared_ptr<duvodi::CImageContainer> m_pictures;  // before the window, which draws them
  CScreenEditRunWnd m_window;
  wxWindow* m_parent;
};

}  // namespace

ScreenWindowFactory MakeScreenWindows(wxWindow* parent, std::function<void(CScreenEditRunWnd&)> prepare) {
  return [parent, prepare](CEcran& screen, CMasqueSaisie& engine,
                           CNuvraEntryInfo& info) -> std::unique_ptr<IEntryScreenWindow> {
    auto window = std::make_unique<CEntryScreenWindow>(screen, engine, info, parent);
    if (prepare) prepare(window->Window());
    return window;
  };
}

void InstallEntryScreenServices() {
  duvodi::CScreenWindowServices services = duvodi::ScreenWindowServices();
  services.isFullScreen = [] { return CIniFile().GetIsFullScreen(); };
  duvodi::InstallScreenWindowServices(services);
}

}  // namespace nuvraentry
