#pragma once
// KRProbes: the measuring and picture modes of kestrel-radio, which the
// benchmarks (bench/app), the smoke test and scripts/run-app.sh ask for
// through the environment; main() runs the application unless one is asked.
//
//   KESTREL_SCREENSHOT_DIR=FOLDER
//       writes FOLDER/first.png at the first drawn frame and FOLDER/home.png
//       once the listing is done and the home screen shows (its launch
//       interstitial closed first, as a person closes it), then ends (status
//       3 when the home screen did not show within KESTREL_SCREENSHOT_WAIT
//       seconds, 60 by default; home.png then shows what was there);
//   KESTREL_BENCH_REPORT=first-frame
//       prints "first-frame-at-ms N" (the boot-time clock, in ms) once the
//       first frame (whatever it shows: the loading screen of a first
//       launch) has been handed to the display, then ends;
//   KESTREL_BENCH_REPORT=first-frame:panel
//       the same for the first frame that shows the side panel (a launch
//       with stored lists) or, with --empty-window, the empty window;
//   KESTREL_BENCH_REPORT=rss:SECONDS
//       plays the first radio once the home screen shows and prints
//       "rss-kb N playing 0|1" (VmRSS) SECONDS after it started playing,
//       then (with KESTREL_BENCH_HOLD=1, while the benchmark reads its
//       processes' memory, until its standard input ends) ends;
//   KESTREL_BENCH_REPORT=turns:SECONDS
//       prints "running" as soon as it is the running instance; once the
//       home screen shows, no listing runs and the radio store neither
//       fetches over turns nor saves, and SECONDS more, prints
//       "longest-turn-ms W processor-ms P radios N" (the longest turn of the
//       main loop since the start, launch included, in wall and in the main
//       thread's processor time; the radios listed), then ends;
//   KESTREL_BENCH_REPORT=hand-over
//       a second launch for the benchmark: hands its arguments to the
//       running instance as any second launch does, but ends at once (status
//       4) rather than run when there is none.
//
// `kestrel-radio --empty-window` draws an empty window (the floor of the
// start-up benchmark).

#include <memory>
#include <optional>
#include <string>

class KRApplicationRunner;

class KRProbes {
public:
    // Reads KESTREL_BENCH_REPORT.
    KRProbes();
    ~KRProbes();

    // --empty-window: the window alone, until it closes, or until its first
    // frame when a first-frame report is asked; the program's status.
    int runEmptyWindow() const;
    // Once the program is the running instance: the status to end with at
    // once (the hand-over benchmark), if any.
    std::optional<int> becameRunningInstance() const;
    // Just before the launch: starts watching the main loop's turns when
    // they are reported, so that the launch counts as the first turn.
    void willLaunch();
    // Once launched: runs the report or the pictures asked for and answers
    // the program's status; nothing when the application is to run.
    std::optional<int> run(KRApplicationRunner& runner);

private:
    class TurnWatch;
    std::string report_;
    std::unique_ptr<TurnWatch> turns_;
};
