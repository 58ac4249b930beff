#!/bin/bash
# Veld against LÖVE 11.4 on LÖVE's own ground: the same scenes (bench/love/scenes.lua) drawn by
# both at 960 x 640 under one Xvfb, vsync off, each side in its own process, in interleaved rounds
# (each round runs every figure on both sides, the side that goes first alternating); the medians
# of the rounds are compared, each ratio beside its goal. Only the ratios mean anything on a shared
# machine.
#
# Veld's frame time is taken from its --trace (frame start to frame start, as LÖVE's is taken
# from love.update to love.update): under --virtual-time the game's clock is not the wall's. A
# function scheduled while the game starts first runs in the second frame, so the script's frame k
# is veld-sim's frame k + 1.
# usage: love.sh VELD_SIM          (LOVE_ROUNDS=N sets the rounds, 7 by default)
set -u
sim=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
rounds=${LOVE_ROUNDS:-7}

command -v love >/dev/null || { echo "love     LÖVE is not installed (scripts/deps.sh bench)"; exit 0; }
# One X server of our own for the whole run, whatever display the caller has.
if [ -z "${LOVE_BENCH_XVFB:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "love     xvfb-run is not installed (scripts/deps.sh bench)"; exit 0; }
    LOVE_BENCH_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/veld/script" "$work/love" "$work/writable"
cp "$here/love/scenes.lua" "$here/love/veld/script/app.lua" "$work/veld/script/"
cp "$here/love/scenes.lua" "$here/love/love/main.lua" "$here/love/love/conf.lua" "$work/love/"
python3 "$here/love/make_sheet.py" "$work/veld" && cp "$work/veld/sheet.png" "$work/love/"
export XDG_DATA_HOME="$work/writable" # LÖVE's save folder
warmup=10
frames_of() { [ "$1" = sprites10000 ] && echo 40 || echo 100; }

# Each run appends "KEY VALUE" lines to $work/samples: KEY is side.scene.mode.figure.
sample() { echo "$1 $2" >>"$work/samples"; }

# run_veld SCENE MODE: one measured run of the scene in veld-sim (MODE window or headless).
run_veld() {
    local scene=$1 mode=$2 n flag=""
    n=$(frames_of "$scene")
    [ "$mode" = headless ] && flag=--headless
    BENCH_SCENE=$scene BENCH_MODE=$mode BENCH_FRAMES=$n "$sim" --virtual-time $flag --size 960x640 \
        --frames $((warmup + n + 2)) --writable "$work/writable" --trace "$work/trace.json" "$work/veld" \
        >"$work/run.log" 2>&1 || { echo "love     veld-sim failed on $scene ($mode):"; tail -5 "$work/run.log"; exit 1; }
    grep -q "drawing in a window" "$work/run.log" && [ "$mode" = headless ] && { echo "love     not headless"; exit 1; }
    [ "$mode" = window ] && ! grep -q "drawing in a window" "$work/run.log" &&
        { echo "love     veld-sim opened no window:"; tail -5 "$work/run.log"; exit 1; }
    local line per start end
    line=$(grep -a "bench-result" "$work/run.log") || { echo "love     no result from veld-sim on $scene"; exit 1; }
    per=${line##*per_object_us=}
    per=${per%% *}
    sample "veld.$scene.$mode.scene" "${line##*scene_ms=}"
    start=$(jq -r ".traceEvents[] | select(.name == \"frame\" and .args.frame == $((warmup + 2))) | .ts" "$work/trace.json")
    end=$(jq -r ".traceEvents[] | select(.name == \"frame\" and .args.frame == $((warmup + n + 2))) | .ts" "$work/trace.json")
    sample "veld.$scene.$mode.frame" "$(awk -v a="$start" -v b="$end" -v n="$n" 'BEGIN { print (b - a) / n / 1e3 }')"
    sample "veld.$scene.$mode.object" "$per"
}

# run_love SCENE: one measured run of the scene in LÖVE's window.
run_love() {
    local scene=$1 n line frame per
    n=$(frames_of "${scene%batch}")
    BENCH_SCENE=$scene BENCH_FRAMES=$n love "$work/love" >"$work/run.log" 2>&1
    line=$(grep -a "bench-result" "$work/run.log") || { echo "love     no result from LÖVE on $scene:"; tail -5 "$work/run.log"; exit 1; }
    frame=${line##*frame_ms=}
    frame=${frame%% *}
    per=${line##*per_object_us=}
    per=${per%% *}
    sample "love.$scene.window.scene" "${line##*scene_ms=}"
    sample "love.$scene.window.frame" "$frame"
    sample "love.$scene.window.object" "$per"
}

# Microseconds since the epoch, in $now (bash's own clock: reading it starts no process).
stamp() { now=${EPOCHREALTIME/./}; now=$((10#$now)); }
# start_veld MODE / start_love: from exec to the end of the run that the first presented frame ends.
start_veld() {
    local flag=""
    [ "$1" = headless ] && flag=--headless
    stamp; local t=$now
    BENCH_SCENE=startup "$sim" --virtual-time $flag --size 960x640 --writable "$work/writable" "$work/veld" \
        >/dev/null 2>&1
    stamp; sample "veld.startup.$1.ms" "$(( (now - t) ))e-3"
}
start_love() {
    stamp; local t=$now
    BENCH_SCENE=startup love "$work/love" >/dev/null 2>&1
    stamp; sample "love.startup.window.ms" "$(( (now - t) ))e-3"
}

round() {
    local veld_first=$1
    veld_side() {
        run_veld labels window; run_veld labels headless
        run_veld sprites2000 window
        run_veld sprites10000 window; run_veld sprites10000 headless
        start_veld window; start_veld headless
    }
    love_side() {
        run_love labels
        run_love sprites2000; run_love sprites2000batch
        run_love sprites10000
        start_love
    }
    if [ "$veld_first" = 1 ]; then veld_side; love_side; else love_side; veld_side; fi
}

for r in $(seq "$rounds"); do
    round $((r % 2))
done

awk -v rounds="$rounds" '
function median(key,    n, i, j, t, v) {
    n = split(values[key], v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return v[int(n / 2) + 1] + 0
}
function line(what, ours, unit, theirs, peer, goal,    ratio, verdict) {
    ratio = ours / theirs
    verdict = goal == "" ? "" : (ratio <= goal + 1e-9 ? "at goal" : "behind")
    printf "%-50s Veld %8.3f %s   %-17s %8.3f %s   ratio %5.2f   %s\n", what, ours, unit, peer, theirs, unit, ratio,
        goal == "" ? "(a figure, no goal)" : sprintf("goal <= %.1f  %s", goal, verdict)
}
{ values[$1] = values[$1] " " $2 }
END {
    printf "== LÖVE 11.4 side by side: 960 x 640 under Xvfb, vsync off, medians of %d interleaved rounds (time ratios, lower is better)\n", rounds
    lw = median("love.labels.window.frame")
    line("200 labels, new text every frame, window", median("veld.labels.window.frame"), "ms", lw, "LÖVE print", 1.0)
    line("the same, Veld headless", median("veld.labels.headless.frame"), "ms", lw, "LÖVE window", 1.0)
    draw = median("love.sprites2000.window.frame"); batch = median("love.sprites2000batch.window.frame")
    best = draw < batch ? draw : batch
    line("2,000 moving turning sprites, window", median("veld.sprites2000.window.frame"), "ms", best,
        draw < batch ? "LÖVE draw" : "LÖVE SpriteBatch", 0.9)
    printf "%-50s LÖVE draw %.3f ms, SpriteBatch %.3f ms (the faster is the peer)\n", "", draw, batch
    lw = median("love.sprites10000.window.frame")
    line("10,000 sprites, headless", median("veld.sprites10000.headless.frame"), "ms", lw, "LÖVE window", 0.9)
    line("10,000 sprites, window", median("veld.sprites10000.window.frame"), "ms", lw, "LÖVE window", 0.9)
    line("setPosition+setRotation per sprite (10,000)", median("veld.sprites10000.window.object"), "us",
        median("love.sprites10000.window.object"), "LÖVE draw call", 1.0)
    line("setString per label (200)", median("veld.labels.window.object"), "us",
        median("love.labels.window.object"), "LÖVE print", "")
    line("scene Lua, the same code: places of 10,000 sprites", median("veld.sprites10000.window.scene"), "ms",
        median("love.sprites10000.window.scene"), "LuaJIT in LÖVE", "")
    line("scene Lua, the same code: texts of 200 labels", median("veld.labels.window.scene"), "ms",
        median("love.labels.window.scene"), "LuaJIT in LÖVE", "")
    lw = median("love.startup.window.ms")
    line("first presented frame, window", median("veld.startup.window.ms"), "ms", lw, "LÖVE window", "")
    line("first presented frame, Veld headless", median("veld.startup.headless.ms"), "ms", lw, "LÖVE window", "")
}' "$work/samples"
