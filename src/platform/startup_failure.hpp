#pragma once

#include <string_view>

namespace cw {

// Tells the user why the program could not start: the text goes to the standard error stream, and on
// Windows, where a program of the GUI subsystem has no console to show it, also into a message box.
void report_startup_failure(std::string_view text);

}  // namespace cw
