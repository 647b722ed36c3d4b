/*
 * Lays out factor maps and symbol previews as lists of Trace values, then paints those lists on a
 * wxDC through Rendre. A measurer supplies text sizes during layout, so the layout itself touches
 * no drawing context. The PNG block, the clipboard picture and the RTF picture start from the
 * bitmap built by Image, which draws through the same path as the screen. The focus frame stands
 * apart: it keeps covered pixels in a map guarded by a mutex and alternates between drawing and
 * restoring.
 */
#include "stats/draw/Dessin.h"

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/encoding/TextEncoding.h"
#include "stats/Rtf.h"

namespace stx {
namespace {

namespace mem = platform::memory;
using platform::ui::CTextFont;
using platform::ui::CTextMeasurer;

// Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2. The clamp comes first because casting a
// double outside the range of int is undefined.
int Tronquer(double v) { return static_cast<int>(std::trunc(std::clamp(v, -1e9, 1e9))); }

wxColour Couleur(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

wxFont PoliceWx(const CTextFont& f) {
  wxFontInfo info(std::max(1.0, f.points));
  info.FaceName(wxString::FromUTF8(f.face)).Bold(f.bold).Italic(f.italic);
  return wxFont(info);
}

// Gives 0 for no block, a negative index or an index past the last whole element. A 10-byte block
// has 10 / 4 = 2 elements, so index 2 gives 0, which draws as black.
std::uint32_t Element32(HGLOBAL h, std::int32_t i) {
  if (h == 0 || i < 0) return 0;
  if (static_cast<std::size_t>(i) >= mem::GlobalSize(h) / 4) return 0;
  std::uint32_t v;
  std::memcpy(&v, static_cast<const char*>(mem::GlobalLock(h)) + static_cast<std::size_t>(i) * 4,
              4);
  mem::GlobalUnlock(h);
  return v;
}

Trace Ligne(std::vector<wxPoint> points, std::uint32_t couleur = 0, int largeur = 1) {
  Trace t;
  t.sorte = Trace::Sorte::Ligne;
  t.points = std::move(points);
  t.couleur = couleur;
  t.largeur = largeur;
  return t;
}

// A label of a set: its string as a 256-byte buffer holds it, as UTF-8.
std::string Etiquette(const TableauChaines* t, std::int32_t i) {
  if (t == nullptr || t->hIndex == 0) return {};
  char buffer[256] = {};
  STRCopierChaine(t, i, buffer, sizeof buffer);
  return platform::encoding::AnsiToUtf8(buffer);
}

// The size becomes a pixel height here and points in PoliceDeHauteur: 10 gives 10 * 1.3 = 13
// pixels, then 13 * 0.75 = 9.75 points.
CTextFont PoliceFormat(const FormatPoint& f) {
  return PoliceDeHauteur(f.NomPolice, Tronquer(f.TaillePolice * 1.3), f.Gras != 0, f.Italique != 0);
}

// One symbol at (X, Y); the triangle's half height is an integer on maps
// and a real in the preview.
void TracerSymbole(Traces& out, int X, int Y, const FormatPoint& f, std::uint32_t c,
                   bool hauteurReelle) {
  switch (f.TypeSymbole) {
    case 1: {
      const double h = f.TailleSymbole * 0.5;
      // The pen thickens with the symbol: size 12 gives h = 6 and a width of 3.
      const int w = Tronquer(h / 3 + 1);
      out.push_back(Ligne({wxPoint(Tronquer(X - h), Tronquer(Y - h)),
                           wxPoint(Tronquer(X + h + 1), Tronquer(Y + h + 1))},
                          c, w));
      out.push_back(Ligne({wxPoint(Tronquer(X - h), Tronquer(Y + h)),
                           wxPoint(Tronquer(X + h + 1), Tronquer(Y - h - 1))},
                          c, w));
      break;
    }
    case 2: {
      const double r = f.TailleSymbole * 0.5;
      Trace t;
      t.sorte = Trace::Sorte::Ellipse;
      t.points = {wxPoint(Tronquer(X - r), Tronquer(Y - r)),
                  wxPoint(Tronquer(X + r), Tronquer(Y + r))};
      t.couleur = c;
      t.rempli = true;
      out.push_back(t);
      break;
    }
    case 3: {
      // An odd size shows the difference: 7 gives 3.5 in the preview but 3 on a map.
      const double h =
          hauteurReelle ? f.TailleSymbole * 0.5 : static_cast<double>(f.TailleSymbole / 2);
      Trace t;
      t.sorte = Trace::Sorte::Polygone;
      // The corners lie at distance h from the centre, since 0.866 and 0.5 are close to the sine
      // and cosine of 60 degrees, so the triangle is equilateral with its tip up.
      t.points = {wxPoint(X, Tronquer(Y - h)),
                  wxPoint(Tronquer(X - 0.866 * h), Tronquer(Y + 0.5 * h)),
                  wxPoint(Tronquer(X + 0.866 * h), Tronquer(Y + 0.5 * h))};
      t.couleur = c;
      t.rempli = true;
      out.push_back(t);
      break;
    }
    default:
      break;
  }
}

Trace Texte(const std::string& texte, int x, int y, const CTextFont& police,
            std::uint32_t couleur) {
  Trace t;
  t.sorte = Trace::Sorte::Texte;
  t.points = {wxPoint(x, y)};
  t.texte = texte;
  t.police = police;
  t.couleur = couleur;
  return t;
}

void TracerJeu(Traces& out, const JeuPoints& jeu, const CadreDonnees& f, const CadreEcran& e,
               const StyleJeu& s, int dx, int dy, const CTextMeasurer& mesure) {
  if (jeu.Affichage == 0) return;
  const CTextFont police = PoliceFormat(s.Format);
  for (std::int32_t i = 0; i < jeu.NbPoints; ++i) {
    double x, y;
    // The first point that cannot be read ends the set; the points already laid out stay.
    if (!LirePoint(jeu, i, x, y)) break;
    const int X = Tronquer(PlacerX(x, f, e, dx)), Y = Tronquer(PlacerY(y, f, e, dy));
    TracerSymbole(out, X, Y, s.Format, Element32(s.hCouleurs, i), false);
    if (s.Format.AfficherTexte != 0) {
      const std::string label = Etiquette(jeu.pLibelles, i);
      const platform::ui::CTextExtent ext = mesure.Measure(label, police);
      // Without a symbol the label is centred on the point; otherwise its top starts half a symbol
      // lower, so the text clears the symbol.
      const int top =
          s.Format.TypeSymbole == 0 ? Y - ext.height / 2 : Y + s.Format.TailleSymbole / 2;
      out.push_back(Texte(label, X - ext.width / 2, top, police, s.Format.CouleurTexte));
    }
  }
}

wxBitmap Image(const CadreEcran& e, const CadreDonnees& f1, const CadreDonnees& f2,
               const StyleJeu& s1, const StyleJeu& s2, const JeuPoints jeux[2]) {
  // Both sides stay between 1 and 8000 pixels, so the bitmap is neither empty nor huge whatever
  // the frame holds.
  const int w = std::clamp(Tronquer(e.Droite + 50), 1, 8000),
            h = std::clamp(Tronquer(e.Bas + 50), 1, 8000);
  wxBitmap bmp(w, h, 24);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  MAPDessinerMapping(dc, e, f1, f2, s1, s2, jeux, 0, 0);
  // The bitmap has to leave the memory context before it is used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bmp;
}

}  // namespace

CTextFont PoliceDeHauteur(const std::string& nom, int hauteur, bool gras, bool italique) {
  CTextFont f;
  f.face = nom.empty() ? std::string("Sans") : platform::encoding::AnsiToUtf8(nom);
  // 0.75 point per pixel is the ratio at 96 dots per inch: 16 pixels give 12 points. A height of 0
  // or less counts as 1 pixel, and PoliceWx then raises the resulting 0.75 to 1 point.
  f.points = std::max(1, hauteur) * 0.75;
  f.bold = gras;
  f.italic = italique;
  return f;
}

void Rendre(wxDC& dc, const Traces& traces) {
  // These settings are saved here and put back after the loop, so the caller's pen, brush, font
  // and text modes survive the painting.
  const wxPen pen = dc.GetPen();
  const wxBrush brush = dc.GetBrush();
  const wxFont font = dc.GetFont();
  const wxColour fg = dc.GetTextForeground();
  const int mode = dc.GetBackgroundMode();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  for (const Trace& t : traces) {
    switch (t.sorte) {
      case Trace::Sorte::Ligne:
        dc.SetPen(wxPen(Couleur(t.couleur), t.largeur));
        if (t.points.size() >= 2) dc.DrawLines(static_cast<int>(t.points.size()), t.points.data());
        break;
      case Trace::Sorte::Ellipse:
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(t.rempli ? wxBrush(Couleur(t.couleur)) : *wxTRANSPARENT_BRUSH);
        dc.DrawEllipse(wxRect(t.points[0], t.points[1]));
        break;
      case Trace::Sorte::Polygone:
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(t.rempli ? wxBrush(Couleur(t.couleur)) : *wxTRANSPARENT_BRUSH);
        dc.DrawPolygon(static_cast<int>(t.points.size()), t.points.data());
        break;
      case Trace::Sorte::Texte:
        dc.SetFont(PoliceWx(t.police));
        dc.SetTextForeground(Couleur(t.couleur));
        dc.DrawText(wxString::FromUTF8(t.texte), t.points[0]);
        break;
    }
  }
  dc.SetPen(pen);
  dc.SetBrush(brush);
  dc.SetFont(font);
  dc.SetTextForeground(fg);
  dc.SetBackgroundMode(mode);
}

// The order of the list is the painting order: circles first, then the axes, then the first set
// and the second, so later items cover earlier ones.
Traces TracerMapping(const CadreEcran& e, const CadreDonnees& f1, const CadreDonnees& f2,
                     const StyleJeu& s1, const StyleJeu& s2, const JeuPoints jeux[2], int dx,
                     int dy, const CTextMeasurer& mesure) {
  Traces out;
  const CadreDonnees* frames[2] = {&f1, &f2};
  for (int k = 0; k < 2; ++k) {
    // Only a set with display mode 3 gets a circle. Its box runs from (-1, 1) to (1, -1) in that
    // set's own frame, so it shows as an ellipse when the two scales differ.
    if (jeux[k].Affichage != 3) continue;
    const CadreDonnees& f = *frames[k];
    Trace t;
    t.sorte = Trace::Sorte::Ellipse;
    t.points = {wxPoint(Tronquer(PlacerX(-1, f, e, dx)), Tronquer(PlacerY(1, f, e, dy))),
                wxPoint(Tronquer(PlacerX(1, f, e, dx)), Tronquer(PlacerY(-1, f, e, dy)))};
    out.push_back(t);
  }
  // The axes cross at the origin of the first frame; the second set's frame does not move them.
  const int y0 = Tronquer(PlacerY(0, f1, e, dy)), x0 = Tronquer(PlacerX(0, f1, e, dx));
  out.push_back(
      Ligne({wxPoint(Tronquer(e.Gauche) - dx, y0), wxPoint(Tronquer(e.Droite) - dx, y0)}));
  out.push_back(Ligne({wxPoint(x0, Tronquer(e.Haut) - dy), wxPoint(x0, Tronquer(e.Bas) - dy)}));
  TracerJeu(out, jeux[0], f1, e, s1, dx, dy, mesure);
  TracerJeu(out, jeux[1], f2, e, s2, dx, dy, mesure);
  return out;
}

Traces TracerApercuSymbole(int largeur, int hauteur, const FormatPoint& f,
                           const CTextMeasurer& mesure) {
  Traces out;
  const int cx = largeur / 2, cy = hauteur / 2;
  TracerSymbole(out, cx, cy, f, f.CouleurSymbole, true);
  if (f.AfficherTexte != 0) {
    const CTextFont police = PoliceFormat(f);
    const platform::ui::CTextExtent ext = mesure.Measure("AaBbCcDd", police);
    const int y = f.TypeSymbole != 0 ? cy + Tronquer(f.TailleSymbole * 0.5) : cy - ext.height / 2;
    out.push_back(Texte("AaBbCcDd", cx - ext.width / 2, y, police, f.CouleurTexte));
  }
  return out;
}

void MAPDessinerMapping(wxDC& dc, const CadreEcran& e, const CadreDonnees& f1,
                        const CadreDonnees& f2, const StyleJeu& s1, const StyleJeu& s2,
                        const JeuPoints jeux[2], std::int16_t dx, std::int16_t dy) {
  platform::ui::CWxTextMeasurer mesure(dc);
  Rendre(dc, TracerMapping(e, f1, f2, s1, s2, jeux, dx, dy, mesure));
}

HGLOBAL MAPDonnerMetaFile(const CadreEcran& e, const CadreDonnees& f1, const CadreDonnees& f2,
                          const StyleJeu& s1, const StyleJeu& s2, const JeuPoints jeux[2]) {
  wxImage image = Image(e, f1, f2, s1, s2, jeux).ConvertToImage();
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  wxMemoryOutputStream stream;
  if (!image.SaveFile(stream, wxBITMAP_TYPE_PNG)) return 0;
  const std::size_t size = static_cast<std::size_t>(stream.GetLength());
  HGLOBAL h = mem::GlobalAlloc(mem::GHND, size);
  if (h == 0) return 0;
  stream.CopyTo(mem::GlobalLock(h), size);
  mem::GlobalUnlock(h);
  return h;
}

bool MAPCopierMapping(const CadreEcran& e, const CadreDonnees& f1, const CadreDonnees& f2,
                      const StyleJeu& s1, const StyleJeu& s2, const JeuPoints jeux[2]) {
  wxImage image = Image(e, f1, f2, s1, s2, jeux).ConvertToImage();
  // 200 mm across whatever its pixels.
  image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_CM);
  // Pixels per centimetre over 20 cm: a width of 1000 gives 50. The floor of 1 covers images
  // narrower than 20 pixels, where the division gives 0.
  image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, std::max(1, image.GetWidth() / 20));
  image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, std::max(1, image.GetHeight() / 20));
  if (!wxTheClipboard->Open()) return false;
  wxTheClipboard->Clear();
  // The clipboard takes ownership of the data object, so it is not deleted here.
  const bool ok = wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
  wxTheClipboard->Close();
  return ok;
}

std::int32_t MAPExporterMappingRTF(std::int32_t fichier, const CadreEcran& e,
                                   const CadreDonnees& f1, const CadreDonnees& f2,
                                   const StyleJeu& s1, const StyleJeu& s2,
                                   const JeuPoints jeux[2]) {
  HGLOBAL picture = MAPDonnerMetaFile(e, f1, f2, s1, s2, jeux);
  if (picture == 0) return -1;
  // The RTF writer works on a copy, so the original can be freed at once. A copy that could not be
  // allocated is still passed on as 0, and the writer's result is returned.
  HGLOBAL bits = VBCopierHMetaFile(picture);
  mem::GlobalFree(picture);
  const std::int32_t result = TBEcrireMetaFileRTF(fichier, bits, 20000, 20000);
  if (bits != 0) mem::GlobalFree(bits);
  return result;
}

void MAPDessinerApercuSymbole(wxDC& dc, const FormatPoint& f) {
  platform::ui::CWxTextMeasurer mesure(dc);
  const wxSize size = dc.GetSize();
  Rendre(dc, TracerApercuSymbole(size.GetWidth(), size.GetHeight(), f, mesure));
}

HGLOBAL VBCopierHMetaFile(HGLOBAL image) { return VBCopierHMem(image); }

namespace {

std::mutex g_focusMutex;
// Pixels under the frames now showing, keyed by the context's address and the four edges. A call
// with a different edge counts as a new frame.
std::map<std::tuple<const wxDC*, int, int, int, int>, wxBitmap> g_focus;

}  // namespace

bool DessinerFocusRect(wxDC& dc, const RECT* r) {
  if (r == nullptr || r->right <= r->left || r->bottom <= r->top) return false;
  const int w = r->right - r->left, h = r->bottom - r->top;
  const auto key = std::make_tuple(&dc, r->left, r->top, r->right, r->bottom);
  std::lock_guard lock(g_focusMutex);
  auto it = g_focus.find(key);
  // An entry means the frame is showing: its pixels go back and the entry is erased, so a third
  // call draws the frame again.
  if (it != g_focus.end()) {
    wxMemoryDC saved(it->second);
    dc.Blit(r->left, r->top, w, h, &saved, 0, 0);
    saved.SelectObject(wxNullBitmap);
    g_focus.erase(it);
    return true;
  }
  wxBitmap keep(w, h, 24);
  {
    // The copy has to come before the dotted rectangle, or the frame itself would be saved. The
    // inner block ends the memory context, which releases the bitmap before it is stored.
    wxMemoryDC saved(keep);
    saved.Blit(0, 0, w, h, &dc, r->left, r->top);
  }
  const wxPen pen = dc.GetPen();
  const wxBrush brush = dc.GetBrush();
  dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(r->left, r->top, w, h);
  dc.SetPen(pen);
  dc.SetBrush(brush);
  g_focus.emplace(key, keep);
  return true;
}

}  // namespace stx
