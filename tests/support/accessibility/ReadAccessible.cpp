// kestrel-read-accessible: reads an application over the accessibility bus
// as a screen reader does (libatspi), for the accessibility tests.
//
//   kestrel-read-accessible --pid PID [--timeout S] [--press NAME] [--wait-focus NAME] [--follow]
//
// It finds the application whose process is PID on the accessibility bus,
// waits until its tree holds elements and reads the same twice in a row
// (the screen has settled), then prints it as JSON on one line:
//   {"nodes":[{"depth":0,"role":"frame","name":"...","description":"...",
//              "states":["focused",...],"x":0,"y":0,"w":375,"h":667,
//              "actions":["activate"],"value":0.5}, ...]}
// With --press, it then runs the first action of the first element named
// NAME and prints "pressed NAME". With --wait-focus, it listens to the
// focus events and waits for the element named NAME to take the focus
// (or to hold it already), printing "focus ROLE NAME" for each focus
// event. It ends with 0, or 1 (with a line on stderr) when the
// application, the element or the focus did not come within the time out
// (30 s unless told), which only ends a hung run.
//
// With --follow, it stays after the first reading, as a screen reader
// does: it prints "focus ROLE NAME" for each object that takes the focus,
// "checked ROLE NAME 1|0" when a toggle's state changes (checked, or
// pressed for a toggle button), and reads the tree again (one JSON line,
// as above) for each line "tree" on its input, or once as it is for each
// line "peek" (for a caller that reads until something shows);
// it ends when its input closes.
#include <atspi/atspi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string owned(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

struct Options {
    int pid = 0;
    double timeout = 30;
    std::string press;
    std::string waitFocus;
    bool follow = false;
};

double now() { return static_cast<double>(g_get_monotonic_time()) / 1e6; }

AtspiAccessible* findApplication(int pid) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) return nullptr;
    AtspiAccessible* found = nullptr;
    int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app) continue;
        if (static_cast<int>(atspi_accessible_get_process_id(app, nullptr)) == pid)
            found = app;
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

void dump(AtspiAccessible* node, int depth, std::string& out, int& elements) {
    if (depth > 60) return;
    std::string role = owned(atspi_accessible_get_role_name(node, nullptr));
    std::string name = owned(atspi_accessible_get_name(node, nullptr));
    std::string description = owned(atspi_accessible_get_description(node, nullptr));
    if (out.size() > 1) out += ",";
    out += "{\"depth\":" + std::to_string(depth) + ",\"role\":" + jsonText(role) + ",\"name\":" + jsonText(name) +
           ",\"description\":" + jsonText(description) + ",\"states\":[";
    if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
        static const std::pair<AtspiStateType, const char*> kStates[] = {
            {ATSPI_STATE_FOCUSED, "focused"},   {ATSPI_STATE_FOCUSABLE, "focusable"},
            {ATSPI_STATE_SELECTED, "selected"}, {ATSPI_STATE_CHECKED, "checked"},
            {ATSPI_STATE_PRESSED, "pressed"},   {ATSPI_STATE_SENSITIVE, "sensitive"},
            {ATSPI_STATE_BUSY, "busy"},         {ATSPI_STATE_SHOWING, "showing"},
            {ATSPI_STATE_VISIBLE, "visible"}};
        bool first = true;
        for (const auto& [state, text] : kStates) {
            if (!atspi_state_set_contains(states, state)) continue;
            out += std::string(first ? "" : ",") + "\"" + text + "\"";
            first = false;
        }
        g_object_unref(states);
    }
    out += "]";
    if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
        if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_WINDOW, nullptr)) {
            out += ",\"x\":" + std::to_string(rect->x) + ",\"y\":" + std::to_string(rect->y) +
                   ",\"w\":" + std::to_string(rect->width) + ",\"h\":" + std::to_string(rect->height);
            g_free(rect);
        }
        g_object_unref(component);
    }
    if (AtspiAction* action = atspi_accessible_get_action_iface(node)) {
        out += ",\"actions\":[";
        int n = atspi_action_get_n_actions(action, nullptr);
        for (int i = 0; i < n; ++i)
            out += std::string(i ? "," : "") + jsonText(owned(atspi_action_get_action_name(action, i, nullptr)));
        out += "]";
        g_object_unref(action);
    }
    if (AtspiValue* value = atspi_accessible_get_value_iface(node)) {
        out += ",\"value\":" + std::to_string(atspi_value_get_current_value(value, nullptr));
        g_object_unref(value);
    }
    out += "}";
    ++elements;
    int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child) continue;
        dump(child, depth + 1, out, elements);
        g_object_unref(child);
    }
}

AtspiAccessible* findNamed(AtspiAccessible* node, const std::string& wanted, int depth = 0) {
    if (depth > 60) return nullptr;
    if (owned(atspi_accessible_get_name(node, nullptr)) == wanted)
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child) continue;
        AtspiAccessible* found = findNamed(child, wanted, depth + 1);
        g_object_unref(child);
        if (found) return found;
    }
    return nullptr;
}

// Turns the main context for up to `seconds` or until `done`.
template <typename Done>
bool turnUntil(double seconds, Done done) {
    double end = now() + seconds;
    // The reader's events wake the context; a tick wakes it too when
    // nothing comes, so that the limit is seen.
    guint tick = g_timeout_add(
        50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool reached = true;
    while (!done()) {
        if (now() > end) {
            reached = false;
            break;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return reached;
}

struct FocusWatch {
    std::string wanted;
    bool reached = false;
};

void focusEvent(AtspiEvent* event, void* data) {
    auto* watch = static_cast<FocusWatch*>(data);
    if (event->detail1 != 1 || !event->source) {
        g_boxed_free(ATSPI_TYPE_EVENT, event);
        return;
    }
    std::string role = owned(atspi_accessible_get_role_name(event->source, nullptr));
    std::string name = owned(atspi_accessible_get_name(event->source, nullptr));
    std::printf("focus %s %s\n", role.c_str(), name.c_str());
    std::fflush(stdout);
    if (name == watch->wanted) watch->reached = true;
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void checkedEvent(AtspiEvent* event, void*) {
    if (event->source) {
        std::string role = owned(atspi_accessible_get_role_name(event->source, nullptr));
        std::string name = owned(atspi_accessible_get_name(event->source, nullptr));
        std::printf("checked %s %s %d\n", role.c_str(), name.c_str(), event->detail1 ? 1 : 0);
        std::fflush(stdout);
    }
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// Reads the tree until it holds elements and two readings in a row are the
// same, and prints it; false (with the last reading on stderr) when it did
// not settle in time.
bool printSettledTree(AtspiAccessible* app, double timeout) {
    std::string last, text;
    bool settled = turnUntil(timeout, [&] {
        text = "[";
        int elements = 0;
        dump(app, 0, text, elements);
        text += "]";
        bool same = elements > 3 && text == last;
        last = text;
        return same;
    });
    if (!settled) {
        std::fprintf(stderr, "kestrel-read-accessible: the tree did not settle:\n%s\n", text.c_str());
        return false;
    }
    std::printf("{\"nodes\":%s}\n", text.c_str());
    std::fflush(stdout);
    return true;
}

struct FollowInput {
    AtspiAccessible* app;
    double timeout;
    std::string pending;
    bool closed = false;
};

gboolean followInputReady(GIOChannel*, GIOCondition, gpointer data) {
    auto* input = static_cast<FollowInput*>(data);
    char buffer[256];
    ssize_t count = ::read(0, buffer, sizeof buffer);
    if (count > 0) input->pending.append(buffer, static_cast<std::size_t>(count));
    for (std::size_t end; (end = input->pending.find('\n')) != std::string::npos;) {
        std::string line = input->pending.substr(0, end);
        input->pending.erase(0, end + 1);
        if (line == "tree") printSettledTree(input->app, input->timeout);
        if (line == "peek") {
            std::string text = "[";
            int elements = 0;
            dump(input->app, 0, text, elements);
            std::printf("{\"nodes\":%s]}\n", text.c_str());
            std::fflush(stdout);
        }
    }
    if (count <= 0) {
        input->closed = true;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--pid" && value) {
            options.pid = std::atoi(value), ++i;
        } else if (arg == "--timeout" && value) {
            options.timeout = std::atof(value), ++i;
        } else if (arg == "--press" && value) {
            options.press = value, ++i;
        } else if (arg == "--wait-focus" && value) {
            options.waitFocus = value, ++i;
        } else if (arg == "--follow") {
            options.follow = true;
        } else {
            std::fprintf(stderr,
                         "usage: kestrel-read-accessible --pid PID [--timeout S] [--press NAME] "
                         "[--wait-focus NAME] [--follow]\n");
            return 2;
        }
    }
    if (options.pid <= 0 || atspi_init() < 0) {
        std::fprintf(stderr, "kestrel-read-accessible: no process given, or no accessibility bus\n");
        return 1;
    }
    FocusWatch watch{options.waitFocus};
    AtspiEventListener* listener = nullptr;
    AtspiEventListener* checkedListener = nullptr;
    if (!options.waitFocus.empty() || options.follow) {
        listener = atspi_event_listener_new(&focusEvent, &watch, nullptr);
        atspi_event_listener_register(listener, "object:state-changed:focused", nullptr);
    }
    if (options.follow) {
        checkedListener = atspi_event_listener_new(&checkedEvent, nullptr, nullptr);
        atspi_event_listener_register(checkedListener, "object:state-changed:checked", nullptr);
        atspi_event_listener_register(checkedListener, "object:state-changed:pressed", nullptr);
    }
    AtspiAccessible* app = nullptr;
    if (!turnUntil(options.timeout, [&] { return (app = findApplication(options.pid)) != nullptr; })) {
        std::fprintf(stderr, "kestrel-read-accessible: no application of process %d on the bus\n", options.pid);
        return 1;
    }
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
    if (!printSettledTree(app, options.timeout)) return 1;
    int status = 0;
    if (!options.press.empty()) {
        AtspiAccessible* target = findNamed(app, options.press);
        AtspiAction* action = target ? atspi_accessible_get_action_iface(target) : nullptr;
        if (action && atspi_action_do_action(action, 0, nullptr)) {
            std::printf("pressed %s\n", options.press.c_str());
        } else {
            std::fprintf(stderr, "kestrel-read-accessible: nothing named %s to press\n", options.press.c_str());
            status = 1;
        }
        if (action) g_object_unref(action);
        if (target) g_object_unref(target);
        std::fflush(stdout);
    }
    if (!options.waitFocus.empty() && status == 0) {
        // Held already, or told by an event.
        if (AtspiAccessible* target = findNamed(app, options.waitFocus)) {
            AtspiStateSet* states = atspi_accessible_get_state_set(target);
            if (states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED)) watch.reached = true;
            if (states) g_object_unref(states);
            g_object_unref(target);
        }
        if (!turnUntil(options.timeout, [&] { return watch.reached; })) {
            std::fprintf(stderr, "kestrel-read-accessible: %s never took the focus\n", options.waitFocus.c_str());
            status = 1;
        }
    }
    if (options.follow && status == 0) {
        // Until the input closes: a "tree" line reads the tree again.
        FollowInput input{app, options.timeout, {}, false};
        GIOChannel* channel = g_io_channel_unix_new(0);
        g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &followInputReady, &input);
        while (!input.closed) g_main_context_iteration(nullptr, TRUE);
        g_io_channel_unref(channel);
    }
    if (checkedListener) {
        atspi_event_listener_deregister(checkedListener, "object:state-changed:checked", nullptr);
        atspi_event_listener_deregister(checkedListener, "object:state-changed:pressed", nullptr);
        g_object_unref(checkedListener);
    }
    if (listener) {
        atspi_event_listener_deregister(listener, "object:state-changed:focused", nullptr);
        g_object_unref(listener);
    }
    g_object_unref(app);
    atspi_exit();
    return status;
}
