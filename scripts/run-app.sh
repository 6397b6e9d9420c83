#!/usr/bin/env bash
# Builds an application and the development server, and runs the application
# against it.
#
#   bash scripts/run-app.sh            # Kestrel Radio (build/radio/app/kestrel-radio)
#   bash scripts/run-app.sh news       # the news kit's own application (build/news/app/kestrel-news)
#
# Only what runs is built: the program, the development server and the
# libraries and resources they use (no test, no benchmark; scripts/build.sh
# builds everything). It starts tools/devserver on 127.0.0.1:8642, or on a
# free loopback port when that one is taken, and runs the program against it
# (KESTREL_SITE_BASE_URL, KESTREL_MEDIA_BASE_URL and
# KESTREL_ADSERVER_BASE_URL, read by the program at start):
#   - with a display (DISPLAY or WAYLAND_DISPLAY set): in a window, until the
#     window is closed or Ctrl-C;
#   - without one: under `xvfb-run -a` for a few seconds, with
#     KESTREL_SCREENSHOT_DIR set: the program writes first.png (its first
#     drawn frame) and home.png (the home screen once the listing is done)
#     into the folder this script names, then ends by itself.
# The program's diagnostic lines (what it logs) go to a log file, and the
# server's to another, in <build>/run-app-logs/ (named at start, kept after
# the run); when the program fails, its last lines are shown.
# Either way the program and the server it started end with this script
# (closing the window, Ctrl-C or a failure): no process is left behind. Each
# run has a fresh home of its own (stores and settings, removed at the end),
# so the application starts as at its first launch.
# Settings: those of scripts/build.sh; KESTREL_SCREENSHOT_DIR chooses the
# folder of the pictures (by default <build>/run-app-screenshots/<app>).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

APP="${1:-radio}"
BUILD_DIR="${KESTREL_BUILD_DIR:-build}"
case "$APP" in
  radio) TARGET=kestrel-radio PROGRAM="$BUILD_DIR/radio/app/kestrel-radio" ;;
  news) TARGET=kestrel-news PROGRAM="$BUILD_DIR/news/app/kestrel-news" ;;
  -h | --help)
    sed -n '2,28p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "run-app.sh: the application is radio (the default) or news, not '$APP'" >&2
    exit 2
    ;;
esac
if [ "$#" -gt 1 ]; then
  echo "run-app.sh: one argument at most (radio or news)" >&2
  exit 2
fi

KESTREL_TARGETS="$TARGET devserver" bash scripts/build.sh

SERVER="$BUILD_DIR/tools/devserver/devserver"
if [ ! -x "$PROGRAM" ]; then
  echo "run-app.sh: $PROGRAM was not built (this checkout has no such application yet)" >&2
  exit 1
fi

server_pid=""
app_pid=""
work="$(mktemp -d)"
stop_all() {
  # The application first (it may still talk to the server), then the server.
  # It runs in a process group of its own (setsid), with everything it
  # started (xvfb-run's X server, the web engine's processes): end the group.
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill -TERM -- "-$app_pid" 2>/dev/null || kill -TERM "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$app_pid" 2>/dev/null || true
  fi
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

LOGS="$BUILD_DIR/run-app-logs"
mkdir -p "$LOGS"
LOGS="$(cd "$LOGS" && pwd)"
APP_LOG="$LOGS/$APP.log"
SERVER_LOG="$LOGS/devserver.log"
: >"$APP_LOG"

# The development server on its usual port, where the addresses the string
# tables name reach it, else on a free one; it prints the port it took.
start_server() {
  "$SERVER" --port "$1" >"$SERVER_LOG" 2>&1 &
  server_pid=$!
  port=""
  for _ in $(seq 100); do
    port="$(sed -n 's#^devserver: serving .* on http://127\.0\.0\.1:\([0-9][0-9]*\)$#\1#p' "$SERVER_LOG")"
    [ -n "$port" ] && return 0
    if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  return 1
}
if ! start_server 8642 && ! start_server 0; then
  echo "run-app.sh: the development server did not start:" >&2
  cat "$SERVER_LOG" >&2
  exit 1
fi
BASE="http://127.0.0.1:$port"
echo "==> development server on $BASE (its log: $SERVER_LOG)"
echo "==> the application's diagnostic lines go to $APP_LOG"
# On failure, the last lines of the program's log say what happened.
show_log_tail() {
  echo "run-app.sh: the last lines of $APP_LOG:" >&2
  tail -n 15 "$APP_LOG" | sed 's/^/    /' >&2
}
export KESTREL_SITE_BASE_URL="$BASE" KESTREL_MEDIA_BASE_URL="$BASE" KESTREL_ADSERVER_BASE_URL="$BASE"
# A home of its own for each run (stores, settings, caches): the server's
# port changes from run to run, and the stored radios name it. The
# application starts as at its first launch: loading, listing, home.
mkdir -p "$work/home/config" "$work/home/cache" "$work/home/data"
export XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" XDG_DATA_HOME="$work/home/data"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "==> $PROGRAM (close the window or press Ctrl-C to end)"
  setsid "$PROGRAM" >>"$APP_LOG" 2>&1 &
  app_pid=$!
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  if [ "$status" -ne 0 ]; then
    echo "run-app.sh: $PROGRAM failed (status $status)" >&2
    show_log_tail
  fi
  exit "$status"
fi

SHOTS="${KESTREL_SCREENSHOT_DIR:-$BUILD_DIR/run-app-screenshots/$APP}"
mkdir -p "$SHOTS"
SHOTS="$(cd "$SHOTS" && pwd)"
rm -f "$SHOTS/first.png" "$SHOTS/home.png"
echo "==> no display: $PROGRAM runs under xvfb-run for a few seconds"
echo "    its pictures go to $SHOTS (first.png, home.png)"
# GTK without GL under Xvfb (software GL costs a second and 60 MB), no sound.
KESTREL_SCREENSHOT_DIR="$SHOTS" GSK_RENDERER=cairo GDK_DEBUG=gl-disable GTK_A11Y=none \
  KESTREL_AUDIO_SINK="${KESTREL_AUDIO_SINK:-fakesink sync=true}" \
  setsid xvfb-run -a "$PROGRAM" >>"$APP_LOG" 2>&1 &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=""
if [ "$status" -eq 3 ]; then
  echo "run-app.sh: the home screen did not show in time; the pictures show what was there" >&2
  show_log_tail
elif [ "$status" -ne 0 ]; then
  echo "run-app.sh: $PROGRAM failed (status $status)" >&2
  show_log_tail
  exit "$status"
fi
for picture in first.png home.png; do
  [ -f "$SHOTS/$picture" ] && echo "Wrote $SHOTS/$picture"
done
exit "$status"
