# Shared by the tests that run the real program on an X server from a folder it cannot write
# (tests/readonly-folder-test, tests/package-test). Sourced; the caller has set -euo pipefail,
# defines fail() and xwin(), and calls cleanup_program_run from its exit trap.

readonly_undo=()
sim_pid=
program_pid=

still_writable() {
    if [[ -d $1 ]]; then
        touch "$1/.written" 2>/dev/null && rm -f "$1/.written"
    else
        # Opening a file to append to it changes neither its bytes nor its time.
        (: >>"$1") 2>/dev/null
    fi
}

# Makes each path read-only, root included: immutable (chattr +i) where the file system has the
# flag, a read-only bind mount over a folder where it has not; for a user other than root the
# permission bits do. Exits 77 (skipped) when a path stays writable.
make_read_only() {
    local path
    for path in "$@"; do
        if [[ $(id -u) -ne 0 ]]; then
            chmod a-w "$path" && readonly_undo+=("chmod u+w $(printf %q "$path")")
        elif chattr +i "$path" 2>/dev/null; then
            readonly_undo+=("chattr -i $(printf %q "$path")")
        elif [[ -d $path ]] && mount --bind -o ro "$path" "$path" 2>/dev/null; then
            readonly_undo+=("umount $(printf %q "$path")")
        fi
        if still_writable "$path"; then
            echo "SKIP: cannot make $path read-only here (chattr +i, mount --bind -o ro or permission bits)"
            exit 77
        fi
    done
}

# Starts the draw-chart simulator with draws that stay as they are during the test; sets host.
start_simulator() {
    local simulator=$1 out=$2
    "$simulator" --interval-ms 3600000 >"$out" &
    sim_pid=$!
    host=
    for _ in $(seq 100); do
        host=$(head -n 1 "$out" 2>/dev/null || true)
        [[ -n $host ]] && break
        sleep 0.1
    done
    [[ $host =~ ^127\.0\.0\.1:[0-9]+$ ]] || fail "the draw-chart simulator did not start"
}

stop_simulator() {
    if [[ -n $sim_pid ]]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
        sim_pid=
    fi
}

# Starts the program, waits for its start-up note (after the download, the grid's reload and the
# plans), dismisses it and runs "$@" (a check of the window, may be empty), then closes the
# program with OK and checks that it ended with exit code 0 within $program_exit_wait seconds
# (10 unless the caller sets it).
run_program_once() {
    local program=$1 log=$2
    shift 2
    "$program" >"$log" 2>&1 &
    program_pid=$!
    local main box question
    main=$(xwin wait "云鹊重庆时时彩二星 V2.0  算号通" "云鹊重庆时时彩二星 V2.0  算号通正在更新彩票数据！")
    box=$(xwin wait-dialog "$main")
    xwin key "$box" Return
    xwin gone "$box"
    "$@"
    xwin close "$main"
    question=$(xwin wait-dialog "$main")
    xwin key "$question" Return
    local code=0
    local wait_s=${program_exit_wait:-10}
    for _ in $(seq $((wait_s * 10))); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$program_pid" 2>/dev/null && fail "the program is still running $wait_s s after OK"
    wait "$program_pid" || code=$?
    program_pid=
    [[ $code -eq 0 ]] || fail "the program ended with exit code $code; its output: $(cat "$log")"
}

# The bytes' hash and the modification time of each file, one line each.
file_states() {
    local path
    for path in "$@"; do
        echo "$(sha256sum <"$path" | cut -d' ' -f1) $(stat -c %Y.%y "$path") $path"
    done
}

cleanup_program_run() {
    if [[ -n $program_pid ]]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    stop_simulator
    local i
    for ((i = ${#readonly_undo[@]} - 1; i >= 0; i--)); do
        eval "${readonly_undo[i]}" || true
    done
    readonly_undo=()
}
