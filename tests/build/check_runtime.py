#!/usr/bin/env python3
"""Checks that shipped programs carry none of the C++ library's exception machinery.

    check_runtime.py [--carries NAME=PATH] [--rebuilt LIB --library LIB --nm NM] NAME=PATH...

Each NAME=PATH must be free of it. --carries names a program built with
exceptions, which the check must see carrying them. --rebuilt names our build
of members of the C++ library without exceptions (cmake/cxx_runtime.cmake):
each must define every function of the library's own member of the same
name, so that the linker never takes that member as well (it would bring the
machinery along, or define a function twice).

The programs are built without exceptions. What the library would bring with
them, had one of its members that were compiled for throwing been linked:
- a personality routine, named by the unwind tables (.eh_frame) of the code
  that throws or catches, and the unwinder it calls;
- the type names of the library's exception classes (St12length_error ...),
  kept for matching a catch;
- std::terminate's verbose handler, which prints the type of an uncaught
  exception, and the demangler it uses.
The programs are stripped, so this looks at what stripping keeps: the unwind
tables and the texts.
"""
import argparse
import os
import re
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import pe as pefile  # noqa: E402

# Type names (as type_info holds them) of the library's exceptions and of its
# unwinding internals.
EXCEPTION_TYPE_NAME = re.compile(
    rb'(?:St\d+(?:exception|bad_\w+|\w+_error|__ios_failure|nested_exception)'
    rb'|N10__cxxabiv1\d+__(?:forced_unwind|foreign_exception)E'
    rb'|N9__gnu_cxx\d+(?:recursive_init_error|__concurrence_\w+)E)(?![A-Za-z_])')
TEXTS = {
    b'terminate called after throwing an instance of': "std::terminate's verbose handler",
    b'terminate called recursively': "std::terminate's verbose handler",
    b'{default arg#': 'the demangler',
    b'(anonymous namespace)': 'the demangler',
}


def eh_frame_personalities(image):
    """How many CIEs of the unwind tables name a personality routine."""
    count = 0
    for name, va, size, raw_ptr, raw_size in image.sections:
        if not name.startswith('.eh_fram'):
            continue
        data = image.data[raw_ptr:raw_ptr + min(size, raw_size)]
        at = 0
        while at + 8 <= len(data):
            length = struct.unpack_from('<I', data, at)[0]
            if length == 0:
                break
            if length == 0xffffffff:  # 64-bit lengths are not used in 32-bit programs
                break
            cie_id = struct.unpack_from('<I', data, at + 4)[0]
            if cie_id == 0:
                augmentation = data[at + 9:data.index(b'\0', at + 9)]
                if b'P' in augmentation:
                    count += 1
            at += 4 + length
    return count


def loaded(image):
    """The bytes of the sections Windows loads: not the debugging information
    of a program that is not stripped (sections named by number, /4, or .debug*)."""
    return b''.join(image.data[raw_ptr:raw_ptr + raw_size]
                    for name, _, _, raw_ptr, raw_size in image.sections
                    if not name.startswith(('/', '.debug')))


def findings(path):
    image = pefile.Pe(path)
    data = loaded(image)
    found = []
    personalities = eh_frame_personalities(image)
    if personalities:
        found.append('unwind tables that name a personality routine (%d), so exception handling code '
                     'and the unwinder' % personalities)
    names = sorted(set(m.group(0).decode('latin-1') for m in EXCEPTION_TYPE_NAME.finditer(data)))
    if names:
        found.append('type names of exceptions: %s' % ', '.join(names))
    for text, what in TEXTS.items():
        if text in data:
            found.append('%s ("%s")' % (what, text.decode('latin-1')))
    return found


def defined_symbols(nm, library):
    """The global symbols each member of a static library defines, by member name without its extension."""
    out = subprocess.run([nm, '-g', '--defined-only', library], check=True, capture_output=True,
                         text=True).stdout
    members, current = {}, None
    for line in out.splitlines():
        m = re.fullmatch(r'(\S+?)\.\S*:', line)
        if m:
            current = members.setdefault(m.group(1), set())
        elif line.strip() and current is not None:
            current.add(line.split()[-1])
    return members


def check_rebuilt(nm, rebuilt, library):
    faults = []
    ours = defined_symbols(nm, rebuilt)
    theirs = defined_symbols(nm, library)
    for member, symbols in sorted(ours.items()):
        if member not in theirs:
            faults.append('%s: the library has no member %s' % (rebuilt, member))
            continue
        # The type_info objects that only code which throws or catches needs.
        missing = sorted(s for s in theirs[member] - symbols if not re.match(r'_?_ZT[IS]', s))
        for s in missing:
            faults.append('%s(%s) lacks %s, which the library\'s %s defines' % (rebuilt, member, s, member))
    return faults


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--carries', metavar='NAME=PATH')
    ap.add_argument('--rebuilt')
    ap.add_argument('--library')
    ap.add_argument('--nm', default='nm')
    ap.add_argument('programs', nargs='*', metavar='NAME=PATH')
    args = ap.parse_args(argv)
    carries = args.carries
    failed = False
    if args.rebuilt:
        faults = check_rebuilt(args.nm, args.rebuilt, args.library)
        for f in faults:
            print(f)
        print('%s: %s' % (os.path.basename(args.rebuilt), 'FAILED' if faults else
                          'defines every function of the library\'s members it stands for'))
        failed = bool(faults)
    for item in args.programs:
        name, path = item.split('=', 1)
        found = findings(path)
        for f in found:
            print('%s carries %s' % (name, f))
        print('%s: %s' % (name, 'FAILED' if found else 'ok'))
        failed = failed or bool(found)
    if carries:
        name, path = carries.split('=', 1)
        found = findings(path)
        if len(found) < 3:
            print('%s is built with exceptions, yet the check found only: %s' % (name, found or 'nothing'))
            failed = True
        else:
            print('%s: built with exceptions, and seen to carry them (%d findings)' % (name, len(found)))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main(sys.argv[1:])
