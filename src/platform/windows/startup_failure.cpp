#include "platform/startup_failure.hpp"

#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/windows/wide_text.hpp"

namespace cw {

void report_startup_failure(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    std::wstring shown;
    if (auto wide = utf8_to_wide(text)) {
        shown = std::move(*wide);
    } else {
        // Text that is not valid UTF-8 still reaches the user, byte by byte as Latin-1.
        for (char c : text) {
            shown.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        }
    }
    MessageBoxW(nullptr, shown.c_str(), L"Cratewise Client", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace cw
