#!/bin/sh
# pellani-solve's command line: bad arguments stop it with the usage line and exit code 2;
# --count answers at once. Argument: the executable.
solve=$1
failed=0
err=$(mktemp) || exit 1
for args in "" "--variant royale --count" "--variant royal" "--variant royal --threads 0 --count" \
    "--variant royal --out" "--frobnicate 1"; do
    # shellcheck disable=SC2086
    if "$solve" $args >/dev/null 2>"$err"; [ $? != 2 ] || ! grep -q '^usage: pellani-solve' "$err"; then
        echo "FAILED: $args"
        failed=1
    fi
done
rm -f "$err"
for v in royal masters twenty; do
    if ! "$solve" --variant $v --count | grep -Eq "^$v: [0-9]+ positions"; then
        echo "FAILED: --count for $v"
        failed=1
    fi
done
exit $failed
