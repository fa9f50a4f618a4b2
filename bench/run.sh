#!/usr/bin/env bash
# What tactwrap costs beside the least a driver can do: the same jobs run by tactwrap and by
# a small C driver (reference.c) that starts the same children with the same argument lists.
# The siblings do nothing, so what differs is the drivers' own work. Then the stand-in port
# sender's throughput into a pseudo-terminal beside cat's, and what the printer application
# adds to a job sent over IPP, and its memory when idle; then pages read from pictures: the time
# a page takes and its memory, and the application's memory after picture jobs. Prints the
# figures and PASS or MISS against the targets; exits non-zero when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh hyperfine time jq strace cups-ipp-utils ghostscript fonts-dejavu-core

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
# The real sender lands in $build, outside the run directory with its idle stand-ins.
cmake --build "$build" -j2 --target tactwrap rarede tactform virtual-embosser printer_app pdf_text \
    recognize >/dev/null

# tactwrap finds its siblings beside its own file, so it is copied (not linked) in here.
run=$build/run
rm -rf "$run"
mkdir -p "$run"
cp "$build/tactwrap" "$run/tactwrap"
cc -O2 -o "$run/tactform.exe" bench/idle_sibling.c
cp "$run/tactform.exe" "$run/RAREDE.EXE"
cc -O2 -I src -o "$run/reference" bench/reference.c
cc -O2 -I tools/common -o "$run/pty_reader" bench/pty_reader.c
cd "$run"
pause_command=27,80
printf 'pausecommand=%s\n' "$pause_command" >tactform.ini
printf 'A page of text to emboss.\n' >input.txt

job=(input.txt /X:20)
job_ref=(job 20 input.txt "$pause_command")
raw=(input.txt /RAW /X:100)
raw_ref=(raw 100 input.txt "$pause_command")

# The comparison only means something if both drivers start exactly the same programs.
execs() {  # the children's execve calls, one a line, without process ids or environment
    strace -f -qq -e trace=execve -e signal=none -s 1000 -o execs.trace "$@" >/dev/null 2>&1 || true
    grep -F 'execve(' execs.trace | tail -n +2 | sed -E 's/^[0-9]+ +//; s/\], 0x[0-9a-f]+ .*$/]/'
}
same_children() {  # label, count of tactwrap's arguments, tactwrap's then the reference's
    local label=$1 n=$2
    shift 2
    execs ./tactwrap "${@:1:n}" >tactwrap.children
    execs ./reference "${@:n+1}" >reference.children
    if ! diff -u tactwrap.children reference.children; then
        echo "$label: tactwrap and the reference start different children" >&2
        exit 1
    fi
}
same_children "1 file, 20 copies" ${#job[@]} "${job[@]}" "${job_ref[@]}"
same_children "send raw, 100 copies" ${#raw[@]} "${raw[@]}" "${raw_ref[@]}"

# Median run time in milliseconds of one named command over all rounds of a comparison.
median_ms() {
    jq -n --arg name "$1" '[inputs | .results[] | select(.command == $name) | .times[]] | sort
        | (if length % 2 == 1 then .[length / 2 | floor]
           else (.[length / 2 - 1] + .[length / 2]) / 2 end) * 1000' "${@:2}"
}

# hyperfine runs one command's runs before the other's, so each pair is measured in a few
# rounds with the order swapped each time, and the times of all rounds are pooled. Its own
# warnings (outliers on a busy machine; the medians take care of those) go to hyperfine.log.
rounds=8
compare() {  # name runs tactwrap-command reference-command; sets ours_ms and theirs_ms
    local name=$1 runs=$2 files=() pair
    for ((r = 0; r < rounds; ++r)); do
        if ((r % 2)); then
            pair=(-n reference "$4" -n tactwrap "$3")
        else
            pair=(-n tactwrap "$3" -n reference "$4")
        fi
        if ! hyperfine -N --style none --warmup 3 --runs "$runs" --export-json "$name.$r.json" \
            "${pair[@]}" 2>>hyperfine.log; then
            cat hyperfine.log >&2
            exit 1
        fi
        files+=("$name.$r.json")
    done
    ours_ms=$(median_ms tactwrap "${files[@]}")
    theirs_ms=$(median_ms reference "${files[@]}")
}

missed=0
verdict() {  # verdict VALUE LIMIT: sets result to PASS when VALUE <= LIMIT, else MISS
    if awk -v v="$1" -v l="$2" 'BEGIN { exit !(v <= l) }'; then result=PASS; else result=MISS missed=1; fi
}
job_ratio() {  # label name runs tactwrap-command reference-command
    compare "${@:2}"
    local ratio
    ratio=$(awk -v a="$ours_ms" -v b="$theirs_ms" 'BEGIN { printf "%.3f", a / b }')
    verdict "$ratio" 1.05
    printf '%-26s tactwrap %8.3f ms   reference %8.3f ms   ratio %s (target <= 1.05)  %s\n' \
        "$1" "$ours_ms" "$theirs_ms" "$ratio" "$result"
}

job_ratio "1 file, 20 copies:" job20 30 "./tactwrap ${job[*]}" "./reference ${job_ref[*]}"
job_ratio "send raw, 100 copies:" raw100 8 "./tactwrap ${raw[*]}" "./reference ${raw_ref[*]}"

compare startup 150 "./tactwrap /H" "./reference"
difference=$(awk -v a="$ours_ms" -v b="$theirs_ms" 'BEGIN { printf "%.3f", a - b }')
verdict "$difference" 1
printf '%-26s tactwrap %8.3f ms   reference %8.3f ms   difference %s ms (target <= 1)  %s\n' \
    "start-up (/H, nothing):" "$ours_ms" "$theirs_ms" "$difference" "$result"

# Peak resident set of the whole job, as /usr/bin/time reports it; median of a few runs.
peak_kb() {
    for _ in 1 2 3 4 5; do
        /usr/bin/time -v -o rss.txt "$@" >/dev/null 2>&1
        awk -F': ' '/Maximum resident set size/ { print $2 }' rss.txt
    done | sort -n | sed -n 3p
}
ours_kb=$(peak_kb ./tactwrap "${job[@]}")
theirs_kb=$(peak_kb ./reference "${job_ref[@]}")
ratio=$(awk -v a="$ours_kb" -v b="$theirs_kb" 'BEGIN { printf "%.3f", a / b }')
verdict "$ratio" 1.2
printf '%-26s tactwrap %8d KiB  reference %8d KiB  ratio %s (target <= 1.2)  %s\n' \
    "peak memory, 20 copies:" "$ours_kb" "$theirs_kb" "$ratio" "$result"

# The sender and cat each write the same 50 MiB into a raw pseudo-terminal that pty_reader
# empties as fast as it can, timing each run. XON/XOFF stays off: random bytes hold XOFF
# characters. The runs alternate one by one, so a load that comes and goes falls on both alike;
# the file is on disk first, so that writing it back does not compete with the first runs.
head -c 50M /dev/urandom >line.bin
sync line.bin
bytes=$(stat -c %s line.bin)
sender=(../RAREDE.EXE PORT=COM1 BAUD=19200 PARITY=NONE DATA=8 XON=OFF COPIES=1 DEBUG=OFF
    TRIM=0,0 line.bin FOOTER=)
sender_runs=() cat_runs=()
for ((i = -1; i < 30; ++i)); do  # the first pair only warms up
    if ((i < 0)); then
        ./pty_reader "$bytes" "${sender[@]}" >/dev/null
        ./pty_reader "$bytes" cat line.bin >/dev/null
    elif ((i % 2)); then
        cat_runs+=("$(./pty_reader "$bytes" cat line.bin)")
        sender_runs+=("$(./pty_reader "$bytes" "${sender[@]}")")
    else
        sender_runs+=("$(./pty_reader "$bytes" "${sender[@]}")")
        cat_runs+=("$(./pty_reader "$bytes" cat line.bin)")
    fi
done
median() { printf '%s\n' "$@" | jq -s 'sort | (.[length / 2 | floor] + .[(length - 1) / 2 | floor]) / 2'; }
sender_ms=$(median "${sender_runs[@]}")
cat_ms=$(median "${cat_runs[@]}")
ratio=$(awk -v s="$sender_ms" -v c="$cat_ms" 'BEGIN { printf "%.3f", c / s }')
verdict 0.9 "$ratio"  # PASS when 0.9 <= ratio
printf '%-26s sender %8.1f MiB/s  cat %8.1f MiB/s  ratio %s (target >= 0.9)  %s\n' \
    "sender to a pty, 50 MiB:" "$(awk -v t="$sender_ms" 'BEGIN { print 50000 / t }')" \
    "$(awk -v t="$cat_ms" 'BEGIN { print 50000 / t }')" "$ratio" "$result"

# The printer application: a 20-copy text job sent over IPP against the same tactwrap run
# started directly, onto one line that pty_reader empties (bench/ipp_job.sh, which writes its
# figures to ipp.figures), and the idle application's memory.
cd ..
rm -rf app
mkdir -p app
cp tactwrap tactform.exe RAREDE.EXE tactwrap-printer-app tactwrap-pdf-text tactwrap-recognize \
    ../../bench/ipp_job.test ../../bench/picture_job.test ../../examples/tactform.ini app/
# A document of some 200 KB (a book's chapter), so that the figure is what the application
# adds to a job of a size that is worth sending to an embosser.
for ((k = 0; k < 200; ++k)); do cat ../../examples/letter.txt; done >app/input.txt
cd app
../run/pty_reader 0 ../../../bench/ipp_job.sh >/dev/null 2>ipp.log || true
if [[ ! -s ipp.figures ]]; then
    cat ipp.log >&2
    exit 1
fi
read -r ipp_ms direct_ms idle_kb jobs_kb <ipp.figures
ratio=$(awk -v a="$ipp_ms" -v b="$direct_ms" 'BEGIN { printf "%.3f", a / b }')
verdict "$ratio" 1.10
printf '%-26s over IPP %8.1f ms   tactwrap %8.1f ms   ratio %s (target <= 1.10)  %s\n' \
    "IPP job, 20 copies:" "$ipp_ms" "$direct_ms" "$ratio" "$result"
printf '%-26s %d KiB resident, one printer, no job\n' "printer application idle:" "$idle_kb"
printf '%-26s %d KiB resident after 200 jobs (idle %d KiB, ratio %s)\n' \
    "printer application busy:" "$jobs_kb" "$idle_kb" \
    "$(awk -v a="$jobs_kb" -v b="$idle_kb" 'BEGIN { printf "%.2f", a / b }')"

# The text step of a PDF job: tactwrap-pdf-text on a PDF of many pages of text, written here
# by hand (ASCII only, so awk's lengths are byte offsets), median of a few runs.
pages=1000
LC_ALL=C awk -v pages="$pages" 'BEGIN {
    out = "%PDF-1.4\n"
    n = 3 + 2 * pages
    kids = ""
    for (p = 0; p < pages; ++p) kids = kids (4 + 2 * p) " 0 R "
    obj[1] = "<< /Type /Catalog /Pages 2 0 R >>"
    obj[2] = "<< /Type /Pages /Kids [" kids "] /Count " pages " >>"
    obj[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"
    for (p = 0; p < pages; ++p) {
        text = "BT /F1 11 Tf 72 740 Td 13 TL\n"
        for (l = 1; l <= 50; ++l) text = text "(Page " p + 1 ", line " l ": the cat and the dog sat on the mats.) Tj T*\n"
        text = text "ET\n"
        obj[4 + 2 * p] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " 5 + 2 * p " 0 R /Resources << /Font << /F1 3 0 R >> >> >>"
        obj[5 + 2 * p] = "<< /Length " length(text) " >>\nstream\n" text "endstream"
    }
    for (i = 1; i <= n; ++i) {
        offset[i] = length(out)
        out = out i " 0 obj\n" obj[i] "\nendobj\n"
    }
    xref = length(out)
    printf "%s", out
    printf "xref\n0 %d\n0000000000 65535 f \n", n + 1
    for (i = 1; i <= n; ++i) printf "%010d 00000 n \n", offset[i]
    printf "trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n", n + 1, xref
}' >pages.pdf
text_runs=()
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    ./tactwrap-pdf-text pages.pdf pages.txt pages.pictures
    text_runs+=($((($(date +%s%N) - start) / 1000)))
done
[[ $(grep -c 'the cat and the dog' pages.txt) -eq $((pages * 50)) ]] ||
    { echo "the text of pages.pdf did not come out whole" >&2; exit 1; }
printf '%-26s %8.1f ms per 100 pages (%d pages of text)\n' "PDF text step:" \
    "$(awk -v t="$(median "${text_runs[@]}")" -v p="$pages" 'BEGIN { print t / 10 / p }')" "$pages"

# Pages that arrive as pictures: an A4 page of text at 300 dpi, the example letter set in
# DejaVu Sans by Ghostscript until the page is full. The recognition's time a page and its peak
# resident memory (tactwrap-recognize as the application runs it, on five such pages, median of
# three runs), then the application's memory after 20 picture jobs beside its memory idle
# (bench/picture_jobs.sh, on a line that pty_reader empties).
fold -s -w 80 ../../../examples/letter.txt | LC_ALL=C awk '
    { lines[n++] = $0 }
    END {
        print "%!PS\n<< /PageSize [595 842] >> setpagedevice /DejaVuSans findfont 10.5 scalefont setfont"
        for (k = 0; k < 56; ++k) {
            line = lines[k % n]
            gsub(/[\\()]/, "\\\\&", line)
            printf "56 %d moveto (%s) show\n", 790 - 13.5 * k, line
        }
        print "showpage"
    }' >page.ps
for device in pgmraw:page.pgm jpeggray:page.jpg pnggray:page.png \
    "pwgraster -dcupsColorSpace=18 -dcupsBitsPerColor=8:page.pwg" \
    "urf -dcupsColorSpace=18 -dcupsBitsPerColor=8:page.urf"; do
    # shellcheck disable=SC2086  # the device's options are words of their own
    gs -q -dSAFER -dBATCH -dNOPAUSE -r300 -sDEVICE=${device%%:*} -o "${device#*:}" page.ps \
        2>gs.log || { cat gs.log >&2; exit 1; }
done
recognition_runs=() recognition_kb=()
for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o recognition.time ./tactwrap-recognize page.txt page.pgm page.pgm \
        page.pgm page.pgm page.pgm >/dev/null
    read -r seconds kb <recognition.time
    recognition_runs+=("$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 1000 / 5 }')")
    recognition_kb+=("$kb")
done
[[ $(grep -c 'reading group will meet' page.txt) -ge 5 ]] ||
    { echo "the text of the page did not come out of the recognition" >&2; exit 1; }
page_ms=$(median "${recognition_runs[@]}")
verdict "$page_ms" 3000
printf '%-26s %8d ms a page, A4 at 300 dpi (target <= 3000)  %s\n' "recognition:" "$page_ms" "$result"
printf '%-26s %8d KiB peak resident (no target)\n' "recognition memory:" \
    "$(median "${recognition_kb[@]}")"
../run/pty_reader 0 ../../../bench/picture_jobs.sh >/dev/null 2>pictures.log || true
if [[ ! -s pictures.figures ]]; then
    cat pictures.log >&2
    exit 1
fi
read -r idle_kb pictures_kb <pictures.figures
verdict $((pictures_kb - idle_kb)) 2048
printf '%-26s %d KiB resident after 20 picture jobs, idle %d KiB, %d KiB more (target <= 2048)  %s\n' \
    "printer application, pictures:" "$pictures_kb" "$idle_kb" $((pictures_kb - idle_kb)) "$result"

echo "cores: $(nproc)   load average: $(cut -d" " -f1-3 /proc/loadavg)"
exit "$missed"
