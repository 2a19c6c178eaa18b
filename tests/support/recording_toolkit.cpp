/*
 * Implements a fake UI toolkit for tests. It keeps every created control in memory, together with
 * journals of status texts, focus, names, pages and item changes, and lists of clipboard texts,
 * message boxes, save dialogs and shown menus, so tests can check what the program did. Test-side
 * actions such as click, choose, user_select, user_type and press_key close any open menu or
 * drop-down, then raise events to handlers registered with bind. Posted tasks sit in a
 * mutex-guarded queue that other threads may fill, while delayed tasks run on a virtual clock that
 * moves only when a timer runs. settle drains both, and raise calls it after the outermost event
 * when auto_settle is set.
 */
#include "support/recording_toolkit.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/window_table.hpp"

namespace cw::test {

// When fail_initialise is set, the call fails with that message and leaves initialised_ false.
Result<void> RecordingToolkit::initialise() {
    if (fail_initialise) {
        return Error(*fail_initialise);
    }
    initialised_ = true;
    return success();
}

// When fail_font is set, the earlier font stays in place.
Result<void> RecordingToolkit::set_default_font(const FontSpec& font) {
    if (fail_font) {
        return Error(*fail_font);
    }
    font_ = font;
    return success();
}

// Checks run in order: an injected failure for this id, a duplicate id, then a missing parent; the
// last two also fail the test.
Result<void> RecordingToolkit::create_control(const ControlSpec& spec) {
    if (fail_create == spec.id) {
        return Error("cannot create " + std::string(control_name(spec.id)));
    }
    if (exists(spec.id)) {
        ADD_FAILURE() << "created twice: " << control_name(spec.id);
        return Error("control exists");
    }
    if (spec.parent && !exists(*spec.parent)) {
        ADD_FAILURE() << "parent missing for " << control_name(spec.id);
        return Error("parent missing");
    }
    Control control{spec, {}, {}, {}, true, false, {}, {}, std::string(spec.text)};
    // A drop-down with spec text gets that text as its one item; other kinds take it as their
    // text.
    if (spec.kind == ControlKind::drop_down) {
        if (!spec.text.empty()) {
            control.items.emplace_back(spec.text);
        }
    } else {
        control.text = std::string(spec.text);
    }
    controls_.emplace(spec.id, std::move(control));
    creation_order_.push_back(spec.id);
    // A later control that takes focus overrides an earlier one.
    if (spec.takes_focus) {
        focus_ = spec.id;
    }
    return success();
}

// Looking up an unknown id fails the test and returns a shared static blank control, so callers
// can read its fields without crashing.
const RecordingToolkit::Control& RecordingToolkit::control(ControlId id) const {
    static const Control blank{};
    auto it = controls_.find(id);
    if (it == controls_.end()) {
        ADD_FAILURE() << "no such control: " << control_name(id);
        return blank;
    }
    return it->second;
}

// Every mutating caller in this file checks exists first or takes ids from creation_order_, so the
// cast lands on a control held in controls_.
RecordingToolkit::Control& RecordingToolkit::mutable_control(ControlId id) {
    return const_cast<Control&>(control(id));
}

// Changes the label's text without adding to text_history, and records a journal entry marked
// quiet.
void RecordingToolkit::show_status_quietly(std::string_view text) {
    if (!exists(ControlId::status_label)) {
        ADD_FAILURE() << "show_status_quietly without a status bar";
        return;
    }
    mutable_control(ControlId::status_label).text = std::string(text);
    journal_.push_back("status (quiet): " + std::string(text));
}

void RecordingToolkit::set_text(ControlId id, std::string_view text) {
    if (!exists(id)) {
        ADD_FAILURE() << "set_text on a missing control: " << control_name(id);
        return;
    }
    // Example: "Save && &Load" shows as "Save & Load"; a trailing "&" is kept because nothing
    // follows it.
    Control& c = mutable_control(id);
    if (c.spec.access_key) {
        // As a native label shows it: the marker is dropped and "&&" is one "&".
        c.caption = std::string(text);
        c.text.clear();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '&' && i + 1 < text.size()) {
                ++i;
            }
            c.text += text[i];
        }
    } else {
        c.text = std::string(text);
    }
    // Every set_text call adds to text_history, even when the text is unchanged.
    c.text_history.push_back(c.text);
    if (id == ControlId::status_label) {
        journal_.push_back("status: " + c.text);
    }
    // Only input controls fire a text-change event, just as for user typing.
    if (c.spec.kind == ControlKind::input) {
        raise(EventKind::input_text_change, id);
    }
}

// May be called from any thread; the notify wakes wait_for_posted.
void RecordingToolkit::post(std::function<void()> task) {
    {
        std::lock_guard lock(posted_mutex_);
        posted_.push_back(std::move(task));
    }
    posted_arrived_.notify_all();
}

// A timer only holds a due time on the virtual clock_ and a sequence number; nothing runs until
// run_next_timer.
void RecordingToolkit::post_after(std::chrono::milliseconds delay, std::function<void()> task) {
    timers_.push_back(Timer{clock_ + delay, next_timer_++, std::move(task)});
}

void RecordingToolkit::set_busy(bool busy) {
    busy_ = busy;
    busy_history_.push_back(busy);
}

// True when the queue became non-empty before the wait ran out.
bool RecordingToolkit::wait_for_posted(std::chrono::milliseconds wait) {
    std::unique_lock lock(posted_mutex_);
    return posted_arrived_.wait_for(lock, wait, [this] { return !posted_.empty(); });
}

// Takes each task under the lock but runs it unlocked, so a task may post more, and those run in
// the same call; returns how many ran.
std::size_t RecordingToolkit::run_posted(std::chrono::milliseconds wait) {
    if (wait.count() > 0) {
        wait_for_posted(wait);
    }
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(posted_mutex_);
            if (posted_.empty()) {
                return ran;
            }
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        task();
        ++ran;
    }
}

// Earliest due time first, ties broken by posting order; the clock jumps forward to the due time
// and never back. Example: at clock 0 with timers due at 50 and 20, the 20 one runs and the clock
// becomes 20; a task then posted with a 10 ms delay is due at 30 and runs before the 50 one.
bool RecordingToolkit::run_next_timer() {
    if (timers_.empty()) {
        return false;
    }
    auto next = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    Timer timer = std::move(*next);
    timers_.erase(next);
    clock_ = std::max(clock_, timer.due);
    timer.task();
    return true;
}

// Time from the virtual clock to the earliest pending timer, or nullopt when none is pending.
std::optional<std::chrono::milliseconds> RecordingToolkit::next_timer_due() const {
    if (timers_.empty()) {
        return std::nullopt;
    }
    auto next = std::min_element(timers_.begin(), timers_.end(),
                                 [](const Timer& a, const Timer& b) { return a.due < b.due; });
    return next->due - clock_;
}

// Runs every pending timer, including those that timer tasks add while running.
void RecordingToolkit::run_timers() {
    while (run_next_timer()) {
    }
}

// Each pass runs posted tasks first. While the program reports itself busy, it waits up to 20 s in
// all for new posted work, and only then runs the next timer. settling_ keeps a nested raise from
// re-entering.
void RecordingToolkit::settle() {
    if (settling_) {
        return;
    }
    settling_ = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        if (run_posted() > 0) {
            continue;
        }
        // working_elsewhere lets a test report background work that set_busy does not show.
        if (busy_ || (working_elsewhere && working_elsewhere())) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Fails the test when the deadline has passed or nothing is posted within the time
            // left.
            if (left.count() <= 0 || !wait_for_posted(left)) {
                ADD_FAILURE() << "the program was still busy after 20 s";
                break;
            }
            continue;
        }
        if (!run_next_timer()) {
            break;
        }
    }
    settling_ = false;
}

// An unknown id gives empty text without failing the test.
std::string RecordingToolkit::text(ControlId id) {
    return exists(id) ? control(id).text : std::string();
}

// An unknown id is ignored, with no journal entry.
void RecordingToolkit::set_focus(ControlId id) {
    if (exists(id)) {
        focus_ = id;
        journal_.push_back("focus " + std::string(control_name(id)));
    }
}

void RecordingToolkit::set_accessible_name(ControlId id, std::string_view name) {
    if (!exists(id)) {
        ADD_FAILURE() << "set_accessible_name on a missing control: " << control_name(id);
        return;
    }
    mutable_control(id).accessible_name = std::string(name);
    journal_.push_back("name " + std::string(control_name(id)) + ": " + std::string(name));
}

void RecordingToolkit::set_current_page(std::size_t index) {
    page_ = index;
    journal_.push_back("page " + std::to_string(index));
}

// Name precedence: an explicit accessible name, then a button's own text, then the text of label,
// or of label_when_blank when that is empty or missing; otherwise empty.
std::string RecordingToolkit::accessible_name_of(ControlId id) const {
    const Control& c = control(id);
    if (c.accessible_name) {
        return *c.accessible_name;
    }
    if (c.spec.kind == ControlKind::button) {
        return c.text;
    }
    for (const auto& label : {c.spec.label, c.spec.label_when_blank}) {
        if (label && exists(*label) && !control(*label).text.empty()) {
            return control(*label).text;
        }
    }
    return {};
}

std::string RecordingToolkit::accessible_description_of(ControlId id) const {
    const Control& c = control(id);
    // The description is the help control's text when that control exists, else empty.
    return c.spec.help && exists(*c.spec.help) ? control(*c.spec.help).text : std::string();
}

// Replacing the items clears the selection; only lists are journaled.
void RecordingToolkit::set_items(ControlId id, const std::vector<std::string>& items) {
    if (!exists(id)) {
        ADD_FAILURE() << "set_items on a missing control: " << control_name(id);
        return;
    }
    Control& c = mutable_control(id);
    c.items = items;
    c.selection.reset();
    if (c.spec.kind == ControlKind::list) {
        journal_.push_back("items " + std::to_string(items.size()) + ": " + std::string(control_name(id)));
    }
}

void RecordingToolkit::append_items(ControlId id, const std::vector<std::string>& items) {
    if (!exists(id) || control(id).spec.kind != ControlKind::list) {
        ADD_FAILURE() << "append_items on a control that is not a list: " << control_name(id);
        return;
    }
    Control& c = mutable_control(id);
    c.items.insert(c.items.end(), items.begin(), items.end());
    journal_.push_back("append " + std::to_string(items.size()) + ": " + std::string(control_name(id)));
}

void RecordingToolkit::set_item(ControlId id, std::size_t index, std::string_view text) {
    if (!exists(id) || control(id).spec.kind != ControlKind::list || index >= control(id).items.size()) {
        ADD_FAILURE() << "set_item(" << index << ") on " << control_name(id);
        return;
    }
    mutable_control(id).items[index] = std::string(text);
    journal_.push_back("set item " + std::to_string(index) + ": " + std::string(control_name(id)));
}

// order[i] names the old index that moves to position i, and the selection follows its item.
// Example: items A, B, C with selection 0 and order {2, 0, 1} give C, A, B with selection 1.
void RecordingToolkit::reorder_items(ControlId id, const std::vector<std::size_t>& order) {
    if (!exists(id) || control(id).spec.kind != ControlKind::list) {
        ADD_FAILURE() << "reorder_items on a control that is not a list: " << control_name(id);
        return;
    }
    Control& c = mutable_control(id);
    std::vector<bool> seen(c.items.size(), false);
    std::vector<std::string> items;
    std::optional<std::size_t> selection;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order.size() != c.items.size() || order[i] >= seen.size() || seen[order[i]]) {
            ADD_FAILURE() << "reorder_items on " << control_name(id)
                          << " with an order that is no permutation";
            return;
        }
        seen[order[i]] = true;
        items.push_back(std::move(c.items[order[i]]));
        // An empty selection never equals an index, so no selection stays none.
        if (order[i] == c.selection) {
            selection = i;
        }
    }
    c.items = std::move(items);
    c.selection = selection;
    journal_.push_back("reorder " + std::to_string(order.size()) + ": " + std::string(control_name(id)));
}

std::optional<std::size_t> RecordingToolkit::selection(ControlId id) {
    return exists(id) ? control(id).selection : std::nullopt;
}

void RecordingToolkit::set_selection(ControlId id, std::optional<std::size_t> index) {
    if (!exists(id)) {
        ADD_FAILURE() << "set_selection on a missing control: " << control_name(id);
        return;
    }
    Control& c = mutable_control(id);
    // The native controls drop an index past the end (or assert on it); the program must not ask for one.
    if (index && *index >= c.items.size()) {
        ADD_FAILURE() << "set_selection(" << *index << ") on " << control_name(id) << " with "
                      << c.items.size() << " item(s)";
    }
    // An out-of-range index clears the selection after the failure is reported.
    c.selection = (index && *index < c.items.size()) ? index : std::nullopt;
}

// Unknown ids are ignored quietly.
void RecordingToolkit::set_enabled(ControlId item, bool enabled) {
    if (exists(item)) {
        mutable_control(item).enabled = enabled;
    }
}

void RecordingToolkit::set_checked(ControlId item, bool checked) {
    if (!exists(item)) {
        return;
    }
    if (!control(item).spec.radio) {
        ADD_FAILURE() << "set_checked on " << control_name(item) << ", which is not a radio item";
        return;
    }
    // Unchecking passes the radio check but changes nothing.
    if (!checked) {
        return;
    }
    // As a native radio group: choosing one item unchecks the others next to it, up to a separator or another
    // kind of item.
    const ControlId menu = *control(item).spec.parent;
    // Walks the menu's items in creation order; a non-radio item or a separator starts a new group
    // unless the group holding item is complete. Example: with radios A, B, then C with a
    // separator before it, then D, checking D gives group {C, D} and checking A gives {A, B}.
    std::vector<ControlId> group;
    bool in_group = false;
    for (ControlId id : creation_order_) {
        const ControlSpec& spec = control(id).spec;
        if (spec.parent != menu) {
            continue;
        }
        if (!spec.radio || spec.separator_before) {
            if (in_group) {
                break;
            }
            group.clear();
        }
        if (spec.radio) {
            group.push_back(id);
        }
        in_group = in_group || id == item;
    }
    for (ControlId id : group) {
        mutable_control(id).checked = id == item;
    }
}

// Walks up the parent chain; only pop-up menus may lie between id and menu, and any other kind
// ends the walk with false.
bool RecordingToolkit::in_menu(ControlId id, ControlId menu) const {
    for (std::optional<ControlId> parent = control(id).spec.parent; parent;
         parent = control(*parent).spec.parent) {
        if (*parent == menu) {
            return true;
        }
        if (control(*parent).spec.kind != ControlKind::popup_menu) {
            return false;
        }
    }
    return false;
}

// An entry in menu_positions overrides the position for that control; otherwise the current mouse
// point is used.
Point RecordingToolkit::context_menu_position(ControlId control) {
    const auto found = menu_positions.find(control);
    return found != menu_positions.end() ? found->second : mouse;
}

// Snapshots the enabled and checked state of each menu item under menu as it is shown, so choose
// judges an item by how it looked when the menu opened.
void RecordingToolkit::show_menu(ControlId menu, Point screen_position) {
    ShownMenu shown{menu, screen_position, {}, {}};
    for (ControlId id : creation_order_) {
        const Control& c = control(id);
        if (c.spec.kind == ControlKind::menu_item && in_menu(id, menu)) {
            shown.enabled.emplace_back(id, c.enabled);
            shown.checked.emplace_back(id, c.checked);
        }
    }
    shown_menus_.push_back(std::move(shown));
    menu_open_ = true;
}

// Registration numbers come from an ever-increasing counter, so unbind removes only the handler
// that bind returned.
std::uint64_t RecordingToolkit::bind(EventFilter filter, EventHandler handler) {
    const std::uint64_t registration = next_registration_++;
    handlers_.push_back({registration, {filter, std::move(handler)}});
    return registration;
}

void RecordingToolkit::unbind(std::uint64_t registration) {
    std::erase_if(handlers_, [&](const auto& entry) { return entry.first == registration; });
}

Result<void> RecordingToolkit::set_clipboard_text(std::string_view text) {
    clipboard_.emplace_back(text);
    return success();
}

// Answers come from message_box_answers in order; once they run out, an OK-only box answers ok and
// any other answers no.
MessageBoxAnswer RecordingToolkit::message_box(std::string_view title, std::string_view text,
                                               MessageBoxButtons buttons) {
    message_boxes_.push_back({std::string(title), std::string(text), buttons});
    MessageBoxAnswer answer = buttons == MessageBoxButtons::ok ? MessageBoxAnswer::ok : MessageBoxAnswer::no;
    if (!message_box_answers.empty()) {
        answer = message_box_answers.front();
        message_box_answers.pop_front();
    }
    return answer;
}

// With no queued answer, the dialog counts as cancelled.
std::optional<std::filesystem::path> RecordingToolkit::save_file_dialog(const SaveFileRequest& request) {
    save_dialogs_.push_back(request);
    std::optional<std::filesystem::path> answer;
    if (!save_dialog_answers.empty()) {
        answer = save_dialog_answers.front();
        save_dialog_answers.pop_front();
    }
    return answer;
}

// session runs after window_ready unless quit_posted_ is set by then.
void RecordingToolkit::run_message_loop() {
    raise(EventKind::window_ready, ControlId::main_window);
    if (session && !quit_posted_) {
        session(*this);
    }
}

// raising_ counts nested raises, so settle runs only after the outermost event has been delivered.
void RecordingToolkit::raise(const ToolkitEvent& event) {
    ++raising_;
    deliver(event);
    --raising_;
    if (raising_ == 0 && auto_settle) {
        settle();
    }
}

void RecordingToolkit::deliver(const ToolkitEvent& event) {
    const bool is_key = event.kind == EventKind::key_down || event.kind == EventKind::system_key_down;
    // A copy, so that a handler may bind or unbind while the event is delivered.
    std::vector<std::uint64_t> registrations;
    for (const auto& entry : handlers_) {
        // Key events reach every handler whatever its filter; other events reach only handlers
        // bound with EventFilter::all.
        if (entry.second.first == EventFilter::all || is_key) {
            registrations.push_back(entry.first);
        }
    }
    for (std::uint64_t registration : registrations) {
        // Each registration is looked up again, so a handler that an earlier one unbound is
        // skipped, and handlers bound during delivery miss this event.
        auto it = std::find_if(handlers_.begin(), handlers_.end(),
                               [&](const auto& entry) { return entry.first == registration; });
        if (it == handlers_.end()) {
            continue;
        }
        // The handler is copied before the call, because a bind during the call could reallocate
        // handlers_.
        EventHandler handler = it->second.second;
        handler(event);
    }
}

// Each user action first closes any open menu or drop-down, as a real click elsewhere would.
void RecordingToolkit::click(ControlId button) {
    menu_open_ = false;
    open_drop_down_.reset();
    if (!exists(button)) {
        ADD_FAILURE() << "clicking a missing control: " << control_name(button);
        return;
    }
    if (!control(button).enabled) {
        ADD_FAILURE() << "clicking a disabled control: " << control_name(button);
        return;
    }
    raise(EventKind::button_click, button);
}

void RecordingToolkit::choose(ControlId menu_item) {
    const bool open = menu_open_;
    menu_open_ = false;
    open_drop_down_.reset();
    if (!exists(menu_item)) {
        ADD_FAILURE() << "choosing a missing menu item: " << control_name(menu_item);
        return;
    }
    // Only the most recently shown menu counts, and only while it is still open.
    const ShownMenu* menu = open ? &shown_menus_.back() : nullptr;
    if (menu == nullptr || !in_menu(menu_item, menu->menu)) {
        ADD_FAILURE() << "choosing " << control_name(menu_item) << " from a menu that is not showing";
        return;
    }
    // Uses the enabled state from when the menu was shown, not the current one.
    for (const auto& [item, enabled] : menu->enabled) {
        if (item == menu_item && !enabled) {
            ADD_FAILURE() << "choosing the disabled menu item " << control_name(menu_item);
            return;
        }
    }
    raise(EventKind::menu_item, menu_item);
}

void RecordingToolkit::context_menu(ControlId id) {
    menu_open_ = false;
    open_drop_down_.reset();
    raise(EventKind::context_menu, id);
}

void RecordingToolkit::double_click(ControlId list) {
    menu_open_ = false;
    open_drop_down_.reset();
    raise(EventKind::list_double_click, list);
}

// set_selection reports a bad index, but the event is still raised.
void RecordingToolkit::user_select(ControlId id, std::optional<std::size_t> index) {
    menu_open_ = false;
    open_drop_down_.reset();
    set_selection(id, index);
    const ControlKind kind = control(id).spec.kind;
    raise(kind == ControlKind::drop_down ? EventKind::drop_down_change : EventKind::list_selection, id);
}

// Unlike set_text, this moves the focus and leaves caption and text_history untouched.
void RecordingToolkit::user_type(ControlId id, std::string_view text) {
    if (!exists(id)) {
        ADD_FAILURE() << "typing into a missing control: " << control_name(id);
        return;
    }
    menu_open_ = false;
    open_drop_down_.reset();
    focus_ = id;
    Control& c = mutable_control(id);
    c.text = std::string(text);
    if (c.spec.kind == ControlKind::input) {
        raise(EventKind::input_text_change, id);
    }
}

void RecordingToolkit::press_key(ControlId id, std::uint32_t virtual_key, KeyModifiers modifiers) {
    // key_met_popup_ tells handlers of this one delivery whether a menu or drop-down was open when
    // the key came; it is reset afterwards.
    key_met_popup_ = menu_open_ || open_drop_down_;
    menu_open_ = false;
    open_drop_down_.reset();
    // Alt combinations and F10 are delivered as system_key_down, and all other keys as key_down.
    constexpr std::uint32_t VK_F10 = 0x79;
    const EventKind kind =
        (modifiers.alt || virtual_key == VK_F10) ? EventKind::system_key_down : EventKind::key_down;
    ToolkitEvent event{kind, id, virtual_key, modifiers};
    // Same nesting count and settling as raise, with the event built here so that it carries the
    // key and modifiers.
    ++raising_;
    deliver(event);
    --raising_;
    key_met_popup_ = false;
    if (raising_ == 0 && auto_settle) {
        settle();
    }
}

// Only one drop-down is open at a time, and any later user action closes it.
void RecordingToolkit::open_drop_down(ControlId id) {
    menu_open_ = false;
    if (!exists(id) || control(id).spec.kind != ControlKind::drop_down) {
        ADD_FAILURE() << "opening something that is not a drop-down: " << control_name(id);
        return;
    }
    open_drop_down_ = id;
}

}  // namespace cw::test
