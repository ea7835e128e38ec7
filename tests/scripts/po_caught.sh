#!/bin/bash
# po_check.sh catches the faults it is for: on catalogues made here from the template, the
# whole one passes, and one with a message untranslated, one with a %d turned into %s and
# one with two directives swapped each fail.
#
#   po_caught.sh po_check.sh TEMPLATE.pot
set -u
check=$1
pot=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A whole catalogue: every translation its English, under German's plural rule.
msgen "$pot" | sed -e '0,/^#, fuzzy$/{/^#, fuzzy$/d}' -e 's/^"Language: \\n"/"Language: de\\n"/' \
    -e 's/nplurals=INTEGER; plural=EXPRESSION;/nplurals=2; plural=(n != 1);/' \
    -e 's/charset=CHARSET/charset=UTF-8/' > "$dir/whole.po" || exit 1

expect() { # expect pass|fail NAME.po: the check on a folder holding that catalogue alone
    local want=$1 name=$2 case_dir
    case_dir=$(mktemp -d -p "$dir")
    cp "$dir/$name" "$case_dir/de.po"
    echo de > "$case_dir/LINGUAS"
    if bash "$check" "$pot" "$case_dir" > "$case_dir/log" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" != "$want" ]; then
        echo "$name: the check should $want but did $got:"
        cat "$case_dir/log"
        exit 1
    fi
}

expect pass whole.po
# The translation of "Turn %d of %d" left empty.
sed '/^msgid "Turn %d of %d"$/{n;s/.*/msgstr ""/}' "$dir/whole.po" > "$dir/missing.po"
# Its first %d written %s.
sed '/^msgid "Turn %d of %d"$/{n;s/msgstr "Turn %d/msgstr "Turn %s/}' "$dir/whole.po" > "$dir/changed.po"
# Its two numbers swapped without positions (of a message whose directives differ in type).
sed '/^msgid "%s threw %d"$/{n;s/.*/msgstr "%d threw %s"/}' "$dir/whole.po" > "$dir/swapped.po"
for name in missing.po changed.po swapped.po; do
    cmp -s "$dir/whole.po" "$dir/$name" && { echo "$name: the fixture did not change"; exit 1; }
    expect fail "$name"
done
# A translation that reorders by position is right.
sed '/^msgid "%s threw %d"$/{n;s/.*/msgstr "%2$d threw %1$s"/}' "$dir/whole.po" > "$dir/reordered.po"
expect pass reordered.po
echo "every fault caught"
