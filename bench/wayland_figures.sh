#!/usr/bin/env bash
# The clipboard figures of both display drivers on one compositor, side by side: the real
# zelbrim with --display=wayland (data control) and --display=x11 (through the compositor's
# XWayland), fed by zelbrim_clip_source, a data-control owner that prints when it set each
# copy and when a reader asked for it.
#
#   copy to capture   set_selection sent by the owner -> the owner's send event for that copy,
#                     which zelbrim's read produces (Wayland: zelbrim's receive; X11: the
#                     bridge's, for zelbrim's conversion); what remains is the pipe and, for
#                     X11, the bridge's answer to zelbrim. 100 copies of 100 B, 50 ms apart.
#   pace              N distinct copies MS apart, then SIGTERM: the copies in the saved stack.
#   RSS               VmRSS after the start, and after the 100 copies above.
#   idle wake-ups     over 60 s with nothing to do: context switches (perf, or /proc when perf
#                     cannot count) and poll calls (perf), per minute.
#
# It needs a compositor with data control and XWayland, as scripts/test's wayland stage
# starts one: WAYLAND_DISPLAY and DISPLAY set, nothing else using the clipboard. A Release
# build is the one worth measuring:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELBRIM_TESTS=ON
#   cmake --build build/release --target zelbrim zelbrim_clip_source
#   bench/wayland_figures.sh [BUILD_DIR] [IDLE_SECONDS]
# PACES="5 1" measures those paces only; FIGURES_KEEP=DIR keeps the owners' logs and the homes.
# Not part of ctest: it takes a few minutes and its figures are the machine's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
idle=${2:-60}
zelbrim=$build/zelbrim
source_bin=$build/zelbrim_clip_source
read -ra paces <<<"${PACES:-20 10 5 2 1 0.5 0.2 0}"
copies=100 # below the stack's 200 items

for f in "$zelbrim" "$source_bin"; do
  [ -x "$f" ] || { echo "wayland_figures: no $f: build it first" >&2; exit 1; }
done
if [ -z "${WAYLAND_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "wayland_figures: needs WAYLAND_DISPLAY and DISPLAY (a compositor with XWayland)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/wayland-figures.XXXXXX)
zpid="" spids=()
cleanup() {
  for p in $zpid "${spids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "${FIGURES_KEEP:-}" ]; then
    mkdir -p "$FIGURES_KEEP" && cp -r "$work"/. "$FIGURES_KEEP"/
  fi
  rm -rf "$work"
}
trap cleanup EXIT

now_ms() { date +%s%3N; }

# Starts zelbrim with DRIVER in a home of its own, HOME_DIR.
start_zelbrim() {
  local driver=$1 home=$2
  mkdir -p "$home/data"
  HOME=$home XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
    "$zelbrim" --display="$driver" 2>"$home/stderr" &
  zpid=$!
}

# Ends zelbrim as the session's end does; it saves its stack.
stop_zelbrim() {
  kill -TERM "$zpid"
  wait "$zpid" || echo "wayland_figures: zelbrim ended with $?" >&2
  zpid=""
}

# Starts an owner: TAG, N copies, MS apart, into OUT.
start_source() {
  "$source_bin" timed "$1" "$2" "$3" 100 >"$4" 2>>"$work/source.stderr" &
  spids+=($!)
}

stop_sources() {
  for p in "${spids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  spids=()
}

# Waits until FILE has COUNT lines matching PATTERN, at most SECONDS; whether it came.
wait_lines() {
  local file=$1 pattern=$2 count=$3 end=$(($(now_ms) + $4 * 1000))
  while [ "$(grep -c "$pattern" "$file" 2>/dev/null || true)" -lt "$count" ]; do
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.02
  done
}

# Waits until zelbrim reads from an owner: it has started and captures.
wait_capturing() {
  local i
  for i in $(seq 40); do
    start_source "ready$i" 1 0 "$work/ready.out"
    wait_lines "$work/ready.out" '^send ' 1 1 && return 0
  done
  echo "wayland_figures: zelbrim never read the clipboard" >&2
  cat "$1/stderr" >&2
  return 1
}

# Waits until OUT has told every copy set and its reads have stopped coming for a second.
wait_settled() {
  local out=$1 n=$2 last=-1 seen
  wait_lines "$out" '^set ' "$n" 60 || echo "wayland_figures: the owner did not make all copies" >&2
  while seen=$(grep -c '^send ' "$out" || true); [ "$seen" != "$last" ]; do
    last=$seen
    sleep 1
  done
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# Context switches of every thread of PID so far.
switches() {
  cat /proc/"$1"/task/*/status | awk '/ctxt_switches:/ { n += $2 } END { print n }'
}

# "SWITCHES POLLS" of PID over SECONDS of idleness, per minute ("-" where not counted).
idle_wakeups() {
  local pid=$1 seconds=$2 before after csv ctx polls
  before=$(switches "$pid")
  csv=$work/perf.csv
  if perf stat -x, -o "$csv" -e context-switches -e 'syscalls:sys_enter_poll' \
    -e 'syscalls:sys_enter_ppoll' -e 'syscalls:sys_enter_epoll_wait' \
    -e 'syscalls:sys_enter_epoll_pwait' -e 'syscalls:sys_enter_pselect6' \
    -p "$pid" -- sleep "$seconds" >/dev/null 2>&1; then
    ctx=$(awk -F, '$3 == "context-switches" && $1 ~ /^[0-9]+$/ { print $1 }' "$csv")
    polls=$(awk -F, '$3 ~ /^syscalls:/ && $1 ~ /^[0-9]+$/ { n += $1; c = 1 } END { if (c) print n }' "$csv")
  else
    sleep "$seconds"
  fi
  after=$(switches "$pid")
  ctx=${ctx:-$((after - before))}
  awk -v c="$ctx" -v p="${polls:--}" -v s="$seconds" \
    'BEGIN { printf "%.0f %s\n", c * 60 / s, p == "-" ? "-" : sprintf("%.0f", p * 60 / s) }'
}

# Copy-to-capture of OUT in microseconds: "MEDIAN P90 MAX READ", READ the copies read.
latency() {
  awk '$1 == "set" { set[$2] = $3 }
       $1 == "send" && !($2 in first) { first[$2] = 1; print $3 - set[$2] }' "$1" | sort -n |
    awk '{ d[++n] = $1 }
         END {
           if (n == 0) { print "- - - 0"; exit }
           printf "%d %d %d %d\n", d[int((n + 1) / 2)], d[int(n * 0.9 + 0.5)], d[n], n
         }'
}

# Of the copies TAG 1..N, those in the saved stack of HOME_DIR: "KEPT IN_ORDER".
kept() {
  local file=$1/data/zelvanes/Zelbrim.dat tag=$2
  [ -f "$file" ] || { echo "0 no-data-file"; return; }
  # Each text follows its record's header and ends with a NUL; newest first.
  tr '\0' '\n' <"$file" | grep -a "^$tag [0-9]* " | awk '{ print $2 }' | tac |
    awk '{ if ($1 <= last) bad = 1; last = $1; n++ }
         END { printf "%d %s\n", n, bad ? "out-of-order" : "yes" }'
}

# How many of the copies of OUT were asked for.
read_copies() {
  awk '$1 == "send" && !($2 in seen) { seen[$2] = 1; n++ } END { print n + 0 }' "$1"
}

# The time the owner took for its copies, in ms: the pace it kept.
span_ms() {
  awk '$1 == "set" { if (!f) f = $3; l = $3 } END { printf "%.1f", (l - f) / 1000 }' "$1"
}

declare -A fig
for driver in wayland x11; do
  echo "wayland_figures: $driver: start, ${idle} s idle, 100 copies" >&2
  home=$work/$driver
  start_zelbrim "$driver" "$home"
  # What the start costs, once it has settled.
  sleep 3
  kill -0 "$zpid" 2>/dev/null || { cat "$home/stderr" >&2; exit 1; }
  fig[$driver.rss0]=$(rss_kb "$zpid")
  read -r fig[$driver.ctx] fig[$driver.polls] < <(idle_wakeups "$zpid" "$idle")
  wait_capturing "$home"
  start_source lat "$copies" 50 "$work/$driver.lat"
  wait_settled "$work/$driver.lat" "$copies"
  fig[$driver.rss1]=$(rss_kb "$zpid")
  read -r fig[$driver.med] fig[$driver.p90] fig[$driver.max] fig[$driver.read] \
    < <(latency "$work/$driver.lat")
  stop_zelbrim
  stop_sources
  read -r fig[$driver.latkept] _ < <(kept "$home" lat)
  if [ -s "$home/stderr" ]; then
    echo "wayland_figures: $driver wrote:" >&2
    cat "$home/stderr" >&2
  fi

  for pace in "${paces[@]}"; do
    echo "wayland_figures: $driver: $copies copies $pace ms apart" >&2
    home=$work/$driver-$pace
    start_zelbrim "$driver" "$home"
    wait_capturing "$home"
    out=$work/$driver-$pace.out
    start_source pace "$copies" "$pace" "$out"
    wait_settled "$out" "$copies"
    stop_zelbrim
    stop_sources
    read -r kept_n order < <(kept "$home" pace)
    fig[$driver.pace$pace]="$kept_n/$copies"
    if [ "$order" != yes ]; then fig[$driver.pace$pace]+=" $order"; fi
    fig[$driver.span$pace]=$(span_ms "$out")
    fig[$driver.reads$pace]=$(read_copies "$out")
  done
done

row() { printf '%-44s %-18s %-18s\n' "$@"; }
echo
row "" "--display=wayland" "--display=x11"
row "copy to capture, 100 B, median (us)" "${fig[wayland.med]}" "${fig[x11.med]}"
row "  90th percentile / max (us)" "${fig[wayland.p90]} / ${fig[wayland.max]}" \
  "${fig[x11.p90]} / ${fig[x11.max]}"
row "  copies read / kept in the stack" "${fig[wayland.read]} / ${fig[wayland.latkept]}" \
  "${fig[x11.read]} / ${fig[x11.latkept]}"
for pace in "${paces[@]}"; do
  row "$copies copies ${pace} ms apart: kept (owner ms)" \
    "${fig[wayland.pace$pace]} (${fig[wayland.span$pace]})" \
    "${fig[x11.pace$pace]} (${fig[x11.span$pace]})"
  row "  copies read (a send reached the owner)" "${fig[wayland.reads$pace]}" "${fig[x11.reads$pace]}"
done
row "RSS after start (kB)" "${fig[wayland.rss0]}" "${fig[x11.rss0]}"
row "RSS after 100 captures (kB)" "${fig[wayland.rss1]}" "${fig[x11.rss1]}"
row "idle context switches per minute" "${fig[wayland.ctx]}" "${fig[x11.ctx]}"
row "idle poll calls per minute" "${fig[wayland.polls]}" "${fig[x11.polls]}"
