#!/usr/bin/env bash
# Runs the Linux end-to-end cases once more with tactwrap under valgrind's memcheck. A memory
# error or any leak makes tactwrap end with status 99, which fails its case; valgrind's own
# reports are printed here.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh valgrind
cmake -S . -B build/linux -DTACTWRAP_WERROR=ON >/dev/null
cmake --build build/linux -j "$(nproc)"

# The shared-folder cases run tactwrap as nobody, under valgrind, and the checkout may lie in a
# folder only root may enter (/root): valgrind reads its suppressions from a copy open to all,
# as it stops when it cannot read them.
shared=$(mktemp -d)
trap 'rm -rf "$shared"' EXIT
install -m 644 scripts/valgrind.supp "$shared/"
chmod 755 "$shared"

# Valgrind writes to descriptor 9, opened here and inherited: a log file of its own would take
# the number of a standard stream that a case closes. The siblings are the tests' recorders,
# so only tactwrap is checked; children are traced for the case started through env(1).
# Between fork and exec valgrind stays silent: the child there is still tactwrap's memory.
# No gdbserver: its pipes, in the temporary folder, outlive a run that a case kills.
# One word a line: the checkout's path may hold a blank.
TACTWRAP_E2E_WRAPPER=$(printf '%s\n' "$(command -v valgrind)" --quiet --vgdb=no --log-fd=9 \
  --error-exitcode=99 "--suppressions=$shared/valgrind.supp" \
  --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
  --trace-children=yes "--trace-children-skip=*/tactform.exe,*/RAREDE.EXE" \
  --child-silent-after-fork=yes)
export TACTWRAP_E2E_WRAPPER
# Valgrind runs posix_spawn as fork and exec, so a sibling that cannot be started shows up as
# exit status 127 rather than as a failure to start; those cases are left to the other runs.
unfaithful=Table/EndToEnd.Run/SenderMissing:Table/EndToEnd.Run/SenderNotExecutable
# A run stopped by a signal ends by that signal after cleaning up, from inside main: what it
# still holds there is no leak. Those cases run apart, where only lost memory counts.
stopped='Table/EndToEnd.Run/*DuringACopy:Table/EndToEnd.Run/CtrlCDuringTranslation*'
stopped+=':Table/EndToEnd.Run/StopKeeps*:FolderLock.StopWhileWaiting*'

log=build/linux/valgrind.log
: >"$log"
# One shard of the cases per processor: valgrind takes seconds to start each run.
shards=$(nproc)
pids=()
for ((shard = 0; shard < shards; ++shard)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard build/linux/tests/e2e/e2e_tests \
    --gtest_brief=1 --gtest_filter="-$unfaithful:$stopped" 9>>"$log" &
  pids+=($!)
done
TACTWRAP_E2E_WRAPPER="${TACTWRAP_E2E_WRAPPER//=all/=definite,indirect,possible}" \
  build/linux/tests/e2e/e2e_tests --gtest_brief=1 --gtest_filter="$stopped" 9>>"$log" &
pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
if [[ -s $log ]]; then
  cat "$log"
  status=1
fi
echo "valgrind memcheck: $( ((status == 0)) && echo "no errors, no leaks" || echo FAILED)"
exit "$status"
