// wxWidgets and standard headers compiled once for every target that uses wx.
#pragma once
#include "pch_std.h"
#include <wx/wx.h>
