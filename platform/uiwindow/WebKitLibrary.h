#pragma once
// ui::WebKitLibrary: WebKitGTK 6.0, opened through GModule when the process's
// first web view is made (never at start: the window host does not link it,
// so a window without web views maps no WebKit, JavaScriptCore or GL), and
// the functions the web view's engine calls, resolved once.
// WebKit's headers give the types, constants and functions' signatures only.
//
//   std::string reason;
//   const ui::WebKitLibrary* webkit = ui::WebKitLibrary::load(&reason);
//   if (!webkit) return fail(reason);
//   GtkWidget* view = webkit->webkit_web_view_new();
//
// The library stays loaded for the rest of the process (its GObject types
// cannot be unregistered). JavaScriptCore's functions are reached through
// WebKit's handle, which loads it.

#include <webkit/webkit.h>

#include <string>

namespace ui {

// Every function the engine calls, with the type and error-quark functions
// behind the WEBKIT_* cast and error macros it uses (libsoup's, for an
// answer's headers, are reached through WebKit's handle too: WebKit loads
// it). The answer's main-frame test needs WebKit 2.40 or later.
#define KESTREL_WEBKIT_FUNCTIONS(X)                                \
    X(webkit_network_error_quark)                                  \
    X(webkit_policy_error_quark)                                   \
    X(webkit_web_view_get_type)                                    \
    X(webkit_navigation_policy_decision_get_type)                  \
    X(webkit_response_policy_decision_get_type)                    \
    X(webkit_response_policy_decision_get_response)                \
    X(webkit_response_policy_decision_is_mime_type_supported)      \
    X(webkit_response_policy_decision_is_main_frame_main_resource) \
    X(webkit_uri_response_get_uri)                                 \
    X(webkit_uri_response_get_http_headers)                        \
    X(soup_message_headers_get_one)                                \
    X(webkit_network_session_get_default)                          \
    X(webkit_download_get_request)                                 \
    X(webkit_download_get_web_view)                                \
    X(webkit_download_cancel)                                      \
    X(webkit_web_context_get_default)                              \
    X(webkit_web_context_register_uri_scheme)                      \
    X(webkit_uri_scheme_request_get_scheme)                        \
    X(webkit_uri_scheme_request_get_uri)                           \
    X(webkit_uri_scheme_request_finish)                            \
    X(webkit_uri_scheme_request_finish_error)                      \
    X(webkit_navigation_policy_decision_get_navigation_action)     \
    X(webkit_navigation_action_get_request)                        \
    X(webkit_navigation_action_get_navigation_type)                \
    X(webkit_navigation_action_is_user_gesture)                    \
    X(webkit_navigation_action_is_redirect)                        \
    X(webkit_policy_decision_use)                                  \
    X(webkit_policy_decision_ignore)                               \
    X(webkit_uri_request_new)                                      \
    X(webkit_uri_request_get_uri)                                  \
    X(webkit_settings_set_enable_javascript_markup)                \
    X(webkit_web_view_new)                                         \
    X(webkit_web_view_get_settings)                                \
    X(webkit_web_view_get_uri)                                     \
    X(webkit_web_view_load_html)                                   \
    X(webkit_web_view_load_request)                                \
    X(webkit_web_view_stop_loading)                                \
    X(webkit_web_view_reload)                                      \
    X(webkit_web_view_go_back)                                     \
    X(webkit_web_view_can_go_back)                                 \
    X(webkit_web_view_evaluate_javascript)                         \
    X(webkit_web_view_evaluate_javascript_finish)                  \
    X(webkit_web_view_terminate_web_process)                       \
    X(webkit_web_view_download_uri)                                \
    X(webkit_website_policies_get_type)                            \
    X(webkit_file_chooser_request_cancel)                          \
    X(webkit_user_script_new)                                      \
    X(webkit_user_script_unref)                                    \
    X(webkit_web_view_get_user_content_manager)                    \
    X(webkit_user_content_manager_add_script)                      \
    X(jsc_value_is_undefined)                                      \
    X(jsc_value_is_null)                                           \
    X(jsc_value_to_string)

struct WebKitLibrary {
#define KESTREL_WEBKIT_MEMBER(name) decltype(&::name) name = nullptr;
    KESTREL_WEBKIT_FUNCTIONS(KESTREL_WEBKIT_MEMBER)
#undef KESTREL_WEBKIT_MEMBER

    // The library's file name (the runtime package's soname).
    static constexpr const char* fileName = "libwebkitgtk-6.0.so.4";

    // Loads the library and resolves every function on the first call (the
    // one attempt of the process); later calls answer the same. Any thread
    // may call it (the warm-up loads on a thread of its own); a call made
    // while another thread loads waits for that load. Null when
    // the library or one of its functions is missing: `reason` (when given)
    // then says why, and the first failure logged one line.
    static const WebKitLibrary* load(std::string* reason = nullptr);

    // For tests, before the first load: the file to load in place of
    // `fileName` (a missing one shows the engine without WebKit). False,
    // and nothing changes, once loading was tried.
    static bool setFileNameForTesting(std::string name);
};

}  // namespace ui
