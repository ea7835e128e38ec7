#!/bin/sh
# The tools' command lines: a bad argument stops with a usage line and exit code 2; a good one
# answers in the documented format. Arguments: the analyse, bench, train and solve executables.
analyse=$1 bench=$2 train=$3 solve=$4
failed=0
# English, whatever the machine's language; a case below asks for German.
export LC_ALL=C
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
# The review of a save: light throws 4 with pieces on 11 and 5 while dark's last piece stands
# on 15; 5 -> 9 (a blunder) lets dark bear off, dark passes on a 0, then 11 -> 15 takes it.
cat >"$tables/planted.json" <<'EOF'
{"game": "pellani", "version": 1, "moves_played": 3, "variant": "twenty",
 "players": [{"name": "Ann", "computer": false, "level": "Easy", "look": 0, "hints": 2},
             {"name": "Computer", "computer": true, "level": "Expert", "look": 1}],
 "seed": "1", "first": 0, "position": {"light": "5 11 17 17 17", "dark": "15 17 17 17 17", "turn": 0},
 "moves": ["4/5", "0/-", "4/11"], "roll": -1}
EOF
row='[0-9.]+%  +[0-9.]+%'
for source in exact estimate; do
    table=""
    [ $source = exact ] && table="--perfect $tables/file.table"
    # shellcheck disable=SC2086
    expect 0 "^Twenty Squares, $source values;turn +side +throw +move +value +best +best move +loss +class +luck;   0  Light +4  5 -> 9 +$row +11 +[0-9.]+%  Blunder +[-+][0-9.]+%;   1  Dark +0  no move +$row +- +0\.0%  Best +[-+][0-9.]+%;   2  Light +4  11 -> 15 +$row +11 +0\.0%  Best +[-+][0-9.]+%;Light \(Ann\): 2 decisions, mean loss [0-9.]+%, best 1, good 0, inaccuracy 0, mistake 0, blunder 1, luck [-+][0-9.]+%, hints 2;Dark \(Computer\): 0 decisions, [^;]*, hints 0;$" \
        "$analyse" --review "$tables/planted.json" $table
done
# The review is a player's to read: in the system's language where the build has it, the decimal
# comma included; its JSON keeps its English keys.
german="env LC_ALL=de_DE.UTF-8 LANGUAGE=de"
row_de='[0-9,]+%  +[0-9,]+%'
expect 0 "^Zwanzig Felder, exakte Werte; Nr\.  Seite +Wurf +Zug +Wert +bester +bester Zug +Verlust +Wertung +Glück;   0  Hell +4  5 -> 9 +$row_de +11 +[0-9,]+%  Patzer +[-+][0-9,]+%;   1  Dunkel +0  kein Zug +$row_de +- +0,0%  Bester Zug +[-+][0-9,]+%;   2  Hell +4  11 -> 15 +$row_de +11 +0,0%  Bester Zug +[-+][0-9,]+%;Hell \(Ann\): 2 Entscheidungen, mittlerer Verlust [0-9]+,[0-9]+%, bester Zug 1, gut 0, Ungenauigkeit 0, Fehler 0, Patzer 1, Glück [-+][0-9,]+%, Tipps 2;Dunkel \(Computer\): 0 Entscheidungen, [^;]*, Tipps 0;$" \
    $german "$analyse" --review "$tables/planted.json" --perfect "$tables/file.table"
expect 0 '"class":"blunder"' $german "$analyse" --review "$tables/planted.json" --json
n='[0-9.e-]+'
expect 0 "^\{\"variant\":\"twenty\",\"source\":\"exact\",\"turns\":\[\{\"turn\":0,\"side\":\"light\",\"throw\":4,\"move\":5,\"value\":$n,\"best\":$n,\"best_move\":11,\"loss\":$n,\"class\":\"blunder\",\"luck\":$n\},\{\"turn\":1,\"side\":\"dark\",\"throw\":0,\"move\":null,\"value\":$n,\"best\":$n,\"best_move\":null,\"loss\":0,\"class\":\"best\",\"luck\":$n\},\{\"turn\":2,[^]]*\}\],\"players\":\[\{\"name\":\"Ann\",\"decisions\":2,\"mean_loss\":$n,\"classes\":\{\"best\":1,\"good\":0,\"inaccuracy\":0,\"mistake\":0,\"blunder\":1\},\"luck\":$n,\"hints\":2\},\{\"name\":\"Computer\",\"decisions\":0,[^]]*\}\]\};$" \
    "$analyse" --review "$tables/planted.json" --perfect "$tables/file.table" --json
# A save that does not read or is not there, a table of another rule set, and a slip on the
# command line.
printf '{"game": "pellani", "version": 1, "variant": "twenty", "first": 0, "moves": ["4/9"]}' \
    >"$tables/bad.json"
expect 1 "bad.json: " "$analyse" --review "$tables/bad.json"
expect 1 "no-such.json: " "$analyse" --review "$tables/no-such.json"
sed -e 's/"twenty"/"royal"/' -e 's/"position": {[^}]*},//' -e 's|"4/5", "0/-", "4/11"|"2/0"|' \
    "$tables/planted.json" >"$tables/royal.json"
expect 1 "holds another rule set" "$analyse" --review "$tables/royal.json" --perfect "$tables/file.table"
expect 2 "$usage" "$analyse" --review
expect 2 "$usage" "$analyse" --review "$tables/planted.json" --frobnicate
expect 0 '^    \{ 0\.000f,( -?[0-9]+\.[0-9]{3}f,){17} \},      /\* twenty; the throw -?[0-9]+\.[0-9]{3}f \*/;$' \
    "$train" --variant twenty --games 20 --seed 3
exit $failed
