#include "os/file_replace.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cerrno>
#include <cstring>
#include <vector>

#include "os/posix_file.hpp"
#endif

namespace cw {

namespace {

// The file the bytes really go to: the final target when `file` is a symbolic link.
std::filesystem::path resolve_target(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_symlink(file, ec)) {
        auto target = std::filesystem::weakly_canonical(file, ec);
        if (!ec) {
            return target;
        }
    }
    return file;
}

}  // namespace

#ifdef _WIN32

namespace {

Error windows_error(const char* what, DWORD code) {
    return Error(std::string(what) + ": " + std::system_category().message(static_cast<int>(code)));
}

// What MoveFileExW answers while another process (a reader, a virus scanner, a backup tool) has the file
// open without sharing its deletion.
bool is_sharing_refusal(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED;
}

// MoveFileExW, tried again for up to a second while the file is held open elsewhere. The last error stays
// for the caller.
BOOL move_patiently(const std::wstring& from, const std::wstring& to, DWORD flags) {
    const ULONGLONG give_up = GetTickCount64() + 1000;
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), flags)) {
            return TRUE;
        }
        const DWORD code = GetLastError();
        if (!is_sharing_refusal(code) || GetTickCount64() >= give_up) {
            SetLastError(code);
            return FALSE;
        }
        Sleep(50);
    }
}

}  // namespace

Result<void> replace_file_contents(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path target = resolve_target(file);

    // A name of our own next to the target; CREATE_NEW refuses one that exists, so another instance's
    // temporary file is never reused.
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::wstring temp;
    for (unsigned attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temp = target.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount64() + attempt) + L".tmp";
        handle =
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            return windows_error("cannot create temporary file", GetLastError());
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return Error("cannot create temporary file");
    }

    auto fail = [&](const char* what) {
        DWORD code = GetLastError();
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        DeleteFileW(temp.c_str());
        return Result<void>(windows_error(what, code));
    };

    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr)) {
            return fail("cannot write temporary file");
        }
        done += written;
    }
    if (!FlushFileBuffers(handle)) {
        return fail("cannot flush temporary file");
    }
    if (!CloseHandle(handle)) {
        handle = INVALID_HANDLE_VALUE;
        return fail("cannot close temporary file");
    }
    handle = INVALID_HANDLE_VALUE;
    if (!move_patiently(temp, target.wstring(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail("cannot replace file");
    }
    return success();
}

Result<bool> move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                    NoReplaceWays /*ways*/) {
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
    if (move_patiently(from.wstring(), to.wstring(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
        return false;
    }
    return windows_error("cannot move file", code);
}

#else

namespace {

// The answers of link() and renameat2() on a file system that does not offer them.
bool is_unsupported(int code) {
    return code == EPERM || code == ENOTSUP || code == EOPNOTSUPP || code == ENOSYS || code == EINVAL;
}

// The last way for a regular file: a copy under a name created exclusively (O_EXCL never takes a name that
// exists), then the original goes.
Result<bool> copy_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (source.get() < 0) {
        return posix_error("cannot open file", errno);
    }
    auto bytes = read_all(source.get());
    if (!bytes) {
        return bytes.error();
    }
    Descriptor copy(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (copy.get() < 0) {
        if (errno == EEXIST) {
            return false;
        }
        return posix_error("cannot create file", errno);
    }
    auto fail = [&](Error error) {
        ::unlink(to.c_str());
        return Result<bool>(std::move(error));
    };
    if (auto written = write_all(copy.get(), *bytes, "cannot write file"); !written) {
        return fail(written.error());
    }
    if (::fsync(copy.get()) != 0) {
        return fail(posix_error("cannot flush file", errno));
    }
    if (::close(copy.release()) != 0) {
        return fail(posix_error("cannot close file", errno));
    }
    ::unlink(from.c_str());
    return true;
}

Result<bool> move_by_the_ways_offered(const std::filesystem::path& from, const std::filesystem::path& to,
                                      NoReplaceWays ways) {
    if (ways.hard_link) {
        // link() never replaces a name; the original name goes once the new one is there.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        if (errno == EEXIST) {
            return false;
        }
        if (!is_unsupported(errno)) {
            return posix_error("cannot link file", errno);
        }
    }
    if (ways.exclusive_rename) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        if (errno == EEXIST) {
            return false;
        }
        if (!is_unsupported(errno)) {
            return posix_error("cannot rename file", errno);
        }
    }
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) {
        return posix_error("cannot read file status", errno);
    }
    if (S_ISREG(info.st_mode)) {
        return copy_without_replacing(from, to);
    }
    // A folder or another kind of entry cannot be copied that way; the name is checked just before.
    if (::lstat(to.c_str(), &info) == 0) {
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return posix_error("cannot rename file", errno);
    }
    return true;
}

}  // namespace

void sync_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

Result<bool> move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                    NoReplaceWays ways) {
    auto moved = move_by_the_ways_offered(from, to, ways);
    if (moved && *moved) {
        sync_folder(to.parent_path());
    }
    return moved;
}

Result<std::filesystem::path> write_private_temp_file(const std::filesystem::path& file,
                                                      std::string_view bytes) {
    std::string pattern = file.string() + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');

    // mkostemp creates the file with O_EXCL and mode 0600: what we write holds secrets or the encrypted
    // token.
    Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        return posix_error("cannot create temporary file", errno);
    }
    auto fail = [&](Error error) {
        ::unlink(temp.data());
        return Result<std::filesystem::path>(std::move(error));
    };

    if (auto written = write_all(fd.get(), bytes, "cannot write temporary file"); !written) {
        return fail(written.error());
    }
    if (::fsync(fd.get()) != 0) {
        return fail(posix_error("cannot flush temporary file", errno));
    }
    if (::close(fd.release()) != 0) {
        return fail(posix_error("cannot close temporary file", errno));
    }
    return std::filesystem::path(temp.data());
}

Result<void> replace_file_contents(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path target = resolve_target(file);
    auto temp = write_private_temp_file(target, bytes);
    if (!temp) {
        return temp.error();
    }
    if (::rename(temp->c_str(), target.c_str()) != 0) {
        int code = errno;
        ::unlink(temp->c_str());
        return posix_error("cannot replace file", code);
    }
    sync_folder(target.parent_path());
    return success();
}

#endif

}  // namespace cw
