#!/bin/sh
# libveld as a phone loads it, read off the built library: segments aligned for 16 KiB pages (a
# phone with 16 KiB pages refuses a library aligned for 4 KiB), full RELRO (a read-only GOT after
# the relocations, all done at load), a stack that is not executable, no text relocations, a build
# id, and no exported symbol but the JNI load entry and the bridge functions the Java suite's probe
# library calls inside it (cmake/libveld.map).
# usage: test_phone_load.sh READELF LIBVELD
readelf=$1 library=$2
failed=0
fail() { echo "test_phone_load: $library: $*"; failed=1; }

headers=$("$readelf" -lW "$library") || { echo "test_phone_load: cannot read $library"; exit 1; }
dynamic=$("$readelf" -dW "$library")
echo "$headers" | awk '$1 == "LOAD" { print $NF }' | while read -r align; do
    # A power of two of at least 16 KiB: 64 KiB pages' alignment serves 16 KiB pages too.
    a=$((align))
    if [ $a -lt 16384 ] || [ $((a & (a - 1))) -ne 0 ]; then echo "$align"; fi
done | grep -q . && fail "a loadable segment is not aligned for 16 KiB pages: $(echo "$headers" | grep ' LOAD ')"
echo "$headers" | grep -q 'GNU_RELRO' || fail "no RELRO segment"
echo "$dynamic" | grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "lazy binding: the GOT stays writable (no -z now)"
stack=$(echo "$headers" | awk '$1 == "GNU_STACK"')
[ -n "$stack" ] || fail "no GNU_STACK header: the stack would be executable"
echo "$stack" | grep -q 'RWE' && fail "the stack is executable"
echo "$dynamic" | grep -Eq 'TEXTREL' && fail "text relocations"
"$readelf" -nW "$library" | grep -q 'Build ID' || fail "no build id"

exported=$("$readelf" --dyn-syms -W -C "$library" |
    awk '($5 == "GLOBAL" || $5 == "WEAK") && $6 == "DEFAULT" && $7 != "UND" { $1 = $2 = $3 = $4 = $5 = $6 = $7 = "";
        print }' |
    sed 's/^ *//; s/(.*//' | sort)
expected="JNI_OnLoad
VELD::setAndroidLogSink
jstring2str
mySendMessageJNI"
if [ "$exported" != "$expected" ]; then
    fail "exports $(echo "$exported" | wc -l) symbols instead of these four:
$expected
the first others: $(echo "$exported" | grep -vxF "$expected" | head -5)"
fi
[ $failed -eq 0 ] && echo "test_phone_load: $library loads as a phone loads it"
exit $failed
