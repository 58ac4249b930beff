#!/bin/sh
# The package make package built: unpacked into a scratch root (dpkg -x), its veld-sim runs the
# hello example it ships, headless, and writes a screenshot of it; its control fields name the
# libraries and fonts it needs; lintian finds no error in it.
# usage: test_package.sh DEB
deb=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dpkg -x "$deb" "$root/install" || fail "dpkg -x $deb"
for file in usr/bin/veld-sim usr/bin/veld-crypt usr/bin/veld-proto usr/bin/veld-imgcompare \
    "usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/jni/libveld.so" usr/share/doc/veld/api.md \
    usr/share/doc/veld/protocol.md usr/share/doc/veld/examples/hello/script/app.lua usr/share/doc/veld/copyright \
    usr/share/doc/veld/changelog.gz; do
    [ -f "$root/install/$file" ] || fail "the package has no /$file"
done

# hello from the package: the first frames' output, and a screenshot of frame 24 that is the
# hello layer's blue (the installed veld-imgcompare against a picture of that blue alone).
bin="$root/install/usr/bin"
"$bin/veld-sim" --headless --virtual-time --frames 30 --size 480x320 --writable "$root/writable" \
    --screenshot "24:$root/hello.png" "$root/install/usr/share/doc/veld/examples/hello" >"$root/out" 2>"$root/err" ||
    fail "the installed veld-sim runs hello: status $?: $(cat "$root/err")"
grep -q '^hello: started on a 480 x 320 window$' "$root/out" || fail "hello did not start: $(cat "$root/out")"
if grep -q "no GL context" "$root/err"; then
    echo "test_package: no GL context here; the screenshot is not checked"
else
    [ -s "$root/hello.png" ] || fail "no screenshot of hello: $(cat "$root/err")"
    mkdir -p "$root/blue/script"
    cat >"$root/blue/script/app.lua" <<'LUA'
local width, height = DirectorExt:getWinSize()
DirectorExt:getMainScene():addChild(LayerColor:create(Color4B(40, 90, 160, 255), width, height))
LUA
    "$bin/veld-sim" --headless --virtual-time --frames 24 --size 480x320 --writable "$root/writable" \
        --screenshot "24:$root/blue.png" "$root/blue" >/dev/null 2>&1 || fail "the blue game: status $?"
    "$bin/veld-imgcompare" "$root/blue.png" "$root/hello.png" >"$root/compare" ||
        fail "the screenshot is not hello's blue screen: $(cat "$root/compare")"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-dejavu-core fonts-droid-fallback liblua5.1-0 libcurl4 libc6; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$package\\b" || fail "Depends lacks $package: $depends"
done

lintian --fail-on error "$deb" >"$root/lintian" 2>&1 || fail "lintian: $(cat "$root/lintian")"
grep '^E:' "$root/lintian" && fail "lintian reports errors"

[ $failures -eq 0 ] && echo "the package of $(basename "$deb"): all cases passed"
[ $failures -eq 0 ]
