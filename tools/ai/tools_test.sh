#!/bin/sh
# The tools' command lines: a bad argument stops with a usage line and exit code 2; a good one
# answers in the documented format. Arguments: the analyse, bench, train and solve executables.
analyse=$1 bench=$2 train=$3 solve=$4
failed=0
out=$(mktemp) err=$(mktemp) tables=$(mktemp -d)
trap 'rm -rf "$out" "$err" "$tables"' EXIT

# expect CODE PATTERN TOOL ARGS...: exit code CODE; PATTERN must match stdout (code 0) or
# stderr (any other code), read as one line with each newline made a ';'.
expect() {
    code=$1 pattern=$2
    shift 2
    "$@" >"$out" 2>"$err"
    got=$?
    file=$err
    [ "$code" = 0 ] && file=$out
    if [ "$got" != "$code" ] || ! tr '\n' ';' <"$file" | grep -Eq -- "$pattern"; then
        echo "FAILED: $* (exit $got, wanted $code and /$pattern/)"
        cat "$out" "$err"
        failed=1
    fi
}

usage='(^|;)usage: pellani-[a-z]+ [^;]*;$'
for args in "--variant" "--variant royale --roll 1" "--roll 5" "--roll x" "--turn 2 --roll 1" \
    "--roll 1 --depth 0" "--roll 1 --depth 3x" "--roll 1 --seed -1" "--roll 1 --seed 12q" \
    "--roll 1 --level" "--frobnicate 1"; do
    # shellcheck disable=SC2086
    expect 2 "$usage" "$analyse" $args
done
expect 1 "not a possible position" "$analyse" --variant royal --light "3 3" --roll 1
for args in "--depth" "--depth 0" "--depth 13" "--depth four" "--arena --games 0" \
    "--arena --games 2x" "--arena --variant royale" "--arena --expert-depth 13" \
    "--arena --seed -4" "--frobnicate"; do
    # shellcheck disable=SC2086
    expect 2 "$usage" "$bench" $args
done
for args in "--variant" "--variant royale" "--games 0" "--games 3000000000" "--games ten" \
    "--seed x" "--frobnicate 1"; do
    # shellcheck disable=SC2086
    expect 2 "$usage" "$train" $args
done

# One line per legal move in ascending order, then the choice, in every rule set.
expect 0 '^move 0 0\.[0-9]+;move 9 0\.[0-9]+;move 13 0\.[0-9]+;choice (0|9|13);$' "$analyse" --variant royal --light "5 7 9 13" --dark "6 8 10 3" --turn 0 \
    --roll 2 --level 3 --depth 2
expect 0 '^move 0 0\.[0-9]+;move 5 0\.[0-9]+;choice (0|5);$' "$analyse" --variant masters --light "1 4" --dark "2 5" --turn 1 --roll 3 \
    --level 0 --seed 0x5
expect 0 '^move 0 0\.[0-9]+;move 3 0\.[0-9]+;choice (0|3);$' "$analyse" --variant twenty --light "3 7" --dark "4 8" --turn 0 --roll 1 --level 2
expect 0 '^choice -1;$' "$analyse" --variant royal --roll 0
# A table that cannot be read stops the tool with the reason.
expect 1 "cannot open the table file" "$analyse" --variant royal --roll 1 --perfect /nonexistent
expect 1 "cannot open the table file" "$bench" --versus-perfect /nonexistent
expect 1 "no table files in the folder" "$bench" --versus-perfect "$tables"
# A folder of tables and a file beside it: a report for each, in order, every level and the
# perfect player. The table is Twenty Squares' lightest layers only, which is enough for that.
mkdir "$tables/folder"
"$solve" --variant twenty --min-home 3 --threads 2 --out "$tables/folder/perfect-twenty.table" \
    >/dev/null || failed=1
cp "$tables/folder/perfect-twenty.table" "$tables/file.table"
report='twenty against perfect play, 2 games per level, seed 1, Expert without clock;Expert searches to depth 3;Easy [^;]*;Medium [^;]*;Hard [^;]*;Expert [^;]*;Perfect plays by the table: [^;]*; start value [0-9.]+;Games that reached the move limit: [0-9]+ of 10;'
expect 0 "^$report$report\$" "$bench" --versus-perfect "$tables/folder" --versus-perfect \
    "$tables/file.table" --games 2
# Each move's exact value beside the search's, from a mapped table of the rule set asked.
expect 0 '^move 0 0\.[0-9]+ perfect [01]\.[0-9]+;move 3 0\.[0-9]+ perfect [01]\.[0-9]+;choice (0|3);perfect choice (0|3);$' \
    "$analyse" --variant twenty --light "3 7" --dark "4 8" --turn 0 --roll 1 --level 2 \
    --perfect "$tables/file.table"
expect 1 "holds another rule set" "$analyse" --variant royal --roll 1 --perfect "$tables/file.table"
expect 0 '^    \{ 0\.000f,( -?[0-9]+\.[0-9]{3}f,){17} \},      /\* twenty; the throw -?[0-9]+\.[0-9]{3}f \*/;$' \
    "$train" --variant twenty --games 20 --seed 3
exit $failed
