#!/usr/bin/env python3
"""Peak memory of one command's process tree, and of the Wine prefix's wineserver meanwhile.

  peakmem.py [--wineserver PID] [--interval S] -- CMD [ARG...]

Runs CMD under /usr/bin/time -v and samples /proc every --interval seconds (default 0.005).
Prints one JSON object:
  maxrss_kb      /usr/bin/time -v's maximum resident set size: the largest single process among
                 the children it waited for (for `wine X.exe`, X.exe itself); misses no peak
  tree_kb        peak of the summed VmRSS of every process below CMD (shells left out), sampled
  tree_procs     how many processes that peak counted
  wineserver_kb  the wineserver's VmRSS before the run and its peak during it: the server is
                 shared by every Wine process of the prefix, so it is not one of CMD's children
CMD's own output goes to stderr; the exit status is CMD's.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

SHELLS = {'time', 'sh', 'bash', 'dash'}


def rss_kb(pid):
    try:
        with open(f'/proc/{pid}/status') as f:
            for line in f:
                if line.startswith('VmRSS:'):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def children():
    kids = {}
    for d in os.listdir('/proc'):
        if d.isdigit():
            try:
                with open(f'/proc/{d}/stat') as f:
                    s = f.read()
            except OSError:
                continue
            comm = s[s.index('(') + 1:s.rindex(')')]
            ppid = int(s[s.rindex(')') + 2:].split()[1])
            kids.setdefault(ppid, []).append((int(d), comm))
    return kids


def main(args):
    server, interval = None, 0.005
    while args and args[0] != '--':
        if args[0] == '--wineserver' and len(args) > 1:
            server, args = int(args[1]), args[2:]
        elif args[0] == '--interval' and len(args) > 1:
            interval, args = float(args[1]), args[2:]
        else:
            sys.exit(__doc__)
    command = args[1:]
    if not command:
        sys.exit(__doc__)
    report = tempfile.NamedTemporaryFile(prefix='peakmem-', suffix='.txt', delete=False)
    report.close()
    server_before = server_peak = rss_kb(server) if server else 0
    started = time.monotonic()
    process = subprocess.Popen(['/usr/bin/time', '-v', '-o', report.name] + command, stdout=sys.stderr)
    peak, peak_procs = 0, 0
    while process.poll() is None:
        kids = children()
        total, count, todo = 0, 0, [process.pid]
        while todo:
            for pid, comm in kids.get(todo.pop(), []):
                todo.append(pid)
                if comm not in SHELLS:
                    r = rss_kb(pid)
                    if r:
                        total, count = total + r, count + 1
        if total > peak:
            peak, peak_procs = total, count
        if server:
            server_peak = max(server_peak, rss_kb(server))
        time.sleep(interval)
    wall = time.monotonic() - started
    with open(report.name) as f:
        found = re.search(r'Maximum resident set size \(kbytes\): (\d+)', f.read())
    os.unlink(report.name)
    print(json.dumps({'rc': process.returncode, 'wall_s': round(wall, 3),
                      'maxrss_kb': int(found.group(1)) if found else None,
                      'tree_kb': peak, 'tree_procs': peak_procs,
                      'wineserver_kb_before': server_before, 'wineserver_kb_peak': server_peak}))
    return process.returncode


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
