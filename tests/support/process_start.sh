# Sourced by the shell tests that signal a program that is not a job of
# theirs (a launcher's child, a process substitution). Once such a program
# has ended, its number may soon be another's: the numbers wrap round
# quickly on a machine running a whole test suite, and a signal sent by
# number alone could end another test's run.

# process_start PID: when the process of that number started (in clock
# ticks since boot), empty when there is none or it has ended: with the
# number, what tells a process that is not this shell's child from one that
# took its number since.
process_start() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    local -a fields
    read -r -a fields <<<"${stat##*) }"
    # After the name: the state, ..., the start time (the 20th).
    [[ ${fields[0]} == [ZX] ]] || echo "${fields[19]}"
}
