#pragma once

#ifdef _WIN32

#include <string>

namespace cw {

// Asks screen readers to speak `text` now, as a UI Automation notification raised on the window `hwnd`
// (the status bar). Windows before 10 version 1709 has no such notification: then nothing happens
// and false is returned, as for a null window or a failing call.
bool announce_status(void* hwnd, const std::wstring& text);

}  // namespace cw

#endif
