#!/bin/bash
# po/pellani.pot is the template the sources (and dist/'s desktop entry and metainfo) make
# now: its messages, contexts, plurals and translators' comments are those xgettext finds
# (where they stand in the files may differ).
#
#   pot_current.sh ROOT XGETTEXT KEYWORD...
set -u
root=$1
xgettext=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$root" || exit 1
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort > "$dir/files"
"$xgettext" --language=C++ --from-code=UTF-8 "$@" --add-comments=TRANSLATORS: \
    --files-from="$dir/files" --output="$dir/fresh.pot" || exit 1
"$xgettext" --join-existing --from-code=UTF-8 --output="$dir/fresh.pot" dist/*.desktop \
    dist/*.metainfo.xml || exit 1
bare() { msgattrib --no-location --sort-output --no-wrap "$1" | sed '1,/^$/d'; }
bare po/pellani.pot > "$dir/committed"
bare "$dir/fresh.pot" > "$dir/made"
if ! diff -u "$dir/committed" "$dir/made"; then
    echo "po/pellani.pot is not the sources' template: cmake --build build --target pot"
    exit 1
fi
echo "the template is current"
