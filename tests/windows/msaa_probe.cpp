// Reads the real window the way a Windows screen reader does: through MSAA, from another process
// (AccessibleObjectFromWindow), while driving it from the keyboard. Starts the test host itself.
//   msaa_probe --host EXE --service URL --settings FOLDER --tab-stops TSV --dpi N [--screenshot FILE.bmp]
//              [--program EXE]
// TSV is tests/data/tab_stops.tsv, the tab stops of each page that the other window tests read too.
// N is the scale the desktop was set to (96 = 100 %). Prints one line per check and a closing line
// "N passed, N failed"; exits non-zero when a check failed. The screenshot is an artifact, not a check.
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/toolkit.hpp"
#include "app/window_table.hpp"
#include "core/localization/localizer.hpp"

namespace {

using cw::ControlId;

// MinGW's import library resolves IID_IAccessible to a thunk of oleacc.dll, not to the interface id.
constexpr IID kIidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// top_window accepts a visible top-level window of the host process only when its text equals this
// exactly, so any other caption leaves find_window waiting until its 120 s run out.
constexpr std::wstring_view kTitle = L"Cratewise Client";
// Milliseconds, the unit of GetTickCount64, Sleep, WaitForSingleObject and SendMessageTimeoutW
// here; timeouts are written as multiples, e.g. 30 * kSecond is 30000 ms.
constexpr DWORD kSecond = 1000;

// The exception every check throws; Run::test catches it and prints its message as one FAIL line,
// so a failed check ends only the test it is in and the next test still runs. Other exception
// types are not caught there.
struct Failure {
    std::string message;
};

// Converts UTF-16 to UTF-8 in two passes: the first call only measures the bytes needed, the
// second fills a string of exactly that size. Empty input returns at once, without calling the
// conversion.
std::string narrow(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

// The message is built by the caller before the call, even when the condition holds, so it shows
// the state read at that moment, such as the current status text.
void check(bool condition, const std::string& message) {
    if (!condition) {
        throw Failure{message};
    }
}

// Waits for `ready` to hold, up to `timeout` milliseconds; the window works in its own process meanwhile.
template <class Ready>
auto wait_until(Ready ready, DWORD timeout, const std::string& what) {
    // The deadline is fixed once; the 64-bit tick count does not wrap over a run, so the
    // comparison below stays valid.
    const ULONGLONG end = GetTickCount64() + timeout;
    for (;;) {
        // Any truthy result ends the wait and is returned as is: true, a non-null HWND or an
        // engaged optional. This is how find_window gets the HWND that top_window found.
        if (auto value = ready()) {
            return value;
        }
        // At least one read happens before the deadline is looked at. The `what` text was built by
        // the caller before waiting began, so a message such as "it is in X" names the state at
        // the start of the wait, not at the timeout.
        check(GetTickCount64() < end, "timed out waiting for " + what);
        // Polls every 50 ms, so a 10 s wait reads its condition about 200 times.
        Sleep(50);
    }
}

// The MSAA view of one window.
struct Accessible {
    // Read from the object itself (CHILDID_SELF); each text stays empty when its getter did not
    // return S_OK.
    std::wstring name;
    std::wstring description;
    std::wstring value;
    // Stays 0 when the getter fails or answers with anything but a VT_I4.
    long role = 0;
    // A bit set of STATE_SYSTEM_ flags, 0 when the getter fails.
    long state = 0;
    // False only for an Accessible built by default, that is when no object could be had; read
    // sets it even when every getter failed.
    bool ok = false;
};

// A VT_I4 holding CHILDID_SELF, so each getter below asks about the object itself and not about
// one of its children.
VARIANT self_variant() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// Copies by SysStringLen, so the length comes from the BSTR rather than from a terminating null,
// then frees the string, which the getter handed to the caller. A null BSTR gives an empty string.
std::wstring take(BSTR text) {
    std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return out;
}

// Each property is read on its own: a getter that fails leaves its field at the default and the
// others are still read, so one unsupported property does not hide the rest.
Accessible read(IAccessible* object) {
    Accessible result;
    if (object == nullptr) {
        return result;
    }
    const VARIANT self = self_variant();
    BSTR text = nullptr;
    if (object->get_accName(self, &text) == S_OK) {
        result.name = take(text);
    }
    // Starts the next getter from null again; the previous string has already been freed by take.
    text = nullptr;
    if (object->get_accDescription(self, &text) == S_OK) {
        result.description = take(text);
    }
    text = nullptr;
    if (object->get_accValue(self, &text) == S_OK) {
        result.value = take(text);
    }
    // VariantClear releases whatever the getter put into the variant; a role of any type but VT_I4
    // is cleared and leaves role at 0.
    VARIANT role;
    VariantInit(&role);
    if (object->get_accRole(self, &role) == S_OK && role.vt == VT_I4) {
        result.role = role.lVal;
    }
    VariantClear(&role);
    VARIANT state;
    VariantInit(&state);
    if (object->get_accState(self, &state) == S_OK && state.vt == VT_I4) {
        result.state = state.lVal;
    }
    VariantClear(&state);
    // Set once the object existed, whatever the getters answered; callers tell a missing object
    // only by ok.
    result.ok = true;
    return result;
}

// What the program answers to WM_GETOBJECT, as a screen reader gets it.
Accessible served(HWND window) {
    // AccessibleObjectFromWindow asks the window across processes through WM_GETOBJECT, so the
    // answer is the program's own object for its client area. The object is released right after
    // read, whose fields are copies.
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                          reinterpret_cast<void**>(&object)))) {
        // An Accessible with ok false; check_stop reports it as a failed
        // AccessibleObjectFromWindow.
        return {};
    }
    Accessible result = read(object);
    object->Release();
    return result;
}

// What Windows itself reports for the native control: the program must keep its role, value and states.
Accessible native(HWND window) {
    // CreateStdAccessibleObject builds the system's standard object for the window directly,
    // without asking the program, so comparing it with served shows what the program changed.
    IAccessible* object = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, kIidAccessible,
                                         reinterpret_cast<void**>(&object)))) {
        return {};
    }
    Accessible result = read(object);
    object->Release();
    return result;
}

// Text for failure messages: the localized role text from GetRoleTextW followed by the number in
// brackets, or the number alone when no text comes back. The buffer holds up to 127 characters and
// a null.
std::string role_name(long role) {
    wchar_t text[128] = {};
    if (GetRoleTextW(static_cast<DWORD>(role), text, 128) == 0) {
        return std::to_string(role);
    }
    return narrow(text) + " (" + std::to_string(role) + ")";
}

// States that may differ between two reads a moment apart.
constexpr long kVolatileStates = STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED | STATE_SYSTEM_OFFSCREEN;

// Keyboard input as the user's: it goes to the window that has the focus.
void send_keys(const std::vector<INPUT>& inputs) {
    // SendInput takes a non-const pointer, hence the copy; the batch is sent in one call so no
    // other input falls between its events.
    std::vector<INPUT> copy = inputs;
    SendInput(static_cast<UINT>(copy.size()), copy.data(), sizeof(INPUT));
    // A fixed pause after each batch; callers still wait for the effect they need, since the
    // window may react later.
    Sleep(60);
}

// The key is given by virtual-key code only; the scan code stays zero.
INPUT key_input(WORD virtual_key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Presses the modifiers in order, taps the key, then releases the modifiers in reverse order. E.g.
// key(VK_TAB, {VK_SHIFT}) sends Shift down, Tab down, Tab up, Shift up.
void key(WORD virtual_key, std::vector<WORD> modifiers = {}) {
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers) {
        inputs.push_back(key_input(modifier, false));
    }
    inputs.push_back(key_input(virtual_key, false));
    inputs.push_back(key_input(virtual_key, true));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
        inputs.push_back(key_input(*it, true));
    }
    send_keys(inputs);
}

// Typed key by key with the keyboard layout's keys, as a user types.
void type_text(std::wstring_view text) {
    // VkKeyScanW maps each character under the current keyboard layout: the low byte is the
    // virtual key and the high byte the shift state, of which only the Shift bit is turned into a
    // modifier here.
    for (wchar_t c : text) {
        const SHORT scan = VkKeyScanW(c);
        // -1 means no key of the layout types the character; the test fails instead of typing
        // something else.
        check(scan != -1, "no key types the character " + std::to_string(static_cast<int>(c)));
        std::vector<WORD> modifiers;
        if ((scan & 0x100) != 0) {
            modifiers.push_back(VK_SHIFT);
        }
        key(static_cast<WORD>(scan & 0xFF), modifiers);
    }
}

// WM_GETTEXT is sent with a timeout so a busy window cannot block the probe: SMTO_ABORTIFHUNG
// gives up at once on a window Windows deems hung, otherwise after 5 s. `copied` is the count of
// characters without the null.
std::wstring window_text(HWND window) {
    wchar_t buffer[4096] = {};
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                            5 * kSecond, &copied) == 0) {
        // A timeout reads as empty text; the callers compare it with the text they expect and so
        // keep waiting or fail.
        return {};
    }
    return std::wstring(buffer, copied);
}

// Up to 127 characters; when GetClassNameW fails the zeroed buffer gives an empty name.
std::wstring class_of(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

// One tab stop: the control, its role on Windows, and the name and description (empty: none) a screen
// reader reads once the window is ready.
struct TabStop {
    // Matched by value against focused() as the Tab order is walked.
    ControlId id;
    // The role the table's kind column maps to in pages.
    long role;
    std::wstring name;
    // Compared exactly with the served description; an empty one expects the object to give no
    // description text.
    std::wstring description;
};

// The four roles that the table's kinds map to; class_for_role gives the native class behind each.
constexpr long kText = ROLE_SYSTEM_TEXT;
constexpr long kButton = ROLE_SYSTEM_PUSHBUTTON;
constexpr long kCombo = ROLE_SYSTEM_COMBOBOX;
constexpr long kList = ROLE_SYSTEM_LIST;

struct Page {
    // The table's first column; consecutive rows with the same caption form one page, in the order
    // of the table.
    std::string caption;
    std::vector<TabStop> stops;
};

// The reverse of narrow, with the same two-pass measuring and filling and the same early return on
// empty input.
std::wstring widen(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// Each separator starts a new part, so "a\t\tb" gives three parts with an empty middle one, a
// trailing separator gives a trailing empty part, and empty text gives one empty part.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1) {
        parts.emplace_back(text.substr(start, end - start));
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

// The pages' tab stops from the table the tests share (tests/data/tab_stops.tsv); a table that cannot be
// read, or names a control or kind the window does not have, fails.
std::vector<Page> pages(const std::wstring& path) {
    // Read in binary, so a CRLF line keeps its '\r', which is stripped per line below.
    FILE* file = _wfopen(path.c_str(), L"rb");
    check(file != nullptr, "cannot read the tab-stop table " + narrow(path));
    std::string content;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        content.append(buffer, read);
    }
    std::fclose(file);
    std::vector<Page> all;
    // Each line is taken by value so the '\r' can be trimmed off it.
    for (std::string line : split(content, '\n')) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Blank lines and lines starting with '#' are skipped.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // The columns: page caption, control name, kind, accessible name, description.
        std::vector<std::string> fields = split(line, '\t');
        // Pads missing trailing columns with empty strings and drops any beyond the fifth; e.g. a
        // row ending after the name column expects an empty description.
        fields.resize(5);
        std::optional<ControlId> id;
        // The control name is looked up among every entry of the window table by control_name; if
        // two entries matched, the later one would win.
        for (const cw::ControlSpec& spec : cw::main_window_table()) {
            if (cw::control_name(spec.id) == fields[1]) {
                id = spec.id;
            }
        }
        check(id.has_value(), "the tab-stop table names no control of the window: " + line);
        const std::string& kind = fields[2];
        // Unknown kinds fall through to kText, and the check below then rejects any of them that
        // is not one of the three text kinds.
        const long role = kind == "button"      ? kButton
                          : kind == "drop_down" ? kCombo
                          : kind == "list"      ? kList
                                                : kText;
        check(kind == "input" || kind == "password" || kind == "text_box" || role != kText,
              "unknown kind in the tab-stop table: " + line);
        // A new page starts whenever the caption changes from the row before; a caption that comes
        // back after another one starts a separate page.
        if (all.empty() || all.back().caption != fields[0]) {
            all.push_back(Page{fields[0], {}});
        }
        if (fields[4] == "{token help}") {
            // The help that names the protection of this platform: the Windows user's encryption.
            fields[4] =
                "The token is stored with Windows user-level encryption. For private collection or wantlist "
                "access the token must belong to the owner.";
        }
        // Name and description are widened to UTF-16 so they compare directly with the strings
        // MSAA returns.
        all.back().stops.push_back(TabStop{*id, role, widen(fields[3]), widen(fields[4])});
    }
    return all;
}

// The window classes behind each role on Windows. Wine's standard objects report ROLE_SYSTEM_CLIENT for
// several of them; there the class shows which native control, and so which role, a screen reader meets.
std::wstring_view class_for_role(long role) {
    // Used only when the served object reports ROLE_SYSTEM_CLIENT; the empty name of the default
    // case never equals a class name, so an unmapped role never passes that way.
    switch (role) {
        case kText:
            return L"Edit";
        case kButton:
            return L"Button";
        case kCombo:
            return L"ComboBox";
        case kList:
            return L"ListBox";
        default:
            return L"";
    }
}

// Follows one host process: finds its main window by title, maps its descendant windows to
// ControlIds through their Windows control ids, and reads focus, pages and MSAA objects through
// that map. find_window must run before anything that needs main_ or windows_; until then both are
// empty. The message box test uses a Probe only for visible_window_of_class, which needs neither.
class Probe {
  public:
    // The process handle is used but not closed here; wmain closes it.
    Probe(HANDLE process, DWORD process_id) : process_(process), process_id_(process_id) {}

    // The main window of the host, once it shows and is ready for the user.
    void find_window() {
        // top_window also throws when the process has ended, so a program that dies at start fails
        // at once instead of after 120 s.
        main_ = wait_until([this] { return top_window(); }, 120 * kSecond, "the main window");
        // EnumChildWindows visits every descendant, not only direct children, so the controls
        // inside the pages are collected too.
        EnumChildWindows(
            main_,
            [](HWND child, LPARAM self) -> BOOL {
                reinterpret_cast<Probe*>(self)->children_.push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(this));
        // Each control's Windows control id is a fixed base plus its place in the window table; the tab
        // strip, the only tab control, tells the base.
        for (HWND child : children_) {
            // wxWidgets registers the native tab control under its own name, "_wx_SysTabCtl32".
            if (class_of(child).find(L"SysTabC") != std::wstring::npos) {
                // E.g. a tab strip with control id 1005 and ControlId::tabs equal to 5 gives a
                // base of 1000, and the control with id 1012 is then ControlId 12.
                id_base_ = GetDlgCtrlID(child) - static_cast<int>(ControlId::tabs);
            }
        }
        // Without a base no control can be found, so the failure lists each child as class#id, cut
        // to 600 characters.
        if (!id_base_) {
            std::string classes;
            for (HWND child : children_) {
                classes += " " + narrow(class_of(child)) + "#" + std::to_string(GetDlgCtrlID(child));
            }
            check(false, "no tab control among the window's " + std::to_string(children_.size()) +
                             " children:" + classes.substr(0, 600));
        }
        // Children whose id falls outside base to base + kControlIdCount - 1 are left out;
        // windows_ is indexed by the ControlId value.
        for (HWND child : children_) {
            const int index = GetDlgCtrlID(child) - *id_base_;
            if (index >= 0 && index < static_cast<int>(cw::kControlIdCount)) {
                windows_[static_cast<std::size_t>(index)] = child;
            }
        }
        // Brings the window to the front so the keys that SendInput sends reach it; then the
        // start-up focus and the status Ready. must both be seen before any test goes on.
        SetForegroundWindow(main_);
        wait_until([this] { return focused() == ControlId::search_query_input; }, 30 * kSecond,
                   "the focus in search_query_input");
        wait_until([this] { return status() == L"Ready."; }, 30 * kSecond, "the status Ready.");
    }

    // Null for a control find_window did not find.
    HWND window(ControlId id) const { return windows_[static_cast<std::size_t>(id)]; }
    HWND main() const { return main_; }

    // Read through WM_GETTEXT with a timeout, so a busy window gives an empty status rather than
    // blocking.
    std::wstring status() const { return window_text(window(ControlId::status_label)); }

    // The control that has the keyboard focus, as the window's thread reports it.
    std::optional<ControlId> focused() const {
        // GetGUIThreadInfo for the main window's thread gives its focus window even from another
        // process.
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info)) {
            return std::nullopt;
        }
        // Walks from the focused window up to the main window, so a focused inner window of a
        // control is reported as that control. The windows_ entry must be the very window, so a
        // window from elsewhere that happens to carry a matching id is not taken.
        for (HWND window = info.hwndFocus; window != nullptr && window != main_; window = GetParent(window)) {
            const int index = GetDlgCtrlID(window) - id_base_.value_or(0);
            if (index >= 0 && index < static_cast<int>(cw::kControlIdCount) &&
                windows_[static_cast<std::size_t>(index)] == window) {
                return static_cast<ControlId>(index);
            }
        }
        return std::nullopt;
    }

    // For messages; "(none)" when the focus is in no known control.
    std::string focused_name() const {
        const auto id = focused();
        return id ? std::string(cw::control_name(*id)) : std::string("(none)");
    }

    // The "it is in" part of the message names the focus when the wait began.
    void wait_focus(ControlId id) const {
        wait_until(
            [&] { return focused() == id; }, 10 * kSecond,
            "the focus in " + std::string(cw::control_name(id)) + " (it is in " + focused_name() + ")");
    }

    // Moves the focus with Tab (or Shift+Tab) until it reaches `id`.
    void tab_to(ControlId id, bool backwards = false) const {
        // At most 40 presses; if the focus is already on `id` no key is sent. `visited` records
        // where the focus was after each press, for the failure message.
        std::string visited;
        for (int i = 0; i < 40 && focused() != id; ++i) {
            key(VK_TAB, backwards ? std::vector<WORD>{VK_SHIFT} : std::vector<WORD>{});
            Sleep(40);
            visited += " " + focused_name();
        }
        check(focused() == id, "Tab never reached " + std::string(cw::control_name(id)) + ":" + visited);
    }

    // On Windows Tab goes round the controls of the page; the tab strip comes before the first of them.
    void to_tab_strip() const { tab_to(ControlId::tabs, /*backwards=*/true); }

    // TCM_GETCURSEL gives the index of the selected tab, -1 when none is selected. SendMessageW
    // waits until the window's thread answers.
    int page() const { return static_cast<int>(SendMessageW(window(ControlId::tabs), TCM_GETCURSEL, 0, 0)); }

    // Moves from the tab strip with the arrow keys, one key per step, up to 8 steps. E.g. from
    // page 0 to page 3 it presses Right three times, waiting after each for the page to change.
    void go_to_page(int target) const {
        if (page() == target) {
            return;
        }
        to_tab_strip();
        // If a page change does not show within 5 s, the loop sends the next key anyway; the check
        // after the loop fails if the target was still not reached.
        for (int i = 0; i < 8 && page() != target; ++i) {
            const int before = page();
            key(before < target ? VK_RIGHT : VK_LEFT);
            // One step at a time: a busy window switches pages late, and a second key would overshoot.
            const ULONGLONG end = GetTickCount64() + 5 * kSecond;
            while (page() == before && GetTickCount64() < end) {
                Sleep(20);
            }
        }
        check(page() == target, "page " + std::to_string(target) + " is not shown");
    }

    // Tabs once round the page from the tab strip and checks what each stop reads.
    void check_tab_stops(int index, const Page& page) const {
        // Starting from the tab strip means the first Tab lands on the page's first control, the
        // first row of the page in the table.
        go_to_page(index);
        to_tab_strip();
        std::vector<std::string> problems;
        std::vector<std::string> visited;
        // For each stop, one Tab and a comparison. The walk stops at the first unexpected focus,
        // since every later stop would be off by one; the property problems of the stops reached
        // are gathered and reported together, joined by "; ".
        for (const TabStop& stop : page.stops) {
            const auto before = focused();
            key(VK_TAB);
            // The window moves the focus in its own time; give it a moment to leave the previous control.
            const ULONGLONG end = GetTickCount64() + 3 * kSecond;
            // A focus that does not move within 3 s is compared as it stands, so a Tab that went
            // nowhere shows as a wrong control.
            while (focused() == before && GetTickCount64() < end) {
                Sleep(20);
            }
            const auto id = focused();
            visited.push_back(id ? std::string(cw::control_name(*id)) : "(none)");
            if (id != stop.id) {
                problems.push_back("Tab reached " + visited.back() + ", expected " +
                                   std::string(cw::control_name(stop.id)));
                break;
            }
            check_stop(stop, problems);
        }
        std::string joined;
        for (const std::string& problem : problems) {
            joined += (joined.empty() ? "" : "; ") + problem;
        }
        check(problems.empty(), joined);
    }

    // Compares the program's object with the table (name, description, role) and with the standard
    // object of the same window (role, value, states), and requires the focused state, since Tab
    // has just put the focus there.
    void check_stop(const TabStop& stop, std::vector<std::string>& problems) const {
        const std::string name(cw::control_name(stop.id));
        HWND hwnd = window(stop.id);
        const Accessible ours = served(hwnd);
        const Accessible theirs = native(hwnd);
        // Without the program's object nothing else can be compared, so this is the only problem
        // recorded for the stop.
        if (!ours.ok) {
            problems.push_back(name + ": AccessibleObjectFromWindow failed");
            return;
        }
        if (ours.name != stop.name) {
            problems.push_back(name + ": name \"" + narrow(ours.name) + "\", expected \"" +
                               narrow(stop.name) + "\"");
        }
        if (ours.description != stop.description) {
            problems.push_back(name + ": description \"" + narrow(ours.description) + "\", expected \"" +
                               narrow(stop.description) + "\"");
        }
        // The native role, value and states stay as Windows gives them.
        if (ours.role != theirs.role) {
            problems.push_back(name + ": role " + role_name(ours.role) + ", the native control has " +
                               role_name(theirs.role));
        }
        // The volatile states are masked out on both sides; e.g. a control under the mouse may be
        // hot-tracked in one read and not the other.
        if ((ours.state & ~kVolatileStates) != (theirs.state & ~kVolatileStates)) {
            problems.push_back(name + ": states " + std::to_string(ours.state) + ", the native control has " +
                               std::to_string(theirs.state));
        }
        if (ours.value != theirs.value) {
            problems.push_back(name + ": value \"" + narrow(ours.value) + "\", the native control has \"" +
                               narrow(theirs.value) + "\"");
        }
        // Tested on the unmasked state: the focus must show in the program's own answer.
        if ((ours.state & STATE_SYSTEM_FOCUSED) == 0) {
            problems.push_back(name + ": has the focus but its states do not say so");
        }
        // A role other than the table's is accepted only when the object reports the client role
        // and the window's class is the class behind the expected role.
        const bool client_of_right_class =
            ours.role == ROLE_SYSTEM_CLIENT && class_of(hwnd) == class_for_role(stop.role);
        if (ours.role != stop.role && client_of_right_class) {
            // insert reports true only the first time a class is added, so the note is printed
            // once per class; client_roles_ is mutable because check_stop is const.
            if (client_roles_.insert(class_of(hwnd)).second) {
                std::printf(
                    "     the standard object of a %s reports the role client; its class is checked\n",
                    narrow(class_of(hwnd)).c_str());
            }
        } else if (ours.role != stop.role) {
            problems.push_back(name + ": role " + role_name(ours.role) + " of a " + narrow(class_of(hwnd)) +
                               ", expected " + role_name(stop.role));
        }
    }

    // The name of the object with the focus, read as a screen reader reads it on a focus event: the object
    // of the window that has the keyboard focus.
    std::wstring focused_object_name() const {
        // Reads the object of the focused window through WM_GETOBJECT; "(no focus)" and "(no
        // object)" take the place of a name when there is nothing to read.
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info) || info.hwndFocus == nullptr) {
            return L"(no focus)";
        }
        const Accessible object = served(info.hwndFocus);
        return object.ok ? object.name : L"(no object)";
    }

    // The name of the property page the focus is in, as a screen reader reads its ancestors.
    std::wstring page_of_focus() const {
        // Walks up from the focused window and returns the name of the first ancestor whose object
        // has the property page role; otherwise a text naming the class of the focused window.
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info)) {
            return L"(no focus)";
        }
        for (HWND window = info.hwndFocus; window != nullptr && window != main_; window = GetParent(window)) {
            const Accessible object = served(window);
            if (object.role == ROLE_SYSTEM_PROPERTYPAGE) {
                return object.name;
            }
        }
        return L"(no page around " + class_of(info.hwndFocus) + L")";
    }

    // A visible window of the program's own of the class, other than the main window.
    HWND visible_window_of_class(std::wstring_view wanted) const {
        // EnumWindows visits top-level windows only; the first visible one of this process with
        // exactly the wanted class is kept, and returning FALSE stops the enumeration there.
        struct Search {
            DWORD process_id;
            std::wstring_view wanted;
            HWND found = nullptr;
        } search{process_id_, wanted};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* search = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == search->process_id && IsWindowVisible(window) &&
                    class_of(window) == search->wanted) {
                    search->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // Every control of a page that shows lies inside the part of the page on screen: nothing needs scrolling.
    void check_page_fits(int index) const {
        // The page windows follow search_tab in ControlId order, so page 2 is search_tab + 2.
        const HWND page = window(static_cast<ControlId>(static_cast<int>(ControlId::search_tab) + index));
        RECT visible{};
        // The client rectangle is turned into screen coordinates, the two corners of the RECT as
        // two points, so it compares directly with GetWindowRect.
        GetClientRect(page, &visible);
        MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&visible), 2);
        std::string outside;
        for (std::size_t i = 0; i < cw::kControlIdCount; ++i) {
            const HWND control = windows_[i];
            // Only visible direct children of the page are measured; hidden controls and controls
            // nested deeper are skipped.
            if (control == nullptr || GetParent(control) != page || !IsWindowVisible(control)) {
                continue;
            }
            RECT rect{};
            GetWindowRect(control, &rect);
            // A control that reaches exactly to an edge still fits; only a control that goes past
            // one is listed.
            if (rect.left < visible.left || rect.top < visible.top || rect.right > visible.right ||
                rect.bottom > visible.bottom) {
                outside += " " + std::string(cw::control_name(static_cast<ControlId>(i)));
            }
        }
        check(outside.empty(), "outside the page on screen:" + outside);
    }

    // Copies the screen pixels under the window's rectangle, so whatever lies on top of the window
    // shows too, into a 24-bit bitmap and writes it as a BMP file. Returns false when the
    // rectangle or the file cannot be had.
    bool save_screenshot(const std::wstring& path) const {
        RECT rect{};
        if (!GetWindowRect(main_, &rect)) {
            return false;
        }
        const int width = rect.right - rect.left;
        const int height = rect.bottom - rect.top;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        // The bitmap is selected out again before GetDIBits, which needs a bitmap that is not
        // selected into a device context.
        SelectObject(memory, old);
        BITMAPINFOHEADER header{};
        header.biSize = sizeof(header);
        header.biWidth = width;
        // A positive height asks for bottom-up rows, the order in which a BMP file stores them.
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biCompression = BI_RGB;
        // Each row is padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, padded to
        // 304.
        const DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
        std::vector<unsigned char> pixels(static_cast<std::size_t>(row) * static_cast<std::size_t>(height));
        GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                  reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
        // The GDI objects are freed before the file is written; the pixels are already in the
        // vector.
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);

        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        // The pixels follow the two headers directly; a 24-bit bitmap has no colour table.
        file.bfOffBits = sizeof(file) + sizeof(header);
        file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
        FILE* out = _wfopen(path.c_str(), L"wb");
        if (out == nullptr) {
            return false;
        }
        const bool written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                             std::fwrite(&header, sizeof(header), 1, out) == 1 &&
                             std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
        // The result of fclose counts too, since buffered data is written at close.
        return std::fclose(out) == 0 && written;
    }

  private:
    // Looks for a visible top-level window of the process with the expected title. When there is
    // none, the process must still be running, or the wait fails at once with its exit status; a
    // failed GetExitCodeProcess counts as running.
    HWND top_window() const {
        struct Search {
            DWORD process_id;
            HWND found = nullptr;
        } search{process_id_};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* search = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == search->process_id && IsWindowVisible(window) && window_text(window) == kTitle) {
                    search->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            DWORD code = 0;
            check(!GetExitCodeProcess(process_, &code) || code == STILL_ACTIVE,
                  "the program ended before its window appeared (status " + std::to_string(code) + ")");
        }
        return search.found;
    }

    // Not owned: wmain and the message box test close the handle.
    HANDLE process_;
    DWORD process_id_;
    HWND main_ = nullptr;
    // Every descendant window of the main window, collected once by find_window.
    std::vector<HWND> children_;
    // Empty until the tab strip is found; focused() uses 0 until then.
    std::optional<int> id_base_;
    // Classes already noted as reporting the client role, so each note prints once.
    mutable std::set<std::wstring> client_roles_;
    // Indexed by ControlId value; null where no window of that id was found.
    HWND windows_[cw::kControlIdCount] = {};
};

// The subsystem in the program's PE header: GUI, so that no console window opens beside it.
WORD pe_subsystem(const std::wstring& program) {
    // Reads the DOS header, follows e_lfanew to the NT headers and reads them in their 64-bit
    // layout; a missing signature at either place fails the check.
    FILE* file = _wfopen(program.c_str(), L"rb");
    check(file != nullptr, "cannot open the program");
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    const bool read = std::fread(&dos, sizeof(dos), 1, file) == 1 && dos.e_magic == IMAGE_DOS_SIGNATURE &&
                      std::fseek(file, dos.e_lfanew, SEEK_SET) == 0 &&
                      std::fread(&nt, sizeof(nt), 1, file) == 1 && nt.Signature == IMAGE_NT_SIGNATURE;
    std::fclose(file);
    check(read, "the program has no PE header");
    return nt.OptionalHeader.Subsystem;
}

// The program's own resources: its icon, version information and application manifest.
void check_resources(const std::wstring& program) {
    // The subsystem comes first; version strings, the manifest resource and the icon group follow,
    // and the manifest's text is then searched for each required part.
    const WORD subsystem = pe_subsystem(program);
    check(subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI,
          "the program's subsystem is " + std::to_string(subsystem) + ", not the GUI's");
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    check(size > 0, "no version information");
    std::vector<unsigned char> info(size);
    check(GetFileVersionInfoW(program.c_str(), 0, size, info.data()) != 0,
          "cannot read the version information");
    // Looks names up in one fixed StringFileInfo block; a missing string gives an empty one, which
    // fails the checks below. The length counts the terminating null, which is dropped.
    const auto string_value = [&](const wchar_t* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) ||
            text == nullptr) {
            return std::string();
        }
        return narrow(std::wstring_view(text, length > 0 ? length - 1 : 0));
    };
    check(string_value(L"ProductName") == "Cratewise Client", "product name " + string_value(L"ProductName"));
    // The expected message is built by literal concatenation, so CRATEWISE_VERSION must be a
    // string literal given at build time.
    check(string_value(L"ProductVersion") == CRATEWISE_VERSION,
          "product version " + string_value(L"ProductVersion") + ", expected " CRATEWISE_VERSION);

    // LOAD_LIBRARY_AS_DATAFILE maps the file for its resources without running any of its code.
    HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    check(module != nullptr, "cannot open the program's resources");
    std::string manifest;
    // The resource is copied into a string before FreeLibrary, after which the pointer from
    // LockResource is no longer valid.
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        if (HGLOBAL loaded = LoadResource(module, found)) {
            manifest.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
        }
    }
    // The program's icon: Explorer, the Start menu and Apps & features show the first icon group.
    const bool has_icon =
        FindResourceW(module, L"CRATEWISE", MAKEINTRESOURCEW(14)) != nullptr;  // RT_GROUP_ICON
    FreeLibrary(module);
    check(!manifest.empty(), "no application manifest");
    check(has_icon, "no icon");
    // The manifest is searched as plain text; e.g. a manifest without "PerMonitorV2" fails with a
    // message naming that part.
    for (const char* part : {"Microsoft.Windows.Common-Controls", "PerMonitorV2", "true/pm",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        check(manifest.find(part) != std::string::npos, std::string("the manifest lacks ") + part);
    }
}

// program, screenshot and screenshots are optional and empty when not given; the others are
// required by parse.
struct Options {
    std::wstring program;
    std::wstring host;
    std::wstring service;
    std::wstring settings;
    std::wstring screenshot;
    std::wstring screenshots;  // a folder for one picture of each page in each language
    std::wstring tab_stops;
    // 0 means not given; parse rejects it, and a value that is not a number also parses as 0.
    UINT dpi = 0;
};

// Reads the arguments as option-value pairs; an unknown option, an odd count of arguments after
// the program name, a missing required option or a zero DPI all give nullopt, which wmain answers
// with the usage line.
std::optional<Options> parse(int argc, wchar_t** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring_view option = argv[i];
        if (option == L"--program") {
            options.program = argv[i + 1];
        } else if (option == L"--host") {
            options.host = argv[i + 1];
        } else if (option == L"--service") {
            options.service = argv[i + 1];
        } else if (option == L"--settings") {
            options.settings = argv[i + 1];
        } else if (option == L"--screenshot") {
            options.screenshot = argv[i + 1];
        } else if (option == L"--screenshots") {
            options.screenshots = argv[i + 1];
        } else if (option == L"--tab-stops") {
            options.tab_stops = argv[i + 1];
        } else if (option == L"--dpi") {
            options.dpi = static_cast<UINT>(std::wcstoul(argv[i + 1], nullptr, 10));
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.host.empty() || options.service.empty() || options.settings.empty() ||
        options.tab_stops.empty() || options.dpi == 0) {
        return std::nullopt;
    }
    return options;
}

// Wraps the text in double quotes without escaping anything inside it.
std::wstring quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// CreateProcessW may write into the command line, hence the mutable copy. The thread handle is
// closed at once; the caller owns the process handle and must close it.
PROCESS_INFORMATION start(std::wstring command) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    check(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process) != 0,
          "cannot start the host (error " + std::to_string(GetLastError()) + ")");
    CloseHandle(process.hThread);
    return process;
}

// Counts the tests that passed and failed and prints one line per test as it ends.
class Run {
  public:
    bool test(const std::string& name, const std::function<void()>& body) {
        try {
            body();
        } catch (const Failure& failure) {
            ++failed_;
            std::printf("FAIL %s: %s\n", name.c_str(), failure.message.c_str());
            // Flushed at once so each line shows as it happens when the output goes to a pipe.
            std::fflush(stdout);
            return false;
        }
        ++passed_;
        std::printf("PASS %s\n", name.c_str());
        std::fflush(stdout);
        return true;
    }

    int finish() const {
        std::printf("%d passed, %d failed\n", passed_, failed_);
        // 1 when any test failed, 0 otherwise; this becomes the exit status of wmain.
        return failed_ == 0 ? 0 : 1;
    }

  private:
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace

// Runs the resource test when --program is given, then the start-up failure test, then starts the
// host. The tests that need its window run only once it is ready, and the close test runs in any
// case.
int wmain(int argc, wchar_t** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: msaa_probe --host EXE --service URL --settings FOLDER --tab-stops TSV --dpi N "
                     "[--screenshot FILE] [--program EXE]\n");
        // Status 2 for bad arguments, distinct from 1 for failed tests.
        return 2;
    }
    // Coordinates and pixels as the window has them, whatever the scale.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // The thread joins a single-threaded COM apartment before any MSAA object is requested.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    Run run;
    if (!options->program.empty()) {
        run.test("the program's subsystem, icon, manifest and version information",
                 [&] { check_resources(options->program); });
    }
    // Starts the host with an unknown option; it must show a message box, whose child texts are
    // collected joined by "|", and end with status 2 once OK is pressed.
    run.test("a start-up failure is shown in a message box and the program ends", [&] {
        PROCESS_INFORMATION failing = start(quoted(options->host) + L" --no-such-option x");
        // This Probe never calls find_window; it only searches the windows of the failing process.
        const Probe reader(failing.hProcess, failing.dwProcessId);
        const HWND box = wait_until([&] { return reader.visible_window_of_class(L"#32770"); }, 60 * kSecond,
                                    "a message box");
        std::wstring texts;
        EnumChildWindows(
            box,
            [](HWND child, LPARAM out) -> BOOL {
                *reinterpret_cast<std::wstring*>(out) += window_text(child) + L"|";
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&texts));
        // Posted, not sent, so a box that does not answer cannot block the probe; WM_COMMAND with
        // IDOK dismisses it.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        const bool ended = WaitForSingleObject(failing.hProcess, 30 * kSecond) == WAIT_OBJECT_0;
        DWORD code = 0;
        // The code is read before any termination; a process still running reads STILL_ACTIVE and
        // fails the check below.
        GetExitCodeProcess(failing.hProcess, &code);
        if (!ended) {
            TerminateProcess(failing.hProcess, 1);
        }
        CloseHandle(failing.hProcess);
        // The checks come after the cleanup, so a failed check still leaves no process running and
        // no handle open.
        check(texts.find(L"usage: HOST") != std::wstring::npos, "the message box reads " + narrow(texts));
        check(ended && code == 2, "the program ended with status " + std::to_string(code));
    });

    // A host that cannot start ends the run with status 1 and no summary line, since none of the
    // remaining tests could run.
    PROCESS_INFORMATION process{};
    try {
        process = start(quoted(options->host) + L" --service " + quoted(options->service) + L" --settings " +
                        quoted(options->settings));
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        return 1;
    }
    Probe probe(process.hProcess, process.dwProcessId);
    // The tests inside use the window and its control map, so they run only when find_window
    // succeeded.
    const bool started = run.test("window ready", [&] { probe.find_window(); });
    if (started) {
        run.test("per-monitor DPI awareness", [&] {
            // Both per-monitor awareness contexts pass; any other fails with the awareness value
            // in the message.
            const DPI_AWARENESS_CONTEXT context = GetWindowDpiAwarenessContext(probe.main());
            check(AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) ||
                      AreDpiAwarenessContextsEqual(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE),
                  "the window is not per-monitor DPI aware (awareness " +
                      std::to_string(GetAwarenessFromDpiAwarenessContext(context)) + ")");
            // The scale the desktop was set to is the scale the window works at.
            const UINT dpi = GetDpiForWindow(probe.main());
            check(dpi == options->dpi, "the window is at " + std::to_string(dpi) + " dpi, the desktop at " +
                                           std::to_string(options->dpi));
            RECT client{};
            GetClientRect(probe.main(), &client);
            std::printf("     window at %u dpi, client area %ld x %ld\n", dpi, client.right, client.bottom);
        });
        // Filled by the table test; the page tests below read it.
        std::vector<Page> all;
        run.test("the shared tab-stop table lists the five pages", [&] {
            all = pages(options->tab_stops);
            check(all.size() == 5, "the table lists " + std::to_string(all.size()) + " pages");
        });
        // The window must lie wholly inside the work area of its monitor and have a sizing frame
        // and a maximize box.
        run.test("the window lies in the work area of its screen", [&] {
            RECT window{};
            GetWindowRect(probe.main(), &window);
            MONITORINFO screen{};
            screen.cbSize = sizeof(screen);
            GetMonitorInfoW(MonitorFromWindow(probe.main(), MONITOR_DEFAULTTONEAREST), &screen);
            const RECT& work = screen.rcWork;
            std::printf("     window %ld,%ld-%ld,%ld in the work area %ld,%ld-%ld,%ld\n", window.left,
                        window.top, window.right, window.bottom, work.left, work.top, work.right,
                        work.bottom);
            check(window.left >= work.left && window.top >= work.top && window.right <= work.right &&
                      window.bottom <= work.bottom,
                  "the window reaches out of the work area");
            const LONG style = GetWindowLongW(probe.main(), GWL_STYLE);
            check((style & WS_THICKFRAME) != 0 && (style & WS_MAXIMIZEBOX) != 0,
                  "the window cannot be resized or maximized");
        });
        run.test("the status text is in the window's status bar", [&] {
            const HWND bar = probe.window(ControlId::status_label);
            check(class_of(bar) == L"msctls_statusbar32", "the status is in a " + narrow(class_of(bar)));
            check(GetParent(bar) == probe.main(), "the status bar is not the window's own");
            check(probe.status() == L"Ready.", "the status bar reads \"" + narrow(probe.status()) + "\"");
        });
        run.test("each page is a property page named by its tab", [&] {
            // The page control for page i is search_tab + i, and its object must have the property
            // page role and the page's caption as its name.
            for (std::size_t i = 0; i < all.size(); ++i) {
                const Accessible page =
                    served(probe.window(static_cast<ControlId>(static_cast<int>(ControlId::search_tab) + i)));
                check(page.role == ROLE_SYSTEM_PROPERTYPAGE && narrow(page.name) == all[i].caption,
                      std::string(all[i].caption) + " reads \"" + narrow(page.name) + "\", role " +
                          role_name(page.role));
            }
        });
        // Each body runs inside run.test before the loop moves on, so capturing i by reference
        // reads the current page.
        for (std::size_t i = 0; i < all.size(); ++i) {
            run.test("tab stops of " + std::string(all[i].caption),
                     [&] { probe.check_tab_stops(static_cast<int>(i), all[i]); });
        }
        // From the first page's input, Control+Tab must show page 1 and leave the focus inside the
        // property page named Details.
        run.test("Control+Tab shows the next page, and the focus is in it, named", [&] {
            probe.go_to_page(0);
            probe.tab_to(ControlId::search_query_input);
            key(VK_TAB, {VK_CONTROL});
            wait_until([&] { return probe.page() == 1; }, 10 * kSecond, "the Details page");
            wait_until([&] { return probe.page_of_focus() == L"Details"; }, 5 * kSecond,
                       "the focus in the Details page (it is in " + narrow(probe.page_of_focus()) + ")");
        });
        // Each Control+digit must show its page and put the focus on that page's first control;
        // then Alt+R reaches the results and Alt+C presses Copy Link, whose status shows there is
        // no selection.
        run.test("Control+1 to Control+5 show the pages; Alt with a letter reaches a control", [&] {
            const std::pair<WORD, ControlId> keys[] = {{'3', ControlId::collection_user_input},
                                                       {'5', ControlId::token_input},
                                                       {'1', ControlId::search_query_input}};
            for (const auto& [digit, first] : keys) {
                key(digit, {VK_CONTROL});
                probe.wait_focus(first);
            }
            key('R', {VK_MENU});  // Results
            probe.wait_focus(ControlId::results_list);
            key('C', {VK_MENU});  // Copy Link
            wait_until([&] { return probe.status() == L"No link is available for the current selection."; },
                       10 * kSecond,
                       "Copy Link pressed (the status reads \"" + narrow(probe.status()) + "\")");
        });
        // The Applications key must open a menu window; Escape must close it and leave the focus
        // where it was.
        run.test("the Applications key in an input opens its edit menu", [&] {
            probe.go_to_page(0);
            probe.tab_to(ControlId::search_query_input);
            key(VK_APPS);
            wait_until([&] { return probe.visible_window_of_class(L"#32768"); }, 10 * kSecond, "a menu");
            key(VK_ESCAPE);
            wait_until([&] { return probe.visible_window_of_class(L"#32768") == nullptr; }, 5 * kSecond,
                       "the menu to close");
            probe.wait_focus(ControlId::search_query_input);
        });
        run.test("Enter on a result opens it and the details text has the focus", [&] {
            probe.go_to_page(0);
            probe.tab_to(ControlId::search_query_input);
            // Control+A selects any earlier text, so the typed query replaces it.
            key('A', {VK_CONTROL});
            type_text(L"quiet harbour");
            probe.tab_to(ControlId::search_button);
            key(VK_SPACE);
            // The status must report exactly two results, which depends on what the service
            // answers for this query.
            wait_until([&] { return probe.status() == L"Loaded 2 results."; }, 15 * kSecond,
                       "the results (status reads \"" + narrow(probe.status()) + "\")");
            probe.tab_to(ControlId::results_list);
            HWND results = probe.window(ControlId::results_list);
            // LB_GETCURSEL must give 0: the first result is already selected when the list takes
            // the focus.
            check(SendMessageW(results, LB_GETCURSEL, 0, 0) == 0, "the first result is not selected");
            key(VK_RETURN);
            wait_until([&] { return probe.page() == 1; }, 15 * kSecond, "the Details page");
            probe.wait_focus(ControlId::details_text_box);
            const Accessible details = served(probe.window(ControlId::details_text_box));
            check(details.name == L"Release: Quiet Harbour",
                  "the details text is named \"" + narrow(details.name) + "\"");
            // What a screen reader reads on the focus event: the object of the focused window, by its name.
            const std::wstring focus_name = probe.focused_object_name();
            check(focus_name == L"Release: Quiet Harbour",
                  "the object with the focus is named \"" + narrow(focus_name) + "\"");
        });
        if (!options->screenshot.empty()) {
            // A short pause before the picture, so the window has drawn its last state.
            Sleep(500);
            std::printf(probe.save_screenshot(options->screenshot) ? "     screenshot written\n"
                                                                   : "     no screenshot: cannot write it\n");
        }
        if (!options->screenshots.empty()) {
            // For each supported language: selects it in the combo, saves with the button, waits
            // for that language's saved status, then for each of the five pages writes a picture
            // and checks that its controls fit. A failure is prefixed with the language code and
            // page.
            run.test("every page of every language fits the window; a picture of each", [&] {
                for (std::size_t language = 0; language < cw::kSupportedLanguages.size(); ++language) {
                    const std::string code(cw::kSupportedLanguages[language].code);
                    probe.go_to_page(4);
                    // CB_SETCURSEL picks the index directly, which relies on the combo listing the
                    // languages in the order of kSupportedLanguages; the save button then applies
                    // it.
                    SendMessageW(probe.window(ControlId::language_combo), CB_SETCURSEL, language, 0);
                    probe.tab_to(ControlId::save_settings_button);
                    key(VK_SPACE);
                    const std::string saved = cw::Localizer(code).text("StatusSettingsSaved");
                    wait_until([&] { return narrow(probe.status()) == saved; }, 15 * kSecond,
                               code + " texts (the status reads \"" + narrow(probe.status()) + "\")");
                    for (int page = 0; page < 5; ++page) {
                        probe.go_to_page(page);
                        Sleep(400);
                        // A name such as page-<code>-2.bmp; the code is widened character by
                        // character.
                        const std::wstring file = options->screenshots + L"\\page-" +
                                                  std::wstring(code.begin(), code.end()) + L"-" +
                                                  std::to_wstring(page) + L".bmp";
                        check(probe.save_screenshot(file), "cannot write " + narrow(file));
                        try {
                            probe.check_page_fits(page);
                        } catch (const Failure& failure) {
                            throw Failure{code + " page " + std::to_string(page) + ": " + failure.message};
                        }
                    }
                }
            });
        }
    }

    // A search the service never answers: the window goes on answering, and closing does not wait for it.
    bool waiting = false;
    if (started) {
        run.test("during a request that gets no answer a screen reader is answered at once", [&] {
            probe.go_to_page(0);
            probe.tab_to(ControlId::search_query_input);
            key('A', {VK_CONTROL});
            type_text(L"silence");
            // The name before the request, compared with the name read while the request waits.
            const std::wstring before = probe.focused_object_name();
            key(VK_RETURN);
            // The pages before may have left another language on.
            const auto searching = [&] {
                const std::string status = narrow(probe.status());
                return std::any_of(cw::kSupportedLanguages.begin(), cw::kSupportedLanguages.end(),
                                   [&](const auto& language) {
                                       return cw::Localizer(language.code).text("StatusSearching") == status;
                                   });
            };
            wait_until(searching, 10 * kSecond,
                       "the search under way (the status reads \"" + narrow(probe.status()) + "\")");
            waiting = true;
            // The best of a few reads: the machine may be busy with other things for one of them.
            auto best = std::chrono::steady_clock::duration::max();
            std::wstring name;
            for (int i = 0; i < 5; ++i) {
                const auto start = std::chrono::steady_clock::now();
                name = probe.focused_object_name();
                best = std::min(best, std::chrono::steady_clock::now() - start);
                Sleep(50);
            }
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(best).count();
            std::printf("     the focused object's name read in %lld ms\n", static_cast<long long>(ms));
            check(!name.empty() && name == before, "the focused object is named \"" + narrow(name) +
                                                       "\", before the request \"" + narrow(before) + "\"");
            check(ms < 100, "the window took " + std::to_string(ms) + " ms to answer");
        });
    }

    // Posts WM_CLOSE, polls every 10 ms for up to 30 s until the window is gone, then waits up to
    // 30 s more for the process; a process still running is terminated and fails. Exit status 0 is
    // required, and the 5 s limits apply only when the request test reached a pending search.
    run.test(waiting ? "closing during a request that gets no answer ends the program at once, with status 0"
                     : "the window closes and the program ends with status 0",
             [&] {
                 const auto start = std::chrono::steady_clock::now();
                 const HWND main = probe.main();
                 // main is null when find_window failed; then no close is posted and only the end
                 // of the process is waited for.
                 if (main != nullptr) {
                     PostMessageW(main, WM_CLOSE, 0, 0);
                 }
                 while (main != nullptr && IsWindow(main) &&
                        std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
                     Sleep(10);
                 }
                 const auto closed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count();
                 if (WaitForSingleObject(process.hProcess, 30 * kSecond) != WAIT_OBJECT_0) {
                     TerminateProcess(process.hProcess, 1);
                     check(false, "the program did not end within 30 s");
                 }
                 const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count();
                 std::printf("     the window went %lld ms and the program ended %lld ms after the close\n",
                             static_cast<long long>(closed_ms), static_cast<long long>(ms));
                 // Starts at 1 so a failed GetExitCodeProcess reads as a failure.
                 DWORD code = 1;
                 GetExitCodeProcess(process.hProcess, &code);
                 check(code == 0, "the program ended with status " + std::to_string(code));
                 // Under Wine any close takes about two seconds, with or without a request; what matters is
                 // that the close does not wait for an answer that never comes.
                 check(!waiting || closed_ms < 5000,
                       "the window took " + std::to_string(closed_ms) + " ms to close");
                 check(!waiting || ms < 5000, "the program took " + std::to_string(ms) + " ms to end");
             });
    // The host's handle is closed only here, after the close test no longer needs it.
    CloseHandle(process.hProcess);
    CoUninitialize();
    return run.finish();
}
