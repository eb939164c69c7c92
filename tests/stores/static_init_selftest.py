#!/usr/bin/python3
"""The static initialisation check on small programs compiled here: every way of writing an object
that is built from another file's object at static initialisation is found, at each optimisation
level, and the safe ways (a function-local static, constant data, a reference, the file's own
objects) pass.

Usage: static_init_selftest.py CHECK_SCRIPT CXX"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

check_script, compiler = sys.argv[1], sys.argv[2]

# A small string class of its own keeps each compile short; what matters is that its objects are
# built at run time.
HEADER = r'''
#pragma once
#include <initializer_list>
struct Text
{
    Text(const char *text);
    Text(const Text &other);
    ~Text();
    const char *p;
};
Text operator+(const Text &left, const char *right);
struct TextList
{
    TextList(std::initializer_list<Text> texts);
    int n;
};
struct Keys
{
    static const Text s_name;
    static const int s_count;
    static Text Name();
    static const Text &SafeName();
};
extern const char g_text[];
inline Text NameOf() { return Keys::s_name; }
'''

DEFINITIONS = r'''
#include "keys.h"
Text::Text(const char *text) : p(text) {}
Text::Text(const Text &other) : p(other.p) {}
Text::~Text() {}
Text operator+(const Text &left, const char *) { return left; }
TextList::TextList(std::initializer_list<Text> texts) : n(int(texts.size())) {}
const Text Keys::s_name = "name";
const int Keys::s_count = 3;
const char g_text[] = "text";
Text Keys::Name() { return s_name; }
const Text &Keys::SafeName()
{
    static const Text name("name");
    return name;
}
'''

FAULTY = {
    'braced_list': 'const TextList g_list{Keys::s_name, "x"};',
    'expression': 'const Text g_label = Keys::s_name + "s";',
    'call_into_other_file': 'const Text g_label = Keys::Name();',
    'lambda': 'const Text g_label = [] { return Keys::s_name; }();',
    'inline_function': 'const Text g_label = NameOf();',
    'anonymous_namespace': 'namespace { const Text s_label = Keys::s_name; }\n'
                           'const Text &Label() { return s_label; }',
    'array': 'const Text g_pair[2]{Keys::s_name, "x"};',
    'static_member': 'struct User { static const Text s_key; };\nconst Text User::s_key(Keys::s_name);',
}

SAFE = {
    'function_local_static': 'const Text g_label = Keys::SafeName();',
    'constant_int': 'const int g_twice = Keys::s_count * 2;',
    'constant_text': 'const Text g_label(g_text);',
    'reference': 'const Text &g_label = Keys::s_name;',
    'own_file': 'const Text s_own = "own";\nconst Text g_copy = s_own;',
    'built_at_run_time': 'Text Label() { return Keys::s_name + "s"; }',
}

FLAGS = [['-O0', '-fPIC'], ['-O3', '-fPIC']]


def compile_one(folder, source, flags):
    obj = os.path.join(folder, os.path.basename(source) + '.o')
    subprocess.run([compiler, '-std=c++20', '-c', source, '-o', obj, '-I', os.path.dirname(source)] + flags,
                   check=True)
    return obj


def main():
    failures = []
    with tempfile.TemporaryDirectory() as home:
        sources = os.path.join(home, 'src')
        os.makedirs(sources)
        with open(os.path.join(sources, 'keys.h'), 'w') as f:
            f.write(HEADER)
        with open(os.path.join(sources, 'keys.cpp'), 'w') as f:
            f.write(DEFINITIONS)
        cases = {**{name: (code, True) for name, code in FAULTY.items()},
                 **{name: (code, False) for name, code in SAFE.items()}}
        for name, (code, _faulty) in cases.items():
            with open(os.path.join(sources, name + '.cpp'), 'w') as f:
                f.write('#include "keys.h"\n' + code + '\n')
        jobs = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            for flags in FLAGS:
                folder = os.path.join(home, ''.join(flags))
                os.makedirs(folder)
                for name in ['keys'] + list(cases):
                    jobs[(name, tuple(flags))] = pool.submit(compile_one, folder, os.path.join(sources, name + '.cpp'),
                                                             flags)
            objects = {key: job.result() for key, job in jobs.items()}
        for flags in FLAGS:
            for name, (_code, faulty) in cases.items():
                listing = os.path.join(home, name + ''.join(flags) + '.txt')
                with open(listing, 'w') as f:
                    f.write('%s\n%s\n' % (objects[('keys', tuple(flags))], objects[(name, tuple(flags))]))
                result = subprocess.run(['/usr/bin/python3', check_script, listing], capture_output=True, text=True)
                found = result.returncode == 1 and ('%s.cpp.o: a static initialiser reads Keys::s_name' % name) in result.stdout
                if faulty and not found:
                    failures.append('%s %s: not found (exit %d)\n%s' % (name, ' '.join(flags), result.returncode,
                                                                       result.stdout + result.stderr))
                if not faulty and result.returncode != 0:
                    failures.append('%s %s: reported (exit %d)\n%s' % (name, ' '.join(flags), result.returncode,
                                                                      result.stdout + result.stderr))
    for failure in failures:
        print(failure)
    print('%d cases at %d optimisation settings: %s' % (len(cases), len(FLAGS),
                                                        'ok' if not failures else '%d failed' % len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
