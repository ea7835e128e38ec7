#!/bin/bash
# The desktop entry and the metainfo with translations: a German catalogue made here from the
# template (a few messages translated) merges into both as the build merges po/'s, the
# translations show as Name[de]= and xml:lang="de", and the merged files, and the build's
# own, validate (where desktop-file-validate and appstreamcli are installed).
#
#   desktop_texts.sh MSGFMT TEMPLATE.pot DIST BUILT   (BUILT: the build's merged files)
set -u
msgfmt=$1
pot=$2
dist=$3
built=$4
id=org.pellani.Pellani
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "$*"; exit 1; }

msgen "$pot" | sed -e '0,/^#, fuzzy$/{/^#, fuzzy$/d}' \
    -e 's/nplurals=INTEGER; plural=EXPRESSION;/nplurals=2; plural=(n != 1);/' \
    -e 's/charset=CHARSET/charset=UTF-8/' \
    -e 's/^msgstr "Board Game"$/msgstr "Brettspiel"/' \
    -e 's/^msgstr "race;dice;board;ancient;royal;twenty squares;"$/msgstr "Rennen;Würfel;Brett;antik;königlich;zwanzig Felder;"/' \
    -e 's/^msgstr "A tutorial of short lessons for each rule set"$/msgstr "Kurze Lektionen zu jeder Spielart"/' \
    > "$dir/de.po" || fail "no catalogue made from the template"
mkdir -p "$dir/de"
"$msgfmt" --desktop --template="$dist/$id.desktop" -l de -o "$dir/de/$id.desktop" "$dir/de.po" ||
    fail "msgfmt could not merge the desktop entry"
"$msgfmt" --xml --template="$dist/$id.metainfo.xml" -l de -o "$dir/de/$id.metainfo.xml" \
    "$dir/de.po" || fail "msgfmt could not merge the metainfo"
grep -qx 'GenericName\[de\]=Brettspiel' "$dir/de/$id.desktop" || fail "no German GenericName"
grep -qx 'Keywords\[de\]=Rennen;Würfel;Brett;antik;königlich;zwanzig Felder;' \
    "$dir/de/$id.desktop" || fail "no German Keywords"
grep -q '<li xml:lang="de">Kurze Lektionen zu jeder Spielart</li>' "$dir/de/$id.metainfo.xml" ||
    fail "no German line in the metainfo's description"

for d in "$dir/de" "$built"; do
    if command -v desktop-file-validate > /dev/null; then
        desktop-file-validate "$d/$id.desktop" || fail "$d/$id.desktop does not validate"
    fi
    if command -v appstreamcli > /dev/null; then
        appstreamcli validate --no-net "$d/$id.metainfo.xml" > "$dir/log" 2>&1 ||
            { cat "$dir/log"; fail "$d/$id.metainfo.xml does not validate"; }
    fi
done
echo "the translations merge and validate"
