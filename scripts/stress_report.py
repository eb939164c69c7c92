#!/usr/bin/python3
"""Summary of a `scripts/test --stress N` run: reads the JUnit files that CTest wrote for each round
and configuration (FOLDER/<config>-<round>.xml) and prints each test that failed in any round, the
rounds and configurations it failed in and the line that says why (Qt Test's "FAIL!" line and its
location, a Python check's "FAIL:", a sanitizer's report, a time-out). A round and configuration
that wrote no results (no file, an unreadable one, or one without a single test) failed too: a run
that tested nothing must not read as a run where nothing failed. Exit status 1 when anything failed,
0 otherwise.

Usage: stress_report.py [--name NAME] FOLDER [ROUNDS CONFIGURATION...]
ROUNDS and the configurations name the runs expected (rounds 1 to ROUNDS of each configuration);
without them, those whose files are in FOLDER. NAME begins each line of the summary ("stress"
unless given; `scripts/test` gives "test" for the failures of a single run).
"""
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

WHY = re.compile(r'^\s*(FAIL!|FAIL:|ERROR: |SUMMARY: |.*runtime error:|Traceback|.*Error: |no frame|.*[Tt]imeout)')


def failure_lines(output, message):
    """The lines of a failed test's output that say why, at most four."""
    lines = output.splitlines()
    found = []
    for number, line in enumerate(lines):
        if WHY.match(line):
            found.append(line.strip())
            # Qt Test names the place on the next line.
            if number + 1 < len(lines) and lines[number + 1].strip().startswith('Loc:'):
                found.append(lines[number + 1].strip())
        if len(found) >= 4:
            break
    if not found:
        tail = [line.strip() for line in lines if line.strip()]
        found = tail[-1:] or [message or 'failed, without output']
    return found


def expected_runs(folder, arguments):
    """(configuration, round) of every run expected: from the arguments, else from the files."""
    if arguments:
        rounds = int(arguments[0])
        configs = arguments[1:]
        return [(config, str(number)) for number in range(1, rounds + 1) for config in configs]
    found = []
    for path in folder.glob('*-*.xml'):
        config, round_number = path.stem.rsplit('-', 1)
        if round_number.isdigit():
            found.append((config, round_number))
    return found


def main():
    arguments = sys.argv[1:]
    label = 'stress'
    if arguments[:1] == ['--name'] and len(arguments) > 1:
        label, arguments = arguments[1], arguments[2:]
    folder = Path(arguments[0])
    runs = sorted(expected_runs(folder, arguments[1:]), key=lambda run: (int(run[1]), run[0]))
    if not runs:
        print('%s: no results in %s' % (label, folder))
        return 1
    failed = {}
    counted = {}
    for config, round_number in runs:
        path = folder / ('%s-%s.xml' % (config, round_number))
        no_results = None
        root = None
        if not path.exists():
            no_results = 'missing'
        else:
            try:
                root = ElementTree.parse(path).getroot()
            except ElementTree.ParseError as error:
                no_results = 'unreadable (%s)' % error
        if root is not None and next(root.iter('testcase'), None) is None:
            no_results = 'holds no test'
        if no_results:
            print('%s: %s %s; see %s' % (label, path.name, no_results, path.with_suffix('.log')))
            failed.setdefault(('(run)', config), []).append((round_number, ['ctest wrote no results']))
            continue
        for case in root.iter('testcase'):
            name = case.get('name')
            counted[config] = counted.get(config, set()) | {name}
            failure = case.find('failure')
            if failure is None and case.get('status') not in ('fail', 'failed'):
                continue
            output = case.findtext('system-out') or ''
            message = failure.get('message', '') if failure is not None else ''
            failed.setdefault((name, config), []).append((round_number, failure_lines(output, message)))
    rounds = len({round_number for _, round_number in runs})
    tests = ', '.join('%d %s' % (len(names), config) for config, names in sorted(counted.items()))
    if not failed:
        print('%s: no test failed in %d rounds (%s tests a round)' % (label, rounds, tests))
        return 0
    print('%s: %d failing test(s) in %d rounds (%s tests a round):' % (label, len(failed), rounds, tests))
    for (name, config), occurrences in sorted(failed.items()):
        print('  %s [%s] failed in round(s) %s' % (name, config, ','.join(r for r, _ in occurrences)))
        seen = set()
        for round_number, lines in occurrences:
            text = '\n'.join(lines)
            if text in seen:
                continue
            seen.add(text)
            for line in lines:
                print('      round %s: %s' % (round_number, line))
    return 1


if __name__ == '__main__':
    sys.exit(main())
