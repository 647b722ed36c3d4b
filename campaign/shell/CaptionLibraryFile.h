// The caption-library file and the difference-options files: UTF-16 XML
// written by the campaign model's CXmlParser, each save atomic.
#pragma once

#include <string>

#include "campaign/model/CaptionLibrary.h"
#include "campaign/shell/TideSettings.h"

namespace tide {

// True when the file was read as a library: a full library file, or a file
// holding only the XML declaration (an empty library). The vectors are
// replaced only on success.
bool ReadCaptionLibrary(nuvra_wave::CaptionGroupList& groups,
                        nuvra_wave::CaptionLibraryList& libraries, const std::string& path);
bool WriteCaptionLibrary(const std::string& path, const nuvra_wave::CaptionGroupList& groups,
                         const nuvra_wave::CaptionLibraryList& libraries,
                         std::string* error = nullptr);
// $XDG_DATA_HOME/Nuvra/Tide/CaptionsLibrary.xml (else ~/.local/share/...),
// made with its folders and the declaration-only text when missing; empty
// when that cannot be done.
std::string GetDefaultCaptionLibraryPath();

// The options file of a campaign's folder.
std::string LocalDiffsOptionsPath(const std::string& campaignPath);
bool WriteDiffsOptions(const std::string& path, const CTideSettings& settings,
                       std::string* error = nullptr);
// Reads the folder's file into the local options; true when it was parsed.
bool ReadLocalDiffsOptions(const std::string& campaignPath, CTideSettings& settings);

}  // namespace tide
