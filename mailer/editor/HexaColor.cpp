/*
 * Builds the two HTML pages of colour cells, and turns what a page reports back into an entry
 * number and a kind of signal. A cell's mouse events set window.status, the script in the page
 * changes that into a navigation to a nuvcolor: address, ColorStatusOfAddress recovers the text
 * from the address, and ReadColorStatus reads the entry from the text. The entry number, counted
 * from 1 across both pages, ties cells, signals and table together. The page paths live in one
 * shared state, which must be filled before CreateColorPages runs.
 */
#include "mailer/editor/HexaColor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"

namespace postrel {

namespace {
// An entry is known by its position, which is the number the pages send back, so inserting or
// moving one renumbers those after it and can shift the split between the pages. The array is
// sized by kColorCount: one entry too many fails to compile, but one too few leaves null pointers
// at the end, which GetColorEntry would then assign to a std::string.
struct SColor {
  // Written into bgcolor without quotes, so a code must contain no blank and no closing angle
  // bracket.
  const char* code;
  // The code alone does not identify an entry: snow and Snow1, for example, share #fffafa.
  const char* name;
};
// Entries 1 to 8 are HTML colour names; the others carry the X11 value of
// their name (two names are shortened: MedSpringGreen, LtGoldenrodYello).
constexpr SColor kColors[kColorCount] = {
    {"aqua", "aqua"},
    {"fuchsia", "fuchsia"},
    {"Gray", "Gray"},
    {"lime", "lime"},
    {"navy", "navy"},
    {"olive", "olive"},
    {"silver", "silver"},
    {"teal", "teal"},
    {"#fffafa", "snow"},
    {"#f8f8ff", "GhostWhite"},
    {"#f5f5f5", "WhiteSmoke"},
    {"#dcdcdc", "Gainsboro"},
    {"#fffaf0", "FloralWhite"},
    {"#fdf5e6", "OldLace"},
    {"#faf0e6", "Linen"},
    {"#faebd7", "AntiqueWhite"},
    {"#ffefd5", "PapayaWhip"},
    {"#ffebcd", "BlanchedAlmond"},
    {"#ffe4c4", "Bisque"},
    {"#ffdab9", "PeachPuff"},
    {"#ffdead", "NavajoWhite"},
    {"#ffe4b5", "Moccasin"},
    {"#fff8dc", "Cornsilk"},
    {"#fffff0", "Ivory"},
    {"#fffacd", "LemonChiffon"},
    {"#fff5ee", "Seashell"},
    {"#f0fff0", "Honeydew"},
    {"#f5fffa", "MintCream"},
    {"#f0ffff", "Azure"},
    {"#f0f8ff", "AliceBlue"},
    {"#e6e6fa", "lavender"},
    {"#fff0f5", "LavenderBlush"},
    {"#ffe4e1", "MistyRose"},
    {"#ffffff", "White"},
    {"#000000", "Black"},
    {"#2f4f4f", "DarkSlateGray"},
    {"#696969", "DimGrey"},
    {"#708090", "SlateGrey"},
    {"#778899", "LightSlateGray"},
    {"#bebebe", "Grey"},
    {"#d3d3d3", "LightGray"},
    {"#191970", "MidnightBlue"},
    {"#000080", "NavyBlue"},
    {"#6495ed", "CornflowerBlue"},
    {"#483d8b", "DarkSlateBlue"},
    {"#6a5acd", "SlateBlue"},
    {"#7b68ee", "MediumSlateBlue"},
    {"#8470ff", "LightSlateBlue"},
    {"#0000cd", "MediumBlue"},
    {"#4169e1", "RoyalBlue"},
    {"#0000ff", "Blue"},
    {"#1e90ff", "DodgerBlue"},
    {"#00bfff", "DeepSkyBlue"},
    {"#87ceeb", "SkyBlue"},
    {"#87cefa", "LightSkyBlue"},
    {"#4682b4", "SteelBlue"},
    {"#b0c4de", "LightSteelBlue"},
    {"#add8e6", "LightBlue"},
    {"#b0e0e6", "PowderBlue"},
    {"#afeeee", "PaleTurquoise"},
    {"#00ced1", "DarkTurquoise"},
    {"#48d1cc", "MediumTurquoise"},
    {"#40e0d0", "Turquoise"},
    {"#00ffff", "Cyan"},
    {"#e0ffff", "LightCyan"},
    {"#5f9ea0", "CadetBlue"},
    {"#66cdaa", "MediumAquamarine"},
    {"#7fffd4", "Aquamarine"},
    {"#006400", "DarkGreen"},
    {"#556b2f", "DarkOliveGreen"},
    {"#8fbc8f", "DarkSeaGreen"},
    {"#2e8b57", "SeaGreen"},
    {"#3cb371", "MediumSeaGreen"},
    {"#20b2aa", "LightSeaGreen"},
    {"#98fb98", "PaleGreen"},
    {"#00ff7f", "SpringGreen"},
    {"#7cfc00", "LawnGreen"},
    {"#00ff00", "Green"},
    {"#7fff00", "Chartreuse"},
    {"#00fa9a", "MedSpringGreen"},
    {"#adff2f", "GreenYellow"},
    {"#32cd32", "LimeGreen"},
    {"#9acd32", "YellowGreen"},
    {"#228b22", "ForestGreen"},
    {"#6b8e23", "OliveDrab"},
    {"#bdb76b", "DarkKhaki"},
    {"#eee8aa", "PaleGoldenrod"},
    {"#fafad2", "LtGoldenrodYello"},
    {"#ffffe0", "LightYellow"},
    {"#ffff00", "Yellow"},
    {"#ffd700", "Gold"},
    {"#eedd82", "LightGoldenrod"},
    {"#daa520", "goldenrod"},
    {"#b8860b", "DarkGoldenrod"},
    {"#bc8f8f", "RosyBrown"},
    {"#cd5c5c", "IndianRed"},
    {"#8b4513", "SaddleBrown"},
    {"#a0522d", "Sienna"},
    {"#cd853f", "Peru"},
    {"#deb887", "Burlywood"},
    {"#f5f5dc", "Beige"},
    {"#f5deb3", "Wheat"},
    {"#f4a460", "SandyBrown"},
    {"#d2b48c", "Tan"},
    {"#d2691e", "Chocolate"},
    {"#b22222", "Firebrick"},
    {"#a52a2a", "Brown"},
    {"#e9967a", "DarkSalmon"},
    {"#fa8072", "Salmon"},
    {"#ffa07a", "LightSalmon"},
    {"#ffa500", "Orange"},
    {"#ff8c00", "DarkOrange"},
    {"#ff7f50", "Coral"},
    {"#f08080", "LightCoral"},
    {"#ff6347", "Tomato"},
    {"#ff4500", "OrangeRed"},
    {"#ff0000", "Red"},
    {"#ff69b4", "HotPink"},
    {"#ff1493", "DeepPink"},
    {"#ffc0cb", "Pink"},
    {"#ffb6c1", "LightPink"},
    {"#db7093", "PaleVioletRed"},
    {"#b03060", "Maroon"},
    {"#c71585", "MediumVioletRed"},
    {"#d02090", "VioletRed"},
    {"#ff00ff", "Magenta"},
    {"#ee82ee", "Violet"},
    {"#dda0dd", "Plum"},
    {"#da70d6", "Orchid"},
    {"#ba55d3", "MediumOrchid"},
    {"#9932cc", "DarkOrchid"},
    {"#9400d3", "DarkViolet"},
    {"#8a2be2", "BlueViolet"},
    {"#a020f0", "Purple"},
    {"#9370db", "MediumPurple"},
    {"#d8bfd8", "Thistle"},
    {"#fffafa", "Snow1"},
    {"#eee9e9", "Snow2"},
    {"#cdc9c9", "Snow3"},
    {"#8b8989", "Snow4"},
    {"#fff5ee", "Seashell1"},
    {"#eee5de", "Seashell2"},
    {"#cdc5bf", "Seashell3"},
    {"#8b8682", "Seashell4"},
    {"#ffefdb", "AntiqueWhite1"},
    {"#eedfcc", "AntiqueWhite2"},
    {"#cdc0b0", "AntiqueWhite3"},
    {"#8b8378", "AntiqueWhite4"},
    {"#ffe4c4", "Bisque1"},
    {"#eed5b7", "Bisque2"},
    {"#cdb79e", "Bisque3"},
    {"#8b7d6b", "Bisque4"},
    {"#ffdab9", "PeachPuff1"},
    {"#eecbad", "PeachPuff2"},
    {"#cdaf95", "PeachPuff3"},
    {"#8b7765", "PeachPuff4"},
    {"#ffdead", "NavajoWhite1"},
    {"#eecfa1", "NavajoWhite2"},
    {"#cdb38b", "NavajoWhite3"},
    {"#8b795e", "NavajoWhite4"},
    {"#fffacd", "LemonChiffon1"},
    {"#eee9bf", "LemonChiffon2"},
    {"#cdc9a5", "LemonChiffon3"},
    {"#8b8970", "LemonChiffon4"},
    {"#fff8dc", "Cornsilk1"},
    {"#eee8cd", "Cornsilk2"},
    {"#cdc8b1", "Cornsilk3"},
    {"#8b8878", "Cornsilk4"},
    {"#fffff0", "Ivory1"},
    {"#eeeee0", "Ivory2"},
    {"#cdcdc1", "Ivory3"},
    {"#8b8b83", "Ivory4"},
    {"#f0fff0", "Honeydew1"},
    {"#e0eee0", "Honeydew2"},
    {"#c1cdc1", "Honeydew3"},
    {"#838b83", "Honeydew4"},
    {"#fff0f5", "LavenderBlush1"},
    {"#eee0e5", "LavenderBlush2"},
    {"#cdc1c5", "LavenderBlush3"},
    {"#8b8386", "LavenderBlush4"},
    {"#ffe4e1", "MistyRose1"},
    {"#eed5d2", "MistyRose2"},
    {"#cdb7b5", "MistyRose3"},
    {"#8b7d7b", "MistyRose4"},
    {"#f0ffff", "Azure1"},
    {"#e0eeee", "Azure2"},
    {"#c1cdcd", "Azure3"},
    {"#838b8b", "Azure4"},
    {"#836fff", "SlateBlue1"},
    {"#7a67ee", "SlateBlue2"},
    {"#6959cd", "SlateBlue3"},
    {"#473c8b", "SlateBlue4"},
    {"#4876ff", "RoyalBlue1"},
    {"#436eee", "RoyalBlue2"},
    {"#3a5fcd", "RoyalBlue3"},
    {"#27408b", "RoyalBlue4"},
    {"#0000ff", "Blue1"},
    {"#0000ee", "Blue2"},
    {"#0000cd", "Blue3"},
    {"#00008b", "Blue4"},
    {"#1e90ff", "DodgerBlue1"},
    {"#1c86ee", "DodgerBlue2"},
    {"#1874cd", "DodgerBlue3"},
    {"#104e8b", "DodgerBlue4"},
    {"#63b8ff", "SteelBlue1"},
    {"#5cacee", "SteelBlue2"},
    {"#4f94cd", "SteelBlue3"},
    {"#36648b", "SteelBlue4"},
    {"#00bfff", "DeepSkyBlue1"},
    {"#00b2ee", "DeepSkyBlue2"},
    {"#009acd", "DeepSkyBlue3"},
    {"#00688b", "DeepSkyBlue4"},
    {"#87ceff", "SkyBlue1"},
    {"#7ec0ee", "SkyBlue2"},
    {"#6ca6cd", "SkyBlue3"},
    {"#4a708b", "SkyBlue4"},
    {"#b0e2ff", "LightSkyBlue1"},
    {"#a4d3ee", "LightSkyBlue2"},
    {"#8db6cd", "LightSkyBlue3"},
    {"#607b8b", "LightSkyBlue4"},
    {"#c6e2ff", "SlateGray1"},
    {"#b9d3ee", "SlateGray2"},
    {"#9fb6cd", "SlateGray3"},
    {"#6c7b8b", "SlateGray4"},
    {"#cae1ff", "LightSteelBlue1"},
    {"#bcd2ee", "LightSteelBlue2"},
    {"#a2b5cd", "LightSteelBlue3"},
    {"#6e7b8b", "LightSteelBlue4"},
    {"#bfefff", "LightBlue1"},
    {"#b2dfee", "LightBlue2"},
    {"#9ac0cd", "LightBlue3"},
    {"#68838b", "LightBlue4"},
    {"#e0ffff", "LightCyan1"},
    {"#d1eeee", "LightCyan2"},
    {"#b4cdcd", "LightCyan3"},
    {"#7a8b8b", "LightCyan4"},
    {"#bbffff", "PaleTurquoise1"},
    {"#aeeeee", "PaleTurquoise2"},
    {"#96cdcd", "PaleTurquoise3"},
    {"#668b8b", "PaleTurquoise4"},
    {"#98f5ff", "CadetBlue1"},
    {"#8ee5ee", "CadetBlue2"},
    {"#7ac5cd", "CadetBlue3"},
    {"#53868b", "CadetBlue4"},
    {"#00f5ff", "Turquoise1"},
    {"#00e5ee", "Turquoise2"},
    {"#00c5cd", "Turquoise3"},
    {"#00868b", "Turquoise4"},
    {"#00ffff", "Cyan1"},
    {"#00eeee", "Cyan2"},
    {"#00cdcd", "Cyan3"},
    {"#008b8b", "Cyan4"},
    {"#97ffff", "DarkSlateGray1"},
    {"#8deeee", "DarkSlateGray2"},
    {"#79cdcd", "DarkSlateGray3"},
    {"#528b8b", "DarkSlateGray4"},
    {"#7fffd4", "Aquamarine1"},
    {"#76eec6", "Aquamarine2"},
    {"#66cdaa", "Aquamarine3"},
    {"#458b74", "Aquamarine4"},
    {"#c1ffc1", "DarkSeaGreen1"},
    {"#b4eeb4", "DarkSeaGreen2"},
    {"#9bcd9b", "DarkSeaGreen3"},
    {"#698b69", "DarkSeaGreen4"},
    {"#54ff9f", "SeaGreen1"},
    {"#4eee94", "SeaGreen2"},
    {"#43cd80", "SeaGreen3"},
    {"#2e8b57", "SeaGreen4"},
    {"#9aff9a", "PaleGreen1"},
    {"#90ee90", "PaleGreen2"},
    {"#7ccd7c", "PaleGreen3"},
    {"#548b54", "PaleGreen4"},
    {"#00ff7f", "SpringGreen1"},
    {"#00ee76", "SpringGreen2"},
    {"#00cd66", "SpringGreen3"},
    {"#008b45", "SpringGreen4"},
    {"#00ff00", "Green1"},
    {"#00ee00", "Green2"},
    {"#00cd00", "Green3"},
    {"#008b00", "Green4"},
    {"#7fff00", "Chartreuse1"},
    {"#76ee00", "Chartreuse2"},
    {"#66cd00", "Chartreuse3"},
    {"#458b00", "Chartreuse4"},
    {"#c0ff3e", "OliveDrab1"},
    {"#b3ee3a", "OliveDrab2"},
    {"#9acd32", "OliveDrab3"},
    {"#698b22", "OliveDrab4"},
    {"#caff70", "DarkOliveGreen1"},
    {"#bcee68", "DarkOliveGreen2"},
    {"#a2cd5a", "DarkOliveGreen3"},
    {"#6e8b3d", "DarkOliveGreen4"},
    {"#fff68f", "Khaki1"},
    {"#eee685", "Khaki2"},
    {"#cdc673", "Khaki3"},
    {"#8b864e", "Khaki4"},
    {"#ffec8b", "LightGoldenrod1"},
    {"#eedc82", "LightGoldenrod2"},
    {"#cdbe70", "LightGoldenrod3"},
    {"#8b814c", "LightGoldenrod4"},
    {"#ffffe0", "LightYellow1"},
    {"#eeeed1", "LightYellow2"},
    {"#cdcdb4", "LightYellow3"},
    {"#8b8b7a", "LightYellow4"},
    {"#ffff00", "Yellow1"},
    {"#eeee00", "Yellow2"},
    {"#cdcd00", "Yellow3"},
    {"#8b8b00", "Yellow4"},
    {"#ffd700", "Gold1"},
    {"#eec900", "Gold2"},
    {"#cdad00", "Gold3"},
    {"#8b7500", "Gold4"},
    {"#ffc125", "Goldenrod1"},
    {"#eeb422", "Goldenrod2"},
    {"#cd9b1d", "Goldenrod3"},
    {"#8b6914", "Goldenrod4"},
    {"#ffb90f", "DarkGoldenrod1"},
    {"#eead0e", "DarkGoldenrod2"},
    {"#cd950c", "DarkGoldenrod3"},
    {"#8b6508", "DarkGoldenrod4"},
    {"#ffc1c1", "RosyBrown1"},
    {"#eeb4b4", "RosyBrown2"},
    {"#cd9b9b", "RosyBrown3"},
    {"#8b6969", "RosyBrown4"},
    {"#ff6a6a", "IndianRed1"},
    {"#ee6363", "IndianRed2"},
    {"#cd5555", "IndianRed3"},
    {"#8b3a3a", "IndianRed4"},
    {"#ff8247", "Sienna1"},
    {"#ee7942", "Sienna2"},
    {"#cd6839", "Sienna3"},
    {"#8b4726", "Sienna4"},
    {"#ffd39b", "Burlywood1"},
    {"#eec591", "Burlywood2"},
    {"#cdaa7d", "Burlywood3"},
    {"#8b7355", "Burlywood4"},
    {"#ffe7ba", "Wheat1"},
    {"#eed8ae", "Wheat2"},
    {"#cdba96", "Wheat3"},
    {"#8b7e66", "Wheat4"},
    {"#ffa54f", "Tan1"},
    {"#ee9a49", "Tan2"},
    {"#cd853f", "Tan3"},
    {"#8b5a2b", "Tan4"},
    {"#ff7f24", "Chocolate1"},
    {"#ee7621", "Chocolate2"},
    {"#cd661d", "Chocolate3"},
    {"#8b4513", "Chocolate4"},
    {"#ff3030", "Firebrick1"},
    {"#ee2c2c", "Firebrick2"},
    {"#cd2626", "Firebrick3"},
    {"#8b1a1a", "Firebrick4"},
    {"#ff4040", "Brown1"},
    {"#ee3b3b", "Brown2"},
    {"#cd3333", "Brown3"},
    {"#8b2323", "Brown4"},
    {"#ff8c69", "Salmon1"},
    {"#ee8262", "Salmon2"},
    {"#cd7054", "Salmon3"},
    {"#8b4c39", "Salmon4"},
    {"#ffa07a", "LightSalmon1"},
    {"#ee9572", "LightSalmon2"},
    {"#cd8162", "LightSalmon3"},
    {"#8b5742", "LightSalmon4"},
    {"#ffa500", "Orange1"},
    {"#ee9a00", "Orange2"},
    {"#cd8500", "Orange3"},
    {"#8b5a00", "Orange4"},
    {"#ff7f00", "DarkOrange1"},
    {"#ee7600", "DarkOrange2"},
    {"#cd6600", "DarkOrange3"},
    {"#8b4500", "DarkOrange4"},
    {"#ff7256", "Coral1"},
    {"#ee6a50", "Coral2"},
    {"#cd5b45", "Coral3"},
    {"#8b3e2f", "Coral4"},
    {"#ff6347", "Tomato1"},
    {"#ee5c42", "Tomato2"},
    {"#cd4f39", "Tomato3"},
    {"#8b3626", "Tomato4"},
    {"#ff4500", "OrangeRed1"},
    {"#ee4000", "OrangeRed2"},
    {"#cd3700", "OrangeRed3"},
    {"#8b2500", "OrangeRed4"},
    {"#ff0000", "Red1"},
    {"#ff1493", "DeepPink1"},
    {"#ee1289", "DeepPink2"},
    {"#cd1076", "DeepPink3"},
    {"#8b0a50", "DeepPink4"},
    {"#ff6eb4", "HotPink1"},
    {"#ee6aa7", "HotPink2"},
    {"#cd6090", "HotPink3"},
    {"#8b3a62", "HotPink4"},
    {"#ffb5c5", "Pink1"},
    {"#eea9b8", "Pink2"},
    {"#cd919e", "Pink3"},
    {"#8b636c", "Pink4"},
    {"#ffaeb9", "LightPink1"},
    {"#eea2ad", "LightPink2"},
    {"#cd8c95", "LightPink3"},
    {"#8b5f65", "LightPink4"},
    {"#ff82ab", "PaleVioletRed1"},
    {"#ee799f", "PaleVioletRed2"},
    {"#cd6889", "PaleVioletRed3"},
    {"#8b475d", "PaleVioletRed4"},
    {"#ff34b3", "Maroon1"},
    {"#ee30a7", "Maroon2"},
    {"#cd2990", "Maroon3"},
    {"#8b1c62", "Maroon4"},
    {"#ff3e96", "VioletRed1"},
    {"#ee3a8c", "VioletRed2"},
    {"#cd3278", "VioletRed3"},
    {"#8b2252", "VioletRed4"},
    {"#ff00ff", "Magenta1"},
    {"#ee00ee", "Magenta2"},
    {"#cd00cd", "Magenta3"},
    {"#8b008b", "Magenta4"},
    {"#ff83fa", "Orchid1"},
    {"#ee7ae9", "Orchid2"},
    {"#cd69c9", "Orchid3"},
    {"#8b4789", "Orchid4"},
    {"#ffbbff", "Plum1"},
    {"#eeaeee", "Plum2"},
    {"#cd96cd", "Plum3"},
    {"#8b668b", "Plum4"},
    {"#e066ff", "MediumOrchid1"},
    {"#d15fee", "MediumOrchid2"},
    {"#b452cd", "MediumOrchid3"},
    {"#7a378b", "MediumOrchid4"},
    {"#bf3eff", "DarkOrchid1"},
    {"#b23aee", "DarkOrchid2"},
    {"#9a32cd", "DarkOrchid3"},
    {"#68228b", "DarkOrchid4"},
    {"#9b30ff", "Purple1"},
    {"#912cee", "Purple2"},
    {"#7d26cd", "Purple3"},
    {"#551a8b", "Purple4"},
    {"#ab82ff", "MediumPurple1"},
    {"#9f79ee", "MediumPurple2"},
    {"#8968cd", "MediumPurple3"},
    {"#5d478b", "MediumPurple4"},
    {"#ffe1ff", "Thistle1"},
    {"#eed2ee", "Thistle2"},
    {"#cdb5cd", "Thistle3"},
    {"#8b7b8b", "Thistle4"},
    {"#1c1c1c", "grey11"},
    {"#363636", "grey21"},
    {"#4f4f4f", "grey31"},
    {"#696969", "grey41"},
    {"#828282", "grey51"},
    {"#9c9c9c", "grey61"},
    {"#b5b5b5", "grey71"},
    {"#cfcfcf", "gray81"},
    {"#e8e8e8", "gray91"},
    {"#a9a9a9", "DarkGrey"},
    {"#00008b", "DarkBlue"},
    {"#008b8b", "DarkCyan"},
    {"#8b008b", "DarkMagenta"},
    {"#8b0000", "DarkRed"},
    {"#90ee90", "LightGreen"},
};

// A plain pointer, so in a chain of + one of the first two operands must already be a std::string.
constexpr const char* kCrLf = "\r\n";

// Turns the status text into a cancelled navigation the picker window reads.
constexpr const char* kStatusScript =
    "<script language=\"JavaScript\">\r\n"
    "Object.defineProperty(window, \"status\", {configurable: true,\r\n"
    "  get: function () { return \"\"; },\r\n"
    "  set: function (t) { location.href = \"nuvcolor:\" + encodeURIComponent(String(t)); }});\r\n"
    "</script>";

// Gives 0 to 15 for a hex digit of either case, so 'D' and 'd' both give 13, and -1 for any other
// character. The address decoder relies on the negative result to recognise a broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Replaces whatever the file held. Binary mode matters because the text already ends its lines
// with CR LF, and text mode on Windows would add a second CR. A failed open skips the next two
// steps and ends in the same exception as a failed write.
void WritePage(const std::string& path, int page) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << ColorPageText(page);
  // The stream buffers its output, so a full disk may show only when the buffer is written out.
  // Flushing here brings that failure before the test below; left to the destructor, it would go
  // unreported.
  if (out) out.flush();
  if (!out) throw std::runtime_error(LoadResString(1080, {path}));
}
}  // namespace

// Numbers start at 1 and the array at 0, so entry 1 is kColors[0] and entry 460 is kColors[459].
// Since a bad number changes nothing, a caller must give both strings a known value first if it
// wants to notice one.
void GetColorEntry(int number, std::string& code, std::string& name) {
  if (number < 1 || number > kColorCount) return;
  code = kColors[number - 1].code;
  name = kColors[number - 1].name;
}

// Any page number other than 1 produces the second page. Page 1 covers entries 1 to 140 as 7 rows
// of 20, and page 2 covers 141 to 460, which is 320 cells in 10 rows of 32.
std::string ColorPageText(int page) {
  const int first = page == 1 ? 1 : kFirstPageCount + 1;
  const int last = page == 1 ? kFirstPageCount : kColorCount;
  const int perRow = page == 1 ? 20 : 32;
  std::string out;
  out += "<html>\r\n<head>\r\n<script language=\"JavaScript\">\r\n<!--\r\n";
  out += "function BlockRightClick() {\r\nreturn false;\r\n}\r\n// -->\r\n</script>\r\n";
  // The script goes in the head so that the replaced status property is in place before any cell
  // can receive a mouse event. The explicit std::string is needed because two character pointers
  // cannot be added.
  out += std::string(kStatusScript) + kCrLf + "</head>" + kCrLf;
  // The handler returns false, which cancels the browser's context menu over the page.
  out +=
      "<body oncontextmenu=\"return BlockRightClick();\" topmargin=\"0\"  bottommargin=\"0\" "
      "leftmargin=\"0\" rightmargin=\"0\">";
  out += kCrLf;
  out += "<table border=\"1\" width=\"10\" height=\"20\" cellspacing=\"0\" cellpadding=\"0\"><tr>";
  out += kCrLf;
  int inRow = 0;
  // n is the number in the whole table, not the place on the page, so the first cell of page 2
  // reports 141 and the reader needs no page number.
  for (int n = first; n <= last; ++n) {
    // The row is broken before the cell that would overflow it, not after the last cell that fits.
    // On page 1 the break comes before entries 21, 41 and so on, and a full last row is not
    // followed by an empty one.
    if (inRow == perRow) {
      out += "</tr><tr>";
      out += kCrLf;
      inRow = 0;
    }
    // Both strings are new for each cell, and n stays within the table, so code is always filled.
    // The name is fetched but not shown on the page.
    std::string code, name;
    GetColorEntry(n, code, name);
    const std::string number = std::to_string(n);
    // Moving over cell 21 sets the status to 21 and clicking it sets Choose=21. The page's script
    // sends these as nuvcolor:21 and nuvcolor:Choose%3D21, because encodeURIComponent escapes the
    // equals sign. The Choose= prefix must match the one ReadColorStatus looks for. The
    // non-breaking spaces give the cell some content, so it keeps a width.
    out += "<td style=\"cursor:hand\" onmouseover=\"window.status='" + number +
           "';return true;\" onclick=\"window.status='Choose=" + number +
           "';return true;\" bgcolor=" + code +
           " width=\"10%\" height=\"5%\">&nbsp;&nbsp;&nbsp;&nbsp;</td>";
    out += kCrLf;
    ++inRow;
  }
  out += "</tr></table>";
  out += kCrLf;
  out += "</body></html>";
  out += kCrLf;
  return out;
}

// Cuts every Choose= out of the text, wherever it stands, and reads the number from what remains.
// So 21 becomes a Point at entry 21, and Choose=21 becomes a Choose of entry 21.
SColorSignal ReadColorStatus(std::string_view text) {
  static constexpr std::string_view kChoose = "Choose=";
  std::string rest;
  bool choose = false;
  // The loop header has no step because the body moves on by either the whole marker or one
  // character. Near the end substr returns a shorter piece, which cannot equal the marker.
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, kChoose.size()) == kChoose) {
      choose = true;
      i += kChoose.size();
    } else {
      rest += text[i++];
    }
  }
  // The number stays a double until its range has been tested, since converting an out-of-range
  // double to int is undefined. Under the default rounding mode 2.5 becomes 2, and 0.5 becomes 0,
  // which names no entry.
  const double value = LeadingNumber(rest);
  // nearest whole number, halves to the even one
  const double n = std::nearbyint(value);
  // Starts as kind None with entry 0, which is what the early return hands back.
  SColorSignal signal;
  // a number naming no entry says nothing: neither a point nor a pick
  if (!(n >= 1 && n <= kColorCount)) return signal;
  // The test above is a negated range so that a NaN, for which both comparisons are false, is
  // turned away too. Here n is a whole number from 1 to 460 and the cast loses nothing.
  signal.entry = static_cast<int>(n);
  signal.kind = choose ? SColorSignal::Kind::Choose : SColorSignal::Kind::Point;
  return signal;
}

// Undoes the encodeURIComponent of the page's script, so nuvcolor:Choose%3D21 gives Choose=21. The
// scheme is compared with its case, and an address holding the scheme alone gives the same empty
// result as a foreign one.
std::string ColorStatusOfAddress(std::string_view address) {
  if (address.substr(0, kColorSignalScheme.size()) != kColorSignalScheme) return "";
  std::string_view encoded = address.substr(kColorSignalScheme.size());
  std::string out;
  for (size_t i = 0; i < encoded.size(); ++i) {
    // Both digits must exist and be hex before they are used. A percent sign that starts no
    // complete escape, such as %4 at the very end or %zz, is kept as ordinary text.
    if (encoded[i] == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
        HexValue(encoded[i + 2]) >= 0) {
      // For %3D this is 3 * 16 + 13 = 61, the equals sign. Each escape yields one byte, so a
      // character sent as several UTF-8 bytes is put together again in order.
      out += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
      // Skips the two digits; the loop's own step then passes the percent sign.
      i += 2;
    } else {
      out += encoded[i];
    }
  }
  return out;
}

// The state is created on the first call and lasts until the program ends. Callers get a reference
// to the one object, so a path or pick stored by one is seen by the others.
SHexaColorState& HexaColorState() {
  static SHexaColorState state;
  return state;
}

// Both paths must be set in the state beforehand, as an empty one cannot be opened and throws. If
// page 1 fails, page 2 is not attempted; if page 2 fails, page 1 stays on disk until
// DeleteColorPages is called.
void CreateColorPages() {
  const SHexaColorState& s = HexaColorState();
  WritePage(s.firstPage, 1);
  WritePage(s.secondPage, 2);
}

// The result of each removal is ignored, so a missing or locked file does not keep the other from
// being tried. The paths stay in the state, and CreateColorPages can write the pages again.
void DeleteColorPages() {
  const SHexaColorState& s = HexaColorState();
  // An empty path means none was set. With a single argument this is the file function from
  // cstdio, not the algorithm of the same name.
  if (!s.firstPage.empty()) std::remove(s.firstPage.c_str());
  if (!s.secondPage.empty()) std::remove(s.secondPage.c_str());
}

}  // namespace postrel
