#pragma once
// Test drivers for text input and web views, through the headless host
// (free functions beside HeadlessHost's own typeText and pressReturn):
//
//   ui::testing::typeInto(host, *field, "abc");           // tap the field, then type
//   ui::testing::pressClearButton(host, *field);          // a tap on its clear button
//   ui::testing::followWebLink(*webView, url);            // the page's user follows a link
//   ui::testing::recordingEngine(*webView).setScriptResult("document.title", "Home");

#include <string_view>

#include "platform/core/formats/URL.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/web/WebView.h"

namespace ui {
class SearchBar;
class TextField;
}  // namespace ui

namespace ui::testing {

// Taps `field` (it begins editing when it can) and types `text` into the key
// window's first responder, one character at a time. Answers whether the
// field was editing when the text was typed.
bool typeInto(HeadlessHost& host, TextField& field, std::string_view text);
// Taps the centre of the field's clear button; false when it shows none.
bool pressClearButton(HeadlessHost& host, TextField& field);
// Taps the search bar's cancel button; false when it shows none.
bool pressCancelButton(HeadlessHost& host, SearchBar& searchBar);

// The recording engine of `webView` (a programming error under another engine).
RecordingWebViewEngine& recordingEngine(WebView& webView);
// The page's user follows a link to `url`: the delegate is asked, and the
// page loads it only when allowed. Answers whether it loads.
bool followWebLink(WebView& webView, const core::URL& url,
                   WebViewNavigationType type = WebViewNavigationType::LinkClicked);

}  // namespace ui::testing
