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
    TARGETS=(json level template skeleton input campaign achievements record)
fi

if [ ! -f build-fuzz/build.ninja ]; then
    cmake --preset fuzz >/dev/null
fi
cmake --build --preset fuzz -- -j"${BUILD_JOBS:-$(nproc)}"

# The seed folders of each target, as fuzz/FuzzTargets.cpp lists them.
seeds_of() {
    case "$1" in
    json) echo "assets tests/fixtures/json" ;;
    level) echo "assets/Levels tests/fixtures/levels bench/data/Levels docs/examples" ;;
    template) echo "assets/Units assets/Effects assets/Fixtures assets/Layouts tests/fixtures/templates" ;;
    skeleton) echo "assets/Skeletons tests/fixtures/skeletons" ;;
    input) echo "fuzz/seeds/input" ;;
    campaign) echo "tests/fixtures/campaign" ;;
    achievements) echo "tests/fixtures/economy" ;;
    record) echo "fuzz/seeds/record tests/fixtures/campaign" ;;
    *) echo "fuzz/run.sh: no target named $1" >&2; exit 2 ;;
    esac
}

run_one() {
    local target="$1"
    local corpus="build-fuzz/corpus/$target" crashes="build-fuzz/crashes/$target"
    mkdir -p "$corpus" "$crashes"
    # shellcheck disable=SC2046
    find $(seeds_of "$target") fuzz/regressions/"$target" -type f 2>/dev/null -exec cp -n {} "$corpus/" \; || true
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
