# What the scripts that drive the windows under Wine share: a display of
# their own, a fresh Wine prefix on it, waiting, the trace, windows found by
# title, keys and screenshots. Sourced after scripts/windows-env.sh; the
# sourcing script sets $out (where its screenshots go) and $trace (the trace
# the program writes, once it is known).

# Whether the script already runs on a display of its own.
kx_on_own_display() { [ -n "${KX_OWN_DISPLAY:-}" ]; }

# Runs the script again on a display of its own, of size $1 (WIDTHxHEIGHT),
# found free by xvfb-run: kx_run_on_own_display 1280x1024 "$0" "$@".
kx_run_on_own_display() {
    local screen=$1
    shift
    exec xvfb-run -a -s "-screen 0 ${screen}x24" env KX_OWN_DISPLAY=1 "$@"
}

# Ends the script as failed: what failed, the trace's last lines and the screen.
fail() {
    echo "$(basename "$0"): FAILED: $*" >&2
    [ -f "${trace:-}" ] && { echo "--- the trace's last lines:" >&2; tail -n 15 "$trace" >&2; }
    import -window root "$out/failed.png" 2>/dev/null && echo "screen at the failure: $out/failed.png" >&2
    exit 1
}

# $out made afresh, with a Wine prefix of its own in it, booted; Wine's
# processes end with the script.
kx_fresh_wine() {
    rm -rf "$out"
    mkdir -p "$out"
    kx_wine_prefix "$PWD/$out/wineprefix"
    export LANG=C.UTF-8 # the command line reaches Wine as UTF-8
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    wineboot -i >/dev/null 2>&1
    wineserver -w
}

# Waits up to $2 seconds (default 20) for the command $1 to succeed.
wait_for() {
    local i
    for ((i = 0; i < ${2:-20} * 10; i++)); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

# Whether the trace has the line $1, and how many times.
has() { grep -qF -- "$1" "$trace"; }
count() { grep -cF -- "$1" "$trace" || true; }

# The visible window titled $1; none found: empty.
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }

# Sends keys to the window titled $1, which gets the focus first. What they
# do is waited for by the step that follows.
keys() {
    local w
    w=$(window "$1")
    [ -n "$w" ] || fail "no window \"$1\""
    xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w"
    shift
    xdotool key --delay 250 "$@"
}

# Sends keys to the window that has the focus (on Wine's desktop, where a
# window cannot be activated from outside), and gives them half a second.
focused_keys() {
    xdotool key --delay 250 "$@"
    sleep 0.5
}

# Types the text $1 into the window that has the focus, as a barcode
# scanner types it, and gives it a moment.
focused_type() {
    xdotool type --delay 60 -- "$1"
    sleep 0.3
}

# Tab pressed $1 times, for keys(); with $2 "shift+", backwards.
tabs() { local i; for ((i = 0; i < $1; i++)); do printf '%s ' "${2:-}Tab"; done; }

# The window titled $1 into the file $2 (in $out), first moved to the
# screen's left edge at height $3, so that a window wider than what is left
# of the screen right of its place is taken whole, and two windows taken at
# different heights do not cover each other.
shot() {
    local w
    w=$(window "$1")
    xdotool windowmove --sync "$w" 0 "$3" 2>/dev/null || xdotool windowmove "$w" 0 "$3"
    wait_for "xdotool getwindowgeometry $w | grep -q 'Position: [0-9]*,$3'" 5 || true
    import -window "$w" "$out/$2"
}

# The part $2 (WIDTHxHEIGHT+X+Y) of the screen into the file $1 (in $out).
screen_shot() { import -window root -crop "$2" "$out/$1"; }
