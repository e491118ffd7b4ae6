#!/usr/bin/env python3
"""Joins two new pseudo-terminals like a null-modem cable: bytes written into one come out of
the other. Prints the two device paths on one line, then passes bytes until it is ended or the
process that started it goes away. Both ends are held open here too, so that either side may
close and open its device again without the link breaking.

    python3 scripts/ptylink.py      # prints e.g. "/dev/pts/5 /dev/pts/6"
"""
import os
import select
import signal
import sys
import tty


def main():
    parent = os.getppid()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    ends = []
    for _ in range(2):
        master, slave = os.openpty()
        tty.setraw(slave)  # bytes pass unchanged, nothing echoed
        ends.append((master, slave))
    print(os.ttyname(ends[0][1]), os.ttyname(ends[1][1]), flush=True)

    peer = {ends[0][0]: ends[1][0], ends[1][0]: ends[0][0]}
    while os.getppid() == parent:
        ready, _, _ = select.select(list(peer), [], [], 1.0)
        for fd in ready:
            data = os.read(fd, 4096)
            while data:
                data = data[os.write(peer[fd], data):]


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
