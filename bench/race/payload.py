#!/usr/bin/env python3
"""The payloads of bench/race.sh and the installer sources made from them.

  payload.py make OUT NAME [--seed N]        writes the payload tree OUT/NAME (replacing it)
  payload.py toml PAYLOAD PRODUCT OUT.toml   an eapack manifest: every file to {metatrader}\\<path>
  payload.py nsi PAYLOAD PRODUCT KEY OUT.exe OUT.nsi
                                             an NSIS script: stored (no compression), Modern UI
                                             pages, an uninstaller and an uninstall registry entry
  payload.py verify PAYLOAD TARGET [EXTRA...] every payload file under TARGET, byte for byte, and
                                             no other file but the EXTRA relative paths
  payload.py gone PAYLOAD TARGET             no payload file left under TARGET

Payloads (bytes from Python's random.Random, seeded; the same seed gives the same trees):
  empty     1 file of 0 bytes
  ea-small  12 files, 1 KB to 2 MB, about 5 MB, in an MQL4-like tree, some names with blanks
  many      2,000 files of 1 to 64 KiB in 40 folders, incompressible
  big       4 files of 96, 80, 48 and 32 MiB (256 MiB), incompressible
"""
import filecmp
import os
import random
import shutil
import sys
import zlib

KB, MB = 1024, 1024 * 1024
NAMES = ('empty', 'ea-small', 'many', 'big')
SEED = 20240601


def make(out, name, seed):
    root = os.path.join(out, name)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    # One generator per payload, so that no payload depends on another.
    rng = random.Random(seed * 1000 + zlib.crc32(name.encode()))

    def put(rel, data):
        path = os.path.join(root, *rel.split('/'))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)

    def text(n, kind):  # CRLF text shaped like MQL source, presets and chart templates
        idents = ['Lots', 'StopLoss', 'TakeProfit', 'MagicNumber', 'Slippage', 'TrailingStop',
                  'MaxSpread', 'RiskPercent', 'FastMA', 'SlowMA', 'SignalPeriod', 'UseTimeFilter',
                  'StartHour', 'EndHour', 'BreakEven', 'GridStep', 'MaxOrders', 'Comment']
        lines, size, i = [], 0, 0
        while size < n:
            k = rng.choice(idents)
            v = rng.randint(0, 99999)
            if kind == 'set':
                line = f'{k}{i}={v / 100:.2f}\r\n'
            elif kind == 'tpl':
                line = (f'<indicator>\r\nname={k}\r\nperiod={v % 500}\r\n'
                        f'color={rng.randint(0, 16777215)}\r\n</indicator>\r\n')
            elif i % 3 == 0:
                line = f'input double {k}{i} = {v / 100:.2f};   // {k} setting {i}\r\n'
            else:
                line = f'   if({k}{i} > {v}) {{ ticket = OrderSend(Symbol(), OP_BUY, {k}{i}, Ask, 3, 0, 0); }}\r\n'
            lines.append(line)
            size += len(line)
            i += 1
        return ''.join(lines).encode('ascii')[:n]

    if name == 'empty':
        put('empty.txt', b'')
    elif name == 'ea-small':
        for rel, n, kind in (
            ('MQL4/Experts/AlphaTrend EA.ex4', 412 * KB, 'bin'),
            ('MQL4/Experts/AlphaTrend EA.mq4', 96 * KB, 'mq4'),
            ('MQL4/Indicators/AlphaTrend Signal.ex4', 148 * KB, 'bin'),
            ('MQL4/Indicators/AlphaTrend Signal.mq4', 38 * KB, 'mq4'),
            ('MQL4/Include/AlphaTrend.mqh', 12 * KB, 'mq4'),
            ('MQL4/Libraries/AlphaTrendCore.dll', 2 * MB, 'bin'),
            ('MQL4/Libraries/AlphaTrendNet.dll', 1310 * KB, 'bin'),
            ('MQL4/Presets/AlphaTrend EURUSD H1.set', 2 * KB, 'set'),
            ('MQL4/Presets/AlphaTrend GBPUSD H4.set', 2 * KB + 311, 'set'),
            ('MQL4/Presets/AlphaTrend Conservative.set', 1 * KB, 'set'),
            ('templates/AlphaTrend.tpl', 9 * KB, 'tpl'),
            ('MQL4/Files/AlphaTrend/AlphaTrend Manual.chm', 1000 * KB, 'bin'),
        ):
            put(rel, rng.randbytes(n) if kind == 'bin' else text(n, kind))
    elif name == 'many':
        for i in range(2000):
            put(f'd{i % 40:02d}/f{i:04d}.dat', rng.randbytes(rng.randint(1 * KB, 64 * KB)))
    elif name == 'big':
        for i, mib in enumerate((96, 80, 48, 32)):
            with open(os.path.join(root, f'big{i}.bin'), 'wb') as f:
                for _ in range(mib // 16):  # 16 MiB at a time
                    f.write(rng.randbytes(16 * MB))
    else:
        sys.exit(f'unknown payload {name}; one of {", ".join(NAMES)}')


def files(payload):
    """The payload's files as relative paths with '/', sorted."""
    found = []
    for folder, _, names in os.walk(payload):
        for n in names:
            found.append(os.path.relpath(os.path.join(folder, n), payload).replace(os.sep, '/'))
    return sorted(found)


def toml_string(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def toml(payload, product, out):
    payload = os.path.abspath(payload)
    base = os.path.dirname(os.path.abspath(out))
    lines = ['[product]', f'name = {toml_string(product)}', 'version = "1.0"', '']
    for rel in files(payload):
        source = os.path.relpath(os.path.join(payload, rel), base)
        lines += ['[[file]]', f'source = {toml_string(source)}',
                  f'target = {toml_string("{metatrader}" + chr(92) + rel.replace("/", chr(92)))}', '']
    with open(out, 'w') as f:
        f.write('\n'.join(lines))


def nsis_string(s):
    return s.replace('$', '$$').replace('"', '$\\"').replace('/', '\\')


def nsi(payload, product, key, exe, out):
    payload = os.path.abspath(payload)
    rels = files(payload)
    folders = sorted({r.rsplit('/', k)[0] for r in rels for k in range(1, r.count('/') + 1)},
                     key=lambda d: (-d.count('/'), d))
    unkey = 'Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\' + key
    s = ['Unicode true', 'SetCompress off', f'Name "{product}"', f'OutFile "{exe}"',
         f'InstallDir "$PROGRAMFILES\\{product}"', 'RequestExecutionLevel admin',
         'ShowInstDetails nevershow', 'ShowUninstDetails nevershow', f'!define UNKEY "{unkey}"',
         '!include "MUI2.nsh"', '!insertmacro MUI_PAGE_WELCOME', '!insertmacro MUI_PAGE_DIRECTORY',
         '!insertmacro MUI_PAGE_INSTFILES', '!insertmacro MUI_PAGE_FINISH',
         '!insertmacro MUI_UNPAGE_CONFIRM', '!insertmacro MUI_UNPAGE_INSTFILES',
         '!insertmacro MUI_LANGUAGE "English"',
         'Section "Install"', '  SetOutPath "$INSTDIR"', f'  File /r "{payload}/*"',
         '  WriteUninstaller "$INSTDIR\\Uninstall.exe"',
         f'  WriteRegStr HKLM "${{UNKEY}}" "DisplayName" "{product}"',
         '  WriteRegStr HKLM "${UNKEY}" "UninstallString" "$\\"$INSTDIR\\Uninstall.exe$\\""',
         '  WriteRegStr HKLM "${UNKEY}" "InstallLocation" "$INSTDIR"',
         '  WriteRegStr HKLM "${UNKEY}" "DisplayVersion" "1.0"',
         '  WriteRegDWORD HKLM "${UNKEY}" "NoModify" 1', '  WriteRegDWORD HKLM "${UNKEY}" "NoRepair" 1',
         'SectionEnd', 'Section "Uninstall"']
    # The uninstaller removes exactly the installed files, then the folders deepest first.
    s += [f'  Delete "$INSTDIR\\{nsis_string(r)}"' for r in rels]
    s += [f'  RMDir "$INSTDIR\\{nsis_string(d)}"' for d in folders]
    s += ['  Delete "$INSTDIR\\Uninstall.exe"', '  RMDir "$INSTDIR"', '  DeleteRegKey HKLM "${UNKEY}"',
          'SectionEnd', '']
    with open(out, 'w') as f:
        f.write('\n'.join(s))


def verify(payload, target, extras):
    want, have = files(payload), files(target) if os.path.isdir(target) else []
    missing = sorted(set(want) - set(have))
    unexpected = sorted(set(have) - set(want) - set(extras))
    differ = [r for r in want if r not in missing and
              not filecmp.cmp(os.path.join(payload, r), os.path.join(target, r), shallow=False)]
    problems = ([f'missing: {r}' for r in missing[:5]] + [f'differs: {r}' for r in differ[:5]] +
                [f'unexpected: {r}' for r in unexpected[:5]])
    if problems:
        print(f'FAIL {target}: {len(missing)} missing, {len(differ)} differ, {len(unexpected)} unexpected; '
              + '; '.join(problems))
        return 1
    print(f'OK {target}: {len(want)} files equal byte for byte')
    return 0


def gone(payload, target):
    left = [r for r in files(payload) if os.path.lexists(os.path.join(target, r))]
    if left:
        print(f'FAIL {target}: {len(left)} payload files left, e.g. {left[0]}')
        return 1
    print(f'OK {target}: no payload file left')
    return 0


def main(argv):
    if len(argv) >= 3 and argv[0] == 'make':
        seed = int(argv[argv.index('--seed') + 1]) if '--seed' in argv else SEED
        make(argv[1], argv[2], seed)
        return 0
    if len(argv) == 4 and argv[0] == 'toml':
        toml(*argv[1:])
        return 0
    if len(argv) == 6 and argv[0] == 'nsi':
        nsi(*argv[1:])
        return 0
    if len(argv) >= 3 and argv[0] == 'verify':
        return verify(argv[1], argv[2], argv[3:])
    if len(argv) == 3 and argv[0] == 'gone':
        return gone(argv[1], argv[2])
    sys.exit(__doc__)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
