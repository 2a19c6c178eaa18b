#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A run that tested nothing, or skipped a test, has not shown that anything works: both fail it. A local run
// on a machine that lacks a part may allow skips with CRATEWISE_ALLOW_SKIPS=1; CI never sets it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (::testing::GTEST_FLAG(list_tests)) {
        return status;
    }
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (run.test_to_run_count() == 0) {
        std::fprintf(stderr, "No test ran: the filter selects none.\n");
        return 1;
    }
    const char* allow = std::getenv("CRATEWISE_ALLOW_SKIPS");
    const bool skips_allowed = allow != nullptr && std::strcmp(allow, "1") == 0;
    if (run.skipped_test_count() > 0 && !skips_allowed) {
        std::fprintf(stderr, "%d test(s) skipped; CRATEWISE_ALLOW_SKIPS=1 allows that on a local run.\n",
                     run.skipped_test_count());
        return 1;
    }
    return status;
}
