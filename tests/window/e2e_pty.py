#!/usr/bin/env python3
# Runs a command with its standard output on a pseudo-terminal, the way it
# runs when someone starts it from a terminal: not redirected to a file or
# a pipe. Whatever the command writes there is copied to OUTPUT.
#
# The command replaces this process (so the caller's $! is the command's
# own process id and signals reach it directly); a forked helper reads the
# terminal and, once the command has closed it, renames OUTPUT.part to
# OUTPUT, so the caller knows the copy is complete when OUTPUT exists.
#
# Usage: e2e_pty.py OUTPUT COMMAND [ARGUMENTS...]
import os
import select
import sys
import time
import tty

# The helper gives up on a command that never lets the terminal go.
READER_LIMIT_S = 900


def copy_terminal(master, output):
    partial = output + '.part'
    deadline = time.monotonic() + READER_LIMIT_S
    with open(partial, 'wb') as sink:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 1.0)
            if not ready:
                continue
            try:
                data = os.read(master, 4096)
            except OSError:  # EIO: the last holder of the terminal closed it
                break
            if not data:
                break
            sink.write(data)
            sink.flush()
    os.rename(partial, output)


def main():
    if len(sys.argv) < 3:
        print('usage: e2e_pty.py OUTPUT COMMAND [ARGUMENTS...]', file=sys.stderr)
        return 2
    output, command = sys.argv[1], sys.argv[2:]
    master, slave = os.openpty()
    # Bytes as the program wrote them: no line-end translation.
    tty.setraw(slave)
    if os.fork() == 0:
        os.close(slave)
        try:
            copy_terminal(master, output)
        finally:
            os._exit(0)
    os.close(master)
    os.dup2(slave, 1)
    os.close(slave)
    os.execvp(command[0], command)


if __name__ == '__main__':
    sys.exit(main())
