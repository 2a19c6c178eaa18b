// The Linux adapters; the Windows build has its own.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "core/scratch_folder.hpp"
#include "core/web_address/web_address.hpp"
#include "platform/linux/url_opener.hpp"

namespace cw {
namespace {

using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

// A stand-in for xdg-open that logs each run's arguments first, then records its arguments and its process
// id, then exits.
class FakeOpener {
  public:
    FakeOpener() {
        write_file(script(), "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + runs().string() + "'\necho $$ > '" +
                                 (folder_ / "pid").string() + "'\nprintf '%s\\n' \"$@\" > '" +
                                 (folder_ / "args.tmp").string() + "'\nmv '" +
                                 (folder_ / "args.tmp").string() + "' '" + (folder_ / "args").string() +
                                 "'\n");
        ::chmod(script().c_str(), 0755);
    }
    std::filesystem::path script() const { return folder_ / "fake-opener"; }
    std::filesystem::path args() const { return folder_ / "args"; }
    std::filesystem::path pid() const { return folder_ / "pid"; }
    // One line per run, in the order the runs began.
    std::filesystem::path runs() const { return folder_ / "runs"; }
    const ScratchFolder& folder() const { return folder_; }

  private:
    ScratchFolder folder_;
};

bool wait_for(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The state letter of a process from /proc ('Z' for a zombie), or 0 when it is gone.
char process_state(const std::string& pid) {
    std::string stat = read_file("/proc/" + pid + "/stat");
    auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

TEST(UrlOpener, HandsTheAddressOverVerbatimWithoutAShell) {
    FakeOpener fake;
    UrlOpener opener(fake.script().string());
    // Were a shell involved, the command substitution would create this file.
    const std::string marker = (fake.folder() / "pwned").string();
    const std::string url = "https://example.com/a?b=$(touch${IFS}" + marker + ")&c=;d`id`";
    ASSERT_TRUE(opener.open(url).ok());
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(fake.args()); }));
    EXPECT_EQ(read_file(fake.args()), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(UrlOpener, OpensTheTrimmedAddressItChecked) {
    FakeOpener fake;
    UrlOpener opener(fake.script().string());
    ASSERT_TRUE(opener.open(" \thttps://example.com/x\n").ok());
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(fake.args()); }));
    EXPECT_EQ(read_file(fake.args()), "https://example.com/x\n");
}

TEST(UrlOpener, RefusedAddressStartsNothing) {
    FakeOpener fake;
    UrlOpener opener(fake.script().string());
    for (const char* bad : {"/etc/passwd", "-x", "file:///etc/passwd", "https://example.com/a b"}) {
        auto opened = opener.open(bad);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error().message(), kNotWebAddressMessage);
    }
    // An accepted address after them: once its run has ended, any run started before it has logged itself.
    ASSERT_TRUE(opener.open("https://example.com/after").ok());
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(fake.args()); }));
    std::string pid = read_file(fake.pid());
    pid.erase(pid.find_last_not_of('\n') + 1);
    ASSERT_TRUE(wait_for([&] { return process_state(pid) == 'Z'; }));
    EXPECT_EQ(read_file(fake.runs()), "https://example.com/after\n");
}

TEST(UrlOpener, MissingOpenerIsAnError) {
    UrlOpener opener("cratewise-no-such-opener");
    auto opened = opener.open("https://example.com");
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().message().find("cannot start cratewise-no-such-opener"), std::string::npos);
}

TEST(UrlOpener, FinishedOpenerIsReapedWithoutWaiting) {
    FakeOpener fake;
    UrlOpener opener(fake.script().string());
    ASSERT_TRUE(opener.open("https://example.com").ok());
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(fake.args()); }));
    std::string pid = read_file(fake.pid());
    pid.erase(pid.find_last_not_of('\n') + 1);
    // Nobody has collected the finished opener yet, so it lingers as a zombie...
    ASSERT_TRUE(wait_for([&] { return process_state(pid) == 'Z'; }));
    // ...until the next call collects it.
    opener.reap_finished();
    EXPECT_EQ(process_state(pid), 0);
}

}  // namespace
}  // namespace cw

#endif  // _WIN32
