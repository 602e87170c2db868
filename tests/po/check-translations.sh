#!/usr/bin/env bash
# qivg's catalogues against its code: po/qivg.pot holds the texts the code marks as it would be
# made now (scripts/update-po has been run), each language of po/LINGUAS translates every one
# of them (none left untranslated or fuzzy), and each translation has the values {1}, {2} ...
# of its text, no more and no fewer.
#   check-translations.sh SOURCE_DIR
set -uo pipefail
source=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
cd "$source" || exit 1

"$source/scripts/update-po" --template "$tmp/qivg.pot" || exit 1
if ! diff -u <(grep -v '^"POT-Creation-Date:' po/qivg.pot) <(grep -v '^"POT-Creation-Date:' "$tmp/qivg.pot") >&2; then
  fail "po/qivg.pot is not what the code marks: run scripts/update-po (make po)"
fi

for language in $(grep -v '^#' po/LINGUAS); do
  msgcmp "po/$language.po" "$tmp/qivg.pot" || fail "po/$language.po lacks translations (above)"
  msgfmt --check -o /dev/null "po/$language.po" || fail "msgfmt refuses po/$language.po"
  # shellcheck disable=SC2016  # expanded by msgexec's shell, once a message
  msgexec -i "po/$language.po" sh -c '
    [ -n "$MSGEXEC_MSGID" ] || exit 0
    want=$(printf "%s\n%s\n" "$MSGEXEC_MSGID" "${MSGEXEC_MSGID_PLURAL:-}" | grep -o "{[1-9]}" | sort -u)
    got=$(grep -o "{[1-9]}" | sort -u)
    [ "$want" = "$got" ] && exit 0
    echo "$MSGEXEC_LOCATION: the translation has the values" $got "where the text has" $want >&2
    exit 1' || fail "po/$language.po: a translation's values differ from its text's (above)"
done

((failures == 0)) || exit 1
echo "translation checks passed"
