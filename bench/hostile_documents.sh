#!/usr/bin/env bash
# The server's memory under hostile documents: runs the hostile documents' test (from a build
# with the tests, build/linux unless named) and prints, for each document, how its job ended
# and the server's resident memory before it and after it and the next text job. The target:
# the server's memory after the last is within 2 MB of where it was before the first.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/linux}
tests=$build/printer_app/tests/printer_app_tests
[[ -x $tests ]] || { echo "no $tests: build with the tests first" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$tests" --gtest_filter='HostileDocuments.*' --gtest_output="xml:$scratch/run.xml" \
    >"$scratch/run.log" 2>&1 || { tail -n 50 "$scratch/run.log" >&2; exit 1; }

# The test records two properties a document: "<what>: ended" and "<what>: KiB before, after".
grep -o '<property name="[^"]*" value="[^"]*"' "$scratch/run.xml" |
    sed -e 's/^<property name="//' -e 's/" value="/\t/' -e 's/"$//' \
        -e "s/&apos;/'/g" -e 's/&quot;/"/g' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\&/g' |
    awk -F'\t' '
        { split($1, key, ": "); what = key[1]; kind = substr($1, length(what) + 3) }
        kind == "ended" { ended[what] = $2; order[n++] = what }
        kind == "KiB before, after" { split($2, kib, ", "); before[what] = kib[1]; after[what] = kib[2] }
        END {
            for (i = 0; i < n; ++i) {
                w = order[i]
                printf "%-62s %7d KiB %7d KiB  %s\n", w ":", before[w], after[w], ended[w]
            }
            growth = after[order[n - 1]] - before[order[0]]
            printf "%-62s %7d KiB more (target <= 2048)  %s\n", "server, after every document:",
                growth, growth <= 2048 ? "PASS" : "MISS"
            exit growth <= 2048 ? 0 : 1
        }'
