#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.hpp"

namespace cw {

// Replaces the whole content of `file` with `bytes` so that the file always holds either the old content or
// the new one, never a part: the bytes go to a new temporary file in the same folder, which is flushed to
// disk and then renamed over `file` in one step. A crash or a full disk therefore never truncates the file.
// On failure the old file is untouched and the temporary file is removed. When `file` is a symbolic link, the
// file it points to is replaced and the link stays. On Windows a replace refused because another process has
// the file open is tried again for up to a second. The error says what the OS refused.
Result<void> replace_file_contents(const std::filesystem::path& file, std::string_view bytes);

// Which ways of giving a file a new name without replacing another the file system is taken to offer. All
// by default: each is tried in turn, and one the file system lacks is passed over. Tests leave ways out.
struct NoReplaceWays {
    bool hard_link = true;
    bool exclusive_rename = true;
};

// Moves `from` (a file or a folder) to the name `to` unless something already has that name. Gives true
// when moved, false when the name was taken (then nothing changed). Where the file system has neither hard
// links nor an exclusive rename, a file is copied to a new file created exclusively and the original
// removed. On Linux the folder of `to` is synced afterwards, so the new name outlives a crash.
Result<bool> move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                    NoReplaceWays ways = {});

#ifndef _WIN32
// Writes `bytes` to a new file of our own next to `file` (its name and a random suffix; created exclusively,
// mode 0600) and flushes it to disk, ready to be renamed or linked into place. Gives the new file's path; on
// failure nothing is left behind.
Result<std::filesystem::path> write_private_temp_file(const std::filesystem::path& file,
                                                      std::string_view bytes);

// Flushes a folder's entries to disk, so that a file just created or renamed in it outlives a crash. A folder
// that cannot be synced only weakens that, so it is not an error.
void sync_folder(const std::filesystem::path& folder);
#endif

}  // namespace cw
