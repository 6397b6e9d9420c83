#pragma once
// BCProbes: the picture and measuring modes of kestrel-news, which its
// tests, scripts/run-app.sh and bench/news ask for through the environment;
// main() runs the application unless one is asked.
//
// With KESTREL_SCREENSHOT_DIR set it writes first.png at its first drawn
// frame and home.png once the instances are listed and the home pager shows
// its first articles, then ends by itself (status 0; 3 when the home pager
// did not show within 90 seconds, its picture written all the same). With
// no display it draws headless, which needs KESTREL_SCREENSHOT_DIR.
//
// KESTREL_BENCH_REPORT=article (bench/news, in a window): once the home
// pager shows its first articles, taps the first row of the list and
// prints "article-first-ms N", the milliseconds from the tap to the
// article's text shown (its page loaded, its body's text laid out, and one
// more round trip to the page's process, which draws meanwhile); then back
// to the list, taps the first row again and prints "article-next-ms N";
// then back to the list, ten seconds later prints "at-rest" and (with
// KESTREL_BENCH_HOLD=1, while the benchmark reads the processes' memory,
// until its standard input ends) ends. With KESTREL_BENCH_PAGE_DIR set, the
// first article's page is written there (page.html, page.url) for the
// benchmark's bare web view.
//
// KESTREL_BENCH_REPORT=frames (in a window): once the home pager shows,
// scrolls its list in 120 steps of 8 points, each waiting for the frame
// that shows it, then turns the side menu open and closed 5 times, and
// prints "scroll-fps S menu-fps M" (the frames handed to the display per
// second of each); then ends.

#include <optional>
#include <string>

class BCAppDelegate;
namespace ui {
class Application;
class HeadlessHost;
class WindowHost;
}  // namespace ui

class BCProbes {
public:
    // Reads KESTREL_SCREENSHOT_DIR and KESTREL_BENCH_REPORT.
    BCProbes();

    // Makes the pictures' folder; the status to end with when it cannot be
    // made.
    std::optional<int> prepare() const;
    // Whether pictures are asked for: without a display the program then
    // draws headless.
    bool takesPictures() const { return !screenshotDir_.empty(); }
    // Once launched, in `windowHost` or else `headlessHost`: runs the report
    // or the pictures asked for and answers the program's status; nothing
    // when the application is to run.
    std::optional<int> run(const BCAppDelegate& delegate, ui::Application& application, ui::WindowHost* windowHost,
                           ui::HeadlessHost* headlessHost) const;

private:
    std::string screenshotDir_;
    std::string report_;
};
