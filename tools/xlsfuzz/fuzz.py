#!/usr/bin/python3
"""Fuzzes KUTA's workbook reader with damaged old-format workbooks.

Makes roster workbooks with python3-xlwt (apt), changes a few bytes of each at random
(or cuts it short), and reads every mutant with the program's reader mode
(`kuta --read-xls FILE LIMIT COLUMNS`), several at a time, each under a timeout. A
mutant that kills the reader by a signal, or runs past the timeout, is kept in the
output folder, reduced to the fewest changed bytes that still do it.

    /usr/bin/python3 tools/xlsfuzz/fuzz.py --kuta build/src/kuta --count 3000 --out /tmp/crashers

The crashers worth keeping go to tests/students/fixtures/damaged/, where
test_students reads each one through the reader process. Kept there, each one byte
away from a base of this script, found to crash the workbook reader the program used
before its own:
  sst-flags.xls   workbook(110, 80), byte 1450 (option byte of the first shared string)
                  0x01 -> 0xFF;
  sst-rich.xls    workbook(110, 80), byte 1505 (option byte of the sixth) 0x00 -> 0x0C;
  record-length.xls  workbook(3), byte 1743 (the length of a record in the workbook's
                  globals) 0x02 -> 0x6B: the records after it are read out of step;
  dimensions.xls  workbook(40), byte 1951 (in the sheet's DIMENSIONS record) 0x08 -> 0xFF.
"""
import argparse
import concurrent.futures
import hashlib
import io
import os
import random
import subprocess
import sys
import tempfile
import time

import xlwt

NAMES = ["ÇİĞDEM", "ALİ", "AYŞE", "MEHMET", "ZEYNEP", "İSMAİL", "ÖZGÜR"]
SURNAMES = ["ÖZIŞIK", "KAYA", "YILMAZ", "ŞEN", "ÜNAL", "ÇELİK"]
GROUPS = ["9A", "9B", "10C", "11F", "12L"]


def workbook(students, width=5):
    """A roster as the import expects it: headings, a skipped row, the students; every
    third number as a text of `width` digits (wide ones make the shared string table
    run over into CONTINUE records)."""
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Liste")
    for c, heading in enumerate(["Sıra", "Numara", "Şube", "Adı", "Soyadı"]):
        sheet.write(0, c, heading)
    for i in range(students):
        r = i + 2
        sheet.write(r, 0, i + 1)
        sheet.write(r, 1, str(100 + i).zfill(width) if i % 3 == 0 or width > 5 else 100 + i)
        sheet.write(r, 2, GROUPS[i % len(GROUPS)])
        sheet.write(r, 3, NAMES[i % len(NAMES)])
        sheet.write(r, 4, SURNAMES[(i // 3) % len(SURNAMES)])
    out = io.BytesIO()
    book.save(out)
    return out.getvalue()


def mutate(base, rng):
    data = bytearray(base)
    kind = rng.random()
    if kind < 0.08:
        return bytes(data[: rng.randrange(512, len(data))])
    changes = rng.choice([1, 1, 1, 2, 3, 4, 8])
    for _ in range(changes):
        at = rng.randrange(512, len(data))  # past the header, which fails early
        data[at] = rng.choice([0x00, 0xFF, 0x7F, 0x80, rng.randrange(256)])
    return bytes(data)


def verdict(kuta, path, timeout, limit):
    """'signal N', 'timeout' or None when the reader ended on its own."""
    try:
        done = subprocess.run([kuta, "--read-xls", path, str(limit), "1,2,3,4"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              stdin=subprocess.DEVNULL, timeout=timeout)
    except subprocess.TimeoutExpired:
        return "timeout"
    return f"signal {-done.returncode}" if done.returncode < 0 else None


def reduce(kuta, base, data, why, folder, timeout, limit):
    """Puts back the base's bytes one changed byte at a time while the fault remains."""
    if len(data) != len(base):
        return data
    data = bytearray(data)
    for at in [i for i in range(len(base)) if base[i] != data[i]]:
        trial = bytearray(data)
        trial[at] = base[at]
        path = os.path.join(folder, "reduce.xls")
        with open(path, "wb") as f:
            f.write(trial)
        if verdict(kuta, path, timeout, limit) == why:
            data = trial
    return bytes(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kuta", required=True, help="the built kuta executable")
    parser.add_argument("--count", type=int, default=3000, help="mutants to read")
    parser.add_argument("--out", required=True, help="folder for the faults found")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--timeout", type=float, default=10.0, help="seconds per read")
    parser.add_argument("--limit", type=int, default=1 << 30, help="reader memory limit, bytes")
    parser.add_argument("--minutes", type=float, default=30.0, help="stop after this long")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    bases = {n: workbook(n) for n in (3, 40, 3000)}
    bases[110] = workbook(110, 80)  # a small workbook whose string table is continued
    rng = random.Random(args.seed)
    jobs = []
    for i in range(args.count):
        students = rng.choice([3, 40, 40, 110, 110, 3000])
        jobs.append((i, students, mutate(bases[students], rng)))

    stop = time.monotonic() + args.minutes * 60
    found = {}
    with tempfile.TemporaryDirectory() as work:
        def run(job):
            i, students, data = job
            if time.monotonic() > stop:
                return None
            path = os.path.join(work, f"m{i}.xls")
            with open(path, "wb") as f:
                f.write(data)
            why = verdict(args.kuta, path, args.timeout, args.limit)
            os.remove(path)
            return (i, students, data, why)

        done = 0
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for outcome in pool.map(run, jobs):
                if outcome is None:
                    continue
                done += 1
                i, students, data, why = outcome
                if why:
                    found.setdefault(why, []).append((students, i, data))
        print(f"{done} mutants read", file=sys.stderr)
        for why, cases in sorted(found.items()):
            print(f"{why}: {len(cases)}", file=sys.stderr)
            for students, i, data in sorted(cases, key=lambda c: (c[0], c[1])):
                small = reduce(args.kuta, bases[students], data, why, work, args.timeout, args.limit)
                tag = why.replace(" ", "")
                digest = hashlib.sha1(small).hexdigest()[:8]
                name = os.path.join(args.out, f"{tag}-{students}-{digest}.xls")
                with open(name, "wb") as f:
                    f.write(small)
                changed = sum(1 for a, b in zip(small, bases[students]) if a != b)
                print(f"  {name}: {students} students, {changed} bytes changed", file=sys.stderr)


if __name__ == "__main__":
    main()
