#!/bin/sh
# pellani-solve's command line: bad arguments stop it with the usage line and exit code 2;
# --count answers at once; small tables (the lightest layers of Twenty Squares) are written
# in both formats and compared with --check; the progress line shows on a terminal only.
# Argument: the executable.
solve=$1
failed=0
err=$(mktemp) || exit 1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$err" "$dir"' EXIT
for args in "" "--variant royale --count" "--variant royal" "--variant royal --threads 0 --count" \
    "--variant royal --out" "--frobnicate 1" "--variant royal --min-home 7 --count" \
    "--check $dir/a" "--check $dir/a $dir/b --variant royal"; do
    # shellcheck disable=SC2086
    if "$solve" $args >/dev/null 2>"$err"; [ $? != 2 ] || ! grep -q '^usage: pellani-solve' "$err"; then
        echo "FAILED: $args"
        failed=1
    fi
done
for v in royal masters twenty; do
    if ! "$solve" --variant $v --count | grep -Eq "^$v: [0-9]+ positions"; then
        echo "FAILED: --count for $v"
        failed=1
    fi
done

# check CODE PATTERN A B: --check A B exits with CODE and its output (both streams) matches.
check() {
    out=$("$solve" --check "$3" "$4" 2>&1)
    got=$?
    if [ "$got" != "$1" ] || ! printf '%s\n' "$out" | grep -Eq -- "$2"; then
        echo "FAILED: --check $3 $4 (exit $got, wanted $1 and /$2/): $out"
        failed=1
    fi
}
small="--variant twenty --threads 2"
# shellcheck disable=SC2086
if ! "$solve" $small --min-home 3 --float --out "$dir/float3" >"$dir/log" ||
    ! "$solve" $small --min-home 3 --out "$dir/fixed3" >>"$dir/log" ||
    ! "$solve" $small --min-home 4 --float --out "$dir/float4" >>"$dir/log"; then
    echo "FAILED: writing the small tables"
    cat "$dir/log"
    exit 1
fi
if ! grep -q "format 1, read back and verified" "$dir/log" ||
    ! grep -q "format 2, read back and verified" "$dir/log" || grep -q "%" "$dir/log"; then
    echo "FAILED: the written tables' lines (no progress line off a terminal)"
    cat "$dir/log"
    failed=1
fi
check 0 "twenty: [0-9]+ positions, 0 differ by more than 1e-07; largest difference 0 " \
    "$dir/float3" "$dir/float3"
check 0 " 0 differ by more than 7.73e-06; largest difference [0-9.e-]+ " "$dir/float3" "$dir/fixed3"
check 1 " [1-9][0-9]* differ by more than 1e-07" "$dir/float3" "$dir/float4"
truncate -s -1 "$dir/fixed3"
check 1 "fixed3: table file is cut short" "$dir/float3" "$dir/fixed3"
check 1 "missing: cannot open the table file" "$dir/missing" "$dir/float3"

# On a terminal (where `script` can make one) the progress line is rewritten in place.
if command -v script >/dev/null 2>&1; then
    script -qc "$solve $small --min-home 3 --out $dir/tty" /dev/null >"$dir/tty.log" 2>&1
    if ! tr '\r' '\n' <"$dir/tty.log" | grep -Eq '^layer [0-9]-[0-9] +[0-9.]+ %  '; then
        echo "FAILED: no progress line on a terminal"
        cat "$dir/tty.log"
        failed=1
    fi
fi
exit $failed
