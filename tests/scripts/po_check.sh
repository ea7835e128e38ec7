#!/bin/bash
# Checks the translators' catalogues against the template: each po/LANG.po must be a language
# of LINGUAS, pass msgfmt's checks (its header's plural forms, and in every message the same
# printf directives as the English, which a wrong %s would otherwise turn into a fault at
# run time), and translate every message of the template (msgcmp counts an untranslated or
# fuzzy one as missing).
#
#   po_check.sh TEMPLATE.pot FOLDER   (FOLDER holds LINGUAS and the LANG.po files)
set -u
pot=$1
folder=$2
faults=0
count=0
for po in "$folder"/*.po; do
    [ -e "$po" ] || continue
    count=$((count + 1))
    lang=$(basename "$po" .po)
    if ! grep -qx "$lang" "$folder/LINGUAS"; then
        echo "$po: $lang is not in LINGUAS"
        faults=$((faults + 1))
    fi
    if ! msgfmt --check --check-format -o /dev/null "$po"; then
        echo "$po: msgfmt's checks fail (the messages are above)"
        faults=$((faults + 1))
    fi
    if ! msgcmp "$po" "$pot"; then
        echo "$po: not every message of the template is translated (the messages are above)"
        faults=$((faults + 1))
    fi
done
echo "$count catalogues checked, $faults faults"
[ "$faults" -eq 0 ]
