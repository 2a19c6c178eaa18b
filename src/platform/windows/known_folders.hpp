#pragma once

#include <filesystem>

namespace cw {

// The user's roaming application-data folder; "." when Windows cannot tell.
std::filesystem::path roaming_app_data_folder();
// The user's local (not roaming) application-data folder; "." when Windows cannot tell.
std::filesystem::path local_app_data_folder();

}  // namespace cw
