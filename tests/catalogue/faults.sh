#!/usr/bin/env bash
# Each fault of a catalogue, put into a copy of the test language's: the
# extraction check (scripts/check-catalogue) and the build's generator
# (cmake/catalogue.py) both refuse it and name the text; and a Chinese text
# without its glossary word, put into a copy of po/zh_CN.po.
#   tests/catalogue/faults.sh SOURCE_DIR
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# name | file to change | sed expression | what the refusal names
cases=(
    "a marked text the .po lacks|texts.cpp|s/^} \/\/ namespace.*/const Text kNew = KX_TEXT(\"A text not yet translated.\");\n&/|A text not yet translated."
    "a translation with a wrong place|po/fr.po|s/la voie {channel}/la voie {chanel}/|Channel {channel}"
    "a translation with a place left out|po/fr.po|s/la voie {channel}/la voie/|Channel {channel}"
    "an empty translation|po/fr.po|s/^msgstr \"La carte est prête.\"/msgstr \"\"/|The card is ready."
    "a fuzzy translation|po/fr.po|s/^msgid \"The card is ready.\"/#, fuzzy\n&/|The card is ready."
    "a translation no source marks|po/fr.po|\$a\\\\n#: gone.cpp:1\nmsgid \"Gone.\"\nmsgstr \"Parti.\"|Gone."
)

run() { # the fixture in $1: check-catalogue's and the generator's exit codes and messages
    local dir=$1
    echo texts.cpp >"$dir/sources"
    python3 "$root/cmake/catalogue.py" --extract "$dir/marked.pot" "$dir" "$dir/sources"
    "$root/scripts/check-catalogue" "$dir/po/fr.po" "$dir" texts.cpp >"$dir/check.out" 2>&1
    echo $? >"$dir/check.rc"
    python3 "$root/cmake/catalogue.py" --output "$dir/table.cpp" --namespace t --marked "$dir/marked.pot" \
        "$dir/po/fr.po" >"$dir/table.out" 2>&1
    echo $? >"$dir/table.rc"
}

fixture() {
    rm -rf "$1" && mkdir -p "$1/po" && cp "$root/tests/catalogue/texts.cpp" "$1/" && cp "$root/tests/catalogue/po/fr.po" "$1/po/"
}

fixture "$work/sound"
run "$work/sound"
if [ "$(cat "$work/sound/check.rc")" != 0 ] || [ "$(cat "$work/sound/table.rc")" != 0 ]; then
    echo "FAIL: the sound test catalogue is refused:"; cat "$work/sound/check.out" "$work/sound/table.out"
    failed=1
fi

for c in "${cases[@]}"; do
    IFS='|' read -r name file expression named <<<"$c"
    dir="$work/case"
    fixture "$dir"
    before=$(cat "$dir/$file")
    sed -i -e "$expression" "$dir/$file"
    if [ "$before" = "$(cat "$dir/$file")" ]; then
        echo "FAIL: $name: the fault was not put in"; failed=1; continue
    fi
    run "$dir"
    # The generator does not know which texts are stale: no source marks
    # them, but a table with one more text shows nothing wrong to anyone.
    for tool in check table; do
        [ "$tool" = table ] && [[ "$name" == *"no source marks"* ]] && continue
        if [ "$(cat "$dir/$tool.rc")" = 0 ]; then
            echo "FAIL: $name: $tool passed it"; failed=1
        elif ! grep -qF "$named" "$dir/$tool.out"; then
            echo "FAIL: $name: $tool refused it without naming \"$named\":"; cat "$dir/$tool.out"; failed=1
        fi
    done
done
# The glossary's words: a Chinese text that leaves its word out is named.
sed 's/^msgstr "板卡"$/msgstr "卡"/' "$root/po/zh_CN.po" >"$work/glossary.po"
if python3 "$root/tests/catalogue/glossary.py" "$root/docs/glossary.md" "$work/glossary.po" >"$work/glossary.out"; then
    echo "FAIL: the glossary check passed \"Card\" as 卡"; failed=1
elif ! grep -qF "'Card' is '卡'" "$work/glossary.out"; then
    echo "FAIL: the glossary check refused 卡 without naming \"Card\":"; cat "$work/glossary.out"; failed=1
fi

[ $failed = 0 ] && echo "every fault refused"
exit $failed
