#!/usr/bin/env bash
# A bounded fuzz run of every target: builds the fuzz preset (build-fuzz/), seeds each target's corpus
# from the shipped assets and the fixtures, and runs each fuzzer for SECONDS (default 60), JOBS at a
# time (default 2). Exits non-zero when a fuzzer finds an input that breaks its reader; the input is
# left in build-fuzz/crashes/<target>/ and the message says where to keep it as a regression input.
#
#     fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-60}"
shift || true
JOBS="${FUZZ_JOBS:-2}"
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
    mapfile -t TARGETS < <(sed -n 's/^ *{"\([a-z]*\)", &Run[A-Za-z]*, ".*"},$/\1/p' fuzz/FuzzTargets.cpp)
fi

tools/setup.sh --packages-only
tools/install-packages.sh clang libclang-rt-dev
cmake --preset fuzz >/dev/null # again each time: a changed preset takes effect
cmake --build --preset fuzz -- -j"${BUILD_JOBS:-$(nproc)}"

# The seed folders of each target, read from its line in fuzz/FuzzTargets.cpp (the one list).
seeds_of() {
    local folders
    folders=$(sed -n "s/^ *{\"$1\", &[A-Za-z]*, \"\(.*\)\"},\$/\1/p" fuzz/FuzzTargets.cpp)
    if [ -z "$folders" ]; then
        echo "fuzz/run.sh: no target named $1" >&2
        return 2
    fi
    echo "$folders"
}

run_one() {
    local target="$1"
    local corpus="build-fuzz/corpus/$target" crashes="build-fuzz/crashes/$target"
    mkdir -p "$corpus" "$crashes"
    local seeds
    seeds=$(seeds_of "$target") || return 2
    # shellcheck disable=SC2086
    find $seeds fuzz/regressions/"$target" -type f -exec cp -n {} "$corpus/" \; 2>/dev/null || true
    # The largest shipped file (a skeleton) is 250 KB; mutations need far less to reach every branch.
    if ! build-fuzz/fuzz/fuzz_"$target" "$corpus" -dict=fuzz/json.dict -max_total_time="$SECONDS_EACH" \
        -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$crashes/" > "build-fuzz/fuzz-$target.log" 2>&1; then
        echo "fuzz_$target: FOUND A FAULT (log build-fuzz/fuzz-$target.log):"
        grep -E "ERROR|fuzz target|SUMMARY|Test unit written" "build-fuzz/fuzz-$target.log" | head -n 8
        echo "  keep the input as a regression test: copy it into fuzz/regressions/$target/, fix the reader"
        return 1
    fi
    echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' "build-fuzz/fuzz-$target.log" | awk '{print $2}') runs in ${SECONDS_EACH} s, no fault"
}
export -f run_one seeds_of
export SECONDS_EACH

printf '%s\n' "${TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {}
