#!/usr/bin/env python3
"""The functions of the page's WebAssembly that a wait can find on the stack.

Asyncify saves and restores the stack of every function that may be on it
when an import suspends the program (a key wait, a yield, a file sync...).
Left to itself it must take every indirect call, and every call that
exceptions route through an invoke_ import, to reach anything, and so it
instruments nearly the whole program: a third of the module. This works
out the set from the module itself, linked once with its names kept:

- a call to an invoke_ import whose function pointer is a constant reaches
  that table entry only;
- any other indirect call reaches every table entry of its type;
- the indirect calls inside the C and C++ runtime that only ever call the
  runtime (type_info's virtual functions when a catch or dynamic_cast
  looks at a type, a FILE's write function under printf, an error
  category's virtual functions, operator new's new handler and the
  terminate handler, neither of which the program sets) reach only the
  runtime's own functions.

What may reach a suspending import is written out, comma-separated, for
-sASYNCIFY_ONLY.

The module looked at is the linked one before binaryen optimises it, which
emcc keeps when EMCC_DEBUG is set. Binaryen's optimisations before
Asyncify only inline, merge identical functions, turn indirect calls
direct and drop code: a function as Asyncify sees it calls no more than it
did here. The page's own link keeps its module the same way, and it must be
this one byte for byte, or the build stops.

Usage:
  asyncify_plan.py link TEMP_DIR KEEP_AS [SAME_AS] -- EMCC_COMMAND...
      runs the link, keeping its module before optimisation as KEEP_AS
      (and checking that it is SAME_AS)
  asyncify_plan.py plan WASM_DIS MODULE_WASM OUTPUT IMPORT...
"""
import filecmp
import glob
import os
import re
import shutil
import subprocess
import sys

NAME = r'\$((?:[^\s()\\]|\\.)+)'


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


# Runtime functions whose indirect calls reach the runtime only.
RUNTIME_CALLERS = ('__cxa_can_catch', '__dynamic_cast', 'out', 'snprintf', 'vsnprintf',
                   'vfprintf', 'printf_core', '__fwritex')
RUNTIME_PREFIXES = ('__cxxabiv1::', 'std::__2::error_category::', 'std::__2::system_error::',
                    'std::__2::error_code::', 'operator new', 'std::__terminate(',
                    'std::terminate(')


def runtime_only(name):
    return (name in RUNTIME_CALLERS or name.startswith(RUNTIME_PREFIXES) or
            (name.startswith('std::__2::') and 'error_category' in name))


def c_runtime(name):
    # musl's functions: C names, none of the program's exports or stubs.
    return (':' not in name and '(' not in name and
            not name.startswith(('zebo_', 'main', 'dynCall', 'invoke_', 'legalstub')))


def signature(header):
    params = []
    for group in re.finditer(r'\(param((?: (?:\$\S+ )?[if](?:32|64))+)\)', header):
        params += [w for w in group.group(1).split() if not w.startswith('$')]
    result = re.search(r'\(result ([if](?:32|64))\)', header)
    return ('_'.join(params) or 'none') + '_=>_' + (result.group(1) if result else 'none')


def invoke_signature(name):
    # invoke_vii: the result, the function pointer, then the parameters.
    letters = {'v': 'none', 'i': 'i32', 'j': 'i64', 'f': 'f32', 'd': 'f64'}
    code = name[len('invoke_'):]
    params = [letters[c] for c in code[2:]]
    return ('_'.join(params) or 'none') + '_=>_' + letters[code[0]]


def link(arguments):
    split = arguments.index('--')
    temp, keep, *same = arguments[:split]
    command = arguments[split + 1:]
    shutil.rmtree(temp, ignore_errors=True)
    os.makedirs(temp)
    environment = dict(os.environ, EMCC_DEBUG='1', TMPDIR=temp, TMP=temp, TEMP=temp)
    with open(os.path.join(temp, 'link.log'), 'w') as log:
        done = subprocess.run(command, env=environment, stderr=log)
    if done.returncode != 0:
        with open(os.path.join(temp, 'link.log')) as log:
            sys.stderr.write(log.read()[-20000:])
        sys.exit(done.returncode)
    found = glob.glob(os.path.join(temp, 'emscripten_temp', 'emcc-*-post_finalize.wasm'))
    if len(found) != 1:
        sys.exit('asyncify_plan: emcc kept no module before optimising it')
    shutil.copyfile(found[0], keep)
    shutil.rmtree(temp, ignore_errors=True)
    if same and not filecmp.cmp(keep, same[0], shallow=False):
        sys.exit(f'asyncify_plan: {keep} is not the module the plan was made from')


def plan(arguments):
    wasm_dis, module, output, *suspending = arguments
    text = subprocess.run([wasm_dis, module], check=True, capture_output=True,
                          text=True).stdout.split('\n')
    imports = set()
    types = {}
    calls = {}
    indirect = {}
    exact = {}
    table = []
    current = None
    pending = None
    for line in text:
        if line.startswith(' (import '):
            found = re.search(r'\(func ' + NAME, line)
            if found:
                imports.add(found.group(1))
                types[found.group(1)] = signature(line[found.end():])
            continue
        if line.startswith(' (func '):
            found = re.match(r' \(func ' + NAME, line)
            current = found.group(1)
            types[current] = signature(line[found.end():])
            calls[current], indirect[current], exact[current] = set(), set(), set()
            continue
        if line.startswith(' (elem'):
            table += re.findall(NAME, line[line.index(')') + 1:])
            continue
        if line.startswith(' ('):
            current = None
            continue
        if current is None:
            continue
        if pending is not None:
            constant = re.match(r'\s*\(i32\.const (\d+)\)', line)
            if constant:
                exact[current].add(int(constant.group(1)))
            else:
                indirect[current].add(invoke_signature(unescape(pending)))
            pending = None
        for called in re.finditer(r'\(call ' + NAME, line):
            name = called.group(1)
            if unescape(name).startswith('invoke_') and name in imports:
                if line.rstrip().endswith(name):
                    pending = name
                else:
                    indirect[current].add(invoke_signature(unescape(name)))
            else:
                calls[current].add(name)
        for called in re.finditer(r'\(call_indirect (?:\$\S+ )?\(type \$(\S+)\)', line):
            indirect[current].add(called.group(1))

    # The table's first segment starts at index 1 (0 is the null pointer).
    by_type = {}
    for entry in table:
        by_type.setdefault(types.get(entry), set()).add(entry)
    suspending = set(suspending)
    stops = {name for name in imports if unescape(name) in suspending}
    if not stops:
        sys.exit('asyncify_plan: none of the suspending imports is in the module')
    callers = {}
    for function in calls:
        runtime = runtime_only(unescape(function))
        targets = set(calls[function])
        for kind in indirect[function]:
            reached = by_type.get(kind, set())
            if runtime:
                reached = {t for t in reached
                           if runtime_only(unescape(t)) or c_runtime(unescape(t))}
            targets |= reached
        for index in exact[function]:
            if not 1 <= index <= len(table):
                sys.exit(f'asyncify_plan: {unescape(function)} calls table entry {index}')
            targets.add(table[index - 1])
        for target in targets:
            callers.setdefault(target, set()).add(function)
    reached = set()
    work = list(stops)
    while work:
        for caller in callers.get(work.pop(), ()):
            if caller not in reached:
                reached.add(caller)
                work.append(caller)
    if 'main' not in reached and '__original_main' not in reached:
        sys.exit('asyncify_plan: main does not reach a wait; the module is not what it seems')
    names = []
    for function in sorted(unescape(f) for f in reached):
        # Asyncify's list keeps brackets paired; a name that does not (an
        # operator< or the like) goes in with its brackets as wildcards.
        opened = sum(function.count(c) for c in '(<[{')
        closed = sum(function.count(c) for c in ')>]}')
        if opened != closed:
            function = re.sub(r'[()<>\[\]{}]+', '*', function)
        names.append(function)
    # Whatever binaryen makes of several functions (merge-similar-functions).
    names.append('byn$*')
    with open(output, 'w') as out:
        out.write(','.join(names))


if __name__ == '__main__':
    {'link': link, 'plan': plan}[sys.argv[1]](sys.argv[2:])
