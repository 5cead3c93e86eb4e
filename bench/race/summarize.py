#!/usr/bin/env python3
"""summarize.py RESULTS: the table of a bench/race.sh run (times of all rounds pooled).

Reads install-NAME-rK.json and uninstall-NAME-rK.json (hyperfine exports, commands named "nsis"
and "ours"), mem.jsonl (peakmem.py lines with "payload" and "label") and checks.txt.
"""
import glob
import json
import os
import re
import statistics
import sys

ORDER = ['empty', 'ea-small', 'many', 'big']
INSTALL_GOAL = {'big': 0.35, 'many': 0.75, 'ea-small': 1.0, 'empty': 1.0}
UNINSTALL_GOAL = 1.0
FLAT_MIB = 16  # ours' peak on any payload at most this much above its peak on the smallest one


def pooled(res, kind):
    """{payload: {command: [seconds...]}}, all rounds pooled."""
    out = {}
    for path in glob.glob(os.path.join(res, f'{kind}-*-r*.json')):
        payload = re.match(rf'{kind}-(.+)-r\d+\.json$', os.path.basename(path)).group(1)
        with open(path) as f:
            for r in json.load(f)['results']:
                out.setdefault(payload, {}).setdefault(r['command'], []).extend(r['times'])
    return out


def order(p):
    return (ORDER.index(p) if p in ORDER else len(ORDER), p)


def ms(seconds):
    return f'{seconds * 1000:.0f}'


def main(res):
    inst, unin = pooled(res, 'install'), pooled(res, 'uninstall')
    mem = {}
    if os.path.exists(os.path.join(res, 'mem.jsonl')):
        with open(os.path.join(res, 'mem.jsonl')) as f:
            for line in f:
                if line.strip():
                    j = json.loads(line)
                    mem.setdefault((j['payload'], j['label']), []).append(j)
    payloads = sorted(set(inst) | set(unin) | {p for p, _ in mem}, key=order)

    def med(d, p, c):
        t = d.get(p, {}).get(c)
        return (statistics.median(t), len(t)) if t else (None, 0)

    def peak(p, label):
        js = mem.get((p, label))
        return statistics.median(j['maxrss_kb'] or 0 for j in js) / 1024 if js else None

    goals, rows = [], []
    for p in payloads:
        row = [p]
        for d, kind in ((inst, 'install'), (unin, 'uninstall')):
            (n_med, n), (o_med, _) = med(d, p, 'nsis'), med(d, p, 'ours')
            goal = INSTALL_GOAL.get(p, 1.0) if kind == 'install' else UNINSTALL_GOAL
            if n_med and o_med:
                ratio = o_med / n_med
                row += [ms(n_med), ms(o_med), f'{ratio:.2f}', str(n)]
                goals.append((f'{kind} {p}: ours/NSIS {ratio:.2f} <= {goal:.2f}', ratio <= goal))
            else:
                row += ['', '', '', '']
        pn, po = peak(p, 'nsis'), peak(p, 'ours')
        row += [f'{pn:.1f}' if pn else '', f'{po:.1f}' if po else '']
        if pn and po:
            goals.append((f'peak memory {p}: ours {po:.1f} MiB <= NSIS {pn:.1f} MiB', po <= pn))
        rows.append(row)
    ours_peaks = [(p, peak(p, 'ours')) for p in payloads if peak(p, 'ours')]
    if len(ours_peaks) > 1:
        base = ours_peaks[0][1]
        top = max(ours_peaks, key=lambda x: x[1])
        goals.append((f'peak memory flat: ours {top[1]:.1f} MiB ({top[0]}) <= {base:.1f} MiB '
                      f'({ours_peaks[0][0]}) + {FLAT_MIB}', top[1] - base <= FLAT_MIB))

    print('| payload | install NSIS ms | ours ms | ours/NSIS | n | uninstall NSIS ms | ours ms | ours/NSIS | n '
          '| peak NSIS MiB | peak ours MiB |')
    print('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|')
    for row in rows:
        print('| ' + ' | '.join(row) + ' |')
    print('\nMedians of all rounds (n runs each). Peak memory: median of the runs\' largest process '
          '(/usr/bin/time -v).\n')
    print('Goals:')
    for text, met in goals:
        print(f'- {"met   " if met else "MISSED"} {text}')

    print('\nSpread (ms: min / median / max):\n')
    print('| payload | what | NSIS | ours |')
    print('|---|---|---|---|')
    for p in payloads:
        for d, kind in ((inst, 'install'), (unin, 'uninstall')):
            cells = []
            for c in ('nsis', 'ours'):
                t = d.get(p, {}).get(c)
                cells.append(f'{ms(min(t))} / {ms(statistics.median(t))} / {ms(max(t))}' if t else '')
            print(f'| {p} | {kind} | {cells[0]} | {cells[1]} |')
    if mem:
        print('\nPeak memory (MiB, medians): largest process / process tree (processes) / wineserver '
              'before -> peak\n')
        print('| payload | installer | runs | largest process | tree | wineserver |')
        print('|---|---|---:|---:|---:|---:|')
        for (p, label), js in sorted(mem.items(), key=lambda kv: (order(kv[0][0]), kv[0][1])):
            m = lambda k: statistics.median(j[k] or 0 for j in js) / 1024
            print(f'| {p} | {label} | {len(js)} | {m("maxrss_kb"):.1f} | {m("tree_kb"):.1f} '
                  f'({max(j["tree_procs"] for j in js)}) | {m("wineserver_kb_before"):.1f} -> '
                  f'{m("wineserver_kb_peak"):.1f} |')
    checks = os.path.join(res, 'checks.txt')
    if os.path.exists(checks):
        with open(checks) as f:
            failed = [line.rstrip() for line in f if line.startswith('FAIL')]
        print('\nChecks: ' + ('all passed' if not failed else f'{len(failed)} FAILED:\n' + '\n'.join(failed)))


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
