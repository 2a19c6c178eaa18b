#include "platform/windows/known_folders.hpp"

// The Windows headers below need windows.h first.
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace cw {

namespace {

std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
    PWSTR buffer = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &buffer);
    std::filesystem::path folder(".");
    if (SUCCEEDED(result) && buffer != nullptr) {
        folder = std::filesystem::path(buffer);
    }
    // The buffer is owned by the caller even when the call fails.
    CoTaskMemFree(buffer);
    return folder;
}

}  // namespace

std::filesystem::path roaming_app_data_folder() {
    return known_folder(FOLDERID_RoamingAppData);
}

std::filesystem::path local_app_data_folder() {
    return known_folder(FOLDERID_LocalAppData);
}

}  // namespace cw
