#!/bin/sh
# sandbox.sh SCRATCH COMMAND...: runs COMMAND where only SCRATCH can be written. Meant to run
# inside a private mount namespace (unshare -m --propagation private): every mount but
# SCRATCH (and the kernel's /proc, /sys, /dev) is made read-only there, and nowhere else.
set -eu
scratch=$1
shift
mount --bind "$scratch" "$scratch"
# Mount points, deepest first; mountinfo escapes blanks in them as \040.
awk '{ print $5 }' /proc/self/mountinfo | sort -r | while read -r point; do
    case $point in
        /proc | /proc/* | /sys | /sys/* | /dev | /dev/*) continue ;;
    esac
    [ "$point" = "$scratch" ] && continue
    mount -o remount,bind,ro "$(printf '%b' "$point")" 2>/dev/null || true
done
probe=$(dirname "$scratch")/.kw-sandbox-probe.$$
if (: >"$probe") 2>/dev/null; then
    rm -f "$probe"
    echo "sandbox: the folder above $scratch can still be written" >&2
    exit 97
fi
exec "$@"
