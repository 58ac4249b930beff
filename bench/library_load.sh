#!/bin/bash
# dlopen of libveld and its JNI_OnLoad, the phone's path into the library, timed by a small loader
# program (load_library) in fresh processes: libveld as it is linked, against the same libraries
# linked as libveld was before it exported only its JNI entry (every symbol exported, 4 KiB
# alignment). Both are opened with RTLD_NOW, as the phone's loader binds, so the old library's
# lazy binding makes no difference here. The medians of 40 runs of each, interleaved.
# usage: library_load.sh LOAD_LIBRARY LIBVELD LIBVELD_EXPORTING_ALL
loader="$1" ours="$2" before="$3"
runs=${LOAD_RUNS:-40}
a_open=""; a_onload=""; b_open=""; b_onload=""
for _ in $(seq "$runs"); do
    read -r o l < <("$loader" "$ours") || exit 1
    a_open="$a_open $o"; a_onload="$a_onload $l"
    read -r o l < <("$loader" "$before") || exit 1
    b_open="$b_open $o"; b_onload="$b_onload $l"
done
median() { printf '%s\n' $1 | sort -g | sed -n "$(( runs / 2 + 1 ))p"; }
printf 'load     dlopen %7.1f us  JNI_OnLoad %5.1f us   (exporting every symbol: dlopen %7.1f us  JNI_OnLoad %5.1f us)\n' \
    "$(median "$a_open")" "$(median "$a_onload")" "$(median "$b_open")" "$(median "$b_onload")"
