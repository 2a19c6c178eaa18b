// Test-only, in the e2e host: when CRATEWISE_E2E_HANGING_HOST names a host, every lookup of that name waits
// until the process ends, as in a network whose name server never answers. Every other name, and every
// lookup without the variable, goes to the C library's own lookup. The executable's definition comes before
// the C library's, so libcurl's resolver thread calls this one.
#include <dlfcn.h>
#include <netdb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using LookupFunction = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

const char* hanging_host() {
    static const char* const name = std::getenv("CRATEWISE_E2E_HANGING_HOST");
    return name;
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    const char* hanging = hanging_host();
    if (hanging != nullptr && *hanging != '\0' && node != nullptr && std::strcmp(node, hanging) == 0) {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    static const auto real = reinterpret_cast<LookupFunction>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}
