// kestrel-read-accessible: reads an application over the accessibility bus
// as a screen reader does (libatspi), for the accessibility tests.
//
//   kestrel-read-accessible --pid PID [--timeout S] [--press NAME] [--wait-focus NAME] [--follow]
//
// It finds the application whose process is PID on the accessibility bus,
// waits until its tree holds elements and reads the same twice, a moment
// apart with no change told between (the screen has settled), then prints
// it as JSON on one line, followed by a line saying what the reading cost:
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
// line "peek", or for each line "next" once the application told a change
// since the last reading (for a caller that reads until something shows);
// it ends when its input closes.
//
// A tree is read over a connection of its own to the accessibility bus,
// every question in flight at once (TreeReader); libatspi serves the
// events, the press and the focus.
#include <atspi/atspi.h>
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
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
    // Its applications asked afresh each time, never from a list kept by
    // events: one registered while the reader started may be told by none.
    atspi_accessible_set_cache_mask(desktop, ATSPI_CACHE_NONE);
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

// The states a reading names, in its order.
const std::pair<AtspiStateType, const char*> kStates[] = {
    {ATSPI_STATE_FOCUSED, "focused"}, {ATSPI_STATE_FOCUSABLE, "focusable"}, {ATSPI_STATE_SELECTED, "selected"},
    {ATSPI_STATE_CHECKED, "checked"}, {ATSPI_STATE_PRESSED, "pressed"},     {ATSPI_STATE_SENSITIVE, "sensitive"},
    {ATSPI_STATE_BUSY, "busy"},       {ATSPI_STATE_SHOWING, "showing"},     {ATSPI_STATE_VISIBLE, "visible"}};

void dump(AtspiAccessible* node, int depth, std::string& out, int& elements) {
    if (depth > 60) return;
    std::string role = owned(atspi_accessible_get_role_name(node, nullptr));
    std::string name = owned(atspi_accessible_get_name(node, nullptr));
    std::string description = owned(atspi_accessible_get_description(node, nullptr));
    if (out.size() > 1) out += ",";
    out += "{\"depth\":" + std::to_string(depth) + ",\"role\":" + jsonText(role) + ",\"name\":" + jsonText(name) +
           ",\"description\":" + jsonText(description) + ",\"states\":[";
    if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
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

// The tree read over a connection of the reader's own to the accessibility
// bus, every question of an element asked at once and all of them in
// flight together: a reading costs the application's answers, not a round
// trip through the bus per property (libatspi asks one at a time, a dozen
// per element). Its answers come on a main context of its own, so that no
// focus or toggle event is told while a tree is read.
class TreeReader {
public:
    // False when the accessibility bus cannot be reached.
    bool connect() {
        GError* error = nullptr;
        GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        std::string address;
        if (const char* given = std::getenv("AT_SPI_BUS_ADDRESS"); given && *given) address = given;
        if (address.empty() && session) {
            GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                          "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                          G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
            if (reply) {
                const char* text = nullptr;
                g_variant_get(reply, "(&s)", &text);
                address = text;
                g_variant_unref(reply);
            }
        }
        if (session) g_object_unref(session);
        if (address.empty()) {
            std::fprintf(stderr, "kestrel-read-accessible: no accessibility bus: %s\n",
                         error ? error->message : "no address");
            if (error) g_error_free(error);
            return false;
        }
        if (error) g_clear_error(&error);
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
        connection_ =
            g_dbus_connection_new_for_address_sync(address.c_str(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, &error);
        g_main_context_pop_thread_default(context_);
        if (!connection_) {
            std::fprintf(stderr, "kestrel-read-accessible: the accessibility bus did not answer: %s\n",
                         error ? error->message : "");
            if (error) g_error_free(error);
            return false;
        }
        return true;
    }

    ~TreeReader() {
        if (connection_) g_object_unref(connection_);
        if (context_) g_main_context_unref(context_);
    }

    // Appends the elements of the tree under (bus, path), as dump() did,
    // and counts them; false when the reading did not end in `timeout`.
    bool read(const std::string& bus, const std::string& path, std::string& out, int& elements, double timeout) {
        g_main_context_push_thread_default(context_);
        Node root;
        root.bus = bus;
        root.path = path;
        ask(root);
        double end = now() + timeout;
        guint tick = 0;
        {
            GSource* source = g_timeout_source_new(50);
            g_source_set_callback(
                source, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
            tick = g_source_attach(source, context_);
            g_source_unref(source);
        }
        while (pending_ > 0 && now() < end) g_main_context_iteration(context_, TRUE);
        if (GSource* source = g_main_context_find_source_by_id(context_, tick)) g_source_destroy(source);
        bool ended = pending_ == 0;
        // Answers still due are dropped with the nodes they fill.
        if (!ended) {
            g_cancellable_cancel(cancellable_);
            while (pending_ > 0) g_main_context_iteration(context_, TRUE);
            g_object_unref(cancellable_);
            cancellable_ = g_cancellable_new();
        }
        g_main_context_pop_thread_default(context_);
        if (ended) write(root, out, elements);
        return ended;
    }

    TreeReader() : cancellable_(g_cancellable_new()) {}
    TreeReader(const TreeReader&) = delete;
    TreeReader& operator=(const TreeReader&) = delete;

private:
    struct Node {
        std::string bus, path;
        int depth = 0;
        std::string role, name, description;
        guint64 states = 0;
        std::optional<std::vector<int>> extents;
        std::optional<std::vector<std::string>> actions;
        std::optional<double> value;
        std::vector<std::unique_ptr<Node>> children;
    };

    // One question of `node`: `done` reads the answer (null when it failed).
    template <typename Done>
    void call(Node& node, const char* interface, const char* method, GVariant* parameters, const char* replyType,
              Done done) {
        struct Pending {
            TreeReader* reader;
            Node* node;
            Done done;
        };
        ++pending_;
        g_dbus_connection_call(
            connection_, node.bus.c_str(), node.path.c_str(), interface, method, parameters, G_VARIANT_TYPE(replyType),
            G_DBUS_CALL_FLAGS_NONE, 30000, cancellable_,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
                if (!g_cancellable_is_cancelled(pending->reader->cancellable_)) pending->done(*pending->node, reply);
                if (reply) g_variant_unref(reply);
                --pending->reader->pending_;
            },
            new Pending{this, &node, std::move(done)});
    }

    void ask(Node& node) {
        call(node, "org.a11y.atspi.Accessible", "GetRole", nullptr, "(u)", [](Node& n, GVariant* reply) {
            if (!reply) return;
            guint32 role = 0;
            g_variant_get(reply, "(u)", &role);
            n.role = owned(atspi_role_get_name(static_cast<AtspiRole>(role)));
        });
        call(node, "org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", "org.a11y.atspi.Accessible"),
             "(a{sv})", [](Node& n, GVariant* reply) {
                 if (!reply) return;
                 GVariant* properties = g_variant_get_child_value(reply, 0);
                 const char* text = nullptr;
                 if (g_variant_lookup(properties, "Name", "&s", &text)) n.name = text;
                 if (g_variant_lookup(properties, "Description", "&s", &text)) n.description = text;
                 g_variant_unref(properties);
             });
        call(node, "org.a11y.atspi.Accessible", "GetState", nullptr, "(au)", [](Node& n, GVariant* reply) {
            if (!reply) return;
            GVariant* words = g_variant_get_child_value(reply, 0);
            for (gsize i = 0; i < g_variant_n_children(words) && i < 2; ++i) {
                guint32 word = 0;
                g_variant_get_child(words, i, "u", &word);
                n.states |= static_cast<guint64>(word) << (32 * i);
            }
            g_variant_unref(words);
        });
        call(node, "org.a11y.atspi.Accessible", "GetInterfaces", nullptr, "(as)", [this](Node& n, GVariant* reply) {
            if (!reply) return;
            GVariant* names = g_variant_get_child_value(reply, 0);
            for (gsize i = 0; i < g_variant_n_children(names); ++i) {
                const char* interface = nullptr;
                g_variant_get_child(names, i, "&s", &interface);
                std::string name = interface;
                if (name == "org.a11y.atspi.Component") askExtents(n);
                if (name == "org.a11y.atspi.Action") askActions(n);
                if (name == "org.a11y.atspi.Value") askValue(n);
            }
            g_variant_unref(names);
        });
        if (node.depth >= 60) return;
        call(node, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))", [this](Node& n, GVariant* reply) {
            if (!reply) return;
            GVariant* children = g_variant_get_child_value(reply, 0);
            for (gsize i = 0; i < g_variant_n_children(children); ++i) {
                const char* bus = nullptr;
                const char* path = nullptr;
                g_variant_get_child(children, i, "(&s&o)", &bus, &path);
                auto child = std::make_unique<Node>();
                child->bus = bus && *bus ? bus : n.bus;
                child->path = path;
                child->depth = n.depth + 1;
                n.children.push_back(std::move(child));
            }
            g_variant_unref(children);
            for (auto& child : n.children) ask(*child);
        });
    }

    void askExtents(Node& node) {
        call(node, "org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", ATSPI_COORD_TYPE_WINDOW), "((iiii))",
             [](Node& n, GVariant* reply) {
                 if (!reply) return;
                 gint32 x = 0, y = 0, w = 0, h = 0;
                 g_variant_get(reply, "((iiii))", &x, &y, &w, &h);
                 n.extents = std::vector<int>{x, y, w, h};
             });
    }

    void askActions(Node& node) {
        node.actions.emplace();
        call(node, "org.a11y.atspi.Action", "GetActions", nullptr, "(a(sss))", [](Node& n, GVariant* reply) {
            if (!reply) return;
            GVariant* actions = g_variant_get_child_value(reply, 0);
            for (gsize i = 0; i < g_variant_n_children(actions); ++i) {
                const char* name = nullptr;
                g_variant_get_child(actions, i, "(&s&s&s)", &name, nullptr, nullptr);
                n.actions->push_back(name);
            }
            g_variant_unref(actions);
        });
    }

    void askValue(Node& node) {
        call(node, "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", "org.a11y.atspi.Value", "CurrentValue"), "(v)", [](Node& n, GVariant* reply) {
                 if (!reply) return;
                 GVariant* boxed = g_variant_get_child_value(reply, 0);
                 GVariant* value = g_variant_get_variant(boxed);
                 if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) n.value = g_variant_get_double(value);
                 g_variant_unref(value);
                 g_variant_unref(boxed);
             });
    }

    static void write(const Node& node, std::string& out, int& elements) {
        if (out.size() > 1) out += ",";
        out += "{\"depth\":" + std::to_string(node.depth) + ",\"role\":" + jsonText(node.role) +
               ",\"name\":" + jsonText(node.name) + ",\"description\":" + jsonText(node.description) + ",\"states\":[";
        bool first = true;
        for (const auto& [state, text] : kStates) {
            if (!(node.states & (guint64{1} << state))) continue;
            out += std::string(first ? "" : ",") + "\"" + text + "\"";
            first = false;
        }
        out += "]";
        if (node.extents) {
            const std::vector<int>& e = *node.extents;
            out += ",\"x\":" + std::to_string(e[0]) + ",\"y\":" + std::to_string(e[1]) +
                   ",\"w\":" + std::to_string(e[2]) + ",\"h\":" + std::to_string(e[3]);
        }
        if (node.actions) {
            out += ",\"actions\":[";
            for (std::size_t i = 0; i < node.actions->size(); ++i)
                out += std::string(i ? "," : "") + jsonText((*node.actions)[i]);
            out += "]";
        }
        if (node.value) out += ",\"value\":" + std::to_string(*node.value);
        out += "}";
        ++elements;
        for (const auto& child : node.children) write(*child, out, elements);
    }

    GMainContext* context_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    int pending_ = 0;
};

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

// The reader of trees, once connected (main makes it); libatspi's reading
// one property at a time without it.
TreeReader* treeReader = nullptr;

// One reading of the tree of `app`, appended to `out`.
void readTree(AtspiAccessible* app, std::string& out, int& elements) {
    AtspiObject* object = ATSPI_OBJECT(app);
    if (treeReader && treeReader->read(object->app->bus_name, object->path, out, elements, 30)) return;
    dump(app, 0, out, elements);
}

// Changes the application told since the reader began (an element added or
// taken away, a name, a state), counted by their event.
int changesTold = 0;

void changeEvent(AtspiEvent* event, void*) {
    ++changesTold;
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

const char* const kChangeEvents[] = {"object:children-changed", "object:property-change", "object:state-changed"};

// How long a tree stays the same, nothing told changed, before it counts
// as settled: a screen still being built tells its changes and reads
// differently within it.
constexpr double kSettledSeconds = 0.3;

// Reads the tree until it holds elements and two readings apart by
// kSettledSeconds are the same with no change told between them, and prints
// it; false (with the last reading on stderr) when it did not settle in time.
bool printSettledTree(AtspiAccessible* app, double timeout) {
    std::string last, text;
    double began = now(), lastRead = 0;
    int readings = 0, elements = 0, changesAtLastRead = -1;
    bool settled = turnUntil(timeout, [&] {
        if (readings > 0 && now() - lastRead < kSettledSeconds) return false;
        int changes = changesTold;
        text = "[";
        elements = 0;
        ++readings;
        readTree(app, text, elements);
        text += "]";
        bool same = elements > 3 && text == last && changes == changesAtLastRead;
        last = text;
        lastRead = now();
        changesAtLastRead = changes;
        return same;
    });
    if (!settled) {
        std::fprintf(stderr, "kestrel-read-accessible: the tree did not settle:\n%s\n", text.c_str());
        return false;
    }
    std::printf("{\"nodes\":%s}\n", text.c_str());
    std::printf("read %d elements %d times in %.2f s\n", elements, readings, now() - began);
    std::fflush(stdout);
    return true;
}

struct FollowInput {
    AtspiAccessible* app;
    double timeout;
    std::string pending;
    bool closed = false;
    int changesAtLastPeek = -1;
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
        // "next": as "peek", once a change is told since the last reading
        // (or a second passed: an application need not tell every change).
        if (line == "next") turnUntil(1, [&] { return changesTold != input->changesAtLastPeek; });
        if (line == "peek" || line == "next") {
            input->changesAtLastPeek = changesTold;
            std::string text = "[";
            int elements = 0;
            readTree(input->app, text, elements);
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
    AtspiEventListener* changeListener = atspi_event_listener_new(&changeEvent, nullptr, nullptr);
    for (const char* event : kChangeEvents) atspi_event_listener_register(changeListener, event, nullptr);
    AtspiAccessible* app = nullptr;
    if (!turnUntil(options.timeout, [&] { return (app = findApplication(options.pid)) != nullptr; })) {
        std::fprintf(stderr, "kestrel-read-accessible: no application of process %d on the bus\n", options.pid);
        return 1;
    }
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
    TreeReader reader;
    if (reader.connect()) treeReader = &reader;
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
        FollowInput input{app, options.timeout, {}, false, -1};
        GIOChannel* channel = g_io_channel_unix_new(0);
        g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &followInputReady, &input);
        while (!input.closed) g_main_context_iteration(nullptr, TRUE);
        g_io_channel_unref(channel);
    }
    for (const char* event : kChangeEvents) atspi_event_listener_deregister(changeListener, event, nullptr);
    g_object_unref(changeListener);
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
