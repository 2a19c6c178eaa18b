#include "platform/windows/uia_notify.hpp"

#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

namespace cw {

namespace {

// Not in every SDK's headers; the values are fixed by the UI Automation interface.
enum class NotificationKind : int { Other = 4 };
// Every text a handler sets is spoken, in order: "Searching..." is not dropped for the result that follows.
enum class NotificationProcessing : int { ImportantAll = 0 };

using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int kind, int processing,
                                                BSTR text, BSTR activity);

// Both entry points are looked up at run time, so the program still starts where they are missing.
struct UiaEntryPoints {
    HostProviderFromHwnd host_provider = nullptr;
    RaiseNotificationEvent raise_notification = nullptr;

    UiaEntryPoints() {
        HMODULE module = GetModuleHandleW(L"uiautomationcore.dll");
        if (module == nullptr) {
            module = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        }
        if (module == nullptr) {
            return;
        }
        host_provider = entry_point<HostProviderFromHwnd>(module, "UiaHostProviderFromHwnd");
        raise_notification = entry_point<RaiseNotificationEvent>(module, "UiaRaiseNotificationEvent");
    }

    // Through the generic function type, which the compiler accepts as a bridge between function types.
    template <class Function>
    static Function entry_point(HMODULE module, const char* name) {
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    }
};

// Frees a BSTR on every path out.
class Bstr {
  public:
    explicit Bstr(const std::wstring& text)
        : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(value_); }
    BSTR get() const { return value_; }

  private:
    BSTR value_;
};

}  // namespace

bool announce_status(void* hwnd, const std::wstring& text) {
    if (hwnd == nullptr) {
        return false;
    }
    // Looked up once; the module stays loaded for the life of the process.
    static const UiaEntryPoints entry_points;
    if (entry_points.host_provider == nullptr || entry_points.raise_notification == nullptr) {
        return false;
    }
    IRawElementProviderSimple* provider = nullptr;
    if (FAILED(entry_points.host_provider(static_cast<HWND>(hwnd), &provider)) || provider == nullptr) {
        return false;
    }
    const Bstr display(text);
    const Bstr activity(L"cratewise-status");
    const HRESULT result = entry_points.raise_notification(
        provider, static_cast<int>(NotificationKind::Other),
        static_cast<int>(NotificationProcessing::ImportantAll), display.get(), activity.get());
    provider->Release();
    return SUCCEEDED(result);
}

}  // namespace cw
